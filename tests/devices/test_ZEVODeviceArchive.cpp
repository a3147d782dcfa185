// The device archive in a project: written, read back unbound, bound to the
// present hardware again; float pairs in either byte order; damaged blocks.

#include "ArchiveError.h"
#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "DeviceTestSupport.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LoopbackOnlyProcess.h"
#include "MainThread.h"
#include "UserDefaults.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Each test plugs in its own two-in, two-out loopback device, turns an object into bytes with
// archive() and rebuilds it with unarchive(). A rebuilt object has no hardware until
// restoreDeviceID attaches it, so the tests look at it unbound first or bind it and compare it
// with the hardware, read directly through CAHALAudioDevice. Two hand-written archivables encode
// the same keys themselves, to bring in byte orders, block sizes and values that a live device
// object would not write. Work meant for the main thread waits in the fixture's queue until
// runPending() is called.
class DeviceArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tsl::test::useLoopbackOnlyProcess(); }
    void SetUp() override
    {
        devtest::setFreeRunning(false);
        static int serial = 0;
        // The static counter outlives the fixture object, which is built anew for each test, so
        // the UIDs run DeviceArchiveTest-1, DeviceArchiveTest-2 and so on, and nothing kept under
        // one test's UID applies to the next.
        uid = "DeviceArchiveTest-" + std::to_string(++serial);
        id = tsl::AudioHardware::instance().addLoopbackDevice("Archive Loop", uid, 2, 2);
    }
    void TearDown() override
    {
        // The order matters: removal posts notices, the flush delivers them, and runPending() then
        // runs what they handed to the main thread while the queue still exists.
        tsl::AudioHardware::instance().removeLoopbackDevice(id);
        tsl::AudioHardware::instance().flushNotifications();
        main.runPending();
    }
    static tsl::Data archive(const tsl::Archivable& object)
    {
        // The root key "device" must match the one unarchive() asks for.
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("device", &object);
        return archiver.encodedData();
    }
    static std::unique_ptr<ZEVODeviceChannelSetup> unarchive(const tsl::Data& data)
    {
        tsl::KeyedUnarchiver unarchiver(data);
        // The caller owns the result. A decoding failure leaves here as an exception, which the
        // damaged-block test depends on.
        return unarchiver.decodeOwnedObject<ZEVODeviceChannelSetup>("device");
    }

    tsl::ManualMainQueue main;
    std::string uid;
    tsl::AudioObjectID id = 0;
};

TEST_F(DeviceArchive, ReadsBackUnboundWithItsChannelsAndSettings)
{
    tsl::Data data;
    {
        ZEVODeviceChannelSetup device(id);
        device.setDeviceName("Stage Box");
        // The arguments are the value, the units index (0 for "FS", 1 for the other labels) and
        // whether the input side is meant.
        device.setSensitivity(2.5, 1, true);
        device.setSensitivity(0.1, 1, false); // not a 32-bit float
        device.setCalLevel(0.75, 0, true);
        device.setDeviceUnitLabel("FS");
        device.setNominalSampleRate(96000.0);
        device.setDeviceIOBufferSize(128);
        device.setDeviceInputSourceSelection(1);
        device.setDeviceIOStreamFormatSelection(2);
        device.getChannelAtIndex(0, true)->setName("Left");
        ZEVOCustomDeviceChannel* c = device.addCustomDeviceChannel();
        c->setOperation(ZEVOCustomDeviceChannel::kSum);
        // Started before archiving so that the running flag is written as true; the device object
        // itself is gone before the archive is read.
        ASSERT_TRUE(device.StartIO());
        data = archive(device);
    }
    std::unique_ptr<ZEVODeviceChannelSetup> d = unarchive(data);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isBound()) << "the written identifier is not taken";
    EXPECT_EQ(d->deviceID(), 0u);
    EXPECT_EQ(d->deviceName(), "Stage Box");
    // setDeviceName changed only the device name, so the input name is still the one the hardware
    // gave.
    EXPECT_EQ(d->deviceInputName(), "Archive Loop");
    EXPECT_EQ(d->deviceUID(), uid);
    EXPECT_EQ(d->deviceModelUID(), tsl::kLoopbackModelUID);
    EXPECT_EQ(d->sensitivityForUnitsAtIndex(1, true), 2.5);
    // Each pair is stored as 32-bit floats, so 0.1 comes back as the nearest float, about
    // 0.1000000015, and a comparison with the double 0.1 would fail.
    EXPECT_EQ(d->sensitivityForUnitsAtIndex(1, false), double(0.1f));
    EXPECT_EQ(d->calLevelForUnitsAtIndex(0, true), 0.75);
    // This level was not set before archiving, so it shows the default of 1.0 beside the stored
    // 0.75.
    EXPECT_EQ(d->calLevelForUnitsAtIndex(1, true), 1.0);
    EXPECT_EQ(d->defaultUnitsPopupIndex(), 0u);
    EXPECT_EQ(d->deviceUnitLabel(), "FS");
    EXPECT_EQ(d->nominalSampleRate(), 96000.0);
    EXPECT_EQ(d->deviceIOBufferSize(), 128u);
    EXPECT_EQ(d->deviceInputSourceSelection(), 1);
    // The loopback output has no data-source control, and -1 stands for no selection.
    EXPECT_EQ(d->deviceOutputSourceSelection(), -1);
    EXPECT_EQ(d->deviceIOStreamFormatSelection(), 2);
    EXPECT_TRUE(d->deviceIsRunning()) << "the saved running flag";
    EXPECT_FALSE(d->updateNotificationRequired());
    // Two hardware inputs plus the combined channel, which therefore sits at index 2. The cast
    // below shows that it came back as its own class and not as a plain channel.
    ASSERT_EQ(d->numInputChannels(), 3u);
    EXPECT_EQ(d->getChannelAtIndex(0, true)->label(), "Left");
    auto* combined = dynamic_cast<ZEVOCustomDeviceChannel*>(d->getChannelAtIndex(2, true));
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->operation(), ZEVOCustomDeviceChannel::kSum);
    EXPECT_EQ(d->numOutputChannels(), 2u);
    ASSERT_NE(d->masterInputChannel(), nullptr);
    EXPECT_TRUE(d->masterInputChannel()->isMasterChannel());
}

