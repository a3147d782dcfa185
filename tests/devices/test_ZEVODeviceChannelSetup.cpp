// The device object on loopback devices that the tests plug in: channels and
// their numbers, combined channels, start and stop, rate, buffer size, data
// sources and formats, stream-configuration changes and the notices it
// forwards.

#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "DeviceTestSupport.h"
#include "LoopbackDevice.h"
#include "LoopbackOnlyProcess.h"
#include "MainThread.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceFactoryCalibration.h"
#include "ZEVODeviceIOEngine.h"
#include "ZVOMainWindowControllerRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// Each test drives one device object bound to a new two-in, two-out loopback device and checks the
// outcome on the object, on the hardware through CAHALAudioDevice, or in the calls the recorder
// collected. Samples go from a source on an output channel through the loop to an input channel,
// where the engine's worker hands them to destinations. Hardware notices travel in two steps,
// first to the listeners and then through the main queue, and deliverNotices() performs both in
// that order. Sources and destinations are locals of a test while the device object belongs to the
// fixture, so tests detach them before they end.
class DeviceObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tsl::test::useLoopbackOnlyProcess(); }

    void SetUp() override
    {
        // Free-running suits tests that only need many cycles. Those that account for each sample
        // or frame switch back to the paced clock, so that the worker can keep up.
        devtest::setFreeRunning(true);
        static int serial = 0;
        // The UID is new for each test, so a configuration saved for one device is not found by
        // the next.
        uid = "DeviceObjectTest-" + std::to_string(++serial);
        id = tsl::AudioHardware::instance().addLoopbackDevice("Test Loop", uid, 2, 2);
        device = std::make_unique<ZEVODeviceChannelSetup>(id);
    }
    void TearDown() override
    {
        // The object goes before its hardware, so the removal notices delivered below find no
        // device object to act on; the last call runs whatever is left in the queue.
        device.reset();
        tsl::AudioHardware::instance().removeLoopbackDevice(id);
        tsl::AudioHardware::instance().flushNotifications();
        main.runPending();
    }
    // Delivers the hardware notices posted so far and runs what they handed
    // to the main thread.
    void deliverNotices()
    {
        // Flushing first is essential: the listeners run during the flush and put their work in
        // the queue, so the opposite order would leave that work waiting.
        tsl::AudioHardware::instance().flushNotifications();
        main.runPending();
    }
    std::uint32_t calls(const std::string& name) const
    {
        return static_cast<std::uint32_t>(std::count(recorder.calls.begin(), recorder.calls.end(), name));
    }

    // Members are destroyed in reverse order, so the queue and the recorder, declared before the
    // device object, outlive it.
    tsl::ManualMainQueue main;
    tsl::test::ZVOMainWindowControllerRecorder recorder;
    std::string uid;
    tsl::AudioObjectID id = 0;
    std::unique_ptr<ZEVODeviceChannelSetup> device;
};

TEST_F(DeviceObject, NumbersItsChannelsPerDirectionWithMastersAtZero)
{
    EXPECT_EQ(device->deviceUID(), uid);
    EXPECT_EQ(device->deviceName(), "Test Loop");
    EXPECT_EQ(device->deviceManufacturer(), tsl::kLoopbackManufacturer);
    ASSERT_EQ(device->numInputChannels(), 2u);
    ASSERT_EQ(device->numOutputChannels(), 2u);
    EXPECT_EQ(device->numDeviceInputChannels(), 2u);
    const auto all = device->allChannels();
    ASSERT_EQ(all.size(), 4u);
    // Inputs come first, and the numbers start again at 1 for the outputs.
    const std::vector<std::pair<bool, std::uint32_t>> expected {{true, 1}, {true, 2}, {false, 1}, {false, 2}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->isInputChannel(), expected[i].first) << i;
        EXPECT_EQ(all[i]->chanIndex(), expected[i].second) << i;
        EXPECT_EQ(all[i]->parent(), device.get());
        EXPECT_EQ(all[i]->deviceID(), id);
    }
    // Indices count from 0 within a direction, numbers from 1: output index 1 is output number 2,
    // the fourth entry after two inputs and one output. An index past the end answers null.
    EXPECT_EQ(device->getChannelAtIndex(1, false), all[3]);
    EXPECT_EQ(device->getChannelAtIndex(2, false), nullptr);
    // The masters carry number 0 and are not among the four channels listed above; each speaks for
    // both channels of its direction.
    for (ZEVODeviceChannel* master : {device->masterInputChannel(), device->masterOutputChannel()}) {
        EXPECT_EQ(master->chanIndex(), 0u);
        EXPECT_TRUE(master->isMasterChannel());
        EXPECT_EQ(master->label(), "Test Loop");
        EXPECT_EQ(master->numberOfChannels(), 2);
    }
    EXPECT_EQ(device->supportedUnits(), (std::vector<std::string> {"FS", "V", "A", "Pa", "g", "m/s^2"}));
    EXPECT_EQ(device->deviceInputTransducerType(), "Voltage");
    // Both inputs share one interleaved buffer; a device without inputs has none, as the next test
    // shows.
    EXPECT_EQ(device->ioEngine().inputBufferCount(), 1u);
}

