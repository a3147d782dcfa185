// The octave-band channel's bank: configuration, the waiting buffer, the
// decimations each band gets, reset, forwarding, capture, archive (with
// damaged banks), the bandwidth script property and the export's data side.

#include "OctaveTestSupport.h"
#include "TestSignals.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace octavetest;

namespace {

// Drives a ZEVOOctaveDataChannel with seeded noise or a sine and compares its band count, waiting
// samples, band levels and stored or exported forms with known values. A typical test constructs
// the channel, calls configure to build its bank, feeds blocks, then reads the bands by index.
// Samples reach the broadband levels at once but reach the bands only when enough are waiting for
// a run, so the expected numbers depend on block sizes as well as totals. The fixed seeds make
// input repeatable, which lets several tests demand exactly equal levels.
std::vector<float> noise(size_t n, uint32_t seed = 5) { return tsl::test::gaussianNoise<float>(n, 0.2f, seed); }

// Flattens the bank to four consecutive values per band, so one vector comparison covers each
// level and also fails when the band counts differ. Callers compare with EXPECT_EQ, which
// tolerates no rounding difference.
std::vector<float> bandLevels(const ZEVOOctaveDataChannel& c)
{
    std::vector<float> levels;
    for (uint32_t b = 0; b < c.numberOfBands(); ++b) {
        levels.push_back(c.soundLevelAtIndex(b));
        levels.push_back(c.equivalentSoundLevelAtIndex(b));
        levels.push_back(c.soundLevelPeakAtIndex(b));
        levels.push_back(c.soundLevelMaxAtIndex(b));
    }
    return levels;
}

TEST(OctaveDataChannel, BandSetFollowsBandwidthAndTheExtendedFlagAtTheNextRebuild)
{
    ZEVOOctaveDataChannel c;
    // A new channel has no bands until configure builds them.
    EXPECT_EQ(c.numberOfBands(), 0u);
    EXPECT_EQ(c.validSampleRateSelection(), 2u);
    configure(c, 0, false);
    EXPECT_EQ(c.numberOfBands(), 10u);
    c.setComputeExtendedLowFrequencies(true);
    // The flag alone leaves the existing bank in place; the five extra low octaves appear only
    // after configureBandPassFilters.
    EXPECT_EQ(c.numberOfBands(), 10u);
    c.configureBandPassFilters();
    EXPECT_EQ(c.numberOfBands(), 15u);
    c.setBandwidth(1);
    // setBandwidth rebuilds by itself and picks up the flag set earlier: 45 bands, not the 31 of
    // the normal third-octave set.
    EXPECT_EQ(c.numberOfBands(), 45u);
    // Values of 2 and above are octaves.
    c.setBandwidth(5);
    EXPECT_EQ(c.bandwidth(), 0u);
    EXPECT_EQ(c.numberOfBands(), 15u);
    EXPECT_EQ(c.centreFrequencies().size(), 15u);
}

TEST(OctaveDataChannel, WaitingBufferRunsTheBankFrom4096Samples)
{
    struct Case {
        std::vector<uint32_t> blocks;
        uint32_t waiting;
        // Samples the full-rate top band has measured.
        uint32_t measured;
    };
    // A run takes everything waiting, not just 4096 samples: one block of 5000 leaves nothing. A
    // block of 10000 has 8192 measured and 1808 left, which is below the threshold. The pair 4095
    // and 1 shows that exactly 4096 is enough.
    const Case cases[] = {
        {{3000}, 3000, 0}, {{5000}, 0, 5000}, {{10000}, 1808, 8192}, {{3000, 3000}, 0, 6000}, {{4095, 1}, 0, 4096},
    };
    for (const Case& k : cases) {
        ZEVOOctaveDataChannel c;
        configure(c, 0, true, {48000.0, 2}, 16384);
        uint32_t total = 0;
        for (uint32_t n : k.blocks) {
            // Seeding with the running total gives each block of a case its own noise.
            const auto x = noise(n, total + 1);
            c.addData(x.data(), static_cast<int>(n), 1);
            total += n;
        }
        EXPECT_EQ(c.unprocessedDataSamples(), k.waiting) << "after " << total;
        // Band 14 is the last of the 15 extended octaves. It runs undecimated, so its elapsed time
        // counts input samples directly.
        const auto top = c.bandReadings(14);
        ASSERT_TRUE(top);
        EXPECT_NEAR(top->elapsedTime, k.measured / 48000.0, 1e-12) << "after " << total;
        // The broadband levels advance with every block at once.
        EXPECT_NEAR(c.elapsedTime(), total / 48000.0, 1e-12);
    }
}

TEST(OctaveDataChannel, EveryBandGetsTheDecimationsOfItsPlan)
{
    // One run over 8192 samples: a band decimated D times receives 8192 / D
    // samples at fs / D, which is 8192 / fs seconds only when the chain
    // applied exactly the plan's factor.
    for (const Rate& rate : rates)
        for (uint32_t width : {0u, 1u})
            for (bool extended : {false, true}) {
                ZEVOOctaveDataChannel c;
                configure(c, width, extended, rate, 8192);
                const auto x = noise(8192);
                c.addData(x.data(), 8192, 1);
                // The plan depends on the rate's family as well as the band set, so the expected
                // decimation is looked up for each rate.
                const auto family = ZEVOOctaveBandPlan::family(rate.selection);
                for (uint32_t b = 0; b < c.numberOfBands(); ++b) {
                    const auto plan = ZEVOOctaveBandPlan::band(width, extended, family, b);
                    EXPECT_DOUBLE_EQ(c.bandSampleRate(b), rate.fs / plan.decimation);
                    const auto r = c.bandReadings(b);
                    ASSERT_TRUE(r);
                    // With a decimation of 4 at 48000 Hz, for example, 2048 samples at 12000 Hz
                    // make 0.1707 s, the same as 8192 at 48000 Hz. One halving too many or too few
                    // would double or halve the time.
                    EXPECT_NEAR(r->elapsedTime, 8192.0 / rate.fs, 1e-9)
                        << rate.fs << " Hz, bandwidth " << width << ", extended " << extended << ", band " << b;
                }
            }
}

TEST(OctaveDataChannel, IndexesBeyondTheBandsAnswerZero)
{
    ZEVOOctaveDataChannel c;
    configure(c, 1, false);
    const auto x = noise(5000);
    c.addData(x.data(), 5000, 1);
    // 31 is the first index past the normal third-octave set, and 45 is the first past the
    // extended one.
    for (uint32_t band : {31u, 45u, 1000u}) {
        EXPECT_EQ(c.soundLevelAtIndex(band), 0.0f);
        EXPECT_EQ(c.soundLevelMaxAtIndex(band), 0.0f);
        EXPECT_EQ(c.soundLevelPeakAtIndex(band), 0.0f);
        EXPECT_EQ(c.equivalentSoundLevelAtIndex(band), 0.0f);
        EXPECT_EQ(c.percentileLevelAtIndex(band, 10), 0.0);
        EXPECT_FALSE(c.bandReadings(band));
    }
    // The last valid band reads non-zero, so the zeros above come from the index check and not
    // from a bank that has yet to run.
    EXPECT_NE(c.soundLevelAtIndex(30), 0.0f);
}

TEST(OctaveDataChannel, ResetGivesWhatAFreshChannelGives)
{
    const auto before = noise(20000, 3);
    const auto x = noise(12000, 9);
    ZEVOOctaveDataChannel used, fresh;
    configure(used, 1, true, {96000.0, 4}, 4096);
    configure(fresh, 1, true, {96000.0, 4}, 4096);
    // Only this channel gets the earlier signal, in blocks of another size, so that reset has
    // filter and level state to clear.
    slmtest::feed(used, before, 1000);
    used.reset();
    EXPECT_EQ(used.unprocessedDataSamples(), 0u);
    slmtest::feed(used, x, 4096);
    // Both channels need the same blocks here, because block boundaries decide where the bank's
    // runs begin and end.
    slmtest::feed(fresh, x, 4096);
    // Exact equality is intended: any filter memory or average surviving reset would shift a
    // level.
    EXPECT_EQ(bandLevels(used), bandLevels(fresh));
    EXPECT_EQ(used.equivalentSoundLevel(), fresh.equivalentSoundLevel());
}

TEST(OctaveDataChannel, SettersReachTheBands)
{
    const auto x = tsl::test::sine(1000.0, 48000.0, 0.1, 48000);
    ZEVOOctaveDataChannel plain, scaled;
    configure(plain, 0, false);
    configure(scaled, 0, false);
    scaled.setChannelSensitivity(10.0);
    scaled.setTimeWeighting(ZEVOSLMDataChannel::Slow);
    scaled.setLabel("Mic");
    slmtest::feed(plain, x, 4096);
    slmtest::feed(scaled, x, 4096);
    // 1000 Hz is band 5 of the normal octaves; sensitivity 10 is +20 dB.
    EXPECT_NEAR(scaled.equivalentSoundLevelAtIndex(5) - plain.equivalentSoundLevelAtIndex(5), 20.0, 1e-3);
    scaled.configureBandPassFilters();
    // This reads the channel's own setting; the level check below is what shows that the rebuilt
    // bands received the sensitivity.
    EXPECT_EQ(scaled.getTimeWeighting(), ZEVOSLMDataChannel::Slow);
    // The rebuilt bank keeps the forwarded settings.
    slmtest::feed(scaled, x, 4096);
    // The plain channel is neither rebuilt nor fed again, so its level from the first pass remains
    // the reference.
    EXPECT_NEAR(scaled.equivalentSoundLevelAtIndex(5) - plain.equivalentSoundLevelAtIndex(5), 20.0, 0.05);
}

TEST(OctaveDataChannel, WindowHearsOfEachTenthOfASecondThroughTheBank)
{
    slmtest::RecordingWindow window;
    ZEVOOctaveDataChannel c(&window);
    configure(c, 0, false, {48000.0, 2}, 512);
    const auto x = noise(48000);
    // Eight blocks of 512 make a run, and 11 runs use 45056 of the 48000 samples, leaving too few
    // for a twelfth. One run's 4096 samples fall short of 4800 while two give 8192, so notices
    // come at runs 2, 4, 6, 8 and 10.
    slmtest::feed(c, x, 512);
    // The bank runs every 4096 samples (11 runs); 4800 samples are due for
    // each notice, so every second run tells the window.
    EXPECT_EQ(window.updates, 5);
    // The window must be told of the octave channel itself, not of one of the band channels inside
    // it.
    EXPECT_EQ(window.lastUpdated, &c);
}

TEST(OctaveDataChannel, CaptureIsADeepFrozenCopy)
{
    slmtest::RecordingWindow window;
    ZEVOOctaveDataChannel c(&window);
    configure(c, 1, false);
    slmtest::feed(c, noise(20000), 4096);
    auto capture = c.copy();
    // copy returns the base type, so the cast also proves that the capture kept its class. The
    // pointer is borrowed and valid only while capture lives.
    auto* octave = dynamic_cast<ZEVOOctaveDataChannel*>(capture.get());
    ASSERT_NE(octave, nullptr);
    EXPECT_FALSE(octave->isLive());
    EXPECT_EQ(octave->numberOfBands(), 31u);
    EXPECT_EQ(octave->bandwidth(), 1u);
    const auto levels = bandLevels(c);
    EXPECT_EQ(bandLevels(*octave), levels);
    // Different noise moves the live levels; a capture sharing any band with the source would move
    // too.
    slmtest::feed(c, noise(20000, 8), 4096);
    EXPECT_EQ(bandLevels(*octave), levels);
}

// Encodes the object under one key and decodes it through the base channel type. The class built
// is chosen by the archived class name, not by the type of the object passed in, which is how a
// DamagedBank comes back as a real octave channel.
std::unique_ptr<ZEVOSLMDataChannel> roundTrip(const tsl::Archivable& object)
{
    tsl::KeyedArchiver a;
    a.encodeObject("root", &object);
    tsl::KeyedUnarchiver u(a.encodedData());
    return u.decodeOwnedObject<ZEVOSLMDataChannel>("root");
}

TEST(OctaveDataChannel, ArchiveRestoresTheBankAsStored)
{
    ZEVOOctaveDataChannel c;
    configure(c, 1, true, {96000.0, 4});
    slmtest::feed(c, noise(30000), 4096);
    auto decoded = roundTrip(c);
    auto* octave = dynamic_cast<ZEVOOctaveDataChannel*>(decoded.get());
    ASSERT_NE(octave, nullptr);
    EXPECT_EQ(octave->bandwidth(), 1u);
    EXPECT_TRUE(octave->computeExtendedLowFrequencies());
    EXPECT_EQ(octave->numberOfBands(), 45u);
    // Samples still waiting are not carried over: seven runs take 28672 of the 30000 fed, and the
    // decoded channel starts with an empty buffer whatever the original held.
    EXPECT_EQ(octave->unprocessedDataSamples(), 0u);
    // Nothing is fed after decoding, so these levels can come only from the stored bands.
    EXPECT_EQ(bandLevels(*octave), bandLevels(c));
    for (uint32_t b = 0; b < 45; ++b)
        EXPECT_DOUBLE_EQ(octave->bandSampleRate(b), c.bandSampleRate(b));
}

// The channel's keys as a damaged archive may hold them: a bandwidth, the
// extended flag and band lists of any length and kind.
class DamagedBank : public tsl::Archivable {
public:
    // Borrowing the channel's archive name makes the unarchiver build the real class from these
    // keys. It must match the name under which that class is archived.
    std::string archiveClassName() const override { return "ZEVOOctaveDataChannel"; }
    void encode(tsl::KeyedArchiver& a) const override
    {
        // No test code configures the decoded channel, so the archive itself has to supply the
        // sample rate.
        a.encodeDouble("ZEVONominalSampleRateKey", 48000.0);
        a.encodeInt32("ZEVOOctaveBandwidthKey", bandwidth);
        a.encodeBool("ZEVOExtLowFrequenciesKey", extended);
        a.encodeObjectArray("ZEVOBandpassFilterArrayKey", filters);
        a.encodeObjectArray("ZEVOSLMDataChannelsKey", bands);
    }
    // Left empty because this type is only written; reading is done by the class it names.
    void decode(tsl::KeyedUnarchiver&) override {}