TEST_F(DeviceArchive, BindingToTheHardwareRestoresSettingsAndStartsASavedRunningDeviceLater)
{
    tsl::Data data;
    {
        ZEVODeviceChannelSetup device(id);
        device.setNominalSampleRate(88200.0);
        device.setDeviceIOBufferSize(64);
        device.setDeviceInputSourceSelection(1);
        ASSERT_TRUE(device.StartIO());
        data = archive(device);
        // Moves the hardware away from the archived 88200 Hz, 64 frames and source 1; without this
        // the checks after binding would pass even if nothing were restored.
        device.setNominalSampleRate(48000.0);
        device.setDeviceIOBufferSize(512);
        device.setDeviceInputSourceSelection(0);
    }
    // The defaults are shared by the whole process, so the key is removed again at the end of the
    // test.
    tsl::UserDefaults::standard().setBool(true, ZEVORestoreProjectDeviceRateInfoKey);
    std::unique_ptr<ZEVODeviceChannelSetup> d = unarchive(data);
    d->restoreDeviceID(id);
    EXPECT_TRUE(d->isBound());
    // Reads the device itself, so that a value merely remembered by the rebuilt object cannot
    // satisfy the checks.
    const tsl::CAHALAudioDevice hw(id);
    EXPECT_EQ(hw.GetNominalSampleRate(), 88200.0);
    EXPECT_EQ(hw.GetIOBufferSize(), 64u);
    EXPECT_EQ(d->deviceInputSourceSelection(), 1);
    for (ZEVODeviceChannel* channel : d->allChannels()) {
        EXPECT_EQ(channel->parent(), d.get());
        EXPECT_EQ(channel->deviceID(), id);
    }
    // The masters are not part of allChannels(), so the loop above does not cover them.
    EXPECT_EQ(d->masterOutputChannel()->deviceID(), id);
    // While unbound the object answered with the saved flag; once bound it answers for the real
    // device, which has not been started yet.
    EXPECT_FALSE(d->deviceIsRunning()) << "not at once";
    const auto bound = std::chrono::steady_clock::now();
    ASSERT_TRUE(devtest::waitFor(
        [&] {
            // The delayed start runs on the main thread, so the wait has to keep emptying the
            // queue; waiting alone would time out after five seconds.
            main.runPending();
            return d->deviceIsRunning();
        },
        std::chrono::seconds(5)));
    EXPECT_GE(std::chrono::steady_clock::now() - bound, std::chrono::milliseconds(900));
    EXPECT_TRUE(hw.IsRunning());

    // Delivery works on the rebound object.
    devtest::RecordingDestination in1;
    d->getChannelAtIndex(0, true)->addDataDestination(&in1);
    EXPECT_TRUE(devtest::waitFor([&] {
        // The worker appends to the calls while this thread looks at them.
        std::lock_guard<std::mutex> lock(in1.mutex);
        return !in1.calls.empty();
    }));
    // Stop, drain, then detach: the destination is declared after the device object and so is
    // destroyed before it, and no delivery may still be under way by then.
    d->StopIO();
    d->ioEngine().drain();
    d->getChannelAtIndex(0, true)->removeDataDestination(&in1);
    tsl::UserDefaults::standard().removeObjectForKey(ZEVORestoreProjectDeviceRateInfoKey);
}

