// Rates, buffer sizes, I/O callbacks and their failures on the loopback
// device: a refused setting throws and changes nothing; accepted ones are
// announced to listeners.

#include "ListenerLog.h"
#include "LoopbackFixture.h"

#include "CAHALAudioStream.h"
#include "CAHALAudioSystemObject.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace tsl;
using namespace tsl::testing;
using namespace tsl::test;

namespace {

// Wildcards in all three fields, so a listener registered with this hears every property of the
// object. Removal has to name the same address, callback and client again.
const AudioObjectPropertyAddress kEverything {kAudioSelectorAny, kAudioScopeAny, kAudioElementAny};

// Gives each test a device of its own with two inputs and two outputs, so rates, buffer sizes and
// callbacks set by one test can't reach the next through a shared device.
class DeviceControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLoopbackOnlyProcess();
        Simulation().apply();
        // The counter is static because the test framework builds a new fixture object for every
        // test; a plain member would restart and repeat the UID. Tests also read it to rebuild the
        // current device's UID.
        id = AudioHardware::instance().addLoopbackDevice("Test Box", "TestBox-" + std::to_string(++serial), 2, 2);
        // Listeners added by a test hear only what the test does.
        AudioHardware::instance().flushNotifications();
    }
    void TearDown() override
    {
        try {
            AudioHardware::instance().removeLoopbackDevice(id);
        } catch (const AudioHardwareError&) {
            // The test pulled it out itself.
        }
    }
    // The client pointer must be a std::atomic<int> that outlives the registration, since the
    // device calls this while the test thread reads the count.
    static int counter(AudioObjectID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*,
                       AudioBufferList*, const AudioTimeStamp*, void* client)
    {
        static_cast<std::atomic<int>*>(client)->fetch_add(1);
        return 0;
    }
    // Polls every millisecond and gives up silently after ten seconds, so a dead device can't hang
    // the suite. Returning doesn't prove that the count was reached; a test that depends on it has
    // to check the count itself.
    static void waitForCycles(const std::atomic<int>& n, int atLeast)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (n.load() < atLeast && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    AudioObjectID id = 0;
    static inline int serial = 0;
};

TEST_F(DeviceControls, OffersTheMeasurementRatesAndBufferSizes)
{
    CAHALAudioDevice d(id);
    // Each range has equal ends: the device offers six discrete rates, not a span in which any
    // value would do.
    const std::vector<AudioValueRange> expected = {{44100, 44100}, {48000, 48000},   {88200, 88200},
                                                   {96000, 96000}, {176400, 176400}, {192000, 192000}};
    EXPECT_EQ(d.GetAvailableNominalSampleRateRanges(), expected);
    ASSERT_EQ(d.GetNumberAvailableNominalSampleRateRanges(), 6u);
    EXPECT_EQ(d.GetAvailableNominalSampleRateRangeByIndex(5), (AudioValueRange {192000, 192000}));
    EXPECT_THROW(d.GetAvailableNominalSampleRateRangeByIndex(6), AudioHardwareError);
    std::uint32_t lo = 0, hi = 0;
    d.GetIOBufferSizeRange(lo, hi);
    EXPECT_EQ(lo, 32u);
    EXPECT_EQ(hi, 8192u);
    for (double r : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
        d.SetNominalSampleRate(r);
        EXPECT_EQ(d.GetNominalSampleRate(), r);
    }
}

