// The FFT analyzer's script properties on a loopback device: the
// measurements at cursor 1 against the closed form of two played tones,
// the cursor properties with their refusals, and which option changes
// restart a running analyzer.

#include "FFTAnalyzerFixture.h"

#include "FFTChannelProbe.h"
#include "ScriptCommand.h"
#include "ScriptProperties.h"
#include "UserDefaults.h"
#include "ZEVODataChannel.h"
#include "ZEVODataProtocols.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOOpenGLDataView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <cmath>

using namespace tsl::test;
using namespace ffttest;

namespace {

// 1 kHz at 0.5 and its second harmonic at 0.005 (1 %), both on lines of
// the 40 Hz grid of the sine options at 48 kHz.
struct TwoTones : ZEVODataSource {
    // Writes length samples, stride elements apart. The counter n carries on from call to call, so
    // the tones run through block borders without a jump in phase, which would spread energy over
    // other lines of the spectrum. The index is widened before the multiplication, so the product
    // is not formed in int.
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i, ++n)
            data[std::ptrdiff_t(i) * stride] =
                static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * n / 48000.0)
                                   + 0.005 * std::sin(2.0 * M_PI * 2000.0 * n / 48000.0));
        // One second of samples holds 1000 and 2000 whole periods, so taking n back by 48000
        // leaves both phases as they were and keeps the counter small however long the analyzer
        // runs.
        n %= 48000;
    }
    long n = 0;
};

// Counts the calls of startTool and stopTool and passes each on to the real analyzer, so a test
// can tell a restart from an analyzer that was left running: a restart raises both counts by one.
class CountingAnalyzer : public ZEVOFFTWinController {
public:
    using ZEVOFFTWinController::ZEVOFFTWinController;
    void startTool() override
    {
        ++starts;
        ZEVOFFTWinController::startTool();
    }
    void stopTool() override
    {
        ++stops;
        ZEVOFFTWinController::stopTool();
    }
    int starts = 0;
    int stops = 0;
};

// Opens a counting analyzer on the loopback device with the sine options and a uniform window, and
// gives the tests short ways to read and write script properties together with the error each
// access reports. Tests that need a signal call runOnTwoTones first; the others work on the
// stopped analyzer.
class FFTAnalyzerScripting : public FFTAnalyzerFixture {
protected:
    void SetUp() override
    {
        FFTAnalyzerFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        auto made = std::make_unique<CountingAnalyzer>("FFT 1");
        // Taken before the move, since made is empty afterwards. The object itself stays where it
        // is, so the pointer holds as long as window owns the analyzer.
        counting = made.get();
        window = std::move(made);
        window->setContainer(nullptr);
        delegate.add(window.get());
        window->showWindow(nullptr);
        window->setSelectedDevice(loop);
        chooseSineOptions();
        // A uniform window: the tones sit on lines and leak nowhere.
        set("dataWindow", tsl::Value(static_cast<long long>(0x556e576e))); // 'UnWn'
    }

    const tsl::ScriptPropertyDefinition& property(const std::string& name) const
    {
        const tsl::ScriptPropertyDefinition* p = window->scriptProperties().property(name);
        EXPECT_NE(p, nullptr) << name;
        return *p;
    }

    // The value, and the error the getter set ("" for none).
    std::pair<tsl::ScriptParameter, std::string> get(const std::string& name) const
    {
        tsl::ScriptCommand command("get");
        // Makes command the one being executed until the end of the scope; an error reported by
        // the getter ends up in it and is returned beside the value, so a test can check both from
        // one read.
        tsl::ScriptCommand::Execution current(command);
        tsl::ScriptParameter value = property(name).get();
        return {value, command.errorString()};
    }
    std::vector<double> list(const std::string& name) const
    {
        std::vector<double> values;
        const tsl::ScriptParameter answer = get(name).first;
        // An answer that is not an array gives an empty vector, the same as an empty array. Tests
        // therefore check the size, or read the error through get, where the difference matters.
        if (const tsl::Array* a = answer.value().array())
            for (const tsl::Value& v : *a)
                values.push_back(v.toDouble());
        return values;
    }
    // The error the setter set ("" for none).
    std::string set(const std::string& name, tsl::ScriptParameter value)
    {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution current(command);
        property(name).set(value);
        // A refusal has to carry the number -1708; any other error number fails here, even when
        // the text is the one the test expects.
        EXPECT_TRUE(command.errorNumber() == 0 || command.errorNumber() == -1708) << name;
        return command.errorString();
    }
    // Wraps a plain integer, so that calls such as set("cursor1Harmonics", 1) need no
    // ScriptParameter of their own.
    std::string set(const std::string& name, long long n) { return set(name, tsl::ScriptParameter(tsl::Value(n))); }