TEST_F(DeviceArchive, ADeviceSavedStoppedStaysStoppedAndADestroyedOneNeverStarts)
{
    tsl::Data stopped, running;
    {
        ZEVODeviceChannelSetup device(id);
        stopped = archive(device);
        // The two archives differ in the running flag, being taken on either side of this start.
        ASSERT_TRUE(device.StartIO());
        running = archive(device);
    }
    auto a = unarchive(stopped);
    a->restoreDeviceID(id);
    EXPECT_FALSE(a->deviceIsRunning());
    a.reset();
    auto b = unarchive(running);
    b->restoreDeviceID(id);
    b.reset(); // its delayed start is cancelled with it
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    main.runPending();
    // Asks the hardware, since the object that would have started it no longer exists.
    EXPECT_FALSE(tsl::CAHALAudioDevice(id).IsRunning());
}

// The keys of a device archive written on a host of the other byte order.
struct ForeignDeviceArchive : tsl::Archivable {
    // This name makes the unarchiver build a ZEVODeviceChannelSetup from the keys written below.
    std::string archiveClassName() const override { return "ZEVODeviceChannelSetup"; }
    // Only whole floats that fit are written. With a size of 6 the first float takes bytes 0 to 3,
    // while the second would need 8 bytes and is left out, giving a block cut off in the middle of
    // a value.
    static tsl::Data swappedPair(float a, float b, std::size_t size = 8)
    {
        tsl::Data data(size);
        const float values[2] = {a, b};
        for (int i = 0; i < 2 && std::size_t(i * 4 + 4) <= size; ++i) {
            std::uint32_t word;
            std::memcpy(&word, &values[i], 4);
            // The swap works on the integer bits, because a reversed pattern need not be a
            // sensible float: 1.0f is 0x3F800000 and becomes 0x0000803F.
            word = __builtin_bswap32(word);
            std::memcpy(data.data() + i * 4, &word, 4);
        }
        return data;
    }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // Written by hand in place of encodeHostByteOrder(), so that the reader takes the pairs
        // for swapped ones.
        archiver.encodeInt64("ZEVOHostByteOrderKey", 2);
        archiver.encodeString("ZEVODeviceUIDKey", "foreign");
        archiver.encodeData("ZEVOInputCalibrationLevelKey", swappedPair(1.0f, 0.5f));
        archiver.encodeData("ZEVOOutputCalibrationLevelKey", swappedPair(2.0f, 4.0f));
        // This is the one block whose size a test can change; the others stay at two whole floats.
        archiver.encodeData("ZEVOInputSensitivityKey", swappedPair(1.0f, 2.5f, inputBytes));
        archiver.encodeData("ZEVOOutputSensitivityKey", swappedPair(3.0f, 0.125f));
        archiver.encodeString("ZEVODeviceUnitLabelKey", "V");
    }
    void decode(tsl::KeyedUnarchiver&) override {}
    std::size_t inputBytes = 8;
};

TEST_F(DeviceArchive, SwapsTheFloatPairsOfTheOtherByteOrder)
{
    ForeignDeviceArchive foreign;
    auto d = unarchive(archive(foreign));
    EXPECT_EQ(d->deviceUID(), "foreign");
    EXPECT_EQ(d->calLevelForUnitsAtIndex(1, true), 0.5);
    EXPECT_EQ(d->calLevelForUnitsAtIndex(0, false), 2.0);
    EXPECT_EQ(d->sensitivityForUnitsAtIndex(1, true), 2.5);
    EXPECT_EQ(d->sensitivityForUnitsAtIndex(0, false), 3.0);
    // The label "V" selects units index 1, so the second float of the output pair is the one in
    // use.
    EXPECT_EQ(d->outputSensitivity(), 0.125);
    // The archive has no channel keys and no source selection; decoding accepts that and yields no
    // channels and -1.
    EXPECT_EQ(d->numInputChannels(), 0u);
    EXPECT_EQ(d->deviceInputSourceSelection(), -1);
}

TEST_F(DeviceArchive, AShortFloatBlockIsAClearError)
{
    ForeignDeviceArchive damaged;
    damaged.inputBytes = 6;
    try {
        unarchive(archive(damaged));
        FAIL() << "decoded a damaged block";
    } catch (const tsl::ArchiveError& e) {
        // The message has to name the key, so that the damaged entry can be found; an exception of
        // another type is not caught here and fails the test.
        EXPECT_NE(std::string(e.what()).find("ZEVOInputSensitivityKey"), std::string::npos) << e.what();
    }
}

