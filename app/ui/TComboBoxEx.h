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
    // Editable from the start, its text field configured once. The selector
    // must stay editable: making it non-editable and editable again would
    // give it a new, unconfigured text field.
    explicit TComboBoxEx(QWidget* parent = nullptr);

    // The next two hide non-virtual functions of QComboBox and QWidget, so
    // they act only when called through a TComboBoxEx*. That is safe here:
    // their only callers are the code uic generates from the design, which
    // calls them on the declared TComboBoxEx* (not through QObject::
    // setProperty), and the tests; Qt itself never calls them on a combo box.

    // The design's text: shown in the text field with no list entry selected.
    void setCurrentText(const QString& text);

    // On Linux a combo box is announced by its text; the name goes to its
    // text field too, which is what has the focus while the user types.
    void setAccessibleName(const QString& name);

    // The list's entries are 16 pixels high.
    void showPopup() override;

    // The closed list forgets its current entry, which a screen reader would
    // otherwise still read as focused beside the text field.
    void hidePopup() override;

protected:
    void changeEvent(QEvent* event) override;

signals:
    // Once per edit of the text by the user (typing, deleting, cutting,
    // pasting, undoing), with the new text in place; once per choice from
    // the list, after the text reads the chosen entry.
    void Change();

private:
    void ConfigureLineEdit();
    bool ListBuilt() const;

    bool fontForList_ = false;  // a font change the list has yet to get
};
