// The boxes that answer a fault: their texts, order, ownership and buttons,
// a text of any length shown whole, and the event boundary that shows them.
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "QtInternals.h"
#include "../tables.h"
#include "guitest.h"
#include "trelvana/shell.h"

// Drives the real main window into faults and compares the boxes that appear with the expected
// caption, text, icon, parent and buttons. In most tests a BoxWatcher is created first; it records
// each message box as it opens and presses OK, so a typed key or a set text returns with the box
// already answered and logged. Its optional callback captures what a field held while the box was
// up, which is how the order of box and result is checked. The whole-text test answers its box
// itself, because it has to measure it while open.
class WindowBoxesTest : public GuiTest {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so every case starts from a new Form1 with
    // '.' as the decimal mark and no text left by an earlier case.
    void init() { QVERIFY(OpenFreshWindow()); }

    void aTextThatIsNoNumberShowsTheErrorBoxAndKeepsEverything() {
        Form1->Edit4->setText("1.5");
        // The callback runs while the box is open, so the snapshot tells whether the field already
        // held the typed character at that moment.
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
        // Activation returns to the window through the platform's event queue after the box
        // closes, so this comparison retries instead of checking once.
        QTRY_COMPARE(Focused(), Form1->Edit1);
        QCOMPARE(Form1->Edit1->cursorPosition(), 1);
        QVERIFY(!Form1->Edit1->hasSelectedText());
        // Two more letters: the box twice more.
        Type("bc");
        // One box per keystroke: "a" gave the first, then "ab" and "abc" gave the second and
        // third, so index 2 holds the complete text.
        QCOMPARE(boxes.boxes.size(), 3);
        QCOMPARE(boxes.boxes[2].text, QStringLiteral("'abc' is not a valid floating point value."));
        QCOMPARE(Form1->Edit1->cursorPosition(), 3);
        QCOMPARE(boxes.nested, 0);
    }

