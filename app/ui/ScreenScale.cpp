/*
 * Converts points between Qt's scaled pixels and the screen's own, one axis at a time and with one
 * rounding rule for both directions, and fetches the X connection.
 */
#include "ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>
#include <xcb/xcb.h>

namespace {

int ToScreenAxis(int logical, int corner, qreal factor) { return corner + qRound((logical - corner) * factor); }

}  // namespace

ScreenScale ScreenScale::Of(const QScreen& screen) { return {screen.geometry().topLeft(), screen.devicePixelRatio()}; }

QPoint ScreenScale::ToScreen(QPoint logical) const {
    return {ToScreenAxis(logical.x(), corner.x(), factor), ToScreenAxis(logical.y(), corner.y(), factor)};
}

QPoint ScreenScale::NearestLogical(QPoint pixel) const {
    const auto axis = [this](int target, int start) {
        const qreal exact = start + (target - start) / factor;
        const int low = qFloor(exact), high = qCeil(exact);
        // Both candidates go back through ToScreenAxis, so its rounding decides. At 1.25x from
        // corner 100, pixel 203 lies at 182.4: 182 maps to 203 and 183 to 204, so 182 is taken.
        const auto miss = [&](int v) { return qAbs(ToScreenAxis(v, start, factor) - target); };
        return miss(low) <= miss(high) ? low : high;
    };
    return {axis(pixel.x(), corner.x()), axis(pixel.y(), corner.y())};
}

xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
