#include "TComboBoxEx.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QItemDelegate>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace {

// The drop-down list's entries are 16 pixels high, whatever the font gives.
class EntryDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QItemDelegate::sizeHint(option, index).width(), 16};
    }
};

}  // namespace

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
    // A choice from the list, by mouse or by keyboard, comes after the text
    // has been set to the entry's caption.
    connect(this, &QComboBox::activated, this, &TComboBoxEx::Change);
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
                       [](const QObject* part) { return part->inherits("QComboBoxPrivateContainer"); });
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
    QComboBox::showPopup();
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

void TComboBoxEx::setCurrentText(const QString& text) {
    setCurrentIndex(-1);
    setEditText(text);
}

void TComboBoxEx::setAccessibleName(const QString& name) {
    QComboBox::setAccessibleName(name);
    if (QLineEdit* edit = lineEdit()) edit->setAccessibleName(name);
}
