// Capture of a time-domain channel (a frozen copy with its own identifier
// and time-stamped label) and its archive: round trip, the stored keys, the
// byte order of the stored block, the autoscale key of older archives and
// damaged archives.

#include "TestSignals.h"
#include "ZEVODataChannelTestSupport.h"
#include "ZEVOInputTrigger.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <map>

using chantest::RecordingWindow;

namespace {

// Captures channels and sends them through an archive and back, then compares the result with the
// channel it came from. LiveChannel supplies a channel that has shown blocks, copyAt() freezes its
// last completed block, and archive() and restore() do the round trip. PatchedChannel rewrites
// keys after the normal encoding to imitate other archives, while ChannelKeyProbe reads the raw
// values instead of decoding them. The display arrays are rebuilt after decoding and not read from
// the archive, so restore() has to update X and Y before shown values can be compared.
class ZEVODataChannelCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

// Builds a time point from local calendar fields, so the expected stamps hold in any time zone the
// tests run in.
ZEVODataChannel::Clock::time_point localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    // std::tm counts years from 1900 and months from 0: March 2026 is 126 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime() work out whether daylight saving applies; a fixed 0 could
    // shift the hour in summer.
    t.tm_isdst = -1;
    return ZEVODataChannel::Clock::from_time_t(std::mktime(&t));
}

// A live channel at 48 kHz that has shown `blocks` blocks of noise.
struct LiveChannel {
    // Declared before the channel, which holds a pointer to it: members are destroyed in reverse
    // order, so the window outlives the channel.
    RecordingWindow window;
    ZEVODataChannel channel {&window, 3};
    std::vector<float> signal;

    explicit LiveChannel(int blocks, unsigned seed = 1)
    {
        channel.setLabel("Front mic");
        channel.setChannelSensitivity(4.0);
        channel.setTransducerSensitivity(0.25);
        channel.setChannelUnitLabel("Pa");
        channel.setDeviceUnitLabel("V");
        channel.setDeviceName("Fixed Device");
        channel.setDeviceUID("FixedDeviceUID");
        channel.setDBReference(2e-5f);
        channel.setTriggerIndex(1);
        chantest::configure(channel, 48000, 5);
        // Keeps step 16 while the noise is fed; otherwise its peaks could raise the step before
        // the capture is made.
        channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
        channel.setVerticalScaleSelection(16); // 0.2 Pa per division
        channel.setVerticalOffset(0.4);
        // Stored as 0.25 - 1 = -0.75, so the screen starts at sample 300 of the block and not at
        // the default 1200.
        channel.setHorizontalOffset(0.25);
        // The extra 700 samples leave a block half begun, so a capture has to choose the last
        // completed block and not the buffer being filled.
        signal = tsl::test::uniformNoise(4800 * blocks + 700, 0.3f, seed);
        // 4800 is not a multiple of 1000, so the blocks are completed by calls that spill into the
        // next buffer.
        chantest::feed(channel, signal, {1000});
        // Peaks of 1.2 Pa would want a larger step, which this mode refuses.
        channel.setAutoScale(ZEVODataChannel::AutoScaleDecrease);
    }
};

// Copies the calibrated read-outs into a separate vector, so a later comparison still sees them
// after the channel has moved on.
std::vector<float> shownValues(const ZEVODataChannel& channel)
{
    std::vector<float> out;
    for (std::int32_t i = 0; i < channel.displayBufferLength(); ++i)
        out.push_back(channel.yDataValueAtIndex(i));
    return out;
}

} // namespace

