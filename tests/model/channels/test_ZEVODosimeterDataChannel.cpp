// The noise dose channel against the closed forms of the occupational noise
// rules: dose = 100 · Σ t_i / T_i with T_i = T · 2^((C − L_i) / ER) for each
// level at or above the threshold, TWA = ER / log10 2 · log10(D / 100) + C;
// its independence of the block lengths, its settings, reset, archive,
// capture and exports.

#include "FieldTableChecks.h"
#include "SLMTestSupport.h"
#include "TestSignals.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODosimeterDataChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using slmtest::RecordingWindow;

namespace {

// Levels are fed as constant pressures at a low rate, unweighted, so hours
// of exposure take a moment; the tone test below runs at an audio rate.
constexpr double slowRate = 100.0;
constexpr double sensitivity = 10.0; // Pa per full scale
// At slowRate a block of 600 samples lasts 6 s, so one hour of exposure takes 600 calls of
// addData.
constexpr uint32_t slowBlock = 600;

// All three values are in dB. The exchange rate is the rise in level that halves the permitted
// time, and a level exactly at the threshold still counts. The criterion time is no part of the
// rule here: closedFormDose takes 8 h, the channel's own default.
struct Rule {
    double criterion, exchangeRate, threshold;
};
constexpr Rule osha {90.0, 5.0, 80.0};
constexpr Rule niosh {85.0, 3.0, 0.0};
constexpr Rule equalEnergy90 {90.0, 3.0, 60.0};

struct Exposure {
    double level, hours;
};

// Gives a channel everything expose relies on: the sensitivity and the sample rate must match the
// constants above, or the levels and hours fed would not be the ones named. It does not reset the
// channel, so a dose already counted stays.
void setUpSlowChannel(ZEVODosimeterDataChannel& c, const Rule& rule)
{
    c.setChannelUnitLabel("Pa");
    c.setChannelSensitivity(sensitivity);
    c.setChannelSampleRate(slowRate);
    // The exposures are constant pressures, that is 0 Hz. A-weighting, the channel's default,
    // suppresses that frequency, so the levels would not reach the meter.
    c.setFrequencyWeightingSelection(ZEVOSLMDataChannel::Flat);
    c.setValidSampleRateSelection(0);
    c.setCriterionLevel(rule.criterion);
    // This also recomputes the exchange rate factor, so a factor restored from an archive is lost
    // when this helper runs after the decoding.
    c.setExchangeRate(rule.exchangeRate);
    c.setThreshholdLevel(rule.threshold);
}

// The Slow meter's running sum reads a steady mean square (T/τ)/(1 − e^(−T/τ))
// times too high, which is 0.02 dB at this rate: the pressures are lowered
// by that, so the meter reads the levels named.
const double meterGain = (1.0 / slowRate) / (1.0 - std::exp(-1.0 / slowRate));

// Feeds one steady level for the given hours. Successive calls continue the same measurement,
// which is how the tests build up exposures of several levels.
void expose(ZEVODosimeterDataChannel& c, const Exposure& e)
{
    // Turns dB into a full-scale sample. 90 dB is 2e-5 · 10^4.5 = 0.632 Pa, divided by 10 Pa per
    // full scale gives 0.0632, and the meter correction lowers it by about a quarter of a percent.
    const float x = static_cast<float>(2e-5 * std::pow(10.0, e.level / 20.0) / sensitivity / std::sqrt(meterGain));
    const std::vector<float> block(slowBlock, x);
    // Rounded rather than cut off, because hours such as 10/3600 have no exact binary form and
    // truncation could lose a sample. 8 h gives 2 880 000 samples.
    const auto samples = static_cast<uint64_t>(std::llround(e.hours * 3600.0 * slowRate));
    // The last block is shortened to what remains, so the elapsed time comes out right for lengths
    // that are no multiple of 600: 1000 samples go in as 600 and 400.
    for (uint64_t at = 0; at < samples; at += slowBlock)
        c.addData(block.data(), static_cast<int>(std::min<uint64_t>(slowBlock, samples - at)), 1);
}

// The rule's dose of a list of exposures, in percent.
double closedFormDose(const Rule& rule, const std::vector<Exposure>& exposures)
{
    // Each exposure adds its share of the time permitted at its level. OSHA 95 dB is permitted for
    // 8 · 2^(−5/5) = 4 h, so 2 h add 50 %; 100 dB is permitted for 2 h, so 1 h adds the other 50
    // %.
    double dose = 0.0;
    for (const Exposure& e : exposures)
        if (e.level >= rule.threshold)
            dose += 100.0 * e.hours / (8.0 * std::pow(2.0, (rule.criterion - e.level) / rule.exchangeRate));
    return dose;
}

// The Slow meter needs about a second to reach a new level.
constexpr double settlingShare = 0.0025;

struct DoseCase {
    const char* name;
    Rule rule;
    std::vector<Exposure> exposures;
    double dose;
};

TEST(DosimeterDose, MatchesTheRulesClosedForms)
{
    const std::vector<DoseCase> cases = {
        {"equal energy 90 dB for 8 h", equalEnergy90, {{90, 8}}, 100.0},
        {"equal energy 93 dB for 4 h", equalEnergy90, {{93, 4}}, 100.0},
        {"equal energy 87 dB for 8 h", equalEnergy90, {{87, 8}}, 50.0},
        {"OSHA 95 dB for 2 h then 100 dB for 1 h", osha, {{95, 2}, {100, 1}}, 100.0},
        {"OSHA 95 dB for 4 h", osha, {{95, 4}}, 100.0},
        {"OSHA 100 dB for 2 h", osha, {{100, 2}}, 100.0},
        {"OSHA 85 dB for 16 h", osha, {{85, 16}}, 100.0},
        {"OSHA 90 dB for 4 h then 95 dB for 2 h", osha, {{90, 4}, {95, 2}}, 100.0},
        {"OSHA 79 dB adds nothing", osha, {{79, 8}, {90, 8}, {79, 4}}, 100.0},
        {"NIOSH 85 dB for 8 h", niosh, {{85, 8}}, 100.0},
        {"NIOSH 88 dB for 4 h", niosh, {{88, 4}}, 100.0},
        {"NIOSH 100 dB for 15 min", niosh, {{100, 0.25}}, 100.0},
    };
    for (const DoseCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Checks the table itself first: a dose typed wrongly fails here and is not mistaken for
        // an error of the channel. Being fatal, it also ends the test, so the later cases do not
        // run.
        ASSERT_NEAR(closedFormDose(k.rule, k.exposures), k.dose, 1e-9);
        ZEVODosimeterDataChannel c;
        setUpSlowChannel(c, k.rule);
        for (const Exposure& e : k.exposures)
            expose(c, e);
        EXPECT_NEAR(c.noiseDose(), k.dose, k.dose * settlingShare);
        // At 100 % the logarithm is zero and the average equals the criterion, whatever the real
        // duration: 85 dB for 16 h under the OSHA rule gives 90 dB. At 50 % and 3 dB per doubling
        // it is 90 − 3 = 87 dB.
        EXPECT_NEAR(c.timeWeightedAverage(),
                    k.rule.exchangeRate / std::log10(2.0) * std::log10(k.dose / 100.0) + k.rule.criterion, 0.02);
    }
}

TEST(DosimeterDose, LevelsBelowTheThresholdGiveNoDose)
{
    ZEVODosimeterDataChannel c;
    setUpSlowChannel(c, osha);
    expose(c, {79.0, 8.0});
    // Exact comparisons are right here, since a level under the threshold adds nothing at all, not
    // just a small amount. The average of a zero dose is the logarithm of zero, hence minus
    // infinity, while the elapsed time still counts the full 8 h.
    EXPECT_EQ(c.noiseDose(), 0.0);
    EXPECT_EQ(c.noiseSum(), 0.0);
    EXPECT_EQ(c.timeWeightedAverage(), -std::numeric_limits<double>::infinity());
    EXPECT_NEAR(c.elapsedTime(), 8 * 3600.0, 1e-6);
}

TEST(DosimeterDose, TimeWeightedAverageFollowsTheDose)
{
    struct Twa {
        Rule rule;
        double slope; // dB per decade of dose, as the rules print it
        double tolerance;
    };
    // The printed slopes are rounded: 5 / log10 2 is 16.6096 and 3 / log10 2 is 9.9658. At 800 %
    // the second is off by 0.034 · 0.903 = 0.031 dB, which is why it needs the wider tolerance.
    const Twa rules[] = {{osha, 16.61, 0.01}, {niosh, 10.0, 0.05}};
    for (const Twa& r : rules) {
        for (const double dose : {25.0, 50.0, 100.0, 200.0, 400.0, 800.0}) {
            // The level that gives this dose in 8 hours.
            const double level = r.rule.criterion + r.rule.exchangeRate * std::log2(dose / 100.0);
            SCOPED_TRACE(::testing::Message() << "criterion " << r.rule.criterion << ", " << level << " dB");
            ZEVODosimeterDataChannel c;
            // The threshold is set to 0 so that the low doses count in full. 25 % under the OSHA
            // rule needs 90 − 2 · 5 = 80 dB, right at that rule's own threshold, where a reading
            // slightly low would add nothing.
            setUpSlowChannel(c, {r.rule.criterion, r.rule.exchangeRate, 0.0});
            expose(c, {level, 8.0});
            const double measured = c.noiseDose();
            EXPECT_NEAR(measured, dose, dose * settlingShare);
            EXPECT_NEAR(c.timeWeightedAverage(), r.slope * std::log10(measured / 100.0) + r.rule.criterion,
                        r.tolerance);
            EXPECT_NEAR(c.timeWeightedAverage(), level, 0.01) << "a constant level is its own average";
        }
    }
}

// A 94 dB(A) tone at 1 kHz for ten minutes at 48 kHz, in blocks of one
// length and of random lengths.
double toneDose(const std::vector<uint32_t>& blocks)
{
    constexpr double rate = 48000.0;
    // 94 dB is 1.002 Pa RMS. The root of 2 makes it a peak value of 1.418 Pa, and the final 2.0 is
    // the channel sensitivity set below, giving 0.709 of full scale. The two must change together.
    const double amplitude = 2e-5 * std::pow(10.0, 94.0 / 20.0) * std::sqrt(2.0) / 2.0;
    // Whole periods: the buffer repeats without a seam.
    const std::vector<float> second = tsl::test::sine(1000.0, rate, amplitude, 48000 + 8192);
    ZEVODosimeterDataChannel c;
    c.setChannelUnitLabel("Pa");
    c.setChannelSensitivity(2.0);
    c.setChannelSampleRate(rate);
    c.setValidSampleRateSelection(2);
    const auto total = static_cast<uint64_t>(600 * rate);
    uint64_t fed = 0;
    // The list of lengths is repeated until ten minutes are fed, so it must not be empty and must
    // hold a length above zero.
    for (size_t i = 0; fed < total; ++i) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(blocks[i % blocks.size()], total - fed));
        // The read position wraps each second, but a block may run on past sample 48000; the 8192
        // extra samples are there for that. A block length above 8192 could read beyond the
        // buffer.
        c.addData(second.data() + fed % 48000, static_cast<int>(n), 1);
        fed += n;
    }
    // A non-fatal check, because the fatal macros of GoogleTest cannot be used in a function that
    // returns a value.
    EXPECT_NEAR(c.elapsedTime(), 600.0, 1e-6);
    return c.noiseDose();
}

