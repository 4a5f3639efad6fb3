// How the window's text fields treat whole numbers: a double-click selects a
// whole run without spaces, and an inserted text keeps only its first line.
// The rules are the core's (trelvana/hands.h), the same as the page's; this
// binds the field's events to them.
#pragma once

#include <QString>

class QLineEdit;

// trelvana::hands::FirstLine on a QString.
//   "12\n" -> "12"; "3,5\r\n4" -> "3,5"; "\n7" -> ""
QString FirstLine(const QString& text);

// Gives `field` both rules. The field must live as long as it has them.
void KeepNumbersWhole(QLineEdit& field);
