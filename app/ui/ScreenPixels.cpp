#include "ScreenPixels.h"

#include "ScreenScale.h"

#include <QColor>
#include <QList>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtMath>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace {

// Where a window's client area is, in both kinds of pixels, and the factor
// between them.
struct WindowPixels {
    QPoint logical;  // Qt's global coordinates of the top-left corner
    QRect screen;    // the client area in screen pixels
    QSize logicalSize;
    qreal factor = 1;
};

// The client area as the X server has it. Qt keeps the window's position in
// its own coordinates, rounded: at 2x a window at an odd screen pixel is half
// a logical pixel away from where Qt scales it back to, and at 1.25x its
// height of 409 logical pixels is 511 screen pixels, not 511.25 rounded up.
std::optional<QRect> XClientArea(const QWindow& window) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (geometry == nullptr) return std::nullopt;
    const xcb_window_t root = geometry->root;
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (at == nullptr) return std::nullopt;
    const QPoint origin(at->dst_x, at->dst_y);
    std::free(at);
    return QRect(origin, size);
}

WindowPixels PixelsOf(const QWidget& widget) {
    const QWindow* window = widget.window()->windowHandle();
    if (window == nullptr || window->handle() == nullptr) return {};  // not on any screen yet
    WindowPixels pixels;
    pixels.factor = window->devicePixelRatio();
    pixels.logical = window->mapToGlobal(QPoint(0, 0));
    pixels.logicalSize = window->size();
    if (const std::optional<QRect> area = XClientArea(*window)) {
        pixels.screen = *area;
    } else {
        // Off X: where Qt draws it.
        const ScreenScale scale{window->screen() ? window->screen()->geometry().topLeft() : QPoint(), pixels.factor};
        pixels.screen = QRect(scale.ToScreen(pixels.logical), (QSizeF(pixels.logicalSize) * pixels.factor).toSize());
    }
    return pixels;
}

// Factors such as 1.1 are not exact in binary: a product a hair above a whole
// number must not round outward by a pixel.
constexpr qreal kSlack = 1e-6;

}  // namespace

QRect ToScreenPixels(const QRect& logical, const QWidget& widget) {
    if (logical.isNull()) return logical;
    const WindowPixels pixels = PixelsOf(widget);
    if (pixels.screen.isNull()) return logical;
    // An edge inside the client area stays inside it: what rounds outward
    // beyond its last pixel is the window's own edge.
    const auto low = [&](int v, int corner, int screen) {
        return screen + qFloor((v - corner) * pixels.factor + kSlack);
    };
    const auto high = [&](int v, int corner, int screen, int logicalEnd, int screenEnd) {
        const int edge = screen + qCeil((v - corner) * pixels.factor - kSlack);
        return v - corner <= logicalEnd ? qMin(edge, screen + screenEnd) : edge;
    };
    const QPoint corner = pixels.logical, screen = pixels.screen.topLeft();
    const int left = low(logical.x(), corner.x(), screen.x());
    const int top = low(logical.y(), corner.y(), screen.y());
    const int right =
        high(logical.x() + logical.width(), corner.x(), screen.x(), pixels.logicalSize.width(), pixels.screen.width());
    const int bottom = high(logical.y() + logical.height(), corner.y(), screen.y(), pixels.logicalSize.height(),
                            pixels.screen.height());
    return {left, top, right - left, bottom - top};
}

QPoint FromScreenPixels(const QPoint& pixel, const QWidget& widget) {
    const WindowPixels pixels = PixelsOf(widget);
    if (pixels.screen.isNull()) return pixel;
    const auto axis = [&](int v, int corner, int screen) {
        return corner + qFloor((v - screen) / pixels.factor + kSlack);
    };
    return {axis(pixel.x(), pixels.logical.x(), pixels.screen.x()),
            axis(pixel.y(), pixels.logical.y(), pixels.screen.y())};
}

namespace {

// Asked first for any widget: has Qt build the interface it would give
// without this factory (Qt's own or the project's, cached by Qt as usual),
// and hands out that one wrapped, which Qt caches for the widget as well.
QAccessibleInterface* ScreenPixelFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    // Qt asks this factory again for the same widget while it builds the
    // interface to wrap: then it is the others' turn.
    static QList<const QObject*> building;
    if (building.contains(object)) return nullptr;
    building.append(object);
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    building.removeOne(object);
    return inner ? new ScreenPixelAccessible(inner) : nullptr;
}

}  // namespace

void InstallScreenPixelAccessibility() {
    // Qt asks the factory installed last first.
    QAccessible::removeFactory(ScreenPixelFactory);
    QAccessible::installFactory(ScreenPixelFactory);
}

ScreenPixelAccessible::ScreenPixelAccessible(QAccessibleInterface* inner)
    : inner_(inner), innerId_(QAccessible::uniqueId(inner)), object_(inner->object()) {}

// By id, not by pointer: when the widget goes, the cache may have deleted the
// wrapped interface before this one, and a second deletion does nothing.
ScreenPixelAccessible::~ScreenPixelAccessible() { QAccessible::deleteAccessibleInterface(innerId_); }

const QWidget* ScreenPixelAccessible::Widget() const { return qobject_cast<const QWidget*>(object_.data()); }

