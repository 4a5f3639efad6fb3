// The window as it first appears: its designed size, border and contents,
// the show command it starts with, and the design's position in Qt's scaled
// pixels (on a real X server: x11.scaling).
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "ScreenScale.h"
#include "guitest.h"

// Checks the window as it first appears, in three independent parts. The position arithmetic is
// tested on ScreenScale alone, from a table of factors and screen corners; the designed state is
// read from an untouched Form1; and the show commands are tried by running the application's event
// loop and ending it at once.
class WindowPlacementTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenFreshWindow()); }

    // The design's screen pixel as a whole position of Qt's: the one Qt
    // scales back nearest to it (the lower on a tie), about the screen's
    // corner, not about the origin of the whole desktop.
    void theDesignedPositionIsTheNearestScaledPixel_data() {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<QPoint>("designed");
        QTest::addColumn<QPoint>("placed");
        QTest::addColumn<QPoint>("drawnAt");
        // clang-format off
        QTest::newRow("1x") << 1.0 << QPoint(0, 0) << QPoint(200, 150) << QPoint(200, 150) << QPoint(200, 150);
        QTest::newRow("1.25x, exact") << 1.25 << QPoint(0, 0) << QPoint(100, 100) << QPoint(80, 80) << QPoint(100, 100);
        // 67 goes to 100.5, which is drawn at 101, while 66 goes to 99 and misses by two.
        QTest::newRow("1.5x, the lower misses less") << 1.5 << QPoint(0, 0) << QPoint(101, 0) << QPoint(67, 0) << QPoint(101, 0);
        // 34 goes to 102 and misses by two; 35 goes to 105 and misses by one.
        QTest::newRow("3x, the higher misses less") << 3.0 << QPoint(0, 0) << QPoint(0, 104) << QPoint(0, 35) << QPoint(0, 105);
        // 66 goes to 99 and 67 to 100.5, drawn at 101. Both miss 100 by one, so the lower is
        // taken.
        QTest::newRow("1.5x, a tie") << 1.5 << QPoint(0, 0) << QPoint(100, 1) << QPoint(66, 0) << QPoint(99, 0);
        QTest::newRow("2x, a second screen") << 2.0 << QPoint(1920, 0) << QPoint(2021, 7) << QPoint(1970, 3) << QPoint(2020, 6);
        // Only the distance from the corner is scaled: 1100 - 1000 = 100 gives 66 as in the tie
        // above, and the corner is added back. Dividing 1100 itself would give about 733, far from
        // this screen.
        QTest::newRow("1.5x, a second screen") << 1.5 << QPoint(1000, 0) << QPoint(1100, 0) << QPoint(1066, 0) << QPoint(1099, 0);
        // clang-format on
    }

    void theDesignedPositionIsTheNearestScaledPixel() {
        QFETCH(qreal, factor);
        QFETCH(QPoint, corner);
        QFETCH(QPoint, designed);
        QFETCH(QPoint, placed);
        QFETCH(QPoint, drawnAt);
        const ScreenScale scale{corner, factor};
        QCOMPARE(scale.NearestLogical(designed), placed);
        // Scales the expected position back, which shows where the window really lands and by how
        // much it misses the design.
        QCOMPARE(scale.ToScreen(placed), drawnAt);
    }

    void startsInTheDesignedState() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Proracun induktivnosti"));
        QCOMPARE(Form1->size(), QSize(283, 409));
        // Equal limits mean that the user cannot resize the window.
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
            // The joined text checks the entries and their order at once: "mm", "cm", "m".
            QCOMPARE(combo->itemText(0) + combo->itemText(1) + combo->itemText(2), QStringLiteral("mmcmm"));
        }
        QCOMPARE(Form1->ComboBoxEx3->count(), 4);
        QCOMPARE(Form1->Label1->text(), QStringLiteral("Proracun jednoslojnih cilindricnih kalemova by Zorvath"));
        QCOMPARE(Form1->Parametri->title(), QStringLiteral("Parametri"));
        QCOMPARE(Form1->Rezultat->title(), QStringLiteral("Rezultat"));
    }

    void honoursTheShowCommands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("state");
        QTest::newRow("normal") << 1 << int(Qt::WindowNoState);
        QTest::newRow("maximised") << 3 << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << 7 << int(Qt::WindowMinimized);
        QTest::newRow("anything else") << 5 << int(Qt::WindowNoState);
        // A negative number is no command: it makes the test call Run() without an argument, as
        // the program does.
        QTest::newRow("as the program starts") << -1 << int(Qt::WindowNoState);
    }

    void honoursTheShowCommands() {
        QFETCH(int, command);
        QFETCH(int, state);
        Form1->hide();
        Form1->setWindowState(Qt::WindowNoState);
        // Leaving a loop that has not started has no effect, so the exit waits in a timer that
        // fires once Run() is processing events. The code 5 must not come back: Run() is expected
        // to return 0 all the same.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(5); });  // end the loop at once
        QCOMPARE(command < 0 ? Application->Run() : Application->Run(command), 0);
        // A minimised window need not count as visible, so only the other states demand it.
        QVERIFY(Form1->isVisible() || state == int(Qt::WindowMinimized));
        // The mask drops other bits, such as the one for an active window, which would make a
        // normal window differ from 0.
        QCOMPARE(int(Form1->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)), state);
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "placement_test.moc"