// A capture takes over calibration, scales and the shown block but gets its own identifier. The
// time stamp is appended to the label in twelve-hour form, so 15:04:05 becomes 03:04:05 PM.
TEST_F(ZEVODataChannelCaptureTest, ACaptureIsAFrozenTimeStampedCopy)
{
    LiveChannel live(2);
    const auto when = localTime(2026, 3, 6, 15, 4, 5);
    const std::unique_ptr<ZEVODataChannel> copy = live.channel.copyAt(when);

    EXPECT_EQ(copy->label(), "Front mic 03:04:05 PM");
    EXPECT_EQ(copy->name(), copy->label());
    EXPECT_EQ(copy->captureTime(), "03:04:05 PM");
    EXPECT_EQ(copy->captureDate(), "Friday, March 06, 2026");
    EXPECT_FALSE(copy->isLive());
    EXPECT_NE(copy->uniqueID(), live.channel.uniqueID());
    EXPECT_EQ(copy->viewController(), &live.window);
    EXPECT_EQ(copy->channelIndex(), 3u);
    // The copy has no trigger object, although the live channel was given a trigger index.
    EXPECT_EQ(copy->trigger(), nullptr);
    EXPECT_EQ(copy->channelUnitLabel(), "Pa");
    EXPECT_EQ(copy->deviceUID(), "FixedDeviceUID");
    EXPECT_EQ(copy->dataBufferLength(), 4800u);
    EXPECT_EQ(copy->displayBufferOffset(), live.channel.displayBufferOffset());
    EXPECT_EQ(copy->rmsLevel(), live.channel.rmsLevel());
    EXPECT_EQ(copy->autoScale(), ZEVODataChannel::AutoScaleDecrease);
    EXPECT_TRUE(copy->isReadyForDisplay());

    // The copy shows the last completed block, and keeps showing it while
    // the live channel goes on.
    const std::vector<float> shown = shownValues(live.channel);
    EXPECT_EQ(shownValues(*copy), shown);
    // After two completed blocks the shown one starts at signal[4800]. The display offset is
    // added, and the sensitivity of 4 turns samples into Pa.
    for (std::int32_t i : {0, 100, 2400})
        EXPECT_NEAR(shown[i], live.signal[4800 + live.channel.displayBufferOffset() + i] * 4.0, 1e-5) << i;
    const std::size_t displaysBefore = live.window.displays.size();
    const auto more = tsl::test::uniformNoise(3 * 4800, 0.9f, 99);
    // Each call completes one block on top of the 700 waiting samples. Two of them overwrite both
    // ping and pong, so a copy that shared either buffer would change.
    live.channel.addData(more.data(), 4800, 1);
    live.channel.addData(more.data() + 4800, 4800, 1);
    EXPECT_NE(shownValues(live.channel), shown);
    EXPECT_EQ(shownValues(*copy), shown);

    // Rebuilding a captured channel's display keeps its block and peaks and
    // tells the window nothing new.
    const float peak = copy->positivePeakLevel();
    copy->updateDisplayXBuffer();
    copy->updateDisplayYBuffer();
    EXPECT_EQ(shownValues(*copy), shown);
    EXPECT_FLOAT_EQ(copy->positivePeakLevel(), peak);
    // The two additions are the live channel's blocks; the copy holds the same window pointer but
    // reports nothing while it rebuilds.
    EXPECT_EQ(live.window.displays.size(), displaysBefore + 2);

    // A capture of a capture keeps its label.
    const auto second = copy->copyAt(localTime(2026, 3, 6, 9, 0, 0));
    // Only the capture time follows the second capture. Stamping the label again would make it
    // grow with every copy.
    EXPECT_EQ(second->label(), "Front mic 03:04:05 PM");
    EXPECT_EQ(second->captureTime(), "09:00:00 AM");
    EXPECT_NE(second->uniqueID(), copy->uniqueID());
}

