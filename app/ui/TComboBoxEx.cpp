#include "TComboBoxEx.h"

#include "ChoiceUndo.h"
#include "QtInternals.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QEvent>
#include <QItemDelegate>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <string>

#include "trelvana/hands.h"

namespace {

// The drop-down list's entries are 16 pixels high, whatever the font gives.
class EntryDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QItemDelegate::sizeHint(option, index).width(), 16};
    }
};

// How a screen reader meets the selector. Qt's own description of a combo box
// gives, on Linux, its text ("cm") as its name and leaves the label to a
// relation, which for a selector without a buddy label names the group box,
// the same for both selectors of a group. This one gives the selector's own
// accessible name, and its text as the value.
class SelectorAccessible : public QAccessibleWidget {
public:
    explicit SelectorAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* combo = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Name) return combo->accessibleName();
        if (t == QAccessible::Value) return combo->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.expandable = true;
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction()}; }

    void doAction(const QString& action) override {
        if (action == showMenuAction()) static_cast<QComboBox*>(widget())->showPopup();
    }
};

QAccessibleInterface* SelectorAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TComboBoxEx") && object && object->isWidgetType())
        return new SelectorAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

}  // namespace

void InstallSelectorAccessibility() {
    QAccessible::removeFactory(SelectorAccessibleFactory);
    QAccessible::installFactory(SelectorAccessibleFactory);
}

TComboBoxEx::TComboBoxEx(QWidget* parent) : QComboBox(parent) {
    // A text field of its own makes the box editable, as setEditable would,
    // without setEditable building the drop-down list's window and view
    // (several per cent of the start-up for three boxes) long before
    // anyone opens it; showPopup builds them.
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    // An edit without a completer gets one on the list's model, tied to all
    // of its signals, only to be dropped again: this one has a bare one.
    QCompleter bare;
    edit->setCompleter(&bare);
    setLineEdit(edit);
    ConfigureLineEdit();
    setInsertPolicy(QComboBox::NoInsert);
    KeepUndoAcrossChoices(*this);
    // A choice from the list, by mouse or by keyboard, comes after the text
    // has been set to the entry's caption.
    connect(this, &QComboBox::activated, this, &TComboBoxEx::Change);
    connect(this, &QComboBox::editTextChanged, this, &TComboBoxEx::FollowText);
}

// The current entry is the one the text equals, byte for byte, so that the
// wheel and the arrow keys step from what the selector shows. A text equal to
// no entry leaves the index alone: setting no entry would clear the text.
void TComboBoxEx::FollowText(const QString& text) {
    const int entry = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0 && entry != currentIndex()) setCurrentIndex(entry);  // the same text: the field is untouched
}

bool TComboBoxEx::ShowsCurrentEntry() const {
    return trelvana::hands::ListEntry(quantity_, currentText().toStdString()).has_value();
}

// The core says where the wheel and the arrows go: from the entry shown, in
// list order, and nowhere over a typed text that is no entry (any entry they
// chose would be a guess, and it would replace what the user typed). A step
// is a choice, as one from the list.
void TComboBoxEx::Step(int steps) {
    const auto to = trelvana::hands::StepUnit(quantity_, currentText().toStdString(), steps);
    if (!to) return;
    const std::string_view text = trelvana::Units(quantity_)[*to].text;
    const int entry = findText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                               Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0) return;
    Choose(entry);
}

void TComboBoxEx::wheelEvent(QWheelEvent* event) {
    if (const int notch = event->angleDelta().y(); notch != 0) Step(notch > 0 ? -1 : 1);
    event->accept();
}

namespace {

trelvana::hands::Key CoreKey(int key) {
    using trelvana::hands::Key;
    switch (key) {
        case Qt::Key_Up: return Key::kUp;
        case Qt::Key_Down: return Key::kDown;
        case Qt::Key_PageUp: return Key::kPageUp;
        case Qt::Key_PageDown: return Key::kPageDown;
        case Qt::Key_Home: return Key::kHome;
        case Qt::Key_End: return Key::kEnd;
        case Qt::Key_F4: return Key::kF4;
        case Qt::Key_Return:
        case Qt::Key_Enter: return Key::kEnter;
        case Qt::Key_Escape: return Key::kEscape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return Key::kTab;
        default: return Key::kOther;
    }
}

trelvana::hands::Modifiers CoreModifiers(Qt::KeyboardModifiers m) {
    return {.alt = m.testFlag(Qt::AltModifier), .ctrl = m.testFlag(Qt::ControlModifier),
            .shift = m.testFlag(Qt::ShiftModifier)};
}

}  // namespace

