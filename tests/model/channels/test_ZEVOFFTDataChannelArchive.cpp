// FFT channel capture (a frozen copy with the spectrum and every analysis
// setting), archive round trip, the stored spectrum's byte order, damaged
// archives, and the scripting properties with their four-character codes.

#include "FFTChannelTestSupport.h"
#include "TestSignals.h"
#include "ZEVODataChannelTestSupport.h"

#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

// Takes an FFT channel through capture, encoding and decoding and compares the outcome with the
// channel it came from, then drives the same settings by scripting codes. configureAndFeed makes
// the source channel, and two comparison helpers split the checks because the level type does not
// travel with the channel's archive. archive and restore are the two halves of the round trip and
// must agree on the root key. PatchedFFTChannel rewrites keys between them, so a test can plant a
// bad or foreign value in an otherwise complete archive. The scripting tests use plain TEST and
// run without the fixture's defaults.
class ZEVOFFTDataChannelArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

// A channel with every analysis setting away from its default and an
// averaged spectrum.
void configureAndFeed(ZEVOFFTDataChannel& channel)
{
    channel.setChannelSampleRate(44100);
    channel.setFftLength(2048);
    channel.setWindowingSelection(4);
    channel.setAveragingSelection(1);
    channel.setNumberOfAverages(7);
    // 62.5 is exact in binary, so it survives a trip through float and double and can be compared
    // with EXPECT_EQ; of 2048 samples it is a whole 1280.
    channel.setOverlapPercentage(62.5f);
    channel.setFrequencySpanSelection(1);
    channel.setAntialiasing(false);
    channel.setFrequencyWeightingSelection(2);
    channel.setGuardbanding(true);
    channel.setSpectralLinesSelection(12);
    // Differs from LevelPeak, the type a decoded channel comes back with, so the round trip can
    // show that the level type was not carried over.
    channel.setLevelType(ZEVOFFTDataChannel::LevelRMS);
    channel.setDBMultiplier(10);
    channel.setVerticalScaledBSelection(9);
    channel.setVerticalScaleLogSelection(3);
    channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    channel.setVerticalOffsetFromText(-12.0);
    channel.setChannelSensitivity(3.5);
    channel.setLabel("Left");
    // 20000 samples are more than nine times the 2048-point length. The settings come first so
    // that the whole spectrum is averaged under them.
    const auto x = tsl::test::gaussianNoise(20000, 0.2, 31);
    ffttest::feed(channel, x, {441});
}

// Leaves out the level type, which a decoded channel does not bring back; expectSameReadOuts
// covers it. The checks do not stop at the first difference, so one run reports all settings that
// differ.
void expectSameAnalysis(const ZEVOFFTDataChannel& a, const ZEVOFFTDataChannel& b)
{
    EXPECT_EQ(a.fftLength(), b.fftLength());
    EXPECT_EQ(a.windowingSelection(), b.windowingSelection());
    EXPECT_EQ(a.averagingSelection(), b.averagingSelection());
    EXPECT_EQ(a.numberOfAverages(), b.numberOfAverages());
    EXPECT_EQ(a.currentAverageCount(), b.currentAverageCount());
    EXPECT_EQ(a.overlapPercentage(), b.overlapPercentage());
    EXPECT_EQ(a.bufferOverlapLength(), b.bufferOverlapLength());
    EXPECT_EQ(a.frequencySpanSelection(), b.frequencySpanSelection());
    EXPECT_EQ(a.antialiasing(), b.antialiasing());
    EXPECT_EQ(a.frequencyWeightingSelection(), b.frequencyWeightingSelection());
    EXPECT_EQ(a.validSampleRateSelection(), b.validSampleRateSelection());
    EXPECT_EQ(a.guardbanding(), b.guardbanding());
    EXPECT_EQ(a.numberOfVisibleSpectralLines(), b.numberOfVisibleSpectralLines());
    EXPECT_EQ(a.spectralLinesSelection(), b.spectralLinesSelection());
    EXPECT_EQ(a.dBMultiplier(), b.dBMultiplier());
    EXPECT_EQ(a.verticalScaleType(), b.verticalScaleType());
    EXPECT_EQ(a.verticalScaledBSelection(), b.verticalScaledBSelection());
    EXPECT_EQ(a.verticalScaleLogSelection(), b.verticalScaleLogSelection());
    EXPECT_EQ(a.horizontalScaleType(), b.horizontalScaleType());
    EXPECT_EQ(a.verticalOffsetForText(), b.verticalOffsetForText());
    EXPECT_EQ(a.frequencyResolution(), b.frequencyResolution());
    EXPECT_EQ(a.FFTBlockLength(), b.FFTBlockLength());
    // Allows four units in the last place; the other floating-point values here must match
    // exactly.
    EXPECT_DOUBLE_EQ(a.displayUpdateTime(), b.displayUpdateTime());
    EXPECT_EQ(a.FFTAveragingTime(), b.FFTAveragingTime());
    EXPECT_EQ(a.displayBufferLength(), b.displayBufferLength());
    EXPECT_EQ(ffttest::spectrum(a), ffttest::spectrum(b));
}

