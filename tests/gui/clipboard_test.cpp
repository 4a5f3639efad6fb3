// Pasting and text set with line breaks: the first line kept, one
// recalculation and one undo step per paste.
#include <QClipboard>
#include <QtTest>

#include "FieldText.h"
#include "guitest.h"

class WindowClipboardTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenFreshWindow()); }

    // A paste followed at once by a text the program sets, before the event
    // loop runs: the program's text stays (the paste held back for its line
    // break finds its place gone).
    void aTextSetRightAfterAPasteStays() {
        BoxWatcher boxes;
        QTest::mouseClick(Form1->Edit1, Qt::LeftButton, {}, QPoint(3, Form1->Edit1->height() / 2));
        Type("5");  // an undo history: the paste is an edit to keep in it
        QApplication::clipboard()->setText(QStringLiteral("12\n34"));
        Form1->Edit1->paste();  // no event: the held-back insertion waits for the event loop
        Form1->Edit1->setText(QStringLiteral("7"));
        QApplication::processEvents();
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("7"));
        QApplication::processEvents();
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("7"));
    }

    // Text set by the program, or by a screen reader through setText, keeps
    // its first line too: QLineEdit keeps a refused text that it did not take
    // in by an edit.
    void textSetWithALineBreakKeepsTheFirstLine_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("kept");
        // clang-format off
        QTest::newRow("LF at the end") << "12\n" << "12";
        QTest::newRow("CR LF inside") << "3\r\n4" << "3";
        QTest::newRow("a line break first") << "\n5" << "";
        // clang-format on
    }

    void textSetWithALineBreakKeepsTheFirstLine() {
        QFETCH(QString, set);
        QFETCH(QString, kept);
        BoxWatcher boxes;
        Form1->Edit1->setText("x");  // every recalculation shows a box
        boxes.Clear();
        Form1->Edit2->setText(set);
        QCOMPARE(Form1->Edit2->text(), kept);
        QApplication::processEvents();  // nothing held back for later either
        QCOMPARE(Form1->Edit2->text(), kept);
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
        QLineEdit* const fields[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, nullptr, Form1->ComboBoxEx2->lineEdit()};
        QLineEdit* edit = fields[field - 1];
        edit->setText(QString());  // an empty field with no history to undo
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        Type(typed);
        QCOMPARE(edit->text(), typed);
        if (selectAll) Press(Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(clipboard);
        Press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), pasted);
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

    void pastingRecalculatesOnce() {
        BoxWatcher boxes;
        Retype(Form1->Edit1, "x");
        boxes.Clear();
        QApplication::clipboard()->setText("12");
        QTest::mouseClick(Form1->Edit2, Qt::LeftButton, {}, QPoint(5, 10));
        Press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("12"));
        QCOMPARE(boxes.boxes.size(), 1);
    }
};

QTEST_MAIN(WindowClipboardTest)
#include "clipboard_test.moc"
