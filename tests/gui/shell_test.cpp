// The application shell: the boxes' captions from the executable's name, and
// the names inside Qt that the window relies on.
#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>
#include <algorithm>

#include "QtInternals.h"
#include "../tables.h"
#include "guitest.h"

// Each test starts from a fresh window opened by init. The first opens a real combo box, line edit
// and message box and looks in them for the class and object names held in qt_internals, quoting
// the running Qt version and the one the names were checked against when a lookup fails. The
// second builds one application object per table row, makes it show two boxes and compares their
// titles with that row's cells.
class WindowShellTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenFreshWindow()); }

    // The names inside Qt that the window relies on are still Qt's.
    void qtsInternalNamesStillMatch() {
        const QString version =
            QStringLiteral("Qt %1, names checked against %2").arg(qVersion(), qt_internals::kCheckedAgainst);
        TComboBoxEx* combo = Form1->ComboBoxEx1;
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QWidget* list = combo->view()->window();
        // The container was fetched while the list was open, and the list is closed before the
        // checks, since a failing QVERIFY2 leaves the function at once.
        combo->hidePopup();
        QVERIFY2(list->parent() == combo && list->inherits(qt_internals::kComboListContainer),
                 qPrintable(QStringLiteral("the list's window is a %1, not a %2 child of the combo box (%3)")
                                .arg(list->metaObject()->className(), qt_internals::kComboListContainer, version)));
        QVERIFY2(std::any_of(combo->lineEdit()->children().begin(), combo->lineEdit()->children().end(),
                             [](const QObject* c) { return c->inherits(qt_internals::kLineControl); }),
                 qPrintable(QStringLiteral("no %1 in a QLineEdit (%2)").arg(qt_internals::kLineControl, version)));
        QMessageBox box(QMessageBox::Critical, "t", "the text", QMessageBox::Ok);
        auto* label = box.findChild<QLabel*>(QLatin1String(qt_internals::kMessageBoxLabel));
        QVERIFY2(
            label != nullptr && label->text() == QStringLiteral("the text"),
            qPrintable(
                QStringLiteral("no QLabel %1 holds the box's text (%2)").arg(qt_internals::kMessageBoxLabel, version)));
    }

    // tests/data/names.tsv: an application object started from each path
    // captions the error box with the title and the math library's box with
    // the file name.
    void captionsTheBoxesWithTheNamesOfTheExecutable() {
        // Saved here and put back after the loop, because the application name is global to the
        // process.
        const QString name = QCoreApplication::applicationName();
        int played = 0;
        for (const auto& row : trelvana::tables::Read(TRELVANA_TEST_DATA "/names.tsv", 4)) {
            TApplication from(*qApp, QString::fromStdString(row.cells[0]));
            // A new watcher for each row, so index 0 is this row's error box and index 1 its math
            // box; the size check must come before either is read.
            BoxWatcher boxes;
            from.HandleEvent([] { throw trelvana::EConvertError("x"); });
            from.ShowMathErrorBox("log: DOMAIN error");
            const QString where = QStringLiteral("names.tsv line %1").arg(row.line);
            QVERIFY2(boxes.boxes.size() == 2, qPrintable(where));
            QVERIFY2(boxes.boxes[0].title == QString::fromStdString(row.cells[1]),
                     qPrintable(where + ": error box " + boxes.boxes[0].title));
            QVERIFY2(boxes.boxes[1].title == QString::fromStdString(row.cells[2]),
                     qPrintable(where + ": math box " + boxes.boxes[1].title));
            ++played;
        }
        QCoreApplication::setApplicationName(name);
        // Guards against a table that yields few or no rows, which would otherwise pass without
        // checking anything.
        QVERIFY2(played >= 10, "names.tsv unreadable");
    }
};

QTEST_MAIN(WindowShellTest)
#include "shell_test.moc"