TEST_F(DeviceControls, RefusedRateOrBufferSizeThrowsAndChangesNothing)
{
    CAHALAudioDevice d(id);
    d.SetNominalSampleRate(96000);
    d.SetIOBufferSize(256);
    // The 96000 and 256 set above post notices of their own. Delivering them before the log is
    // registered keeps them out of the zero count checked at the end.
    AudioHardware::instance().flushNotifications();
    ListenerLog log;
    d.AddPropertyListener(kEverything, &ListenerLog::proc, &log);

    // 47999 shows that a near miss isn't rounded to 48000. NaN compares false with everything, so
    // a check written only as "too low or too high" would let it through.
    for (double rate :
         {0.0, -48000.0, 8000.0, 47999.0, 384000.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        try {
            d.SetNominalSampleRate(rate);
            ADD_FAILURE() << "rate " << rate << " was accepted";
        } catch (const AudioHardwareError& e) {
            EXPECT_EQ(e.status(), AudioHardwareStatus::UnsupportedValue) << rate;
        }
        EXPECT_EQ(d.GetNominalSampleRate(), 96000.0);
    }
    // 31 and 8193 lie one step outside the accepted range of 32 to 8192; the other two are the
    // extremes of the unsigned type.
    for (std::uint32_t size : {0u, 31u, 8193u, 0xFFFFFFFFu}) {
        EXPECT_THROW(d.SetIOBufferSize(size), AudioHardwareError) << size;
        EXPECT_EQ(d.GetIOBufferSize(), 256u);
    }
    // The query flushes first, so zero means that no refused call posted a notice, not that one is
    // still on its way.
    EXPECT_EQ(log.calls(), 0);
    // The log is a local variable and the registration holds its address, so it has to be
    // withdrawn before the function returns.
    d.RemovePropertyListener(kEverything, &ListenerLog::proc, &log);
}

TEST_F(DeviceControls, RateAndSizeChangesWhileRunningRestartAndAreAnnounced)
{
    CAHALAudioDevice d(id);
    ListenerLog log;
    d.AddPropertyListener(kEverything, &ListenerLog::proc, &log);
    std::atomic<int> cycles {0};
    const auto proc = d.CreateIOProcID(&counter, &cycles);
    d.StartIOProc(proc);
    waitForCycles(cycles, 3);

    d.SetNominalSampleRate(192000);
    d.SetIOBufferSize(1024);
    EXPECT_TRUE(d.IsRunning());
    // Read after both setters have returned, so the three further cycles show that the device
    // still runs with the new rate and size.
    const int before = cycles.load();
    waitForCycles(cycles, before + 3);
    EXPECT_GE(cycles.load(), before + 3) << "no cycles after the restart";
    d.StopIOProc(proc);
    d.DestroyIOProcID(proc);

    const auto heard = log.heard();
    auto has = [&](std::uint32_t sel) {
        return std::any_of(heard.begin(), heard.end(), [&](const ListenerLog::Heard& h) {
            return h.address.mSelector == sel && h.address.mElement == kAudioElementMaster;
        });
    };
    EXPECT_TRUE(has(kAudioSelectorNominalSampleRate));
    EXPECT_TRUE(has(kAudioSelectorBufferFrameSize));
    // Exactly two: the rate and size changes made in between must not show up as an extra stop and
    // start.
    EXPECT_EQ(log.count(kAudioSelectorIsRunning), 2); // started, stopped
    d.RemovePropertyListener(kEverything, &ListenerLog::proc, &log);
}

TEST_F(DeviceControls, CallbackGetsBuffersOfTheConfiguredShapeAndZeroedOutput)
{
    CAHALAudioDevice d(id);
    d.SetIOBufferSize(128);
    // The checks run inside the callback, which only sets a flag; the test thread asserts on it
    // once the callback has been stopped.
    struct Probe {
        std::atomic<int> cycles {0};
        std::atomic<bool> bad {false};
        std::atomic<double> lastIn {-1}, lastOut {-1};
        static int proc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList* in, const AudioTimeStamp* it,
                        AudioBufferList* out, const AudioTimeStamp* ot, void* c)
        {
            auto* p = static_cast<Probe*>(c);
            // With 128 frames, two interleaved channels and 4-byte samples the output buffer holds
            // 1024 bytes. The output time stamp lies one buffer, 128 frames, ahead of the input's.
            if (!in || !out || in->mNumberBuffers != 1 || out->mNumberBuffers != 1 || in->buffer(0).mNumberChannels != 2
                || out->buffer(0).mDataByteSize != 128 * 2 * 4 || ot->mSampleTime != it->mSampleTime + 128)
                p->bad = true;
            // 256 samples are 128 frames of two channels. The loop tests the pointer again because
            // the check above records a null buffer list without leaving the function.
            for (std::uint32_t i = 0; out && i < 256; ++i)
                if (out->buffer(0).mData[i] != 0.0f)
                    p->bad = true;
            if (out)
                for (std::uint32_t i = 0; i < 256; ++i)
                    out->buffer(0).mData[i] = 1.0f; // must not survive into the next cycle
            // The initial -1 marks the first cycle, which has no predecessor to compare with.
            // After that a cycle at 1280, for example, must be followed by one at 1408.
            if (p->lastIn.load() >= 0 && it->mSampleTime != p->lastIn.load() + 128)
                p->bad = true;
            p->lastIn = it->mSampleTime;
            p->cycles.fetch_add(1);
            return 0;
        }
    } probe;
    const auto proc = d.CreateIOProcID(&Probe::proc, &probe);
    d.StartIOProc(proc);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (probe.cycles.load() < 20 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d.StopIOProc(proc);
    d.DestroyIOProcID(proc);
    EXPECT_GE(probe.cycles.load(), 20);
    EXPECT_FALSE(probe.bad.load());
}

TEST_F(DeviceControls, StoppedCallbackIsNeverCalledAgainAndMayStopItself)
{
    CAHALAudioDevice d(id);
    std::atomic<int> a {0}, b {0};
    const auto pa = d.CreateIOProcID(&counter, &a);
    const auto pb = d.CreateIOProcID(&counter, &b);
    d.StartIOProc(pa);
    d.StartIOProc(pb);
    waitForCycles(a, 5);
    d.StopIOProc(pa);
    // Taken after the stop call has returned, so even one late callback would make the two counts
    // differ.
    const int frozen = a.load();
    // The target is worked out once, before the wait begins. Twenty cycles of the other callback
    // give the stopped one ample opportunity to be called by mistake.
    waitForCycles(b, b.load() + 20);
    EXPECT_EQ(a.load(), frozen);
    EXPECT_TRUE(d.IsRunning()); // the other one still runs
    d.DestroyIOProcID(pb); // destroying the last started one stops the device
    EXPECT_FALSE(d.IsRunning());
    // From here on this identifier is stale, and the start call below uses it as such.
    d.DestroyIOProcID(pa);

    // Unknown identifiers are refused without harm.
    EXPECT_THROW(d.StartIOProc(pa), AudioHardwareError);
    EXPECT_THROW(d.StopIOProc(9999), AudioHardwareError);
    EXPECT_THROW(d.CreateIOProcID(nullptr, nullptr), AudioHardwareError);
    EXPECT_FALSE(d.IsRunning());
}

TEST_F(DeviceControls, ActualRateIsMeasuredWhileRunningOnly)
{
    CAHALAudioDevice d(id);
    EXPECT_EQ(d.GetActualSampleRate(), 0.0);
    std::atomic<int> cycles {0};
    const auto proc = d.CreateIOProcID(&counter, &cycles);
    d.StartIOProc(proc);
    waitForCycles(cycles, 10);
    EXPECT_GT(d.GetActualSampleRate(), 0.0); // free running: anything, but measured
    d.StopIOProc(proc);
    d.DestroyIOProcID(proc);
    // The measured rate doesn't outlive the run: after the stop it reads 0 again, as it did before
    // the start, rather than keeping the last figure.
    EXPECT_EQ(d.GetActualSampleRate(), 0.0);
}

TEST_F(DeviceControls, DeviceWithoutChannelsRefusesToStart)
{
    auto& hw = AudioHardware::instance();
    // The serial number isn't advanced here; the different prefix is what keeps this UID apart
    // from the fixture's device.
    const AudioObjectID empty = hw.addLoopbackDevice("Empty", "Empty-" + std::to_string(serial), 0, 0);
    CAHALAudioDevice d(empty);
    EXPECT_EQ(d.GetTotalNumberChannels(true), 0u);
    EXPECT_EQ(d.GetNumberStreams(false), 0u);
    EXPECT_EQ(d.GetStreamByIndex(true, 0), kAudioObjectUnknown);
    const AudioObjectPropertyAddress slay {kAudioSelectorStreamConfiguration, kAudioScopeInput, 0};
    std::uint32_t size = d.GetPropertyDataSize(slay);
    // Filled with a non-zero pattern, so a buffer count of 0 must have been written by the call
    // and can't be left over from the allocation.
    std::vector<std::uint8_t> storage(size, 0xAB);
    d.GetPropertyData(slay, 0, nullptr, size, storage.data());
    EXPECT_EQ(reinterpret_cast<AudioBufferList*>(storage.data())->mNumberBuffers, 0u);

    std::atomic<int> cycles {0};
    // Registering a callback works without channels; only starting it is refused.
    const auto proc = d.CreateIOProcID(&counter, &cycles);
    try {
        d.StartIOProc(proc);
        ADD_FAILURE() << "a device without channels started";
    } catch (const AudioHardwareError& e) {
        EXPECT_EQ(e.status(), AudioHardwareStatus::IllegalOperation);
    }
    EXPECT_FALSE(d.IsRunning());
    EXPECT_FALSE(d.HasVolumeControl(kAudioScopeInput, 1));
    EXPECT_FALSE(d.HasDataSourceControl(kAudioScopeInput, 0));
    d.DestroyIOProcID(proc);
    hw.removeLoopbackDevice(empty);
}

TEST_F(DeviceControls, StreamConfigurationReportsTheLayout)
{
    CAHALAudioDevice d(id);
    const AudioObjectPropertyAddress slay {kAudioSelectorStreamConfiguration, kAudioScopeOutput, 0};
    std::uint32_t size = d.GetPropertyDataSize(slay);
    // One buffer for the whole scope: the two channels are interleaved in it instead of getting a
    // buffer each.
    EXPECT_EQ(size, AudioBufferList::sizeForBuffers(1));
    std::vector<std::uint8_t> storage(size);
    d.GetPropertyData(slay, 0, nullptr, size, storage.data());
    const auto* list = reinterpret_cast<const AudioBufferList*>(storage.data());
    ASSERT_EQ(list->mNumberBuffers, 1u);
    EXPECT_EQ(list->buffer(0).mNumberChannels, 2u);
    // The configuration describes the layout only, so there are no samples to point at.
    EXPECT_EQ(list->buffer(0).mData, nullptr);

    // A buffer one byte too short must be refused, not filled in part.
    std::uint32_t small = size - 1;
    EXPECT_THROW(d.GetPropertyData(slay, 0, nullptr, small, storage.data()), AudioHardwareError);
    // This selector has a typed accessor, but the generic size query doesn't serve it.
    const AudioObjectPropertyAddress other {kAudioSelectorNominalSampleRate, kAudioScopeGlobal, 0};
    EXPECT_THROW(d.GetPropertyDataSize(other), AudioHardwareError);
    // Despite the variable's name this is the global scope, not the wildcard. The layout belongs
    // to input or output, so asking without choosing one is an error.
    const AudioObjectPropertyAddress anyScope {kAudioSelectorStreamConfiguration, kAudioScopeGlobal, 0};
    EXPECT_THROW(d.GetPropertyDataSize(anyScope), AudioHardwareError);
}

TEST_F(DeviceControls, DeviceThatDisappearsWhileRunningFailsCleanly)
{
    auto& hw = AudioHardware::instance();
    CAHALAudioDevice d(id);
    CAHALAudioDevice builtIn(hw.builtInLoopbackDevice());
    CAHALAudioSystemObject system;
    ListenerLog deviceLog, systemLog;
    d.AddPropertyListener(kEverything, &ListenerLog::proc, &deviceLog);
    system.AddPropertyListener({kAudioSelectorDevices, kAudioScopeAny, kAudioElementAny}, &ListenerLog::proc,
                               &systemLog);
    std::atomic<int> gone {0}, stays {0};
    const auto procGone = d.CreateIOProcID(&counter, &gone);
    // The built-in device runs alongside to show that removing one device leaves another's
    // callbacks alone. It also serves as the clock for the wait after the removal.
    const auto procStays = builtIn.CreateIOProcID(&counter, &stays);
    d.StartIOProc(procGone);
    builtIn.StartIOProc(procStays);
    waitForCycles(gone, 5);
    // Fetched while the device still exists, because afterwards the device refuses the query. The
    // stale stream identifier is tried below.
    const AudioObjectID streamID = d.GetStreamByIndex(true, 0);

    hw.removeLoopbackDevice(id);
    const int last = gone.load();
    // Each operation goes through an identifier that was valid a moment ago. All have to report
    // the same status, whether they read, write, stop a callback, reach a stream or add a
    // listener.
    for (auto op : std::vector<std::function<void()>> {
             [&] { d.CopyName(); }, [&] { d.IsRunning(); }, [&] { d.StopIOProc(procGone); },
             [&] { d.SetNominalSampleRate(44100); }, [&] { d.GetTotalNumberChannels(true); },
             [&] { CAHALAudioStream(streamID).GetCurrentVirtualFormat(); },
             [&] { d.AddPropertyListener(kEverything, &ListenerLog::proc, &deviceLog); }}) {
        try {
            op();
            ADD_FAILURE() << "an operation on a removed device succeeded";
        } catch (const AudioHardwareError& e) {
            EXPECT_EQ(e.status(), AudioHardwareStatus::BadObject);
        }
    }
    waitForCycles(stays, stays.load() + 10);
    EXPECT_EQ(gone.load(), last);
    EXPECT_TRUE(builtIn.IsRunning());
    EXPECT_EQ(system.GetAudioDeviceForUID("TestBox-" + std::to_string(serial)), kAudioObjectUnknown);
    // The notice of the device's end still reaches a listener registered on it, although the
    // device is already gone when the log is read.
    EXPECT_EQ(deviceLog.count(kAudioSelectorIsAlive), 1);
    EXPECT_EQ(systemLog.count(kAudioSelectorDevices), 1);
    builtIn.StopIOProc(procStays);
    builtIn.DestroyIOProcID(procStays);
    system.RemovePropertyListener({kAudioSelectorDevices, kAudioScopeAny, kAudioElementAny}, &ListenerLog::proc,
                                  &systemLog);
    // Unlike adding one, removing a listener from a vanished device must not throw: nothing
    // catches it here, so an exception would fail the test.
    d.RemovePropertyListener(kEverything, &ListenerLog::proc, &deviceLog);
}

TEST_F(DeviceControls, StreamConfigurationChangeWhileRunningKeepsRunningWithTheNewLayout)
{
    CAHALAudioDevice d(id);
    ListenerLog log;
    d.AddPropertyListener(kEverything, &ListenerLog::proc, &log);
    struct Channels {
        std::atomic<std::uint32_t> in {0};
        std::atomic<int> cycles {0};
        static int proc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList* in, const AudioTimeStamp*,
                        AudioBufferList*, const AudioTimeStamp*, void* c)
        {
            auto* p = static_cast<Channels*>(c);
            // Stores 0 when there is no input list, so a missing list can't pass for the expected
            // four channels.
            p->in = in ? in->buffer(0).mNumberChannels : 0;
            p->cycles.fetch_add(1);
            return 0;
        }
    } probe;
    const auto proc = d.CreateIOProcID(&Channels::proc, &probe);
    d.StartIOProc(proc);
    AudioHardware::instance().setLoopbackChannels(id, 4, 2);
    EXPECT_TRUE(d.IsRunning());
    EXPECT_EQ(d.GetTotalNumberChannels(true), 4u);
    // The probe may still hold the 2 of a cycle from before the change. Three cycles beyond this
    // point make sure that it was written under the new layout.
    const int before = probe.cycles.load();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (probe.cycles.load() < before + 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(probe.in.load(), 4u);

    const auto heard = log.heard();
    int inputs = 0, outputs = 0;
    // The conditional yields the counter itself, which is then incremented. Any scope other than
    // input counts as output, so a stray global notice would show as a second output.
    for (const auto& h : heard)
        if (h.address.mSelector == kAudioSelectorStreamConfiguration)
            (h.address.mScope == kAudioScopeInput ? inputs : outputs)++;
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(outputs, 1);

    // Losing every channel stops the device and says so.
    log.clear();
    AudioHardware::instance().setLoopbackChannels(id, 0, 0);
    EXPECT_FALSE(d.IsRunning());
    // Clearing the log also flushed it, so the notice of the start is gone and the single one left
    // is the stop.
    EXPECT_EQ(log.count(kAudioSelectorIsRunning), 1);
    // Losing the channels stopped the device but left the callback registered, and its client is a
    // local variable.
    d.DestroyIOProcID(proc);
    d.RemovePropertyListener(kEverything, &ListenerLog::proc, &log);
}

} // namespace
