// Positions and sizes for assistive technology in the screen's own pixels.
//
// Qt's AT-SPI bridge hands out QAccessibleInterface::rect() as it is, in Qt's
// device-independent pixels: at any scale but 1x (QT_SCALE_FACTOR, Xft.dpi,
// a 120 dpi X server) a screen reader, a magnifier or a clicking tool would
// be told the wrong place and size of every control. Every widget's
// accessible interface is therefore wrapped in one that reports rectangles
// and points in screen pixels and passes everything else through.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;

// A rectangle of Qt's global, device-independent coordinates in the window of
// `widget`, in screen pixels: the window's client area where the X server
// has it, the offset from it scaled by the window's device pixel ratio,
// rounded outward so that the rectangle covers what is drawn, but not
// beyond the client area. Unchanged while the window is on no screen.
QRect ToScreenPixels(const QRect& logical, const QWidget& widget);

// A screen pixel in that window, in Qt's global coordinates: the logical
// pixel that covers it.
QPoint FromScreenPixels(const QPoint& pixel, const QWidget& widget);

// Makes every widget's accessible interface report screen pixels, by a
// factory that Qt asks before any other: install every other factory first
// (TApplication's constructor does both). Idempotent.
void InstallScreenPixelAccessibility();

// The interface in screen pixels that wraps Qt's (or the project's own)
// interface of a widget. It owns nothing: the accessibility cache deletes
// both when the widget goes, the wrapped one through the wrapper's
// destructor if the cache has not already done so.
class ScreenPixelAccessible : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    explicit ScreenPixelAccessible(QAccessibleInterface* inner);
    ~ScreenPixelAccessible() override;

    // The wrapped interface and its id in the accessibility cache.
    QAccessibleInterface* Inner() const { return inner_; }
    QAccessible::Id InnerId() const { return innerId_; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QColor foregroundColor() const override;
    QColor backgroundColor() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;
    void virtual_hook(int id, void* data) override;

    // The text interface, when the wrapped one has it: character rectangles
    // and points in screen pixels, the rest passed through.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    const QWidget* Widget() const;
    QAccessibleTextInterface* InnerText() const;

    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
    // The cache asks for the object while it deletes this interface, which
    // may be after the wrapped one when the cache itself goes at exit.
    QPointer<QObject> object_;
};
