#pragma once
// The trace view of the views library as the tool-window base draws into
// it. Blocks from the worker go into the view's trace store without asking
// for display, so that the window alone paces the redraws.

#include "ZEVOTraceDisplay.h"

class ZEVOOpenGLDataView;

class ZEVOOpenGLTraceDisplay : public ZEVOTraceDisplay {
public:
    // Not owned: the view is a child widget of the window.
    explicit ZEVOOpenGLTraceDisplay(ZEVOOpenGLDataView* view) : view_(view) {}

    std::uint32_t numberOfTraces() const override;
    void reduceNumberOfTracesTo(std::uint32_t n) override;
    void setYData(const float* y, const float* x, std::uint32_t index, std::uint32_t length,
                  std::uint32_t stride) override;
    void setNewData(bool newData) override;
    void setNeedsDisplay(bool needsDisplay) override;
    void sendUpdateMessageToWindowController(ZEVODataViewWinController* window) override;

private:
    ZEVOOpenGLDataView* view_;
};
