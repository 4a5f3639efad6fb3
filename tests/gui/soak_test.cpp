// Thousands of random keys, clicks, pastes and unit choices, with every box
// answered as it comes. Nothing may crash, no box may open inside another,
// and after every step the result field holds what the core gives for the
// texts of the last change that produced a result (or what was typed into it).
#include <QAbstractItemView>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "Application.h"
#include "TComboBoxEx.h"
#include "Unit1.h"
#include "guitest.h"
#include "trelvana/errors.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

// One long random walk over a single window. Each step waits for the window to have the focus,
// draws an action, performs it with simulated input and then compares the result field with a
// running expectation. That expectation comes from CoreResult on the snapshot taken after the
// step, or from the field itself when the action edited it directly. One BoxWatcher lives through
// the whole run, so its box count covers all steps. The seed and step count can be set through the
// environment, and the closing counts show that the walk was not idle.
class SoakTest : public GuiTest {
    Q_OBJECT

private slots:
    void randomUseNeverBreaksTheWindow() {
        QVERIFY(OpenFreshWindow());
        const unsigned seed = qEnvironmentVariableIsSet("TRELVANA_SOAK_SEED")
                                  ? qEnvironmentVariableIntValue("TRELVANA_SOAK_SEED")
                                  : 20261216u;
        const int steps = qEnvironmentVariableIsSet("TRELVANA_SOAK_STEPS")
                              ? qEnvironmentVariableIntValue("TRELVANA_SOAK_STEPS")
                              : 10000;
        // Printed before the first step, so a failed run still shows the seed to set in
        // TRELVANA_SOAK_SEED to draw the same sequence again.
        std::printf("soak: %d steps from seed %u\n", steps, seed);
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be above zero and match the length of the array it indexes.
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

        BoxWatcher boxes;
        // The order matters: pick(3) reaches only the three input edits at the front, while
        // pick(7) reaches every entry.
        QWidget* const controls[] = {Form1->Edit1,       Form1->Edit2,       Form1->Edit3, Form1->ComboBoxEx1,
                                     Form1->ComboBoxEx2, Form1->ComboBoxEx3, Form1->Edit4};
        TComboBoxEx* const combos[] = {Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3};
        // Digits fill 16 of the 24 places, so about two typed characters in three are digits.
        const char keys[] = "0123456789012345.,-+eEa ";
        const Qt::Key specials[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,   Qt::Key_Right,
                                    Qt::Key_Home,      Qt::Key_End,    Qt::Key_Tab,    Qt::Key_Backtab,
                                    Qt::Key_Up,        Qt::Key_Down,   Qt::Key_Return, Qt::Key_Escape};
        const char* const numbers[] = {"12", "0.47", "5", "3.3", "100", "2.5E-2", "-7", "1000"};
        const char* const pastes[] = {"12", "0.47", "1E400", "-3", "abc", "1e-400", "", " 7 ", "5", "1,5", "mm", "H"};

        // Until a step produces a result, the field must keep the text it had when the window
        // opened.
        QString expected = Form1->Edit4->text();
        int lastKind = -1;
        int choices = 0, pasted = 0, typed = 0, withResult = 0;
        for (int step = 0; step < steps; ++step) {
            // Focus can return late after a box or list closes. The action named in the message is
            // the previous step's, as this step has not drawn one yet; -1 means none has run.
            QTRY_VERIFY2(
                QApplication::activeWindow() == Form1 && QApplication::focusWidget() != nullptr,
                qPrintable(QString("step %1: active window %2, focus %3, last action %4")
                               .arg(step)
                               .arg(QApplication::activeWindow()
                                        ? QApplication::activeWindow()->metaObject()->className()
                                        : "none",
                                    QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none")
                               .arg(lastKind)));
            // Taken before the action, since a key such as Tab moves the focus; the check below
            // needs the control that received the input.
            QWidget* target = QApplication::focusWidget();
            const Texts before = Snapshot();
            const QString edit4Before = Form1->Edit4->text();
            // The bounds below are cumulative: 10% fresh numbers, 6% clicks, 6% list choices, 5%
            // pastes, 4% editing shortcuts, 17% special keys and the remaining 52% characters.
            const int kind = pick(100);
            lastKind = kind;
            if (kind < 10) {  // put a fresh number into a field, as users mostly do
                QLineEdit* field = qobject_cast<QLineEdit*>(controls[pick(3)]);
                QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
                // Selecting everything first makes the paste replace the old text instead of being
                // inserted into it.
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QApplication::clipboard()->setText(numbers[pick(8)]);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                target = field;
                ++pasted;
            } else if (kind < 16) {  // click into a control
                QWidget* w = controls[pick(7)];
                // A combo box's text is edited in its inner line edit, so the click goes there.
                if (auto* combo = qobject_cast<TComboBoxEx*>(w)) w = combo->lineEdit();
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2 + pick(20), w->height() / 2));
                target = w;
            } else if (kind < 22) {  // choose a unit from a list
                TComboBoxEx* combo = combos[pick(3)];
                combo->showPopup();
                QAbstractItemView* view = combo->view();
                QTRY_VERIFY(view->isVisible());
                const QRect r = view->visualRect(view->model()->index(pick(combo->count()), 0));
                // visualRect is in viewport coordinates, so the click is sent to the viewport and
                // not to the view.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                QTRY_VERIFY(!view->isVisible());
                target = combo;
                ++choices;
            } else if (kind < 27) {  // paste
                QApplication::clipboard()->setText(pastes[pick(12)]);
                QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
                ++pasted;
            } else if (kind < 31) {  // select all, cut or undo
                // 27 selects all, 28 cuts, and both 29 and 30 undo.
                const Qt::Key k = kind == 27 ? Qt::Key_A : kind == 28 ? Qt::Key_X : Qt::Key_Z;
                QTest::keyClick(target, k, Qt::ControlModifier);
            } else if (kind < 48) {
                QTest::keyClick(target, specials[pick(12)]);
            } else {
                // The - 1 keeps the string's terminating null from being drawn.
                QTest::keyClick(target, keys[pick(static_cast<int>(sizeof keys) - 1)]);
                ++typed;
            }

            QCOMPARE(boxes.nested, 0);
            const Texts after = Snapshot();
            const bool inResultField = target == Form1->Edit4;
            // Tested first, so a direct edit of the result field sets the expectation without
            // asking the core.
            if (inResultField && Form1->Edit4->text() != edit4Before) {
                expected = Form1->Edit4->text();  // the user's own text stays until the next result
            } else if (!(after == before)) {
                // An empty answer means these texts give no result, and the earlier expectation
                // stands.
                if (const auto r = CoreResult(after)) {
                    expected = *r;
                    ++withResult;
                }
            }
            QVERIFY2(Form1->Edit4->text() == expected, qPrintable(QString("step %1: result field \"%2\", want \"%3\"")
                                                                      .arg(step)
                                                                      .arg(Form1->Edit4->text(), expected)));
        }
        std::printf("soak: %lld boxes answered, %d list choices, %d pastes, %d typed characters, %d results\n",
                    static_cast<long long>(boxes.boxes.size()), choices, pasted, typed, withResult);
        // The run did reach both the error paths and the results.
        QVERIFY(boxes.boxes.size() > steps / 20);
        // With 10000 steps more than 500 must have given a result; below 20 steps the bound is 0,
        // so at least one is still needed.
        QVERIFY(withResult > steps / 20);
    }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
