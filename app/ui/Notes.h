// The core's notes beside the inputs (trelvana/notes.h), shown on the window
// without a box and without touching a text: a selector's text that is no
// unit in the warning colour, with the warning as its tooltip and accessible
// description; the result with its unit as the result field's accessible
// description, and a result kept from earlier inputs in the kept colour,
// with that description, which says so, as its tooltip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trelvana/notes.h"

class QLineEdit;
class TComboBoxEx;

// The selector's mark for its warning (empty: none). Changes nothing when the
// mark is already so, so typing costs nothing more.
void ShowUnitWarning(TComboBoxEx& selector, const std::string& warning);

// After a recalculation: `written` the new result text in the unit
// `unitText`, or nothing when the field keeps its text (then `kept`).
void ShowResult(QLineEdit& result, std::optional<std::string_view> written, std::string_view unitText, bool kept);
