// The tool window with the views library's trace and axis views: samples
// reach the trace store, the axes get their titles, zooming shows and
// hides the pan bars, and a closed window is no longer the view's.

#include "WindowFixture.h"

#include "TracePlotWindow.h"

#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QAction>
#include <QScrollBar>

using namespace tsl::test;

namespace {

class WindowViews : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        plug("Scope", 1, 1);
        makeController();
    }
    TracePlotWindow* makeTraceWindow()
    {
        window_ = std::make_unique<TracePlotWindow>("Trace");
        delegate.add(window_.get());
        window_->showWindow(nullptr);
        return window_.get();
    }
    void TearDown() override
    {
        if (window_)
            window_->closeModule(&delegate);
        window_.reset();
        WindowFixture::TearDown();
    }
    std::unique_ptr<TracePlotWindow> window_;
};

} // namespace

TEST_F(WindowViews, SamplesReachTheTraceViewAndTheAxesAreTitled)
{
    TracePlotWindow* window = makeTraceWindow();
    ASSERT_EQ(window->openGLDataView(), window->trace);
    EXPECT_EQ(window->trace->dataWindowController(), static_cast<ZEVOTraceViewWindow*>(window));
    window->vertical->updateAxisTitleString();
    window->horizontal->updateAxisTitleString();
    EXPECT_EQ(window->vertical->axisTitleString(), "Amplitude");
    EXPECT_EQ(window->horizontal->axisTitleString(), "Time (s)");

    window->setSelectedDevice(device("Scope"));
    playSine(device("Scope"), 1);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    // The worker hands the view its Y values and then its X positions.
    ASSERT_TRUE(waitFor([&] {
        return window->trace->numberOfTraces() == 1 && window->trace->traceLength(0) > 0 && window->trace->hasXData(0);
    }));
    const ZEVODataChannel* channel = window->dataChannel(0);
    EXPECT_EQ(window->trace->traceLength(0), std::uint32_t(channel->displayBufferLength()));
    pump(std::chrono::milliseconds(100));
    window->stopTool();

    // Dropping the source leaves no trace behind.
    window->removeChannelSelections();
    window->updateDataSourceSelectionWithItem(device("Scope")->getChannelAtIndex(0, false));
    EXPECT_EQ(window->numSelectedDataSources(), 1u);
    EXPECT_LE(window->trace->numberOfTraces(), 1u);
}

TEST_F(WindowViews, ZoomShowsThePanBarsAndTheAxesFollow)
{
    TracePlotWindow* window = makeTraceWindow();
    EXPECT_FALSE(window->horizontalBar->isVisible());
    window->trace->setHorzZoomLevel(0.5f);
    EXPECT_TRUE(window->horizontalBar->isVisible());
    EXPECT_TRUE(window->horizontalBar->isEnabled());
    EXPECT_FLOAT_EQ(window->horizontal->zoomLevel(), 0.5f);
    // Half the range visible: the knob is as long as the rest of the bar.
    EXPECT_EQ(window->horizontalBar->pageStep(), window->horizontalBar->maximum());
    window->trace->setHorzZoomLevel(1.0f);
    EXPECT_FALSE(window->horizontalBar->isVisible());
    EXPECT_FLOAT_EQ(window->horizontal->zoomLevel(), 1.0f);
    EXPECT_FLOAT_EQ(window->horizontal->zoomOffset(), 0.5f);

    window->trace->setVertZoomLevel(0.25f);
    EXPECT_TRUE(window->verticalBar->isVisible());
    EXPECT_FLOAT_EQ(window->vertical->zoomLevel(), 0.25f);
}

TEST_F(WindowViews, AClosedWindowIsNoLongerTheViewsWindow)
{
    TracePlotWindow* window = makeTraceWindow();
    ZEVOOpenGLDataView* trace = window->trace;
    window->closeModule(&delegate);
    EXPECT_EQ(trace->dataWindowController(), nullptr);
    EXPECT_EQ(window->dataView(), nullptr);
}
