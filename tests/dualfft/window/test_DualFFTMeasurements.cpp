// Measurements of the dual FFT window on loopback devices of every shape:
// their names, measurement and reference channels, the use counts that keep
// the window bound to its channels, the dB reference, device changes, the
// limit of shown traces, and closing.

#include "DualFFTFixture.h"

#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTAxes.h"
#include "ZEVOFFTToolControls.h"

#include <QAction>

// Drives the dual FFT window through loopback devices and compares several views of one binding:
// the channels a measurement reports, the window's use count for each channel, and whether the
// channel still has the window as a listener. A channel gains one use for each role, measurement
// or reference, that a measurement gives it, and the window listens to it while that count is
// above zero. Channel selections are positions in the device's list, inputs before outputs. The
// fixture plugs the devices and opens the windows, and a window must have a device with channels
// before it holds a measurement.
constexpr std::uint32_t kMaxShownMeasurements = ZEVODualFFTWinController::kMaxShownMeasurements;

namespace {

using DualFFTMeasurements = DualFFTFixture;

} // namespace

TEST_F(DualFFTMeasurements, NewMeasurementsTakeTheFirstInputAgainstTheFirstOutputOrInput)
{
    struct Shape {
        const char* name;
        std::uint32_t inputs, outputs;
    };
    // InputsOnly is the shape that forces the fallback: with no output to refer to, input 1 has to
    // serve as its own reference.
    for (const Shape shape : {Shape {"TwoByTwo", 2, 2}, Shape {"OneByOne", 1, 1}, Shape {"InputsOnly", 2, 0}})
        plug(shape.name, shape.inputs, shape.outputs);
    makeController();
    for (const char* name : {"TwoByTwo", "OneByOne", "InputsOnly"}) {
        ZEVODeviceChannelSetup* device = this->device(name);
        ASSERT_NE(device, nullptr) << name;
        ZEVODualFFTWinController* w = open(device, std::string("Dual ") + name);
        // Opening already made the first measurement, so the one added next is the second, and the
        // loop over 0 and 1 covers both ways of making one.
        ASSERT_EQ(w->numSelectedLiveSources(), 1u) << name;
        ZEVODualFFTDataChannel* second = w->addMeasurementAction();
        ASSERT_NE(second, nullptr) << name;
        ZEVODeviceChannel* input1 = device->inputChannels().front();
        ZEVODeviceChannel* reference = device->outputChannels().empty() ? input1 : device->outputChannels().front();
        for (std::size_t i = 0; i < 2; ++i) {
            ZEVODualFFTDataChannel* m = w->measurement(i);
            EXPECT_EQ(m->name(), "Measurement " + std::to_string(i + 1)) << name;
            EXPECT_EQ(m->sourceChannel(), input1) << name << " " << i;
            EXPECT_EQ(m->referenceChannel(), reference) << name << " " << i;
            EXPECT_EQ(m->sourceSelection(), 0u) << name;
        }
        // Inputs come first in the device's channel list, then outputs.
        EXPECT_EQ(w->measurement(0)->referenceSelection(),
                  device->outputChannels().empty() ? 0u : device->inputChannels().size())
            << name;
        // Two measurements use each of their channels once per role. With separate channels that
        // is 2 uses each; when input 1 is both measurement and reference channel, 2 measurements
        // times 2 roles make 4.
        const std::uint32_t uses = reference == input1 ? 4u : 2u;
        EXPECT_EQ(w->deviceChannelUseCount(input1), uses) << name;
        EXPECT_EQ(w->deviceChannelUseCount(reference), uses) << name;
        EXPECT_TRUE(listens(input1, w)) << name;
        EXPECT_TRUE(listens(reference, w)) << name;
        close(w);
        // From here on w serves only as the listener to look for; the test calls nothing on the
        // closed window.
        EXPECT_FALSE(listens(input1, w)) << name;
        EXPECT_FALSE(listens(reference, w)) << name << ": closing leaves the references too";
    }
}

