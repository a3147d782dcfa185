// The excitation output driven as a device's I/O callback would drive it:
// when the input side is let in after the pre-sends, how many samples one
// measurement carries before the output falls silent, silence while stopped,
// the interleaved stride, and no allocation while generators play.

#include "AllocationCounting.h"

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVODualFFTExcitation.h"
#include "ZEVODualFFTOptionRules.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOSweptSine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr float kGarbage = 7.0f;

class DualFFTExcitation : public testing::Test {
protected:
    void SetUp() override
    {
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        // A white MLS of amplitude 0.5 is never 0: every excitation sample
        // shows in the output.
        noise.initData();
        noise.setRunningState(false);
        noise.setRunningStatePsRand(false);
        noise.setFilterTypeMLS(ZEVONoiseSignal::White);
        noise.setSignalAmplitudeMLS(0.5);
        noise.setSequenceLengthMLS(3);
        noise.setCurrentSequenceMLS();
        noise.setRunningStateMLS(true);
        excitation.setGenerators(&sweep, &noise);
        excitation.setTypeRow(2);
        excitation.setOutputSelected(true);
    }

    void useLengths(std::int64_t block, std::int64_t averages, std::int64_t presends, std::int32_t averaging)
    {
        const auto lengths = ZEVODualFFTOptionRules::excitationLengths(block, 0, averages, presends, averaging);
        excitation.setPresendLength(lengths.presend);
        excitation.setSampleLength(lengths.total);
    }

    // One callback into a buffer of garbage; answers the frames written.
    std::vector<float> callback(int frames, int stride = 1)
    {
        std::vector<float> buffer(static_cast<std::size_t>(frames * stride), kGarbage);
        excitation.getData(buffer.data(), nullptr, frames, stride);
        return buffer;
    }

    ZEVOSweptSine sweep;
    ZEVONoiseSignal noise;
    ZEVODualFFTExcitation excitation;
};

TEST_F(DualFFTExcitation, InputIsLetInOnceThePresendsAreThrough)
{
    struct Case {
        std::int64_t presends;
        int frames;
        int readyAt; // 1-based callback
        std::int64_t skip;
    };
    for (const Case c : {Case {2, 512, 4, 0}, Case {2, 768, 3, 256}, Case {0, 512, 1, 0}, Case {1, 1000, 2, 976}}) {
        SCOPED_TRACE(testing::Message() << c.presends << " presends, " << c.frames << " frames");
        useLengths(1024, 4, c.presends, 2);
        excitation.start();
        EXPECT_FALSE(excitation.readyForInput());
        for (int call = 1; call <= c.readyAt + 1; ++call) {
            callback(c.frames);
            EXPECT_EQ(excitation.readyForInput(), call >= c.readyAt) << "callback " << call;
            if (call == c.readyAt)
                EXPECT_EQ(excitation.readyInputSampleIndex(), c.skip);
            else
                EXPECT_EQ(excitation.readyInputSampleIndex(), 0) << "callback " << call;
        }
        excitation.stop();
    }
}

TEST_F(DualFFTExcitation, LinearAveragingCarriesItsBlocksThenSilence)
{
    // 4 averages and 1 presend of 1024: (4 + 1) × 1024 + 1024 samples.
    useLengths(1024, 4, 1, 1);
    ASSERT_EQ(excitation.sampleLength(), 6144);
    excitation.start();
    std::int64_t frame = 0;
    for (int call = 0; call < 20; ++call) {
        // Interleaved with a second channel that must stay untouched.
        const auto buffer = callback(500, 2);
        for (int i = 0; i < 500; ++i, ++frame) {
            ASSERT_EQ(buffer[2 * i + 1], kGarbage) << "frame " << frame;
            if (frame < 6144)
                ASSERT_EQ(std::abs(buffer[2 * i]), 0.5f) << "frame " << frame;
            else
                ASSERT_EQ(buffer[2 * i], 0.0f) << "frame " << frame;
        }
    }
    EXPECT_EQ(excitation.sampleCount(), 6144);
    // The next start sends the whole measurement again.
    excitation.start();
    EXPECT_EQ(std::abs(callback(64)[0]), 0.5f);
}

TEST_F(DualFFTExcitation, EndlessAveragingNeverRunsOut)
{
    useLengths(1024, 4, 1, 2);
    ASSERT_EQ(excitation.sampleLength(), -1);
    excitation.start();
    for (int call = 0; call < 200; ++call)
        for (float v : callback(512))
            ASSERT_EQ(std::abs(v), 0.5f);
    EXPECT_EQ(excitation.sampleCount(), 200 * 512);
}

TEST_F(DualFFTExcitation, SilentWhileStoppedOrWithoutOutput)
{
    useLengths(1024, 4, 1, 2);
    for (float v : callback(256))
        EXPECT_EQ(v, 0.0f);
    excitation.start();
    callback(256);
    excitation.stop();
    for (float v : callback(256))
        EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(excitation.readyForInput());

    // No output channel: the input is ready from the start, nothing sounds.
    excitation.setOutputSelected(false);
    excitation.start();
    EXPECT_TRUE(excitation.readyForInput());
    for (float v : callback(256))
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(excitation.sampleCount(), 0);
    // An empty request writes nothing.
    float untouched = kGarbage;
    excitation.getData(&untouched, nullptr, 0, 1);
    EXPECT_EQ(untouched, kGarbage);
}

TEST_F(DualFFTExcitation, NoiseTypeWithNoSourceRunningSendsZeros)
{
    useLengths(1024, 4, 0, 2);
    noise.setRunningStateMLS(false);
    excitation.start();
    for (float v : callback(128))
        EXPECT_EQ(v, 0.0f);
}

TEST_F(DualFFTExcitation, CallbacksAllocateNothing)
{
    sweep.setSampleRate(48000.0);
    sweep.setSweepDuration(4096);
    sweep.setTopFrequency(24000.0);
    sweep.setSweepRepeat(true);
    sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    sweep.setCurrentSequence();
    sweep.setRunningState(true);
    noise.setRunningStateMLS(false);
    noise.setSequenceLengthPsRand(4096);
    noise.setCurrentSequencePsRand();
    noise.setRunningStatePsRand(true);
    useLengths(4096, 3, 1, 1);
    std::vector<float> buffer(2 * 512);
    for (std::int32_t row : {0, 1, 2}) {
        excitation.setTypeRow(row);
        excitation.start();
        tsl::test::AllocationScope scope;
        for (int call = 0; call < 100; ++call)
            excitation.getData(buffer.data(), nullptr, 512, 2);
        EXPECT_EQ(scope.count(), 0) << "type " << row;
    }
}

} // namespace
