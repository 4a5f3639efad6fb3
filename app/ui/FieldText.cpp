#include "FieldText.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>
#include <utility>

QString FirstLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || text[i] == u'\r') return text.left(i);
    return text;
}

std::pair<int, int> RunAt(const QString& text, int position) {
    const int size = static_cast<int>(text.size());
    if (size == 0) return {0, 0};
    int at = qBound(0, position, size - 1);
    if (position > 0 && (position >= size || (text[at] == u' ' && text[position - 1] != u' '))) at = position - 1;
    const bool space = text[at] == u' ';
    int start = at, end = at + 1;
    while (start > 0 && (text[start - 1] == u' ') == space) --start;
    while (end < size && (text[end] == u' ') == space) ++end;
    return {start, end - start};
}

namespace {

// A line edit cannot show a line break, and a number copied from a
// spreadsheet comes with one: of an inserted text only its first line stays.
// The validator sees the whole new text with the caret after the insertion;
// what was inserted is found against the text as it stood before.
class FirstLineOnly : public QValidator {
public:
    explicit FirstLineOnly(QLineEdit& field) : QValidator(&field), before_(field.text()) {
        connect(&field, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }

    State validate(QString& text, int& caret) const override {
        if (FirstLine(text).size() == text.size()) return Acceptable;
        const qsizetype tail = text.size() - caret;
        if (caret < 0 || tail < 0 || tail > before_.size() || !before_.endsWith(QStringView(text).mid(caret))) {
            text = FirstLine(text);  // not an insertion at the caret: keep the first line of all
            caret = static_cast<int>(text.size());
            return Acceptable;
        }
        // The insertion starts where the new text first differs from the old
        // one, which never holds a line break itself.
        const qsizetype room = qMin<qsizetype>(caret, before_.size() - tail);
        qsizetype start = 0;
        while (start < room && text[start] == before_[start]) ++start;
        const QString inserted = FirstLine(text.mid(start, caret - start));
        const QString kept = text.left(start) + inserted + text.mid(caret);
        // Nothing left to insert: refused, the field undoes the paste and
        // reports no change.
        if (kept == before_) return Invalid;
        text = kept;
        caret = static_cast<int>(start + inserted.size());
        return Acceptable;
    }

private:
    QString before_;
};

// QLineEdit takes ".", "," and "-" as word breaks: a double-click would select
// part of a number. Qt's own handling runs first (it also arms the triple
// click), then the selection is widened to the whole run.
class WholeRunOnDoubleClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        auto* field = qobject_cast<QLineEdit*>(watched);
        auto* click = static_cast<QMouseEvent*>(event);
        if (field == nullptr || click->button() != Qt::LeftButton) return false;
        static_cast<QObject*>(field)->event(event);
        if (field->echoMode() != QLineEdit::Normal) return true;
        const auto [start, length] = RunAt(field->text(), field->cursorPositionAt(click->position().toPoint()));
        field->setSelection(start, length);
        return true;
    }
};

}  // namespace

void KeepNumbersWhole(QLineEdit& field) {
    field.setValidator(new FirstLineOnly(field));
    field.installEventFilter(new WholeRunOnDoubleClick(&field));
}