TEST_F(DualFFTMeasurements, ADeviceWithoutChannelsGetsNoMeasurementAndKeepsTheOthers)
{
    plug("Loop", 2, 2);
    plug("Empty", 0, 0);
    makeController();
    ZEVODualFFTWinController* w = open(device("Empty"));
    EXPECT_EQ(w->numSelectedLiveSources(), 0u);
    // With no channel to bind, the add answers null and leaves the counts as they were, so a
    // caller has to check the result before using it.
    EXPECT_EQ(w->addMeasurementAction(), nullptr);
    EXPECT_EQ(w->numSelectedLiveSources(), 0u);
    EXPECT_EQ(w->dataChannelCount(), 0u);
}

TEST_F(DualFFTMeasurements, AChannelReadEitherWayStaysBoundUntilNoMeasurementReadsIt)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    ZEVODualFFTWinController* w = open(loop);
    ZEVODeviceChannel* input1 = loop->inputChannels()[0];
    ZEVODeviceChannel* output1 = loop->outputChannels()[0];
    // Measurement 2 measures output 1 against input 1: the reverse pair.
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    // Position 2 is output 1 because the loop's two inputs take positions 0 and 1. Between this
    // line and the next, measurement 2 reads output 1 in both roles.
    w->setMeasurementSourceChannel(1, 2);
    w->setMeasurementReferenceChannel(1, 0);
    ASSERT_EQ(w->measurement(1)->sourceChannel(), output1);
    ASSERT_EQ(w->measurement(1)->referenceChannel(), input1);
    // Measurement 1 reads input 1 and refers to output 1, measurement 2 does the reverse, so each
    // channel is used once as source and once as reference.
    EXPECT_EQ(w->deviceChannelUseCount(input1), 2u);
    EXPECT_EQ(w->deviceChannelUseCount(output1), 2u);

    // The removal may release only its own two uses. Dropping the window as listener here would
    // cut off the other measurement, which still reads both channels.
    w->removeMeasurement(w->measurement(0));
    ASSERT_EQ(w->numSelectedLiveSources(), 1u);
    EXPECT_TRUE(listens(input1, w)) << "the remaining measurement's reference";
    EXPECT_TRUE(listens(output1, w)) << "the remaining measurement's measurement channel";
    EXPECT_EQ(w->deviceChannelUseCount(input1), 1u);

    // Back to input 1 against output 1, then gone: nothing holds either.
    w->setMeasurementSourceChannel(0, 0);
    w->setMeasurementReferenceChannel(0, 0);
    // Position 0 in both roles puts the measurement on input 1 alone, so output 1 has lost its
    // last use while input 1 stays bound until the removal below.
    EXPECT_FALSE(listens(output1, w));
    w->removeMeasurement(w->measurement(0));
    EXPECT_FALSE(listens(input1, w));
    EXPECT_EQ(w->deviceChannelUseCount(input1), 0u);
}

TEST_F(DualFFTMeasurements, PascalsOverAnythingButPascalsGiveTheSoundPressureReference)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    ZEVODualFFTWinController* w = open(loop);
    ZEVODeviceChannel* input1 = loop->inputChannels()[0];
    ZEVODeviceChannel* input2 = loop->inputChannels()[1];
    ZEVODeviceChannel* output1 = loop->outputChannels()[0];
    input1->setChannelUnitLabel("Pa");
    input2->setChannelUnitLabel("Pa");
    output1->setChannelUnitLabel("V");
    // The unit labels were set after the window had bound its channels, so it is told of the
    // change before the dB reference is read.
    w->deviceParametersChanged();
    ZEVODualFFTDataChannel* m = w->measurement(0);
    // Pascals over volts is still a sound pressure quantity, so 0 dB lies at the usual 20
    // micropascals. Pascals over pascals is a plain ratio, whose reference is 1.
    EXPECT_FLOAT_EQ(m->dBReference(), 2e-5f) << "Pa over V";
    w->setMeasurementReferenceChannel(0, 1);
    EXPECT_FLOAT_EQ(m->dBReference(), 1.0f) << "Pa over Pa";
    w->setMeasurementSourceChannel(0, 2);
    // Source and reference are now swapped against the first case: output 1 in volts over input 1
    // in pascals. Pascals in the denominator alone must not bring in the sound pressure reference.
    w->setMeasurementReferenceChannel(0, 0);
    EXPECT_FLOAT_EQ(m->dBReference(), 1.0f) << "V over Pa";
}

