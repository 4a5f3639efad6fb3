// How the window's text fields treat whole numbers: a double-click selects a
// whole run without spaces (".", ",", "-" and "E" do not break it), and a
// pasted or dropped text keeps only what stands before its first line break.
#pragma once

#include <QString>
#include <utility>

class QLineEdit;

// What stands before the first CR or LF of `text` (all of it without one).
//   "12\n" -> "12"; "3,5\r\n4" -> "3,5"; "\n7" -> ""
QString FirstLine(const QString& text);

// The run of `text` around the character at `position` (or before it, at the
// end or when the character there is a space but the one before is not): a
// run of non-spaces, or of spaces. Returns {start, length}.
//   "6.79445970968746E-7", 4 -> {0, 19}; "1 2.5", 3 -> {2, 3}
std::pair<int, int> RunAt(const QString& text, int position);

// Gives `field` both rules. The field must live as long as it has them.
void KeepNumbersWhole(QLineEdit& field);
