// The program's own way out: the window is still open when the application
// object goes, so Qt's accessibility cache deletes the interfaces of live
// widgets itself, the wrappers in screen pixels and the ones they wrap in
// whatever order its table holds them. Ends with status 0, or says why not
// (under the asan-gui build also any use after deletion and any leak).
#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "Application.h"
#include "ScreenPixels.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    TApplication application(qt, QStringLiteral("/usr/bin/Trelvana"));
    Application = &application;
    Application->CreateForm(Form1);
    Form1->show();
    QList<QWidget*> widgets = Form1->findChildren<QWidget*>();
    widgets.prepend(Form1);
    qsizetype wrapped = 0;
    for (QWidget* widget : widgets)
        if (dynamic_cast<ScreenPixelAccessible*>(QAccessible::queryAccessibleInterface(widget))) ++wrapped;
    if (wrapped != widgets.size()) {
        std::fprintf(stderr, "FAIL: %lld of the window's %lld widgets have their interface in screen pixels\n",
                     static_cast<long long>(wrapped), static_cast<long long>(widgets.size()));
        return 1;
    }
    std::printf("ok: %lld wrapped interfaces of live widgets left to the cache at exit\n",
                static_cast<long long>(wrapped));
    return 0;  // like the program, the window is still there when Qt ends
}
