// Capture, archive, scripting properties, synchronisation with a device
// channel and the export's data side of the sound level channel.

#include "SLMTestSupport.h"
#include "TestSignals.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelOwner.h"
#include "ZEVOLevelHistogram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace slmtest;

namespace {

// A measured channel with every setting away from its default.
void measure(ZEVOSLMDataChannel& c)
{
    // The shared setup comes first and the settings under test follow it, so they are what the
    // channel holds when the tone arrives.
    setUpPascalChannel(c);
    c.setLabel("Mic left");
    c.setDeviceName("Loopback");
    c.setDeviceUID("loop-1");
    c.setDeviceUnitLabel("V");
    c.setChannelDeviceUnits(3);
    c.setTransducerSensitivity(0.05);
    c.setChannelSensitivity(40.0);
    c.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    c.setTimeWeighting(ZEVOSLMDataChannel::Impulse);
    c.setPercentileValue(10);
    c.setDataBufferLength(512);
    // A second of 1 kHz is followed by a second of 250 Hz at a fifth of the amplitude. The current
    // level therefore ends below the maximum, and a copy or an archive that mixed up two of the
    // readings would fail the comparisons.
    feed(c, tsl::test::sine(1000.0, fs, 0.01, static_cast<size_t>(fs)), 512);
    feed(c, tsl::test::sine(250.0, fs, 0.002, static_cast<size_t>(fs)), 512);
}

// Exact equality is intended: these readings are carried over as stored doubles, not computed
// again, so not even the last bit may differ.
void expectSameReadings(const ZEVOSLMDataChannel& a, const ZEVOSLMDataChannel& b)
{
    EXPECT_EQ(a.soundLevel(), b.soundLevel());
    EXPECT_EQ(a.soundLevelMax(), b.soundLevelMax());
    EXPECT_EQ(a.soundLevelPeak(), b.soundLevelPeak());
    EXPECT_EQ(a.equivalentSoundLevel(), b.equivalentSoundLevel());
    EXPECT_EQ(a.elapsedTime(), b.elapsedTime());
}

// The total is compared along with the counters, so that a copy whose total disagrees with its own
// bins is noticed as well.
void expectSameHistogram(const ZEVOSLMDataChannel& a, const ZEVOSLMDataChannel& b)
{
    EXPECT_EQ(a.histogramSamples(), b.histogramSamples());
    EXPECT_EQ(a.histogram().bins(), b.histogram().bins());
}

// Encodes the object under one key into memory and decodes it from those bytes. The class is found
// through the archived name, which is why a HandWrittenChannel goes in and a ZEVOSLMDataChannel
// comes out. The caller owns the result. An archive error passes through to the caller, and the
// tests of damaged input rely on that.
std::unique_ptr<ZEVOSLMDataChannel> roundTrip(const tsl::Archivable& object)
{
    tsl::KeyedArchiver a;
    a.encodeObject("root", &object);
    tsl::KeyedUnarchiver u(a.encodedData());
    return u.decodeOwnedObject<ZEVOSLMDataChannel>("root");
}

// A window that archives its channel, as the level tool windows do.
class ArchivedWindow : public slmtest::RecordingWindow, public tsl::Archivable {
public:
    // This name must equal the one given to the registration below, because the unarchiver finds
    // the class to create by it.
    std::string archiveClassName() const override { return "SLMTestArchivedWindow"; }
    void encode(tsl::KeyedArchiver& a) const override { a.encodeObject("channel", channel.get()); }
    // The decoded channel is owned by this window and is expected to point back at it, although
    // the window itself is still being decoded at this moment.
    void decode(tsl::KeyedUnarchiver& u) override { channel = u.decodeOwnedObject<ZEVOSLMDataChannel>("channel"); }
    std::unique_ptr<ZEVOSLMDataChannel> channel;
};
// A namespace-scope object, so the class is registered during static initialisation, before a test
// decodes a window.
const tsl::ArchiveClassRegistration<ArchivedWindow> windowRegistration("SLMTestArchivedWindow");

// The channel's keys with chosen values, as a damaged or foreign archive
// might hold them.
class HandWrittenChannel : public tsl::Archivable {
public:
    // Borrows the real channel's class name, so that the real decoder reads these keys.
    std::string archiveClassName() const override { return "ZEVOSLMDataChannel"; }
    void encode(tsl::KeyedArchiver& a) const override
    {
        a.encodeInt32("ZEVOHostByteOrderKey", byteOrder);
        // An empty vector leaves the key out altogether, which is different from storing a block
        // of zero length.
        if (!histogram.empty())
            a.encodeBytes("ZEVOHistogramDataKey", histogram.data(), histogram.size());
        a.encodeInt64("ZEVODataBufferLengthKey", bufferLength);
        a.encodeInt32("ZEVOTimeWeightingKey", timeWeighting);
        a.encodeInt64("ZEVOFrequencyWeightingSelectionKey", frequencyWeighting);
        a.encodeDouble("ZEVONominalSampleRateKey", rate);
        // Written as a capture because a live channel comes back with an empty histogram, and the
        // histogram tests would then have nothing to look at.
        a.encodeBool("ZEVOChannelIsLiveKey", false);
        // Keys missing from the map are missing from the archive too, so these tests also show
        // that a channel decodes without its readings.
        for (const auto& [key, value] : doubles)
            a.encodeDouble(key, value);
    }
    // Stays empty because the archived name leads to the real class, so no object of this one is
    // created by decoding.
    void decode(tsl::KeyedUnarchiver&) override {}

