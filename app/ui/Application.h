// The application shell: the one application object, the event boundary at
// which errors are caught, and the boxes in which they reach the user.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "trelvana/errors.h"

class QApplication;
class QMessageBox;
class QPalette;
class QLineEdit;
class QLocale;
class QScreen;
class QTranslator;
class QWidget;

// The title of the application: the executable's file name (after the last
// '/'), cut at its first full stop, every character after the first in lower
// case.  "/usr/bin/Trelvana" -> "Trelvana"; "CALC.EXE" -> "Calc";
// "calc.old.exe" -> "calc"; "" -> "".
QString TitleFromExecutablePath(const QString& path);

// The file name of the executable as it is spelled: the part after the last
// '/' ("/opt/x/CALC.EXE" -> "CALC.EXE").
QString FileNameFromExecutablePath(const QString& path);

// How the main window is first shown, as the platform's start-up information
// says (1 normal, 3 maximised, 7 minimised without activation). Linux has no
// such information: always 1.
int StartupShowCommand();

class TApplication : public QObject {
    Q_OBJECT
public:
    // Derives the title from `executablePath`, loads the icon and reads the
    // decimal mark of the user's locale.
    TApplication(QApplication& qt, const QString& executablePath);
    ~TApplication() override;

    // Qt's own texts (context menus, standard buttons) in the language of
    // `locale`, from Qt's translations; false when Qt has none for it, and
    // then they are in English. The program's own texts are never translated.
    bool LoadQtTranslations(const QLocale& locale);

    // No initialisation hook is registered: does nothing.
    void Initialize() {}

    // Creates the main window. `ref` points at the new object before its
    // construction begins and is null again when construction fails.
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

    // Releases any mouse capture, drops EAbort silently, shows an Exception
    // in the error box and any other object in the fallback box.
    void ReportException(std::exception_ptr error) noexcept;

    // The error box: caption = title, stop icon, one OK button, modal to the
    // whole application, the message as plain text with the full-stop rule.
    void ShowErrorBox(const trelvana::Exception& error);

    // The math library's box: caption = the executable's file name, no
    // owner, modal to the whole application, the text as it is.
    void ShowMathErrorBox(const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpLook();
    void FollowCaretField(QWidget* focused);
    void SetCaretBlinking();
    void AdoptMainForm(QWidget* form);
    void ShowBox(int icon, const QString& caption, const QString& text);
    static void ShowWholeText(QMessageBox& box, const QString& text);
    static QPoint FromScreenPixels(QPoint pixels, const QScreen& screen);
    static void KeepInsideScreen(QWidget& form, QPoint placedAt);

    QString title_;
    QString exeName_;
    QPointer<QWidget> mainForm_;  // the first form created, while it lives
    bool keptInside_ = false;     // checked against the screen with its frame
    std::unique_ptr<QTranslator> qtTexts_;
    QPoint placedAt_;                         // the designed position, in Qt's scaled pixels
    QPointer<QLineEdit> caretField_;          // the focused text field, if any
    QMetaObject::Connection caretFieldText_;  // its textChanged, to SetCaretBlinking
    int cursorFlashTime_ = 0;                 // the system's, while the caret blinks
};

// Gives the application the backgrounds the design's text colours go with,
// in any colour scheme of the system. False when it had them already.
bool UseDesignBackgrounds();

// `system` with Qt's own light colours (those Qt gives without a platform
// theme) in every role but the highlight pair, which stays the system's.
QPalette LightPalette(const QPalette& system);

// The one application object.
extern TApplication* Application;
