// The field tables of the generators: every key written reads back, every
// key read is written, and a stored value out of range or of another kind
// leaves the generator's setting as it was.

#include "FieldTableChecks.h"

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVOGeneratorSamples.h"

#include <gtest/gtest.h>

namespace {

// Runs the same three checks on the field table of each generator class: the base generator, the
// periodic signal, the swept sine and the noise signal. Each test takes a filled sample generator
// and a fresh one of the same class, and hands both with the class's static table to the
// fieldchecks helpers. The filled generator also supplies the settings that must survive when a
// stored value is refused. The fixture puts user defaults into memory before a test body runs, so
// the generators are built with that storage in place.
class GeneratorFields : public ::testing::Test {
protected:
    // SetUp runs before each test body, so every test gets a new storage object and nothing stored
    // by one test reaches the next.
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }
};

} // namespace

TEST_F(GeneratorFields, TheBaseSettings)
{
    const auto filled = gensamples::base();
    ZEVOGenerator fresh;
    const auto& table = ZEVOGenerator::generatorFields();
    // The filled and the fresh generator are separate objects, so a key that is not carried across
    // leaves the fresh one at its own initial setting instead of the sample's.
    fieldchecks::expectEveryKeyReadBack(table, *filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // A list of key and value pairs rather than a map, since one key is tried with several values.
    // Some lie just outside the range, such as amplitude 1.0001 and pan 1.01 against a limit of 1,
    // and some far outside, such as 1000.0. A sample period is refused when negative and also at
    // 2.0, which would be one sample every two seconds.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOGenSignalAmplitudeKey", -0.1},
                                                     // Louder than full scale.
                                                     {"ZEVOGenSignalAmplitudeKey", 1000.0},
                                                     {"ZEVOGenSignalAmplitudeKey", 1.0001},
                                                     {"ZEVOGenPanValueKey", -1.5},
                                                     // Split (0) and balance (1) only.
                                                     {"ZEVOGenPanTypeKey", 7},
                                                     {"ZEVOGenPanTypeKey", -1},
                                                     {"ZEVOGenPanValueKey", 1.01},
                                                     {"ZEVOGenSamplePeriodKey", -1.0 / 48000},
                                                     {"ZEVOGenSamplePeriodKey", 2.0}});
}

TEST_F(GeneratorFields, ThePeriodicSignalsSettings)
{
    const auto filled = gensamples::periodic();
    ZEVOPeriodicSignal fresh;
    // The fresh generator gets a period of 1/48000 s before the table is applied to it; the other
    // tests in this group leave the fresh generator as constructed.
    fresh.setSamplePeriod(1.0 / 48000);
    const auto& table = ZEVOPeriodicSignal::periodicFields();
    fieldchecks::expectEveryKeyReadBack(table, *filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // The signal type is refused at -1 and at 4, the first integers on either side of 0 to 3. Duty
    // cycles of 1.5 and -0.25 fall outside 0 to 1, and phases of -0.51 and 1e9 / 360 (about 2.8
    // million) are refused too. Keys of the second signal have entries of their own, because each
    // field carries its own range and a correct limit on the first signal says nothing about the
    // second.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOGenPerSignalTypeKey", -1},
                                                     {"ZEVOGenPerSignalTypeKey", 4},
                                                     {"ZEVOGenPerSignalType2Key", 4},
                                                     {"ZEVOGenPerSignalAmplitudeKey", -0.5},
                                                     {"ZEVOGenPerPanValueKey", 1.5},
                                                     {"ZEVOGenPerFundFrequencyKey", -440.0},
                                                     {"ZEVOGenPerFundFrequency2Key", -1.0},
                                                     {"ZEVOGenPerFundFrequencyKey", 1e9},
                                                     {"ZEVOGenPerSignalAmplitudeKey", 1000.0},
                                                     {"ZEVOGenPerPhaseBKey", 1e9 / 360},
                                                     {"ZEVOGenPerPhaseBKey", -0.51},
                                                     {"ZEVOGenPerDutyCycleKey", 1.5},
                                                     {"ZEVOGenPerDutyCycle2Key", -0.25}});
}

TEST_F(GeneratorFields, TheSweptSinesSettings)
{
    const auto filled = gensamples::sweep();
    ZEVOSweptSine fresh;
    const auto& table = ZEVOSweptSine::sweepFields();
    fieldchecks::expectEveryKeyReadBack(table, *filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // The duration limit is 2^24 = 16777216, so (1 << 24) + 1 is the first value past it, and
    // 2147483647 is the largest 32-bit signed integer. The bottom frequency is tried half a hertz
    // above 96000 as well as below zero. When a limit in the sweep changes, the value next to it
    // here has to move with it.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOGenSweepDirectionKey", -1},
                                                     {"ZEVOGenSweepDirectionKey", 4},
                                                     {"ZEVOGenSweepDurationKey", -9600},
                                                     // Beyond the longest period built.
                                                     {"ZEVOGenSweepDurationKey", (1 << 24) + 1},
                                                     {"ZEVOGenSweepDurationKey", 2147483647},
                                                     {"ZEVOGenSweepTopFreqKey", 1e9},
                                                     {"ZEVOGenSweepBottomFreqKey", 96000.5},
                                                     {"ZEVOGenSweepSignalAmplitudeKey", 2.0},
                                                     {"ZEVOGenSweepSampleRateKey", -48000.0},
                                                     {"ZEVOGenSweepBottomFreqKey", -20.0},
                                                     {"ZEVOGenSweepTopFreqKey", -1.0},
                                                     {"ZEVOGenSweepSignalAmplitudeKey", -0.3},
                                                     {"ZEVOGenSweepPanValueKey", -1.25}});
}

TEST_F(GeneratorFields, TheNoiseSettings)
{
    const auto filled = gensamples::noise();
    ZEVONoiseSignal fresh;
    const auto& table = ZEVONoiseSignal::noiseFields();
    fieldchecks::expectEveryKeyReadBack(table, *filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    // The two sources keep separate ranges for settings with like names. A sequence length of 16
    // is already refused for the MLS key, while the pseudo-random key is tried with -2048 and
    // 1000000000. The pseudo-random filter type is refused at 2, the MLS one at -1 and 7.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *filled,
                                                    {{"ZEVOGenNoiseTypeKey", 7},
                                                     {"ZEVOGenNoiseTypeKey", -1},
                                                     {"ZEVOGenPsRndFilterTypeKey", 7},
                                                     {"ZEVOGenPsRndFilterTypeKey", 2},
                                                     {"ZEVOGenMLSFilterTypeKey", 7},
                                                     {"ZEVOGenMLSFilterTypeKey", -1},
                                                     {"ZEVOGenPsRndSignalAmplitudeKey", -0.1},
                                                     {"ZEVOGenPsRndPanValueKey", 2.0},
                                                     {"ZEVOGenPsRndSequenceLengthKey", -2048},
                                                     {"ZEVOGenPsRndSequenceLengthKey", 1000000000},
                                                     {"ZEVOGenPsRndSignalAmplitudeKey", 1000.0},
                                                     {"ZEVOGenMLSSignalAmplitudeKey", 1.5},
                                                     {"ZEVOGenMLSSignalAmplitudeKey", -1.0},
                                                     {"ZEVOGenMLSPanValueKey", -1.5},
                                                     {"ZEVOGenMLSSequenceLengthKey", -1},
                                                     {"ZEVOGenMLSSequenceLengthKey", 16}});
}
