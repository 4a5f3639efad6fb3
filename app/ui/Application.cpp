#include "Application.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <cxxabi.h>
#include <memory>

#include "trelvana/numtext.h"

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

// The window flags of the design's border style and border icons.
Qt::WindowFlags FlagsFromDesign(const QWidget& form) {
    Qt::WindowFlags flags = Qt::Window;
    if (form.property("borderStyle").toString() != QLatin1String("bsSingle")) return flags;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const QString icons = form.property("borderIcons").toString();
    if (icons.contains(QLatin1String("biSystemMenu"))) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.contains(QLatin1String("biMinimize"))) flags |= Qt::WindowMinimizeButtonHint;
    if (icons.contains(QLatin1String("biMaximize"))) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QString DemangledName(const std::type_info* type) {
    if (type == nullptr) return QStringLiteral("unknown");
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

}  // namespace

TApplication::TApplication(QApplication& qt, const QString& executablePath)
    : title_(TitleFromExecutablePath(executablePath)),
      exeName_(FileNameFromExecutablePath(executablePath)),
      // The resource's name has no suffix: naming the format spares QIcon a
      // look into the MIME database (a cache file and its patterns) to guess it.
      icon_(QPixmap(QStringLiteral(":/MAINICON"), "PNG")) {
    QApplication::setWindowIcon(icon_);
    trelvana::DecimalMark = trelvana::DecimalMarkFromUserLocale();
    qt.installEventFilter(this);
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

void TApplication::AdoptMainForm(QWidget* form) {
    if (mainForm_) return;
    mainForm_ = form;
    const QSize size = form->size();
    // Before the native window exists the flags only need recording: Qt
    // applies them when it creates it. setWindowFlags would re-parent the
    // form and polish every control against the style sheet once more.
    const Qt::WindowFlags flags = FlagsFromDesign(*form);
    if (form->testAttribute(Qt::WA_WState_Created))
        form->setWindowFlags(flags);
    else if (flags != Qt::Window)
        form->overrideWindowFlags(flags);
    form->setFixedSize(size);
    form->move(form->property("left").toInt(), form->property("top").toInt());
    form->winId();  // the window handle exists from now on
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
            const QString text = QStringLiteral("Exception %1 in module %2 at %3.\n\n")
                                     .arg(DemangledName(abi::__cxa_current_exception_type()), exeName_,
                                          QStringLiteral("00000000"));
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
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (active) active->activateWindow();
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LocaleChange) trelvana::DecimalMark = trelvana::DecimalMarkFromUserLocale();
    return QObject::eventFilter(watched, event);
}