TEST(DosimeterDose, ToneDoseDoesNotDependOnTheBlockLengths)
{
    // The fixed seed repeats the same lengths in every run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(46);
    std::uniform_int_distribution<uint32_t> length(64, 8192);
    std::vector<uint32_t> randomBlocks(997);
    for (uint32_t& n : randomBlocks)
        n = length(random);
    const double even = toneDose({512});
    const double uneven = toneDose(randomBlocks);
    // toneDose sets no rule, so the defaults apply: criterion 90 dB, 3 dB per doubling, 8 h. Ten
    // minutes are 1/48 of 8 h, and 94 dB counts 2^(4/3) = 2.52 times as much as 90 dB, which gives
    // 5.25 %. At 1 kHz the A-weighting leaves the level practically unchanged.
    const double expected = 100.0 * (600.0 / 28800.0) * std::pow(2.0, 4.0 / 3.0);
    EXPECT_NEAR(uneven, even, even * 0.005);
    EXPECT_NEAR(even, expected, expected * 0.02);
    EXPECT_NEAR(uneven, expected, expected * 0.02);
}

TEST(DosimeterDose, SettingsApplyFromTheNextBlockOn)
{
    ZEVODosimeterDataChannel c;
    setUpSlowChannel(c, equalEnergy90);
    expose(c, {93.0, 4.0}); // 100 %
    const double sum = c.noiseSum();
    c.setExchangeRate(5.0);
    EXPECT_EQ(c.noiseSum(), sum) << "what was counted stays";
    EXPECT_NEAR(c.exchangeRateFactor(), 5.0 / std::log10(2.0), 1e-12);
    expose(c, {93.0, 2.0}); // 2 h of 93 dB at 5 dB per doubling: 25 · 2^(3/5) %
    // Only the second exposure uses the new rate: 2 h at 93 dB add 25 · 1.516 = 37.9 %, for a
    // total of 137.9 %. Recounting the first 4 h with 5 dB per doubling would give a clearly lower
    // total.
    EXPECT_NEAR(c.noiseDose(), 100.0 + 25.0 * std::pow(2.0, 0.6), 0.3);
    // Refused values keep the rule.
    c.setExchangeRate(0.0);
    c.setExchangeRate(std::nan(""));
    c.setCriterionLevel(std::numeric_limits<double>::infinity());
    EXPECT_EQ(c.exchangeRate(), 5.0);
    EXPECT_EQ(c.criterionLevel(), 90.0);
}