    void runOnTwoTones()
    {
        // The tones are attached before the start, so the first blocks already carry them. Waiting
        // for more than five analysed blocks means that spectra exist when the caller begins to
        // measure.
        loop->getChannelAtIndex(0, false)->addDataSource(&tones);
        tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
        window->runAnalyzerToolbarItem()->trigger();
        ASSERT_TRUE(window->toolIsRunning());
        ASSERT_TRUE(waitFor([&] { return analysedBlockCount(window->liveChannel(0)) > 5; }));
    }

    // The source is a member of this fixture and ends with it, so it is taken off the device's
    // channel before the base class tears down. This also runs for tests that never attached it,
    // and after a SetUp that failed before loop was set, hence the null check.
    void TearDown() override
    {
        if (loop)
            loop->getChannelAtIndex(0, false)->removeDataSource(&tones);
        FFTAnalyzerFixture::TearDown();
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    // Does not own: it points at the object held by window.
    CountingAnalyzer* counting = nullptr;
    TwoTones tones;
};

} // namespace

TEST_F(FFTAnalyzerScripting, MeasurementsAtCursorOneReadTheTonesAsTheirClosedForm)
{
    runOnTwoTones();
    EXPECT_EQ(set("enableCursor1", tsl::ScriptParameter(tsl::Value(true))), "");
    // Properties number the cursors from 1, the view from 0, so cursor1 is index 0 here and
    // cursor2 is index 1 in the tests below.
    EXPECT_TRUE(window->traceView()->shouldDrawCursor(0));
    EXPECT_EQ(set("cursor1Frequency", tsl::ScriptParameter(tsl::Value(1000.0))), "");
    EXPECT_EQ(get("cursor1Index").first.value().toInt(), 25);
    EXPECT_DOUBLE_EQ(get("cursor1Frequency").first.value().toDouble(), 1000.0);
    EXPECT_EQ(set("cursor1Harmonics", 1), "");
    pump(std::chrono::milliseconds(300));

    // 0.005 / 0.5: -40 dB of amplitude; of power, the harmonic over both.
    const double thd = 20.0 * std::log10(0.005 / 0.5);
    // The noise sum holds only the harmonic here: 10 log10(0.000025 / 0.250025) is -40.0004 dB.
    // That is so close to the THD of -40 dB that the tolerance of 0.1 covers both, and the two
    // checks differ in the property they read rather than in the number.
    const double thdn = 10.0 * std::log10(0.005 * 0.005 / (0.5 * 0.5 + 0.005 * 0.005));
    ASSERT_EQ(list("THD").size(), 1u);
    EXPECT_NEAR(list("THD")[0], thd, 0.1);
    EXPECT_NEAR(list("THDN")[0], thdn, 0.1);
    // Without harmonics taken out, the harmonic is the noise.
    EXPECT_EQ(set("cursor1Harmonics", 0), "");
    // With no harmonic counted, the 2 kHz tone is all there is beside the fundamental: 0.5 over
    // 0.005 is +40 dB, the THD with its sign turned.
    EXPECT_NEAR(list("SNR")[0], -thd, 0.1);

    // The displayed value under the cursor: the peak level in dB re 1.
    const double sensitivity = base(window->liveChannel(0))->channelSensitivity();
    ASSERT_EQ(list("cursor1Value").size(), 1u);
    // The channel's sensitivity scales the amplitude before the logarithm. With a sensitivity of 1
    // the value would be 20 log10(0.5), about -6.02 dB.
    EXPECT_NEAR(list("cursor1Value")[0], 20.0 * std::log10(0.5 * sensitivity), 0.1);
    EXPECT_NEAR(get("frequencyResolutionAS").first.value().toDouble(), 40.0, 1e-9);
}