    // In these tests 1 goes with counters in this machine's byte order and 2 with counters whose
    // bytes are reversed.
    int32_t byteOrder = 1;
    std::vector<uint8_t> histogram;
    int64_t bufferLength = 512;
    int32_t timeWeighting = 0;
    int64_t frequencyWeighting = 0;
    double rate = 48000.0;
    std::map<std::string, double> doubles;
};

// Builds the raw histogram block from pairs of counter index and count. An index must be below
// numberOfBins, since it is not checked here, and a repeated index replaces the earlier count
// instead of adding to it.
std::vector<uint8_t> histogramBytes(const std::vector<std::pair<uint32_t, uint64_t>>& counts, bool swapped)
{
    std::vector<uint64_t> bins(ZEVOLevelHistogram::numberOfBins, 0);
    // Reversing the bytes of a count of 9 gives 9 · 2^56. A decoder that ignored the byte order
    // key would report that huge number.
    for (auto [index, n] : counts)
        bins[index] = swapped ? __builtin_bswap64(n) : n;
    std::vector<uint8_t> bytes(ZEVOLevelHistogram::byteLength);
    // The length comes from the destination, so byteLength must not exceed the size of the
    // counters: 4001 of them at 8 bytes are 32008 bytes.
    std::memcpy(bytes.data(), bins.data(), bytes.size());
    return bytes;
}

} // namespace

TEST(ZEVOSLMDataChannelCapture, FrozenCopyOfTheMeasurement)
{
    RecordingWindow window;
    ZEVOSLMDataChannel live(&window);
    measure(live);
    const auto capture = live.copy();
    ASSERT_TRUE(capture);
    EXPECT_FALSE(capture->isLive());
    EXPECT_EQ(capture->viewController(), &window);
    EXPECT_NE(capture->uniqueID(), live.uniqueID()) << "two elements with one identifier";
    // Asserted, not just expected, because the label compared below is built from this time and
    // the comparison would mean little with an empty one.
    ASSERT_FALSE(capture->captureTime().empty());
    EXPECT_FALSE(capture->captureDate().empty());
    // The capture's label is the live label, a space and the capture time, which tells several
    // captures of one channel apart.
    EXPECT_EQ(capture->label(), "Mic left " + capture->captureTime());
    EXPECT_EQ(capture->name(), capture->label());
    expectSameReadings(*capture, live);
    expectSameHistogram(*capture, live);
    EXPECT_EQ(capture->percentileValue(), 10);
    // Compared with the live channel's stored value, not with a fresh computation, because the
    // percentile level belongs to the last analysis.
    EXPECT_EQ(capture->percentileExceededSoundLevel(), live.percentileExceededSoundLevel());
    EXPECT_EQ(capture->frequencyWeightingSelection(), ZEVOSLMDataChannel::AWeighting);
    EXPECT_EQ(capture->getTimeWeighting(), ZEVOSLMDataChannel::Impulse);
    EXPECT_EQ(capture->validSampleRateSelection(), 2u);
    EXPECT_EQ(capture->channelSampleRate(), fs);
    EXPECT_EQ(capture->channelPeriod(), 1.0 / fs);
    EXPECT_EQ(capture->channelSensitivity(), 40.0);
    EXPECT_EQ(capture->transducerSensitivity(), 0.05);
    EXPECT_EQ(capture->dBReference(), pascalRef);
    EXPECT_EQ(capture->channelUnitLabel(), "Pa");
    EXPECT_EQ(capture->deviceName(), "Loopback");
    EXPECT_EQ(capture->deviceUID(), "loop-1");
    EXPECT_EQ(capture->deviceUnitLabel(), "V");
    EXPECT_EQ(capture->deviceUnits(), 3u);
    EXPECT_EQ(capture->inDataBufferLength(), 512u);
    EXPECT_EQ(capture->sourceChannel(), nullptr);

    // The live channel goes on; the capture does not move.
    const double frozen = capture->soundLevel();
    // The new tone has fifty times the amplitude of the first one, so the live level must move. If
    // both objects shared any measuring state, the capture would move with it.
    feed(live, tsl::test::sine(1000.0, fs, 0.5, 4800), 480);
    EXPECT_EQ(capture->soundLevel(), frozen);
    EXPECT_NE(live.soundLevel(), frozen);

    // A capture of a capture keeps its label.
    EXPECT_EQ(capture->copy()->label(), capture->label());

    // The capture asks its window to remove it. RecordingWindow just notes the pointer, so the
    // object still belongs to the unique_ptr and the address can be compared afterwards.
    capture->destroyCapturedData();
    ASSERT_EQ(window.removed.size(), 1u);
    EXPECT_EQ(window.removed[0], capture.get());
}

