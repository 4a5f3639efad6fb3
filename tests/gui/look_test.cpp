// How the window looks: its icon, its captions, the contrast of every text
// in any colour scheme, the caret of a long text, Qt's texts in the user's
// language.
#include <QAbstractItemView>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPainter>
#include <QTranslator>
#include <QtTest>
#include <cmath>
#include <memory>
#include <utility>

#include "Look.h"
#include "guitest.h"

// Checks the window's appearance by measuring what Qt draws: widgets are grabbed into images, and
// their fonts, palettes and icons are compared with what the design asks for. Each test starts
// from a new window, and the tests with a _data function run once per row. InkStrength turns a
// picture into one crispness figure; MostPixels finds the ground colour that Contrast, by way of
// Luminance, sets against a text colour. The palette and the translations belong to the whole
// application, not to the window, so the tests that set them also have a step that sets them back.
class WindowLookTest : public GuiTest {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. If the window does not open,
    // the failed check here keeps that test from running on a missing form.
    void init() { QVERIFY(OpenFreshWindow()); }

    // The picture file is the reference. The application, the main window and both kinds of
    // message box must show the same pixels.
    void theIconIsTheProjectsPicture() {
        const QImage picture = QImage(QStringLiteral(TRELVANA_ICON_FILE)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!picture.isNull());
        // A failing check inside a lambda returns from the lambda only, so the main window's icon
        // is still compared after the application's has failed.
        const auto samePicture = [&](const QIcon& icon, const char* what) {
            // The icon is asked for at the picture's own size, so that no scaling changes its
            // pixels. Both sides are converted to ARGB32 because images of different formats need
            // not compare as equal.
            const QImage shown = icon.pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(shown == picture, what);
        };
        samePicture(QApplication::windowIcon(), "application");
        samePicture(Form1->windowIcon(), "main window");
        BoxWatcher boxes;
        Application->ShowErrorBox(trelvana::Exception("x"));
        Application->ShowMathErrorBox("log: DOMAIN error");
        // Without this count the loop below would pass with no box seen at all.
        QCOMPARE(boxes.boxes.size(), 2);
        for (const SeenBox& box : boxes.boxes) QVERIFY2(box.windowIcon == picture, qPrintable(box.title));
    }