// At the factory settings a new measurement's always-linear functions show
// their whole range: coherence 0 to 1, the impulse responses and the
// cross-correlation a unit peak; the preference's linear step goes to the
// functions that have a choice of scale.
TEST_F(DualFFTMeasurements, AlwaysLinearFunctionsOpenOnTheirWholeRange)
{
    // Stored before the window opens, because a window takes its defaults when it is made. Step 3
    // must then turn up in the magnitude and nowhere in the always-linear functions.
    tsl::UserDefaults::standard().setInteger(3, "DualFFTDefaultVerticalScaleLinKey");
    ZEVODualFFTWinController* w = open(plugLoop());
    ZEVODualFFTDataChannel* m = w->measurement(0);
    // The expected ranges all span ten divisions: 10 times 0.1 gives 0 to 1, or -0.5 to 0.5 when
    // centred, and 10 times 0.2 gives -1 to 1.
    struct Case {
        std::uint32_t function;
        float top;
        float bottom;
    };
    // Steps 0.1 and 0.2 a division; bipolar functions centre on 0.
    for (const Case& c :
         {Case {4, 1.0f, 0.0f}, Case {10, 0.5f, -0.5f}, Case {12, 0.5f, -0.5f}, Case {14, 1.0f, -1.0f}}) {
        m->setFunctionIndex(c.function);
        // The measurement's own step selection goes into the axis rule, so a wrong selection shows
        // up as a wrong top or bottom.
        const ZEVOAxisUpdate axis = ZEVODualFFTAxes::verticalAxis(
            0, c.function, {{true, m->currentVerticalScaleSelection(), 0.0, "FS", "FS", 1.0f}});
        EXPECT_FLOAT_EQ(axis.top, c.top) << c.function;
        EXPECT_FLOAT_EQ(axis.bottom, c.bottom) << c.function;
    }
    m->setFunctionIndex(0);
    m->setVerticalScaleType(0);
    EXPECT_EQ(m->currentVerticalScaleSelection(), 3u) << "the magnitude's linear step is the preference's";
}

TEST_F(DualFFTMeasurements, ADeviceChangeRebindsByPositionWithTheNewFirstOutputAsReference)
{
    plug("Loop", 2, 2);
    plug("Small", 1, 1);
    makeController();
    ZEVODualFFTWinController* w = open(device("Loop"));
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    ZEVODeviceChannel* oldOutput = device("Loop")->outputChannels()[0];
    ASSERT_TRUE(listens(oldOutput, w));

    w->setSelectedDevice(device("Small"));
    ZEVODeviceChannel* input1 = device("Small")->inputChannels()[0];
    ZEVODeviceChannel* output1 = device("Small")->outputChannels()[0];
    ASSERT_EQ(w->numSelectedLiveSources(), 3u);
    // Small has two channels, so measurements 0 and 1 take positions 0 and 1, and measurement 2,
    // past the end of the list, comes back to input 1.
    const ZEVODeviceChannel* expected[] = {input1, output1, input1};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w->measurement(i)->sourceChannel(), expected[i]) << i;
        EXPECT_EQ(w->measurement(i)->referenceChannel(), output1) << i;
        EXPECT_EQ(w->measurement(i)->referenceSelection(), 1u) << i;
    }
    EXPECT_FALSE(listens(oldOutput, w)) << "the old device's reference is left";
    EXPECT_TRUE(listens(output1, w));
    // Three measurements use output 1 as their reference, and the middle one also measures it: 3 +
    // 1 = 4.
    EXPECT_EQ(w->deviceChannelUseCount(output1), 4u);
}