TEST(ZEVOSLMDataChannelArchive, CaptureKeepsEverything)
{
    ZEVOSLMDataChannel live;
    measure(live);
    const auto capture = live.copy();
    const auto back = roundTrip(*capture);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isLive());
    // Unlike copy(), which makes a new element with a new identifier, an archive brings back the
    // same element, so the identifier has to survive.
    EXPECT_EQ(back->uniqueID(), capture->uniqueID());
    EXPECT_EQ(back->label(), capture->label());
    EXPECT_EQ(back->captureDate(), capture->captureDate());
    EXPECT_EQ(back->captureTime(), capture->captureTime());
    expectSameReadings(*back, *capture);
    expectSameHistogram(*back, *capture);
    EXPECT_EQ(back->frequencyWeightingSelection(), ZEVOSLMDataChannel::AWeighting);
    EXPECT_EQ(back->getTimeWeighting(), ZEVOSLMDataChannel::Impulse);
    EXPECT_EQ(back->validSampleRateSelection(), 2u);
    EXPECT_EQ(back->channelSampleRate(), fs);
    EXPECT_EQ(back->channelPeriod(), 1.0 / fs);
    EXPECT_EQ(back->channelSensitivity(), 40.0);
    EXPECT_EQ(back->transducerSensitivity(), 0.05);
    EXPECT_EQ(back->dBReference(), pascalRef);
    EXPECT_EQ(back->deviceName(), "Loopback");
    EXPECT_EQ(back->deviceUID(), "loop-1");
    EXPECT_EQ(back->deviceUnitLabel(), "V");
    EXPECT_EQ(back->deviceUnits(), 3u);
    EXPECT_EQ(back->inDataBufferLength(), 512u);
    EXPECT_EQ(back->elapsedTimeString(), capture->elapsedTimeString());
}

TEST(ZEVOSLMDataChannelArchive, LiveChannelKeepsItsReadingsAndStartsANewAverage)
{
    ZEVOSLMDataChannel live;
    measure(live);
    const auto back = roundTrip(live);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isLive());
    // The readings stay visible after loading although the history behind them is gone: the
    // histogram is empty and the averages begin again.
    expectSameReadings(*back, live);
    EXPECT_EQ(back->histogramSamples(), 0);
    EXPECT_EQ(back->inDataBufferLength(), 512u);
    EXPECT_EQ(back->label(), "Mic left");
    // Leq restarts: the first block's level alone, as on a new channel.
    ZEVOSLMDataChannel fresh;
    setUpPascalChannel(fresh);
    // Sensitivity and both weightings must match the restored channel, otherwise the two levels
    // below would differ for reasons unrelated to the restart.
    fresh.setChannelSensitivity(40.0);
    fresh.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    fresh.setTimeWeighting(ZEVOSLMDataChannel::Impulse);
    const auto x = tsl::test::sine(1000.0, fs, 0.1, 480);
    back->addData(x.data(), 480, 1);
    fresh.addData(x.data(), 480, 1);
    // Had the average gone on, this 10 ms block at amplitude 0.1 would be spread over the two
    // quiet seconds before it, and the result would be roughly 20 dB lower.
    EXPECT_DOUBLE_EQ(back->equivalentSoundLevel(), fresh.equivalentSoundLevel());
}

