// Typing, tabbing and clicking in the fields, and the table of the hands
// (tests/data/hands.tsv) played with real key, mouse, touch and wheel events.
#include <QAbstractItemView>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QPointingDevice>
#include <QtTest>
#include <QWheelEvent>
#include <memory>
#include <optional>
#include <utility>

#include "guitest.h"
#include "tables.h"

namespace {

// A row of tests/data/hands.tsv: the rules of the hands, shared with the page.
struct HandsRow {
    QString control, before, action, after, why;
};

QVector<HandsRow> HandsTable() {
    QVector<HandsRow> rows;
    for (const auto& row : trelvana::tables::Read(TRELVANA_TEST_DATA "/hands.tsv", 5)) {
        const auto cell = [&](int i) { return QString::fromStdString(row.cells[i]); };
        rows.push_back({cell(0), cell(1), cell(2), cell(3), cell(4)});
    }
    if (rows.isEmpty()) qFatal("no rows in %s", TRELVANA_TEST_DATA "/hands.tsv");
    return rows;
}

// A marked text (tables.h) as the field holds it.
struct Marked {
    QString text;
    int from = 0, to = 0;
    bool marked = false;
};

Marked ParseMarked(const QString& cell) {
    const trelvana::tables::MarkedText m = trelvana::tables::ParseMarked(cell.toStdString());
    return {QString::fromStdString(m.text), static_cast<int>(m.from), static_cast<int>(m.to), m.marked};
}

QString Unescaped(const QString& cell) {
    return QString::fromStdString(trelvana::tables::Unescaped(cell.toStdString()));
}

// The field's state written as the table writes it.
QString MarkedState(const QLineEdit* edit) {
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
    return QString::fromStdString(trelvana::tables::WriteMarked(edit->text().toStdString(), start, end));
}

// x of the character at `at`: just left of its middle, the last point whose
// nearest caret place is still before it.
int XOfCharacter(QLineEdit* edit, int at) {
    int x = -1;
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
    static QPointingDevice* const touch = QTest::createTouchDevice();
    auto closing = std::make_shared<BoxClosing>();
    auto* timer = new QTimer(Form1);
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);  // ticks the box has been shown but not active
    QObject::connect(timer, &QTimer::timeout, [timer, how, closing, waited] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        if (QApplication::activeWindow() != box && ++*waited < 300) return;  // 3 s, then act all the same
        timer->stop();
        timer->deleteLater();
        closing->came = true;
        const QPointer<QMessageBox> watched = box;
        QTimer::singleShot(5000, box, [watched, closing] {
            if (watched == nullptr || !watched->isVisible()) return;
            closing->stayed = true;
            watched->reject();
        });
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        const auto key = [](const QString& name) {
            return name == "Enter" ? Qt::Key_Return : name == "Space" ? Qt::Key_Space : Qt::Key_Escape;
        };
        QString rest = how;
        if (rest.startsWith("click behind, ")) {
            // A click on the window behind the box, which the box blocks: sent
            // to the window as the window system sends it.
            const QPoint at = Form1->Edit4->mapTo(Form1, QPoint(5, Form1->Edit4->height() / 2));
            QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, at);
            rest = rest.mid(QStringLiteral("click behind, ").size());
        }
        if (rest == "click OK") {
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        } else if (rest == "tap OK") {
            QTest::touchEvent(ok, touch).press(0, ok->rect().center(), ok);
            QTest::touchEvent(ok, touch).release(0, ok->rect().center(), ok);
        } else {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::keyClick(target, key(rest));
        }
    });
    timer->start();
    return closing;
}

// A key with its modifiers, named as a browser names it ("Alt+ArrowUp",
// "Control+Shift+z", "F4").
std::pair<Qt::Key, Qt::KeyboardModifiers> Chord(const QString& chord) {
    QStringList parts = chord.split(u'+');
    const QString name = parts.takeLast();
    Qt::KeyboardModifiers mods;
    for (const QString& m : parts)
        mods |= m == "Alt" ? Qt::AltModifier : m == "Control" ? Qt::ControlModifier : Qt::ShiftModifier;
    static const QHash<QString, Qt::Key> kNames = {
        {"ArrowUp", Qt::Key_Up},  {"ArrowDown", Qt::Key_Down}, {"PageUp", Qt::Key_PageUp},
        {"PageDown", Qt::Key_PageDown}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
        {"F4", Qt::Key_F4},       {"Enter", Qt::Key_Return},   {"Escape", Qt::Key_Escape},
    };
    if (name == "Tab") return {mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, mods};
    if (name.size() == 1 && name[0].isLetter())
        return {static_cast<Qt::Key>(Qt::Key_A + (name[0].toLower().unicode() - u'a')), mods};
    const auto found = kNames.find(name);
    return {found == kNames.end() ? Qt::Key_unknown : *found, mods};
}

