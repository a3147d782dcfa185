// The spectrogram window: its name, the live channel it makes, the range a
// new window takes from the defaults, redraws paced to the draw-rate
// choice, blocks dropped while the live channel changes, the flat map a
// running window keeps when real-time surfaces are not allowed, and its
// readability at the default size.

#include "SpectrogramWindowFixture.h"

#include "ReadabilityCheck.h"
#include "ZEVOOpenGLDataView3D.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gmock/gmock.h>

#include <cmath>
#include <thread>

using namespace tsl::test;

using SpectrogramWindow = SpectrogramWindowFixture;

TEST_F(SpectrogramWindow, ScriptWindowsAreNumberedFromOneAndANewWindowListensToTheFirstInput)
{
    const ZEVOSpectrogramWinController first;
    const ZEVOSpectrogramWinController second;
    // The number is read from the first window's name instead of being assumed, so the checks hold
    // whatever number it got: if the name is "Spectrogram ASc4", n is 4 and the second window must
    // be number 5.
    const long n = std::stol(first.moduleName().substr(std::string("Spectrogram ASc").size()));
    EXPECT_EQ(first.moduleName(), "Spectrogram ASc" + std::to_string(n));
    EXPECT_EQ(second.moduleName(), "Spectrogram ASc" + std::to_string(n + 1));
    const ZEVOSpectrogramWinController named("Mine");
    // Two unnamed windows came before this one, so it must get n + 2; n + 3 would mean that "Mine"
    // had used up a number.
    const ZEVOSpectrogramWinController third;
    EXPECT_EQ(named.moduleName(), "Mine");
    EXPECT_EQ(third.moduleName(), "Spectrogram ASc" + std::to_string(n + 2)) << "a named window takes no number";

    SpectrogramWindowProbe* w = open();
    ZEVOSpectrogramDataChannel* live = w->liveSpectrogram();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->sourceChannel(), loop->getChannelAtIndex(0, true));
    EXPECT_EQ(live->label(), "Spectrogram");
    EXPECT_EQ(w->numSelectedLiveSources(), 1u);
    EXPECT_TRUE(w->inputChannelIsCurrent());
}

TEST_F(SpectrogramWindow, ANewWindowTakesItsFloorAndCeilingFromTheDefaults)
{
    // This window has to open before the defaults below are written; opened after them, it would
    // start at -84.5 and -12 instead of -100 and 0.
    SpectrogramWindowProbe* plain = open("Plain");
    EXPECT_EQ(plain->floorValue(), -100.0);
    EXPECT_EQ(plain->ceilingValue(), 0.0);

    tsl::UserDefaults::standard().setDouble(-84.5, spectrogramdefaults::kZScaleFloor);
    tsl::UserDefaults::standard().setDouble(-12.0, spectrogramdefaults::kZScaleCeiling);
    // The default holds the scheme's name, while the settings and the popup hold its row: "Black
    // On White" must come out as 2 in both.
    tsl::UserDefaults::standard().setObject(tsl::Value("Black On White"), spectrogramdefaults::kColorScheme);
    SpectrogramWindowProbe* w = open("From defaults");
    EXPECT_EQ(w->floorValue(), -84.5);
    EXPECT_EQ(w->ceilingValue(), -12.0);
    EXPECT_EQ(w->liveSpectrogram()->floorValue(), -84.5) << "the channel draws with them";
    EXPECT_EQ(w->liveSpectrogram()->ceilingValue(), -12.0);
    EXPECT_EQ(w->floorValueTextField()->text().toDouble(), -84.5);
    EXPECT_EQ(w->settings().colorScheme, 2);
    EXPECT_EQ(w->colorSchemePopup()->currentIndex(), 2);
    // A ceiling typed equal to the floor keeps the one before.
    w->ceilingValueTextField()->setText("-84.5");
    // setText does not emit editingFinished, so the signal is emitted by hand to have the typed
    // value taken up.
    emit w->ceilingValueTextField()->editingFinished();
    EXPECT_EQ(w->ceilingValue(), -12.0);
    EXPECT_EQ(w->ceilingValueTextField()->text().toDouble(), -12.0);
}

