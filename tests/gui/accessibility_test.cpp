// The window as assistive technology sees it: names, and positions and sizes
// in the screen's own pixels (also run at 1.5x as gui.accessibility.scaled).
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <memory>
#include <typeinfo>
#include <vector>

#include "QtInternals.h"
#include "ScreenPixels.h"
#include "guitest.h"

class WindowAccessibilityTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenFreshWindow()); }

    void controlsCarryTheirCaptionsAsAccessibleNames() {
        QCOMPARE(Form1->Edit1->accessibleName(), Form1->Label2->text());
        QCOMPARE(Form1->Edit2->accessibleName(), Form1->Label3->text());
        QCOMPARE(Form1->Edit3->accessibleName(), Form1->Label4->text());
        QCOMPARE(Form1->Edit4->accessibleName(), Form1->Label5->text());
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

    // Every widget's accessible interface is the one in screen pixels,
    // wrapping the one Qt (or the selectors' own description) builds; Qt's
    // cache hands out the wrapper every time and keeps the wrapped one.
    void accessibleInterfacesAreInScreenPixels() {
        const QString version =
            QStringLiteral("Qt %1, checked against %2").arg(qVersion(), qt_internals::kCheckedAgainst);
        QList<QWidget*> widgets = Form1->findChildren<QWidget*>();
        widgets.prepend(Form1);
        for (QWidget* widget : widgets) {
            const QString what = QStringLiteral("%1 %2").arg(widget->metaObject()->className(), widget->objectName());
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            auto* wrapper = dynamic_cast<ScreenPixelAccessible*>(iface);
            QVERIFY2(wrapper != nullptr,
                     qPrintable(QStringLiteral("%1: its interface %2 is not the one in screen pixels (%3)")
                                    .arg(what, iface ? typeid(*iface).name() : "(none)", version)));
            QVERIFY2(QAccessible::queryAccessibleInterface(widget) == iface,
                     qPrintable(what + ": a second query gave another interface (" + version + ")"));
            QVERIFY2(QAccessible::accessibleInterface(QAccessible::uniqueId(iface)) == iface, qPrintable(what));
            QVERIFY2(QAccessible::accessibleInterface(wrapper->InnerId()) == wrapper->Inner(),
                     qPrintable(what + ": the wrapped interface is no longer in Qt's cache (" + version + ")"));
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
            QString what;
            QAccessible::Id wrapper, inner;
        };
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
        std::vector<QWidget*> children{new QLineEdit(window.get()), new TComboBoxEx(window.get()),
                                       new QLabel(QStringLiteral("x"), window.get()), new QGroupBox(window.get())};
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const std::vector<Ids> first{idsOf(alone)};
        delete alone;
        gone(first);
        std::vector<Ids> rest{idsOf(window.get())};
        for (QWidget* child : children) rest.push_back(idsOf(child));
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
            QAccessibleInterface* at = window;
            while (QAccessibleInterface* next = at->childAt(rect.center().x(), rect.center().y())) at = next;
            QObject* found = at->object();
            QVERIFY2(found == control || (found && found->parent() == control),
                     qPrintable(what + ": found " +
                                (found ? found->objectName() + " " + found->metaObject()->className()
                                       : QStringLiteral("nothing"))));
        }
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(Form1->Edit1)->textInterface();
        QVERIFY(text != nullptr);
        for (int offset = 0; offset < 2; ++offset) {
            const QRect character = text->characterRect(offset);
            QVERIFY2(QAccessible::queryAccessibleInterface(Form1->Edit1)->rect().contains(character),
                     qPrintable(QStringLiteral("character %1 outside its field").arg(offset)));
            QCOMPARE(text->offsetAtPoint(character.center()), offset);
        }
    }
};

QTEST_MAIN(WindowAccessibilityTest)
#include "accessibility_test.moc"
