// The window as a person uses it: typing, tabbing, clicking, choosing units
// from the lists, and the boxes that answer.
#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QPointingDevice>
#include <QTimer>
#include <utility>
#include <QWheelEvent>
#include <QDir>
#include <QPainter>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>
#include <memory>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "Application.h"
#include "DecimalMark.h"
#include "TComboBoxEx.h"
#include "Unit1.h"
#include "FieldText.h"
#include "QtInternals.h"
#include "ScreenPixels.h"
#include "guitest.h"
#include "trelvana/errors.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

namespace {

// The focused control. A closing box hands the activation back through the
// platform's event queue, so give it a moment to arrive.
QWidget* Focused() {
    (void)QTest::qWaitFor(
        [] { return QApplication::activeWindow() == Form1 && QApplication::focusWidget() != nullptr; }, 2000);
    // When the two seconds run out this still returns whatever has the focus, which may be null,
    // so Type, Press and Choose check the pointer before they use it.
    return QApplication::focusWidget();
}

// Types into whatever has the focus, key by key, as a person does.
void Type(const QString& text) {
    // The focus is asked for again before each character, because a character may open an error
    // box, and the next one must wait until the window is active again. toLatin1 gives 0 for
    // characters outside Latin-1, so the texts typed here have to stay within it.
    for (QChar c : text) {
        QWidget* target = Focused();
        // A failed QVERIFY returns from this helper alone. The failure is recorded, but the
        // calling test goes on with its next line, so later failures in the same test may only
        // follow from this one.
        QVERIFY(target != nullptr);
        QTest::keyClick(target, c.toLatin1());
    }
}

// Sends one key with its modifiers to the focused control, under the same wait and null check as
// Type. Tab, the shortcuts and the editing keys go through here, since Type can send nothing but
// characters.
void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = Focused();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, key, mods);
}

// Clicks into a field, selects everything and types the text over it.
void Retype(QLineEdit* field, const QString& text) {
    // The click gives the field the focus and the keys then go to whatever holds it. For a
    // selector's text field that is the selector itself, not `field`, so sending the keys straight
    // to `field` would be a different path from the user's.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
    Press(Qt::Key_A, Qt::ControlModifier);
    // Typing an empty text would send no key and leave the old text standing, selected; Delete is
    // what empties the field. For other texts the first character replaces the selection and the
    // rest follow one by one, so each state on the way is a change of its own: "-10" passes
    // through "-" and "-1".
    if (text.isEmpty()) {
        Press(Qt::Key_Delete);
    } else {
        Type(text);
    }
}

// Opens the selector's list and clicks the entry, as with the mouse.
void Choose(TComboBoxEx* combo, const QString& entry) {
    // Waits until the window is active again, so that a list is not opened while an error box is
    // still handing the activation back.
    QVERIFY(Focused() != nullptr);
    // The match has to be the whole text: a search for "m" by content would stop at "mm", which
    // stands before it in the list.
    const int row = combo->findText(entry, Qt::MatchExactly);
    QVERIFY2(row >= 0, qPrintable(entry));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // visualRect answers in the viewport's coordinates, so the click below goes to the viewport;
    // sent to the view itself it would be off by the frame. The list must be visible first, or the
    // rows have no settled place yet.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    // The list closes through events after the click. Going on earlier would send the next keys to
    // the list instead of the window.
    QTRY_VERIFY(!view->isVisible());
    QVERIFY2(Focused() != nullptr, "the window lost the focus after the list closed");
}

// A row of tests/data/hands.tsv: the rules of the hands, shared with the page.
struct HandsRow {
    // `control` is an object name such as Edit1 or ComboBoxEx2, whose last digit picks the
    // control. `before` and `after` may carry the marks ParseMarked reads, `action` is the command
    // theHandsTable plays, and `why` opens the failure message.
    QString control, before, action, after, why;
};

// Reads the table in the order of the file. Empty lines and lines that start with # are skipped,
// the first line left after that is the header, and the others become rows of exactly five cells.
QVector<HandsRow> HandsTable() {
    QFile file(QStringLiteral(TRELVANA_TEST_DATA "/hands.tsv"));
    // Ends the whole run. An empty result instead would leave theHandsTable without a row to play.
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", TRELVANA_TEST_DATA "/hands.tsv");
    QVector<HandsRow> rows;
    bool header = true;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // exchange returns the old value and stores false, so this is true once, for the header
        // line, and false for the rows after it.
        if (std::exchange(header, false)) continue;
        // A row may end early when its last cells are empty. The loop below pads it to five, since
        // the access to cells[4] needs them there; cells beyond the fifth are ignored.
        QStringList cells = line.split(u'\t');
        while (cells.size() < 5) cells << QString();
        rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

// A marked text: | the caret, [ ] the selection.
struct Marked {
    // The text with the marks taken out; `from` and `to` count characters in this text, not in the
    // table's cell.
    QString text;
    // Equal offsets mean a caret, different ones a selection.
    int from = 0, to = 0;
    // Tells a caret placed at the very start, where both offsets are 0 too, from a cell that says
    // nothing about the caret.
    bool marked = false;
};

// The offsets are the length of the text gathered so far, so the marks themselves do not count.
// "1|2" gives the text "12" with from = to = 1; "1[23]" gives "123" with from = 1 and to = 3. The
// three mark characters can't appear as text in a cell that goes through here.
Marked ParseMarked(const QString& s) {
    Marked m;
    for (QChar c : s) {
        if (c == u'|') {
            m.from = m.to = static_cast<int>(m.text.size());
            m.marked = true;
        } else if (c == u'[') {
            m.from = static_cast<int>(m.text.size());
            m.marked = true;
        } else if (c == u']') {
            // `marked` need not be set here: the opening bracket before it has done so.
            m.to = static_cast<int>(m.text.size());
        } else {
            m.text += c;
        }
    }
    return m;
}

// The table is split at line feeds and tabs, so a cell can't hold them as they are and writes \n,
// \r and \t instead. Another character after a backslash stands for itself, so two backslashes
// give one.
QString Unescaped(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The bound keeps the look-ahead inside the string; a single backslash at the very end
        // falls to the other branch and is kept.
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == u'n' ? QChar(u'\n') : c == u'r' ? QChar(u'\r') : c == u't' ? QChar(u'\t') : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The field's state written as the table writes it.
QString MarkedState(const QLineEdit* edit) {
    // The reverse of ParseMarked, so that a field can be compared with a cell as plain strings. A
    // selection hides the caret: the result does not say at which end of the selection it stands.
    QString text = edit->text();
    if (!edit->hasSelectedText()) return text.insert(edit->cursorPosition(), u'|');
    const int start = edit->selectionStart();
    // The closing bracket goes in first. Inserting the opening one first would shift the end by
    // one character. With "23" selected in "123", start is 1 and the length 2: "]" at 3 gives
    // "123]", then "[" at 1 gives "1[23]".
    return text.insert(start + static_cast<int>(edit->selectedText().size()), u']').insert(start, u'[');
}

// x of the character at `at`: just left of its middle, the last point whose
// nearest caret place is still before it.
int XOfCharacter(QLineEdit* edit, int at) {
    // Stays -1 when no pixel of the field leads to that caret place, which the caller checks
    // before it clicks.
    int x = -1;
    // Tries each pixel column at half height and keeps the last one that matches. Asking the field
    // itself takes its margin, font and scroll position into account without computing them here.
    for (int i = 0; i < edit->width(); ++i)
        if (edit->cursorPositionAt(QPoint(i, edit->height() / 2)) == at) x = i;
    return x;
}

// What became of the box CloseNextBoxBy waited for.
struct BoxClosing {
    bool came = false;    // a box appeared
    bool stayed = false;  // it was still open 5 s after `how`: closed by force, the row fails
};

// Closes the next message box the way `how` says, with real input events,
// once the box is the active window (as a user acts on a box they see).
// Armed before the key that opens it: the box runs its own event loop. Goes
// with the window. A box that `how` leaves open is closed after 5 s, so the
// row fails with a reason instead of hanging.
std::shared_ptr<BoxClosing> CloseNextBoxBy(const QString& how) {
    // Made at the first call and shared by later ones, so repeated rows do not register a new
    // touch device each time.
    static QPointingDevice* const touch = QTest::createTouchDevice();
    // Shared with the two lambdas below, which run after this function has returned. The caller
    // keeps its own reference and reads the outcome once the box is gone.
    auto closing = std::make_shared<BoxClosing>();
    auto* timer = new QTimer(Form1);
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);  // ticks the box has been shown but not active
    // Everything is captured by value, because the locals are out of scope by the first tick. The
    // two shared pointers still lead to the same counter and the same outcome from tick to tick.
    QObject::connect(timer, &QTimer::timeout, [timer, how, closing, waited] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet: the timer keeps ticking. Such ticks do not count towards the limit below.
        if (box == nullptr || !box->isVisible()) return;
        // An active box is acted on at once, since the count is raised only when the first
        // condition holds.
        if (QApplication::activeWindow() != box && ++*waited < 300) return;  // 3 s, then act all the same
        // Stopped before any input is sent: the input may run events, and a further tick would
        // then act a second time. The timer is deleted later because this code runs inside its own
        // signal.
        timer->stop();
        timer->deleteLater();
        closing->came = true;
        // The box may be destroyed long before the five seconds are over. The pointer turns null
        // with it, and the box as the timer's context drops the call altogether.
        const QPointer<QMessageBox> watched = box;
        QTimer::singleShot(5000, box, [watched, closing] {
            if (watched == nullptr || !watched->isVisible()) return;
            closing->stayed = true;
            watched->reject();
        });
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        // Names other than Enter and Space are taken as Escape, so a misspelt key in the table
        // would close the box by Escape.
        const auto key = [](const QString& name) {
            return name == "Enter" ? Qt::Key_Return : name == "Space" ? Qt::Key_Space : Qt::Key_Escape;
        };
        // What is still to be done: the optional click behind the box is cut off the front first,
        // and the remainder says how the box gets closed.
        QString rest = how;
        if (rest.startsWith("click behind, ")) {
            // A click on the window behind the box, which the box blocks: sent
            // to the window as the window system sends it.
            const QPoint at = Form1->Edit4->mapTo(Form1, QPoint(5, Form1->Edit4->height() / 2));
            QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, at);
            // The click behind must leave the box open, so the same row goes on to close it.
            // "click behind, click OK" leaves "click OK" here.
            rest = rest.mid(QStringLiteral("click behind, ").size());
        }
        if (rest == "click OK") {
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        } else if (rest == "tap OK") {
            // Each touchEvent call sends its event when the temporary sequence is destroyed at the
            // end of the statement, so press and release arrive as two events.
            QTest::touchEvent(ok, touch).press(0, ok->rect().center(), ok);
            QTest::touchEvent(ok, touch).release(0, ok->rect().center(), ok);
        } else {
            // When the box was acted on without becoming active, no widget may have the focus; the
            // key then goes to the box itself.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::keyClick(target, key(rest));
        }
    });
    timer->start();
    // At this point nothing has happened yet. The fields are worth reading only after the key that
    // opens the box has returned.
    return closing;
}

}  // namespace