TEST_F(ZEVODataChannelCaptureTest, DestroyingCapturedDataAsksTheWindowToRemoveIt)
{
    LiveChannel live(1);
    std::unique_ptr<ZEVODataChannel> copy = live.channel.copy();
    // The plain pointer is used for the call because the unique_ptr is emptied while the call is
    // still running.
    ZEVODataChannel* raw = copy.get();
    // The channel is destroyed inside its own member function, so destroyCapturedData() must not
    // touch the object after asking the window to remove it.
    live.window.onRemove = [&](ZEVODataChannel* channel) {
        if (channel == copy.get())
            copy.reset(); // the window frees it
    };
    raw->destroyCapturedData();
    ASSERT_EQ(live.window.removed.size(), 1u);
    // Compares the address only; the object is gone by now and must not be dereferenced.
    EXPECT_EQ(live.window.removed[0], raw);
    EXPECT_EQ(copy, nullptr);
}

namespace {

// Encodes a channel and then lets a test replace keys, as an older version
// of the program or a damaged file would have them.
class PatchedChannel : public ZEVODataChannel {
public:
    using ZEVODataChannel::ZEVODataChannel;
    // Left empty, the channel encodes like its base class. The archive name is inherited, so the
    // result is decoded as a plain ZEVODataChannel.
    std::function<void(tsl::KeyedArchiver&)> patch;
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // The base class writes first, so that a key encoded again by the patch replaces the
        // regular value.
        ZEVODataChannel::encode(archiver);
        if (patch)
            patch(archiver);
    }
};

// Encodes under the key "channel", which restore() and the tests that decode directly must use
// too.
tsl::Data archive(const ZEVODataChannel& channel)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("channel", &channel);
    return archiver.encodedData();
}

// Decodes a channel and hands ownership to the caller. Decoding errors leave as exceptions before
// the display is touched.
std::unique_ptr<ZEVODataChannel> restore(const tsl::Data& bytes)
{
    tsl::KeyedUnarchiver unarchiver(bytes);
    auto channel = unarchiver.decodeOwnedObject<ZEVODataChannel>("channel");
    // X comes before Y, the same order in which the capture test rebuilds its copy.
    channel->updateDisplayXBuffer();
    channel->updateDisplayYBuffer();
    return channel;
}

// Every key the channel writes, with the type of its value.
class ChannelKeyProbe : public ZEVODataChannel {
public:
    explicit ChannelKeyProbe(tsl::DecodeTag tag) : ZEVODataChannel(tag) {}
    ChannelKeyProbe() = default;
    // A name of its own makes the unarchiver build a probe instead of an ordinary channel. It must
    // match the name registered below.
    std::string archiveClassName() const override { return "ZEVODataChannelKeyProbe"; }
    // Does not call the base class, so nothing is interpreted or checked: a probe that was read
    // back is useful only for its map of raw values.
    void decode(tsl::KeyedUnarchiver& unarchiver) override
    {
        // A key missing from the archive still gets an entry, with a value of type None, which is
        // how the test recognises keys that were left out.
        for (const char* key : keys())
            stored[key] = unarchiver.decodeValue(key);
    }
    // Shared by decode() and the test, so both walk the same keys. A key added here also needs an
    // expected type in the test.
    static std::vector<const char*> keys()
    {
        return {"ZEVOHostByteOrderKey",
                "ZEVOTeSlVersionKey",
                "ZEVOTeSlRevisionKey",
                "ZEVODataCaptureDateKey",
                "ZEVODataCaptureTimeKey",
                "ZEVOChannelNameKey",
                "ZEVOUnitLabelKey",
                "ZEVODeviceNameKey",
                "ZEVODeviceUniqueIDKey",
                "ZEVODeviceUnitLabelKey",
                "ZEVOChannelIsRunningKey",
                "ZEVODrawChannelKey",
                "ZEVODataBufferLengthKey",
                "ZEVONoValidDataInBufferKey",
                "ZEVOMinDataBufferLengthKey",
                "ZEVODisplayBufferLengthKey",
                "ZEVODisplayBufferOffsetKey",
                "ZEVOAvailableBufferLengthKey",
                "ZEVOAvailableOffsetBufferLengthKey",
                "ZEVOBufferOverlapLengthKey",
                "ZEVONumSamplesInDisplayBuffKey",
                "ZEVOLastNumSamplesInDisplayBuffKey",
                "ZEVOFullBufferKey",
                "ZEVOChannelIsLiveKey",
                "ZEVOBufferIsPingKey",
                "ZEVOPingDataBufferKey",
                "ZEVOPongDataBufferKey",
                "ZEVOPeakValuesKey",
                "ZEVOChannelIndexKey",
                "ZEVOMeanKey",
                "ZEVOVarianceKey",
                "ZEVOStandardDeviationKey",
                "ZEVONominalSampleRateKey",
                "ZEVOChannelPeriodKey",
                "ZEVOChannelSensitivityKey",
                "ZEVOTransducerSensitivityKey",
                "ZEVOAutoscaleKey",
                "ZEVOVerticalScaleSelectionKey",
                "ZEVOVerticalScaleFactorKey",
                "ZEVOVerticalOffsetKey",
                "ZEVOHorizontalScaleSelectionKey",
                "ZEVOHorizontalScaleFactorKey",
                "ZEVOHorizontalOffsetKey",
                "ZEVODBReferenceKey",
                "ZEVOTriggerIndexKey"};
    }
    std::map<std::string, tsl::Value> stored;
};

