#include "Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include "IconPixels.h"
#include "ScreenScale.h"

namespace {

// The window flags of the design's border style and border icons.
Qt::WindowFlags FlagsFromDesign(const QWidget& form) {
    Qt::WindowFlags flags = Qt::Window;
    if (form.property("borderStyle").toString() != QLatin1String("bsSingle")) return flags;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const QString icons = form.property("borderIcons").toString();
    if (icons.contains(QLatin1String("biSystemMenu"))) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.contains(QLatin1String("biMinimize"))) flags |= Qt::WindowMinimizeButtonHint;
    if (icons.contains(QLatin1String("biMaximize"))) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// The atom of `name`; XCB_ATOM_NONE when the server gives none.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The name a taskbar shows for the window: the application title in both
// the ICCCM and the EWMH property (Qt sets neither, so the taskbar falls back
// to the caption).
void SetIconName(QWidget& form, const QString& name) {
    form.setWindowIconText(name);  // _NET_WM_ICON_NAME, through Qt
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr) return;
    const QByteArray latin1 = name.toLatin1();
    xcb_atom_t type = XCB_ATOM_STRING;
    QByteArray bytes = latin1;
    if (QString::fromLatin1(latin1) != name) {  // not Latin-1: as UTF-8, which ICCCM readers know
        type = Atom(connection, "UTF8_STRING");
        if (type == XCB_ATOM_NONE) return;
        bytes = name.toUtf8();
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(form.winId()),
                        XCB_ATOM_WM_ICON_NAME, type, 8, static_cast<uint32_t>(bytes.size()), bytes.constData());
    xcb_flush(connection);
}

// The icon in every size a taskbar or a window switcher asks for (Qt would
// hand on the application icon's one picture, and a dock would scale it up).
// Written once the window exists, in place of Qt's, as one property.
void SetTaskbarIcons(QWidget& form) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr) return;
    const xcb_atom_t icons = Atom(connection, "_NET_WM_ICON");
    if (icons == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(form.winId()), icons,
                        XCB_ATOM_CARDINAL, 32, kTaskbarIconsLength, kTaskbarIcons);
    xcb_flush(connection);
}

// A window that would reach beyond the screen's available area (a large
// scale factor, a small screen) is moved back inside it, its frame included.
// Only an axis that does not fit is moved: the other keeps the placed value,
// which the frame's scaled-back geometry may miss by a pixel.
void KeepInsideScreen(QWidget& form, QPoint placedAt) {
    const QScreen* screen = form.screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = form.frameGeometry();
    if (area.contains(frame)) return;
    const auto axis = [](int placed, int start, int size, int areaStart, int areaSize) {
        if (start >= areaStart && start + size <= areaStart + areaSize) return placed;
        return qMax(areaStart, qMin(start, areaStart + areaSize - size));
    };
    form.move(axis(placedAt.x(), frame.left(), frame.width(), area.left(), area.width()),
              axis(placedAt.y(), frame.top(), frame.height(), area.top(), area.height()));
}

// The frame is known once the window manager has put the window on screen:
// the first exposure checks the placement again, frame included.
class KeepInsideOnceFramed : public QObject {
public:
    KeepInsideOnceFramed(QWidget& form, QPoint placedAt) : QObject(&form), form_(form), placedAt_(placedAt) {
        form.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched == form_.windowHandle() && form_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            KeepInsideScreen(form_, placedAt_);
        }
        return false;
    }

private:
    QWidget& form_;
    const QPoint placedAt_;  // the designed position, in Qt's scaled pixels
};

}  // namespace

void PlaceMainWindow(QWidget& form, const QString& title) {
    const QSize size = form.size();
    // Before the native window exists the flags only need recording: Qt
    // applies them when it creates it. setWindowFlags would re-parent the
    // form and polish every control against the style sheet once more.
    const Qt::WindowFlags flags = FlagsFromDesign(form);
    if (form.testAttribute(Qt::WA_WState_Created)) form.setWindowFlags(flags);
    else if (flags != Qt::Window) form.overrideWindowFlags(flags);
    form.setFixedSize(size);
    const QPoint designed(form.property("left").toInt(), form.property("top").toInt());
    const QPoint placedAt = ScreenScale::Of(*QGuiApplication::primaryScreen()).NearestLogical(designed);
    form.move(placedAt);
    KeepInsideScreen(form, placedAt);
    form.winId();  // the window handle exists from now on
    SetIconName(form, title);
    SetTaskbarIcons(form);
    new KeepInsideOnceFramed(form, placedAt);
}
