// The field tables of the data channel classes: every key written reads
// back, every key read is written, a stored value out of range or of
// another kind leaves the channel's setting as it was, and a capture holds
// every copied setting of its channel.

#include "DualFFTTestSupport.h"
#include "FFTChannelTestSupport.h"
#include "FieldTableChecks.h"
#include "SLMTestSupport.h"
#include "SpectrogramTestSupport.h"
#include "TestSignals.h"
#include "ZEVODataChannelTestSupport.h"

#include "FieldTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <set>

namespace {

// Each test fills a channel with settings away from the defaults, archives it through one field
// table, and decodes the result into a fresh channel to compare. The same table is then tried with
// values the channel must refuse, and in most tests also serves to compare a live channel with its
// capture. SetUp runs before the test body, so the defaults are switched before the first channel
// is constructed; a channel made earlier, such as a static one, would miss that.
class ChannelFields : public ::testing::Test {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

// NaN fails every ordered comparison, so a range check written as "refuse if below zero" would let
// it through. It therefore gets its own entries beside the negative values.
const double notANumber = std::nan("");

// Every field the capture copies holds the channel's value, but for those
// the capture sets itself (named).
template <class Owner>
void expectCopied(const tsl::FieldTable<Owner>& table, const Owner& from, const Owner& to,
                  const std::set<std::string>& setByTheCapture)
{
    // The walk goes over the table itself, so a field added to it later is checked here without a
    // change to the tests. Fields the table doesn't mark as copied pass without any comparison.
    for (const tsl::Field<Owner>& f : table.fields()) {
        // A key in setByTheCapture is left out whatever its copied flag says. Listing a key too
        // many therefore hides a lost setting, so each name needs a matching reason in the capture
        // code.
        if (f.byHand() || !f.written || setByTheCapture.count(f.key))
            continue;
        if (f.copied) {
            // The check is an EXPECT, not an ASSERT, so one run reports every field that differs,
            // each by its key.
            EXPECT_EQ(f.get(to), f.get(from)) << f.key << " is copied";
        }
    }
}

// A time channel with every setting away from its default and a block shown.
std::unique_ptr<ZEVODataChannel> timeChannel()
{
    // Values differ from field to field where they can, for example 0.25 and 4.0 for the two
    // sensitivities, so that two keys swapped in the table show up as a mismatch.
    auto c = std::make_unique<ZEVODataChannel>();
    chantest::configure(*c, 44100, 6, 2048);
    c->setLabel("Scope left");
    c->setChannelUnitLabel("Pa");
    c->setDeviceName("Loopback");
    c->setDeviceUID("loop-1");
    c->setDeviceUnitLabel("V");
    c->setChannelSensitivity(0.25);
    c->setTransducerSensitivity(4.0);
    c->setAutoScale(ZEVODataChannel::AutoScaleDecrease);
    c->setVerticalScaleSelection(9);
    c->setVerticalOffsetFromText(-0.5);
    c->setHorizontalOffset(0.25);
    c->setDrawChannel(false);
    c->setDBReference(0.5f);
    c->setTriggerIndex(2);
    c->setChannelIndex(3);
    std::vector<float> ramp(5000);
    // A sawtooth from -0.5 up to 96/97 - 0.5, about 0.49. Its period of 97 samples doesn't divide
    // 512, so successive blocks start at different phases: sample 512 has 512 % 97 = 27 and the
    // value 27/97 - 0.5, about -0.22. A block restored from the wrong place would not look the
    // same.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
    chantest::feed(*c, ramp, {512});
    // Freezing comes after the feed, so the samples go into a channel that is still running.
    c->setFreezeDisplay(true);
    return c;
}

} // namespace

TEST_F(ChannelFields, TheTimeChannelsLabels)
{
    const auto live = timeChannel();
    // The capture, not the live channel, is the source of the read-back check, because a live
    // channel writes neither the capture date nor the time and those two keys would go untested.
    const auto captured = live->copy();
    const auto& table = ZEVODataChannel::labelFields();
    // Stops the test early if the capture has no date, since the checks below rely on every label
    // key having something to store.
    ASSERT_FALSE(captured->captureDate().empty());
    ZEVODataChannel fresh;
    fieldchecks::expectEveryKeyReadBack(table, *captured, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *captured, {});
    // A live channel writes no capture date or time.
    const tsl::KeyedUnarchiver written(fieldchecks::encodedFields(table, *live));
    EXPECT_FALSE(written.containsKey("ZEVODataCaptureDateKey"));
    EXPECT_FALSE(written.containsKey("ZEVODataCaptureTimeKey"));
    // A key that must be present guards the two checks above it: an archive that came out empty
    // would satisfy them as well.
    EXPECT_EQ(written.decodeString("ZEVODeviceUniqueIDKey"), "loop-1");
}

TEST_F(ChannelFields, TheTimeChannelsState)
{
    const auto filled = timeChannel();
    const auto& table = ZEVODataChannel::stateFields();
    ZEVODataChannel fresh;
    // The receiving channel is default-constructed and never configured, so whatever it holds
    // afterwards came from the archive.
    fieldchecks::expectEveryKeyReadBack(table, *filled, fresh);
    // The block came with the settings.
    EXPECT_EQ(fresh.dataBufferLength(), filled->dataBufferLength());
    // The position of the shown block has to come back with its length; the right samples at
    // another offset would display a different stretch of the signal.
    EXPECT_EQ(fresh.displayBufferOffset(), filled->displayBufferOffset());
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // Most values lie just outside what the channel accepts: autoscale refuses -1 and 4, the
    // vertical scale selection -1 and 28. UINT32_MAX is widened to long long before 1 is added, as
    // the unsigned sum would wrap to 0, an ordinary index. The trigger index is tried with -2
    // rather than -1, because -1 is the value a channel without a trigger holds. Sensitivities
    // refuse zero as well as negative values.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOChannelIndexKey", -1},
                                                     {"ZEVOChannelIndexKey", static_cast<long long>(UINT32_MAX) + 1},
                                                     {"ZEVOMeanKey", notANumber},
                                                     {"ZEVOVarianceKey", -1.0},
                                                     {"ZEVOStandardDeviationKey", -0.5},
                                                     {"ZEVONominalSampleRateKey", -44100.0},
                                                     {"ZEVOChannelPeriodKey", -1.0 / 44100},
                                                     {"ZEVOChannelSensitivityKey", 0.0},
                                                     {"ZEVOChannelSensitivityKey", -2.0},
                                                     {"ZEVOTransducerSensitivityKey", 0.0},
                                                     {"ZEVOAutoscaleKey", -1},
                                                     {"ZEVOAutoscaleKey", 4},
                                                     {"ZEVOVerticalScaleSelectionKey", -1},
                                                     {"ZEVOVerticalScaleSelectionKey", 28},
                                                     {"ZEVOVerticalScaleFactorKey", 2e12},
                                                     {"ZEVOVerticalOffsetKey", -2e12},
                                                     {"ZEVOHorizontalScaleSelectionKey", -1},
                                                     {"ZEVOHorizontalScaleSelectionKey", 14},
                                                     {"ZEVOHorizontalScaleFactorKey", 1e13},
                                                     {"ZEVOHorizontalOffsetKey", notANumber},
                                                     {"ZEVODBReferenceKey", 0.0},
                                                     {"ZEVOTriggerIndexKey", -2}});

    // A capture holds the settings, but joins no trigger and shows its block.
    const auto live = timeChannel();
    // This second channel is built afresh, so the capture is compared with a source that no
    // decoding check has handled.
    const auto captured = live->copy();
    // Only the live flag is excepted, as the capture clears it. The trigger index isn't in the set
    // although it changes from 2 to -1, so marking its field as copied in the table would make
    // this check fail.
    expectCopied(table, *live, *captured, {"ZEVOChannelIsLiveKey"});
    EXPECT_EQ(captured->triggerIndex(), -1);
    EXPECT_FALSE(captured->isLive());
}