TEST_F(SpectrogramWindow, RedrawsArePacedToTheDrawRateChoice)
{
    struct Case {
        int item;
        double rate;
    };
    // Item 1 of the popup is checked against 10 redraws a second and item 3 against 30, each in a
    // window of its own so that no count carries over.
    for (const Case c : {Case {1, 10.0}, Case {3, 30.0}}) {
        SpectrogramWindowProbe* w = open("Paced " + std::to_string(c.item));
        chooseSineOptions(w);
        // A history longer than the feed: every spectrum stays counted.
        w->timeScalePopup()->setCurrentIndex(4);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the choice
        // takes both steps.
        emit w->timeScalePopup()->activated(4);
        w->drawRatePopup()->setCurrentIndex(c.item);
        emit w->drawRatePopup()->activated(c.item);
        w->startTool();
        ASSERT_TRUE(w->toolIsRunning());
        ZEVOSpectrogramDataChannel* live = w->liveSpectrogram();
        // Read after startTool, so that redraws made while opening, setting up and starting do not
        // enter the count.
        const std::uint64_t before = w->drawnRedraws();
        feed(w, 10.0);
        const int spectra = live->numberOfSpectra();
        const double T = live->displayUpdateTime();
        ASSERT_NEAR(T, 1024.0 / 48000.0, 1e-9);
        // 10 s hold 468.75 blocks of 1024 frames, and the unfinished last one gives no spectrum:
        // 468.
        EXPECT_EQ(spectra, int(10.0 * 48000.0 / 1024.0));
        // The number of spectra that share one redraw. T is about 0.02133 s, so at 10 a second 1 /
        // (T × 10) = 4.69 gives 5, and at 30 a second 1.56 gives 2. For 468 spectra that makes
        // about 93.6 and 234 redraws; the tolerance of 1 covers the unfinished last group.
        const double every = std::floor(1.0 / (T * c.rate)) + 1.0;
        const double redraws = double(w->drawnRedraws() - before);
        EXPECT_NEAR(redraws, spectra / every, 1.0) << c.rate << " a second";
        // Every spectrum reached the view but those still waiting for the
        // next redraw.
        EXPECT_LE(w->surfaceView()->history().numColumns(), spectra);
        // At most every - 1 spectra may be waiting: with 5 to a redraw, the view holds 464 to 468
        // columns.
        EXPECT_GT(w->surfaceView()->history().numColumns(), spectra - int(every));
        w->stopTool();
    }
}

TEST_F(SpectrogramWindow, ATonesRowStandsAtItsLevelInTheViewRunningAndStopped)
{
    SpectrogramWindowProbe* w = open();
    chooseSineOptions(w);
    w->startTool();
    // Line 20 of 46.875 Hz at half of full scale: a flat-top peak of 0.5
    // in the input's unit, 20 log10(0.5 × sensitivity) dB, with the range
    // -100 … 0 dB at -0.5 … 0.5.
    const double line = 48000.0 / 1024.0;
    // The tone is at 20 × 46.875 = 937.5 Hz, exactly on a line, so its peak is read at z[20]
    // itself and not between two lines.
    feed(w, 1.0, 20 * line, 0.5);
    const double level = 20.0 * std::log10(0.5 * w->liveSpectrogram()->channelSensitivity());
    // Maps dB to the view's height: -100 dB gives -0.5, -50 dB gives 0 and 0 dB gives 0.5. With a
    // sensitivity of 1 the level would be -6.02 dB and the height about 0.44.
    const double expected = (level + 100.0) / 100.0 - 0.5;
    // Fetches the history anew on each call, so the same lambda serves before and after the stop.
    // When there is no column it returns an empty vector, and the size check that follows each
    // call ends the test before z[20] is read.
    const auto newestColumn = [w] {
        const ZEVOSurfaceHistory history = w->surfaceView()->history();
        std::vector<float> z;
        if (const ZEVOSurfaceVertex* column = history.columnForOffset(history.numColumns() - 1))
            for (int r = 0; r < history.yBufferLength(); ++r)
                z.push_back(column[r].z);
        return z;
    };
    std::vector<float> z = newestColumn();
    ASSERT_EQ(z.size(), 513u) << "lines 0 to 512";
    EXPECT_NEAR(z[20], expected, 0.01);
    // -0.5 is the height of the floor, so a value under it also shows that heights are not clamped
    // to the range.
    EXPECT_LT(z[200], -0.5f) << "far from the tone: below the floor";
    {
        const ZEVOSurfaceHistory history = w->surfaceView()->history();
        const ZEVOSurfaceVertex* first = history.columnForOffset(0);
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first[20].z, expected, 0.01) << "the first spectrum";
    }
    // Stopped, the view is drawn again from the whole history, in time order.
    w->stopTool();
    z = newestColumn();
    ASSERT_EQ(z.size(), 513u) << "lines 0 to 512";
    EXPECT_NEAR(z[20], expected, 0.01);
    // The counts must now be equal; while running, the view may lag by the spectra that wait for
    // the next redraw.
    EXPECT_EQ(w->surfaceView()->history().numColumns(), w->liveSpectrogram()->numberOfSpectra());
}