TEST(DosimeterDose, ResetClearsTheDoseAndKeepsTheRule)
{
    ZEVODosimeterDataChannel c;
    setUpSlowChannel(c, osha);
    expose(c, {95.0, 1.0});
    // One hour of the permitted four is about 25 %. This makes sure there is a dose to clear, as
    // the zeros expected after the reset would otherwise prove nothing.
    ASSERT_GT(c.noiseDose(), 20.0);
    c.reset();
    EXPECT_EQ(c.noiseDose(), 0.0);
    EXPECT_EQ(c.noiseSum(), 0.0);
    EXPECT_EQ(c.elapsedTime(), 0.0);
    EXPECT_EQ(c.criterionLevel(), 90.0);
    EXPECT_EQ(c.exchangeRate(), 5.0);
    EXPECT_EQ(c.threshholdLevel(), 80.0);
    EXPECT_EQ(c.normalizationTime(), 8.0);
    // Four hours at 95 dB are 100 % on their own; a dose surviving the reset would show as 125 %.
    expose(c, {95.0, 4.0});
    EXPECT_NEAR(c.noiseDose(), 100.0, 100.0 * settlingShare) << "a new measurement, not the old one continued";
}

TEST(DosimeterDose, ANewBlockSizeOrAStartKeepsTheExposure)
{
    ZEVODosimeterDataChannel c;
    setUpSlowChannel(c, equalEnergy90);
    expose(c, {90.0, 4.0});
    c.setDataBufferLength(1024);
    // Unlike reset(), neither a new buffer length nor this call may touch the dose or the elapsed
    // time. If the first 4 h were lost, the final dose would be 50 % instead of 100 %.
    c.resetCurrentBuffer();
    EXPECT_NEAR(c.noiseDose(), 50.0, 50.0 * settlingShare);
    EXPECT_NEAR(c.elapsedTime(), 4 * 3600.0, 1e-6);
    expose(c, {90.0, 4.0});
    EXPECT_NEAR(c.noiseDose(), 100.0, 100.0 * settlingShare);
}

