// The baseline for start-up time and memory: the smallest Qt 6 Widgets window
// with the kinds of control the calculator has.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(283, 409);
    auto* group = new QGroupBox(QStringLiteral("Group"), &window);
    group->setGeometry(8, 64, 265, 225);
    auto* edit = new QLineEdit(group);
    edit->setGeometry(16, 32, 137, 21);
    auto* combo = new QComboBox(group);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m")});
    combo->setGeometry(160, 32, 49, 21);
    auto* label = new QLabel(QStringLiteral("Label"), group);
    label->setGeometry(48, 56, 65, 13);
    window.show();
    return app.exec();
}
