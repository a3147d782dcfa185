// The generators' fills, as the audio I/O thread calls them, allocate
// nothing: every source of every generator playing, the oversampled
// waveforms, requests longer than one pass, rebuilt periods, the end of a
// sweep, and the calibration tone's data source entry.

#include "AllocationCounting.h"

#include "DefaultsStorage.h"
#include "MainThread.h"
#include "UserDefaults.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSineGenerator.h"
#include "ZEVOSweptSine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 512;

class GeneratorAllocation : public testing::Test {
protected:
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }

    // Allocations made by `calls` stereo and mono fills of a block.
    long countFills(ZEVOGenerator& generator, int calls, int frames = kBlock)
    {
        tsl::test::AllocationScope scope;
        for (int i = 0; i < calls; ++i) {
            generator.fillBufferChannel1(stereo.data(), stereo.data() + 1, frames, 2);
            generator.fillBuffer(mono.data(), frames, 1);
        }
        return scope.count();
    }

    std::vector<float> stereo = std::vector<float>(2 * 4096);
    std::vector<float> mono = std::vector<float>(4096);
};

TEST(AllocationCounter, CountsThisThreadsAllocations)
{
    tsl::test::AllocationScope scope;
    auto p = std::make_unique<int>(3);
    std::vector<int> v(10);
    EXPECT_EQ(scope.count(), 2);
}

TEST_F(GeneratorAllocation, PeriodicToneFills)
{
    auto generator = std::make_unique<ZEVOPeriodicSignal>();
    generator->setSamplePeriod(1.0 / 48000);
    generator->resetGenerator();
    generator->setSignalType2(ZEVOPeriodicSignal::Rectangle);
    generator->setRunningState(true);
    generator->setRunningState2(true);
    EXPECT_EQ(countFills(*generator, 20), 0);
    generator->setOversample(true);
    EXPECT_EQ(countFills(*generator, 20), 0);
    EXPECT_EQ(countFills(*generator, 2, 3000), 0) << "longer than one pass";
    generator->setRunningState(false); // fade out, then reset on the audio thread
    EXPECT_EQ(countFills(*generator, 60), 0);
}

TEST_F(GeneratorAllocation, NoiseSourcesAndARebuiltPeriod)
{
    ZEVONoiseSignal generator;
    generator.setNoiseType(ZEVONoiseSignal::Pink);
    generator.setFilterTypeMLS(ZEVONoiseSignal::Pink);
    generator.setRunningState(true);
    generator.setRunningStateMLS(true);
    generator.setRunningStatePsRand(true);
    generator.resetGenerator();
    EXPECT_EQ(countFills(generator, 20), 0);
    // A period rebuilt and a table selected between blocks, as the main
    // thread does while the device plays.
    generator.setSequenceLengthPsRand(8192);
    generator.setCurrentSequencePsRand();
    generator.setSequenceLengthMLS(15);
    generator.setCurrentSequenceMLS();
    EXPECT_EQ(countFills(generator, 20), 0);
}

TEST_F(GeneratorAllocation, SweepInBothDomainsAndAtItsEnd)
{
    tsl::ManualMainQueue queue;
    ZEVOSweptSine sweep;
    sweep.setSweepDuration(3000);
    sweep.setRunningStateCosine(true);
    sweep.resetGenerator();
    sweep.setRunningState(true);
    EXPECT_EQ(countFills(sweep, 8), 0);
    EXPECT_FALSE(sweep.isOn()) << "the run ended inside the measurement";
    sweep.setSweepType(ZEVOSweptSine::Logarithmic);
    sweep.setSweepDirection(ZEVOSweptSine::UpThenDown);
    sweep.setSweepRepeat(true);
    EXPECT_EQ(countFills(sweep, 8), 0);
    sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    EXPECT_EQ(countFills(sweep, 8), 0);
}

TEST_F(GeneratorAllocation, CalibrationToneDataSource)
{
    ZEVOSineGenerator tone(1000, 0.25, 1.0 / 48000);
    ZEVODataSource& source = tone;
    tsl::test::AllocationScope scope;
    for (int i = 0; i < 20; ++i)
        source.getData(mono.data(), nullptr, kBlock, 1);
    EXPECT_EQ(scope.count(), 0);
}

} // namespace