TEST_F(ChannelFields, TheFFTChannelsSettings)
{
    // Both channels get the same rate and FFT length from the setters. The spectra compared later
    // then start from equal settings, and a difference points at the table under test.
    const auto make = [] {
        auto c = std::make_unique<ZEVOFFTDataChannel>();
        c->setChannelSampleRate(44100);
        c->setFftLength(2048);
        return c;
    };
    const auto filled = make();
    filled->setWindowingSelection(4);
    filled->setAveragingSelection(1);
    filled->setNumberOfAverages(7);
    // 62.5 has an exact binary form, so it survives a trip between float and double unchanged and
    // can be compared for equality. It also gives a whole number of samples: 62.5 % of 2048 is
    // 1280.
    filled->setOverlapPercentage(62.5f);
    filled->setFrequencySpanSelection(1);
    filled->setAntialiasing(false);
    filled->setFrequencyWeightingSelection(2);
    filled->setGuardbanding(true);
    filled->setSpectralLinesSelection(12);
    filled->setDBMultiplier(10);
    filled->setVerticalScaleType(ZEVOFFTDataChannel::ScaleLogarithmic);
    filled->setVerticalScaledBSelection(9);
    filled->setVerticalScaleLogSelection(3);
    filled->setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    // The settings come before the feed, so the averaged spectrum in the archive was computed
    // under them. The noise has a fixed seed, 31, and repeats from run to run.
    ffttest::feed(*filled, tsl::test::gaussianNoise(20000, 0.2, 31), {441});
    // Without at least one completed average, the spectrum comparison below could pass on two
    // untouched buffers.
    ASSERT_GT(filled->currentAverageCount(), 0u);

    const auto& table = ZEVOFFTDataChannel::fftFields();
    const auto fresh = make();
    fieldchecks::expectEveryKeyReadBack(table, *filled, *fresh);
    // The averaged result has to travel with the settings, since the fresh channel has never been
    // fed a sample.
    EXPECT_EQ(ffttest::spectrum(*fresh), ffttest::spectrum(*filled));
    // No span was ever selected on the fresh channel by hand, so a factor of 2 shows that decoding
    // span selection 1 also updates what depends on it. The overlap length is checked for the same
    // reason: storing the percentage alone isn't enough.
    EXPECT_EQ(fresh->decimationFactor(), 2u);
    EXPECT_EQ(fresh->bufferOverlapLength(), filled->bufferOverlapLength());
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // An overlap of 100 must be refused because the next block would then start where the last one
    // did and the analysis would never advance; 0 averages would leave nothing to average over.
    // Selections are tried at -1, at the first step past their end, or at both, such as -1 and 4
    // for the averaging selection.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOVerticalScaleTypeKey", -1},
                                                     {"ZEVOVerticalScaleTypeKey", 3},
                                                     {"ZEVOVerticalScaledBSelectionKey", 13},
                                                     {"ZEVOVerticalScaleLogSelectionKey", 8},
                                                     {"ZEVOHorizontalScaleTypeKey", 2},
                                                     {"ZEVOChanFreqSpanSelectionKey", -1},
                                                     {"ZEVOChanFreqSpanSelectionKey", 4},
                                                     {"ZEVOSpectralLinesSelectionKey", -1},
                                                     {"ZEVOFrequencyWeightingSelectionKey", 3},
                                                     {"ZEVOValidRateSelectionKey", -1},
                                                     {"ZEVOValidRateSelectionKey", 7},
                                                     {"ZEVOAveragingSelectionKey", -1},
                                                     {"ZEVOAveragingSelectionKey", 4},
                                                     {"ZEVOWindowingSelectionKey", 7},
                                                     {"ZEVONumberOfAveragesKey", 0},
                                                     {"ZEVOAveragesCompletedKey", -1},
                                                     {"ZEVOFrequencyResolutionKey", -21.5},
                                                     {"ZEVOFrequencyResolutionKey", notANumber},
                                                     {"ZEVOOverlapPercentageKey", 100.0},
                                                     {"ZEVOOverlapPercentageKey", -0.5},
                                                     {"ZEVODBMultiplierKey", notANumber}});

    // A count above the number of averages stops at the number.
    tsl::KeyedArchiver archiver;
    // The archive holds this single key, so the limit of 7 applied below is the number of averages
    // the fresh channel took from the first decode. That also shows that keys absent from an
    // archive leave their settings alone.
    archiver.encodeInt64("ZEVOAveragesCompletedKey", 1000);
    // An empty result means the decode reported nothing: a count that is too high is limited, not
    // refused like the values above.
    EXPECT_TRUE(table.decode(tsl::KeyedUnarchiver(archiver.encodedData()), *fresh).empty());
    EXPECT_EQ(fresh->currentAverageCount(), 7u);

    const auto captured = filled->copy();
    // The cast to a reference throws std::bad_cast if copy() returns anything but this class or
    // one derived from it, so a sliced capture fails here too. The same holds for the other casts
    // of captures below.
    expectCopied(table, *filled, dynamic_cast<const ZEVOFFTDataChannel&>(*captured), {});
}

