#pragma once
// Whether a shown window can be read at the size it has: on the screen
// whole, every visible
// widget at least the size its layout would never go below (its minimum
// size, else its minimum size hint as its size policy applies it), no label,
// button or pop-up narrower than its text, no child reaching out of its
// parent, and no two visible siblings on top of each other. Widgets inside
// a scroll area's viewport may lie outside it: they scroll into view. The
// parts of composite controls (pop-ups, spin boxes, item views) are placed
// by the control itself and are not looked into. Views that paint text of
// their own (ZEVODrawnText: axes, read-outs, information panels) keep each
// text inside what of them shows and clear of their other text.
//
// Run it on a window that is shown and laid out (Xvfb or offscreen); each
// problem is one line naming the widget (class, object name or text) and
// what is wrong, so a failing test says what to fix.

#include <string>
#include <vector>

class QWidget;

namespace tsl::test {

std::vector<std::string> readabilityProblems(QWidget* window);

// Shows the window, lets it lay out, and answers its problems.
std::vector<std::string> readabilityProblemsWhenShown(QWidget* window);

} // namespace tsl::test
