// Where the main window stands and how the window manager sees it: the
// design's border and buttons, its position in screen pixels, inside the
// screen's available area, and its name in the taskbar.
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QtMath>
#include <xcb/xcb.h>

#include "Application.h"
#include "IconPixels.h"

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

// The name a taskbar shows for the window: the application title in both
// the ICCCM and the EWMH property (Qt sets neither, so the taskbar falls back
// to the caption).
void SetIconName(QWidget& form, const QString& name) {
    form.setWindowIconText(name);  // _NET_WM_ICON_NAME, through Qt
    // Only on X itself: the offscreen platform offers the same interface
    // without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr) return;
    const QByteArray latin1 = name.toLatin1();
    xcb_atom_t type = XCB_ATOM_STRING;
    QByteArray bytes = latin1;
    if (QString::fromLatin1(latin1) != name) {  // not Latin-1: as UTF-8, which ICCCM readers know
        const char utf8Name[] = "UTF8_STRING";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof utf8Name - 1, utf8Name), nullptr);
        if (reply == nullptr) return;
        type = reply->atom;
        free(reply);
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
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr) return;
    const char name[] = "_NET_WM_ICON";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (reply == nullptr) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(form.winId()), reply->atom,
                        XCB_ATOM_CARDINAL, 32, kTaskbarIconsLength, kTaskbarIcons);
    free(reply);
    xcb_flush(connection);
}

}  // namespace

void TApplication::AdoptMainForm(QWidget* form) {
    if (mainForm_) return;
    mainForm_ = form;
    const QSize size = form->size();
    // Before the native window exists the flags only need recording: Qt
    // applies them when it creates it. setWindowFlags would re-parent the
    // form and polish every control against the style sheet once more.
    const Qt::WindowFlags flags = FlagsFromDesign(*form);
    if (form->testAttribute(Qt::WA_WState_Created)) form->setWindowFlags(flags);
    else if (flags != Qt::Window) form->overrideWindowFlags(flags);
    form->setFixedSize(size);
    const QPoint designed(form->property("left").toInt(), form->property("top").toInt());
    placedAt_ = FromScreenPixels(designed, *QGuiApplication::primaryScreen());
    form->move(placedAt_);
    KeepInsideScreen(*form, placedAt_);
    form->winId();  // the window handle exists from now on
    SetIconName(*form, title_);
    SetTaskbarIcons(*form);
    keptInside_ = false;
}

// The design's position is in screen pixels, Qt's in pixels scaled by the
// screen's factor (QT_SCALE_FACTOR, Xft.dpi). Of the two whole positions
// around the exact one, the one that Qt scales back nearest to the design.
QPoint TApplication::FromScreenPixels(QPoint pixels, const QScreen& screen) {
    const qreal factor = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();  // Qt scales about the screen's corner
    const auto axis = [factor](int target, int corner) {
        const qreal exact = corner + (target - corner) / factor;
        const int low = qFloor(exact), high = qCeil(exact);
        const auto miss = [&](int v) { return qAbs(corner + qRound((v - corner) * factor) - target); };
        return miss(low) <= miss(high) ? low : high;
    };
    return {axis(pixels.x(), origin.x()), axis(pixels.y(), origin.y())};
}

// A window that would reach beyond the screen's available area (a large
// scale factor, a small screen) is moved back inside it, its frame included.
// Only an axis that does not fit is moved: the other keeps the placed value,
// which the frame's scaled-back geometry may miss by a pixel.
void TApplication::KeepInsideScreen(QWidget& form, QPoint placedAt) {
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