TEST_F(ChannelFields, TheDualFFTChannelsSettings)
{
    constexpr std::uint32_t N = 512;
    const auto make = [] {
        auto c = std::make_unique<ZEVODualFFTDataChannel>();
        dualtest::configure(*c, N, 1, 3, 4);
        return c;
    };
    const auto filled = make();
    filled->setRefChannelLabel("Ref");
    filled->setRefChannelUnitLabel("V");
    filled->setRefChannelSensitivity(0.5);
    filled->setRefTransducerSensitivity(2.0);
    // The delay is set in seconds but chosen as exactly 12 sample periods, so the count read after
    // decoding can be compared with a whole number.
    filled->setReferenceTimeDelay(12.0 / dualtest::rate);
    filled->setSourceSelection(2);
    filled->setReferenceSelection(1);
    filled->setSourceCorrectionSelection(1);
    const std::vector<float> x = dualtest::periodicNoise(N, 3, 6);
    // The second signal is the first one filtered with the coefficients 0.2 and 0.7, so the two
    // inputs are related but not equal, and results stored for one can't pass for those of the
    // other.
    dualtest::feed(*filled, x, dualtest::circularFIR(x, N, {0.2, 0.7}), {int(N)});
    filled->setFunctionIndex(7);
    filled->setVerticalOffsetFromText(-33.0);
    filled->setIRWindowingSelection(4);

    const auto& table = ZEVODualFFTDataChannel::dualFields();
    const auto fresh = make();
    fieldchecks::expectEveryKeyReadBack(table, *filled, *fresh);
    // The delay in samples follows from the decoded time; the fresh channel was never given a
    // delay directly.
    EXPECT_EQ(fresh->referenceDelayInSamples(), 12u);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // The entries themselves are acceptable zeros and only the length is wrong: these lists need
    // 15 entries, the length accepted further down.
    const tsl::Value fourteen(tsl::Array(14, tsl::Value(0)));
    // The opposite case: the length is right, but the entry at index 3 is text. One such entry has
    // to refuse the whole list, not just leave a gap in it.
    tsl::Array withText(15, tsl::Value(1));
    withText[3] = tsl::Value("x");
    // A list of the wrong length must be refused as a whole. Filling the first 14 entries and
    // leaving the last as it was would mix two sets of settings.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVODualRefTimeDelayKey", -0.001},
                                                     {"ZEVODualRefChanSensitivityKey", 0.0},
                                                     {"ZEVODualRefXdcrSensitivityKey", -1.0},
                                                     {"ZEVORefVarianceKey", -1.0},
                                                     {"ZEVORefStandardDeviationKey", -1.0},
                                                     {"ZEVOSourceSelectionKey", -1},
                                                     {"ZEVOSourceCorrectionSelectionKey", -1},
                                                     {"ZEVOReferenceSelectionKey", -1},
                                                     {"ZEVOAutoscaleSelectionsKey", fourteen},
                                                     {"ZEVOVerticalOffsetsKey", tsl::Value(withText)},
                                                     {"ZEVOVerticalScaleTypesKey", fourteen},
                                                     {"ZEVOVerticalScaleSelectionsKey", fourteen},
                                                     {"ZEVOVerticalScaleLogSelectionsKey", fourteen},
                                                     {"ZEVOVerticalScaledBSelectionsKey", fourteen},
                                                     {"ZEVOIRWindowingSelectionKey", -1},
                                                     {"ZEVOIRWindowingSelectionKey", 7}});

    // Steps past a menu are brought to its last; a list of another build
    // may name more than this one has.
    tsl::KeyedArchiver archiver;
    // All 15 entries hold the same number, so the results below don't depend on which function is
    // selected. Out-of-range steps inside a list are limited at both ends, 40 to 27 and -3 to 0,
    // whereas the time channel's single scale selection refuses 28 outright.
    archiver.encodeValue("ZEVOVerticalScaleSelectionsKey", tsl::Value(tsl::Array(15, tsl::Value(40))));
    archiver.encodeValue("ZEVOVerticalScaleTypesKey", tsl::Value(tsl::Array(15, tsl::Value(-3))));
    EXPECT_TRUE(table.decode(tsl::KeyedUnarchiver(archiver.encodedData()), *fresh).empty());
    EXPECT_EQ(fresh->verticalScaleSelection(), 27u);
    EXPECT_EQ(fresh->verticalScaleType(), 0u);

    const auto captured = filled->copy();
    expectCopied(table, *filled, dynamic_cast<const ZEVODualFFTDataChannel&>(*captured),
                 {"ZEVODualChannelNameKey", "ZEVORefStandardDeviationKey"});
}

