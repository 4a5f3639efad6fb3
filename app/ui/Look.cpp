// How the application looks: its icon (with the picture's colour space), the
// captions' hinting, the reading direction, Qt's own texts in the user's
// language, the backgrounds the design's text colours were chosen for, and
// the caret of a very long text.
#include <QApplication>
#include <QColorSpace>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QTranslator>
#include <QWidget>
#include <cmath>
#include <memory>

#include "Application.h"

// The icon, compiled in: Qt reads XPM itself, where a PNG from a file or a
// resource would first have it look through its image-format plug-ins.
#include "trelvana.xpm"

void TApplication::SetUpLook() {
    QImage icon(trelvana_xpm);
    // trelvana.png's colour description (its gAMA and cHRM), so that the icon
    // is that file's picture in every respect.
    icon.setColorSpace(QColorSpace(QPointF(0.3127, 0.329), QPointF(0.64, 0.33), QPointF(0.3, 0.6), QPointF(0.15, 0.06),
                                   QColorSpace::TransferFunction::Gamma, 1.0f / 0.45455f));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // The design's 11-pixel captions, compared in screenshots: slight
    // (vertical-only) hinting, antialiased, draws them crispest; full hinting
    // is no crisper and spaces the letters unevenly, no hinting is fainter,
    // and without antialiasing the spacing is uneven as well. Chosen
    // here rather than left to the desktop's setting; the style sheet's
    // fonts keep it.
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(font);
    // The design reads left to right, whatever a translation of Qt says.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    UseDesignBackgrounds();
    cursorFlashTime_ = QApplication::cursorFlashTime();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowCaretField(now); });
}

namespace {

// Each blink of the caret repaints its field, and Qt lays out and draws the
// field's whole line for it: with a million characters in the field a third
// of a processor went on that while nothing happened. Longer than this, a
// field's caret stands still (about 1 ms a blink here).
constexpr qsizetype kSteadyCaretLength = 10000;

}  // namespace

void TApplication::FollowCaretField(QWidget* focused) {
    disconnect(caretFieldText_);
    caretField_ = qobject_cast<QLineEdit*>(focused);
    // A selector passes its keys on to its text field, which has the caret.
    if (auto* selector = qobject_cast<QComboBox*>(focused)) caretField_ = selector->lineEdit();
    if (caretField_)
        caretFieldText_ = connect(caretField_, &QLineEdit::textChanged, this, &TApplication::SetCaretBlinking);
    SetCaretBlinking();
}

// Qt's caret blinks by the application's flash time, read again when it
// changes: only the focused field has a caret, so the setting is that field's.
void TApplication::SetCaretBlinking() {
    const int wanted = caretField_ && caretField_->text().size() > kSteadyCaretLength ? 0 : cursorFlashTime_;
    if (QApplication::cursorFlashTime() != wanted) QApplication::setCursorFlashTime(wanted);
}

bool TApplication::LoadQtTranslations(const QLocale& locale) {
    if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
    qtTexts_.reset();
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(texts.get());
    qtTexts_ = std::move(texts);
    return true;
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
// system: the window's button face and the fields' window colour. A dark
// colour scheme (Qt's own, a GTK theme's through Qt's GTK platform theme,
// qt6ct's) would put those texts on dark grey: then the whole application
// takes Qt's light palette, the one the colours were chosen with (the boxes'
// and menus' texts keep their contrast as well), and selected text keeps
// the system's own pair of highlight colours. A scheme whose backgrounds
// read is left as it is. The platform theme stays in charge of everything
// else (fonts, scaling, icons). A style sheet would change how Qt draws the
// fields, and a palette of the window alone is overruled by the design's
// style sheet. The style's standard palette and Qt's own light one are no way
// out: under a dark GTK theme both are dark as well.
bool UseDesignBackgrounds() {
    const QPalette system = QApplication::palette();
    if (DesignTextsRead(system)) return false;
    QApplication::setPalette(LightPalette(system));
    return true;
}
