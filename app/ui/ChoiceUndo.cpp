#include "ChoiceUndo.h"

#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <optional>

#include "QtInternals.h"
#include "trelvana/hands.h"

namespace {

// The history is read, and written again after a choice, through the
// field's own undo and redo with its signals (and those of the control
// inside it, which would repaint and tell a screen reader of every step)
// held back: the text the user sees does not change.
class ChoiceUndo : public QObject {
public:
    explicit ChoiceUndo(QComboBox& selector) : QObject(&selector), selector_(selector) {
        selector.installEventFilter(this);
        selector.lineEdit()->installEventFilter(this);
        connect(selector.lineEdit(), &QLineEdit::textChanged, this, [this] { ++changes_; });
        connect(&selector, &QComboBox::activated, this, &ChoiceUndo::AfterChoice);
    }

protected:
    // Whatever may choose an entry reaches the selector or its field first as
    // one of these, or opens the list (its window is shown): read the history
    // while it is still there. Key presses themselves may be taken by an
    // earlier filter; the shortcut check before each one comes here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ChildPolished:  // built (ChildAdded comes while it is not yet)
                if (QObject* child = static_cast<QChildEvent*>(event)->child();
                    watched == &selector_ && child->inherits(qt_internals::kComboListContainer))
                    child->installEventFilter(this);
                break;
            case QEvent::Show:
            case QEvent::Wheel:
            case QEvent::MouseButtonPress:
                Read();
                break;
            case QEvent::ShortcutOverride:  // before every key press, which may not come here
                switch (static_cast<QKeyEvent*>(event)->key()) {
                    case Qt::Key_Up:
                    case Qt::Key_Down:
                    case Qt::Key_PageUp:
                    case Qt::Key_PageDown:
                    case Qt::Key_Home:
                    case Qt::Key_End:
                    case Qt::Key_F4:
                    case Qt::Key_Space:
                        Read();
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    // Holds back the signals of the field and of its control.
    struct Quiet {
        explicit Quiet(QLineEdit& field) : field_(field) {
            for (QObject* child : field.children())
                if (child->inherits(qt_internals::kLineControl)) control_.emplace(child);
        }
        QSignalBlocker field_;
        std::optional<QSignalBlocker> control_;
    };

    // The field's texts from its oldest undo state to the current one.
    void Read() {
        if (states_ && readAt_ == changes_) return;  // nothing has changed since
        QLineEdit& field = *selector_.lineEdit();
        const Quiet quiet(field);
        const int cursor = field.cursorPosition(), start = field.selectionStart(), length = field.selectionLength();
        QStringList states{field.text()};
        int undone = 0;
        for (; field.isUndoAvailable() && undone < kMostSteps; ++undone) {
            field.undo();
            states.prepend(field.text());
        }
        for (int i = 0; i < undone; ++i) field.redo();
        if (length > 0) field.setSelection(start, length);
        else if (field.cursorPosition() != cursor) field.setCursorPosition(cursor);
        states_ = states;
        readAt_ = changes_;
    }

    // The choice has replaced the text (at most one change) and emptied the
    // history: the states again, then the choice, each one undo step.
    void AfterChoice() {
        if (!states_ || changes_ - readAt_ > 1) return;  // the history was never read: Qt's behaviour
        QLineEdit& field = *selector_.lineEdit();
        const QString chosen = field.text();
        QStringList states = *states_;
        if (trelvana::hands::ChoiceIsStep(states.last().toStdString(), chosen.toStdString())) states << chosen;
        {
            const Quiet quiet(field);
            field.setText(states.first());
            for (qsizetype i = 1; i < states.size(); ++i) {
                // A step of its own: a move of the caret (or clearing an
                // empty field) ends the one before.
                if (field.text().isEmpty()) field.clear();
                else field.setCursorPosition(field.cursorPosition() == 0 ? int(field.text().size()) : 0);
                field.selectAll();
                field.insert(states[i]);
            }
        }
        states_ = states;
        readAt_ = changes_;
    }

    static constexpr int kMostSteps = 1000;  // a bound on the steps kept

    QComboBox& selector_;
    std::optional<QStringList> states_;
    int readAt_ = 0;   // changes_ when states_ was read
    int changes_ = 0;  // changes of the text seen (signals held back do not count)
};

}  // namespace

void KeepUndoAcrossChoices(QComboBox& selector) { new ChoiceUndo(selector); }
