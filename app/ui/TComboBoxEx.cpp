#include "TComboBoxEx.h"

#include <QLineEdit>
#include <limits>

TComboBoxEx::TComboBoxEx(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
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

void TComboBoxEx::setCurrentText(const QString& text) {
    setCurrentIndex(-1);
    setEditText(text);
}

void TComboBoxEx::setAccessibleName(const QString& name) {
    QComboBox::setAccessibleName(name);
    if (QLineEdit* edit = lineEdit()) edit->setAccessibleName(name);
}