// Takes away the only channel and tells two groups apart: the measurement lists answer empty
// without an error, while the resolutions and the cursor properties report that no input channel
// is selected.
TEST_F(FFTAnalyzerScripting, WithoutAChannelMeasurementsAreEmptyAndCursorsNeedOne)
{
    window->removeAnalyzerChannel(window->dataChannelAtIndex(0));
    ASSERT_EQ(window->dataChannelCount(), 0u);
    const std::string none = "The fft analyzer tool has no selected input channel.";

    EXPECT_EQ(get("SNR").second, "") << "an empty list is no error";
    EXPECT_TRUE(list("SNR").empty());
    EXPECT_TRUE(list("THD").empty());
    for (const char* name : {"frequencyResolutionAS", "timeResolution", "cursor1Frequency", "cursor2Value"})
        EXPECT_EQ(get(name).second, none) << name;
    // A getter that reports the error still answers something a script can use: 0 for a number, an
    // empty list for the cursor's values.
    EXPECT_EQ(get("frequencyResolutionAS").first.value().toDouble(), 0.0);
    EXPECT_TRUE(list("cursor1Value").empty());
    EXPECT_EQ(set("cursor1Frequency", tsl::ScriptParameter(tsl::Value(1000.0))), none);
    EXPECT_EQ(window->traceView()->cursorIndex(0, 0), 0);
    EXPECT_FALSE(list("availableFFTLengths").empty()) << "the lengths a channel would offer";
}

TEST_F(FFTAnalyzerScripting, CursorLinesFollowTheFrequencyAxisAndStayWithinTheSpectrum)
{
    const long long half = get("fftLength").first.value().toInt() / 2;
    ASSERT_EQ(half, 600);
    struct Case {
        const char* property;
        tsl::Value value;
        std::int32_t viewIndex;
        std::string error;
    };
    const Case cases[] = {
        {"cursor2Frequency", tsl::Value(1010.0), 25, ""}, // 25.25 lines
        {"cursor2Frequency", tsl::Value(1030.0), 26, ""}, // 25.75 lines
        {"cursor2Index", tsl::Value(600LL), 600, ""},
        {"cursor2Index", tsl::Value(601LL), 600, "Invalid value for cursor index."},
        {"cursor2Frequency", tsl::Value(1e12), 600, "Invalid value for cursor index."},
        {"cursor2Index", tsl::Value(-7LL), 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(c.property, tsl::ScriptParameter(c.value)), c.error) << c.property << " " << c.value.toDouble();
        EXPECT_EQ(window->traceView()->cursorIndex(1, 0), c.viewIndex) << c.property << " " << c.value.toDouble();
    }

    // The logarithmic axis leaves out line 0: the view's index is one less.
    EXPECT_EQ(set("horizontalScaleType", tsl::Value(static_cast<long long>(0x53634c67))), ""); // 'ScLg'
    EXPECT_EQ(set("cursor1Index", 10), "");
    EXPECT_EQ(window->traceView()->cursorIndex(0, 0), 9);
    EXPECT_EQ(get("cursor1Index").first.value().toInt(), 10);
    EXPECT_EQ(set("cursor1Index", 0), "");
    EXPECT_EQ(window->traceView()->cursorIndex(0, 0), 0);
    EXPECT_EQ(set("cursor1Index", 601), "") << "line 601 is view index 600";
    EXPECT_EQ(set("cursor1Index", 602), "Invalid value for cursor index.");
}