// Compares the level type as well as the values, so a decoded channel must be given its source's
// level type before this is called.
void expectSameReadOuts(const ZEVOFFTDataChannel& a, const ZEVOFFTDataChannel& b)
{
    EXPECT_EQ(a.levelType(), b.levelType());
    for (std::int32_t i : {1, 17, 300})
        EXPECT_EQ(a.yDataValueAtIndex(i), b.yDataValueAtIndex(i)) << i;
}

TEST_F(ZEVOFFTDataChannelArchiveTest, ACaptureIsAFrozenCopyOfTheSpectrumAndItsSettings)
{
    // Declared before the channel that is given its address, so it is destroyed after both the
    // channel and the copy.
    ffttest::RecordingWindow window;
    ZEVOFFTDataChannel live(&window, 2);
    configureAndFeed(live);
    // Without completed blocks the comparisons below could pass on two spectra that hold nothing.
    ASSERT_GT(live.analysedBlockCount(), 3u);
    const auto copy = live.copy();
    // A borrowed pointer: copy keeps the ownership and has to stay in scope as long as captured is
    // used.
    auto* captured = dynamic_cast<ZEVOFFTDataChannel*>(copy.get());
    ASSERT_NE(captured, nullptr);
    EXPECT_FALSE(captured->isLive());
    EXPECT_NE(captured->uniqueID(), live.uniqueID());
    // rfind with position 0 tests for a prefix: it gives 0 if the label starts with "Left " and
    // npos otherwise, even if the text occurs further on.
    EXPECT_EQ(captured->label().rfind("Left ", 0), 0u);
    EXPECT_EQ(captured->viewController(), &window);
    EXPECT_EQ(captured->channelIndex(), 2u);
    expectSameAnalysis(live, *captured);
    expectSameReadOuts(live, *captured);

    // The live channel goes on; the copy keeps what it had.
    const auto before = ffttest::spectrum(*captured);
    // A different level, 0.5 after 0.2, so that the live spectrum has to move away from the
    // captured one. As the two were equal until now, before serves for both comparisons.
    const auto more = tsl::test::gaussianNoise(20000, 0.5, 32);
    live.addData(more.data(), 20000, 1);
    EXPECT_NE(ffttest::spectrum(live), before);
    EXPECT_EQ(ffttest::spectrum(*captured), before);
}

// Encodes a channel, then lets a test replace keys as a damaged file or
// another machine would have them.
class PatchedFFTChannel : public ZEVOFFTDataChannel {
public:
    using ZEVOFFTDataChannel::ZEVOFFTDataChannel;
    // Called at the end of encode; left empty, the channel is archived unchanged.
    std::function<void(tsl::KeyedArchiver&)> patch;
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // The base class writes first, so that a key the patch writes again replaces the regular
        // value. In the other order the regular value would win.
        ZEVOFFTDataChannel::encode(archiver);
        if (patch)
            patch(archiver);
    }
};

// Takes the base class by reference; encode is virtual, so a PatchedFFTChannel passed here still
// applies its patch.
tsl::Data archive(const ZEVOFFTDataChannel& channel)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("channel", &channel);
    return archiver.encodedData();
}

// The caller owns the channel. On a damaged archive the ArchiveError passes through to the caller
// and there is no result.
std::unique_ptr<ZEVOFFTDataChannel> restore(const tsl::Data& bytes)
{
    tsl::KeyedUnarchiver unarchiver(bytes);
    return unarchiver.decodeOwnedObject<ZEVOFFTDataChannel>("channel");
}