TEST_F(DualFFTMeasurements, AtMostSixteenTracesAreShownAndMoreAreRefusedWithAMessage)
{
    ZEVODualFFTWinController* w = open(plugLoop());
    // The window opens with one measurement, so the loop adds only up to the limit. The assertion
    // also ends the test if an add is refused early, which would otherwise loop forever.
    while (w->numSelectedLiveSources() < kMaxShownMeasurements)
        ASSERT_NE(w->addMeasurementAction(), nullptr) << w->numSelectedLiveSources();
    EXPECT_TRUE(w->lastNotice().empty());
    // A refusal has three visible effects: a null result, an unchanged count and the notice. The
    // next add that succeeds clears the notice again.
    EXPECT_EQ(w->addMeasurementAction(), nullptr);
    EXPECT_EQ(w->numSelectedLiveSources(), kMaxShownMeasurements);
    EXPECT_EQ(w->lastNotice(), ZEVODualFFTWinController::kTooManyMeasurementsMessage);
    // Room again after a removal.
    w->removeMeasurement(w->measurement(3));
    EXPECT_NE(w->addMeasurementAction(), nullptr);
    EXPECT_TRUE(w->lastNotice().empty());
}

TEST_F(DualFFTMeasurements, ScriptWindowsAreNumberedByTheClass)
{
    ZEVODualFFTWinController a;
    ZEVODualFFTWinController b;
    const std::string first = a.moduleName();
    // A reverse search limited to position 0 can match only at the start, so this is a prefix
    // test.
    ASSERT_EQ(first.rfind("Dual FFT Analyzer ASc", 0), 0u) << first;
    // The first window's number is read rather than assumed, so the test holds wherever the
    // class's count stands by now; only the step of one to the next window matters.
    const long n = std::stol(first.substr(std::string("Dual FFT Analyzer ASc").size()));
    EXPECT_EQ(b.moduleName(), "Dual FFT Analyzer ASc" + std::to_string(n + 1));
    EXPECT_EQ(a.plugInPreferredName(), "Dual FFT Analyzer");
}

TEST_F(DualFFTMeasurements, ClosingWhileManyMeasurementsAnalyseLeavesNothingBehind)
{
    // The measurements' analyses, on the pool, report spectra into the window
    // being closed. The paced loopback loses no input: a free-running one
    // outpaces the worker, and input frames lost before the first pair leave
    // the channels unable to pair until the engine tells them what it dropped.
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    ZEVODeviceChannelSetup* loop = plugLoop();
    playSine(loop, 1);
    // Closing races with analyses on other threads, so several rounds give the two more chances to
    // meet in a different order.
    for (int round = 0; round < 4; ++round) {
        ZEVODualFFTWinController* w = open(loop, "Dual close " + std::to_string(round));
        while (w->numSelectedLiveSources() < 8)
            ASSERT_NE(w->addMeasurementAction(), nullptr);
        w->runAnalyzerToolbarItem()->trigger();
        // Waiting on the last of the eight measurements makes sure that analysis is well under way
        // when the window closes. The wait ends as soon as the fourth pair is counted; 30 seconds
        // is only its limit.
        ASSERT_TRUE(
            tsl::test::waitFor([&] { return w->measurement(7)->analysedPairCount() > 3; }, std::chrono::seconds(30)));
        // Kept as an address to search the listeners for; the window behind it must not be used
        // after the close.
        const ZEVODualFFTWinController* closed = w;
        close(w);
        for (ZEVODeviceChannel* channel : loop->allChannels())
            EXPECT_FALSE(listens(channel, closed)) << channel->label();
    }
}

TEST_F(DualFFTMeasurements, AWindowOpenedOnItsFirstDeviceMeasuresWithTheLengthItsControlsShow)
{
    // As the application and scripts make a window: shown on the device it
    // picks itself, with no device change afterwards.
    plugLoop();
    ZEVODualFFTWinController* w = show(std::make_unique<ZEVODualFFTWinController>(), nullptr);
    ASSERT_NE(w->selectedDevice(), nullptr);
    ASSERT_NE(w->measurement(0), nullptr);
    ASSERT_GT(w->FFTLength(), 256) << "the factory resolution's length";
    // The measurement's buffer must match without a device change to set it. At the factory
    // 5.859375 Hz and 48 kHz the length is 48000 / 5.859375 = 8192.
    EXPECT_EQ(w->measurement(0)->dataBufferLength(), static_cast<std::uint32_t>(w->FFTLength()));
    EXPECT_EQ(w->measurement(0)->numberOfVisibleSpectralLines(),
              static_cast<std::uint64_t>(w->controls()->spectralLines()));
}