// After a new length or span each cursor stands on the line nearest the
// frequency it stood on: its line is drawn at the index its read-out and
// cursor1Frequency read, over the trace of the new length. A cursor that
// tracks the peak stays on the tone, and its harmonics with it.
TEST_F(FFTAnalyzerScripting, ACursorKeepsItsFrequencyThroughLengthAndSpanChanges)
{
    runOnTwoTones();
    ASSERT_EQ(set("enableCursor1", tsl::ScriptParameter(tsl::Value(true))), "");
    ASSERT_EQ(set("cursor1Frequency", tsl::ScriptParameter(tsl::Value(1000.0))), "");
    // No tone plays at 3000 Hz, so cursor 2 can only stay there because its frequency is kept, not
    // because a peak holds it.
    ASSERT_EQ(set("cursor2Frequency", tsl::ScriptParameter(tsl::Value(3000.0))), "");
    ZEVOOpenGLDataView* view = window->traceView();
    // Lengths whose lines hold both tones, at most 48000 points, and one
    // whose lines miss them.
    std::vector<long long> onTones;
    long long offTones = 0;
    for (const double length : list("availableFFTLengths")) {
        // The line number of the 1 kHz tone at this length: 1200 points give 25, a whole line,
        // while 1000 points would give 20.83. The 2 kHz tone lies at twice that number, so it
        // needs no test of its own.
        const double perTone = 1000.0 * length / 48000.0;
        if (length <= 48000.0 && perTone == std::floor(perTone))
            onTones.push_back(static_cast<long long>(length));
        else if (length <= 48000.0 && offTones == 0)
            offTones = static_cast<long long>(length);
    }
    ASSERT_GE(onTones.size(), 2u);
    ASSERT_GT(offTones, 0);
    const long long dwn1 = 0x44776e31, dwn2 = 0x44776e32; // 'Dwn1', 'Dwn2'
    struct Case {
        const char* property;
        long long value;
        bool peakTrack;
    };
    // Each case starts from the length, span and cursor places the one before left, so rounding
    // carries over from case to case. The length that misses the tones comes just before the
    // tracking cases, which then have to bring cursor 1 back onto the tone.
    const Case cases[] = {
        {"fftLength", onTones.back(), false}, {"fftLength", onTones.front(), false},
        {"decimation", dwn2, false},          {"decimation", dwn1, false},
        {"fftLength", offTones, false},       {"fftLength", onTones[onTones.size() / 2], true},
        {"fftLength", onTones.front(), true},
    };
    // A coarse line holds no finer place: the frequency kept is the line's.
    double coarsest = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value) + (c.peakTrack ? " tracking" : ""));
        // Set before the change of length, so that tracking is already in force when the new
        // spectra arrive. The number 1 takes the first source, 0 turns tracking off.
        ASSERT_EQ(set("cursor1PeakTrack", c.peakTrack ? 1 : 0), "");
        ASSERT_EQ(set(c.property, c.value), "");
        const auto* fft = dynamic_cast<const ZEVOFFTDataChannel*>(base(window->liveChannel(0)));
        ASSERT_NE(fft, nullptr);
        // The view shows the new trace once its length is the channel's.
        ASSERT_TRUE(
            waitFor([&] { return view->traceLength(0) == static_cast<std::uint32_t>(fft->displayBufferLength()); }));
        // Tracking moves the cursor with each spectrum of the new length.
        const auto blocks = analysedBlockCount(window->liveChannel(0));
        if (c.peakTrack) {
            // The count was taken once the trace had its new length, so the blocks waited for come
            // after the change.
            ASSERT_TRUE(waitFor([&] { return analysedBlockCount(window->liveChannel(0)) > blocks + 2; }));
        }
        pump(std::chrono::milliseconds(200));
        const double line = fft->frequencyResolution();
        // Without tracking, a place lost on the widest lines so far does not come back on finer
        // ones, so the widest spacing is remembered. Tracking places the cursor anew from the
        // spectrum, and the bound starts again from the present spacing.
        coarsest = c.peakTrack ? line : std::max(coarsest, line);
        const double cursor1 = get("cursor1Frequency").first.value().toDouble();
        // Half a line for the coarsest rounding so far and half a line for the present one. With
        // 40 Hz for both, the cursor may be up to 40 Hz off; the last term only allows for
        // floating-point error.
        EXPECT_NEAR(cursor1, 1000.0, coarsest / 2.0 + line / 2.0 + 1e-9);
        if (!c.peakTrack) {
            EXPECT_NEAR(get("cursor2Frequency").first.value().toDouble(), 3000.0, coarsest / 2.0 + line / 2.0 + 1e-9);
        }
        // Holds because the axis is linear in this test: the view's index is then the line number
        // itself.
        EXPECT_DOUBLE_EQ(view->cursorIndex(0, 0) * line, cursor1);
        // The line is drawn over the points the trace now shows.
        std::uint32_t reference = 0;
        // With a single trace the longest length must be that trace's own. A longer one would mean
        // that the view still measures by the length before the change. The value written to
        // reference is not checked.
        EXPECT_EQ(view->getMaxTraceLength(&reference), view->traceLength(0));
        if (c.peakTrack) {
            // Both tracking cases use lengths with a whole line at 1 kHz, so the frequency has to
            // match and not merely come near.
            EXPECT_DOUBLE_EQ(cursor1, 1000.0) << "on the tone";
            ASSERT_EQ(set("cursor1Harmonics", 1), "");
            pump(std::chrono::milliseconds(300));
            ASSERT_EQ(list("THD").size(), 1u);
            EXPECT_NEAR(list("THD")[0], 20.0 * std::log10(0.005 / 0.5), 0.1);
            // Harmonics are on only for the THD check, so the next case starts without them again.
            ASSERT_EQ(set("cursor1Harmonics", 0), "");
        }
    }
}