    // Measures with the fonts the labels really have, so a substituted font with wider or taller
    // letters is caught here.
    void designedTextsFitTheirBoxes() {
        // Label1 wraps to two lines within 265 x 41; every other caption is one line.
        const QFontMetrics m1(Form1->Label1->font());
        // The rectangle is 1000 high so that only the width of 265 limits the wrapping; the height
        // that comes back is what the text needs.
        const QRect wrapped = m1.boundingRect(QRect(0, 0, 265, 1000), Qt::TextWordWrap, Form1->Label1->text());
        QVERIFY2(wrapped.height() <= 41, qPrintable(QString::number(wrapped.height())));
        // The lower bound proves that there are two lines, with two pixels of slack. With a font
        // 19 pixels high, the wrapped text would have to measure between 36 and 41.
        QVERIFY(wrapped.height() >= 2 * m1.height() - 2);
        for (QLabel* label : {Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5}) {
            const QFontMetrics m(label->font());
            QVERIFY2(m.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
            QVERIFY2(m.height() <= label->height() + 1, qPrintable(label->text()));
        }
        // pixelSize() is -1 for a font set in points, so these checks also hold the fonts to sizes
        // in pixels.
        QCOMPARE(Form1->Edit1->font().pixelSize(), 11);
        QCOMPARE(Form1->Label1->font().pixelSize(), 16);
        QVERIFY(Form1->Label1->font().bold());
        QCOMPARE(Form1->ComboBoxEx1->font().pixelSize(), 12);
        // QFontInfo describes the font that Qt found, while QFont only holds the one asked for. A
        // proportional substitute would fail here.
        QVERIFY(QFontInfo(Form1->ComboBoxEx1->font()).fixedPitch());
        QCOMPARE(QFontInfo(Form1->Edit1->font()).family(), Form1->Edit1->font().family());  // the face is installed
    }

    // How crisply a caption is drawn: of the pixels that carry any ink, the
    // share that carry at least three quarters of the full ink.
    static double InkStrength(const QImage& image, QColor ink, QColor paper) {
        // Weighs the channels by how bright the eye finds them, so that a coloured ink gives one
        // number for each pixel.
        const auto luma = [](QColor c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
        // This is the divisor below, so ink and paper must differ in brightness.
        const double full = luma(paper) - luma(ink);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // 0 is bare paper and 1 is full ink. For black on white, a grey of 128 gives (255
                // - 128) / 255, about 0.5: it counts as inked but not as strong. A grey of 230
                // gives about 0.1, just under the limit, and is left out as paper.
                const double v = (luma(paper) - luma(image.pixelColor(x, y))) / full;
                if (v > 0.1) sum += v >= 0.75 ? 1 : 0, ++count;
            }
        // A picture without ink gives 0 instead of a division by zero.
        return count ? sum / count : 0;
    }

    // Draws each caption again with other hinting and compares the crispness of the results. The
    // pictures are saved before the check that uses them, so they are there to look at when it
    // fails.
    void smallCaptionsAreDrawnAsCrisplyAsTheFontAllows() {
        const QString artifacts = QStringLiteral(TRELVANA_ARTIFACTS);
        QDir().mkpath(artifacts);
        for (QLabel* label : {Form1->Label2, Form1->Label3}) {
            const QColor ink = label->palette().color(QPalette::WindowText);
            const QColor paper = Form1->palette().color(QPalette::Window);
            const QImage shown = label->grab().toImage();
            // The comparison only means something if the label really uses the hinting that the
            // picture is named after.
            QCOMPARE(label->font().hintingPreference(), QFont::PreferVerticalHinting);
            QCOMPARE(label->font().pixelSize(), 11);
            shown.save(artifacts + "/caption-" + label->objectName() + "-as-shown-slight-hinting.png");
            const double asShown = InkStrength(shown, ink, paper);
            // The same caption with full hinting and with none: neither is
            // crisper (full hinting also spaces the letters unevenly).
            for (const auto& [hinting, name] : {std::pair{QFont::PreferFullHinting, "full-hinting"},
                                                std::pair{QFont::PreferNoHinting, "no-hinting"}}) {
                // The same size, rectangle and alignment as the label's, so that only the hinting
                // differs between the two pictures.
                QImage other(shown.size(), QImage::Format_ARGB32);
                // A new QImage holds undefined pixels, which InkStrength would count as ink.
                other.fill(paper);
                QFont font = label->font();
                font.setHintingPreference(hinting);
                QPainter painter(&other);
                painter.setFont(font);
                painter.setPen(ink);
                painter.drawText(label->contentsRect(), int(label->alignment()), label->text());
                // The painter has to let go of the image before it is saved and measured.
                painter.end();
                other.save(artifacts + "/caption-" + label->objectName() + "-" + name + ".png");
                const double asOther = InkStrength(other, ink, paper);
                QVERIFY2(asShown >= asOther,
                         qPrintable(QStringLiteral("ink %1 as shown, %2 with %3").arg(asShown).arg(asOther).arg(name)));
            }
        }
    }

    // Every text against the background it is drawn on, under the default
    // and under a dark system palette: WCAG's contrast ratio of at least 4.5.
    // The text's colour is the one the control draws with; the background is
    // the colour most of the control's drawn pixels have.
    static double Luminance(QColor c) {
        // Turns a stored sRGB channel from 0 to 1 into linear light: a straight line for the
        // darkest shades, a power curve above them.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    }

    // Takes the colours in either order. The ratio runs from 1 for equal colours to 1.05 / 0.05 =
    // 21 for black and white, and the added 0.05 keeps the divisor above zero.
    static double Contrast(QColor a, QColor b) {
        const double la = Luminance(a), lb = Luminance(b);
        return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
    }

    // Counts the pixels of each colour and returns the most frequent, which is the ground as long
    // as the letters cover less than it does. The alpha bits are set to full, so shades that
    // differ only in opacity count as one. An empty image gives black.
    static QColor MostPixels(const QImage& image) {
        QHash<QRgb, int> count;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y) | 0xff000000u];
        QRgb best = 0;
        int most = -1;
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (it.value() > most) most = it.value(), best = it.key();
        return QColor::fromRgb(best);
    }

