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

// The class of the object inside a QLineEdit that holds its text and undo
// history, a child of the line edit (ChoiceUndo.cpp).
inline constexpr char kLineControl[] = "QWidgetLineControl";

// Behaviour of Qt's accessibility that ScreenPixels.cpp relies on, beyond
// its documented API; checked against the same version.
//  - Qt asks the factory installed last first, and a factory may ask
//    QAccessible::queryAccessibleInterface for the object it is asked about:
//    Qt builds and caches that interface and then caches the factory's too.
//  - The cache keeps both interfaces of the object and hands out the one
//    inserted last; when the object is destroyed it deletes both, and a
//    deletion of an id that is gone does nothing.
//    Window tests accessibleInterfacesAreInScreenPixels and
//    accessibleInterfacesGoWithTheirWidget (also under the asan-gui build).
//  - When the cache itself goes at exit, with the window still open, it
//    deletes the interfaces in the order of its table and asks each for its
//    object() first, possibly after deleting the one it wraps.
//    gui.a11y_exit (under asan-gui: a use after free or a leak fails it).
//  - QAccessibleWidget::rect() and QAccessibleLineEdit::characterRect() are
//    Qt's global coordinates taken through QWindow::mapToGlobal; Qt's own
//    childAt compares the children's rect() with the point as given.
//    Window test accessibleControlsAreFoundWhereTheySayTheyAre at 1x and,
//    as gui.window.accessibility.scaled, at 1.5x.
//  - Qt's AT-SPI bridge passes rect() and characterRect() on unconverted and
//    hands offsetAtPoint() and childAt() the caller's screen pixels. Should a
//    later Qt convert them itself, they would be scaled twice: the X test
//    x11.screen_reader (a11y_extents.py) fails at every scale but 1x.

}  // namespace qt_internals
