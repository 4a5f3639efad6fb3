// Names inside Qt, not part of its API, that the window relies on. Checked
// against Qt 6.4.2 (Debian 12); the window test qtsInternalNamesStillMatch
// fails when a Qt version no longer has them.
#pragma once

namespace qt_internals {

// The Qt version these names were checked against.
inline constexpr char kCheckedAgainst[] = "6.4.2";

// The class of a combo box's drop-down list window, a child of the combo box
// once the list has been built.
inline constexpr char kComboListContainer[] = "QComboBoxPrivateContainer";

// The object name of the QLabel in which QMessageBox shows its text.
inline constexpr char kMessageBoxLabel[] = "qt_msgbox_label";

}  // namespace qt_internals