// Lets a HandsRow travel through the test data as one column, for addColumn and QFETCH. The macro
// has to stand outside any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(HandsRow)

class WindowTest : public GuiTest {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so texts, units
    // and focus left by one row do not reach the next.
    void init() { QVERIFY(OpenFreshWindow()); }

    // Compares the icons pixel by pixel at the picture's own size. Both sides are brought to one
    // format first, because images of different formats do not compare equal.
    void theIconIsTheProjectsPicture() {
        const QImage picture = QImage(QStringLiteral(TRELVANA_ICON_FILE)).convertToFormat(QImage::Format_ARGB32);
        // Without this an unreadable picture would pass: its size is empty, the icon gives an
        // empty picture for it, and two null images are equal.
        QVERIFY(!picture.isNull());
        const auto samePicture = [&](const QIcon& icon, const char* what) {
            const QImage shown = icon.pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(shown == picture, what);
        };
        samePicture(QApplication::windowIcon(), "application");
        samePicture(Form1->windowIcon(), "main window");
        BoxWatcher boxes;
        Application->ShowErrorBox(trelvana::Exception("x"));
        Application->ShowMathErrorBox("log: DOMAIN error");
        // The count comes first, since the loop below would pass without having looked at anything
        // if no box had been seen.
        QCOMPARE(boxes.boxes.size(), 2);
        for (const SeenBox& box : boxes.boxes) QVERIFY2(box.windowIcon == picture, qPrintable(box.title));
    }

