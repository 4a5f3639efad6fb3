// The unit selectors: their lists, choices by mouse, wheel and keys, what
// typing in them keeps, and a choice as one undo step.
#include <QAbstractItemView>
#include <QtTest>
#include <QWheelEvent>

#include "guitest.h"

class WindowSelectorsTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenFreshWindow()); }

    void aSelectorsListShowsEveryEntryAt16Pixels() {
        for (TComboBoxEx* combo : {Form1->ComboBoxEx1, Form1->ComboBoxEx3}) {
            combo->showPopup();
            QAbstractItemView* view = combo->view();
            QTRY_VERIFY(view->isVisible());
            QWidget* list = view->window();  // the drop-down, frame included
            QString rows;
            for (int row = 0; row < combo->count(); ++row)
                rows += QString::number(view->visualRect(view->model()->index(row, 0)).height()) + u' ';
            const int listHeight = list->height();
            const int listWidth = list->width();
            combo->hidePopup();
            QTRY_VERIFY(!view->isVisible());
            QCOMPARE(rows, QStringLiteral("16 ").repeated(combo->count()));
            QCOMPARE(listHeight, 16 * combo->count() + 2);
            QCOMPARE(listWidth, combo->width());
        }
    }

    void choosingAUnitRecalculatesOnceWithTheUnitInPlace() {
        BoxWatcher boxes;
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("10");
        Form1->Edit3->setText("1");
        const QString inCentimetres = Form1->Edit4->text();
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
        boxes.Clear();
        QTest::mouseClick(Form1->ComboBoxEx3->lineEdit(), Qt::LeftButton, {}, QPoint(3, 8));
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("mH");
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(Form1->ComboBoxEx3->currentText(), QStringLiteral("mH"));
        QVERIFY(boxes.nested == 0);
    }

    // A unit chosen after typed ones is one undo step of the selector's
    // field: Ctrl+Z gives the typed text back, Ctrl+Shift+Z the choice again,
    // each recalculating as any change does.
    void aChoiceIsOneUndoStep_data() {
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
        QVERIFY2(inMm != inCm, qPrintable(inMm));
        if (way == "list") {
            Choose(combo, "cm");
        } else if (way == "wheel") {
            const QPoint at = combo->rect().center();
            QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
        } else if (way == "Down") {
            Press(Qt::Key_Down);
        } else {
            Press(Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(combo->view()->isVisible());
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
        QVERIFY2(combo->currentText() != QStringLiteral("mm"), qPrintable(combo->currentText()));
        QCOMPARE(combo->lineEdit()->isRedoAvailable(), true);
    }

    // Typing keeps the caret where it is, also when the text becomes an entry.
    void typingAnEntryKeepsTheCaret() {
        QTest::mouseClick(Form1->ComboBoxEx2->lineEdit(), Qt::LeftButton, {}, QPoint(3, 8));
        Press(Qt::Key_Home);
        Press(Qt::Key_Delete);  // "cm" -> "m"
        QCOMPARE(Form1->ComboBoxEx2->currentText(), QStringLiteral("m"));
        QCOMPARE(Form1->ComboBoxEx2->currentIndex(), 2);
        QCOMPARE(Form1->ComboBoxEx2->lineEdit()->cursorPosition(), 0);
        Type("m");  // "mm", the caret after the first m
        QCOMPARE(Form1->ComboBoxEx2->currentIndex(), 0);
        QCOMPARE(Form1->ComboBoxEx2->lineEdit()->cursorPosition(), 1);
        Press(Qt::Key_Z, Qt::ControlModifier);  // the undo history survives
        QCOMPARE(Form1->ComboBoxEx2->currentText(), QStringLiteral("m"));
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
        QCOMPARE(Form1->Edit4->text(), *CoreResult());
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(WindowSelectorsTest)
#include "selectors_test.moc"