// A namespace-scope object, so the class is registered during static initialisation, before main()
// starts the tests.
const tsl::ArchiveClassRegistration<ChannelKeyProbe> probeRegistration("ZEVODataChannelKeyProbe");

} // namespace

TEST_F(ZEVODataChannelCaptureTest, TheArchiveWritesEveryKeyWithItsType)
{
    using T = tsl::Value::Type;
    ChannelKeyProbe probe;
    probe.setLabel("probe");
    chantest::configure(probe, 48000, 5);
    const std::vector<float> block(4800, 0.25f);
    // One block fills ping and makes pong current. Only the shown block is stored, so the ping key
    // has data and the pong key is absent.
    probe.addData(block.data(), 4800, 1); // completed: ping is the shown block, pong current
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("channel", &probe);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    auto keys = unarchiver.decodeOwnedObject<ChannelKeyProbe>("channel");

    const std::map<std::string, T> expected = {
        {"ZEVOHostByteOrderKey", T::Integer},
        {"ZEVOTeSlVersionKey", T::String},
        {"ZEVOTeSlRevisionKey", T::String},
        {"ZEVOChannelNameKey", T::String},
        {"ZEVOUnitLabelKey", T::String},
        {"ZEVODeviceNameKey", T::String},
        {"ZEVODeviceUnitLabelKey", T::String},
        {"ZEVOChannelIsRunningKey", T::Bool},
        {"ZEVODrawChannelKey", T::Bool},
        {"ZEVODataBufferLengthKey", T::Integer},
        {"ZEVONoValidDataInBufferKey", T::Bool},
        {"ZEVOMinDataBufferLengthKey", T::Integer},
        {"ZEVODisplayBufferLengthKey", T::Integer},
        {"ZEVODisplayBufferOffsetKey", T::Integer},
        {"ZEVOAvailableBufferLengthKey", T::Integer},
        {"ZEVOAvailableOffsetBufferLengthKey", T::Integer},
        {"ZEVOBufferOverlapLengthKey", T::Integer},
        {"ZEVONumSamplesInDisplayBuffKey", T::Integer},
        {"ZEVOLastNumSamplesInDisplayBuffKey", T::Integer},
        {"ZEVOFullBufferKey", T::Bool},
        {"ZEVOChannelIsLiveKey", T::Bool},
        {"ZEVOBufferIsPingKey", T::Bool},
        {"ZEVOPingDataBufferKey", T::Data},
        {"ZEVOPeakValuesKey", T::Data},
        {"ZEVOChannelIndexKey", T::Integer},
        {"ZEVOMeanKey", T::Real},
        {"ZEVOVarianceKey", T::Real},
        {"ZEVOStandardDeviationKey", T::Real},
        {"ZEVONominalSampleRateKey", T::Real},
        {"ZEVOChannelPeriodKey", T::Real},
        {"ZEVOChannelSensitivityKey", T::Real},
        {"ZEVOTransducerSensitivityKey", T::Real},
        {"ZEVOAutoscaleKey", T::Integer},
        {"ZEVOVerticalScaleSelectionKey", T::Integer},
        {"ZEVOVerticalScaleFactorKey", T::Real},
        {"ZEVOVerticalOffsetKey", T::Real},
        {"ZEVOHorizontalScaleSelectionKey", T::Integer},
        {"ZEVOHorizontalScaleFactorKey", T::Real},
        {"ZEVOHorizontalOffsetKey", T::Real},
        {"ZEVODBReferenceKey", T::Real},
        {"ZEVOTriggerIndexKey", T::Integer},
        // A live channel without capture stamps or device identifier, and
        // the block stored under the name of its buffer.
        {"ZEVODataCaptureDateKey", T::None},
        {"ZEVODataCaptureTimeKey", T::None},
        {"ZEVODeviceUniqueIDKey", T::None},
        {"ZEVOPongDataBufferKey", T::None},
    };
    for (const char* key : ChannelKeyProbe::keys()) {
        // Stops before the at() below, which would throw for a key without an expected type.
        ASSERT_TRUE(expected.count(key)) << key;
        EXPECT_EQ(keys->stored[key].type(), expected.at(key)) << key;
    }
    // 1 marks samples in the byte order written here; the byte order test further down uses 2 for
    // reversed samples.
    EXPECT_EQ(keys->stored["ZEVOHostByteOrderKey"].toInt(), 1);
    // 4800 floats of four bytes, 19200 bytes: the block is stored whole and not just the part on
    // screen.
    EXPECT_EQ(keys->stored["ZEVOPingDataBufferKey"].data()->size(), 4800 * sizeof(float));
    // Four floats: the positive peak twice, then the negative peak twice.
    const tsl::Data& peaks = *keys->stored["ZEVOPeakValuesKey"].data();
    ASSERT_EQ(peaks.size(), 16u);
    float values[4];
    // Copied out because the byte buffer promises no alignment for float.
    std::memcpy(values, peaks.data(), 16);
    EXPECT_EQ(values[0], 0.25f);
    EXPECT_EQ(values[1], 0.25f);
    // For a constant block the negative peak is 0.25 as well: it is the smallest sample, not a
    // value held at or below 0.
    EXPECT_EQ(values[2], 0.25f);
    EXPECT_EQ(values[3], 0.25f);
}

