// The entry routine: starts the application object, creates the main window
// and runs until the window is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "Unit1.h"

namespace {

// QApplication aborts without a word a user would understand.
bool HaveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') return true;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HaveDisplay()) {
        std::fputs("Trelvana: no display to open its window on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "Start it from a desktop session, or over ssh -X.\n",
                   stderr);
        return 1;
    }
    QApplication qt(argc, argv);
    TApplication application(qt, QApplication::applicationFilePath());
    Application = &application;
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        return Application->Run();
    } catch (const trelvana::Exception& e) {
        Application->ShowErrorBox(e);
    } catch (...) {
        Application->ShowErrorBox(trelvana::Exception(""));
    }
    return 1;  // start-up failed: tell the launcher
}