TEST(ZEVOSLMDataChannelArchive, WindowComesBackWithItsChannel)
{
    ArchivedWindow window;
    // The channel gets the window's address before it is measured, so the archive holds a
    // reference in both directions: window to channel and channel to window.
    window.channel = std::make_unique<ZEVOSLMDataChannel>(&window);
    measure(*window.channel);
    tsl::KeyedArchiver a;
    a.encodeObject("window", &window);
    tsl::KeyedUnarchiver u(a.encodedData());
    auto back = u.decodeOwnedObject<ArchivedWindow>("window");
    ASSERT_TRUE(back && back->channel);
    // The pointer must lead to the newly decoded window, neither to the original one nor to a
    // second copy.
    EXPECT_EQ(back->channel->viewController(), back.get());
    expectSameReadings(*back->channel, *window.channel);
}

TEST(ZEVOSLMDataChannelArchive, HistogramInTheOtherByteOrder)
{
    HandWrittenChannel written;
    written.byteOrder = 2;
    // Index 2600 is 60 dB and 2800 is 80 dB, because a class is 0.1 dB wide and index 2000 stands
    // for 0 dB.
    written.histogram = histogramBytes({{2600, 9}, {2800, 1}}, true);
    const auto back = roundTrip(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->histogramSamples(), 10);
    EXPECT_EQ(back->getIndexOfFirstNonzeroHistogramValue(), 2600);
    EXPECT_EQ(back->getIndexOfLastNonzeroHistogramValue(), 2800);
    // L5 is the first level at which at least 95 % of the counts are reached. The share is 9/10 at
    // 60 dB, which is too little, and 10/10 at 80 dB.
    EXPECT_DOUBLE_EQ(back->computeLxForPercentile(5), 80.0);

    // The same counts in native order must not be swapped, which shows that the decision follows
    // the key.
    written.byteOrder = 1;
    written.histogram = histogramBytes({{2600, 9}, {2800, 1}}, false);
    EXPECT_EQ(roundTrip(written)->histogramSamples(), 10);
}

TEST(ZEVOSLMDataChannelArchive, DamagedValuesGiveAClearErrorOrAFallback)
{
    {
        HandWrittenChannel written;
        written.histogram.assign(1000, 0xff); // not 4001 counters
        EXPECT_THROW(roundTrip(written), tsl::ArchiveError);
    }
    // One length is negative and the other, 2^40, is beyond 32 bits. Both must end in an error
    // before they are used as a buffer size, because there is no sensible buffer to fall back on.
    for (int64_t length : {int64_t {-1}, int64_t {1} << 40}) {
        HandWrittenChannel written;
        written.bufferLength = length;
        EXPECT_THROW(roundTrip(written), tsl::ArchiveError) << length;
    }
    {
        // Values outside the tables keep the defaults; no division by zero
        // from a rate of 0.
        HandWrittenChannel written;
        // The selections run from 0 to 2, so 7 and 9 name no weighting.
        written.timeWeighting = 7;
        written.frequencyWeighting = 9;
        written.rate = 0.0;
        const auto back = roundTrip(written);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getTimeWeighting(), ZEVOSLMDataChannel::Fast);
        EXPECT_EQ(back->frequencyWeightingSelection(), ZEVOSLMDataChannel::Flat);
        EXPECT_EQ(back->channelPeriod(), 0.0);
        // Decoding without trouble is not enough: the channel must also accept samples while its
        // rate and period are both 0.
        const auto x = tsl::test::sine(1000.0, fs, 0.1, 480);
        back->addData(x.data(), 480, 1);
        EXPECT_FALSE(std::isnan(back->soundLevel()));
    }
}