TEST_F(ZEVODataChannelCaptureTest, ACapturedChannelReadsBackAsItWasWritten)
{
    // An odd and an even number of completed blocks: the shown block is
    // stored under the ping or the pong key.
    for (int blocks : {1, 2}) {
        SCOPED_TRACE(blocks);
        // The seed changes with the number of blocks, so the two rounds do not compare the same
        // samples.
        LiveChannel live(blocks, 40 + blocks);
        const auto copy = live.channel.copyAt(localTime(2026, 1, 2, 23, 59, 58));
        // Decoding and rebuilding happen together here, so the checks below cover stored fields
        // and recomputed ones alike.
        const std::unique_ptr<ZEVODataChannel> back = restore(archive(*copy));

        EXPECT_EQ(back->uniqueID(), copy->uniqueID());
        EXPECT_EQ(back->label(), "Front mic 11:59:58 PM");
        EXPECT_EQ(back->name(), back->label());
        EXPECT_EQ(back->captureDate(), copy->captureDate());
        EXPECT_EQ(back->captureTime(), "11:59:58 PM");
        EXPECT_FALSE(back->isLive());
        EXPECT_EQ(back->channelUnitLabel(), "Pa");
        EXPECT_EQ(back->deviceUnitLabel(), "V");
        EXPECT_EQ(back->deviceName(), "Fixed Device");
        EXPECT_EQ(back->deviceUID(), "FixedDeviceUID");
        EXPECT_EQ(back->channelIndex(), 3u);
        EXPECT_EQ(back->dataBufferLength(), 4800u);
        EXPECT_EQ(back->minDataBufferLength(), 0u);
        EXPECT_EQ(back->displayBufferLength(), 2401);
        EXPECT_EQ(back->displayBufferOffset(), copy->displayBufferOffset());
        EXPECT_EQ(back->lastNumberOfSamplesInDisplayBuffer(), copy->lastNumberOfSamplesInDisplayBuffer());
        EXPECT_EQ(back->channelSampleRate(), 48000.0);
        EXPECT_DOUBLE_EQ(back->channelPeriod(), 1.0 / 48000);
        EXPECT_EQ(back->channelSensitivity(), 4.0);
        EXPECT_EQ(back->transducerSensitivity(), 0.25);
        EXPECT_EQ(back->autoScale(), ZEVODataChannel::AutoScaleDecrease);
        EXPECT_EQ(back->verticalScaleSelection(), copy->verticalScaleSelection());
        EXPECT_EQ(back->verticalScaleFactor(), copy->verticalScaleFactor());
        EXPECT_EQ(back->storedVerticalOffset(), copy->storedVerticalOffset());
        EXPECT_EQ(back->horizontalScaleSelection(), 5u);
        EXPECT_EQ(back->storedHorizontalOffset(), copy->storedHorizontalOffset());
        // The update time has no key of its own; it has to be derived again from rate and step as
        // 2400 / 48000 = 0.05 s.
        EXPECT_DOUBLE_EQ(back->displayUpdateTime(), 0.05);
        EXPECT_FLOAT_EQ(back->dBReference(), 2e-5f);
        EXPECT_EQ(back->triggerIndex(), copy->triggerIndex());
        // The trigger point is not stored either, so it reads back as -1, while the trigger index
        // is kept.
        EXPECT_EQ(back->triggerPointIndex(), -1);
        EXPECT_FLOAT_EQ(back->mean(), copy->mean());
        EXPECT_FLOAT_EQ(back->variance(), copy->variance());
        // The display rebuilt from the stored block is the one captured,
        // with the same peaks and RMS.
        EXPECT_EQ(shownValues(*back), shownValues(*copy));
        EXPECT_FLOAT_EQ(back->positivePeakLevel(), copy->positivePeakLevel());
        EXPECT_FLOAT_EQ(back->negativePeakLevel(), copy->negativePeakLevel());
        // RMS is not among the stored keys, so this agrees only if it was computed again from the
        // restored block.
        EXPECT_FLOAT_EQ(back->rmsLevel(), copy->rmsLevel());
    }
}

