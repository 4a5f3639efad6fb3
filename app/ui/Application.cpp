#include "Application.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <cxxabi.h>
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

QString FileNameFromExecutablePath(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString TitleFromExecutablePath(const QString& path) {
    QString name = FileNameFromExecutablePath(path);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

int StartupShowCommand() { return 1; }

namespace {

QString DemangledName(const std::type_info* type) {
    if (type == nullptr) return QStringLiteral("unknown");
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

}  // namespace

TApplication::TApplication(QApplication& qt, const QString& executablePath)
    : title_(TitleFromExecutablePath(executablePath)), exeName_(FileNameFromExecutablePath(executablePath)) {
    // The window's class for a dock is the application's name: under another
    // name (the package's `trelvana` link) it would not match the desktop entry.
    qt.setApplicationName(title_);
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
    PlaceMainWindow(*form, title_);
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
        try {
            std::rethrow_exception(error);
        } catch (const trelvana::EAbort&) {
        } catch (const trelvana::Exception& e) {
            ShowErrorBox(e);
        } catch (...) {
            // A thrown C++ object carries no fault address, so the offset is 0.
            const QString text =
                QStringLiteral("Exception %1 in module %2 at %3.\n\n")
                    .arg(DemangledName(abi::__cxa_current_exception_type()), exeName_, QStringLiteral("00000000"));
            ShowBox(QMessageBox::Critical, QStringLiteral("Application Error"), text);
        }
    } catch (...) {
        // A box that cannot be shown has nowhere else to go.
    }
}

void TApplication::ShowErrorBox(const trelvana::Exception& error) {
    ShowBox(QMessageBox::Critical, title_, QString::fromUtf8(trelvana::BoxText(error.Message())));
}

void TApplication::ShowMathErrorBox(const std::string& text) {
    ShowBox(QMessageBox::Critical, exeName_, QString::fromUtf8(text));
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
