// The application object: the title, the message loop, the event boundary at
// which errors are caught, and the boxes in which they reach the user. Its
// look is in Look.cpp, the main window's placement in Placement.cpp.
#include "Application.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTranslator>  // destroyed with the application object
#include <QtMath>
#include <QWidget>
#include <QWindow>
#include <cxxabi.h>
#include <memory>
#include <vector>

#include "DecimalMark.h"
#include "QtInternals.h"
#include "ScreenPixels.h"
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
    // Before any window exists: Qt keeps the first interface it builds for a widget.
    InstallScreenPixelAccessibility();
    SetUpLook();
    LoadQtTranslations(QLocale());
    DecimalMark = trelvana::DecimalMarkFromUserLocale();
    qt.installEventFilter(this);
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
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

namespace {

// The longest stretch of `text` without a blank or a line break.
QString LongestRun(const QString& text) {
    qsizetype best = 0, bestStart = 0, start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace()) continue;
        if (i - start > best) best = i - start, bestStart = start;
        start = i + 1;
    }
    return text.mid(bestStart, best);
}

bool EndsBlock(QChar c) {
    // What QTextDocument itself takes as the end of a block.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// A text too long to lay out at once, shown as blocks of about a line each:
// QPlainTextEdit lays out only the blocks it shows. A copy gives exactly the
// original characters, without the breaks between the blocks.
class ChunkedText : public QPlainTextEdit {
public:
    ChunkedText(const QString& text, qsizetype lineLength, bool atBlanks, QWidget* parent)
        : QPlainTextEdit(parent), text_(text) {
        QString shown;
        shown.reserve(text.size() + text.size() / qMax<qsizetype>(lineLength, 1) + 1);
        qsizetype start = 0;
        starts_.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (EndsBlock(text[i])) {
                shown.append(QStringView(text).mid(start, i - start)).append(u'\n');
                start = i + 1;
                starts_.push_back(start);
            } else if (i - start >= lineLength) {
                qsizetype end = i;
                if (atBlanks)  // after the line's last blank, if it has one
                    for (qsizetype j = i; j > start; --j)
                        if (text[j - 1] == u' ') {
                            end = j;
                            break;
                        }
                shown.append(QStringView(text).mid(start, end - start)).append(u'\n');
                start = end;
                starts_.push_back(start);
            }
        }
        shown.append(QStringView(text).mid(start));
        setPlainText(shown);
    }

protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor cursor = textCursor();
        auto* data = new QMimeData;
        const qsizetype from = Original(cursor.selectionStart()), to = Original(cursor.selectionEnd());
        data->setText(text_.mid(from, to - from));
        return data;
    }

private:
    qsizetype Original(int position) const {
        const QTextBlock block = document()->findBlock(position);
        const int number = block.isValid() ? block.blockNumber() : int(starts_.size()) - 1;
        return qMin(text_.size(), starts_[size_t(qBound(0, number, int(starts_.size()) - 1))] +
                                      (position - (block.isValid() ? block.position() : position)));
    }

    QString text_;
    std::vector<qsizetype> starts_;  // where each block begins in text_
};

}  // namespace

// QMessageBox wraps only at blanks and cuts what still does not fit. A text
// with a longer unbroken run, or too long for half the screen, goes into a
// read-only field instead that wraps anywhere and scrolls.
void TApplication::ShowWholeText(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QLatin1String(qt_internals::kMessageBoxLabel));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (label == nullptr || grid == nullptr || grid->indexOf(label) < 0) return;
    const QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const int width = qMin(area.width() / 2, 500);  // QMessageBox's own limit for wrapped text
    const int maxHeight = area.height() / 2;
    const QFontMetrics metrics(label->font());
    // Qt lays out a run without a break opportunity at some cost per line
    // for all of the run after it (it first tries to end the line at the
    // run's end): a pasted 300,000-digit number took 40 s. A run too wide
    // for a line, found in one pass, settles it: the label would cut it.
    // (Every character is at least a pixel wide: a longer run needs no measuring.)
    const QString run = LongestRun(text);
    const bool longRun = run.size() > width || metrics.horizontalAdvance(run) > width;
    if (!longRun) {
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, text);
        if (wrapped.width() <= width && wrapped.height() <= maxHeight) return;
    }

    const int scrollBar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    // Every character is at least a pixel wide: a text with more than a pixel
    // per character of the room's lines fills the room without measuring.
    const qsizetype roomLines = qCeil(qreal(maxHeight) / metrics.lineSpacing());
    const QTextOption::WrapMode wrap = longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    QAbstractScrollArea* field = nullptr;
    int height = maxHeight;
    if (text.size() <= qsizetype(width) * roomLines) {
        auto* edit = new QTextEdit(&box);
        edit->setLineWrapMode(QTextEdit::WidgetWidth);
        // Breaking anywhere costs each line only its own characters; a text with
        // such a run would be broken inside it anyway.
        edit->setWordWrapMode(wrap);
        edit->setPlainText(text);
        QTextDocument measure;
        measure.setDefaultFont(label->font());
        measure.setDefaultTextOption(edit->document()->defaultTextOption());
        measure.setDocumentMargin(edit->document()->documentMargin());
        measure.setPlainText(text);
        measure.setTextWidth(width - scrollBar);
        height = qMin(maxHeight, qCeil(measure.size().height()) + 2 * edit->frameWidth());
        field = edit;
    } else {
        // A block a line long: how much of the text's start fits a line, a
        // character less to be safe against wider characters further on.
        QTextDocument margins;
        QTextOption option;
        option.setWrapMode(wrap);
        QTextLayout first(text.left(qMin<qsizetype>(text.size(), 4 * width)), label->font());
        first.setTextOption(option);
        first.beginLayout();
        QTextLine line = first.createLine();
        if (line.isValid()) line.setLineWidth(width - scrollBar - 2 * margins.documentMargin() - 2);
        first.endLayout();
        const qsizetype lineLength = qMax(1, (line.isValid() ? line.textLength() : 1) - 1);
        auto* edit = new ChunkedText(text, lineLength, !longRun, &box);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(wrap);
        field = edit;
    }
    field->setObjectName(QStringLiteral("WholeText"));
    field->setProperty("readOnly", true);
    field->setFont(label->font());
    field->setFrameShape(QFrame::NoFrame);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->viewport()->setAutoFillBackground(false);  // on the box's colour, as the label was
    field->setFixedSize(width, height);

    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    label->hide();
    grid->addWidget(field, row, column, rowSpan, columnSpan);
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LocaleChange) DecimalMark = trelvana::DecimalMarkFromUserLocale();
    // A new colour scheme of the system: the design's backgrounds again.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) UseDesignBackgrounds();
    // The frame is known once the window manager has put the window on screen.
    if (event->type() == QEvent::Expose && !keptInside_ && mainForm_ && watched == mainForm_->windowHandle() &&
        mainForm_->windowHandle()->isExposed()) {
        keptInside_ = true;
        KeepInsideScreen(*mainForm_, placedAt_);
    }
    return QObject::eventFilter(watched, event);
}