TEST_F(ZEVODataChannelCaptureTest, TheWindowIsArchivedOnlyWhenItCanBe)
{
    LiveChannel live(1);
    const auto back = restore(archive(live.channel));
    // The recording window cannot be archived, so the channel comes back without one, and
    // rebuilding its display has to work with no window.
    EXPECT_EQ(back->viewController(), nullptr);
    // An archive of a live channel stays live and its label gets no time stamp; only a capture
    // changes these.
    EXPECT_TRUE(back->isLive());
    EXPECT_EQ(back->label(), "Front mic");
    EXPECT_EQ(back->triggerIndex(), 1);
}

// The device buffer grew after the block was allocated: the minimum exceeds
// the stored length, and the channel reads back with the larger block.
TEST_F(ZEVODataChannelCaptureTest, ABlockStoredBeforeTheDeviceBufferGrewReadsBack)
{
    ZEVODataChannel channel;
    chantest::configure(channel, 48000, 5);
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    channel.setVerticalScaleSelection(18);
    const std::vector<float> block = tsl::test::uniformNoise(4800, 0.5f, 8);
    channel.addData(block.data(), 4800, 1);
    // Raised after the block was fed, so the archive holds 4800 samples beside a minimum of 8192.
    channel.setMinDataBufferLength(8192);
    const auto back = restore(archive(channel));
    EXPECT_EQ(back->dataBufferLength(), 8192u);
    EXPECT_EQ(back->minDataBufferLength(), 8192u);
    // The highest index read is 1200 + 2323 = 3523, inside the 4800 stored samples, which must
    // stay at the start of the enlarged block.
    for (std::int32_t i = 0; i < 2401; i += 101)
        ASSERT_FLOAT_EQ(back->yDataValueAtIndex(i), block[1200 + i]) << i;
}

