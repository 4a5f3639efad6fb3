#include "TComboBoxEx.h"

#include <QAbstractItemView>
#include <QItemDelegate>
#include <QItemSelectionModel>
#include <QLineEdit>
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
    setEditable(true);
    ConfigureLineEdit();
    setItemDelegate(new EntryDelegate(this));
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