TEST_F(SpectrogramWindow, ABlockThatMeetsTheChannelUpdateLockIsDroppedAndCounted)
{
    SpectrogramWindowProbe* w = open();
    chooseSineOptions(w);
    w->startTool();
    ZEVOSpectrogramDataChannel* live = w->liveSpectrogram();
    feed(w, 0.5);
    const int spectra = live->numberOfSpectra();
    ASSERT_GT(spectra, 0);
    {
        const auto lock = w->lockChannelUpdate();
        // The worker's side never waits: fed from another thread while the
        // lock is held, every block is dropped.
        std::thread worker([w] { feed(w, 0.5); });
        // Joined inside the block, while the lock is still held, so that the whole feed meets it.
        worker.join();
    }
    // 0.5 s hold 46.875 blocks of 512 frames, which the conversion cuts to 46 whole ones.
    EXPECT_EQ(w->droppedBusyBlocks(), std::uint64_t(0.5 * 48000 / 512));
    EXPECT_EQ(live->numberOfSpectra(), spectra) << "a gap, not a delay";
    feed(w, 0.5);
    EXPECT_GT(live->numberOfSpectra(), spectra);
}

TEST_F(SpectrogramWindow, WithoutRealtimeSurfacesARunningWindowKeepsToTheFlatMap)
{
    tsl::UserDefaults::standard().setInteger(0, spectrogramdefaults::kAllowRealtimeSurfacePlots);
    SpectrogramWindowProbe* w = open("Flat while running");
    ASSERT_FALSE(w->allowsRealtimeSurface());
    // Both choices are made before the start, because these two controls are disabled while the
    // window runs.
    w->surfaceTypeRadioButton(1)->click();
    w->drawMeshButton()->click();
    ASSERT_EQ(w->surfaceView()->surfaceType(), 1);
    ASSERT_TRUE(w->surfaceView()->shouldDrawMesh());

    w->startTool();
    EXPECT_EQ(w->surfaceView()->surfaceType(), 0);
    EXPECT_FALSE(w->surfaceView()->shouldDrawMesh());
    EXPECT_FALSE(w->surfaceTypeRadioButton(1)->isEnabled());
    EXPECT_FALSE(w->drawMeshButton()->isEnabled());
    // The view's mesh was switched off above, yet the setting must stay 1: the two are separate
    // states, and after stopTool the view has to agree with the setting again.
    EXPECT_EQ(w->settings().drawMesh, 1) << "the mesh state is remembered";
    w->stopTool();
    EXPECT_TRUE(w->surfaceTypeRadioButton(1)->isEnabled());
    EXPECT_TRUE(w->drawMeshButton()->isChecked());
    EXPECT_TRUE(w->surfaceView()->shouldDrawMesh());

    // Allowed, the surface stays while running.
    tsl::UserDefaults::standard().setInteger(1, spectrogramdefaults::kAllowRealtimeSurfacePlots);
    // A second window is opened for the changed preference, so the result does not depend on
    // whether an open window follows the change.
    SpectrogramWindowProbe* allowed = open("Surface while running");
    allowed->surfaceTypeRadioButton(1)->click();
    allowed->startTool();
    EXPECT_EQ(allowed->surfaceView()->surfaceType(), 1);
    allowed->stopTool();
}

TEST_F(SpectrogramWindow, EveryControlReadsAtTheDefaultSize)
{
    SpectrogramWindowProbe* w = open();
    EXPECT_THAT(readabilityProblemsWhenShown(w), ::testing::IsEmpty());
    // Measured before the drawer opens, so the two bounds apply to the window without its signals.
    const QSize plot = w->surfaceView()->size();
    EXPECT_GE(plot.width(), w->width() / 2);
    EXPECT_GE(plot.height(), w->height() / 3);
    w->openDataDrawer();
    EXPECT_THAT(readabilityProblemsWhenShown(w), ::testing::IsEmpty()) << "with the signals";
}