TEST_F(DeviceObject, AddsCombinedChannelsAfterTheInputsAndRemovesThem)
{
    ZEVOCustomDeviceChannel* combined = device->addCustomDeviceChannel();
    ASSERT_NE(combined, nullptr);
    // The number follows on from the two hardware inputs.
    EXPECT_EQ(combined->chanIndex(), 3u);
    EXPECT_EQ(combined->firstChanIndex(), 1u);
    EXPECT_EQ(combined->dataBufferLength(), ZEVODeviceIOEngine::kCapacityFrames);
    const auto all = device->allChannels();
    // The order is now input 1, input 2, combined, output 1, output 2.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2], combined);
    EXPECT_FALSE(all[3]->isInputChannel());
    // The combined channel counts as an input channel but not as a device input, so the two counts
    // differ by one.
    EXPECT_EQ(device->numInputChannels(), 3u);
    EXPECT_EQ(device->numDeviceInputChannels(), 2u);

    device->removeCustomDeviceChannel(device->getChannelAtIndex(0, true)); // not a combined one
    EXPECT_EQ(device->numInputChannels(), 3u);
    device->removeCustomDeviceChannel(combined);
    EXPECT_EQ(device->numInputChannels(), 2u);
    // Removal takes the channel out of the list without freeing it, so a caller may go on using
    // the pointer.
    EXPECT_EQ(combined->chanIndex(), 3u) << "still valid for whoever holds it";

    const tsl::AudioObjectID outputsOnly = tsl::AudioHardware::instance().addLoopbackDevice("Out", uid + "-out", 0, 2);
    {
        ZEVODeviceChannelSetup other(outputsOnly);
        // With no inputs there is nothing to combine, and the answer is null.
        EXPECT_EQ(other.addCustomDeviceChannel(), nullptr);
        EXPECT_EQ(other.numInputChannels(), 0u);
        EXPECT_EQ(other.ioEngine().inputBufferCount(), 0u);
    }
    tsl::AudioHardware::instance().removeLoopbackDevice(outputsOnly);
}