    // The light palette a dark scheme is mended with is Qt's own, as Qt gives
    // it without a platform theme (offscreen has none): then the window
    // looks the same on a light desktop and mended on a dark one.
    void lightPaletteIsQtsOwn() {
        // Copied before UseDesignBackgrounds() runs, so the comparison holds against the palette
        // as Qt set it up.
        const QPalette qt = QApplication::palette();
        QVERIFY2(!UseDesignBackgrounds(), "Qt's own palette was taken for a dark one");
        const QPalette light = LightPalette(qt);
        // Differences are collected, not checked one by one, so a single run names every role that
        // is off.
        QStringList differ;
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                // As drawn: 8 bits a channel (Qt keeps some of its shades finer).
                if (light.color(group, role).rgba() != qt.color(group, role).rgba())
                    differ << QStringLiteral("group %1 role %2: %3, Qt's %4")
                                  .arg(g)
                                  .arg(r)
                                  .arg(light.color(group, role).name(QColor::HexArgb),
                                       qt.color(group, role).name(QColor::HexArgb));
            }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
    }

    // A caret blink repaints the whole line: a very long text in the focused
    // field keeps a steady caret, and the blinking comes back with the focus
    // in a short one (the processor time: bench/idle_cpu.sh).
    void longTextKeepsASteadyCaret() {
        QVERIFY(OpenFreshWindow());
        const int flash = QApplication::cursorFlashTime();
        // With a flash time of 0 from the start the caret would never blink, and the zeros
        // expected below would prove nothing.
        QVERIFY2(flash > 0, qPrintable(QStringLiteral("flash time %1").arg(flash)));
        for (QWidget* field : {static_cast<QWidget*>(Form1->Edit4), static_cast<QWidget*>(Form1->ComboBoxEx1)}) {
            // A selector's text lives in its inner line edit while the selector itself holds the
            // focus, so keys and focus go to field and the text is changed through this pointer.
            QLineEdit* text = field == Form1->Edit4 ? Form1->Edit4 : Form1->ComboBoxEx1->lineEdit();
            field->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClicks(field, "7");
            QCOMPARE(QApplication::cursorFlashTime(), flash);
            text->insert(QString(20000, u'7'));
            QCOMPARE(QApplication::cursorFlashTime(), 0);
            // The flash time is one setting for all fields. Leaving the long text has to restore
            // it, or the caret in Edit1 would stand still too.
            Form1->Edit1->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), Form1->Edit1);
            QCOMPARE(QApplication::cursorFlashTime(), flash);
            field->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QCOMPARE(QApplication::cursorFlashTime(), 0);
            // The undo makes the text short again while the field keeps the focus, so the blinking
            // must return on a change of text alone.
            text->undo();
            QCOMPARE(QApplication::cursorFlashTime(), flash);
        }
    }

    void everyTextKeepsItsContrast_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("default palette") << false;
        QTest::newRow("dark palette") << true;
    }

    void everyTextKeepsItsContrast() {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette palette;
            // Light text on the window colour has a contrast of about 10.8:1, so this palette is
            // readable in itself; a failing line comes from how a control uses it.
            const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), light(0xf0, 0xf0, 0xf0);
            palette.setColor(QPalette::Window, window);
            palette.setColor(QPalette::Button, window);
            palette.setColor(QPalette::Base, base);
            palette.setColor(QPalette::AlternateBase, window);
            palette.setColor(QPalette::WindowText, light);
            palette.setColor(QPalette::ButtonText, light);
            palette.setColor(QPalette::Text, light);
            palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
            palette.setColor(QPalette::HighlightedText, Qt::black);
            QApplication::setPalette(palette);
        }
        // Opened after the palette is set, so that the window is built under it as it would be on
        // a dark desktop.
        QVERIFY(OpenFreshWindow());
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("1");
        Form1->Edit3->setText("1");
        QStringList problems, seen;
        // Notes a poor ratio instead of failing at once, so the message at the end can list all
        // the controls.
        const auto check = [&](QWidget* w, const QString& what) {
            const QColor text = w->palette().color(w->foregroundRole());
            const QColor ground = MostPixels(w->grab().toImage());
            const double ratio = Contrast(text, ground);
            const QString line =
                QStringLiteral("%1: text %2 on %3, %4:1").arg(what, text.name(), ground.name()).arg(ratio, 0, 'f', 2);
            seen << line;
            if (ratio < 4.5) problems << line;
        };
        for (QWidget* w : std::initializer_list<QWidget*>{Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4,
                                                          Form1->Label5, Form1->Parametri, Form1->Rezultat,
                                                          Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4})
            check(w, w->objectName());
        for (TComboBoxEx* combo : {Form1->ComboBoxEx1, Form1->ComboBoxEx3}) {
            check(combo->lineEdit(), combo->objectName() + " text field");
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
            // The viewport holds the rows without the view's frame. If one row of a three-entry
            // list is drawn as selected, the other two still decide the ground colour.
            QWidget* list = combo->view()->viewport();
            const QColor text = combo->view()->palette().color(QPalette::Text);
            const QColor ground = MostPixels(list->grab().toImage());
            const QString line = QStringLiteral("%1 list: text %2 on %3, %4:1")
                                     .arg(combo->objectName(), text.name(), ground.name())
                                     .arg(Contrast(text, ground), 0, 'f', 2);
            seen << line;
            if (Contrast(text, ground) < 4.5) problems << line;
            combo->hidePopup();
            // Waits until the list is gone, so that it cannot take the keyboard or mouse from the
            // next selector's.
            QTRY_VERIFY(!combo->view()->isVisible());
        }
        // Comes before the verdict because a failing QVERIFY2 returns at once and would leave the
        // dark palette to the tests after it.
        QApplication::setPalette(before);
        QVERIFY2(problems.isEmpty(), qPrintable("below 4.5:1: " + problems.join("; ") + "\nall: " + seen.join("; ")));
    }

    void qtsOwnTextsFollowTheUsersLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("translated");
        // clang-format off
        QTest::newRow("Croatian") << "hr_HR" << true;
        // This row gives the checks of layout direction below their point: a right-to-left
        // language must not mirror the form.
        QTest::newRow("Arabic, read right to left") << "ar_EG" << true;
        QTest::newRow("C") << "C" << false;
        QTest::newRow("Serbian: Qt has no translation") << "sr_RS@latin" << false;
        // clang-format on
    }

    void qtsOwnTextsFollowTheUsersLanguage() {
        QFETCH(QString, locale);
        QFETCH(bool, translated);
        // What Debian's file of Qt's translations says, read apart from the program.
        QTranslator reference;
        // Checks the row against the installed translations first, so a missing translation file
        // fails here and is not taken for a fault of the program.
        QCOMPARE(reference.load(QLocale(locale), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
                 translated);
        // translate() gives an empty string for a text it does not know, and Qt then shows the
        // source text; under "C" the menu is therefore expected to say "Select All".
        const auto expected = [&](const char* context, const char* text) {
            const QString t = reference.translate(context, text);
            return t.isEmpty() ? QString::fromLatin1(text) : t;
        };
        QCOMPARE(Application->LoadQtTranslations(QLocale(locale)), translated);
        QVERIFY(OpenFreshWindow());
        const QString selectAll = expected("QLineEdit", "Select All");
        const QString ok = expected("QPlatformTheme", "OK");
        // A translated row must differ from the English, or finding the text in the menu would not
        // show that a translation was used.
        QCOMPARE(selectAll != QStringLiteral("Select All"), translated);
        // The caller owns the menu that Qt creates here.
        std::unique_ptr<QMenu> menu(Form1->Edit2->createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions()) texts << action->text().section(u'\t', 0, 0);  // without the shortcut
        QVERIFY2(texts.contains(selectAll), qPrintable(texts.join(u'|')));
        BoxWatcher boxes;
        Application->ShowErrorBox(trelvana::Exception("x"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].okText, ok);
        // The program's own texts and its left-to-right design stay.
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Proracun induktivnosti"));
        QCOMPARE(Form1->Label2->text(), QStringLiteral("Broj navojaka"));
        QCOMPARE(Form1->Parametri->title(), QStringLiteral("Parametri"));
        QCOMPARE(Form1->ComboBoxEx3->currentText(), QStringLiteral("uH"));
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Trelvana"));
        QCOMPARE(Form1->layoutDirection(), Qt::LeftToRight);
        // In a mirrored layout the selector would stand to the left of its field.
        QVERIFY(Form1->Edit1->x() < Form1->ComboBoxEx1->x());
        // "C" has no translation, so the tests that follow get Qt's source texts again.
        Application->LoadQtTranslations(QLocale::c());
    }
};

// Supplies main() with a QApplication. The include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WindowLookTest)
#include "look_test.moc"