// Readings, times, rates and counts no measurement gives are not shown as
// measured: each reads as before any data, or keeps the channel's default.
TEST(ZEVOSLMDataChannelArchive, StoredReadingsBeyondAnyMeasurementAreRefused)
{
    const double reset = ZEVOSLMDataChannel::resetLevel;
    // These numbers are all finite, so a test for NaN or infinity would let them pass. Just a
    // range check catches them, and the smaller two show that the range has to be narrow.
    for (const double hostile : {1e300, -1e300, 1e12, -2e6}) {
        SCOPED_TRACE(hostile);
        HandWrittenChannel written;
        written.rate = hostile;
        written.doubles = {{"ZEVOSoundLevelKey", hostile},     {"ZEVOSoundLevelMaxKey", hostile},
                           {"ZEVOSoundLevelPeakKey", hostile}, {"ZEVOSoundLevelEquivKey", hostile},
                           {"ZEVOElapsedTimeKey", hostile},    {"ZEVOChannelPeriodKey", hostile}};
        const auto back = roundTrip(written);
        ASSERT_TRUE(back);
        const auto r = back->readings();
        for (const double level : {r.soundLevel, r.soundLevelMax, r.soundLevelPeak, r.equivalentSoundLevel})
            EXPECT_EQ(level, reset);
        EXPECT_EQ(r.elapsedTime, 0.0);
        // Rate and period are tested against bounds instead of one value, as what matters here is
        // that no stored number outside them gets through.
        EXPECT_LE(back->channelSampleRate(), 768000.0);
        EXPECT_GE(back->channelSampleRate(), 0.0);
        EXPECT_LE(back->channelPeriod(), 1.0);
        EXPECT_GE(back->channelPeriod(), 0.0);
    }
    {
        // Within range: kept as stored.
        HandWrittenChannel written;
        written.doubles = {{"ZEVOSoundLevelKey", 94.0}, {"ZEVOElapsedTimeKey", 3600.0}};
        const auto r = roundTrip(written)->readings();
        EXPECT_EQ(r.soundLevel, 94.0);
        EXPECT_EQ(r.elapsedTime, 3600.0);
    }
    {
        // Counts whose sum wraps leave the histogram empty.
        HandWrittenChannel written;
        // Each count is 2^63, and their sum 2^64 wraps to 0 in 64 bits.
        written.histogram = histogramBytes({{2600, uint64_t(1) << 63}, {2800, uint64_t(1) << 63}}, false);
        const auto back = roundTrip(written);
        EXPECT_EQ(back->histogramSamples(), 0);
        // The total alone proves nothing here, since a wrapped sum is 0 as well. Finding no
        // counter above zero shows that the bins themselves were emptied.
        EXPECT_EQ(back->getIndexOfFirstNonzeroHistogramValue(), -1);
    }
}

TEST(ZEVOSLMDataChannelScripting, WeightingProperties)
{
    ZEVOSLMDataChannel c;
    EXPECT_EQ(c.frequencyWeighting(), ZEVOFourCharCode("FrWF"));
    EXPECT_EQ(c.timeWeight(), ZEVOFourCharCode("TmWF"));
    struct Case {
        uint32_t code;
        uint32_t selection;
    };
    // Flat comes last because a new channel already has it. After C the setter has to make a real
    // change to get back to 0.
    for (const Case k :
         {Case {ZEVOFourCharCode("FrWA"), 1}, Case {ZEVOFourCharCode("FrWC"), 2}, Case {ZEVOFourCharCode("FrWF"), 0}}) {
        c.setFrequencyWeighting(k.code);
        EXPECT_EQ(c.frequencyWeightingSelection(), k.selection) << k.code;
        EXPECT_EQ(c.frequencyWeighting(), k.code);
    }
    for (const Case k :
         {Case {ZEVOFourCharCode("TmWS"), 1}, Case {ZEVOFourCharCode("TmWI"), 2}, Case {ZEVOFourCharCode("TmWF"), 0}}) {
        c.setTimeWeight(k.code);
        EXPECT_EQ(c.getTimeWeighting(), k.selection) << k.code;
        EXPECT_EQ(c.timeWeight(), k.code);
    }

    // Both settings are moved off their defaults first, so a refused value that fell back to the
    // default would be noticed.
    c.setFrequencyWeighting(ZEVOFourCharCode("FrWC"));
    c.setTimeWeight(ZEVOFourCharCode("TmWS"));
    {
        tsl::ScriptCommand command("set");
        // The command counts as running while this object lives. The setter has no command
        // parameter, so this is how its error reaches the command, and the enclosing block ends
        // the execution before the next case.
        tsl::ScriptCommand::Execution running(command);
        c.setFrequencyWeighting(ZEVOFourCharCode("FrWB"));
        EXPECT_EQ(command.errorNumber(), -1708);
        EXPECT_EQ(command.errorString(), "Invalid value for frequency weighting.");
        EXPECT_EQ(c.frequencyWeightingSelection(), ZEVOSLMDataChannel::CWeighting);
    }
    {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        c.setTimeWeight(ZEVOFourCharCode("TmWX"));
        EXPECT_EQ(command.errorNumber(), -1708);
        EXPECT_EQ(command.errorString(), "Invalid value for time weighting.");
        EXPECT_EQ(c.getTimeWeighting(), ZEVOSLMDataChannel::Slow);
    }
    // Without a running command an invalid value still changes nothing.
    c.setTimeWeight(0);
    EXPECT_EQ(c.getTimeWeighting(), ZEVOSLMDataChannel::Slow);
}