TEST_F(ZEVOFFTDataChannelArchiveTest, AnArchivedChannelComesBackWithItsSpectrumAndSettings)
{
    ZEVOFFTDataChannel channel;
    configureAndFeed(channel);
    const auto back = restore(archive(channel));
    ASSERT_NE(back, nullptr);
    expectSameAnalysis(channel, *back);
    // The level type belongs to the tool window's archive.
    EXPECT_EQ(back->levelType(), ZEVOFFTDataChannel::LevelPeak);
    // Set by hand, since expectSameReadOuts would otherwise fail on LevelPeak against LevelRMS.
    back->setLevelType(channel.levelType());
    expectSameReadOuts(channel, *back);
    EXPECT_EQ(back->label(), "Left");
    // The control's position comes back as 0 although the offset itself, set to -12, is restored
    // and was compared through verticalOffsetForText.
    EXPECT_EQ(back->verticalOffset(), 0.0);
    EXPECT_EQ(back->functionIndex(), 0u);

    // A decoded live channel analyses on from where it was.
    const auto x = tsl::test::gaussianNoise(20000, 0.2, 33);
    // Both channels are reset before they get the same samples, so neither starts with a
    // part-filled block of its own.
    channel.resetCurrentBuffer();
    back->resetCurrentBuffer();
    ffttest::feed(channel, x, {441});
    ffttest::feed(*back, x, {441});
    EXPECT_GT(back->analysedBlockCount(), 0u);
}

TEST_F(ZEVOFFTDataChannelArchiveTest, ASpectrumWrittenInTheOtherByteOrderIsSwapped)
{
    // Orders 0 and 1 go with the floats as they lie in memory, order 2 with the bytes of each
    // float reversed. All three must give back the same values.
    for (std::int64_t order : {0, 1, 2}) {
        SCOPED_TRACE(order);
        PatchedFFTChannel channel;
        channel.setChannelSampleRate(48000);
        channel.setFftLength(256);
        const auto x = tsl::test::gaussianNoise(512, 0.2, 4);
        channel.addData(x.data(), 512, 1);
        // A copy of all 256 floats, to be written by the patch and compared with after decoding.
        const auto spectrum = std::vector<float>(channel.functionResultBuffer(), channel.functionResultBuffer() + 256);
        // Captures order and spectrum by reference, which holds because archive runs the patch
        // within this same pass of the loop.
        channel.patch = [&](tsl::KeyedArchiver& archiver) {
            archiver.encodeInt64("ZEVOHostByteOrderKey", order);
            std::vector<std::uint8_t> bytes(spectrum.size() * 4);
            std::memcpy(bytes.data(), spectrum.data(), bytes.size());
            if (order > 1) {
                // Turns each four-byte group round by itself, keeping the order of the floats:
                // 1.0f stored as 00 00 80 3F becomes 3F 80 00 00.
                for (std::size_t i = 0; i < bytes.size(); i += 4)
                    std::reverse(bytes.begin() + i, bytes.begin() + i + 4);
            }
            archiver.encodeData("ZEVOFunctionResultBufferKey", bytes);
        };
        const auto back = restore(archive(channel));
        EXPECT_EQ(std::vector<float>(back->functionResultBuffer(), back->functionResultBuffer() + 256), spectrum);
    }
}

// The archive of a 256-point channel at 48 kHz with the patch applied.
tsl::Data patchedArchive(const std::function<void(tsl::KeyedArchiver&)>& patch)
{
    // Apart from the patched keys this is a regular archive, so what a test sees on decoding can
    // be put down to its patch.
    PatchedFFTChannel channel;
    channel.setChannelSampleRate(48000);
    channel.setFftLength(256);
    channel.patch = patch;
    return archive(channel);
}

