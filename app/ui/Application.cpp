#include "Application.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <memory>

#include "DecimalMark.h"
#include "Look.h"
#include "Placement.h"
#include "ScreenPixels.h"
#include "TComboBoxEx.h"
#include "WholeText.h"
#include "trelvana/numtext.h"

char DecimalMark = '.';

TApplication* Application = nullptr;

int StartupShowCommand() { return 1; }

TApplication::TApplication(QApplication& qt, const QString& executablePath)
    : names_(trelvana::shell::NamesFromPath(executablePath.toStdString())) {
    // The window's class for a dock is the application's name: under another
    // name (the package's `trelvana` link) it would not match the desktop entry.
    qt.setApplicationName(QString::fromStdString(names_.title));
    // Before any window exists: Qt keeps the first interface it builds for a
    // widget. Qt asks the factory installed last first: the one in screen
    // pixels goes last, to wrap every other description, the selectors' too.
    InstallSelectorAccessibility();
    InstallScreenPixelAccessibility();
    SetUpLook();
    steadyCaret_ = std::make_unique<SteadyCaret>();
    LoadQtTranslations(QLocale());
    DecimalMark = trelvana::DecimalMarkFromUserLocale();
    qt.installEventFilter(this);
}

bool TApplication::LoadQtTranslations(const QLocale& locale) {
    if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
    qtTexts_.reset();
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(texts.get());
    qtTexts_ = std::move(texts);
    return true;
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

void TApplication::AdoptMainForm(QWidget* form) {
    if (mainForm_) return;
    mainForm_ = form;
    PlaceMainWindow(*form, QString::fromStdString(names_.title));
}

int TApplication::Run(int showCommand) {
    if (mainForm_) {
        switch (showCommand) {
            case 3:
                mainForm_->showMaximized();
                break;
            case 7:
                mainForm_->setAttribute(Qt::WA_ShowWithoutActivating);
                mainForm_->showMinimized();
                break;
            default:
                mainForm_->show();
                mainForm_->activateWindow();
                break;
        }
    }
    QApplication::exec();
    return 0;
}

void TApplication::HandleEvent(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void TApplication::ReportException(std::exception_ptr error) noexcept {
    try {
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
        Show(trelvana::shell::Present(error, names_));
    } catch (...) {
        // A box that cannot be shown has nowhere else to go.
    }
}

void TApplication::ReportStartupError(std::exception_ptr error) noexcept {
    try {
        Show(trelvana::shell::Present(error, names_, trelvana::shell::Boundary::kStartup));
    } catch (...) {
    }
}

void TApplication::ShowErrorBox(const trelvana::Exception& error) {
    Show(trelvana::shell::Present(std::make_exception_ptr(error), names_));
}

void TApplication::ShowMathErrorBox(const std::string& text) { Show(trelvana::shell::PresentReport(text, names_)); }

// Every box has the stop icon and one OK button; the texts are the core's.
void TApplication::Show(const trelvana::shell::Presentation& shown) {
    if (shown.shown == trelvana::shell::Shown::kNothing) return;
    ShowBox(QMessageBox::Critical, QString::fromUtf8(shown.caption), QString::fromUtf8(shown.text));
}

// Modal to the whole application: the windows take no input while the box is
// open, and the window that was active is active again afterwards, its focused
// control with its caret and selection as they were.
void TApplication::ShowBox(int icon, const QString& caption, const QString& text) {
    // Between two boxes of one recalculation the activation may still be on
    // its way back: then the main window is the one to return to.
    QPointer<QWidget> active = QApplication::activeWindow();
    if (!active && mainForm_ && mainForm_->isVisible() && !mainForm_->isMinimized()) active = mainForm_;
    // The box belongs to the main window (transient for it), so the window
    // manager keeps it above the window and never leaves the disabled window
    // on screen with its box out of sight. It cannot be minimised or
    // maximised on its own.
    QWidget* owner = mainForm_ && mainForm_->isVisible() ? mainForm_.data() : nullptr;
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);  // resets the flags: set them after it
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    ShowWholeText(box, text);
    box.exec();
    if (active) active->activateWindow();
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LocaleChange) DecimalMark = trelvana::DecimalMarkFromUserLocale();
    // A new colour scheme of the system: the design's backgrounds again.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) UseDesignBackgrounds();
    return QObject::eventFilter(watched, event);
}