TEST_F(ZEVODataChannelCaptureTest, BlocksWrittenInTheOtherByteOrderAreSwapped)
{
    // A sawtooth from -0.2 to 0.299, so both peaks are known and almost no sample survives a
    // missed byte swap unchanged.
    std::vector<float> block(4800);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = 0.001f * static_cast<float>(i % 500) - 0.2f;
    // Order 1 is the control case with untouched bytes. It would fail if the block were swapped
    // regardless of the key.
    for (std::int64_t order : {1, 2}) {
        SCOPED_TRACE(order);
        PatchedChannel channel;
        chantest::configure(channel, 48000, 5);
        channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
        channel.setVerticalScaleSelection(18);
        channel.addData(block.data(), 4800, 1);
        // The lambda refers to variables of this round, which is fine because archive() runs it
        // before the round ends.
        channel.patch = [&](tsl::KeyedArchiver& archiver) {
            archiver.encodeInt64("ZEVOHostByteOrderKey", order);
            if (order == 1)
                return;
            std::vector<std::uint8_t> bytes(block.size() * 4);
            std::memcpy(bytes.data(), block.data(), bytes.size());
            // Reverses the four bytes of each float separately; the order of the samples stays the
            // same.
            for (std::size_t i = 0; i < bytes.size(); i += 4)
                std::reverse(bytes.begin() + i, bytes.begin() + i + 4);
            // One block was fed, so ping is the stored buffer and the one to replace.
            archiver.encodeData("ZEVOPingDataBufferKey", bytes);
        };
        const auto back = restore(archive(channel));
        for (std::int32_t i = 0; i < back->displayBufferLength(); i += 97)
            ASSERT_FLOAT_EQ(back->yDataValueAtIndex(i), block[1200 + i]) << i;
        // The peaks must come from swapped samples: i % 500 reaches 499, and 0.499 - 0.2 = 0.299.
        EXPECT_FLOAT_EQ(back->positivePeakLevel(), 0.299f);
        EXPECT_FLOAT_EQ(back->negativePeakLevel(), -0.2f);
    }
}

