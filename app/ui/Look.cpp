#include "Look.h"

#include <QApplication>
#include <QColorSpace>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <cmath>

// The icon, compiled in: Qt reads XPM itself, where a PNG from a file or a
// resource would first have it look through its image-format plug-ins.
#include "trelvana.xpm"

void SetUpLook() {
    QImage icon(trelvana_xpm);
    // trelvana.png's colour description (its gAMA and cHRM), so that the icon
    // is that file's picture in every respect.
    icon.setColorSpace(QColorSpace(QPointF(0.3127, 0.329), QPointF(0.64, 0.33), QPointF(0.3, 0.6), QPointF(0.15, 0.06),
                                   QColorSpace::TransferFunction::Gamma, 1.0f / 0.45455f));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // Slight (vertical-only) hinting draws the design's 11-pixel captions
    // crispest: full hinting spaces the letters unevenly, none is fainter.
    // The desktop's setting does not decide it; the style sheet's fonts keep it.
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(font);
    // The design reads left to right, whatever a translation of Qt says.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    UseDesignBackgrounds();
}

namespace {

// Each blink of the caret repaints its field, and Qt lays out and draws the
// field's whole line for it: a million characters keep a third of a
// processor busy while nothing happens. Longer than this (about 1 ms a
// blink), a field's caret stands still.
constexpr qsizetype kSteadyCaretLength = 10000;

}  // namespace

SteadyCaret::SteadyCaret() : flashTime_(QApplication::cursorFlashTime()) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

void SteadyCaret::Follow(QWidget* focused) {
    disconnect(fieldText_);
    field_ = qobject_cast<QLineEdit*>(focused);
    // A selector passes its keys on to its text field, which has the caret.
    if (auto* selector = qobject_cast<QComboBox*>(focused)) field_ = selector->lineEdit();
    if (field_) fieldText_ = connect(field_, &QLineEdit::textChanged, this, &SteadyCaret::Set);
    Set();
}

// Qt's caret blinks by the application's flash time, read again when it
// changes: only the focused field has a caret, so the setting is that field's.
void SteadyCaret::Set() {
    const int wanted = field_ && field_->text().size() > kSteadyCaretLength ? 0 : flashTime_;
    if (QApplication::cursorFlashTime() != wanted) QApplication::setCursorFlashTime(wanted);
}

namespace {

// Qt's own light palette, as Qt gives it without a platform theme: a role,
// its colour in an enabled window and in a disabled one. (Qt's function for
// it follows a dark platform theme.) The highlight pair is the system's.
struct RoleColours {
    QPalette::ColorRole role;
    QRgb enabled, disabled;
};
constexpr RoleColours kLightPalette[] = {
    {QPalette::WindowText, 0xff000000, 0xffbebebe},    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},         {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},          {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},          {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},        {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},          {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7}, {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},   {QPalette::PlaceholderText, 0x80000000, 0x80000000},
};

// The colours the design fixes for its texts (Unit1.ui): blue, purple,
// maroon and black.
constexpr QRgb kDesignTextColours[] = {0x0000ff, 0x800080, 0x800000, 0x000000};

// WCAG's relative luminance and contrast ratio.
double Luminance(QColor c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Whether every design text reads (4.5:1) on the palette's window, button
// and field backgrounds of an enabled window.
bool DesignTextsRead(const QPalette& palette) {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
            const double ground = Luminance(palette.color(group, role));
            for (const QRgb text : kDesignTextColours) {
                const double ink = Luminance(QColor(text));
                if ((qMax(ground, ink) + 0.05) / (qMin(ground, ink) + 0.05) < 4.5) return false;
            }
        }
    return true;
}

}  // namespace

QPalette LightPalette(const QPalette& system) {
    QPalette palette = system;
    for (const RoleColours& c : kLightPalette) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, c.role, QColor::fromRgba(c.enabled));
        palette.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
    }
    return palette;
}

// The design fixes its texts' colours and takes its backgrounds from the
// system (the button face, the fields' window colour). Under a dark colour
// scheme (Qt's own, a GTK theme's, qt6ct's) those texts would stand on dark
// grey: then the whole application, boxes and menus included, takes Qt's
// light palette, which the colours were chosen with; selected text keeps the
// system's highlight pair, and the platform theme the rest (fonts, scaling,
// icons). Not a style sheet: it changes how Qt draws the fields; not the
// window's palette: the design's style sheet overrules it; not the style's
// standard palette or Qt's light one: under a dark GTK theme both are dark.
bool UseDesignBackgrounds() {
    const QPalette system = QApplication::palette();
    if (DesignTextsRead(system)) return false;
    QApplication::setPalette(LightPalette(system));
    return true;
}
