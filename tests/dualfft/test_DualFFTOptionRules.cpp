// The dual-channel analyzer's slot display rules, its remembered scale
// types, the excitation lengths of its span and line choices, the lines a
// default resolution asks for, and its factory defaults.

#include "ZEVODualFFTOptionRules.h"

#include "DefaultsStorage.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace rules = ZEVODualFFTOptionRules;

TEST(DualFFTOptionRules, SlotsGiveTheirMultiplierScalesAndAxisEntries)
{
    struct Row {
        std::uint32_t slot;
        const char* code;
        float dB;
        bool storedVertical;
        std::uint32_t horizontal;
        bool horizontalEnabled;
        bool bipolarY, bipolarX, region, unwrap, harmonics;
    };
    const Row rows[] = {
        {0, "TF1m", 20, true, 0, true, false, false, false, false, true},
        {1, "TF1p", 0, false, 0, true, true, false, false, true, true},
        {4, "Cohe", 0, false, 0, true, false, false, false, false, true},
        {6, "SNRf", 10, true, 0, true, false, false, false, false, true},
        {8, "CSpp", 0, false, 0, true, true, false, false, true, true},
        {11, "SIR1", 10, true, 1, false, false, false, true, false, false},
        {14, "XCor", 0, false, 1, false, true, true, false, false, false},
    };
    for (const Row& row : rows) {
        const auto display = rules::slotDisplay(row.slot);
        ASSERT_TRUE(display) << row.slot;
        EXPECT_STREQ(display->code, row.code);
        EXPECT_EQ(display->dBMultiplier, row.dB) << row.code;
        EXPECT_EQ(display->storedVerticalType, row.storedVertical) << row.code;
        EXPECT_EQ(display->horizontalEntry, row.horizontal) << row.code;
        EXPECT_EQ(display->horizontalPopupEnabled, row.horizontalEnabled) << row.code;
        EXPECT_EQ(display->bipolarY, row.bipolarY) << row.code;
        EXPECT_EQ(display->bipolarX, row.bipolarX) << row.code;
        EXPECT_EQ(display->drawsRegion, row.region) << row.code;
        EXPECT_EQ(display->showsUnwrap, row.unwrap) << row.code;
        EXPECT_EQ(display->harmonicsEnabled, row.harmonics) << row.code;
    }
    // Slot 9 names no function, and nothing lies beyond slot 14.
    EXPECT_FALSE(rules::slotDisplay(9));
    EXPECT_FALSE(rules::slotDisplay(15));
    EXPECT_FALSE(rules::isTimeSlot(9));
    EXPECT_TRUE(rules::isTimeSlot(10));
    EXPECT_FALSE(rules::isTimeSlot(15));
    // The SNR keeps its remembered type but its popup stays off.
    EXPECT_FALSE(rules::slotDisplay(6)->verticalPopupEnabled);
}

TEST(DualFFTOptionRules, StoredScaleListsFallBackEntryByEntry)
{
    const std::array<std::int32_t, 15> defaults {2, 0, 2, 0, 0, 0, 2, 2, 0, 0, 0, 2, 0, 2, 0};
    EXPECT_EQ(rules::verticalScaleTypesFrom(tsl::Value()), defaults);
    EXPECT_EQ(rules::horizontalScaleTypesFrom(tsl::Value()), (std::array<std::int32_t, 2> {1, 0}));

    // Short, with a text entry and a type out of range: only the good
    // entries are taken.
    tsl::Array stored {tsl::Value(1), tsl::Value("dB"), tsl::Value(7), tsl::Value(2)};
    std::array<std::int32_t, 15> expected = defaults;
    expected[0] = 1;
    expected[3] = 2;
    EXPECT_EQ(rules::verticalScaleTypesFrom(tsl::Value(stored)), expected);
    EXPECT_EQ(rules::horizontalScaleTypesFrom(tsl::Value(tsl::Array {tsl::Value(0), tsl::Value(2)})),
              (std::array<std::int32_t, 2> {0, 0}));
}