TEST_F(ChannelFields, TheSoundLevelChannelsSettings)
{
    ZEVOSLMDataChannel live;
    slmtest::setUpPascalChannel(live);
    live.setLabel("Mic left");
    live.setDeviceName("Loopback");
    live.setDeviceUID("loop-1");
    live.setDeviceUnitLabel("V");
    live.setChannelDeviceUnits(3);
    live.setTransducerSensitivity(0.05);
    live.setChannelSensitivity(40.0);
    live.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    live.setTimeWeighting(ZEVOSLMDataChannel::Impulse);
    live.setDataBufferLength(512);
    slmtest::feed(live, tsl::test::sine(1000.0, slmtest::fs, 0.01, 4800), 512);
    // The archive is made from a capture, while the live channel is kept for the comparison at the
    // end of the test.
    const auto filled = live.copy();

    const auto& table = ZEVOSLMDataChannel::slmFields();
    ZEVOSLMDataChannel fresh;
    fieldchecks::expectEveryKeyReadBack(table, *filled, fresh);
    EXPECT_EQ(fresh.histogramSamples(), filled->histogramSamples());
    // The literal 512 is the length set on the live channel. Comparing with the capture instead
    // would miss a length already lost when the capture was made.
    EXPECT_EQ(fresh.inDataBufferLength(), 512u);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOTimeWeightingKey", -1},
                                                     {"ZEVOTimeWeightingKey", 3},
                                                     {"ZEVODeviceUnitsKey", -1},
                                                     {"ZEVONominalSampleRateKey", -48000.0},
                                                     {"ZEVOChannelPeriodKey", notANumber},
                                                     {"ZEVOChannelSensitivityKey", 0.0},
                                                     {"ZEVOTransducerSensitivityKey", -0.05},
                                                     {"ZEVOFrequencyWeightingSelectionKey", 3},
                                                     {"ZEVOValidRateSelectionKey", -1}});
    // Only the name and the live flag may differ, as the capture sets both itself; every other
    // copied field must still match the channel that was fed.
    expectCopied(table, live, *filled, {"ZEVOChannelNameKey", "ZEVOChannelIsLiveKey"});
}

