#include "FieldText.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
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
// the place it was made at is the selection (or caret) the field had just
// before, which the field reports as it changes: nothing is guessed from
// the texts, which may share a start or an end with what was inserted.
// A text that the validator changes makes QLineEdit forget its whole undo
// history, so an insertion with a line break is refused instead (QLineEdit
// takes it back and keeps its history) and its first line inserted anew,
// as an edit of its own, once QLineEdit has finished with the event.
class FirstLineOnly : public QValidator {
public:
    explicit FirstLineOnly(QLineEdit& field) : QValidator(&field), field_(field), before_(field.text()) {
        connect(&field, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
        connect(&field, &QLineEdit::selectionChanged, this, &FirstLineOnly::FollowPlace);
        connect(&field, &QLineEdit::cursorPositionChanged, this, &FirstLineOnly::FollowPlace);
        FollowPlace();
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
        // The insertion went in over [from_, to_) of the text before, and the
        // caret stands after it; a text that this does not explain was set
        // by the program (or through a screen reader: setText clears the
        // undo history) and keeps its first line as it is.
        const qsizetype kept = before_.size() - to_;
        const qsizetype insertedSize = text.size() - from_ - kept;
        const bool explained = field_.isUndoAvailable() && insertedSize >= 0 && caret == from_ + insertedSize &&
                               QStringView(text).left(from_) == QStringView(before_).left(from_) &&
                               QStringView(text).right(kept) == QStringView(before_).right(kept);
        if (!explained) {
            text = FirstLine(text);
            caret = static_cast<int>(text.size());
            return Acceptable;
        }
        const auto edited = trelvana::hands::Insert(View(before_), static_cast<std::size_t>(from_),
                                                    static_cast<std::size_t>(to_), View(text.mid(from_, insertedSize)));
        // Nothing left to insert: refused, the field undoes the paste and
        // reports no change.
        if (!edited) return Invalid;
        const QString inserted =
            QString::fromUtf16(edited->text.data() + from_, static_cast<qsizetype>(edited->caret) - from_);
        pending_ = Pending{before_, from_, to_ - from_, inserted};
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

    // The selection, or the caret when there is none, as the field stands.
    void FollowPlace() {
        if (field_.hasSelectedText()) {
            from_ = field_.selectionStart();
            to_ = field_.selectionEnd();
        } else {
            from_ = to_ = field_.cursorPosition();
        }
    }

    QLineEdit& field_;
    QString before_;
    int from_ = 0, to_ = 0;  // where the next insertion goes in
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

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y as the core maps them, whatever the
// desktop's own key bindings say (Ctrl+Y is no redo on every one).
// Watches the field, and the selector that passes its keys on to it.
class HistoryKeys : public QObject {
public:
    explicit HistoryKeys(QLineEdit& field) : QObject(&field), field_(field) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* field = &field_;
        if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
        const Qt::KeyboardModifiers m = key->modifiers();
        const auto does = trelvana::hands::HistoryKeyOf(
            static_cast<char>('a' + (key->key() - Qt::Key_A)),
            {.alt = m.testFlag(Qt::AltModifier), .ctrl = m.testFlag(Qt::ControlModifier),
             .shift = m.testFlag(Qt::ShiftModifier)});
        if (does == trelvana::hands::HistoryKey::kNone) return false;
        event->accept();
        if (event->type() == QEvent::ShortcutOverride) return true;  // the key comes to the field
        if (field->isReadOnly()) return true;
        if (does == trelvana::hands::HistoryKey::kUndo) field->undo();
        else field->redo();
        return true;
    }

private:
    QLineEdit& field_;
};

}  // namespace

void KeepNumbersWhole(QLineEdit& field) {
    auto* validator = new FirstLineOnly(field);
    field.setValidator(validator);
    field.installEventFilter(new InsertsAfterEvent(*validator, &field));
    if (auto* selector = qobject_cast<QComboBox*>(field.parentWidget()))
        selector->installEventFilter(new InsertsAfterEvent(*validator, &field));
    field.installEventFilter(new WholeRunOnDoubleClick(&field));
    auto* history = new HistoryKeys(field);
    field.installEventFilter(history);
    if (auto* selector = qobject_cast<QComboBox*>(field.parentWidget())) selector->installEventFilter(history);
}