TEST(DosimeterChannel, NewChannelsMeasureAWeightedSlowLevels)
{
    RecordingWindow window;
    const ZEVODosimeterDataChannel withWindow(&window);
    const ZEVODosimeterDataChannel alone;
    // Both ways of constructing a channel must lead to the same defaults. Other tests here lean on
    // them, such as the tone test for its rule and weighting and the export tests for the
    // weighting.
    for (const ZEVODosimeterDataChannel* c : {&withWindow, &alone}) {
        EXPECT_EQ(c->frequencyWeightingSelection(), ZEVOSLMDataChannel::AWeighting);
        EXPECT_EQ(c->getTimeWeighting(), ZEVOSLMDataChannel::Slow);
        EXPECT_EQ(c->validSampleRateSelection(), 1u);
        EXPECT_EQ(c->dBReference(), slmtest::pascalRef);
        EXPECT_EQ(c->criterionLevel(), 90.0);
        EXPECT_EQ(c->threshholdLevel(), 60.0);
        EXPECT_EQ(c->exchangeRate(), 3.0);
        EXPECT_DOUBLE_EQ(c->exchangeRateFactor(), 9.965784284662087);
        EXPECT_EQ(c->normalizationTime(), 8.0);
        EXPECT_EQ(c->noiseDose(), 0.0);
    }
    EXPECT_EQ(withWindow.viewController(), &window);
}

