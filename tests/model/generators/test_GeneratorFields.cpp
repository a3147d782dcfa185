// The field tables of the generators: every key written reads back, every
// key read is written, and a stored value out of range or of another kind
// leaves the generator's setting as it was.

#include "FieldTableChecks.h"

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVOPeriodicSignal.h"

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