TEST_F(ZEVOFFTDataChannelArchiveTest, DamagedArchivesGiveAClearErrorAndNoChannel)
{
    // The length stays 256 in the first two cases, so the spectrum needs 1024 bytes; they supply
    // 400 and none.
    const struct {
        const char* name;
        std::function<void(tsl::KeyedArchiver&)> patch;
    } cases[] = {
        {"short spectrum",
         [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOFunctionResultBufferKey", tsl::Data(4 * 100)); }},
        {"no spectrum", [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOFunctionResultBufferKey", tsl::Data()); }},
        {"odd length",
         [](tsl::KeyedArchiver& a) {
             // The data buffer shrinks with the length, to 255 floats or 1020 bytes, so that these
             // two keys do not contradict each other.
             a.encodeInt64("ZEVODataBufferLengthKey", 255);
             a.encodeData("ZEVOPongDataBufferKey", tsl::Data(4 * 255));
         }},
        {"span of another type", [](tsl::KeyedArchiver& a) { a.encodeString("ZEVOChanFreqSpanSelectionKey", "1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exception of another type fails the case too.
        EXPECT_THROW(restore(patchedArchive(c.patch)), tsl::ArchiveError);
    }
}

TEST_F(ZEVOFFTDataChannelArchiveTest, SettingsOutOfTheirMenusAreRefusedAndTheChannelStillOpens)
{
    using C = ZEVOFFTDataChannel;
    // Supplies the value that a refused setting is expected to be left at.
    const C fresh(tsl::decodeTag);
    // The whole-number cases lie just outside their ranges: the four spans are numbered 0 to 3,
    // the seven windows 0 to 6, and averaging starts at 0.
    const struct {
        const char* name;
        std::function<void(tsl::KeyedArchiver&)> patch;
        // Returns double so that selections, percentages and the resolution fit one table; the
        // small whole numbers convert exactly.
        std::function<double(const C&)> setting;
        // What the channel holds when it is not what a new one holds.
        std::optional<double> kept = std::nullopt;
    } cases[] = {
        {"span 4", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOChanFreqSpanSelectionKey", 4); },
         [](const C& c) { return c.frequencySpanSelection(); }},
        {"window 7", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOWindowingSelectionKey", 7); },
         [](const C& c) { return c.windowingSelection(); }},
        {"averaging -1", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOAveragingSelectionKey", -1); },
         [](const C& c) { return c.averagingSelection(); }},
        {"weighting 3", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOFrequencyWeightingSelectionKey", 3); },
         [](const C& c) { return c.frequencyWeightingSelection(); }},
        {"scale type 3", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOVerticalScaleTypeKey", 3); },
         [](const C& c) { return c.verticalScaleType(); }},
        {"dB step 13", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOVerticalScaledBSelectionKey", 13); },
         [](const C& c) { return double(c.verticalScaledBSelection()); }},
        {"axis 2", [](tsl::KeyedArchiver& a) { a.encodeInt64("ZEVOHorizontalScaleTypeKey", 2); },
         [](const C& c) { return c.horizontalScaleType(); }},
        {"overlap 100", [](tsl::KeyedArchiver& a) { a.encodeDouble("ZEVOOverlapPercentageKey", 100.0); },
         [](const C& c) { return c.overlapPercentage(); }},
        // The reallocation has given the channel its resolution: it keeps it.
        {"resolution NaN", [](tsl::KeyedArchiver& a) { a.encodeDouble("ZEVOFrequencyResolutionKey", std::nan("")); },
         [](const C& c) { return c.frequencyResolution(); }, 48000.0 / 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto back = restore(patchedArchive(c.patch));
        ASSERT_NE(back, nullptr);
        // The resolution case alone sets kept: 48000 / 256 is 187.5, exact in binary, so equality
        // is a fair test.
        EXPECT_EQ(c.setting(*back), c.kept ? *c.kept : c.setting(fresh));
        // Shows that a refused setting does not cut the decoding short: the channel still has its
        // archived length.
        EXPECT_EQ(back->dataBufferLength(), 256u);
    }
}

// ---- scripting ---------------------------------------------------------------

TEST(ZEVOFFTDataChannelScripting, CodesChooseTheSettingsAndInvalidCodesChangeNothing)
{
    using C = ZEVOFFTDataChannel;
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(48000);
    channel.setFftLength(1024);

    struct Property {
        const char* name;
        // Listed in the order of the selection numbers, because the loop expects code i to choose
        // selection i. A new code must go in at its own number.
        std::vector<std::uint32_t> codes;
        std::function<void(std::uint32_t)> set;
        // Optional, because a channel can hold a setting for which there is no code.
        std::function<std::optional<std::uint32_t>()> get;
        // Reads the plain selection, so the setter is checked independently of the matching code
        // getter.
        std::function<std::uint32_t()> selection;
        const char* message;
    };
    const Property properties[] = {
        {"decimation",
         {C::kDecimationBy1, C::kDecimationBy2, C::kDecimationBy4, C::kDecimationBy8},
         [&](std::uint32_t v) { channel.setDecimation(v); },
         [&]() -> std::optional<std::uint32_t> { return channel.decimation(); },
         [&] { return channel.frequencySpanSelection(); },
         "Invalid value for decimation factor."},
        {"data window",
         {C::kWindowUniform, C::kWindowBartlett, C::kWindowBlackman, C::kWindowFlatTop, C::kWindowHamming,
          C::kWindowHann, C::kWindowRifeVincent2},
         [&](std::uint32_t v) { channel.setDataWindow(v); },
         [&] { return channel.dataWindow(); },
         [&] { return channel.windowingSelection(); },
         "Invalid value for data window type."},
        {"averaging",
         {C::kAveragingNone, C::kAveragingLinear, C::kAveragingExponential, C::kAveragingPeakHold},
         [&](std::uint32_t v) { channel.setAveragingType(v); },
         [&] { return channel.averagingType(); },
         [&] { return channel.averagingSelection(); },
         "Invalid value for averaging type."},
        {"weighting",
         {C::kWeightingFlat, C::kWeightingA, C::kWeightingC},
         [&](std::uint32_t v) { channel.setFrequencyWeighting(v); },
         [&] { return channel.frequencyWeighting(); },
         [&] { return channel.frequencyWeightingSelection(); },
         "Invalid value for frequency weighting."},
        {"level type",
         {C::kLevelPeak, C::kLevelPeakToPeak, C::kLevelRMS},
         [&](std::uint32_t v) { channel.setLevelTypeAS(v); },
         [&] { return channel.levelTypeAS(); },
         [&] { return channel.levelType(); },
         "Invalid value for level type."},
    };
    for (const auto& p : properties) {
        SCOPED_TRACE(p.name);
        for (std::uint32_t i = 0; i < p.codes.size(); ++i) {
            tsl::ScriptCommand command("set");
            // Makes command the current one until the end of the scope, which is how a setter's
            // error reaches it. A new command for each code keeps an earlier error from showing up
            // again.
            tsl::ScriptCommand::Execution current(command);
            p.set(p.codes[i]);
            EXPECT_EQ(command.errorNumber(), 0);
            EXPECT_EQ(p.selection(), i);
            EXPECT_EQ(p.get(), p.codes[i]);
        }
        // The loop above ended on the last code, so this is the highest selection, 6 for the
        // windows. An invalid code that fell back to selection 0 would be noticed.
        const std::uint32_t before = p.selection();
        // "Dwn3" has the form of a decimation code, but there is no decimation by 3. The bare 0
        // and 2 are valid selection numbers in all five lists and must not pass for codes.
        for (std::uint32_t bad : {tsl::fourCharCode("Dwn3"), tsl::fourCharCode("xxxx"), 0u, 2u}) {
            tsl::ScriptCommand command("set");
            tsl::ScriptCommand::Execution current(command);
            p.set(bad);
            EXPECT_EQ(command.errorNumber(), tsl::kScriptErrorInvalidValue);
            EXPECT_EQ(command.errorString(), p.message);
            EXPECT_EQ(p.selection(), before);
        }
        // Outside a script command an invalid code changes nothing either.
        p.set(tsl::fourCharCode("xxxx"));
        // The last Execution has ended with its scope, so the setter has no command to report to
        // and must cope with that.
        EXPECT_EQ(p.selection(), before);
    }
    // Pins the numbers themselves, first letter in the highest byte: 44 77 6E 34 is "Dwn4". The
    // loop above would not notice a changed constant, since it uses the same names on both sides.
    EXPECT_EQ(C::kDecimationBy4, 0x44776E34u);
    EXPECT_EQ(C::kWindowRifeVincent2, 0x5256576Eu);

    // A setting the codes do not name answers nothing (decimation: by 1).
    channel.setLevelType(5);
    // The plain setter is given 5, beyond the three coded types 0 to 2, and the getter must not
    // answer with some other type's code.
    EXPECT_EQ(channel.levelTypeAS(), std::nullopt);

    // The FFT length is a number, made an accepted length.
    channel.setFftLength(1001);
    // The odd 1001 is raised to the next even number, whereas an odd length in an archive makes
    // decoding fail.
    EXPECT_EQ(channel.fftLength(), 1002u);
}

TEST(ZEVOFFTDataChannelScripting, ACodeOfTheCurrentSettingLeavesTheChannelAlone)
{
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(48000);
    channel.setFftLength(256);
    channel.setAveragingSelection(2);
    const auto x = tsl::test::gaussianNoise(1024, 0.1, 3);
    channel.addData(x.data(), 1024, 1);
    // 1024 samples make four blocks of 256, each counted once. This is an ASSERT because the
    // checks below mean nothing unless the count has left 0.
    ASSERT_EQ(channel.currentAverageCount(), 4u);
    // The same averaging type does not restart the count; another does.
    channel.setAveragingType(ZEVOFFTDataChannel::kAveragingExponential);
    // Exponential is selection 2, already set above, so the four averages must survive.
    EXPECT_EQ(channel.currentAverageCount(), 4u);
    channel.setAveragingType(ZEVOFFTDataChannel::kAveragingLinear);
    // Linear is selection 1, a real change, so averaging starts again from nothing.
    EXPECT_EQ(channel.currentAverageCount(), 0u);
}

} // namespace