    void startsInTheDesignedState() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Proracun induktivnosti"));
        QCOMPARE(Form1->size(), QSize(283, 409));
        // Equal limits mean that the window can't be resized, which goes with the missing maximise
        // button checked next.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(Form1->Edit1->text(), QString());
        QCOMPARE(Form1->Edit2->text(), QString());
        QCOMPARE(Form1->Edit3->text(), QString());
        QCOMPARE(Form1->ComboBoxEx1->currentText(), QStringLiteral("cm"));
        QCOMPARE(Form1->ComboBoxEx2->currentText(), QStringLiteral("cm"));
        QCOMPARE(Form1->ComboBoxEx3->currentText(), QStringLiteral("uH"));
        // The current list entry is the one the selector shows.
        for (TComboBoxEx* combo : {Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3})
            QCOMPARE(combo->itemText(combo->currentIndex()), combo->currentText());
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0"));
        QCOMPARE(Focused(), Form1->Edit1);
        for (auto* combo : {Form1->ComboBoxEx1, Form1->ComboBoxEx2}) {
            QCOMPARE(combo->count(), 3);
            // One string for three entries and their order: "mm", "cm" and "m" joined. Other tests
            // rely on these positions, with "mm" at 0, "cm" at 1 and "m" at 2.
            QCOMPARE(combo->itemText(0) + combo->itemText(1) + combo->itemText(2), QStringLiteral("mmcmm"));
        }
        QCOMPARE(Form1->ComboBoxEx3->count(), 4);
        QCOMPARE(Form1->Label1->text(), QStringLiteral("Proracun jednoslojnih cilindricnih kalemova by Zorvath"));
        QCOMPARE(Form1->Parametri->title(), QStringLiteral("Parametri"));
        QCOMPARE(Form1->Rezultat->title(), QStringLiteral("Rezultat"));
    }

    void designedTextsFitTheirBoxes() {
        // Label1 wraps to two lines within 265 x 41; every other caption is one line.
        const QFontMetrics m1(Form1->Label1->font());
        // The rectangle is as wide as the label but far taller, so the text wraps at 265 while its
        // height comes out unlimited and can be held against the label's 41.
        const QRect wrapped = m1.boundingRect(QRect(0, 0, 265, 1000), Qt::TextWordWrap, Form1->Label1->text());
        QVERIFY2(wrapped.height() <= 41, qPrintable(QString::number(wrapped.height())));
        // The lower bound makes sure that the caption really wraps to two lines; 2 pixels are
        // allowed for line spacing.
        QVERIFY(wrapped.height() >= 2 * m1.height() - 2);
        for (QLabel* label : {Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5}) {
            const QFontMetrics m(label->font());
            QVERIFY2(m.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
            QVERIFY2(m.height() <= label->height() + 1, qPrintable(label->text()));
        }
        QCOMPARE(Form1->Edit1->font().pixelSize(), 11);
        QCOMPARE(Form1->Label1->font().pixelSize(), 16);
        QVERIFY(Form1->Label1->font().bold());
        QCOMPARE(Form1->ComboBoxEx1->font().pixelSize(), 12);
        // QFontInfo describes the font the system found, not the one asked for, so a missing
        // fixed-pitch font shows up here although the request still names it.
        QVERIFY(QFontInfo(Form1->ComboBoxEx1->font()).fixedPitch());
        QCOMPARE(QFontInfo(Form1->Edit1->font()).family(), Form1->Edit1->font().family());  // the face is installed
    }

    // How crisply a caption is drawn: of the pixels that carry any ink, the
    // share that carry at least three quarters of the full ink.
    static double InkStrength(const QImage& image, QColor ink, QColor paper) {
        // The weights add up to 1, so grey levels keep their value. With black ink on white paper
        // `full` is 255. Ink must be darker than the paper here for the shares below to be
        // positive.
        const auto luma = [](QColor c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
        const double full = luma(paper) - luma(ink);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // 0 is bare paper and 1 is full ink. For black on white a grey of 63 gives 192 /
                // 255 = 0.753 and counts as crisp, while a grey of 64 gives 0.749 and counts as
                // ink but not as crisp.
                const double v = (luma(paper) - luma(image.pixelColor(x, y))) / full;
                // The comma keeps both updates under the condition. Pixels up to a tenth of the
                // ink count as paper, so a larger empty margin around the text does not lower the
                // share.
                if (v > 0.1) sum += v >= 0.75 ? 1 : 0, ++count;
            }
        // A picture without ink gives 0 instead of a division by zero.
        return count ? sum / count : 0;
    }

    void smallCaptionsAreDrawnAsCrisplyAsTheFontAllows() {
        const QString artifacts = QStringLiteral(TRELVANA_ARTIFACTS);
        // The pictures are saved for a person to compare by eye; the verdict rests on the numbers
        // alone.
        QDir().mkpath(artifacts);
        for (QLabel* label : {Form1->Label2, Form1->Label3}) {
            const QColor ink = label->palette().color(QPalette::WindowText);
            const QColor paper = Form1->palette().color(QPalette::Window);
            const QImage shown = label->grab().toImage();
            // The comparison below takes the shown caption to be the vertically hinted one, so
            // that is settled first.
            QCOMPARE(label->font().hintingPreference(), QFont::PreferVerticalHinting);
            QCOMPARE(label->font().pixelSize(), 11);
            shown.save(artifacts + "/caption-" + label->objectName() + "-as-shown-slight-hinting.png");
            const double asShown = InkStrength(shown, ink, paper);
            // The same caption with full hinting and with none: neither is
            // crisper (full hinting also spaces the letters unevenly).
            for (const auto& [hinting, name] : {std::pair{QFont::PreferFullHinting, "full-hinting"},
                                                std::pair{QFont::PreferNoHinting, "no-hinting"}}) {
                // Same size, paper, ink, rectangle and alignment as the label's own drawing, so
                // that the hinting is the one thing that differs between the pictures.
                QImage other(shown.size(), QImage::Format_ARGB32);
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
                // Being equally crisp is enough, as fonts without hints of their own may look
                // alike in two of the modes.
                QVERIFY2(asShown >= asOther,
                         qPrintable(QStringLiteral("ink %1 as shown, %2 with %3").arg(asShown).arg(asOther).arg(name)));
            }
        }
    }

    // The numbers of fields, captions and selectors are shifted against each other: Edit2 belongs
    // to Label3 and ComboBoxEx1, Edit3 to Label4 and ComboBoxEx2, Edit4 to Label5 and ComboBoxEx3.
    // Edit1, the number of turns, has no selector.
    void controlsCarryTheirCaptionsAsAccessibleNames() {
        QCOMPARE(Form1->Edit1->accessibleName(), Form1->Label2->text());
        QCOMPARE(Form1->Edit2->accessibleName(), Form1->Label3->text());
        QCOMPARE(Form1->Edit3->accessibleName(), Form1->Label4->text());
        QCOMPARE(Form1->Edit4->accessibleName(), Form1->Label5->text());
        // A selector's name has to contain the caption of the field whose unit it sets; it need
        // not equal it, since the field already bears that very name.
        QVERIFY(Form1->ComboBoxEx1->accessibleName().contains(Form1->Label3->text()));
        QVERIFY(Form1->ComboBoxEx2->accessibleName().contains(Form1->Label4->text()));
        QVERIFY(Form1->ComboBoxEx3->accessibleName().contains(Form1->Label5->text()));
        // While the user types, the selector's text field has the focus: it
        // carries the selector's name, as a screen reader asks for it.
        for (TComboBoxEx* combo : {Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3}) {
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(combo->lineEdit());
            QVERIFY(field != nullptr);
            QCOMPARE(field->text(QAccessible::Name), combo->accessibleName());
            // The selector itself, which is what takes the focus, is announced
            // by its own name, its unit as the value.
            QAccessibleInterface* selector = QAccessible::queryAccessibleInterface(combo);
            QVERIFY(selector != nullptr);
            QCOMPARE(selector->role(), QAccessible::ComboBox);
            QCOMPARE(selector->text(QAccessible::Name), combo->accessibleName());
            QCOMPARE(selector->text(QAccessible::Value), combo->currentText());
        }
    }

    // Every text against the background it is drawn on, under the default
    // and under a dark system palette: WCAG's contrast ratio of at least 4.5.
    // The text's colour is the one the control draws with; the background is
    // the colour most of the control's drawn pixels have.
    static double Luminance(QColor c) {
        // Takes one channel from 0 to 1 back to linear light: a straight line near black, a power
        // curve above. Black ends at a luminance of 0 and white at 1.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    }
    static double Contrast(QColor a, QColor b) {
        const double la = Luminance(a), lb = Luminance(b);
        // Lighter over darker, so the order of the arguments does not matter. Equal colours give
        // 1, and black on white gives 1.05 / 0.05 = 21, the highest value possible.
        return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
    }
    // Counts the colours of a grabbed control and returns the most frequent. This takes the
    // background as it was really painted, which the palette alone would not tell when a style
    // draws something else.
    static QColor MostPixels(const QImage& image) {
        QHash<QRgb, int> count;
        // Setting the alpha bits to full makes pixels that differ only in their alpha count as one
        // colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y) | 0xff000000u];
        QRgb best = 0;
        // Starting below zero lets the first colour win whatever its count. Between equally
        // frequent colours the order of the hash decides, so the result is meant for pictures with
        // one clear background.
        int most = -1;
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (it.value() > most) most = it.value(), best = it.key();
        return QColor::fromRgb(best);
    }

    // The light palette a dark scheme is mended with is Qt's own, as Qt gives
    // it without a platform theme (offscreen has none): then the window
    // looks the same on a light desktop and mended on a dark one.
    void lightPaletteIsQtsOwn() {
        // Read before UseDesignBackgrounds is called, so what is compared below is Qt's palette
        // and not one set by the program.
        const QPalette qt = QApplication::palette();
        QVERIFY2(!UseDesignBackgrounds(), "Qt's own palette was taken for a dark one");
        const QPalette light = LightPalette(qt);
        // Differences are gathered over all groups and roles, so that one run names each shade
        // that is off instead of stopping at the first.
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
        // The comparisons below tell blinking from steady by this value against 0, and would mean
        // nothing if the platform did not blink at all.
        QVERIFY2(flash > 0, qPrintable(QStringLiteral("flash time %1").arg(flash)));
        for (QWidget* field : {static_cast<QWidget*>(Form1->Edit4), static_cast<QWidget*>(Form1->ComboBoxEx1)}) {
            // For a selector the focus and the text are in two objects: the selector takes the
            // focus and the keys, its line edit holds the text. For Edit4 both are the same.
            QLineEdit* text = field == Form1->Edit4 ? Form1->Edit4 : Form1->ComboBoxEx1->lineEdit();
            field->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QTest::keyClick(field, Qt::Key_End);
            // A short edit first: typing as such must leave the blinking on. Only the length that
            // follows may stop it.
            QTest::keyClicks(field, "7");
            QCOMPARE(QApplication::cursorFlashTime(), flash);
            // Put in as one edit, so the single undo further down takes the long text away again.
            text->insert(QString(20000, u'7'));
            QCOMPARE(QApplication::cursorFlashTime(), 0);
            // The flash time belongs to the whole application. It therefore has to come back as
            // soon as a field with a short text has the focus, and go to 0 again with the return
            // to the long one.
            Form1->Edit1->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), Form1->Edit1);
            QCOMPARE(QApplication::cursorFlashTime(), flash);
            field->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QCOMPARE(QApplication::cursorFlashTime(), 0);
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
        // Kept because setPalette changes the whole application, not just this test's window.
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette palette;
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
        // init opened its window under the old palette. A fresh one is needed so that the window
        // is built with the palette set above.
        QVERIFY(OpenFreshWindow());
        // Valid numbers in the three fields also fill Edit4, so the result is checked with a text
        // of its own, and no error box gets in the way.
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("1");
        Form1->Edit3->setText("1");
        QStringList problems, seen;
        // Notes the ratio for one control and goes on. `seen` takes each line and `problems` the
        // ones below the limit, so a failure lists the other ratios beside the bad ones.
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
            // Grabbed while the list is open, and from the viewport, where the rows are painted.
            // The unselected rows leave their background as the most frequent colour.
            QWidget* list = combo->view()->viewport();
            const QColor text = combo->view()->palette().color(QPalette::Text);
            const QColor ground = MostPixels(list->grab().toImage());
            const QString line = QStringLiteral("%1 list: text %2 on %3, %4:1")
                                     .arg(combo->objectName(), text.name(), ground.name())
                                     .arg(Contrast(text, ground), 0, 'f', 2);
            seen << line;
            if (Contrast(text, ground) < 4.5) problems << line;
            combo->hidePopup();
            QTRY_VERIFY(!combo->view()->isVisible());
        }
        // Put back before the verdict: QVERIFY2 returns on failure, and the dark palette would
        // then stay for the tests that follow.
        QApplication::setPalette(before);
        QVERIFY2(problems.isEmpty(), qPrintable("below 4.5:1: " + problems.join("; ") + "\nall: " + seen.join("; ")));
    }

    // The names inside Qt that the window relies on are still Qt's.
    void qtsInternalNamesStillMatch() {
        // Goes into the failure messages, since a different Qt is the likely cause when one of
        // these names no longer fits.
        const QString version =
            QStringLiteral("Qt %1, names checked against %2").arg(qVersion(), qt_internals::kCheckedAgainst);
        TComboBoxEx* combo = Form1->ComboBoxEx1;
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        // The drop-down window around the list. It is taken while the list is shown; hidePopup
        // hides it without deleting it, so the pointer can be looked at afterwards.
        QWidget* list = combo->view()->window();
        combo->hidePopup();
        QVERIFY2(list->parent() == combo && list->inherits(qt_internals::kComboListContainer),
                 qPrintable(QStringLiteral("the list's window is a %1, not a %2 child of the combo box (%3)")
                                .arg(list->metaObject()->className(), qt_internals::kComboListContainer, version)));
        // These classes are private to Qt, so they can't be named as types here. inherits compares
        // the class name as text, as findChild below does with the object name.
        QVERIFY2(std::any_of(combo->lineEdit()->children().begin(), combo->lineEdit()->children().end(),
                             [](const QObject* c) { return c->inherits(qt_internals::kLineControl); }),
                 qPrintable(QStringLiteral("no %1 in a QLineEdit (%2)").arg(qt_internals::kLineControl, version)));
        // The box is not shown: its label is there as soon as it is constructed with a text.
        QMessageBox box(QMessageBox::Critical, "t", "the text", QMessageBox::Ok);
        auto* label = box.findChild<QLabel*>(QLatin1String(qt_internals::kMessageBoxLabel));
        QVERIFY2(
            label != nullptr && label->text() == QStringLiteral("the text"),
            qPrintable(
                QStringLiteral("no QLabel %1 holds the box's text (%2)").arg(qt_internals::kMessageBoxLabel, version)));
    }

    // Every widget's accessible interface is the one in screen pixels,
    // wrapping the one Qt (or the selectors' own description) builds; Qt's
    // cache hands out the wrapper every time and keeps the wrapped one.
    void accessibleInterfacesAreInScreenPixels() {
        const QString version =
            QStringLiteral("Qt %1, checked against %2").arg(qVersion(), qt_internals::kCheckedAgainst);
        // Includes the widgets Qt makes inside the controls, such as the selectors' text fields.
        // The window is not among its own children and is added by hand.
        QList<QWidget*> widgets = Form1->findChildren<QWidget*>();
        widgets.prepend(Form1);
        for (QWidget* widget : widgets) {
            const QString what = QStringLiteral("%1 %2").arg(widget->metaObject()->className(), widget->objectName());
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            auto* wrapper = dynamic_cast<ScreenPixelAccessible*>(iface);
            QVERIFY2(wrapper != nullptr,
                     qPrintable(QStringLiteral("%1: its interface %2 is not the one in screen pixels (%3)")
                                    .arg(what, iface ? typeid(*iface).name() : "(none)", version)));
            // The same pointer twice means that the cache answers. A new wrapper for each query
            // would give screen readers changing identities for one control.
            QVERIFY2(QAccessible::queryAccessibleInterface(widget) == iface,
                     qPrintable(what + ": a second query gave another interface (" + version + ")"));
            QVERIFY2(QAccessible::accessibleInterface(QAccessible::uniqueId(iface)) == iface, qPrintable(what));
            // The wrapped interface must keep its own id in the cache as well, and that id must
            // still lead to the object the wrapper works through.
            QVERIFY2(QAccessible::accessibleInterface(wrapper->InnerId()) == wrapper->Inner(),
                     qPrintable(what + ": the wrapped interface is no longer in Qt's cache (" + version + ")"));
            // A wrapper around a wrapper would scale the rectangles twice.
            QVERIFY2(dynamic_cast<ScreenPixelAccessible*>(wrapper->Inner()) == nullptr,
                     qPrintable(what + ": wrapped twice"));
            QVERIFY2(wrapper->Inner()->object() == widget, qPrintable(what));
        }
    }

    // The wrapper and the interface it wraps go with their widget, whether
    // the widget is deleted alone or with its window: neither id is left in
    // Qt's cache, and each is deleted once (the asan-gui build sees a second
    // deletion or a leak).
    void accessibleInterfacesGoWithTheirWidget() {
        struct Ids {
            // The class name is copied as text, because the widget is gone by the time a message
            // needs it.
            QString what;
            QAccessible::Id wrapper, inner;
        };
        // Must run while the widget lives. The query is also what makes Qt build the interface, so
        // without it there would be nothing whose removal could be checked. Ids of 0 mark a widget
        // that was not wrapped, and `gone` reports them.
        const auto idsOf = [](QWidget* widget) {
            auto* wrapper = dynamic_cast<ScreenPixelAccessible*>(QAccessible::queryAccessibleInterface(widget));
            return wrapper ? Ids{widget->metaObject()->className(), QAccessible::uniqueId(wrapper), wrapper->InnerId()}
                           : Ids{widget->metaObject()->className(), 0, 0};
        };
        const auto gone = [](const std::vector<Ids>& all) {
            for (const Ids& ids : all) {
                QVERIFY2(ids.wrapper != 0 && ids.inner != 0, qPrintable(ids.what + ": not wrapped"));
                QVERIFY2(QAccessible::accessibleInterface(ids.wrapper) == nullptr,
                         qPrintable(ids.what + QStringLiteral(": the wrapper (id %1) outlived it").arg(ids.wrapper)));
                QVERIFY2(QAccessible::accessibleInterface(ids.inner) == nullptr,
                         qPrintable(ids.what + QStringLiteral(": the wrapped one (id %1) outlived it").arg(ids.inner)));
            }
        };
        auto window = std::make_unique<QWidget>();
        auto* alone = new QLineEdit(window.get());
        // The window owns these widgets, so the vector holds bare pointers. They are not to be
        // used after the window is reset below; the ids are taken before that.
        std::vector<QWidget*> children{new QLineEdit(window.get()), new TComboBoxEx(window.get()),
                                       new QLabel(QStringLiteral("x"), window.get()), new QGroupBox(window.get())};
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const std::vector<Ids> first{idsOf(alone)};
        delete alone;
        gone(first);
        std::vector<Ids> rest{idsOf(window.get())};
        for (QWidget* child : children) rest.push_back(idsOf(child));
        // children[1] is the selector, so this cast depends on the order of the list above. Its
        // inner text field is a widget with an interface of its own and has to go with the window
        // too.
        rest.push_back(idsOf(static_cast<TComboBoxEx*>(children[1])->lineEdit()));
        window.reset();
        gone(rest);
    }

    // Found where they say they are, in whatever pixels they report (screen
    // pixels when the window is scaled): the window's interface finds each
    // control at the centre of the control's rectangle, a field's text
    // interface finds each character at the centre of the character's
    // rectangle, and the rectangles have the control's size scaled.
    void accessibleControlsAreFoundWhereTheySayTheyAre() {
        Form1->Edit1->setText(QStringLiteral("10"));
        // 1 on an unscaled screen. At a factor of 1.5 a control 100 wide has to report 150 pixels,
        // give or take one for rounding.
        const qreal factor = Form1->windowHandle()->devicePixelRatio();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1);
        for (QWidget* control :
             std::initializer_list<QWidget*>{Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->ComboBoxEx1,
                                             Form1->ComboBoxEx2, Form1->ComboBoxEx3}) {
            const QRect rect = QAccessible::queryAccessibleInterface(control)->rect();
            const QString what = QStringLiteral("%1 at %2,%3 %4x%5, factor %6")
                                     .arg(control->objectName())
                                     .arg(rect.x())
                                     .arg(rect.y())
                                     .arg(rect.width())
                                     .arg(rect.height())
                                     .arg(factor);
            QVERIFY2(
                qAbs(rect.width() - control->width() * factor) <= 1 &&
                    qAbs(rect.height() - control->height() * factor) <= 1,
                qPrintable(what + QStringLiteral(": want %1x%2 scaled").arg(control->width()).arg(control->height())));
            // Goes down from the window, child by child, until no deeper element lies at the
            // point, as a screen reader does with the place under the mouse.
            QAccessibleInterface* at = window;
            while (QAccessibleInterface* next = at->childAt(rect.center().x(), rect.center().y())) at = next;
            QObject* found = at->object();
            // The deepest element over a selector may be its inner text field, so a child of the
            // control counts as finding the control.
            QVERIFY2(found == control || (found && found->parent() == control),
                     qPrintable(what + ": found " +
                                (found ? found->objectName() + " " + found->metaObject()->className()
                                       : QStringLiteral("nothing"))));
        }
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(Form1->Edit1)->textInterface();
        QVERIFY(text != nullptr);
        // The two characters of the "10" set above. The centre of each must lead back to the same
        // offset, which ties characterRect and offsetAtPoint together.
        for (int offset = 0; offset < 2; ++offset) {
            const QRect character = text->characterRect(offset);
            QVERIFY2(QAccessible::queryAccessibleInterface(Form1->Edit1)->rect().contains(character),
                     qPrintable(QStringLiteral("character %1 outside its field").arg(offset)));
            QCOMPARE(text->offsetAtPoint(character.center()), offset);
        }
    }

    void aSelectorsListShowsEveryEntryAt16Pixels() {
        for (TComboBoxEx* combo : {Form1->ComboBoxEx1, Form1->ComboBoxEx3}) {
            combo->showPopup();
            QAbstractItemView* view = combo->view();
            QTRY_VERIFY(view->isVisible());
            QWidget* list = view->window();  // the drop-down, frame included
            QString rows;
            for (int row = 0; row < combo->count(); ++row)
                rows += QString::number(view->visualRect(view->model()->index(row, 0)).height()) + u' ';
            // The sizes are read while the list is open but checked after it is closed, because a
            // failing check returns and would leave the list open.
            const int listHeight = list->height();
            const int listWidth = list->width();
            combo->hidePopup();
            QTRY_VERIFY(!view->isVisible());
            QCOMPARE(rows, QStringLiteral("16 ").repeated(combo->count()));
            // With three entries 16 * 3 + 2 = 50 pixels and with four 66; the 2 beyond the rows
            // are left for the frame. A list that scrolled or left spare room would miss this.
            QCOMPARE(listHeight, 16 * combo->count() + 2);
            QCOMPARE(listWidth, combo->width());
        }
    }

    // The window starts with the focus in Edit1, and two Tabs lead to Edit2 and Edit3, so this
    // goes from an empty window to a result by keys alone. With two of three fields filled the
    // result still reads "0".
    void writesTheResultOnceAllThreeFieldsHoldNumbers() {
        BoxWatcher boxes;
        Type("10");
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("10"));
        Press(Qt::Key_Tab);
        Type("1");
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0"));
        Press(Qt::Key_Tab);
        Type("1");
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0.679445970968746"));
        // Clearing a field leaves the result shown.
        Press(Qt::Key_Backspace);
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0.679445970968746"));
        // Empty fields, at the start and after the Backspace, count as not filled in yet and raise
        // no error.
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The "equal" rows describe the same inductance in different ways. Ten turns at 1 cm and one
    // turn at 1 m agree because it grows with the square of the turns and with the size: 10 * 10 *
    // 0.01 and 1 * 1 * 1 are both 1. The long rows have a length above the diameter, the short
    // ones below it.
    void computesTheCompleteRecalculations_data() {
        QTest::addColumn<QString>("turns");
        QTest::addColumn<QString>("diameter");
        QTest::addColumn<QString>("diameterUnit");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("lengthUnit");
        QTest::addColumn<QString>("resultUnit");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("boxes");  // a lone "-" on the way is no number yet
        // clang-format off
        QTest::newRow("equal, uH") << "10" << "1" << "cm" << "1" << "cm" << "uH" << "0.679445970968746" << 0;
        QTest::newRow("equal, mm") << "10" << "10" << "mm" << "1" << "cm" << "uH" << "0.679445970968746" << 0;
        QTest::newRow("equal, nH") << "10" << "1" << "cm" << "1" << "cm" << "nH" << "679.445970968746" << 0;
        QTest::newRow("equal, mH") << "10" << "1" << "cm" << "1" << "cm" << "mH" << "0.000679445970968746" << 0;
        QTest::newRow("equal, H") << "10" << "1" << "cm" << "1" << "cm" << "H" << "6.79445970968746E-7" << 0;
        QTest::newRow("equal, metres") << "1" << "1" << "m" << "1" << "m" << "H" << "6.79445970968746E-7" << 0;
        QTest::newRow("long 1") << "100" << "1" << "cm" << "10" << "cm" << "uH" << "9.46304234245356" << 0;
        QTest::newRow("long 2") << "20" << "2" << "cm" << "4" << "cm" << "uH" << "3.22986994839985" << 0;
        QTest::newRow("long 3") << "25" << "0.5" << "cm" << "3" << "cm" << "uH" << "0.479459004620822" << 0;
        QTest::newRow("short 1") << "5" << "5" << "cm" << "1" << "cm" << "uH" << "1.97284357550303" << 0;
        QTest::newRow("short 2") << "10" << "1" << "cm" << "0.5" << "cm" << "uH" << "1.03731624509869" << 0;
        QTest::newRow("negative turns") << "-10" << "1" << "cm" << "1" << "cm" << "uH" << "0.679445970968746" << 1;
        // clang-format on
    }

    void computesTheCompleteRecalculations() {
        QFETCH(QString, turns);
        QFETCH(QString, diameter);
        QFETCH(QString, diameterUnit);
        QFETCH(QString, length);
        QFETCH(QString, lengthUnit);
        QFETCH(QString, resultUnit);
        QFETCH(QString, result);
        QFETCH(int, boxes);
        BoxWatcher watcher;
        // The units are chosen while the fields are still empty, so choosing them shows no box.
        // The boxes counted at the end thus come from typing alone.
        Choose(Form1->ComboBoxEx1, diameterUnit);
        Choose(Form1->ComboBoxEx2, lengthUnit);
        Choose(Form1->ComboBoxEx3, resultUnit);
        Retype(Form1->Edit1, turns);
        Retype(Form1->Edit2, diameter);
        Retype(Form1->Edit3, length);
        QCOMPARE(Form1->Edit4->text(), result);
        QCOMPARE(watcher.boxes.size(), boxes);
    }

    void tabVisitsTheControlsInTheirOrderSelectingEditTexts() {
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("12");
        Form1->Edit3->setText("3");
        QLineEdit* e1 = Form1->Edit1;
        // The order the user tabs in, which is not the numbering: the three inputs, then the
        // selectors, then the result. The last entry is the start again, so the way round is
        // closed.
        QWidget* const forward[] = {
            Form1->Edit2, Form1->Edit3, Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3, Form1->Edit4, e1};
        QCOMPARE(Focused(), e1);
        for (QWidget* expected : forward) {
            Press(Qt::Key_Tab);
            QCOMPARE(Focused(), expected);
            // Holds for the plain fields. A selector is not a QLineEdit, so the cast gives null
            // and nothing is asked of its text.
            if (auto* edit = qobject_cast<QLineEdit*>(expected)) QCOMPARE(edit->selectedText(), edit->text());
        }
        QWidget* const backward[] = {
            Form1->Edit4, Form1->ComboBoxEx3, Form1->ComboBoxEx2, Form1->ComboBoxEx1, Form1->Edit3, Form1->Edit2, e1};
        for (QWidget* expected : backward) {
            Press(Qt::Key_Backtab);
            QCOMPARE(Focused(), expected);
        }
        // Ctrl+Tab does not move the focus.
        Press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(Focused(), e1);
    }

    void aClickPlacesTheCaretWithoutSelecting() {
        Form1->Edit2->setText("12");
        // Just right of the border between "1" and "2", margin included, so the nearest caret
        // place is 1.
        const int x = QFontMetrics(Form1->Edit2->font()).horizontalAdvance("1") + 3;
        QTest::mouseClick(Form1->Edit2, Qt::LeftButton, {}, QPoint(x, Form1->Edit2->height() / 2));
        QCOMPARE(Focused(), Form1->Edit2);
        QVERIFY(!Form1->Edit2->hasSelectedText());
        QCOMPARE(Form1->Edit2->cursorPosition(), 1);
        // Leaves the field and comes back by key. The same field that the click left unselected is
        // now selected whole.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Backtab);
        QCOMPARE(Form1->Edit2->selectedText(), QStringLiteral("12"));
    }

    void choosingAUnitRecalculatesOnceWithTheUnitInPlace() {
        BoxWatcher boxes;
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("10");
        Form1->Edit3->setText("1");
        const QString inCentimetres = Form1->Edit4->text();
        // Ten centimetres over one, taken before the change of unit, must agree with the core's
        // own result for the same inputs. With "mm" the diameter becomes 1 cm and the known value
        // of the equal case appears.
        QCOMPARE(inCentimetres, *CoreResult());
        Choose(Form1->ComboBoxEx1, "mm");
        QCOMPARE(Form1->ComboBoxEx1->currentText(), QStringLiteral("mm"));
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0.679445970968746"));
        // One recalculation per choice: with a field that is no number, one box.
        Retype(Form1->Edit1, "x");
        QCOMPARE(boxes.boxes.size(), 1);
        boxes.Clear();
        Choose(Form1->ComboBoxEx2, "m");
        QCOMPARE(boxes.boxes.size(), 1);
        Choose(Form1->ComboBoxEx2, "m");  // the same entry again still counts as a choice
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(Form1->ComboBoxEx2->currentText(), QStringLiteral("m"));
    }

    void editingASelectorsTextRecalculatesPerKeystroke() {
        BoxWatcher boxes;
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("1");
        Form1->Edit3->setText("1");
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0.679445970968746"));
        // Delete the "c" of the length's "cm": metres.
        QTest::mouseClick(Form1->ComboBoxEx2->lineEdit(), Qt::LeftButton, {}, QPoint(3, 8));
        Press(Qt::Key_Home);
        Press(Qt::Key_Delete);
        QCOMPARE(Form1->ComboBoxEx2->currentText(), QStringLiteral("m"));
        QCOMPARE(Form1->Edit4->text(), *CoreResult());
        QVERIFY(Form1->Edit4->text() != QStringLiteral("0.679445970968746"));
        // Each keystroke recalculates once: count the boxes of an invalid field.
        Form1->Edit1->setText("x");
        // The setText above has raised a box of its own, which is not a keystroke's.
        boxes.Clear();
        QTest::mouseClick(Form1->ComboBoxEx3->lineEdit(), Qt::LeftButton, {}, QPoint(3, 8));
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("mH");
        // One box for "m" and one for "mH". Clicking, selecting and replacing the selected text
        // add none.
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(Form1->ComboBoxEx3->currentText(), QStringLiteral("mH"));
        QVERIFY(boxes.nested == 0);
    }

    // The table of the hands (tests/data/hands.tsv), each row with real key,
    // mouse, touch and wheel events; the page plays the same rows.
    void theHandsTable_data() {
        QTest::addColumn<HandsRow>("row");
        // The running number keeps the names of rows apart that have the same control, start and
        // action, and helps to find the row in the table.
        int line = 0;
        for (const HandsRow& row : HandsTable())
            QTest::addRow("%d %s \"%s\" %s", ++line, qPrintable(row.control), qPrintable(row.before),
                          qPrintable(row.action))
                << row;
    }

    // A unit chosen after typed ones is one undo step of the selector's
    // field: Ctrl+Z gives the typed text back, Ctrl+Shift+Z the choice again,
    // each recalculating as any change does.
    void aChoiceIsOneUndoStep_data() {
        // Each way has to end one entry further down the list, from "mm" to "cm", so that the
        // checks after it can be the same for all four.
        QTest::addColumn<QString>("way");
        for (const char* way : {"list", "wheel", "Down", "list by keys"}) QTest::newRow(way) << way;
    }

    void aChoiceIsOneUndoStep() {
        QFETCH(QString, way);
        TComboBoxEx* combo = Form1->ComboBoxEx1;
        Retype(Form1->Edit1, "10");
        Retype(Form1->Edit2, "1");
        Retype(Form1->Edit3, "1");
        const QString inCm = Form1->Edit4->text();
        Retype(combo->lineEdit(), "mm");
        const QString inMm = Form1->Edit4->text();
        // Makes sure that the two units give different results, or the comparisons after undo and
        // redo would prove nothing about recalculating.
        QVERIFY2(inMm != inCm, qPrintable(inMm));
        if (way == "list") {
            Choose(combo, "cm");
        } else if (way == "wheel") {
            const QPoint at = combo->rect().center();
            // One notch, 120 in Qt's units of an eighth of a degree; the minus turns the wheel
            // towards the user, which steps down the list.
            QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
        } else if (way == "Down") {
            Press(Qt::Key_Down);
        } else {
            Press(Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(combo->view()->isVisible());
            // The list opens at the current entry, "mm", so one Down stands on "cm" and Return
            // takes it. The keys go to the view because it is the open list that handles them.
            QTest::keyClick(combo->view(), Qt::Key_Down);
            QTest::keyClick(combo->view(), Qt::Key_Return);
            QTRY_VERIFY(!combo->view()->isVisible());
        }
        QCOMPARE(combo->currentText(), QStringLiteral("cm"));
        QCOMPARE(Form1->Edit4->text(), inCm);
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(combo->currentText(), QStringLiteral("mm"));
        QCOMPARE(Form1->Edit4->text(), inMm);
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(combo->currentText(), QStringLiteral("cm"));
        QCOMPARE(Form1->Edit4->text(), inCm);
        // Further back: the typed steps before the choice are still there.
        Press(Qt::Key_Z, Qt::ControlModifier);
        Press(Qt::Key_Z, Qt::ControlModifier);
        // The first of these two steps takes back the choice again and shows "mm"; the second
        // reaches into the typing of "mm" itself, so the text must have changed.
        QVERIFY2(combo->currentText() != QStringLiteral("mm"), qPrintable(combo->currentText()));
        QCOMPARE(combo->lineEdit()->isRedoAvailable(), true);
    }

    void theHandsTable() {
        QFETCH(HandsRow, row);
        const QString why = row.why;
        QLineEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
        TComboBoxEx* const combos[] = {Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3};
        TComboBoxEx* combo = nullptr;
        QLineEdit* edit = nullptr;
        if (row.control.startsWith("ComboBoxEx")) {
            // The digit at the end of the name, counted from 1: "ComboBoxEx2" gives combos[1]. A
            // selector's text is looked at through its line edit from here on, while keys and
            // wheel go to the selector.
            combo = combos[row.control.back().digitValue() - 1];
            edit = combo->lineEdit();
        } else {
            edit = edits[row.control.back().digitValue() - 1];
        }
        const Marked before = ParseMarked(row.before);
        const bool boxRow = row.action.startsWith("type ");
        // Left empty for the "type" rows: there the box has to be closed in the way the row says,
        // by CloseNextBoxBy, and a watcher must not get to it first.
        std::optional<BoxWatcher> boxes;
        if (!boxRow) {
            // Here every recalculation shows a box: a field that is no number
            // counts them (one per paste or step that changes the text).
            boxes.emplace();
            (edit == Form1->Edit1 ? Form1->Edit2 : Form1->Edit1)->setText("x");
        }
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        // A control that already shows the text is left alone, so no needless edit enters its undo
        // history.
        if (edit->text() != before.text) {
            if (combo != nullptr) {  // typed, as a user does
                Press(Qt::Key_A, Qt::ControlModifier);
                Type(before.text);
            } else {
                edit->setText(before.text);
            }
        }
        QVERIFY(Focused() != nullptr);
        if (before.marked) {
            // Done after the click and the typing, both of which move the caret.
            if (before.from == before.to) edit->setCursorPosition(before.from);
            else edit->setSelection(before.from, before.to - before.from);
        }
        const Marked after = ParseMarked(row.after);
        // A failure here leaves only the lambda, so the lines after a failed check still run.
        const auto check = [&](const QString& seen, const QString& expected) {
            QVERIFY2(seen == expected,
                     qPrintable(QStringLiteral("%1: expected \"%2\", seen \"%3\"").arg(why, expected, seen)));
        };
        const QString& action = row.action;
        // The preparation above has shown boxes of its own; only those of the action count.
        if (boxes) boxes->Clear();
        const QString textBefore = edit->text();
        if (action.startsWith("paste ")) {
            QApplication::clipboard()->setText(Unescaped(action.mid(6)));
            Press(Qt::Key_V, Qt::ControlModifier);
            // A cell without marks asks for the text alone and leaves the caret open.
            check(after.marked ? MarkedState(edit) : edit->text(), row.after);
            // A paste that leaves the text as it was must not recalculate; any other recalculates
            // once, however many characters it brings.
            QCOMPARE(boxes->boxes.size(), edit->text() == textBefore ? 0 : 1);
        } else if (action.startsWith("dblclick ")) {
            // The number after "dblclick " is the index of the character in the text, turned here
            // into a place to click.
            const int x = XOfCharacter(edit, action.mid(9).toInt());
            QVERIFY(x >= 0);
            QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
            check(MarkedState(edit), row.after);
            // Emptied first, so that a text left from an earlier row can't stand in for a copy
            // that did not happen.
            QApplication::clipboard()->clear();
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            check(QApplication::clipboard()->text(), edit->selectedText());
        } else if (action == "list") {
            QVERIFY(combo != nullptr);
            Press(Qt::Key_Down, Qt::AltModifier);
            QAbstractItemView* view = combo->view();
            QTRY_VERIFY(view->isVisible());
            // The entry the opened list stands on, or "(none)" when the typed text matches none.
            // Opening and closing alone must change neither the text nor the result.
            const QModelIndexList selected = view->selectionModel()->selectedIndexes();
            const QString shown = selected.isEmpty() ? QStringLiteral("(none)") : selected[0].data().toString();
            combo->hidePopup();
            QTRY_VERIFY(!view->isVisible());
            check(shown, row.after);
            QCOMPARE(combo->currentText(), before.text);
            QVERIFY(boxes->boxes.isEmpty());
        } else if (action == "Down" || action == "Up" || action.startsWith("wheel ")) {
            QVERIFY(combo != nullptr);
            if (action.startsWith("wheel")) {
                const QPoint at = combo->rect().center();
                const QPoint notch(0, action == "wheel up" ? 120 : -120);
                QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), notch, Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(combo, &wheel);
            } else {
                Press(action == "Up" ? Qt::Key_Up : Qt::Key_Down);
            }
            check(combo->currentText(), row.after);
            // At the end of the list a further step changes nothing, and then no box is due.
            QCOMPARE(boxes->boxes.size(), combo->currentText() == textBefore ? 0 : 1);  // one recalculation per step
        } else if (boxRow) {
            // "type C, close H"
            const qsizetype comma = action.indexOf(u',');
            const QString typed = action.mid(5, comma - 5);
            const QString how = action.mid(comma + 2).mid(QStringLiteral("close ").size());
            const std::shared_ptr<BoxClosing> closing = CloseNextBoxBy(how);
            // Returns only after the box is closed, since the box runs its own event loop inside
            // the key press. The outcome in `closing` can therefore be read right away.
            Type(typed);
            QVERIFY2(closing->came, qPrintable(why + ": no box"));
            QVERIFY2(!closing->stayed, qPrintable(why + ": the box stayed open after " + how));
            QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(why + ": the box is still open"));
            QCOMPARE(Focused(), edit);
            check(MarkedState(edit), row.after);
            // Keys reach the field: Backspace takes back what was typed.
            BoxWatcher more;
            Press(Qt::Key_Backspace);
            check(edit->text(), before.text);
        } else {
            // A misspelt action in the table fails its row instead of passing without having done
            // anything.
            QFAIL(qPrintable("no such action: " + action));
        }
    }

    // A paste followed at once by a text the program sets, before the event
    // loop runs: the program's text stays (the paste held back for its line
    // break finds its place gone).
    void aTextSetRightAfterAPasteStays() {
        BoxWatcher boxes;
        QTest::mouseClick(Form1->Edit1, Qt::LeftButton, {}, QPoint(3, Form1->Edit1->height() / 2));
        Type("5");  // an undo history: the paste is an edit to keep in it
        // The line break is what makes this paste a held-back one.
        QApplication::clipboard()->setText(QStringLiteral("12\n34"));
        Form1->Edit1->paste();  // no event: the held-back insertion waits for the event loop
        Form1->Edit1->setText(QStringLiteral("7"));
        QApplication::processEvents();
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("7"));
        QApplication::processEvents();
        // A second round of events, in case the first one posted something that would still change
        // the text.
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("7"));
    }

    // Typing keeps the caret where it is, also when the text becomes an entry.
    void typingAnEntryKeepsTheCaret() {
        QTest::mouseClick(Form1->ComboBoxEx2->lineEdit(), Qt::LeftButton, {}, QPoint(3, 8));
        Press(Qt::Key_Home);
        Press(Qt::Key_Delete);  // "cm" -> "m"
        QCOMPARE(Form1->ComboBoxEx2->currentText(), QStringLiteral("m"));
        QCOMPARE(Form1->ComboBoxEx2->currentIndex(), 2);
        QCOMPARE(Form1->ComboBoxEx2->lineEdit()->cursorPosition(), 0);
        // The text is an entry after each of the two edits, so the index moves from 2 to 0.
        // Setting the entry's text anew at that moment would put the caret at the end, and 1 shows
        // that this does not happen.
        Type("m");  // "mm", the caret after the first m
        QCOMPARE(Form1->ComboBoxEx2->currentIndex(), 0);
        QCOMPARE(Form1->ComboBoxEx2->lineEdit()->cursorPosition(), 1);
        Press(Qt::Key_Z, Qt::ControlModifier);  // the undo history survives
        QCOMPARE(Form1->ComboBoxEx2->currentText(), QStringLiteral("m"));
    }

    // Text set by the program, or by a screen reader through setText, keeps
    // its first line too: QLineEdit keeps a refused text that it did not take
    // in by an edit.
    void textSetWithALineBreakKeepsTheFirstLine_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("kept");
        QTest::newRow("LF at the end") << "12\n" << "12";
        QTest::newRow("CR LF inside") << "3\r\n4" << "3";
        QTest::newRow("a line break first") << "\n5" << "";
    }

    void textSetWithALineBreakKeepsTheFirstLine() {
        QFETCH(QString, set);
        QFETCH(QString, kept);
        BoxWatcher boxes;
        Form1->Edit1->setText("x");  // every recalculation shows a box
        boxes.Clear();
        Form1->Edit2->setText(set);
        QCOMPARE(Form1->Edit2->text(), kept);
        // The text set must be final at once; this round of events would show an insertion left
        // waiting as it is for a paste.
        QApplication::processEvents();  // nothing held back for later either
        QCOMPARE(Form1->Edit2->text(), kept);
        // One setText, one recalculation, in the row that keeps an empty text as well. Cutting the
        // line break must not show up as a second change.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(!boxes.boxes[0].text.contains(u'\n') && !boxes.boxes[0].text.contains(u'\r'),
                 qPrintable(boxes.boxes[0].text));
    }

    // A paste cut at its line break is one undo step like any other paste:
    // Ctrl+Z takes back the paste alone, a second Ctrl+Z the typing before it,
    // and Ctrl+Shift+Z brings both back.
    void undoTakesBackAPasteCutAtItsLineBreak_data() {
        QTest::addColumn<int>("field");  // 1 to 3, or 5 for the length selector's text field
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("selectAll");  // paste over everything typed, or at the caret after it
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("pasted");
        // clang-format off
        QTest::newRow("LF after typing") << 1 << "12" << false << "3\n" << "123";
        QTest::newRow("CR LF over all") << 2 << "12" << true << "4.5\r\n6" << "4.5";
        QTest::newRow("CR alone") << 3 << "7" << false << "8\r9" << "78";
        QTest::newRow("selector") << 5 << "c" << true << "mm\n" << "mm";
        // clang-format on
    }

    void undoTakesBackAPasteCutAtItsLineBreak() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, selectAll);
        QFETCH(QString, clipboard);
        QFETCH(QString, pasted);
        // The null pointer fills the place of number 4, the result field, so that 5 leads to the
        // selector. No row may name 4.
        QLineEdit* const fields[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, nullptr, Form1->ComboBoxEx2->lineEdit()};
        QLineEdit* edit = fields[field - 1];
        // setText starts the undo history anew, so the second Ctrl+Z ends at the empty text. The
        // selector needs this most, as it starts with "cm".
        edit->setText(QString());  // an empty field with no history to undo
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        // Typed without a break, so "12" is one undo step: the second Ctrl+Z takes both digits
        // back together.
        Type(typed);
        QCOMPARE(edit->text(), typed);
        if (selectAll) Press(Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(clipboard);
        Press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), pasted);
        // Names the step that went wrong, since four comparisons in a row look alike in a report.
        const auto expect = [&](const char* step, const QString& want) {
            QVERIFY2(edit->text() == want,
                     qPrintable(
                         QStringLiteral("after %1: '%2', expected '%3'").arg(QLatin1String(step), edit->text(), want)));
        };
        Press(Qt::Key_Z, Qt::ControlModifier);
        expect("the first Ctrl+Z", typed);
        Press(Qt::Key_Z, Qt::ControlModifier);
        expect("the second Ctrl+Z", QString());
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        expect("the first Ctrl+Shift+Z", typed);
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        expect("the second Ctrl+Shift+Z", pasted);
    }

    // Both a line feed and a carriage return end the first line, whichever comes first. A line
    // separator and a vertical tab do not: the last row keeps them. An empty text, or one that
    // begins with a break, gives an empty line.
    void firstLineStopsAtTheFirstBreak_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        // clang-format off
        QTest::newRow("none") << "12.5" << "12.5";
        QTest::newRow("LF") << "12\n" << "12";
        QTest::newRow("CR LF") << "1\r\n2" << "1";
        QTest::newRow("LF CR") << "3\n\r4" << "3";
        QTest::newRow("CR") << "5\r" << "5";
        QTest::newRow("first") << "\n6" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("other breaks stay") << QString("7\u2028\v8") << QString("7\u2028\v8");
        // clang-format on
    }

    void firstLineStopsAtTheFirstBreak() {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QCOMPARE(FirstLine(text), first);
    }

    void aSelectorKeepsExactlyWhatWasTyped() {
        BoxWatcher boxes;
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("1");
        Form1->Edit3->setText("1");
        QTest::mouseClick(Form1->ComboBoxEx1->lineEdit(), Qt::LeftButton, {}, QPoint(3, 8));
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("m");  // no completion to "mm"
        QCOMPARE(Form1->ComboBoxEx1->currentText(), QStringLiteral("m"));
        Press(Qt::Key_Return);  // no new list entry
        QCOMPARE(Form1->ComboBoxEx1->count(), 3);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("MM");
        Press(Qt::Key_Tab);  // editing ends: no switch to the "mm" entry
        QCOMPARE(Form1->ComboBoxEx1->currentText(), QStringLiteral("MM"));
        // "MM" is kept as typed and is still calculated with, without an error box; the core,
        // given the same text, decides what it stands for.
        QCOMPARE(Form1->Edit4->text(), *CoreResult());
        QVERIFY(boxes.boxes.isEmpty());
    }

    void pastingRecalculatesOnce() {
        BoxWatcher boxes;
        Retype(Form1->Edit1, "x");
        boxes.Clear();
        QApplication::clipboard()->setText("12");
        QTest::mouseClick(Form1->Edit2, Qt::LeftButton, {}, QPoint(5, 10));
        Press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("12"));
        // Two characters arrive, but as one change. Typing the same "12" would have shown two
        // boxes.
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void typingIntoTheResultFieldRecalculatesNothing() {
        BoxWatcher boxes;
        // With "x" in a field that counts, any recalculation would raise a box, so the lack of
        // boxes below shows that Edit4 starts none.
        Retype(Form1->Edit1, "x");
        boxes.Clear();
        QTest::mouseClick(Form1->Edit4, Qt::LeftButton, {}, QPoint(40, 10));
        Press(Qt::Key_End);
        Type("12");
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("012"));
        QVERIFY(boxes.boxes.isEmpty());
        // The next result replaces it.
        Retype(Form1->Edit1, "10");
        Form1->Edit2->setText("1");
        Form1->Edit3->setText("1");
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0.679445970968746"));
    }

    void aTextThatIsNoNumberShowsTheErrorBoxAndKeepsEverything() {
        // Differs from the "0" the window starts with, so that a result wrongly reset by the error
        // would be noticed.
        Form1->Edit4->setText("1.5");
        // The function passed in is read while the box is up, and its value is kept as the box's
        // snapshot. That tells what the window showed behind the box, not just after it.
        BoxWatcher boxes([] { return Form1->Edit1->text(); });
        QCOMPARE(Focused(), Form1->Edit1);
        Type("a");
        QCOMPARE(boxes.boxes.size(), 1);
        const SeenBox& box = boxes.boxes[0];
        QCOMPARE(box.title, QStringLiteral("Trelvana"));
        QCOMPARE(box.text, QStringLiteral("'a' is not a valid floating point value."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QCOMPARE(box.buttons, 1);
        QCOMPARE(box.snapshot, QStringLiteral("a"));  // the typed character was in place
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("a"));
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("1.5"));
        QTRY_COMPARE(Focused(), Form1->Edit1);
        QCOMPARE(Form1->Edit1->cursorPosition(), 1);
        QVERIFY(!Form1->Edit1->hasSelectedText());
        // Two more letters: the box twice more.
        Type("bc");
        // Counted from the start: 'a', 'ab' and 'abc' have each shown one. Each box waits until it
        // is closed, and typing then goes on at the caret where it was.
        QCOMPARE(boxes.boxes.size(), 3);
        QCOMPARE(boxes.boxes[2].text, QStringLiteral("'abc' is not a valid floating point value."));
        QCOMPARE(Form1->Edit1->cursorPosition(), 3);
        QCOMPARE(boxes.nested, 0);
    }

    // The text looks like markup and holds a percent sign, so it would come out changed if the box
    // read it as rich text or used it as a format.
    void boxTextsAreNeverMarkup() {
        BoxWatcher boxes;
        Form1->Edit2->setText("<b>x</b> 100%");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("'<b>x</b> 100%' is not a valid floating point value."));
        QCOMPARE(boxes.boxes[0].format, Qt::PlainText);
    }

    void theMathLibrarysBoxComesBeforeTheResult() {
        // Takes the result field as it is while the box is shown. The old result in the snapshot
        // proves that the new one is written only after the box is closed.
        BoxWatcher boxes([] { return Form1->Edit4->text(); });
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("5");
        Retype(Form1->Edit3, "1");
        const QString before = Form1->Edit4->text();
        QCOMPARE(before, *CoreResult());
        Press(Qt::Key_Home);
        // Typed in front of the "1", which makes the length -1. The field holds a valid number
        // throughout, so the box comes from the calculation and not from reading the text.
        Type("-");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Trelvana"));  // the executable's file name
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("log: DOMAIN error"));
        QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.boxes[0].modality, Qt::ApplicationModal);
        QCOMPARE(boxes.boxes[0].snapshot, before);
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("NAN"));
    }

    void mathBoxesThenTheFaultsBox() {
        BoxWatcher boxes;
        Choose(Form1->ComboBoxEx1, "m");
        Choose(Form1->ComboBoxEx2, "m");
        Form1->Edit1->setText("1");
        Form1->Edit2->setText("1E-100");
        Retype(Form1->Edit3, "1E-20");
        // Drops any box raised by the half-typed number on the way to "1E-20".
        boxes.Clear();
        Press(Qt::Key_Home);
        Type("-");
        QStringList texts;
        // Title and text in the order of appearance. Comparing the whole list checks the number of
        // boxes, their order and their wording in one go.
        for (const auto& b : boxes.boxes) texts << b.title + ": " + b.text;
        QCOMPARE(texts, QStringList({"Trelvana: log: DOMAIN error", "Trelvana: pow: OVERFLOW error",
                                     "Trelvana: pow: OVERFLOW error", "Trelvana: pow: OVERFLOW error",
                                     "Trelvana: Invalid floating point operation."}));
        QCOMPARE(boxes.nested, 0);
        // After five boxes in a row the focus is back where the user typed.
        QTRY_VERIFY(QApplication::activeWindow() == Form1);
        QCOMPARE(QApplication::focusWidget(), Form1->Edit3);
        QCOMPARE(Form1->Edit3->text(), QStringLiteral("-1E-20"));
    }

    void boxesBelongToTheWindowAndHaveNoMinimiseOrMaximise() {
        BoxWatcher boxes;
        // One box from a wrong text and one from a mathematical error, so both ways of showing a
        // box are held to the same window flags.
        Form1->Edit1->setText("a");
        Application->ShowMathErrorBox("log: DOMAIN error");
        QCOMPARE(boxes.boxes.size(), 2);
        for (const SeenBox& box : boxes.boxes) {
            QCOMPARE(box.transientFor.data(), static_cast<QWidget*>(Form1));
            // Without CustomizeWindowHint the window manager gets every button.
            QVERIFY(box.flags & Qt::CustomizeWindowHint);
            QVERIFY(!(box.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(box.flags & Qt::WindowCloseButtonHint);
        }
    }

    // `scrolls` says whether the text is too long for the screen and has to be shown in a field
    // with a scroll bar. The lengths go from one line to hundreds of thousands of digits without a
    // place to break.
    void anErrorBoxShowsItsWholeTextInsideTheScreen_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << QStringLiteral("Floating point overflow") << false;
        QTest::newRow("many words") << QStringLiteral("Floating point overflow, ").repeated(20) << false;
        // clang-format off
        QTest::newRow("a long number") << "'" + QString(400, u'7') + "' is not a valid floating point value" << false;
        QTest::newRow("10,000 digits") << "'" + QString(10000, u'9') + "' is not a valid floating point value"
                                       << true;
        QTest::newRow("many lines") << QStringLiteral("line\n").repeated(300) << true;
        // Too long to lay out at once: shown in pieces, copied whole.
        QTest::newRow("300,000 digits") << "'" + QString(300000, u'9') + "x' is not a valid floating point value"
                                        << true;
        QTest::newRow("words, a long run, line breaks")
            << QStringLiteral("word ").repeated(9000) + QString(70001, u'7') + "\r\nnext\n\n" +
                   QStringLiteral("ab ").repeated(5000) + QString(999, u'8')
            << true;
        // clang-format on
    }

    void anErrorBoxShowsItsWholeTextInsideTheScreen() {
        QFETCH(QString, message);
        QFETCH(bool, scrolls);
        QRect frame, area;
        QString shown, problem;
        bool scrolled = false;
        // Runs inside the box's own event loop, while ShowErrorBox below is still waiting. The
        // locals captured by reference are therefore alive when it runs, and are read only after
        // the call has returned.
        QTimer::singleShot(50, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            frame = box->frameGeometry();
            area = box->screen()->availableGeometry();
            // A box shows its text in one of two places: a text field when it is long, or Qt's own
            // label. Whichever is visible is measured.
            auto* field = box->findChild<QAbstractScrollArea*>(QStringLiteral("WholeText"));
            auto* label = box->findChild<QLabel*>(QLatin1String(qt_internals::kMessageBoxLabel));
            if (field != nullptr && field->isVisible()) {
                // What the user gets: a copy of all of the field.
                QApplication::clipboard()->clear();
                // Called by name, because the field is known here just as a scroll area; both are
                // slots of Qt's text widgets.
                QMetaObject::invokeMethod(field, "selectAll");
                QMetaObject::invokeMethod(field, "copy");
                shown = QApplication::clipboard()->text();
                if (!field->property("readOnly").toBool()) problem = "the field can be edited";
                scrolled = field->verticalScrollBar()->maximum() > 0;
                if (field->horizontalScrollBar()->maximum() > 0) problem = "the field scrolls sideways";
                if (!area.contains(field->mapToGlobal(field->rect().bottomRight()))) problem = "field outside";
            } else if (label != nullptr && label->isVisible()) {
                shown = label->text();
                // Measured apart from the label: the wrapped text must fit its box.
                const QRect room = label->contentsRect();
                // The height offered is practically unlimited, so the measured height is what the
                // wrapped text needs. A width above the room means a run that could not be broken.
                const QRect needed = QFontMetrics(label->font())
                                         .boundingRect(QRect(0, 0, room.width(), 1 << 24),
                                                       label->wordWrap() ? Qt::TextWordWrap : 0, shown);
                if (needed.width() > room.width() || needed.height() > room.height())
                    problem = QStringLiteral("the label needs %1 x %2, has %3 x %4")
                                  .arg(needed.width())
                                  .arg(needed.height())
                                  .arg(room.width())
                                  .arg(room.height());
            }
            // Ends the box and lets ShowErrorBox return. The problems were only noted until here,
            // as a failing check inside the timer would have left the box open.
            box->button(QMessageBox::Ok)->click();
        });
        Application->ShowErrorBox(trelvana::Exception(message.toStdString()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString expected = QString::fromStdString(trelvana::BoxText(message.toStdString()));
        // Looks for the first difference, so that a failure names its place instead of printing
        // texts of up to 300,000 characters.
        qsizetype differs = 0;
        while (differs < qMin(shown.size(), expected.size()) && shown[differs] == expected[differs]) ++differs;
        QVERIFY2(shown == expected, qPrintable(QStringLiteral("first difference at character %1 of %2 (shown %3)")
                                                   .arg(differs)
                                                   .arg(expected.size())
                                                   .arg(shown.size())));
        QCOMPARE(shown.size(), QString::fromStdString(trelvana::BoxText(message.toStdString())).size());
        QCOMPARE(shown, QString::fromStdString(trelvana::BoxText(message.toStdString())));
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("box %1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        QCOMPARE(scrolled, scrolls);
    }

    void qtsOwnTextsFollowTheUsersLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("translated");
        // clang-format off
        QTest::newRow("Croatian") << "hr_HR" << true;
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
        // Also ties the `translated` column to the machine: a row fails here when the translation
        // file it counts on is not installed, before the program is blamed.
        QCOMPARE(reference.load(QLocale(locale), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
                 translated);
        // A translator gives an empty text for what it does not know, and Qt then shows the source
        // text; the expectation follows the same rule.
        const auto expected = [&](const char* context, const char* text) {
            const QString t = reference.translate(context, text);
            return t.isEmpty() ? QString::fromLatin1(text) : t;
        };
        QCOMPARE(Application->LoadQtTranslations(QLocale(locale)), translated);
        // Opened again so that the window is built with the new translations in place.
        QVERIFY(OpenFreshWindow());
        const QString selectAll = expected("QLineEdit", "Select All");
        const QString ok = expected("QPlatformTheme", "OK");
        // Guards against a translation that equals the English text, with which the comparisons
        // below would pass untranslated too.
        QCOMPARE(selectAll != QStringLiteral("Select All"), translated);
        // createStandardContextMenu hands the menu over to the caller, so it has to be deleted
        // here.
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
        // Under a language read from right to left the controls could be mirrored; the fields must
        // still stand left of their selectors.
        QVERIFY(Form1->Edit1->x() < Form1->ComboBoxEx1->x());
        // The translations belong to the application, so the next tests get the untranslated texts
        // back.
        Application->LoadQtTranslations(QLocale::c());
    }

    // Three kinds of throw, three outcomes: EAbort is swallowed without a box, a thrown object
    // that is no exception of the program gets a box with another title that names its type, and
    // an Exception without a message gets the ordinary box with an empty text.
    void theShellDropsEAbortAndShowsForeignObjectsInTheFallbackBox() {
        BoxWatcher boxes;
        Application->HandleEvent([] { throw trelvana::EAbort("quiet"); });
        QVERIFY(boxes.boxes.isEmpty());
        Application->HandleEvent([] { throw 42; });
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Application Error"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Exception int in module Trelvana at 00000000.\n\n"));
        Application->HandleEvent([] { throw trelvana::Exception(""); });
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes[1].text, QString());
        QCOMPARE(boxes.boxes[1].title, QStringLiteral("Trelvana"));
    }

    void readsTheDecimalMarkAgainWhenTheLocaleChanges() {
        BoxWatcher boxes;
        qputenv("LC_ALL", "hr_HR.UTF-8");
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        // Put back at once, before the checks, which may return early. The mark in use stays the
        // comma until the next LocaleChange event is sent, so the rest of the test still runs with
        // it.
        qputenv("LC_ALL", "C");
        QCOMPARE(DecimalMark, ',');
        Form1->Edit1->setText("25");
        Form1->Edit2->setText("0,5");
        Form1->Edit3->setText("3");
        // The row "long 3" again, 25 turns at 0.5 by 3 cm, with the comma both read and written.
        // The point then counts as a wrong character, as the box below shows.
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0,479459004620822"));
        Form1->Edit2->setText("0.5");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("'0.5' is not a valid floating point value."));
        // The environment says "C" again by now, so this event brings the point back for the tests
        // that follow.
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(DecimalMark, '.');
    }

    // The title is the file name up to its first stop, with the first character kept and the rest
    // in lower case. "TrElVaNa-2.0" is cut to "TrElVaNa-2" and becomes "Trelvana-2"; "calc" keeps
    // its small c. A name that begins with a stop leaves an empty title. The file name itself
    // stays as it is.
    void derivesTheTitleFromTheExecutable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        // clang-format off
        QTest::newRow("installed") << "/usr/bin/Trelvana" << "Trelvana" << "Trelvana";
        QTest::newRow("upper case") << "/opt/CALC.EXE" << "Calc" << "CALC.EXE";
        QTest::newRow("two stops") << "/x/calc.old.exe" << "calc" << "calc.old.exe";
        QTest::newRow("no folder") << "trelvana" << "trelvana" << "trelvana";
        QTest::newRow("dot first") << "/x/.hidden" << "" << ".hidden";
        QTest::newRow("one letter") << "/x/T" << "T" << "T";
        QTest::newRow("mixed") << "/home/ana/bin/TrElVaNa-2.0" << "Trelvana-2" << "TrElVaNa-2.0";
        QTest::newRow("letters") << "/x/\u010CAROBNJAK" << "\u010Carobnjak" << "\u010CAROBNJAK";
        // clang-format on
    }

    void derivesTheTitleFromTheExecutable() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QCOMPARE(TitleFromExecutablePath(path), title);
        QCOMPARE(FileNameFromExecutablePath(path), fileName);
    }

    // 3 maximises, 7 minimises, and other numbers show the window normally. -1 is this test's own
    // sign for calling Run without a number.
    void honoursTheShowCommands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("state");
        QTest::newRow("normal") << 1 << int(Qt::WindowNoState);
        QTest::newRow("maximised") << 3 << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << 7 << int(Qt::WindowMinimized);
        QTest::newRow("anything else") << 5 << int(Qt::WindowNoState);
        QTest::newRow("as the program starts") << -1 << int(Qt::WindowNoState);
    }

    void honoursTheShowCommands() {
        QFETCH(int, command);
        QFETCH(int, state);
        // init has already shown the window, so it is hidden and set back first; otherwise the
        // state checked could be the old one.
        Form1->hide();
        Form1->setWindowState(Qt::WindowNoState);
        // Queued before Run, it fires as soon as the event loop turns. The code 5 is there to
        // differ from the 0 expected below: Run does not pass on the code the loop ended with.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(5); });  // end the loop at once
        QCOMPARE(command < 0 ? Application->Run() : Application->Run(command), 0);
        // A minimised window need not count as visible, so for that row the state checked next has
        // to be enough.
        QVERIFY(Form1->isVisible() || state == int(Qt::WindowMinimized));
        // The mask leaves out other bits, such as the one for the active window, which depend on
        // the platform and not on the command.
        QCOMPARE(int(Form1->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)), state);
    }
};

// Supplies main with the QApplication and runs the private slots. The include after it brings in
// moc's code for the class, which is needed here because a class with Q_OBJECT is defined in a
// .cpp file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
