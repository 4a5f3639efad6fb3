// The unit selector: a drop-down list with an editable text.
#pragma once

#include <QComboBox>

#include "trelvana/units.h"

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

    // On Linux a combo box is announced by its text; the name goes to its
    // text field too, which has the focus while the user types. It hides
    // QWidget's non-virtual function: it acts only through a TComboBoxEx*,
    // as uic's code from the design calls it (never through setProperty,
    // and Qt itself never calls it on a combo box).
    void setAccessibleName(const QString& name);

    // The quantity whose unit table the list holds, in the table's order:
    // the wheel, the arrow keys and the opened list follow the core's rules
    // for it (trelvana/hands.h). Lengths until set.
    void SetQuantity(trelvana::Quantity quantity) { quantity_ = quantity; }

    // Whether the text is a list entry's: the wheel, the arrow keys and the
    // opened list step from that entry. A text equal to no entry (typed by
    // the user) has no place in the list to step from.
    bool ShowsCurrentEntry() const;

    // The list's entries are 16 pixels high.
    void showPopup() override;

    // The closed list forgets its current entry, which a screen reader would
    // otherwise still read as focused beside the text field.
    void hidePopup() override;

protected:
    // Keys in the open list by the core's map: Tab and Shift+Tab among them
    // close it and move on to the next or previous control, as from the
    // closed selector (the list itself would keep them and stay open).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // Once per edit of the text by the user (typing, deleting, cutting,
    // pasting, undoing), with the new text in place; once per choice from
    // the list, after the text reads the chosen entry.
    void Change();

private:
    void ConfigureLineEdit();
    void FollowText(const QString& text);
    bool ListBuilt() const;
    void Step(int steps);
    void Choose(int entry);
    bool ListKey(QKeyEvent* event);

    bool fontForList_ = false;  // a font change the list has yet to get
    trelvana::Quantity quantity_ = trelvana::Quantity::kLength;
};

// How a screen reader meets every selector: its own accessible name, its
// text as the value, editable and expandable. Before the first selector is
// made; Qt asks the factory installed last first. Idempotent.
void InstallSelectorAccessibility();
