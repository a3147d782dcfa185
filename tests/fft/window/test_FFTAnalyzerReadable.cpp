// The FFT analyzer window as a user first sees it: readable at its default
// size, with room left for the plot and its axes.

#include "FFTAnalyzerFixture.h"

#include "ReadabilityCheck.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOOpenGLDataView.h"

#include <QAction>
#include <QCoreApplication>

#include <sstream>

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

// The read-out after the hand-offs queued to the main thread have run.
std::string readout(const ZEVOFFTWinController* w)
{
    QCoreApplication::processEvents();
    return w->readoutText();
}

// What follows "label" and its tabs on the first line that starts with it,
// without the trailing blank of a unitless count.
std::string valueOf(const ZEVOFFTWinController* w, const std::string& label)
{
    std::istringstream lines(readout(w));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find_first_not_of('\t');
        if (at == std::string::npos || line.compare(at, label.size(), label) != 0)
            continue;
        std::string value = line.substr(at + label.size());
        value.erase(0, value.find_first_not_of('\t'));
        value.erase(value.find_last_not_of(' ') + 1);
        return value;
    }
    return "(no line " + label + ")";
}

// The RMS line of the first trace: "\t<value> <unit> rms".
std::string rmsOf(const ZEVOFFTWinController* w)
{
    std::istringstream lines(readout(w));
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 4 && line.compare(line.size() - 4, 4, " rms") == 0 && line[0] == '\t')
            return line.substr(1);
    return "(no rms line)";
}

int headings(const ZEVOFFTWinController* w, const std::string& label)
{
    std::istringstream lines(readout(w));
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line == label + ":";
    return count;
}

} // namespace

TEST_F(FFTAnalyzerReadable, TheInfoPanelShowsTheSettingsAndFollowsTheirChanges)
{
    // The rate and the span join the default lines.
    window->infoSetupWindowController().setShowMeasurement(true, 9);
    window->infoSetupWindowController().setShowMeasurement(true, 10);
    window->infoOptionsChanged();
    EXPECT_EQ(valueOf(window.get(), "Fs:"), "48.00 kHz") << readout(window.get());
    EXPECT_EQ(valueOf(window.get(), "Span:"), "24.00 kHz");
    EXPECT_EQ(valueOf(window.get(), "dF:"), "10.000 Hz");
    EXPECT_EQ(valueOf(window.get(), "FFT Size:"), "4800");
    EXPECT_EQ(headings(window.get(), "Input 1"), 1);

    chooseSineOptions();
    EXPECT_EQ(valueOf(window.get(), "dF:"), "40.000 Hz");
    EXPECT_EQ(valueOf(window.get(), "FFT Size:"), "1200");
    window->controls()->frequencySpanPopup()->setCurrentIndex(1);
    window->controls()->frequencySpanPopupAction();
    EXPECT_EQ(valueOf(window.get(), "Span:"), "12.00 kHz");
    EXPECT_EQ(valueOf(window.get(), "dF:"), "20.000 Hz");

    window->addAnalyzerChannelAction();
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    EXPECT_EQ(headings(window.get(), "Analyzer 2"), 1) << readout(window.get());
    // The last trace's lines close the read-out: its RMS level.
    const std::string text = readout(window.get());
    const std::size_t last = text.rfind('\n', text.size() - 2);
    EXPECT_EQ(text.substr(text.size() - 5), " rms\n") << text;
    EXPECT_NE(text.find("Analyzer 2:\n", 0), std::string::npos) << text;
    EXPECT_LT(text.find("Analyzer 2:\n"), last);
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
            const std::string rms = rmsOf(window.get());
            return rms.rfind("0.000", 0) != 0 && rms.rfind("(no", 0) != 0;
        },
        std::chrono::seconds(30)))
        << readout(window.get());
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_FALSE(window->toolIsRunning());
    EXPECT_EQ(rmsOf(window.get()).rfind("0.000", 0), std::string::npos) << "the last level stays";
    EXPECT_EQ(valueOf(window.get(), "FFT Size:"), "1200");
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(window.get()), ::testing::IsEmpty())
        << "the filled panel still reads";
}
