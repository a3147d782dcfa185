// Each data channel class against an archive an earlier build wrote: the
// same channel encodes to the same bytes, and the file decodes to that
// channel and encodes back unchanged.

#include "DualFFTTestSupport.h"
#include "FFTChannelTestSupport.h"
#include "GoldenArchive.h"
#include "SLMTestSupport.h"
#include "SpectrogramTestSupport.h"
#include "TestSignals.h"
#include "ZEVODataChannelTestSupport.h"

#include "KeyedUnarchiver.h"

#include <functional>
#include <memory>

namespace {

// The archives are compared byte for byte, so an element can't keep an identifier that might
// change between runs; "Scope" always gets "GOLD-Scope". The qualified call runs the base class's
// setName even on a class that overrides it, so naming an element here has no side effects from a
// derived class.
void identify(OVRAElement& element, const char* name)
{
    element.OVRAElement::setName(name);
    element.setUniqueID(std::string("GOLD-") + name);
}

// This and the following makers use only constants and fixed seeds, so each call builds the same
// channel. Changing a value, or adding a setter call that alters archived state, makes the kept
// file stop matching and means writing it again.
std::unique_ptr<OVRAElement> timeChannel()
{
    auto c = std::make_unique<ZEVODataChannel>();
    identify(*c, "Scope");
    chantest::configure(*c, 44100, 6, 2048);
    c->setLabel("Scope left");
    c->setChannelUnitLabel("Pa");
    c->setDeviceName("Loopback");
    c->setDeviceUID("loop-1");
    c->setDeviceUnitLabel("V");
    c->setChannelSensitivity(0.25);
    c->setAutoScale(ZEVODataChannel::AutoScaleDecrease);
    c->setVerticalOffsetFromText(-0.5);
    c->setDrawChannel(false);
    std::vector<float> ramp(5000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
    chantest::feed(*c, ramp, {512});
    return c;
}

std::unique_ptr<OVRAElement> fftChannel()
{
    auto c = std::make_unique<ZEVOFFTDataChannel>();
    identify(*c, "Spectrum");
    c->setChannelSampleRate(48000);
    c->setFftLength(1024);
    c->setWindowingSelection(5);
    c->setAveragingSelection(2);
    c->setNumberOfAverages(5);
    c->setOverlapPercentage(25.0f);
    c->setFrequencySpanSelection(1);
    c->setFrequencyWeightingSelection(1);
    c->setGuardbanding(true);
    c->setLevelType(ZEVOFFTDataChannel::LevelPeakToPeak);
    c->setVerticalScaledBSelection(7);
    c->setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    c->setAutoScale(ZEVODataChannel::AutoScaleOff);
    c->setLabel("Mic");
    // Seed 17 makes the noise repeatable, which the averaged spectrum in the archive depends on.
    ffttest::feed(*c, tsl::test::gaussianNoise(12000, 0.3, 17), {480});
    return c;
}

std::unique_ptr<OVRAElement> dualFFTChannel()
{
    constexpr std::uint32_t N = 512;
    auto c = std::make_unique<ZEVODualFFTDataChannel>();
    identify(*c, "Room");
    dualtest::configure(*c, N, 1, 3, 4);
    c->setRefChannelLabel("Ref");
    c->setRefChannelUnitLabel("V");
    c->setRefChannelSensitivity(0.5);
    c->setReferenceTimeDelay(12.0 / dualtest::rate);
    const std::vector<float> x = dualtest::periodicNoise(N, 3, 6);
    dualtest::feed(*c, x, dualtest::circularFIR(x, N, {0.2, 0.7}), {int(N)});
    c->setFunctionIndex(7);
    c->setVerticalOffsetFromText(-33.0);
    c->setWindowRightEdgeIndex(299);
    c->setWindowLeftEdgeIndex(10);
    c->setIRWindowingSelection(4);
    return c;
}

std::unique_ptr<OVRAElement> slmChannel()
{
    auto c = std::make_unique<ZEVOSLMDataChannel>();
    identify(*c, "Meter");
    slmtest::setUpPascalChannel(*c);
    c->setLabel("Mic left");
    c->setDeviceName("Loopback");
    c->setDeviceUID("loop-1");
    c->setDeviceUnitLabel("V");
    c->setChannelDeviceUnits(3);
    c->setTransducerSensitivity(0.05);
    c->setChannelSensitivity(40.0);
    c->setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    c->setTimeWeighting(ZEVOSLMDataChannel::Impulse);
    c->setPercentileValue(10);
    c->setDataBufferLength(512);
    slmtest::feed(*c, tsl::test::sine(1000.0, slmtest::fs, 0.01, 24000), 512);
    return c;
}

std::unique_ptr<OVRAElement> spectrogramChannel()
{
    auto c = std::make_unique<ZEVOSpectrogramDataChannel>();
    identify(*c, "History");
    spectest::configure(*c, 6);
    c->setWindowingSelection(5);
    c->setLevelType(ZEVOFFTDataChannel::LevelRMS);
    c->setDBReference(2e-5f);
    c->setCeilingValue(100.0);
    c->setFloorValue(20.0);
    c->setLabel("Mic");
    ffttest::feed(*c, tsl::test::gaussianNoise(9 * spectest::N, 0.3, 23), {spectest::N});
    // The time scale is changed only after nine blocks have gone into a history configured for 6,
    // so the archive covers a history rescaled while it holds data. Setting it before the feed
    // would test a simpler state.
    c->setTimeScale(spectest::timeScaleFor(5));
    return c;
}

struct Golden {
    const char* file;
    // A function rather than a finished channel: the table below is built during static
    // initialisation, before any SetUp has run, while the channel must be made after the defaults
    // have been switched. It also lets a test build more than one copy.
    std::function<std::unique_ptr<OVRAElement>()> make;
};

// A new channel class needs a maker and an entry here; both tests then run for it.
const Golden kChannels[] = {
    {"model/golden/ZEVODataChannel.archive", timeChannel},
    {"model/golden/ZEVOFFTDataChannel.archive", fftChannel},
    {"model/golden/ZEVODualFFTDataChannel.archive", dualFFTChannel},
    {"model/golden/ZEVOSLMDataChannel.archive", slmChannel},
    {"model/golden/ZEVOSpectrogramDataChannel.archive", spectrogramChannel},
};

class ChannelGoldenArchives : public ::testing::TestWithParam<Golden> {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

} // namespace

TEST_P(ChannelGoldenArchives, TheSameChannelEncodesToTheKeptBytes)
{
    const std::unique_ptr<OVRAElement> channel = GetParam().make();
    golden::expectSameAsFile(GetParam().file, golden::encoded(*channel));
}

TEST_P(ChannelGoldenArchives, TheKeptArchiveDecodesToTheSameChannel)
{
    // When the golden files are being written, the kept file may be missing or out of date, so the
    // bytes come from a channel encoded on the spot.
    const tsl::Data kept = golden::writing() ? golden::encoded(*GetParam().make()) : golden::read(GetParam().file);
    tsl::KeyedUnarchiver unarchiver(kept);
    const auto decoded = unarchiver.decodeOwnedObject<OVRAElement>("root");
    // The assertion ends the test on a null result, before the pointer is used.
    ASSERT_NE(decoded, nullptr);
    const std::unique_ptr<OVRAElement> made = GetParam().make();
    // The fixed identifier makes this comparison possible between two separately built objects.
    // The full contents are then compared with a second file, whose path golden::decodedFile
    // derives from the archive's own.
    EXPECT_EQ(decoded->uniqueID(), made->uniqueID());
    // Every archived value of the decoded object, as the earlier build read it.
    golden::expectSameAsFile(golden::decodedFile(GetParam().file), golden::encoded(*decoded));
}

// The test names come from the file names, and GoogleTest requires them to be unique within a
// suite, so two entries can't share a file.
INSTANTIATE_TEST_SUITE_P(EachClass, ChannelGoldenArchives, ::testing::ValuesIn(kChannels),
                         [](const auto& info) { return golden::testName(info.param.file); });