// Sets harmonics and peak tracking by number and by object, and checks the pop-up beside the
// answer, since script and control must agree. A refused value has to leave the former choice in
// place.
TEST_F(FFTAnalyzerScripting, HarmonicsAndPeakTrackingChooseTheirItemsOrAreRefused)
{
    QComboBox* harmonics = window->harmonicCursorPopup(1);
    EXPECT_EQ(set("cursor2Harmonics", 3), "");
    EXPECT_EQ(harmonics->currentIndex(), 3);
    EXPECT_EQ(window->traceView()->harmonicCursorCount(1), 3);
    // The item index is the number of harmonics, so the valid range is 0 to count() - 1. These are
    // the two numbers just outside it, and both must leave the 3 set above.
    for (long long refused : {-1LL, static_cast<long long>(harmonics->count())}) {
        EXPECT_EQ(set("cursor2Harmonics", refused), "Invalid value for cursor harmonics.");
        EXPECT_EQ(get("cursor2Harmonics").first.value().toInt(), 3);
    }

    // "Off" and one item per source: a number past the items takes the
    // first source, one below 0 means none.
    QComboBox* peak = window->peakTrackPopup(0);
    ASSERT_EQ(peak->count(), 2);
    EXPECT_EQ(set("cursor1PeakTrack", 99), "");
    EXPECT_EQ(peak->currentIndex(), 1);
    ZEVODataChannel* channel = base(window->liveChannel(0));
    // While a source is tracked the property answers the channel object; with tracking off it
    // answers the number 0, as checked below.
    EXPECT_EQ(get("cursor1PeakTrack").first.object(), channel);
    EXPECT_EQ(set("cursor1PeakTrack", -5), "");
    EXPECT_EQ(peak->currentIndex(), 0);
    EXPECT_EQ(get("cursor1PeakTrack").first.value().toInt(), 0);

    // A channel by the item of its label; other objects are refused.
    channel->setLabel(peak->itemText(1).toStdString());
    EXPECT_EQ(set("cursor2PeakTrack", tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(channel))), "");
    EXPECT_EQ(window->peakTrackPopup(1)->currentIndex(), 1);
    // The channel is looked up by its label among the item texts. The pop-up still shows the
    // former label, so the same channel that was accepted a moment ago is now refused.
    channel->setLabel("Renamed");
    EXPECT_EQ(set("cursor2PeakTrack", tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(channel))),
              "Invalid value for peak track data source.");
    // The device is a scriptable object but no data channel, and the text below is no object at
    // all. Both are errors of type, while a channel without a matching item is an error of value.
    EXPECT_EQ(set("cursor1PeakTrack", tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(loop))),
              "Invalid type for peak track data source.");
    EXPECT_EQ(set("cursor1PeakTrack", tsl::ScriptParameter(tsl::Value(std::string("first")))),
              "Invalid type for peak track data source.");
    EXPECT_EQ(window->peakTrackPopup(1)->currentIndex(), 1);
}