// Deleting an element that routes still use: once detachEverywhere answers,
// neither thread calls it again, so it can be freed while the device runs.
TEST_F(DeviceObject, AnElementDetachedEverywhereIsNeverCalledAgainWhileTheDeviceRuns)
{
    // One object plays both roles. Its counters are atomic because the I/O thread asks it for
    // samples, the worker delivers to it and the test thread reads the counts.
    struct CallCounting : ZEVODataSource, ZEVODataDestination {
        void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
        {
            sourceCalls.fetch_add(1);
            for (int i = 0; i < length; ++i)
                data[std::ptrdiff_t(i) * stride] = 0.25f;
        }
        void setData(const float*, ZEVODeviceChannel*, int, int) override { destinationCalls.fetch_add(1); }
        std::atomic<int> sourceCalls {0};
        std::atomic<int> destinationCalls {0};
    };
    ZEVOCustomDeviceChannel* combined = device->addCustomDeviceChannel();
    ASSERT_NE(combined, nullptr);
    ZEVODeviceChannel* out1 = device->getChannelAtIndex(0, false);
    ZEVODeviceChannel* out2 = device->getChannelAtIndex(1, false);
    // Kept on the heap so that it can be freed in the middle of the test, while the survivor stays
    // attached and shows that cycles go on.
    auto element = std::make_unique<CallCounting>();
    CallCounting survivor;
    // The first output gets the same source twice, so detaching has to remove every entry and not
    // just the first one found.
    for (ZEVODeviceChannel* out : {out1, out1, out2})
        out->addDataSource(element.get());
    out2->addDataSource(&survivor);
    // Covers the different kinds of channel a destination can hang on: hardware inputs, a combined
    // channel, an output and the input master.
    for (ZEVODeviceChannel* channel : {device->getChannelAtIndex(0, true), device->getChannelAtIndex(1, true),
                                       static_cast<ZEVODeviceChannel*>(combined), out1, device->masterInputChannel()})
        channel->addDataDestination(element.get());
    device->getChannelAtIndex(1, true)->addDataDestination(&survivor);

    ASSERT_TRUE(device->StartIO());
    // Both threads must be using the element before it is detached, otherwise the test would not
    // exercise a detach during use.
    ASSERT_TRUE(devtest::waitFor([&] { return element->sourceCalls > 10 && element->destinationCalls > 10; }));
    // The element is passed once as a source and once as a destination, since it may be attached
    // in either role.
    device->detachEverywhere(element.get(), element.get());
    // Copied out now, because the element is freed two lines further on.
    const int sourceCalls = element->sourceCalls;
    const int destinationCalls = element->destinationCalls;
    element.reset();
    // Many more cycles, each of which would have called the freed element.
    const int seen = survivor.sourceCalls;
    // The source count is taken after the element was freed, so the twenty further calls are
    // cycles in which a leftover entry would have reached freed memory.
    EXPECT_TRUE(devtest::waitFor([&] { return survivor.sourceCalls > seen + 20 && survivor.destinationCalls > 20; }));
    EXPECT_TRUE(device->StopIO());
    EXPECT_EQ(out1->numSources(), 0u);
    EXPECT_EQ(out2->numSources(), 1u) << "other elements stay attached";
    EXPECT_EQ(out1->numDestinations(), 0u);
    EXPECT_EQ(combined->numDestinations(), 0u);
    EXPECT_GT(sourceCalls, 0);
    EXPECT_GT(destinationCalls, 0);
    // The survivor is a local and the device object outlives it, so it must not stay attached.
    out2->removeDataSource(&survivor);
    device->getChannelAtIndex(1, true)->removeDataDestination(&survivor);
}

TEST_F(DeviceObject, UnitLabelChoosesTheUnitsIndex)
{
    EXPECT_EQ(device->defaultUnitsPopupIndex(), 1u);
    EXPECT_EQ(device->sensitivityForInput(true), 2.5);
    // "FS" and the empty label give index 0 and other text gives 1, even text that is not a known
    // unit.
    for (const auto& [label, index] : std::vector<std::pair<std::string, std::uint32_t>> {
             {"FS", 0}, {"V", 1}, {"Pa", 1}, {"anything", 1}, {"", 0}}) {
        device->setDeviceUnitLabel(label);
        EXPECT_EQ(device->defaultUnitsPopupIndex(), index) << label;
    }
    device->setDeviceUnitLabel("FS");
    EXPECT_EQ(device->sensitivityForInput(true), 1.0);
    // The index passed is 0, yet the label "V" leads to 1.
    device->setUnitsByIndex(0, "V");
    EXPECT_EQ(device->defaultUnitsPopupIndex(), 1u) << "the label decides";
    // With "V" in force, index 1 is the output sensitivity in use, while index 0 keeps its own
    // value of 1.0.
    device->setSensitivity(0.5, 1, false);
    EXPECT_EQ(device->outputSensitivity(), 0.5);
    EXPECT_EQ(device->sensitivityForUnitsAtIndex(0, false), 1.0);
}