TEST(DosimeterChannel, ReportsToItsWindowEveryTenthOfASecond)
{
    RecordingWindow window;
    ZEVODosimeterDataChannel c(&window);
    setUpSlowChannel(c, equalEnergy90);
    // The 1000 samples arrive as two blocks, and two reports are expected: a block that spans many
    // tenths of a second still causes only one.
    expose(c, {90.0, 10.0 / 3600.0}); // 10 s in 6 s blocks
    EXPECT_EQ(window.updates, 2);
    EXPECT_EQ(window.lastUpdated, &c);
}

// ---- fields, capture, archive

std::unique_ptr<ZEVODosimeterDataChannel> measured()
{
    auto c = std::make_unique<ZEVODosimeterDataChannel>();
    // Criterion, exchange rate and threshold all differ from the defaults 90, 3 and 60, so a value
    // that is not carried over shows up. 89 dB is one exchange rate above the criterion, permitted
    // for 4 h, so the 2 h below give about 50 %.
    setUpSlowChannel(*c, {85.0, 4.0, 70.0});
    c->setLabel("Worker");
    expose(*c, {89.0, 2.0});
    return c;
}

TEST(DosimeterChannel, FieldTable)
{
    const auto filled = measured();
    const auto& table = ZEVODosimeterDataChannel::doseFields();
    ZEVODosimeterDataChannel fresh;
    fieldchecks::expectEveryKeyReadBack(table, *filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Levels may be negative, so only values that are not finite are tried for the criterion.
    // Rate, factor and time must be above zero. For the average only NaN is tried, since minus
    // infinity is its regular value for a zero dose.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVONoiseDoseKey", -1.0},
                                                     {"ZEVONoiseDoseKey", nan},
                                                     {"ZEVONoiseDoseKey", inf},
                                                     {"ZEVOCriterionLevelKey", nan},
                                                     {"ZEVOCriterionLevelKey", -inf},
                                                     {"ZEVOThresholdLevelKey", nan},
                                                     {"ZEVOExchangeRateKey", 0.0},
                                                     {"ZEVOExchangeRateKey", -3.0},
                                                     {"ZEVOExchangeRateFactorKey", 0.0},
                                                     {"ZEVOExchangeRateFactorKey", inf},
                                                     {"ZEVONormalizationTimeKey", 0.0},
                                                     {"ZEVONormalizationTimeKey", -8.0},
                                                     {"ZEVOTimeWeightedAvgKey", nan},
                                                     {"ZEVONoiseSumKey", -1.0},
                                                     {"ZEVONoiseSumKey", nan}});
}

std::unique_ptr<ZEVODosimeterDataChannel> roundTrip(const ZEVODosimeterDataChannel& c)
{
    tsl::KeyedArchiver a;
    a.encodeObject("root", &c);
    tsl::KeyedUnarchiver u(a.encodedData());
    // Decoded through the base class, so callers get a non-null result only if the archive brought
    // back an actual dosimeter channel; they check this before using it.
    auto back = u.decodeOwnedObject<ZEVOSLMDataChannel>("root");
    return std::unique_ptr<ZEVODosimeterDataChannel>(dynamic_cast<ZEVODosimeterDataChannel*>(back.release()));
}

