/*
 * Raises a view's size to the window's minimum and derives the window's limits and the view's
 * place from it.
 */
#include "ZVOAUViewSizing.h"

#include <algorithm>

ZVOAUViewSizing ZVOAUViewSizing::fit(QSize view, bool resizesWidth, bool resizesHeight)
{
    ZVOAUViewSizing s;
    const int w = std::max(view.width(), kMinimumWidth);
    const int h = std::max(view.height(), kMinimumHeight);
    s.grown = w != view.width() || h != view.height();
    const int H = h + kBottomStrip;
    s.content = QSize(w, H);
    s.view = view;
    if (resizesWidth && resizesHeight) {
        s.maximum = QSize(kLargest, kLargest);
        if (s.grown)
            s.view = QSize(w, H);
    } else if (resizesHeight) {
        s.maximum = QSize(w, kLargest);
        if (s.grown)
            s.view = QSize(view.width(), H);
    } else if (resizesWidth) {
        s.maximum = QSize(kLargest, H);
        if (s.grown)
            s.view = QSize(w, view.height());
    } else {
        s.maximum = QSize(w, H);
        s.resizeIndicator = false;
    }
    // A fixed 200 × 100 view gives content 340 × 132 and origin (70, 32): centred, against the
    // top. A view not grown has 8 points below it and 4 above.
    s.boxOrigin = s.grown ? QPoint(static_cast<int>((w - s.view.width()) * 0.5), H - s.view.height()) : QPoint(0, 8);
    return s;
}
