// The display, before the window exists: a start-up that finds no usable
// display ends with one line a desktop user understands, and an X server's
// own resolution counts where no Xft.dpi resource says otherwise.
#pragma once

#include <string>
#include <vector>

// The line for standard error when no display can be opened: what was tried
// (QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY as they are set) and that a
// graphical session is needed.
std::string NoDisplayMessage();

// The line for standard error when Qt has no platform plug-in of the names
// in `missing` (each as QT_QPA_PLATFORM names it); `installed` lists those it
// has, as Qt gives them ("" when unknown). With QT_QPA_PLATFORM=wayland:
//   Trelvana: cannot open a window: Qt's platform plug-in "wayland" is not
//   installed (tried QT_QPA_PLATFORM=wayland); installed: xcb, offscreen.
// (one line)
std::string MissingPluginMessage(const std::vector<std::string>& missing, const std::string& installed);

// From here until EndStartup(), Qt's messages are held back; a fatal one
// ends the process with status 1 instead of an abort and a core dump, after
// MissingPluginMessage() when Qt had no plug-in of the platform asked for,
// NoDisplayMessage() otherwise.
void BeginStartup();

// Passes the held-back messages on and gives Qt its usual handler back.
void EndStartup();

// Qt scales only by Xft.dpi. An X server started at, say, 120 dpi without
// that resource is given the same scaling, through QT_FONT_DPI, unless the
// user chose a resolution or per-screen factors already.
void FollowXServerResolution();