namespace {

// The smallest device that can own a channel. It lists no channels of its own because the test
// builds its channel directly, and its rate of 44.1 kHz differs from the 48 kHz used elsewhere, so
// a value left over from the usual setup would show.
class FakeDevice : public ZEVODeviceChannelOwner {
public:
    std::uint32_t deviceID() const override { return 7; }
    std::string deviceUID() const override { return "fake-uid"; }
    std::string deviceName() const override { return "Fake Device"; }
    double nominalSampleRate() override { return 44100.0; }
    std::uint32_t deviceIOBufferSize() override { return 1024; }
    std::string deviceUnitLabel() const override { return "V"; }
    void setDeviceUnitLabel(const std::string&) override {}
    double sensitivityForInput(bool) const override { return 2.0; } // 2 V at full scale
    std::uint32_t numInputChannels() const override { return 0; }
    std::uint32_t numOutputChannels() const override { return 0; }
    ZEVODeviceChannel* getChannelAtIndex(std::uint32_t, bool) const override { return nullptr; }
    bool hasVolumeControl(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    bool volumeControlIsSettable(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    float volumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 1.0f; }
    float volumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 0.0f; }
    void setVolumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}
    void setVolumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}
};

} // namespace

TEST(ZEVOSLMDataChannel, SynchronizesWithItsDeviceChannel)
{
    FakeDevice device;
    // The 7 repeats the device's identifier, and the 2 returns in the default label "Input 2".
    ZEVODeviceChannel input(&device, 7, 2, true);
    input.setChannelUnitLabel("Pa");
    // The device gives 2 V at full scale and the transducer 0.05 V per Pa, so full scale is 2 /
    // 0.05 = 40 Pa.
    input.setSensitivity(0.05); // 50 mV/Pa: 40 Pa at full scale
    ZEVOSLMDataChannel c;
    c.synchronizeWithSourceChannel(); // nothing without a source
    EXPECT_EQ(c.inDataBufferLength(), 0u);
    c.setSourceChannel(&input);
    c.synchronizeWithSourceChannel();
    EXPECT_EQ(c.inDataBufferLength(), 1024u);
    EXPECT_DOUBLE_EQ(c.channelSensitivity(), 40.0);
    EXPECT_DOUBLE_EQ(c.transducerSensitivity(), 0.05);
    EXPECT_EQ(c.channelSampleRate(), 44100.0);
    // 44100 / 16 is 2756.25, and the fraction is dropped.
    EXPECT_EQ(c.maxBufferSizeForHistogramSampling(), 2756);
    EXPECT_EQ(c.label(), "Input 2");
    EXPECT_EQ(c.channelUnitLabel(), "Pa");
    EXPECT_EQ(c.dBReference(), pascalRef);
    EXPECT_EQ(c.deviceUnitLabel(), "V");
    EXPECT_EQ(c.deviceName(), "Fake Device");
    EXPECT_EQ(c.deviceUID(), "fake-uid");
    // A full-scale sine now reads 40 Pa peak.
    c.setValidSampleRateSelection(1);
    feed(c, tsl::test::sine(1000.0, 44100.0, 1.0, 44100), 441);
    // 40² / (20 µPa)² is 4 · 10^12, about 126.02 dB. At this rate the tone is sampled at 441
    // different phases, so some sample lies within about 0.0003 dB of the crest and the tolerance
    // holds.
    EXPECT_NEAR(c.soundLevelPeak(), dB(40.0 * 40.0), 1e-3);
}

// ---- export, data side