TEST(DosimeterChannel, CaptureAndArchiveKeepTheDoseAndTheRule)
{
    const auto live = measured();
    const auto capture = live->copy();
    const auto* copied = dynamic_cast<const ZEVODosimeterDataChannel*>(capture.get());
    ASSERT_NE(copied, nullptr);
    const auto back = roundTrip(*copied);
    ASSERT_NE(back, nullptr);
    for (const ZEVODosimeterDataChannel* c :
         std::initializer_list<const ZEVODosimeterDataChannel*> {copied, back.get()}) {
        // A capture is not live, and archiving it must not make it live again. The measured values
        // are compared exactly, because they are to be carried over and not worked out anew.
        EXPECT_FALSE(c->isLive());
        EXPECT_EQ(c->noiseDose(), live->noiseDose());
        EXPECT_EQ(c->noiseSum(), live->noiseSum());
        EXPECT_EQ(c->timeWeightedAverage(), live->timeWeightedAverage());
        EXPECT_EQ(c->criterionLevel(), 85.0);
        EXPECT_EQ(c->threshholdLevel(), 70.0);
        EXPECT_EQ(c->exchangeRate(), 4.0);
        EXPECT_EQ(c->exchangeRateFactor(), live->exchangeRateFactor());
        EXPECT_EQ(c->elapsedTime(), live->elapsedTime());
    }
}

TEST(DosimeterChannel, ARestoredLiveChannelContinuesItsDose)
{
    ZEVODosimeterDataChannel c;
    setUpSlowChannel(c, equalEnergy90);
    c.setDataBufferLength(slowBlock);
    expose(c, {90.0, 4.0});
    const auto back = roundTrip(c);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isLive());
    EXPECT_EQ(back->noiseDose(), c.noiseDose());
    // No setup is repeated on the restored channel. Reaching 100 % after another 4 h therefore
    // also depends on the sample rate, sensitivity, weighting and rule having come through the
    // archive.
    expose(*back, {90.0, 4.0});
    EXPECT_NEAR(back->noiseDose(), 100.0, 100.0 * settlingShare);
    EXPECT_NEAR(back->elapsedTime(), 8 * 3600.0, 1e-6);
}

TEST(DosimeterChannel, ARestoredFactorIsKeptAsStored)
{
    // An archive whose factor does not match its exchange rate measures on
    // with the factor it was measuring with.
    tsl::KeyedArchiver a;
    a.encodeDouble("ZEVOExchangeRateKey", 3.0);
    a.encodeDouble("ZEVOExchangeRateFactorKey", 10.0);
    a.encodeDouble("ZEVONormalizationTimeKey", 4.0);
    a.encodeDouble("ZEVONoiseDoseKey", 50.0);
    const tsl::KeyedUnarchiver u(a.encodedData());
    ZEVODosimeterDataChannel c;
    EXPECT_TRUE(ZEVODosimeterDataChannel::doseFields().decode(u, c).empty());
    EXPECT_EQ(c.exchangeRate(), 3.0);
    EXPECT_EQ(c.exchangeRateFactor(), 10.0);
    // 50 % of 4 h is 2 h of exposure; 2 h more at the criterion doubles it.
    setUpSlowChannel(c, {90.0, 3.0, 60.0});
    // The setup above has replaced the factor 10 by the one matching 3 dB, about 9.966, so the
    // archive is read a second time to put its own values back.
    ZEVODosimeterDataChannel::doseFields().decode(u, c);
    // At the criterion level the permitted time is the whole normalization time, whatever the
    // factor. With the restored 4 h these 2 h add 50 %; with the default 8 h they would add only
    // 25 %.
    expose(c, {90.0, 2.0});
    EXPECT_NEAR(c.noiseDose(), 100.0, 100.0 * settlingShare);
}

// ---- exports

ZEVOExportContext fixedContext()
{
    return {"Created by Tessaline, version 1.0 (rev. 7), on Monday, January 05, 2026 at 10:00:00 AM.\n", "Hall Test"};
}

void exportFixture(ZEVODosimeterDataChannel& c)
{
    c.setChannelUnitLabel("Pa");
    c.setChannelSensitivity(1.0);
    c.setChannelSampleRate(48000.0);
    c.setValidSampleRateSelection(2);
    c.setLabel("Mic");
    c.setDeviceName("Loopback");
    c.setDeviceUnitLabel("V");
    c.setTransducerSensitivity(0.05);
    c.setCriterionLevel(85.0);
    c.setExchangeRate(3.0);
    c.setThreshholdLevel(80.0);
    // Dose and average are set directly and no samples are fed, so the exports show an elapsed
    // time of zero. The three decimals tell the two exports apart: the structure keeps 123.456,
    // the text report rounds to 123.46.
    c.setNoiseDose(123.456);
    c.setTimeWeightedAverage(85.9);
}