// The core's map says what a key does; QComboBox's own idea (Alt+Up and
// Alt+PageUp stepping from its current index, which a typed text that is no
// entry does not move) never acts.
void TComboBoxEx::keyPressEvent(QKeyEvent* event) {
    using trelvana::hands::Does;
    const trelvana::hands::Key key = CoreKey(event->key());
    if (key == trelvana::hands::Key::kOther) {
        QComboBox::keyPressEvent(event);
        return;
    }
    const trelvana::hands::KeyAction action =
        trelvana::hands::SelectorKey(key, CoreModifiers(event->modifiers()), false);
    if (action.does == Does::kStep) {
        Step(action.steps);
    } else if (action.does == Does::kOpen) {
        showPopup();
    } else {
        // The text field's (Home, End, Ctrl+Up …), past QComboBox's filter on
        // it; a key the field does not take goes on to the window.
        QLineEdit* edit = lineEdit();
        event->ignore();
        if (edit != nullptr) static_cast<QObject*>(edit)->event(event);
        return;
    }
    event->accept();
}

// Keys in the open list: the same map, the list side of it.
bool TComboBoxEx::ListKey(QKeyEvent* event) {
    using trelvana::hands::Does;
    const trelvana::hands::Key key = CoreKey(event->key());
    if (key == trelvana::hands::Key::kOther) return false;
    const trelvana::hands::KeyAction action =
        trelvana::hands::SelectorKey(key, CoreModifiers(event->modifiers()), true);
    QAbstractItemView* list = view();
    switch (action.does) {
        case Does::kMove: {
            const QModelIndex current = list->currentIndex();
            const std::size_t to = trelvana::hands::MoveHighlight(
                quantity_, current.isValid() ? std::optional<std::size_t>(current.row()) : std::nullopt,
                action.steps);
            const QModelIndex entry = model()->index(static_cast<int>(to), modelColumn(), rootModelIndex());
            list->setCurrentIndex(entry);
            list->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
            return true;
        }
        case Does::kChoose: {
            const QModelIndex current = list->currentIndex();
            hidePopup();
            if (current.isValid()) Choose(current.row());
            return true;
        }
        case Does::kClose:
            hidePopup();
            return true;
        case Does::kLeave:  // Qt's list would keep the key: the focus moves on from here
            hidePopup();
            focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier) && event->key() != Qt::Key_Backtab);
            return true;
        default:
            return false;  // the list's own (or nothing)
    }
}

// A choice: the entry's text in place, then the choice's one change.
void TComboBoxEx::Choose(int entry) {
    setCurrentIndex(entry);
    if (lineEdit()->text() != itemText(entry)) lineEdit()->setText(itemText(entry));
    emit activated(entry);
}

void TComboBoxEx::ConfigureLineEdit() {
    QLineEdit* edit = lineEdit();
    setCompleter(nullptr);
    edit->setMaxLength(std::numeric_limits<int>::max());
    // textEdited is the user's own edits only; programmatic changes of the
    // text (a choice from the list) are reported through activated.
    connect(edit, &QLineEdit::textEdited, this, &TComboBoxEx::Change);
    // QComboBox would pick a case-insensitively matching entry when editing
    // finishes, turning a typed "MM" (metres) into "mm".
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
}

bool TComboBoxEx::ListBuilt() const {
    const QObjectList& parts = children();
    return std::any_of(parts.begin(), parts.end(),
                       [](const QObject* part) { return part->inherits(qt_internals::kComboListContainer); });
}

void TComboBoxEx::changeEvent(QEvent* event) {
    // QComboBox passes a new font on to its list, building the list (window,
    // view, layout of the entries) to do so: the style sheet's font would
    // build it for every box at start-up. A list not built yet gets the
    // font when showPopup builds it.
    if (event->type() == QEvent::FontChange && !ListBuilt()) {
        fontForList_ = true;
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void TComboBoxEx::showPopup() {
    // view() builds the list on first use; its entries get their height here.
    if (dynamic_cast<EntryDelegate*>(itemDelegate()) == nullptr) setItemDelegate(new EntryDelegate(this));
    if (fontForList_) {
        fontForList_ = false;
        QEvent change(QEvent::FontChange);
        QComboBox::changeEvent(&change);
    }
    view()->installEventFilter(this);  // again is no second filter
    QComboBox::showPopup();
    // It opens on the entry the text reads; over a text that is no entry, on none.
    const auto entry = trelvana::hands::ListEntry(quantity_, currentText().toStdString());
    const int row = entry ? findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    if (row >= 0) {
        view()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
    } else if (QItemSelectionModel* selection = view()->selectionModel()) {
        selection->clear();
    }
}

bool TComboBoxEx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == view() && view()->isVisible() &&
        ListKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void TComboBoxEx::hidePopup() {
    QComboBox::hidePopup();
    // Later: a choice by keyboard reads the entry from the list after the
    // list is hidden. showPopup() sets it again from the selector's index.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QItemSelectionModel* selection = view()->selectionModel(); selection && !view()->isVisible())
                selection->clearCurrentIndex();
        },
        Qt::QueuedConnection);
}

void TComboBoxEx::setAccessibleName(const QString& name) {
    QComboBox::setAccessibleName(name);
    if (QLineEdit* edit = lineEdit()) edit->setAccessibleName(name);
}