// A key as the keyboard gives it: to the open list while one is open (it
// holds the keyboard), else to the focused control.
void PressReally(Qt::Key key, Qt::KeyboardModifiers mods) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key, mods);
        return;
    }
    Press(key, mods);
}

}  // namespace

Q_DECLARE_METATYPE(HandsRow)

class WindowTypingTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenFreshWindow()); }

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
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The rows of tests/data/recalc.tsv, typed key by key as the page types them.
    void computesTheCompleteRecalculations() {
        const auto table = trelvana::tables::Read(TRELVANA_TEST_DATA "/recalc.tsv", 7);
        QVERIFY2(!table.empty(), "no rows in " TRELVANA_TEST_DATA "/recalc.tsv");
        BoxWatcher watcher;
        QStringList wrong;
        int rows = 0;
        for (const auto& row : table) {
            QStringList c;
            for (const std::string& cell : row.cells) c << QString::fromStdString(cell);
            const QString line = c.join(u'\t');
            Retype(Form1->ComboBoxEx1->lineEdit(), c[2]);
            Retype(Form1->ComboBoxEx2->lineEdit(), c[4]);
            Retype(Form1->ComboBoxEx3->lineEdit(), c[5]);
            // A lone "-" is no number (a box): the sign goes in front last.
            QString turns = c[0];
            const bool negative = turns.startsWith(u'-');
            Retype(Form1->Edit1, negative ? turns.mid(1) : turns);
            if (negative) {
                Press(Qt::Key_Home);
                Type("-");
            }
            Retype(Form1->Edit2, c[1]);
            Retype(Form1->Edit3, c[3]);
            if (Form1->Edit4->text() != c[6]) wrong << line + ": seen " + Form1->Edit4->text();
            ++rows;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        QVERIFY(rows > 0);
        QStringList seen;
        for (const SeenBox& box : watcher.boxes) seen << box.text;
        QVERIFY2(seen.isEmpty(), qPrintable("boxes on the way: " + seen.join(" | ")));
    }

    void tabVisitsTheControlsInTheirOrderSelectingEditTexts() {
        Form1->Edit1->setText("10");
        Form1->Edit2->setText("12");
        Form1->Edit3->setText("3");
        QLineEdit* e1 = Form1->Edit1;
        QWidget* const forward[] = {
            Form1->Edit2, Form1->Edit3, Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3, Form1->Edit4, e1};
        QCOMPARE(Focused(), e1);
        for (QWidget* expected : forward) {
            Press(Qt::Key_Tab);
            QCOMPARE(Focused(), expected);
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
        const int x = QFontMetrics(Form1->Edit2->font()).horizontalAdvance("1") + 3;
        QTest::mouseClick(Form1->Edit2, Qt::LeftButton, {}, QPoint(x, Form1->Edit2->height() / 2));
        QCOMPARE(Focused(), Form1->Edit2);
        QVERIFY(!Form1->Edit2->hasSelectedText());
        QCOMPARE(Form1->Edit2->cursorPosition(), 1);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Backtab);
        QCOMPARE(Form1->Edit2->selectedText(), QStringLiteral("12"));
    }

    // The table of the hands (tests/data/hands.tsv), each row with real key,
    // mouse, touch and wheel events; the page plays the same rows.
    void theHandsTable_data() {
        QTest::addColumn<HandsRow>("row");
        int line = 0;
        for (const HandsRow& row : HandsTable())
            QTest::addRow("%d %s \"%s\" %s", ++line, qPrintable(row.control), qPrintable(row.before),
                          qPrintable(row.action))
                << row;
    }

    void theHandsTable() {
        QFETCH(HandsRow, row);
        const QString why = row.why;
        QWidget* const control = Form1->findChild<QWidget*>(row.control);
        QVERIFY2(control != nullptr, qPrintable("no control " + row.control));
        TComboBoxEx* const combo = qobject_cast<TComboBoxEx*>(control);
        QLineEdit* const edit = combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
        const Marked before = ParseMarked(row.before);
        const bool boxRow = row.action.startsWith("type ");
        std::optional<BoxWatcher> boxes;
        if (!boxRow) {
            // Here every recalculation shows a box: a field that is no number
            // counts them (one per paste or step that changes the text).
            boxes.emplace();
            (edit == Form1->Edit1 ? Form1->Edit2 : Form1->Edit1)->setText("x");
        }
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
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
            if (before.from == before.to) edit->setCursorPosition(before.from);
            else edit->setSelection(before.from, before.to - before.from);
        }
        const QString& action = row.action;
        if (boxes) boxes->Clear();
        const QString textBefore = edit->text(), markedBefore = MarkedState(edit);
        const QStringList steps = action.split(QStringLiteral(" then "));
        const qsizetype focusAt = row.after.indexOf(QStringLiteral(", focus: "));
        const QString focusAfter = focusAt < 0 ? QString() : row.after.mid(focusAt + 9);
        const QString afterState = focusAt < 0 ? row.after : row.after.left(focusAt);
        const qsizetype open = afterState.indexOf(QStringLiteral(", open: "));
        const QString afterText = open < 0 ? afterState : afterState.left(open);
        const Marked after = ParseMarked(afterText);
        const auto check = [&](const QString& seen, const QString& expected) {
            QVERIFY2(seen == expected,
                     qPrintable(QStringLiteral("%1: expected \"%2\", seen \"%3\"").arg(why, expected, seen)));
        };
        if (!boxRow) {
            for (const QString& step : steps) {
                if (step.startsWith("paste ")) {
                    QApplication::clipboard()->setText(Unescaped(step.mid(6)));
                    Press(Qt::Key_V, Qt::ControlModifier);
                } else if (step.startsWith("dblclick ")) {
                    const int x = XOfCharacter(edit, step.mid(9).toInt());
                    QVERIFY(x >= 0);
                    QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
                    QApplication::clipboard()->clear();
                    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
                    check(QApplication::clipboard()->text(), edit->selectedText());
                } else if (step == "list") {
                    QVERIFY(combo != nullptr);
                    Press(Qt::Key_Down, Qt::AltModifier);
                    QTRY_VERIFY(combo->view()->isVisible());
                } else if (step.startsWith("choose ")) {
                    QVERIFY(combo != nullptr && combo->view()->isVisible());
                    const int entry = combo->findText(step.mid(7), Qt::MatchExactly | Qt::MatchCaseSensitive);
                    QVERIFY2(entry >= 0, qPrintable(step));
                    QAbstractItemView* view = combo->view();
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                      view->visualRect(view->model()->index(entry, 0)).center());
                    QTRY_VERIFY(!view->isVisible());
                } else if (step.startsWith("wheel ")) {
                    QVERIFY(combo != nullptr);
                    const QPoint at = combo->rect().center();
                    const QPoint notch(0, step == "wheel up" ? 120 : -120);
                    QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), notch, Qt::NoButton, Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QApplication::sendEvent(combo, &wheel);
                } else if (step == "Down" || step == "Up" || step.startsWith("key ")) {
                    const auto [key, mods] = Chord(step == "Down" ? "ArrowDown" : step == "Up" ? "ArrowUp" : step.mid(4));
                    QVERIFY2(key != Qt::Key_unknown, qPrintable("no such key: " + step));
                    PressReally(key, mods);
                } else {
                    QFAIL(qPrintable("no such action: " + step));
                }
            }
            // The list: open on the entry the row names, or closed.
            const bool listShown = combo != nullptr && combo->view()->isVisible();
            QVERIFY2(listShown == (open >= 0), qPrintable(why + (listShown ? ": the list is open" : ": no list open")));
            if (listShown) {
                const QModelIndexList selected = combo->view()->selectionModel()->selectedIndexes();
                check(selected.isEmpty() ? QStringLiteral("(none)") : selected[0].data().toString(),
                      afterState.mid(open + 8));
                combo->hidePopup();
                QTRY_VERIFY(!combo->view()->isVisible());
            }
            check(after.marked ? MarkedState(edit) : edit->text(), afterText);
            if (!focusAfter.isEmpty()) {
                QWidget* now = Focused();
                QVERIFY2(now != nullptr, qPrintable(why + ": nothing has the focus"));
                // A selector's own field stands for it.
                QWidget* control = qobject_cast<TComboBoxEx*>(now->parentWidget()) ? now->parentWidget() : now;
                check(control->objectName(), focusAfter);
            }
            // One recalculation per step that changes the field, none for one
            // that leaves it as it was (a paste of the same text over itself
            // is an edit).
            if (steps.size() == 1 && !action.startsWith("dblclick "))
                QCOMPARE(boxes->boxes.size(),
                         edit->text() != textBefore || (action.startsWith("paste ") && MarkedState(edit) != markedBefore)
                             ? 1 : 0);
        } else {
            // "type C, close H"
            const qsizetype comma = action.indexOf(u',');
            const QString typed = action.mid(5, comma - 5);
            const QString how = action.mid(comma + 2).mid(QStringLiteral("close ").size());
            const std::shared_ptr<BoxClosing> closing = CloseNextBoxBy(how);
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
        }
    }

    void typingIntoTheResultFieldRecalculatesNothing() {
        BoxWatcher boxes;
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

    void readsTheDecimalMarkAgainWhenTheLocaleChanges() {
        BoxWatcher boxes;
        qputenv("LC_ALL", "hr_HR.UTF-8");
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        qputenv("LC_ALL", "C");
        QCOMPARE(DecimalMark, ',');
        Form1->Edit1->setText("25");
        Form1->Edit2->setText("0,5");
        Form1->Edit3->setText("3");
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("0,479459004620822"));
        Form1->Edit2->setText("0.5");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("'0.5' is not a valid floating point value."));
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(DecimalMark, '.');
    }
};

QTEST_MAIN(WindowTypingTest)
#include "typing_test.moc"
