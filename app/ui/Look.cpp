// How the application looks: its icon (with the picture's colour space), the
// captions' hinting, the reading direction, Qt's own texts in the user's
// language, and the backgrounds the design's text colours were chosen for.
#include <QApplication>
#include <QColorSpace>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QTranslator>
#include <QWidget>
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

// The design fixes its texts' colours (blue, purple, maroon, black) and takes
// its backgrounds from the system: the window's button face and the fields'
// window colour. Under a dark colour scheme those texts would stand on dark
// grey. The backgrounds they were chosen with, those of a light scheme, go
// with them whatever the scheme, for the whole application (the
// boxes' texts then keep their contrast as well); selected text keeps the
// system's own pair of highlight colours. A style sheet would change how Qt
// draws the fields, and a palette of the window alone is overruled by the
// design's style sheet.
bool UseDesignBackgrounds() {
    // The style's own light palette: on a desktop with the default scheme
    // nothing changes.
    const QPalette light = QApplication::style()->standardPalette();
    QPalette palette = QApplication::palette();
    const QPalette before = palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase, QPalette::WindowText,
              QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, light.color(group, role));
    if (palette == before) return false;
    QApplication::setPalette(palette);
    return true;
}
