// Where the main window stands and how the window manager sees it.
#pragma once

class QString;
class QWidget;

// Gives `form` the design's border and buttons (its `borderStyle` and
// `borderIcons` properties) and its present size for good, puts it at the
// design's position (`left` and `top`, in screen pixels on the primary
// screen) moved inside the screen's available area, there again with its
// frame once the window manager has framed it, and names it `title` in the
// taskbar with the icon in every size. Creates the native window.
void PlaceMainWindow(QWidget& form, const QString& title);