TEST_F(ZEVODataChannelCaptureTest, OlderArchivesStoredTheAutoscaleModeAsABool)
{
    // The rows sit on both sides of the change: revision 678 still holds a bool, 679 an integer.
    // Revision 1 is far below 679 and yet holds integers, so a plain "less than 679" would misread
    // a stored 3.
    const struct {
        const char* revision;
        tsl::Value stored;
        std::uint32_t expected;
    } cases[] = {
        {"600", tsl::Value(true), 1},
        {"678", tsl::Value(false), 0},
        {"679", tsl::Value(3), 3},
        {"1000", tsl::Value(2), 2},
        // This program's own builds count from 1 and write integers.
        {"1", tsl::Value(3), 3},
        {"1", tsl::Value(0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        PatchedChannel channel;
        chantest::configure(channel, 48000, 5);
        channel.patch = [&](tsl::KeyedArchiver& archiver) {
            archiver.encodeValue("ZEVOAutoscaleKey", c.stored);
            // The revision decides how the mode is read, so both keys are replaced together.
            archiver.encodeString("ZEVOTeSlRevisionKey", c.revision);
        };
        tsl::KeyedUnarchiver unarchiver(archive(channel));
        const auto back = unarchiver.decodeOwnedObject<ZEVODataChannel>("channel");
        EXPECT_EQ(back->autoScale(), c.expected);
    }
}

TEST_F(ZEVODataChannelCaptureTest, DamagedArchivesGiveAClearErrorAndNoChannel)
{
    // Each patch breaks one relation between otherwise valid keys: 5000 samples announced with
    // 4800 stored, a screen of 4801 points for 4800 samples, or 19198 bytes, which is not a
    // multiple of four.
    const struct {
        const char* name;
        std::function<void(tsl::KeyedArchiver&)> patch;
    } cases[] = {
        {"block shorter than the length",
         [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVODataBufferLengthKey", 5000); }},
        {"huge length", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVODataBufferLengthKey", std::int64_t(1) << 40); }},
        {"negative length", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVODataBufferLengthKey", -1); }},
        {"huge minimum length",
         [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOMinDataBufferLengthKey", std::int64_t(1) << 40); }},
        {"screen longer than the block",
         [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVODisplayBufferLengthKey", 4801); }},
        {"block of broken floats",
         [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOPingDataBufferKey", tsl::Data(4 * 4800 - 2)); }},
        {"empty block", [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOPingDataBufferKey", tsl::Data()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchedChannel channel;
        chantest::configure(channel, 48000, 5);
        const std::vector<float> block(4800, 0.1f);
        // A completed block is needed so that the ping key exists and its length can contradict
        // the patched values.
        channel.addData(block.data(), 4800, 1);
        channel.patch = c.patch;
        // Encoded outside the check below, so an exception thrown while writing cannot pass for
        // the expected decoding error.
        const tsl::Data bytes = archive(channel);
        EXPECT_THROW(
            {
                tsl::KeyedUnarchiver unarchiver(bytes);
                unarchiver.decodeOwnedObject<ZEVODataChannel>("channel");
            },
            tsl::ArchiveError);
    }

    // Display positions beyond the block are brought back inside it; scale
    // steps past their tables are refused, and the channel keeps its own.
    PatchedChannel channel;
    // No samples are fed to this channel, so the read-outs at the end are expected to be exactly
    // 0.
    chantest::configure(channel, 48000, 5);
    channel.patch = [](tsl::KeyedArchiver& a) {
        a.encodeInt64("ZEVODisplayBufferOffsetKey", 100000);
        a.encodeInt64("ZEVOLastNumSamplesInDisplayBuffKey", 100000);
        a.encodeInt64("ZEVOHorizontalScaleSelectionKey", 99);
        a.encodeInt64("ZEVOVerticalScaleSelectionKey", -4);
    };
    const auto back = restore(archive(channel));
    // The offset of 100000 has to come down to 2399 or less, so that 2401 points still fit into
    // 4800.
    EXPECT_LE(back->displayBufferOffset() + 2401, 4800u);
    EXPECT_LE(back->lastNumberOfSamplesInDisplayBuffer(), 4800);
    // Compared with a channel built by the same decoding constructor, so the test does not fix
    // what the defaults are, only that a refused step leaves them alone.
    EXPECT_EQ(back->horizontalScaleSelection(), ZEVODataChannel(tsl::decodeTag).horizontalScaleSelection());
    EXPECT_EQ(back->verticalScaleSelection(), ZEVODataChannel(tsl::decodeTag).verticalScaleSelection());
    // Reads every position on the screen, so an offset or count left outside the block would have
    // a chance to show.
    for (std::int32_t i = 0; i < 2401; ++i)
        ASSERT_EQ(back->yDataValueAtIndex(i), 0.0f) << i;
}
