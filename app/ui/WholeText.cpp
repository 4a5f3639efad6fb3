#include "WholeText.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtMath>

#include "trelvana/shell.h"
#include "QtInternals.h"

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

}  // namespace

ChunkedText::ChunkedText(const QString& text, qsizetype lineLength, bool atBlanks, QWidget* parent)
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

QMimeData* ChunkedText::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    const qsizetype from = Original(cursor.selectionStart()), to = Original(cursor.selectionEnd());
    data->setText(text_.mid(from, to - from));
    return data;
}

qsizetype ChunkedText::Original(int position) const {
    const QTextBlock block = document()->findBlock(position);
    const int number = block.isValid() ? block.blockNumber() : int(starts_.size()) - 1;
    return qMin(text_.size(), starts_[size_t(qBound(0, number, int(starts_.size()) - 1))] +
                                  (position - (block.isValid() ? block.position() : position)));
}

// QMessageBox wraps only at blanks and cuts what still does not fit. A text
// with a longer unbroken run, or too long for half the screen, goes into a
// read-only field instead that wraps anywhere and scrolls.
void ShowWholeText(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QLatin1String(qt_internals::kMessageBoxLabel));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (label == nullptr || grid == nullptr || grid->indexOf(label) < 0) return;
    const QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const int width = trelvana::shell::BoxTextWidth(area.width());
    const int maxHeight = area.height() / 2;
    const QFontMetrics metrics(label->font());
    // Qt lays out a run without a break opportunity at some cost per line
    // for all of the run after it (it first tries to end the line at the
    // run's end): 40 s for a pasted 300,000-digit number. A run too wide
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
