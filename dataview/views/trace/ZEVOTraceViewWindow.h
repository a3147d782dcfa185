#pragma once
// The tool window as its trace view sees it. The view keeps the window as a
// plain pointer it does not own (setDataWindowController); the window
// clears it, or deletes the view, before it goes away.
//
// ZEVOTraceViewWindow is what every window gives. The other operation
// groups are optional: the view asks for each with dynamic_cast before it
// calls it, so a window answers only those it cares for.
//
// Reports marked "report thread" come on a short thread of their own, so
// the main thread never waits for a window's read-out. They must not wait
// for the main thread either: the view waits for a running report when its
// window is changed or the view is freed.

#include <cstdint>

class QObject;
class ZEVOOpenGLDataView;

class ZEVOTraceViewWindow {
public:
    virtual ~ZEVOTraceViewWindow() = default;
    // The view's zoom or camera changed (main thread). `offset` runs from 0
    // (left end, or top) to 1; at zoom 1 it is NaN and the bar is hidden.
    virtual void updateHorzScrollBar(double offset, double zoom) = 0;
    virtual void updateVertScrollBar(double offset, double zoom) = 0;
};

// Cursor read-out: 16 indexes of cursor 0, then 16 of cursor 1 (a copy
// made when the report left), and the number of traces. Report thread.
class ZEVOTraceViewCursorReports {
public:
    virtual ~ZEVOTraceViewCursorReports() = default;
    virtual void updateCursorValuesAtIndex(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces) = 0;
};

// The selection region changed during a drag; the window reads the view's
// selection indexes. Report thread.
class ZEVOTraceViewSelectionReports {
public:
    virtual ~ZEVOTraceViewSelectionReports() = default;
    virtual void updateViewSelection(ZEVOOpenGLDataView* view) = 0;
};

// A click or a move showed a cursor: the window ticks its cursor checkbox
// (main thread). A window without it keeps clicked cursors hidden.
class ZEVOTraceViewCursorEnabling {
public:
    virtual ~ZEVOTraceViewCursorEnabling() = default;
    virtual void EnableCursorCheckboxAction(QObject* sender) = 0;
};

// Printing asked of the view goes to the window (main thread).
class ZEVOTraceViewPrinting {
public:
    virtual ~ZEVOTraceViewPrinting() = default;
    virtual void print(QObject* sender) = 0;
};
