// The application shell: the title from the executable's name, and the
// names inside Qt that the window relies on.
#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>
#include <algorithm>

#include "QtInternals.h"
#include "guitest.h"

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
};

QTEST_MAIN(WindowShellTest)
#include "shell_test.moc"
