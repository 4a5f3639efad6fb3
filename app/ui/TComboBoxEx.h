// The unit selector: a drop-down list with an editable text.
#pragma once

#include <QComboBox>

// Its text is exactly what the user typed or chose: no completion (a typed
// "m" must stay "m", not become "mm"), no new list entries on Enter, no
// length limit, and no silent switch to a list entry that matches the typed
// text case-insensitively when editing ends.
class TComboBoxEx : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBoxEx(QWidget* parent = nullptr);

    // QComboBox re-creates its line edit when made editable again: the
    // design sets `editable`, so the text field is configured here as well.
    void setEditable(bool editable);

    // The design's text: shown in the text field with no list entry selected.
    void setCurrentText(const QString& text);

    // On Linux a combo box is announced by its text; the name goes to its
    // text field too, which is what has the focus while the user types.
    void setAccessibleName(const QString& name);

signals:
    // Once per edit of the text by the user (typing, deleting, cutting,
    // pasting, undoing), with the new text in place; once per choice from
    // the list, after the text reads the chosen entry.
    void Change();

private:
    void ConfigureLineEdit();
};
