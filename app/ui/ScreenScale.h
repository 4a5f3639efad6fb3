// The screen's own pixels: how Qt's scaled pixels lie on them, and the X
// connection through which the window is described in them.
#pragma once

#include <QPoint>
#include <QtGlobal>

class QScreen;
struct xcb_connection_t;

// Qt scales its pixels by `factor` (QT_SCALE_FACTOR, Xft.dpi) about the
// screen's top-left corner, which it keeps in screen pixels.
struct ScreenScale {
    QPoint corner;
    qreal factor = 1;

    // The scale of `screen`: its corner and its device pixel ratio.
    static ScreenScale Of(const QScreen& screen);

    // The screen pixel Qt draws Qt's pixel `logical` at: the product rounded
    // to nearest. At 1.5x about (0,0): (3,5) -> (5,8).
    QPoint ToScreen(QPoint logical) const;

    // Of the two whole positions around the exact one, the one that ToScreen
    // takes nearest to `pixel` (the lower on a tie). At 1.25x about (0,0):
    // (100,100) -> (80,80); at 1.5x: (101,0) -> (67,0), as 67 and 68 give 101
    // and 102.
    QPoint NearestLogical(QPoint pixel) const;
};

// Qt's connection to the X server; null on any other platform (the
// offscreen one offers the same interface without a connection).
xcb_connection_t* XConnection();