TEST(DosimeterChannelExport, MatStructure)
{
    RecordingWindow window;
    ZEVODosimeterDataChannel c(&window);
    exportFixture(c);
    const ZEVOExportStructure s = c.matFileStructure(fixedContext());
    const std::vector<std::string> names = {"ProjectName",        "ModuleType",     "ModuleName",     "DeviceName",
                                            "DeviceUniqueID",     "ChannelLabel",   "Units",          "Sensitivity",
                                            "FrequencyWeighting", "SampleRate",     "SamplePeriod",   "dBReference",
                                            "ElapsedTime",        "CriterionLevel", "ThresholdLevel", "ExchangeRate"};
    // Fatal, because the loop and the checks by fixed index below would read past the end of a
    // shorter list.
    ASSERT_EQ(s.parameters.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(s.parameters[i].name, names[i]);
    EXPECT_EQ(s.parameters[1].characters, "Sound Level Meter");
    EXPECT_EQ(s.parameters[8].characters, "A");
    EXPECT_EQ(s.parameters[13].numbers, std::vector<double> {85.0});
    EXPECT_EQ(s.parameters[14].numbers, std::vector<double> {80.0});
    EXPECT_EQ(s.parameters[15].numbers, std::vector<double> {3.0});
    ASSERT_EQ(s.data.size(), 2u);
    EXPECT_EQ(s.data[0].name, "NoiseDose");
    EXPECT_EQ(s.data[0].kind, ZEVOExportField::Kind::Double);
    EXPECT_EQ(s.data[0].numbers, std::vector<double> {123.456});
    EXPECT_EQ(s.data[1].name, "TimeWeightedAverage");
    EXPECT_EQ(s.data[1].numbers, std::vector<double> {85.9});

    // A channel outside a window names no tool.
    ZEVODosimeterDataChannel alone;
    exportFixture(alone);
    const ZEVOExportStructure t = alone.matFileStructure(fixedContext());
    // Only ModuleType and ModuleName drop out, leaving 14 fields. The later ones move up by two,
    // so the fixed indices used above do not fit this structure.
    EXPECT_EQ(t.parameters.size(), names.size() - 2);
    for (const ZEVOExportField& f : t.parameters)
        EXPECT_EQ(f.name.rfind("Module", 0), std::string::npos) << f.name;
}

TEST(DosimeterChannelExport, TextReport)
{
    RecordingWindow window;
    ZEVODosimeterDataChannel c(&window);
    exportFixture(c);
    c.setDeviceUID("loop-1");
    // The odd last digits belong to the expected text: 0.05, 1/48000 and 2e-5 are shown as their
    // nearest single-precision values. Holding one of them in double precision would change the
    // report, for example to 50.00000000 mV/Pa.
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
        "Frequency Weighting:\tA\n"
        "Sample Rate:\t48.00000000 kHz\n"
        "Sample Period:\t20.83333311 \xc2\xb5s\n"
        "dB Reference:\t19.99999949 \xc2\xb5Pa\n"
        "\n"
        "Elapsed Time:\t 0h  0m 0.00s\n"
        "\n"
        "Criterion Level:\t85.00 dB\n"
        "Threshold Level:\t80.00 dB\n"
        "Exchange Rate:\t3.00 dB\n"
        "\n"
        "Noise Dose:\t123.46 %\n"
        "Time Weighted Average (TWA):\t85.90 dB\n";
    EXPECT_EQ(c.textFileContents(fixedContext()), expected);

    ZEVODosimeterDataChannel alone;
    exportFixture(alone);
    const std::string text = alone.textFileContents(fixedContext());
    EXPECT_EQ(text.find("Module"), std::string::npos);
    // Without a window the blank line after the module lines goes as well, so the device follows
    // the project name directly.
    EXPECT_NE(text.find("Project Name:\tHall Test\nDevice:\tLoopback\n"), std::string::npos);
}

} // namespace