QAccessibleTextInterface* ScreenPixelAccessible::InnerText() const {
    return static_cast<QAccessibleTextInterface*>(inner_->interface_cast(QAccessible::TextInterface));
}

bool ScreenPixelAccessible::isValid() const { return inner_->isValid(); }
QObject* ScreenPixelAccessible::object() const { return object_; }
QWindow* ScreenPixelAccessible::window() const { return inner_->window(); }

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> ScreenPixelAccessible::relations(
    QAccessible::Relation match) const {
    return inner_->relations(match);
}

QAccessibleInterface* ScreenPixelAccessible::focusChild() const { return inner_->focusChild(); }

QAccessibleInterface* ScreenPixelAccessible::childAt(int x, int y) const {
    // Qt's own search compares its children's rectangles, which are in
    // screen pixels now, with the point: the wrapped children are found
    // here, and only the others (items of a list) by the wrapped interface,
    // in its own coordinates.
    for (int i = 0, n = childCount(); i < n; ++i) {
        QAccessibleInterface* kid = child(i);
        if (dynamic_cast<ScreenPixelAccessible*>(kid) && kid->isValid() && !kid->state().invisible &&
            kid->rect().contains(x, y))
            return kid;
    }
    const QWidget* widget = Widget();
    if (widget == nullptr) return nullptr;
    const QPoint point = FromScreenPixels({x, y}, *widget);
    QAccessibleInterface* found = inner_->childAt(point.x(), point.y());
    return found && !dynamic_cast<ScreenPixelAccessible*>(found) ? found : nullptr;
}

QAccessibleInterface* ScreenPixelAccessible::parent() const { return inner_->parent(); }
QAccessibleInterface* ScreenPixelAccessible::child(int index) const { return inner_->child(index); }
int ScreenPixelAccessible::childCount() const { return inner_->childCount(); }

int ScreenPixelAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int index = inner_->indexOfChild(child);
    if (index >= 0) return index;
    const auto* wrapped = dynamic_cast<const ScreenPixelAccessible*>(child);
    return wrapped ? inner_->indexOfChild(wrapped->inner_) : index;
}

QString ScreenPixelAccessible::text(QAccessible::Text t) const { return inner_->text(t); }
void ScreenPixelAccessible::setText(QAccessible::Text t, const QString& text) { inner_->setText(t, text); }

QRect ScreenPixelAccessible::rect() const {
    const QRect logical = inner_->rect();
    const QWidget* widget = Widget();
    return widget ? ToScreenPixels(logical, *widget) : logical;
}

QAccessible::Role ScreenPixelAccessible::role() const { return inner_->role(); }
QAccessible::State ScreenPixelAccessible::state() const { return inner_->state(); }
QColor ScreenPixelAccessible::foregroundColor() const { return inner_->foregroundColor(); }
QColor ScreenPixelAccessible::backgroundColor() const { return inner_->backgroundColor(); }

// The other interfaces carry no screen coordinates, except the image
// interface, which Qt's AT-SPI bridge does not offer.
void* ScreenPixelAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return InnerText() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    return inner_->interface_cast(type);
}

void ScreenPixelAccessible::virtual_hook(int id, void* data) { inner_->virtual_hook(id, data); }

void ScreenPixelAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    InnerText()->selection(selectionIndex, startOffset, endOffset);
}
int ScreenPixelAccessible::selectionCount() const { return InnerText()->selectionCount(); }
void ScreenPixelAccessible::addSelection(int startOffset, int endOffset) {
    InnerText()->addSelection(startOffset, endOffset);
}
void ScreenPixelAccessible::removeSelection(int selectionIndex) { InnerText()->removeSelection(selectionIndex); }
void ScreenPixelAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    InnerText()->setSelection(selectionIndex, startOffset, endOffset);
}
int ScreenPixelAccessible::cursorPosition() const { return InnerText()->cursorPosition(); }
void ScreenPixelAccessible::setCursorPosition(int position) { InnerText()->setCursorPosition(position); }
QString ScreenPixelAccessible::text(int startOffset, int endOffset) const {
    return InnerText()->text(startOffset, endOffset);
}
QString ScreenPixelAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const {
    return InnerText()->textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}
QString ScreenPixelAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                               int* endOffset) const {
    return InnerText()->textAfterOffset(offset, boundaryType, startOffset, endOffset);
}
QString ScreenPixelAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
    return InnerText()->textAtOffset(offset, boundaryType, startOffset, endOffset);
}
int ScreenPixelAccessible::characterCount() const { return InnerText()->characterCount(); }

QRect ScreenPixelAccessible::characterRect(int offset) const {
    const QRect logical = InnerText()->characterRect(offset);
    const QWidget* widget = Widget();
    return widget ? ToScreenPixels(logical, *widget) : logical;
}

int ScreenPixelAccessible::offsetAtPoint(const QPoint& point) const {
    const QWidget* widget = Widget();
    return InnerText()->offsetAtPoint(widget ? FromScreenPixels(point, *widget) : point);
}

void ScreenPixelAccessible::scrollToSubstring(int startIndex, int endIndex) {
    InnerText()->scrollToSubstring(startIndex, endIndex);
}
QString ScreenPixelAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    return InnerText()->attributes(offset, startOffset, endOffset);
}