TEST_F(DeviceObject, StartsAndStopsAndMovesSamplesThroughTheLoop)
{
    // Paced, so that the worker keeps up however busy the machine is.
    devtest::setFreeRunning(false);
    devtest::CountingSource source;
    devtest::SequenceChecker checker;
    device->getChannelAtIndex(0, false)->addDataSource(&source);
    device->getChannelAtIndex(0, true)->addDataDestination(&checker);

    EXPECT_TRUE(device->StartIO());
    EXPECT_TRUE(device->deviceIsRunning());
    EXPECT_TRUE(device->StartIO()) << "a running device answers running";
    EXPECT_TRUE(tsl::CAHALAudioDevice(id).IsRunning());
    // The checker counts from the first sample that is not zero, so the loop's initial silence is
    // not part of the 24000.
    EXPECT_TRUE(devtest::waitFor([&] { return checker.received.load() >= 24000; }));
    EXPECT_TRUE(device->StopIO());
    EXPECT_FALSE(device->deviceIsRunning());
    // Stopping ends the callbacks, but blocks already stored may still await delivery. After the
    // drain the checker's plain fields can be read without racing the worker.
    device->ioEngine().drain();
    EXPECT_EQ(checker.faults.load(), 0);
    EXPECT_EQ(checker.first, 1.0);
    // Counting starts at 1, so with nothing lost or repeated the last value equals the number
    // received: 24000 samples end at 24000.
    EXPECT_EQ(checker.last, double(checker.received.load()));

    device->setDeviceIsRunning(true);
    EXPECT_TRUE(device->deviceIsRunning());
    device->setDeviceIsRunning(false);
    EXPECT_FALSE(device->deviceIsRunning());
    device->getChannelAtIndex(0, false)->removeDataSource(&source);
    device->getChannelAtIndex(0, true)->removeDataDestination(&checker);
}

TEST_F(DeviceObject, KeepsTheRateAndBufferSizeTheHardwareTook)
{
    device->setNominalSampleRate(96000.0);
    EXPECT_EQ(device->nominalSampleRate(), 96000.0);
    device->setNominalSampleRate(12345.0); // refused by the hardware
    // The object answers with the rate the hardware holds, so a refused request leaves no trace.
    EXPECT_EQ(device->nominalSampleRate(), 96000.0);
    EXPECT_EQ(device->getChannelAtIndex(0, true)->nominalSampleRate(), 96000.0);

    device->setDeviceIOBufferSize(256);
    EXPECT_EQ(device->deviceIOBufferSize(), 256u);
    device->setDeviceIOBufferSize(10); // below the device's range
    EXPECT_EQ(device->deviceIOBufferSize(), 256u);
}

