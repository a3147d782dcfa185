// The FFT analyzer window as a user first sees it: readable at its default
// size, with room left for the plot and its axes.

#include "FFTAnalyzerFixture.h"

#include "ReadabilityCheck.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOOpenGLDataView.h"

#include <QAction>

#include <gmock/gmock.h>

using namespace tsl::test;

using FFTAnalyzerReadable = FFTAnalyzerOnLoop;

TEST_F(FFTAnalyzerReadable, EveryControlReadsAtTheDefaultSizeWithAnyPanelsOpen)
{
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(window.get()), ::testing::IsEmpty());
    // The plot keeps most of the window, the axes their room beside it.
    const QSize plot = window->traceView()->size();
    EXPECT_GE(plot.width(), window->width() / 2);
    EXPECT_GE(plot.height(), window->height() / 2);

    window->openDataDrawer();
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(window.get()), ::testing::IsEmpty()) << "with the signals";
    window->closeInfoDrawer();
    window->closeControlsDrawer();
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(window.get()), ::testing::IsEmpty()) << "signals alone";
}

namespace {

std::string valueOf(const ZEVOFFTWinController* w, const std::string& label)
{
    for (const ZEVOInfoRow& row : w->infoPanel()->rows())
        if (row.label == label)
            return row.value;
    return "(no row " + label + ")";
}

int headings(const ZEVOFFTWinController* w, const std::string& label)
{
    int count = 0;
    for (const ZEVOInfoRow& row : w->infoPanel()->rows())
        count += row.label == label && row.value.empty();
    return count;
}

} // namespace

TEST_F(FFTAnalyzerReadable, TheInfoPanelShowsTheSettingsAndFollowsTheirChanges)
{
    EXPECT_EQ(valueOf(window.get(), "Device:"), "Loop");
    EXPECT_EQ(valueOf(window.get(), "Fs:"), "48.00 kHz");
    EXPECT_EQ(valueOf(window.get(), "Span:"), "24.00 kHz");
    EXPECT_EQ(valueOf(window.get(), "Lines:"), "2400");
    EXPECT_EQ(valueOf(window.get(), "dF:"), "10.000 Hz");
    EXPECT_EQ(valueOf(window.get(), "FFT Size:"), "4800");
    EXPECT_EQ(headings(window.get(), "Input 1"), 1);

    chooseSineOptions();
    EXPECT_EQ(valueOf(window.get(), "Lines:"), "600");
    EXPECT_EQ(valueOf(window.get(), "dF:"), "40.000 Hz");
    EXPECT_EQ(valueOf(window.get(), "FFT Size:"), "1200");
    window->controls()->frequencySpanPopup()->setCurrentIndex(1);
    window->controls()->frequencySpanPopupAction();
    EXPECT_EQ(valueOf(window.get(), "Span:"), "12.00 kHz");
    EXPECT_EQ(valueOf(window.get(), "dF:"), "20.000 Hz");

    window->addAnalyzerChannelAction();
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    EXPECT_EQ(headings(window.get(), "Analyzer 2"), 1) << window->infoPanel()->text();
    EXPECT_EQ(window->infoPanel()->rows().back().label, "RMS:");
}

TEST_F(FFTAnalyzerReadable, WhileRunningTheInfoPanelFollowsTheLevelsAndKeepsThemAfterTheStop)
{
    playSine(loop, 1);
    chooseSineOptions();
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(window->toolIsRunning());
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string rms = valueOf(window.get(), "RMS:");
            return rms.rfind("0.000", 0) != 0 && rms.rfind("(no row", 0) != 0;
        },
        std::chrono::seconds(30)))
        << valueOf(window.get(), "RMS:");
    const std::string rms = valueOf(window.get(), "RMS:");
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_FALSE(window->toolIsRunning());
    EXPECT_EQ(valueOf(window.get(), "RMS:").rfind("0.000", 0), std::string::npos) << "the last level stays";
    EXPECT_EQ(valueOf(window.get(), "Lines:"), "600");
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(window.get()), ::testing::IsEmpty())
        << "the filled panel still reads";
}