// Stored values no device, calibration window or script would take: each
// is refused and the default kept, or, for the hardware's own settings,
// asked of the device when it is found again.
struct StoredDeviceValues : tsl::Archivable {
    std::string archiveClassName() const override { return "ZEVODeviceChannelSetup"; }
    static tsl::Data pair(float a, float b)
    {
        tsl::Data data(8);
        std::memcpy(data.data(), &a, 4);
        std::memcpy(data.data() + 4, &b, 4);
        return data;
    }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // Marks the pairs as being in this host's order, so they are read without swapping.
        archiver.encodeHostByteOrder();
        archiver.encodeString("ZEVODeviceUIDKey", "stored");
        archiver.encodeData("ZEVOInputCalibrationLevelKey", pair(inputLevels[0], inputLevels[1]));
        archiver.encodeData("ZEVOOutputCalibrationLevelKey", pair(0.5f, 0.5f));
        archiver.encodeData("ZEVOInputSensitivityKey", pair(inputSensitivities[0], inputSensitivities[1]));
        archiver.encodeData("ZEVOOutputSensitivityKey", pair(0.5f, 0.5f));
        archiver.encodeDouble("ZEVONominalSampleRateKey", rate);
        archiver.encodeInt64("ZEVODeviceIOBufferSizeKey", bufferSize);
    }
    void decode(tsl::KeyedUnarchiver&) override {}
    // The initial values are acceptable ones that differ from the defaults of 1.0 and 2.5, so a
    // stored value can be told from a default.
    float inputLevels[2] = {0.5f, 0.5f};
    float inputSensitivities[2] = {0.5f, 0.5f};
    double rate = 48000.0;
    std::int64_t bufferSize = 256;
};

TEST_F(DeviceArchive, StoredValuesNoDeviceTakesAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float levels[2], sensitivities[2];
        double rate;
        double expectedLevels[2], expectedSensitivities[2], expectedRate;
    };
    for (const Case& c : {
             // Each value is judged alone: in the third row -inf falls back to 1.0 while its
             // neighbour 2.0 is kept. Zero, negative, infinite and NaN values give the defaults,
             // 1.0 for levels and 1.0 and 2.5 for sensitivities. Size alone does not rule out a
             // finite positive level or sensitivity, as 3.0e38 and 1e-30 show, but a rate of 1e9
             // is refused and reads 0.0.
             Case {{0.5f, 0.5f}, {0.5f, 0.5f}, 96000.0, {0.5, 0.5}, {0.5, 0.5}, 96000.0},
             Case {{nan, -1.0f}, {0.0f, inf}, std::nan(""), {1.0, 1.0}, {1.0, 2.5}, 0.0},
             Case {{-inf, 2.0f}, {-0.5f, nan}, -44100.0, {1.0, 2.0}, {1.0, 2.5}, 0.0},
             Case {{3.0e38f, 0.0f}, {1e-30f, 2.0f}, 1e9, {double(3.0e38f), 1.0}, {double(1e-30f), 2.0}, 0.0},
         }) {
        SCOPED_TRACE(c.rate);
        StoredDeviceValues stored;
        std::copy(std::begin(c.levels), std::end(c.levels), stored.inputLevels);
        std::copy(std::begin(c.sensitivities), std::end(c.sensitivities), stored.inputSensitivities);
        stored.rate = c.rate;
        const auto d = unarchive(archive(stored));
        for (std::uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(d->calLevelForUnitsAtIndex(i, true), c.expectedLevels[i]) << i;
            EXPECT_EQ(d->sensitivityForUnitsAtIndex(i, true), c.expectedSensitivities[i]) << i;
        }
        EXPECT_EQ(d->nominalSampleRate(), c.expectedRate) << "unbound: what the project gave";
    }
}

TEST_F(DeviceArchive, ARateOrBufferSizeTheDeviceDoesNotOfferLeavesTheDeviceAsItIs)
{
    tsl::UserDefaults::standard().setBool(true, ZEVORestoreProjectDeviceRateInfoKey);
    const tsl::CAHALAudioDevice hw(id);
    for (const auto& [rate, frames] : {std::pair {12345.6, std::int64_t(1) << 30}, std::pair {700000.0, 3L}}) {
        SCOPED_TRACE(rate);
        // Each round starts from a known state, so 48000 Hz and 512 frames afterwards mean that
        // the binding changed nothing.
        hw.SetNominalSampleRate(48000.0);
        hw.SetIOBufferSize(512);
        StoredDeviceValues stored;
        stored.rate = rate;
        stored.bufferSize = frames;
        const auto d = unarchive(archive(stored));
        d->restoreDeviceID(id);
        EXPECT_EQ(hw.GetNominalSampleRate(), 48000.0);
        EXPECT_EQ(hw.GetIOBufferSize(), 512u);
        EXPECT_EQ(d->nominalSampleRate(), 48000.0) << "the device's own";
        EXPECT_EQ(d->deviceIOBufferSize(), 512u);
    }
    tsl::UserDefaults::standard().removeObjectForKey(ZEVORestoreProjectDeviceRateInfoKey);
}

} // namespace
