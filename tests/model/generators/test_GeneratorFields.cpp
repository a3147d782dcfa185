// The field tables of the generators: every key written reads back, every
// key read is written, and a stored value out of range or of another kind
// leaves the generator's setting as it was.

#include "FieldTableChecks.h"

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSweptSine.h"

#include <gtest/gtest.h>

namespace {

class GeneratorFields : public ::testing::Test {
protected:
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }
};

} // namespace

TEST_F(GeneratorFields, TheBaseSettings)
{
    ZEVOGenerator filled;
    filled.setRunningState(true);
    filled.setSignalAmplitude(0.35);
    filled.setPanValue(-0.25);
    filled.setPanType(1);
    filled.setSamplePeriod(1.0 / 96000);
    ZEVOGenerator fresh;
    const auto& table = ZEVOGenerator::generatorFields();
    fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, filled,
                                                    {{"ZEVOGenSignalAmplitudeKey", -0.1},
                                                     {"ZEVOGenPanValueKey", -1.5},
                                                     {"ZEVOGenPanValueKey", 1.01},
                                                     {"ZEVOGenSamplePeriodKey", -1.0 / 48000},
                                                     {"ZEVOGenSamplePeriodKey", 2.0}});
}

TEST_F(GeneratorFields, ThePeriodicSignalsSettings)
{
    ZEVOPeriodicSignal filled;
    filled.setSamplePeriod(1.0 / 48000);
    filled.setSignalType(2);
    filled.setSignalType2(3);
    filled.setSignalAmplitude2(0.7);
    filled.setPanValue2(-0.5);
    filled.setFundamentalFrequency(440, 0);
    filled.setFundamentalFrequency(880, 1);
    filled.setRectangularDutyCycle(0.3);
    filled.setRectangularDutyCycle2(0.6);
    filled.setInitialPhaseB(0.125);
    filled.setOversample(true);
    filled.setRunningState2(true);
    ZEVOPeriodicSignal fresh;
    fresh.setSamplePeriod(1.0 / 48000);
    const auto& table = ZEVOPeriodicSignal::periodicFields();
    fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, filled,
                                                    {{"ZEVOGenPerSignalTypeKey", -1},
                                                     {"ZEVOGenPerSignalTypeKey", 4},
                                                     {"ZEVOGenPerSignalType2Key", 4},
                                                     {"ZEVOGenPerSignalAmplitudeKey", -0.5},
                                                     {"ZEVOGenPerPanValueKey", 1.5},
                                                     {"ZEVOGenPerFundFrequencyKey", -440.0},
                                                     {"ZEVOGenPerFundFrequency2Key", -1.0},
                                                     {"ZEVOGenPerDutyCycleKey", 1.5},
                                                     {"ZEVOGenPerDutyCycle2Key", -0.25}});
}

TEST_F(GeneratorFields, TheSweptSinesSettings)
{
    ZEVOSweptSine filled;
    filled.setSampleRate(44100);
    filled.setSweepType(1);
    filled.setSweepSynthesisDomain(0);
    filled.setSweepDirection(3);
    filled.setSweepDuration(9600);
    filled.setSweepDurationType(1);
    filled.setSweepRepeat(true);
    filled.setBottomFrequency(20);
    filled.setTopFrequency(2000);
    filled.setRunningStateCosine(true);
    filled.setSignalAmplitudeCosine(0.3);
    filled.setPanValueCosine(-0.4);
    ZEVOSweptSine fresh;
    const auto& table = ZEVOSweptSine::sweepFields();
    fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, filled,
                                                    {{"ZEVOGenSweepDirectionKey", -1},
                                                     {"ZEVOGenSweepDirectionKey", 4},
                                                     {"ZEVOGenSweepDurationKey", -9600},
                                                     {"ZEVOGenSweepSampleRateKey", -48000.0},
                                                     {"ZEVOGenSweepBottomFreqKey", -20.0},
                                                     {"ZEVOGenSweepTopFreqKey", -1.0},
                                                     {"ZEVOGenSweepSignalAmplitudeKey", -0.3},
                                                     {"ZEVOGenSweepPanValueKey", -1.25}});
}

TEST_F(GeneratorFields, TheNoiseSettings)
{
    ZEVONoiseSignal filled;
    filled.setNoiseType(1);
    filled.setRunningStatePsRand(true);
    filled.setSignalAmplitudePsRand(0.3);
    filled.setPanValuePsRand(0.2);
    filled.setFilterTypePsRand(1);
    filled.setSequenceLengthPsRand(2048);
    filled.setRunningStateMLS(true);
    filled.setSignalAmplitudeMLS(0.4);
    filled.setPanValueMLS(-0.2);
    filled.setFilterTypeMLS(1);
    filled.setSequenceLengthMLS(3);
    ZEVONoiseSignal fresh;
    const auto& table = ZEVONoiseSignal::noiseFields();
    fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, filled,
                                                    {{"ZEVOGenPsRndSignalAmplitudeKey", -0.1},
                                                     {"ZEVOGenPsRndPanValueKey", 2.0},
                                                     {"ZEVOGenPsRndSequenceLengthKey", -2048},
                                                     {"ZEVOGenMLSSignalAmplitudeKey", -1.0},
                                                     {"ZEVOGenMLSPanValueKey", -1.5},
                                                     {"ZEVOGenMLSSequenceLengthKey", -1},
                                                     {"ZEVOGenMLSSequenceLengthKey", 16}});
}