    int32_t bandwidth = 1;
    bool extended = false;
    std::vector<std::unique_ptr<ZEVOOctaveBandFilter>> filters;
    std::vector<std::unique_ptr<ZEVOSLMDataChannel>> bands;
};

// Sets the list lengths and the filters' own bandwidth independently of the stored settings, so
// the parts can contradict each other. The result holds unique_ptr lists and can be moved but not
// copied.
DamagedBank damaged(int32_t bandwidth, bool extended, uint32_t filters, uint32_t bands, uint32_t filterWidth)
{
    DamagedBank d;
    d.bandwidth = bandwidth;
    d.extended = extended;
    for (uint32_t i = 0; i < filters; ++i) {
        d.filters.push_back(std::make_unique<ZEVOOctaveBandFilter>());
        d.filters.back()->setBandwidth(filterWidth);
    }
    for (uint32_t i = 0; i < bands; ++i)
        d.bands.push_back(std::make_unique<ZEVOSLMDataChannel>());
    return d;
}

TEST(OctaveDataChannel, DamagedBanksAreRebuiltFromTheSettings)
{
    struct Case {
        const char* what;
        DamagedBank bank;
        uint32_t expectedBands;
    };
    // The expected count follows the stored bandwidth and flag, not the lists. Ten matching octave
    // filters with the extended flag set still give 15 bands, and bandwidth 7 counts as octaves
    // and gives 10 although both lists hold 31.
    Case cases[] = {
        {"lists of 10 and 31", damaged(1, false, 10, 31, 1), 31},
        {"60 filters", damaged(0, false, 60, 60, 0), 10},
        {"octave filters in a third-octave bank", damaged(1, false, 31, 31, 0), 31},
        {"a whole bank of another set", damaged(0, true, 10, 10, 0), 15},
        {"bandwidth out of range", damaged(7, false, 31, 31, 1), 10},
        {"no bank", damaged(1, true, 0, 0, 1), 45},
    };
    for (Case& k : cases) {
        auto decoded = roundTrip(k.bank);
        auto* c = dynamic_cast<ZEVOOctaveDataChannel*>(decoded.get());
        ASSERT_NE(c, nullptr) << k.what;
        EXPECT_EQ(c->numberOfBands(), k.expectedBands) << k.what;
        // The rebuilt bank measures.
        const auto x = noise(5000);
        c->addData(x.data(), 5000, 1);
        EXPECT_TRUE(c->bandReadings(k.expectedBands - 1)) << k.what;
        // The index just past the rebuilt bank must answer zero, so no leftover entry from a
        // longer stored list is reachable.
        EXPECT_EQ(c->soundLevelAtIndex(k.expectedBands), 0.0f) << k.what;
    }
}

TEST(OctaveDataChannel, BandwidthScriptProperty)
{
    ZEVOOctaveDataChannel c;
    configure(c, 0, false);
    EXPECT_EQ(c.octaveBandwidth(), ZEVOOctaveDataChannel::kOctaveBandwidthOctave);
    {
        tsl::ScriptCommand command("set");
        // While this object lives, the command is the one being executed, so the setter can report
        // an error to it without being handed it. The inner scopes keep the two commands apart.
        tsl::ScriptCommand::Execution running(command);
        c.setOctaveBandwidth(ZEVOOctaveDataChannel::kOctaveBandwidthThird);
        EXPECT_EQ(command.errorNumber(), 0);
        EXPECT_EQ(c.numberOfBands(), 31u);
        EXPECT_EQ(c.octaveBandwidth(), ZEVOOctaveDataChannel::kOctaveBandwidthThird);
        // The current value changes nothing: the bank keeps its state.
        slmtest::feed(c, noise(5000), 5000);
        c.setOctaveBandwidth(ZEVOOctaveDataChannel::kOctaveBandwidthThird);
        // A rebuild would have replaced band 30 with a fresh one that has no data.
        EXPECT_TRUE(c.bandReadings(30)->dataAvailable);
        EXPECT_EQ(command.errorNumber(), 0);
    }
    {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        c.setOctaveBandwidth(0x46725741); // 'FrWA'
        EXPECT_EQ(command.errorNumber(), -1708);
        EXPECT_EQ(command.errorString(), "Invalid value for octave bandwidth.");
        // The refused value leaves the third-octave setting from the first command in place.
        EXPECT_EQ(c.bandwidth(), 1u);
    }
}

TEST(OctaveDataChannel, ExportHoldsTheBroadbandAndEveryBand)
{
    slmtest::RecordingWindow window;
    ZEVOOctaveDataChannel c(&window);
    configure(c, 0, false);
    c.setTimeWeighting(ZEVOSLMDataChannel::Impulse);
    slmtest::feed(c, tsl::test::sine(1000.0, 48000.0, 0.1, 24000), 4096);
    ZEVOExportContext context {"Created by test.\n", "Project"};

    const ZEVOExportStructure s = c.matFileStructure(context);
    // Returns an iterator into the vector passed in, or its end when the name is absent, so a
    // result must be checked before use and two results from one vector can be subtracted.
    const auto find = [](const std::vector<ZEVOExportField>& fields, const std::string& name) {
        return std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; });
    };
    ASSERT_NE(find(s.parameters, "FilterBandwidth"), s.parameters.end());
    EXPECT_EQ(find(s.parameters, "FilterBandwidth")->characters, "Octave");
    EXPECT_EQ(find(s.parameters, "TimeWeighting")->characters, "Impulse");
    // A difference of 1 means the bandwidth directly follows the time weighting; the text export
    // is checked for the same order below.
    EXPECT_EQ(find(s.parameters, "FilterBandwidth") - find(s.parameters, "TimeWeighting"), 1);
    // Order matters, as names are matched by position. The first four are broadband values, one
    // double each; the other five hold one single-precision number for each of the ten bands.
    const char* names[] = {"OverallLevel",    "OverallMaxLevel", "OverallPeakLevel", "OverallEquivalentLevel",
                           "CenterFrequency", "Level",           "MaxLevel",         "PeakLevel",
                           "EquivalentLevel"};
    ASSERT_EQ(s.data.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(s.data[i].name, names[i]);
        EXPECT_EQ(s.data[i].kind, i < 4 ? ZEVOExportField::Kind::Double : ZEVOExportField::Kind::Single);
        EXPECT_EQ(s.data[i].numbers.size(), i < 4 ? 1u : 10u);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(s.data[4].numbers[0]), 31.3f);
    // Entry 8 is EquivalentLevel, and its element 5 is the 1000 Hz band the tone falls in.
    EXPECT_FLOAT_EQ(static_cast<float>(s.data[8].numbers[5]), c.equivalentSoundLevelAtIndex(5));

    const std::string text = c.textFileContents(context);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(text.rfind("Created by test.\nProject Name:\tProject\n", 0), 0u);
    EXPECT_NE(text.find("Time Weighting:\tImpulse\nFilter Bandwidth:\tOctave\n"), std::string::npos);
    EXPECT_NE(text.find("\nOverall Level:\t"), std::string::npos);
    EXPECT_NE(text.find("dB\n\n\n'Center Frequency'\t'Level'\t'Max Level'\t'Peak Level'\t'Equivalent Level':\n31.3\t"),
              std::string::npos);
    char row[160];
    // The leading and trailing line breaks force a match on the whole 1000 Hz row, with its
    // columns in header order.
    std::snprintf(row, sizeof row, "\n1000.0\t%1.3f\t%1.3f\t%1.3f\t%1.3f\n", c.soundLevelAtIndex(5),
                  c.soundLevelMaxAtIndex(5), c.soundLevelPeakAtIndex(5), c.equivalentSoundLevelAtIndex(5));
    EXPECT_NE(text.find(row), std::string::npos);
    // Subtracting the line breaks before the table header from the total leaves those of the
    // table: one header line and ten band rows, with nothing after them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n')
                  - std::count(text.begin(), text.begin() + text.find("'Center"), '\n'),
              11);
}

} // namespace