// A worker asks its channel for the buffer size while the main thread
// changes it: the worker answers one of the sizes the hardware took (under
// ThreadSanitizer, without a race on the stored size).
TEST_F(DeviceObject, AWorkerReadsTheBufferSizeWhileTheMainThreadChangesIt)
{
    // Sets one of the two permitted sizes before the worker starts, so even its first read has a
    // valid answer.
    device->setDeviceIOBufferSize(512);
    const ZEVODeviceChannel* input = device->getChannelAtIndex(1, true);
    std::atomic<bool> done {false};
    std::atomic<int> reads {0}, strange {0};
    // The worker only counts, and the expectations are checked on the test thread once it has been
    // joined.
    std::thread worker([&] {
        while (!done.load()) {
            const std::uint32_t frames = input->deviceIOBufferSize();
            if (frames != 256 && frames != 512)
                strange.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    // Runs for at least 200 changes and goes on until the worker has made 100 reads, so a slow
    // thread start cannot leave the two without overlap. Even rounds set 256 and odd ones 512.
    for (int i = 0; i < 200 || reads.load() < 100; ++i) {
        device->setDeviceIOBufferSize(i % 2 ? 512 : 256);
        EXPECT_EQ(device->deviceIOBufferSize(), i % 2 ? 512u : 256u);
    }
    done = true;
    // The worker uses locals by reference and must end before they do.
    worker.join();
    EXPECT_EQ(strange.load(), 0);
    device->setDeviceIOBufferSize(256);
    std::uint32_t seen = 0;
    // Starting the thread orders the last change before its read, and joining it makes the result
    // visible here, so exactly 256 is expected and not just either size.
    std::thread([&] { seen = input->deviceIOBufferSize(); }).join();
    EXPECT_EQ(seen, 256u);
}

TEST_F(DeviceObject, SelectsDataSourcesByPosition)
{
    EXPECT_EQ(device->deviceInputSourceSelection(), 0);
    device->setDeviceInputSourceSelection(1);
    EXPECT_EQ(device->deviceInputSourceSelection(), 1);
    // Position 1 of the input's source list is the muted source; the hardware is asked for the
    // source's identifier, not for its position.
    EXPECT_EQ(tsl::CAHALAudioDevice(id).GetCurrentDataSourceID(tsl::kAudioScopeInput, 0),
              tsl::LoopbackDevice::kSourceMuted);
    device->setDeviceInputSourceSelection(5); // not offered: no change
    EXPECT_EQ(device->deviceInputSourceSelection(), 1);
    // A selection of -1 names no source, so the muted one stays in force.
    device->setDeviceInputSourceSelection(-1);
    EXPECT_EQ(tsl::CAHALAudioDevice(id).GetCurrentDataSourceID(tsl::kAudioScopeInput, 0),
              tsl::LoopbackDevice::kSourceMuted);
    // The output has no data-source control.
    EXPECT_EQ(device->deviceOutputSourceSelection(), -1);
    device->setDeviceOutputSourceSelection(0);
    EXPECT_EQ(device->deviceOutputSourceSelection(), -1);
}

TEST_F(DeviceObject, ListsEachPhysicalFormatOnceWithoutItsRate)
{
    // The format list is filled by this call, for the scope given.
    device->UpdatePhysicalFormatList(tsl::kAudioScopeInput);
    const auto& formats = device->physicalFormats();
    // Three formats at six rates make eighteen offers, which collapse to three once the rate is
    // set to zero and no longer tells them apart.
    ASSERT_EQ(formats.size(), 3u) << "32-bit float, 24-bit and 16-bit, offered at six rates each";
    for (const auto& f : formats)
        EXPECT_EQ(f.mSampleRate, 0.0);
    EXPECT_EQ(formats[0].mBitsPerChannel, 32u);
    EXPECT_EQ(formats[2].mBitsPerChannel, 16u);
    EXPECT_EQ(device->currentIOProcStreamFormat(true).mChannelsPerFrame, 2u);
    // Channels are numbered from 1 here, so 1 is the first output and 3 lies beyond the two
    // inputs.
    EXPECT_TRUE(device->hasVolumeControlForChannel(1, false));
    EXPECT_FALSE(device->hasVolumeControlForChannel(3, true));
}

TEST_F(DeviceObject, AStreamConfigurationChangeRebuildsAndRestarts)
{
    ZEVOCustomDeviceChannel* combined = device->addCustomDeviceChannel();
    // Remembered so that the object found after the rebuild can be compared with it by address.
    ZEVODeviceChannel* firstInput = device->getChannelAtIndex(0, true);
    ASSERT_TRUE(device->StartIO());
    // The change is made while running, from two inputs and two outputs to three and one, so one
    // direction grows and the other shrinks.
    tsl::AudioHardware::instance().setLoopbackChannels(id, 3, 1);
    // The rebuild and restart happen in the work handed to the main thread, so both steps of the
    // delivery are needed before anything is checked.
    deliverNotices();
    EXPECT_TRUE(device->deviceIsRunning());
    EXPECT_TRUE(tsl::CAHALAudioDevice(id).IsRunning());
    ASSERT_EQ(device->numDeviceInputChannels(), 3u);
    ASSERT_EQ(device->numInputChannels(), 4u);
    EXPECT_EQ(device->getChannelAtIndex(0, true), firstInput) << "channels that stay keep their objects";
    // The new hardware input takes number 3, which the combined channel had before, and the
    // combined channel moves to index 3.
    EXPECT_EQ(device->getChannelAtIndex(2, true)->chanIndex(), 3u);
    EXPECT_EQ(device->getChannelAtIndex(3, true), combined) << "combined channels stay after the inputs";
    ASSERT_EQ(device->numOutputChannels(), 1u);
    // Three inputs, one combined channel and one output.
    EXPECT_EQ(device->allChannels().size(), 5u);

    // The new layout is stored and delivered.
    devtest::RecordingDestination third;
    device->getChannelAtIndex(2, true)->addDataDestination(&third);
    EXPECT_TRUE(devtest::waitFor([&] {
        std::lock_guard<std::mutex> lock(third.mutex);
        return !third.calls.empty();
    }));
    device->StopIO();
    device->ioEngine().drain();
    {
        std::lock_guard<std::mutex> lock(third.mutex);
        // The three inputs are interleaved in one buffer, so the next sample of a channel lies
        // three floats further on; the old layout would have given 2.
        EXPECT_EQ(third.calls[0].stride, 3);
    }
    device->getChannelAtIndex(2, true)->removeDataDestination(&third);
}

TEST_F(DeviceObject, ForwardsRateAndChangeNoticesOnTheMainThread)
{
    // Changed on the hardware directly, so the device object can learn of it only through the
    // notice.
    tsl::CAHALAudioDevice(id).SetNominalSampleRate(44100.0);
    // Only the listeners have run at this point. Their work for the main thread is still queued,
    // so the count must be zero until runPending().
    tsl::AudioHardware::instance().flushNotifications();
    EXPECT_EQ(calls("notifyModulesOfDevicePropertiesChange"), 0u) << "not inside the listener";
    main.runPending();
    EXPECT_EQ(calls("notifyModulesOfDevicePropertiesChange"), 1u);
    EXPECT_EQ(device->nominalSampleRate(), 44100.0);

    // With the flag off the notice still arrives but is not passed on, so the count stays at 1.
    device->setUpdateNotificationRequired(false);
    tsl::CAHALAudioDevice(id).SetNominalSampleRate(48000.0);
    deliverNotices();
    EXPECT_EQ(calls("notifyModulesOfDevicePropertiesChange"), 1u);
    device->resetUpdateNotificationRequired();
    EXPECT_TRUE(device->updateNotificationRequired());
}

TEST_F(DeviceObject, ANoticeForADeviceThatIsGoneIsDropped)
{
    tsl::CAHALAudioDevice(id).SetNominalSampleRate(44100.0);
    // Leaves the listener's work in the queue and then destroys the object it concerns; running
    // the queue must drop that work without touching the freed object.
    tsl::AudioHardware::instance().flushNotifications();
    device.reset();
    main.runPending();
    EXPECT_EQ(calls("notifyModulesOfDevicePropertiesChange"), 0u);
}

// Recognises every device as a measurement microphone and records the calls.
struct MicrophoneCalibration : ZEVODeviceFactoryCalibration {
    // Installs itself as the shared calibration and keeps the one it replaced, which the
    // destructor puts back. An instance must therefore outlive the device objects whose creation
    // it is to observe.
    MicrophoneCalibration() : previous(setShared(this)) {}
    ~MicrophoneCalibration() override { setShared(previous); }
    void recognizeDevice(ZEVODeviceChannelSetup& device, bool rebinding) override
    {
        // Records whether the object was being created or bound again, so the order and the kind
        // of the calls can be compared as plain text.
        calls.push_back(rebinding ? "recognize(rebinding)" : "recognize");
        device.setDeviceInputName("UMIK-1");
        device.setSupportsFactoryCalibration(true);
    }
    void promptForSerialNumber(ZEVODeviceChannelSetup&) override { calls.push_back("prompt"); }
    void restoreFactoryCalibration(ZEVODeviceChannelSetup&) override { calls.push_back("restore"); }
    std::vector<std::string> calls;
    ZEVODeviceFactoryCalibration* previous;
};

TEST_F(DeviceObject, AMicrophoneWithoutSavedConfigurationAsksForItsSerialNumberLater)
{
    // The fixture's own device object exists already, so its creation is not among the recorded
    // calls.
    MicrophoneCalibration calibration;
    const tsl::AudioObjectID mic = tsl::AudioHardware::instance().addLoopbackDevice("Umik-1", uid + "-mic", 1, 0);
    {
        ZEVODeviceChannelSetup first(mic);
        // The hardware calls itself "Umik-1"; the upper-case name shows that the recogniser's
        // change was kept.
        EXPECT_EQ(first.deviceInputName(), "UMIK-1");
        // The prompt is only queued during construction and comes when the main queue runs.
        EXPECT_EQ(calibration.calls, (std::vector<std::string> {"recognize"})) << "not inside the creation";
        main.runPending();
        EXPECT_EQ(calibration.calls.back(), "prompt");
    }
    // Cleared so that the second object's calls stand alone; it has the same UID and so finds the
    // configuration the first one left.
    calibration.calls.clear();
    {
        // Saved now: no prompt.
        ZEVODeviceChannelSetup second(mic);
        main.runPending();
        EXPECT_EQ(calibration.calls, (std::vector<std::string> {"recognize"}));
    }
    tsl::AudioHardware::instance().removeLoopbackDevice(mic);
}

TEST_F(DeviceObject, CountsWhatItsClockAndItsWorkerLostAndScriptsReadIt)
{
    // Paced with long cycles, so that a busy machine does not slip the clock
    // on its own.
    devtest::setFreeRunning(false);
    constexpr std::uint64_t kFrames = 1024;
    // Reads the figures the way a script does, so the totals offered to scripts are compared with
    // the counters behind them.
    const auto property = [&](const char* name) {
        return device->scriptProperties().property(name)->get().value().toInt(-1);
    };
    device->setDeviceIOBufferSize(kFrames);
    ASSERT_EQ(device->deviceIOBufferSize(), kFrames);
    struct Counting : ZEVODataDestination {
        void setData(const float*, ZEVODeviceChannel*, int length, int) override { frames.fetch_add(length); }
        std::atomic<std::uint64_t> frames {0};
    } counting;
    device->getChannelAtIndex(0, true)->addDataDestination(&counting);
    ASSERT_TRUE(device->StartIO());
    // Waits for four buffers, 4096 frames, so the loop is known to be running before the clean
    // counts are checked.
    ASSERT_TRUE(devtest::waitFor([&] { return counting.frames.load() >= 4 * kFrames; }));
    EXPECT_EQ(property("lostFrames"), 0) << "a clean run loses nothing";
    EXPECT_EQ(property("overruns"), 0);

    tsl::AudioHardware::instance().slipLoopback(id, 5);
    // One slip of five cycles is one event but 5 * 1024 = 5120 frames, so the overruns rise by 1
    // and the lost frames by 5120.
    ASSERT_TRUE(devtest::waitFor([&] { return device->losses().clockSlips == 1; }));
    EXPECT_EQ(device->losses().clockSlippedFrames, 5 * kFrames);
    EXPECT_EQ(property("lostFrames"), std::int64_t(5 * kFrames));
    EXPECT_EQ(property("overruns"), 1);

    // A stall longer than the ring buffer holds (16384 frames, 341 ms).
    device->ioEngine().stallNextPass(std::chrono::milliseconds(700));
    // At 48000 Hz a stall of 700 ms spans 33600 frames, about twice what the ring buffer keeps, so
    // blocks are bound to be dropped.
    ASSERT_TRUE(devtest::waitFor([&] { return device->losses().engineBlocks > 0; }));
    ASSERT_TRUE(device->StopIO());
    device->ioEngine().drain();
    // Copied once the device has stopped and the worker has drained, so the checks below compare
    // figures that no longer move.
    const ZEVODeviceLosses losses = device->losses();
    // The engine drops whole callback buffers, so the frames are a multiple of the buffer size.
    EXPECT_EQ(losses.engineFrames, losses.engineBlocks * kFrames);
    // The script's total joins both kinds of loss, frames the engine dropped and the 5120 the
    // clock skipped. The skipped ones were not offered to the callback, so the final balance
    // leaves them out.
    EXPECT_EQ(std::uint64_t(property("lostFrames")), losses.engineFrames + 5 * kFrames);
    EXPECT_EQ(std::uint64_t(property("overruns")), losses.engineBlocks + 1);
    // Every frame the callback was given either arrived or was counted lost.
    EXPECT_EQ(counting.frames.load() + losses.engineFrames, device->ioEngine().framesOffered());
    device->getChannelAtIndex(0, true)->removeDataDestination(&counting);
}

TEST_F(DeviceObject, ADeviceWhoseWorkerCouldNotStartRefusesToStart)
{
    // The switch belongs to the class and not to one object, so it is on only while this object is
    // constructed, which is when the worker is started.
    ZEVODeviceIOEngine::failWorkerStartForTesting(true);
    ZEVODeviceChannelSetup broken(id);
    ZEVODeviceIOEngine::failWorkerStartForTesting(false);
    EXPECT_FALSE(broken.StartIO());
    EXPECT_FALSE(broken.deviceIsRunning());
    EXPECT_FALSE(tsl::CAHALAudioDevice(id).IsRunning()) << "nothing is left half started";
    // The fixture's object was built before the switch was set and has its worker, so it can run
    // on the same hardware after the refusal.
    EXPECT_TRUE(device->StartIO()) << "another object of the same device is not hindered";
    EXPECT_TRUE(device->StopIO());
}

} // namespace
