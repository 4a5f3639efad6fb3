// The application shell: the one application object, the event boundary at
// which errors are caught, and the boxes in which they reach the user.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "trelvana/errors.h"
#include "trelvana/shell.h"

class QApplication;
class QLocale;
class QTranslator;
class QWidget;
class SteadyCaret;

// How the main window is first shown, as the platform's start-up information
// says (1 normal, 3 maximised, 7 minimised without activation). Linux has no
// such information: always 1.
int StartupShowCommand();

class TApplication : public QObject {
    Q_OBJECT
public:
    // Takes the title and the file name from `executablePath` by the core's
    // rule (trelvana/shell.h), sets up the look (Look.h) and
    // the accessibility in screen pixels (ScreenPixels.h), loads Qt's texts
    // in the user's language and reads the decimal mark of the user's locale.
    TApplication(QApplication& qt, const QString& executablePath);
    ~TApplication() override;

    // Qt's own texts (context menus, standard buttons) in the language of
    // `locale`, from Qt's translations; false when Qt has none for it, and
    // then they are in English. The program's own texts are never translated.
    bool LoadQtTranslations(const QLocale& locale);

    // No initialisation hook is registered: does nothing.
    void Initialize() {}

    // Creates the main window. `ref` points at the new object before its
    // construction begins and is null again when construction fails. The
    // first form created is the main window, placed by PlaceMainWindow
    // (Placement.h).
    template <class Form>
    void CreateForm(Form*& ref) {
        void* memory = ::operator new(sizeof(Form));
        ref = static_cast<Form*>(memory);
        try {
            new (memory) Form();
        } catch (...) {
            ref = nullptr;
            ::operator delete(memory);
            throw;
        }
        AdoptMainForm(ref);
    }

    // Shows the main window (honouring the start-up show command) and runs
    // the message loop until the window is closed. Returns 0.
    int Run(int showCommand = StartupShowCommand());

    // The event boundary: runs `handler`; an error that leaves it is caught
    // here and goes to ReportException. Nothing ever leaves this function.
    void HandleEvent(const std::function<void()>& handler) noexcept;

    // Releases any mouse capture and shows what the core's rule makes of
    // the error (trelvana::shell::Present): the error box, the fallback box
    // or nothing (EAbort).
    void ReportException(std::exception_ptr error) noexcept;

    // The entry routine's handler: the error box for any error caught while
    // the program starts (Boundary::kStartup).
    void ReportStartupError(std::exception_ptr error) noexcept;

    // The error box: caption = title, stop icon, one OK button, modal to the
    // whole application, the message as plain text with the full-stop rule.
    void ShowErrorBox(const trelvana::Exception& error);

    // The math library's box: caption = the executable's file name, no
    // owner, modal to the whole application, the text as it is.
    void ShowMathErrorBox(const std::string& text);

    // The title and the file name, as the core's rule took them.
    const trelvana::shell::Names& Names() const { return names_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AdoptMainForm(QWidget* form);
    void ShowBox(int icon, const QString& caption, const QString& text);
    void Show(const trelvana::shell::Presentation& shown);

    trelvana::shell::Names names_;
    QPointer<QWidget> mainForm_;  // the first form created, while it lives
    std::unique_ptr<QTranslator> qtTexts_;
    std::unique_ptr<SteadyCaret> steadyCaret_;
};

// The one application object.
extern TApplication* Application;