    void boxTextsAreNeverMarkup() {
        BoxWatcher boxes;
        // The tags would vanish from a box that rendered rich text, and the percent sign would
        // suffer if the text were used as a format string.
        Form1->Edit2->setText("<b>x</b> 100%");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("'<b>x</b> 100%' is not a valid floating point value."));
        QCOMPARE(boxes.boxes[0].format, Qt::PlainText);
    }

    void theMathLibrarysBoxComesBeforeTheResult() {
        BoxWatcher boxes([] { return Form1->Edit4->text(); });
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("5");
        Retype(Form1->Edit3, "1");
        const QString before = Form1->Edit4->text();
        // Dereferencing CoreResult relies on 10, 5 and 1 giving a result; the comparison also
        // proves that the window shows it before the fault is provoked.
        QCOMPARE(before, *CoreResult());
        // Home puts the caret before the 1, so the single minus sign turns the field into "-1"
        // with one recalculation and thus one box.
        Press(Qt::Key_Home);
        Type("-");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Trelvana"));  // the executable's file name
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("log: DOMAIN error"));
        QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.boxes[0].modality, Qt::ApplicationModal);
        // The old result is still displayed while the box is open; NAN replaces it only after OK.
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
        // Setting up the fields passes through intermediate texts, such as the "1E" on the way to
        // "1E-20", so whatever they showed is dropped before the one keystroke under test.
        boxes.Clear();
        Press(Qt::Key_Home);
        Type("-");
        QStringList texts;
        for (const auto& b : boxes.boxes) texts << b.title + ": " + b.text;
        // Order matters as much as content: four math boxes come first, and the floating point
        // fault that ends the recalculation comes last. All five stem from the single minus sign.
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
        Form1->Edit1->setText("a");
        // The invalid text above opens a box through the recalculation and this call opens one
        // directly, so both kinds are held to the same parent and button rules.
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

    // The second column says whether the text is too tall to fit without a vertical scroll bar.
    // Rows with long digit runs offer no space to wrap at, while the others wrap at words or break
    // at line ends.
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
        // Mixes 45,000 characters of words, a run of 70,001 digits, both kinds of line break and a
        // second run, so that joins between differently broken stretches are covered by the exact
        // comparison.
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
        // Queued before the box opens, because ShowErrorBox does not return until the box is
        // closed; the lambda runs inside the box's event loop and fills the locals by reference.
        // No BoxWatcher may be alive here, since its zero-delay click would close the box before
        // these 50 ms are over. If no box is active, the text stays empty and the comparison below
        // fails.
        QTimer::singleShot(50, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            frame = box->frameGeometry();
            area = box->screen()->availableGeometry();
            // The text may be in a scrolling field or in the message box's own label; whichever is
            // visible is the one measured.
            auto* field = box->findChild<QAbstractScrollArea*>(QStringLiteral("WholeText"));
            auto* label = box->findChild<QLabel*>(QLatin1String(qt_internals::kMessageBoxLabel));
            if (field != nullptr && field->isVisible()) {
                // What the user gets: a copy of all of the field.
                QApplication::clipboard()->clear();
                // Called by name because the field is held only as a scroll area, which has no
                // such slots itself. The clipboard was emptied first, so a copy that did nothing
                // shows up as missing text.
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
                // The height of 1 << 24 is effectively unlimited, so only the label's width
                // constrains the wrapping and the returned height is what the text really needs.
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
            // Ends the modal loop, which lets ShowErrorBox return and the checks run.
            box->button(QMessageBox::Ok)->click();
        });
        Application->ShowErrorBox(trelvana::Exception(message.toStdString()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The box shows what BoxText makes of the message, so the expectation goes through the
        // same function rather than using the raw message.
        const QString expected = QString::fromStdString(trelvana::BoxText(message.toStdString()));
        qsizetype differs = 0;
        while (differs < qMin(shown.size(), expected.size()) && shown[differs] == expected[differs]) ++differs;
        // The index of the first mismatch is reported instead of the texts, which can be 300,000
        // characters long. If the shown text is merely cut short, the index equals its length.
        QVERIFY2(shown == expected, qPrintable(QStringLiteral("first difference at character %1 of %2 (shown %3)")
                                                   .arg(differs)
                                                   .arg(expected.size())
                                                   .arg(shown.size())));
        QCOMPARE(shown.size(), QString::fromStdString(trelvana::BoxText(message.toStdString())).size());
        QCOMPARE(shown, QString::fromStdString(trelvana::BoxText(message.toStdString())));
        // The frame includes the title bar, and the available area leaves out panels, so the whole
        // box must be reachable on the desktop.
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("box %1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        QCOMPARE(scrolled, scrolls);
    }

    // tests/data/errors.tsv: each error of the window's rows raised inside an
    // event's handler (or caught by the entry routine's), and typed where the
    // row gives an input that raises it.
    void everyErrorOfTheTableIsShownAsTheTableSays() {
        int played = 0;
        // Each row must supply seven cells. The third selects the rows played here, the fourth
        // says "nothing" when no box is expected, and the last holds the typed input or "-".
        for (const auto& row : trelvana::tables::Read(TRELVANA_TEST_DATA "/errors.tsv", 7)) {
            const auto& c = row.cells;
            if (c[2] != "window" && c[2] != "start") continue;
            const QString where = QStringLiteral("errors.tsv line %1 (%2)").arg(row.line).arg(c[0].c_str());
            const bool box = c[3] != "nothing";
            const QString caption = QString::fromStdString(c[4]);
            const QString text = QString::fromStdString(trelvana::tables::Unescaped(c[5]));
            // A failed check returns from this lambda only; the failure is recorded and the caller
            // goes on.
            const auto check = [&](const BoxWatcher& boxes, const QString& how) {
                QVERIFY2(boxes.boxes.size() == (box ? 1 : 0),
                         qPrintable(QStringLiteral("%1 %2: %3 boxes").arg(where, how).arg(boxes.boxes.size())));
                if (!box) return;
                QVERIFY2(boxes.boxes[0].title == caption,
                         qPrintable(QStringLiteral("%1 %2: caption %3").arg(where, how, boxes.boxes[0].title)));
                QVERIFY2(boxes.boxes[0].text == text,
                         qPrintable(QStringLiteral("%1 %2: text %3").arg(where, how, boxes.boxes[0].text)));
                QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
            };
            {
                // The inner scope ends this watcher before the typed part creates its own, so two
                // filters never record and answer the same box.
                BoxWatcher boxes;
                if (c[2] == "start") {
                    try {
                        trelvana::shell::RaiseNamed(c[0], c[1]);
                    } catch (...) {
                        // current_exception is valid only inside the handler, so the report has to
                        // be made here.
                        Application->ReportStartupError(std::current_exception());
                    }
                } else {
                    Application->HandleEvent([&] { trelvana::shell::RaiseNamed(c[0], c[1]); });
                }
                check(boxes, "raised");
            }
            if (c[6] != "-" && c[2] == "window") {
                QVERIFY(OpenFreshWindow());
                BoxWatcher boxes;
                const QStringList fields = QString::fromStdString(c[6]).split(u'|');
                const auto edits = InputFields();
                // Every field but the turns first, then the turns typed last.
                for (int i = 5; i >= 1; --i) edits[i]->setText(fields[i]);
                // The fields set so far may have shown boxes for a half-filled window; only those
                // from typing the first field count.
                boxes.Clear();
                Retype(Form1->Edit1, fields[0]);
                // Each keystroke of an invalid text shows the box again: the last one counts.
                QVERIFY2(!boxes.boxes.isEmpty(), qPrintable(where + " typed: no box"));
                // Typing "abc" can show three boxes, but the table describes the complete text, so
                // the list is cut to the last one and the count of one in check holds.
                boxes.boxes = {boxes.boxes.back()};
                check(boxes, "typed");
            }
            ++played;
        }
        // Keeps the test from passing emptily when the table is short or its rows are filtered
        // out.
        QVERIFY2(played >= 10, "errors.tsv has too few window rows");
    }
};

QTEST_MAIN(WindowBoxesTest)
#include "boxes_test.moc"