// Compares the counters before and after each change. Setting the value already in force must not
// stop the analyzer, a new length or span must stop and start it once, and a refused length must
// do neither.
TEST_F(FFTAnalyzerScripting, OnlyANewLengthOrSpanRestartsARunningAnalyzer)
{
    runOnTwoTones();
    // Taken once the analyzer runs, so the start made by runOnTwoTones is not counted among the
    // restarts.
    const int stops = counting->stops;
    const int starts = counting->starts;
    const long long dwn1 = 0x44776e31, dwn2 = 0x44776e32; // 'Dwn1', 'Dwn2'
    EXPECT_EQ(set("decimation", dwn1), "");
    EXPECT_EQ(set("fftLength", get("fftLength").first.value().toInt()), "");
    EXPECT_EQ(counting->stops, stops) << "unchanged values leave it running";
    EXPECT_TRUE(window->toolIsRunning());

    const std::vector<double> lengths = list("availableFFTLengths");
    // The sine options set 1200 points, so any other offered length is a real change.
    const auto other = std::find_if(lengths.begin(), lengths.end(), [](double n) { return n != 1200.0; });
    ASSERT_NE(other, lengths.end());
    const auto length = static_cast<long long>(*other);
    EXPECT_EQ(set("fftLength", length), "");
    EXPECT_EQ(get("fftLength").first.value().toInt(), length);
    // The control shows lines rather than points, half the length: 1200 points would read 600.
    EXPECT_EQ(window->controls()->spectralLinesText(), std::to_string(length / 2));
    EXPECT_EQ(counting->stops, stops + 1);
    EXPECT_EQ(counting->starts, starts + 1);
    EXPECT_TRUE(window->toolIsRunning());

    EXPECT_EQ(set("decimation", dwn2), "");
    EXPECT_EQ(counting->stops, stops + 2);
    EXPECT_TRUE(window->toolIsRunning());

    EXPECT_EQ(set("fftLength", 1001), "Invalid value for FFT length.");
    // After the refusal the length chosen earlier still stands, and the stop count below shows
    // that the analyzer was not interrupted for it.
    EXPECT_EQ(get("fftLength").first.value().toInt(), length);
    EXPECT_EQ(counting->stops, stops + 2);
}

TEST_F(FFTAnalyzerScripting, TheWindowIsAnElementOfTheAnalyzersList)
{
    EXPECT_EQ(window->containerProperty(), "FFTAnalyzers");
    // One script change has to reach both the checkbox and the view, and switching off must undo
    // it in the view and in the property's own answer.
    EXPECT_EQ(set("enableCursor2", tsl::ScriptParameter(tsl::Value(true))), "");
    EXPECT_TRUE(window->enableCursorCheckbox(1)->isChecked());
    EXPECT_TRUE(window->traceView()->shouldDrawCursor(1));
    EXPECT_EQ(set("enableCursor2", tsl::ScriptParameter(tsl::Value(false))), "");
    EXPECT_FALSE(window->traceView()->shouldDrawCursor(1));
    EXPECT_FALSE(get("enableCursor2").first.value().toBool());
}

// Runs with two channels, so that an item index and a channel index can be told apart: item 0 is
// Off, and item n stands for channel n - 1.
TEST_F(FFTAnalyzerScripting, CursorBarsTakeANumberOrAChannelAndNameTheirRefusals)
{
    window->addAnalyzerChannelAction();
    QComboBox* bar = window->horizontalCursorBarPopup(0);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3) << "Off and two channels";
    // As with peak tracking, a number past the items takes the first channel and one below 0 means
    // Off, neither with an error.
    EXPECT_EQ(set("cursor1Bar", 99), "");
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_TRUE(window->traceView()->drawsHorzCursorBar(0));
    EXPECT_EQ(window->traceView()->horzCursorBarIndex(0), 0u);
    EXPECT_EQ(get("cursor1Bar").first.object(), base(window->liveChannel(0)));
    EXPECT_EQ(set("cursor1Bar", -5), "");
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_FALSE(window->traceView()->drawsHorzCursorBar(0));

    ZEVODataChannel* second = base(window->liveChannel(1));
    second->setLabel("Second");
    // The items are matched by label, so they are filled again after the change; only then can the
    // channel be found as "Second".
    window->updateHorizontalCursorBarPopups();
    EXPECT_EQ(set("cursor2Bar", tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(second))), "");
    EXPECT_EQ(window->horizontalCursorBarPopup(1)->currentIndex(), 2);
    EXPECT_EQ(window->traceView()->horzCursorBarIndex(1), 1u);

    const tsl::ScriptParameter text(tsl::Value(std::string("left")));
    EXPECT_EQ(set("cursor1Bar", text), "Invalid type for horizontal cursor bar data source.");
    EXPECT_EQ(set("cursor2Bar", text), "Invalid value for horizontal cursor bar data source.");
    second->setLabel("Renamed");
    // This time the pop-ups were not filled again after the change of label, so no item matches
    // the channel and it is refused.
    EXPECT_EQ(set("cursor1Bar", tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(second))),
              "Invalid value for horizontal cursor bar data source.");
    // Neither the refused text nor the renamed channel has disturbed the bar of cursor 2, which
    // keeps the second channel.
    EXPECT_EQ(window->horizontalCursorBarPopup(1)->currentIndex(), 2);
}