namespace {

// Stands in for the writer of files and keeps what it is handed, so nothing reaches the disk. The
// paths are collected in order, while header, text and structure hold the latest call's value.
class RecordingWriter : public ZEVOChannelExportWriter {
public:
    bool writeMatFile(const std::string& path, const std::string& header, const ZEVOExportStructure& s) override
    {
        matPaths.push_back(path);
        lastHeader = header;
        lastStructure = s;
        return true;
    }
    bool writeTextFile(const std::string& path, const std::string& text) override
    {
        textPaths.push_back(path);
        lastText = text;
        return true;
    }
    std::vector<std::string> matPaths, textPaths;
    std::string lastHeader, lastText;
    ZEVOExportStructure lastStructure;
};

ZEVOExportContext fixedContext()
{
    // Fixed texts keep the date and the project name out of the comparison. The first one ends
    // with its own line break, which the text layout relies on to start the next line.
    return {"Created by Tessaline, version 1.0 (rev. 7), on Monday, January 05, 2026 at 10:00:00 AM.\n", "Hall Test"};
}

// A channel whose readings are set exactly.
void exportFixture(ZEVOSLMDataChannel& c)
{
    setUpPascalChannel(c);
    c.setLabel("Mic");
    c.setDeviceName("Loopback");
    c.setDeviceUnitLabel("V");
    c.setTransducerSensitivity(0.05);
    c.setFrequencyWeightingSelection(ZEVOSLMDataChannel::CWeighting);
    c.setTimeWeighting(ZEVOSLMDataChannel::Slow);
    // No samples are fed, so the readings stay exactly as set here and the elapsed time remains 0.
    c.setSoundLevel(90.9691);
    c.setSoundLevelMax(93.0);
    c.setSoundLevelPeak(93.98);
    c.setEquivalentSoundLevel(-200.0);
}

} // namespace

TEST(ZEVOSLMDataChannelExport, MatStructure)
{
    RecordingWindow window;
    ZEVOSLMDataChannel c(&window);
    exportFixture(c);
    const ZEVOExportStructure s = c.matFileStructure(fixedContext());
    // The sensitivity's digits are those of 0.05 rounded to single precision, 0.050000000745,
    // times 1000 with eight decimals. The empty strings for SampleRate and SamplePeriod are
    // placeholders, since those two fields are numbers and are compared after the loop.
    const std::vector<std::pair<std::string, std::string>> parameters = {
        {"ProjectName", "Hall Test"},
        {"ModuleType", "Sound Level Meter"},
        {"ModuleName", "Meter 1"},
        {"DeviceName", "Loopback"},
        {"DeviceUniqueID", ""},
        {"ChannelLabel", "Mic"},
        {"Units", "Pa"},
        {"Sensitivity", "50.00000075 mV/Pa"},
        {"FrequencyWeighting", "C"},
        {"TimeWeighting", "Slow"},
        {"SampleRate", ""},
        {"SamplePeriod", ""},
        {"dBReference", "19.99999949 \xc2\xb5Pa"},
        {"ElapsedTime", " 0h  0m 0.00s"},
    };
    // A different count must stop the test here, because the loop uses one index for both lists.
    ASSERT_EQ(s.parameters.size(), parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        EXPECT_EQ(s.parameters[i].name, parameters[i].first);
        if (s.parameters[i].kind == ZEVOExportField::Kind::Characters) {
            EXPECT_EQ(s.parameters[i].characters, parameters[i].second) << parameters[i].first;
        }
    }
    EXPECT_EQ(s.parameters[10].kind, ZEVOExportField::Kind::Double);
    EXPECT_EQ(s.parameters[10].numbers, std::vector<double> {48000.0});
    // The structure holds the period in full double precision, unlike the text export, which
    // prints 20.83333311 µs.
    EXPECT_EQ(s.parameters[11].numbers, std::vector<double> {1.0 / 48000.0});
    const char* data[] = {"SoundLevel", "MaxSoundLevel", "PeakSoundLevel", "EquivalentSoundLevel"};
    const double values[] = {90.9691, 93.0, 93.98, -200.0};
    ASSERT_EQ(s.data.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.data[i].name, data[i]);
        EXPECT_EQ(s.data[i].kind, ZEVOExportField::Kind::Double);
        // The levels are stored unrounded, 90.9691 here, where the text shows 90.97.
        EXPECT_EQ(s.data[i].numbers, std::vector<double> {values[i]});
    }

    // A capture adds its date and time after the project; a channel in
    // digital full scale writes its sensitivity per FS.
    auto capture = c.copy();
    capture->setDeviceUnitLabel("FS");
    const auto t = capture->matFileStructure(fixedContext());
    ASSERT_EQ(t.parameters.size(), parameters.size() + 2);
    EXPECT_EQ(t.parameters[1].name, "CaptureDate");
    EXPECT_EQ(t.parameters[1].characters, capture->captureDate());
    EXPECT_EQ(t.parameters[2].name, "CaptureTime");
    // The two capture fields are inserted after the project name, so everything behind them moves
    // by two and Sensitivity goes from index 7 to 9.
    EXPECT_EQ(t.parameters[9].name, "Sensitivity");
    EXPECT_EQ(t.parameters[9].characters, "50.00000075 mPa/FS");
}

