// A unit chosen in a selector (from its list, by the wheel or by an arrow
// key) is one undo step of the selector's text field, after the typed ones.
// QComboBox puts the chosen entry's text in with QLineEdit::setText, which
// forgets the field's whole undo history.
#pragma once

class QComboBox;

// From now on each choice of `selector` (each activated signal) keeps the
// undo history its text field had, and adds the choice to it as one step:
// typed "mm", chosen "cm", then Ctrl+Z gives "mm" and Ctrl+Shift+Z "cm". A
// choice of the entry already shown adds no step. Undo and redo are edits
// like any other (textEdited). The selector must be editable; call this
// before connecting anything to activated that should see the history.
void KeepUndoAcrossChoices(QComboBox& selector);