TEST_F(ChannelFields, TheSpectrogramChannelsHistorySettings)
{
    const auto make = [] {
        auto c = std::make_unique<ZEVOSpectrogramDataChannel>();
        spectest::configure(*c, 5);
        return c;
    };
    const auto filled = make();
    filled->setCeilingValue(12.0);
    filled->setFloorValue(-48.0);
    // Seven levels go into a history configured for 5, so the oldest columns are overwritten and
    // the first index moves away from 0.
    spectest::feedLevels(*filled, spectest::ramp(1, 7));
    // With the first index still at 0, a table that dropped it would go unnoticed, because a fresh
    // channel could hold the same value.
    ASSERT_NE(filled->firstSpectrumIndex(), 0);

    const auto& table = ZEVOSpectrogramDataChannel::spectrogramFields();
    const auto fresh = make();
    fieldchecks::expectEveryKeyReadBack(table, *filled, *fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // The column limit and the index limit differ by design: 65537 columns are refused, and so is
    // index 65536, because indices count from 0 and the last of 65536 columns is 65535. HUGE_VAL
    // is infinity, so the floor and ceiling checks need a test for finite values, not only for
    // NaN.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOSpectrogramRowsKey", 0},
                                                     {"ZEVOSpectrogramColumnsKey", 0},
                                                     {"ZEVOSpectrogramColumnsKey", (1 << 16) + 1},
                                                     {"ZEVOSpectrogramSpectraKey", -1},
                                                     {"ZEVOSpectrogramIndexFirstKey", -1},
                                                     {"ZEVOSpectrogramIndexLastKey", 1 << 16},
                                                     {"ZEVOSpectrogramIndexNextKey", -1},
                                                     {"ZEVOSpectrogramIndexPlotKey", -1},
                                                     {"ZEVOSpectrogramPlotSpectraKey", -1},
                                                     {"ZEVOSpectrogramTimeScaleKey", -0.5},
                                                     {"ZEVOSpectrogramTimeScaleKey", notANumber},
                                                     {"ZEVOSpectrogramFloorValueKey", notANumber},
                                                     {"ZEVOSpectrogramCeilingValueKey", HUGE_VAL},
                                                     {"ZEVOSpectrogramTimeIndexMaxKey", -1},
                                                     {"ZEVOSpectrogramTimeIndexMinKey", -1},
                                                     {"ZEVOSpectrumMaxValueIndexKey", -1}});

    // The capture is made from the same table.
    const auto captured = filled->copy();
    // No key is excepted, so any ring index marked as copied must keep its value. A capture that
    // rearranged the wrapped history to start at 0 would need its own entry here.
    expectCopied(table, *filled, dynamic_cast<const ZEVOSpectrogramDataChannel&>(*captured), {});
}