TEST(ZEVOSLMDataChannelExport, TextLayout)
{
    RecordingWindow window;
    ZEVOSLMDataChannel c(&window);
    exportFixture(c);
    // The fixture sets no identifier, and the line for it would be missing from the expected text
    // without this one.
    c.setDeviceUID("loop-1");
    const std::string expected =
        "Created by Tessaline, version 1.0 (rev. 7), on Monday, January 05, 2026 at 10:00:00 AM.\n"
        "Project Name:\tHall Test\n"
        "Module Type:\tSound Level Meter\n"
        "Module Name:\tMeter 1\n"
        "\n"
        "Device:\tLoopback\n"
        "Device Unique ID:\tloop-1\n"
        "Channel Label:\tMic\n"
        "Units:\tPa\n"
        "Sensitivity:\t50.00000075 mV/Pa\n"
        "\n"
        "Frequency Weighting:\tC\n"
        "Time Weighting:\tSlow\n"
        "Sample Rate:\t48.00000000 kHz\n"
        "Sample Period:\t20.83333311 \xc2\xb5s\n"
        "dB Reference:\t19.99999949 \xc2\xb5Pa\n"
        "\n"
        "Elapsed Time:\t 0h  0m 0.00s\n"
        "\n"
        "Level:\t90.97 dB\n"
        "Max Level:\t93.00 dB\n"
        "Peak Level:\t93.98 dB\n"
        "Equivalent Level:\t-200.00 dB\n";
    // The whole text is compared at once, so a changed tab, blank line or rounding shows up as
    // well as a wrong value.
    EXPECT_EQ(c.textFileContents(fixedContext()), expected);

    // Without a window: no module lines and no empty line after them; no
    // identifier line without an identifier.
    ZEVOSLMDataChannel alone;
    exportFixture(alone);
    const std::string text = alone.textFileContents(fixedContext());
    EXPECT_EQ(text.find("Module"), std::string::npos);
    // One search across three lines proves that they follow each other directly, with nothing left
    // in place of the omitted ones.
    EXPECT_NE(text.find("Project Name:\tHall Test\nDevice:\tLoopback\nChannel Label:\tMic\n"), std::string::npos);
}

TEST(ZEVOSLMDataChannelExport, FileKindByExtension)
{
    ZEVOSLMDataChannel c;
    exportFixture(c);
    // This has to come before the writer is installed, and it also depends on no earlier test
    // having left one behind.
    EXPECT_FALSE(c.writeDataToFile("/tmp/level.mat")) << "no writer installed";
    RecordingWriter writer;
    ZEVOChannelExportWriter::setShared(&writer);
    EXPECT_TRUE(c.writeDataToFile("/tmp/level.mat"));
    EXPECT_TRUE(c.writeDataToFile("/tmp/level.MAT"));
    EXPECT_TRUE(c.writeDataToFile("/tmp/level.txt"));
    EXPECT_TRUE(c.writeDataToFile("/tmp/level"));
    // The shared pointer refers to a local object, so it is cleared before the writer goes out of
    // scope. The calls above use EXPECT, which does not leave the test early and skip this line.
    ZEVOChannelExportWriter::setShared(nullptr);
    EXPECT_EQ(writer.matPaths, std::vector<std::string> {"/tmp/level.mat"});
    // The extension is compared with its case: ".MAT" is written as text, and so is a path without
    // an extension.
    EXPECT_EQ(writer.textPaths, (std::vector<std::string> {"/tmp/level.MAT", "/tmp/level.txt", "/tmp/level"}));
    // Searching backwards from position 0 can match just at the start, so this tests how the
    // header begins. The rest of it is not fixed, as no context is passed in here.
    EXPECT_EQ(writer.lastHeader.rfind("Created by ", 0), 0u);
    EXPECT_EQ(writer.lastStructure.data.size(), 4u);
    EXPECT_NE(writer.lastText.find("Level:\t90.97 dB\n"), std::string::npos);
}
