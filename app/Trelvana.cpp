// The entry routine: starts the application object, creates the main window
// and runs until the window is closed.
#include <QApplication>

#include "Application.h"
#include "StartupDisplay.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    // The program takes no arguments: Qt sees only the program's name, so
    // options such as -reverse or -style cannot change the window.
    static int qtArgc = argc > 0 ? 1 : 0;
    static char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    FollowXServerResolution();
    BeginStartup();
    QApplication qt(qtArgc, qtArgv);
    EndStartup();
    TApplication application(qt, QApplication::applicationFilePath());
    Application = &application;
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        return Application->Run();
    } catch (...) {
        Application->ReportStartupError(std::current_exception());
    }
    return 1;  // start-up failed: tell the launcher
}
