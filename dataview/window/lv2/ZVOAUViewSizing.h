#pragma once
// How an LV2 editor window fits the view it shows: the content is at least
// 340 × 120 plus a 12-point strip below the view; a view that grows with the
// window is stretched to the larger size in the directions it resizes in,
// and the window may grow up to 2000 points in those directions only.

#include <QPoint>
#include <QSize>

struct ZVOAUViewSizing {
    QSize content; // the window's content size, also its minimum
    QSize maximum; // the content's maximum size
    QSize view; // the view's size after fitting
    // The view's origin with y counted up from the content's bottom edge.
    QPoint boxOrigin;
    bool resizeIndicator = true;
    bool grown = false;

    static constexpr int kMinimumWidth = 340;
    static constexpr int kMinimumHeight = 120;
    static constexpr int kBottomStrip = 12;
    static constexpr int kLargest = 2000;

    static ZVOAUViewSizing fit(QSize view, bool resizesWidth, bool resizesHeight);
    // The box's top-left corner in Qt's coordinates (y down).
    QPoint topLeft() const { return {boxOrigin.x(), content.height() - boxOrigin.y() - view.height()}; }
};