TEST(DualFFTOptionRules, ExcitationLengthsFollowSpanAveragesAndPresends)
{
    struct Case {
        std::int64_t length;
        std::uint32_t span;
        std::int64_t averages, presends;
        std::int32_t averaging;
        std::int64_t presend, total;
    };
    const Case cases[] = {
        // Linear averaging: (averages + 1) records plus the pre-sends.
        {8192, 0, 10, 1, 1, 8192, 98304},
        {8192, 2, 10, 1, 1, 4 * 8192, 4 * 98304},
        {8192, 1, 4, 1, 1, 16384, 98304},
        // Any other averaging runs until the tool stops.
        {8192, 0, 10, 1, 0, 8192, -1},
        {8192, 0, 10, 1, 2, 8192, -1},
        {8192, 0, 10, 1, 3, 8192, -1},
        // Long records at the largest decimation pass 2^31 without wrapping.
        {1 << 20, 3, 300, 2, 1, 2LL * (8LL << 20), 301LL * (8LL << 20) + 2LL * (8LL << 20)},
    };
    for (const Case& c : cases) {
        const auto lengths = rules::excitationLengths(c.length, c.span, c.averages, c.presends, c.averaging);
        EXPECT_EQ(lengths.presend, c.presend) << c.length << " span " << c.span;
        EXPECT_EQ(lengths.total, c.total) << c.length << " span " << c.span << " averaging " << c.averaging;
    }
    EXPECT_GT(rules::excitationLengths(1 << 20, 3, 300, 2, 1).total,
              std::int64_t {std::numeric_limits<std::int32_t>::max()});
}

TEST(DualFFTOptionRules, ResolutionGivesTheFFTLengthOrNothing)
{
    // 48 kHz at 1.5 Hz: 32000 points, halved by each span step.
    EXPECT_EQ(rules::linesForResolution(48000, 1.5, 0), 32000u);
    EXPECT_EQ(rules::linesForResolution(48000, 1.5, 1), 16000u);
    EXPECT_EQ(rules::linesForResolution(44100, 10.0, 0), 4410u);
    for (const double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(rules::linesForResolution(48000, bad, 0)) << bad;
    EXPECT_FALSE(rules::linesForResolution(0, 1.5, 0));
    // Finer than one sample per hertz over the whole range: no length.
    EXPECT_FALSE(rules::linesForResolution(48000, 1e-9, 0));
}

TEST(DualFFTOptionRules, FactoryDefaultsRegisterTheTwentyOneKeys)
{
    const auto& entries = rules::factoryDefaults();
    std::set<std::string> keys;
    for (const auto& entry : entries) {
        EXPECT_EQ(std::string(entry.key).rfind("DualFFTDefault", 0), 0u) << entry.key;
        EXPECT_FALSE(entry.value.isNone()) << entry.key;
        keys.insert(entry.key);
    }
    EXPECT_EQ(entries.size(), 21u);
    EXPECT_EQ(keys.size(), entries.size()) << "a key twice";
    EXPECT_EQ(std::string(entries.front().key), "DualFFTDefaultFrequencySpanKey");
    EXPECT_EQ(std::string(entries.back().key), "DualFFTDefaultExcitationLevelKey");

    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    rules::registerFactoryDefaults();
    EXPECT_EQ(defaults.stringForKey("DualFFTDefaultWindowTypeKey"), "Hann");
    EXPECT_EQ(defaults.integerForKey("DualFFTDefaultExcitationPresendsKey"), 1);
    // What the user stored wins over the registered value.
    defaults.setInteger(3, "DualFFTDefaultExcitationPresendsKey");
    rules::registerFactoryDefaults();
    EXPECT_EQ(defaults.integerForKey("DualFFTDefaultExcitationPresendsKey"), 3);
}
