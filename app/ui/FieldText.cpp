#include "FieldText.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>
#include <optional>
#include <utility>

#include "trelvana/hands.h"

namespace {

std::u16string_view View(const QString& text) {
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

}  // namespace

QString FirstLine(const QString& text) {
    const std::u16string_view first = trelvana::hands::FirstLine(View(text));
    return text.left(static_cast<qsizetype>(first.size()));
}

namespace {

// A line edit cannot show a line break, and a number copied from a
// spreadsheet comes with one: of an inserted text only its first line stays.
// The validator sees the whole new text with the caret after the insertion;
// what was inserted is found against the text as it stood before.
// A text that the validator changes makes QLineEdit forget its whole undo
// history, so an insertion with a line break is refused instead (QLineEdit
// takes it back and keeps its history) and its first line inserted anew,
// as an edit of its own, once QLineEdit has finished with the event.
class FirstLineOnly : public QValidator {
public:
    explicit FirstLineOnly(QLineEdit& field) : QValidator(&field), field_(field), before_(field.text()) {
        connect(&field, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }

    // Makes the insertion a refused one stands for. Called after each event
    // that can insert text; a way in that no event shows (a call of paste())
    // is served from the event loop.
    void InsertPending() {
        if (!pending_) return;
        const Pending p = *pending_;
        pending_.reset();
        if (field_.text() != p.base) return;  // the text has changed since: the place is gone
        // The undo steps are those of the same insertion without a line break.
        if (p.replaced > 0) field_.setSelection(p.start, p.replaced);
        else field_.setCursorPosition(p.start);
        field_.insert(p.text);
    }

    State validate(QString& text, int& caret) const override {
        if (FirstLine(text).size() == text.size()) return Acceptable;
        const qsizetype tail = text.size() - caret;
        // A text set by the program (or through a screen reader) has no undo
        // history to keep (setText clears it), and QLineEdit would keep a
        // refused one as it is: keep its first line instead.
        if (!field_.isUndoAvailable() || caret < 0 || tail < 0 || tail > before_.size() ||
            !before_.endsWith(QStringView(text).mid(caret))) {
            text = FirstLine(text);  // not an insertion at the caret: keep the first line of all
            caret = static_cast<int>(text.size());
            return Acceptable;
        }
        // The insertion starts where the new text first differs from the old
        // one, which never holds a line break itself.
        const qsizetype room = qMin<qsizetype>(caret, before_.size() - tail);
        qsizetype start = 0;
        while (start < room && text[start] == before_[start]) ++start;
        const qsizetype replacedEnd = before_.size() - tail;
        const auto edited =
            trelvana::hands::Insert(View(before_), static_cast<std::size_t>(start),
                                    static_cast<std::size_t>(replacedEnd), View(text.mid(start, caret - start)));
        // Nothing left to insert: refused, the field undoes the paste and
        // reports no change.
        if (!edited) return Invalid;
        const QString inserted =
            QString::fromUtf16(edited->text.data() + start, static_cast<qsizetype>(edited->caret) - start);
        if (edited->text.size() == static_cast<std::size_t>(before_.size()) && View(before_) == edited->text)
            return Invalid;
        pending_ = Pending{before_, static_cast<int>(start), static_cast<int>(replacedEnd - start), inserted};
        auto* self = const_cast<FirstLineOnly*>(this);
        QMetaObject::invokeMethod(
            self, [self] { self->InsertPending(); }, Qt::QueuedConnection);
        return Invalid;
    }

private:
    struct Pending {
        QString base;  // the text the insertion was made into
        int start;
        int replaced;  // characters of base it replaced
        QString text;  // what stays of it
    };

    QLineEdit& field_;
    QString before_;
    mutable std::optional<Pending> pending_;
};

// Lets the field (or the selector that passes its keys on to it) handle an
// event that may insert text, then makes the insertion the validator held
// back. Other events pass untouched.
class InsertsAfterEvent : public QObject {
public:
    InsertsAfterEvent(FirstLineOnly& validator, QObject* parent) : QObject(parent), validator_(validator) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonRelease:
            case QEvent::Drop:
            case QEvent::ContextMenu:
            case QEvent::InputMethod:
                break;
            default:
                return false;
        }
        // Handled here, so not again by the receiver; an event it does not
        // take still goes on to the parent, as the accepted flag says.
        if (!watched->event(event)) event->ignore();
        validator_.InsertPending();
        return true;
    }

private:
    FirstLineOnly& validator_;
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
        const int at = field->cursorPositionAt(click->position().toPoint());
        const trelvana::hands::TextRun run = trelvana::hands::RunAt(View(field->text()), static_cast<std::size_t>(at));
        field->setSelection(static_cast<int>(run.start), static_cast<int>(run.length));
        return true;
    }
};

}  // namespace

void KeepNumbersWhole(QLineEdit& field) {
    auto* validator = new FirstLineOnly(field);
    field.setValidator(validator);
    field.installEventFilter(new InsertsAfterEvent(*validator, &field));
    if (auto* selector = qobject_cast<QComboBox*>(field.parentWidget()))
        selector->installEventFilter(new InsertsAfterEvent(*validator, &field));
    field.installEventFilter(new WholeRunOnDoubleClick(&field));
}
