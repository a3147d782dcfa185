// The generators played on an audio thread while the main thread rebuilds
// their periods, selects tables, changes settings and receives the end of a
// sweep. Run under ThreadSanitizer: a period freed or changed while the
// player holds it, or a setting shared without an atomic, is reported as a
// race and ends the process.

#include "MainThread.h"
#include "ZEVOGeneratorSequence.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSweptSine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 256;

// Plays a generator until told to stop; counts blocks with a sample that is
// not finite or beyond the bound.
class Player {
public:
    Player(ZEVOGenerator& generator, double bound) : generator_(generator), bound_(bound)
    {
        thread_ = std::thread([this] { run(); });
        while (blocks_.load() < 2)
            std::this_thread::yield();
    }
    ~Player() { stop(); }

    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    long blocks() const { return blocks_; }
    long badBlocks() const { return bad_; }

private:
    void run()
    {
        std::vector<float> stereo(2 * kFrames), mono(kFrames);
        while (running_.load()) {
            std::fill(stereo.begin(), stereo.end(), 0.0f);
            generator_.fillBufferChannel1(stereo.data(), stereo.data() + 1, kFrames, 2);
            generator_.fillBuffer(mono.data(), kFrames, 1);
            bool bad = false;
            for (float v : stereo)
                bad |= !(std::fabs(v) <= bound_);
            for (float v : mono)
                bad |= !(std::fabs(v) <= bound_);
            bad_ += bad;
            ++blocks_;
        }
    }

    ZEVOGenerator& generator_;
    const double bound_;
    std::atomic<bool> running_ {true};
    std::atomic<long> blocks_ {0};
    std::atomic<long> bad_ {0};
    std::thread thread_;
};

// Each period holds one value throughout: a player that ever sees two values
// in one block read a period that was changed under it.
TEST(GeneratorThreads, SequenceSwapHandsOverWholePeriods)
{
    ZEVOGeneratorSequence sequence;
    sequence.publish(std::vector<double>(64, 1.0));
    std::atomic<bool> running {true};
    std::atomic<long> mixed {0}, blocks {0};
    std::thread player([&] {
        while (running.load()) {
            ZEVOGeneratorSequence::Playback playback(sequence);
            const double first = playback.next();
            for (int i = 1; i < 300; ++i)
                mixed += playback.next() != first;
            ++blocks;
        }
    });
    for (int round = 2; round < 3000; ++round) {
        sequence.publish(std::vector<double>(32 + round % 97, double(round)));
        if (round % 7 == 0)
            sequence.rewind();
    }
    while (blocks.load() < 10)
        std::this_thread::yield();
    running = false;
    player.join();
    EXPECT_EQ(mixed.load(), 0);
}

TEST(GeneratorThreads, NoisePeriodsRebuiltWhilePlaying)
{
    ZEVONoiseSignal noise;
    noise.setSequenceLengthPsRand(2048);
    noise.resetGenerator();
    noise.setRunningState(true);
    noise.setRunningStateMLS(true);
    noise.setRunningStatePsRand(true);
    Player player(noise, 1.0);
    for (int round = 0; round < 200; ++round) {
        noise.setFilterTypePsRand(round % 2); // rebuilds
        noise.setSequenceLengthPsRand(round % 3 ? 2048 : 1024);
        noise.setCurrentSequencePsRand();
        noise.setSequenceLengthMLS(round % 16);
        noise.setCurrentSequenceMLS();
        noise.setAppendZeroToMLS(round % 2);
        noise.setNoiseType(round % 2);
        noise.setPanValueMLS(round % 2 ? 0.5 : -0.5);
    }
    player.stop();
    EXPECT_GT(player.blocks(), 2);
    EXPECT_EQ(player.badBlocks(), 0);
}

// The periods are built on the builder's thread while the player plays and
// the main thread asks again and again; the last request is the one that
// plays in the end, and a sweep freed with a build in hand lets it go.
TEST(GeneratorThreads, SweepBuildsLandOffTheMainThreadWhilePlaying)
{
    ZEVOSweptSine sweep;
    sweep.setSweepDuration(1 << 15);
    sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    sweep.setSweepRepeat(true);
    Player player(sweep, 1.0);
    for (int round = 0; round < 40; ++round) {
        sweep.setSweepDuration(round % 2 ? 1 << 15 : 3000 + round);
        sweep.setCurrentSequence();
        sweep.setTopFrequency(20000.0 - round);
        sweep.constructSequence();
    }
    sweep.waitForSequence();
    EXPECT_EQ(sweep.currentSequence().size(), std::size_t(1) << 15);
    player.stop();
    EXPECT_EQ(player.badBlocks(), 0);

    for (int round = 0; round < 5; ++round) {
        auto doomed = std::make_unique<ZEVOSweptSine>();
        doomed->setSweepDuration(1 << 18);
        doomed->setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    }
}

// The pseudo-random period, plain and equalised, is built on the builder's
// thread while the player plays it and the main thread asks again and
// again; the last request plays in the end, and a generator freed with a
// long build in hand lets it go.
TEST(GeneratorThreads, NoiseBuildsLandOffTheMainThreadWhilePlaying)
{
    ZEVONoiseSignal noise;
    noise.setSequenceLengthPsRand(1 << 15);
    noise.setRunningStatePsRand(true);
    Player player(noise, 1.0);
    const std::vector<float> magnitudes((1 << 14) + 1, 0.5f);
    for (int round = 0; round < 40; ++round) {
        noise.setSequenceLengthPsRand(round % 2 ? 1 << 15 : 3000 + 2 * round);
        noise.setCurrentSequencePsRand();
        if (round % 5 == 1)
            noise.autoLevelWithMagnitude(magnitudes.data(), magnitudes.size());
        noise.setFilterTypePsRand(round % 2);
    }
    noise.setSequenceLengthPsRand(1 << 15);
    noise.constructSequence();
    EXPECT_EQ(noise.currentSequencePsRand().size(), std::size_t(1) << 15);
    player.stop();
    EXPECT_EQ(player.badBlocks(), 0);

    for (int round = 0; round < 5; ++round) {
        auto doomed = std::make_unique<ZEVONoiseSignal>();
        doomed->setSequenceLengthPsRand(1 << 20);
        doomed->constructSequence();
    }
}

TEST(GeneratorThreads, SweepPeriodsRebuiltWhilePlaying)
{
    ZEVOSweptSine sweep;
    sweep.setSweepDuration(4096);
    sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    Player player(sweep, 1.0);
    std::vector<float> magnitudes(4097, 1.0f);
    for (int round = 0; round < 60; ++round) {
        sweep.setSweepDuration(round % 2 ? 4096 : 2048);
        sweep.setCurrentSequence();
        sweep.autoLevelWithMagnitude(magnitudes.data(), magnitudes.size());
        sweep.setSweepType(round % 2);
        sweep.resetGenerator();
    }
    // The time domain's settings change under the player too.
    sweep.setSweepSynthesisDomain(ZEVOSweptSine::TimeDomain);
    sweep.setSweepRepeat(true);
    for (int round = 0; round < 300; ++round) {
        sweep.setBottomFrequency(20.0 + round);
        sweep.setTopFrequency(20000.0 - round);
        sweep.setSweepDirection(round % 4);
        sweep.setRunningStateCosine(round % 2);
    }
    player.stop();
    EXPECT_EQ(player.badBlocks(), 0);
}

TEST(GeneratorThreads, SweepEndsOnTheAudioThreadAndReportsOnTheMain)
{
    tsl::ManualMainQueue queue;
    ZEVOSweptSine sweep;
    sweep.setSweepDuration(300);
    int reports = 0;
    sweep.addPropertyObserver(&reports, [&](const std::string& property, ZEVOGenerator::Change change) {
        if (property == "runningState" && change == ZEVOGenerator::Change::Did)
            ++reports;
    });
    sweep.setRunningState(true);
    reports = 0;
    Player player(sweep, 1.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int restarts = 0;
    while (restarts < 50 && std::chrono::steady_clock::now() < deadline) {
        queue.runPending();
        if (!sweep.runningState()) {
            sweep.setRunningState(true);
            ++restarts;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    player.stop();
    for (int i = 0; i < 200 && queue.pendingCount() == 0 && reports < restarts; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    queue.runPending();
    EXPECT_EQ(restarts, 50);
    EXPECT_GT(reports, 0);
    sweep.removePropertyObserver(&reports);
}

TEST(GeneratorThreads, PeriodicSettingsChangedWhilePlaying)
{
    auto tones = std::make_unique<ZEVOPeriodicSignal>();
    tones->setSamplePeriod(1.0 / 48000);
    tones->resetGenerator();
    tones->setRunningState(true);
    Player player(*tones, 2.0);
    for (int round = 0; round < 300; ++round) {
        tones->setRunningState2(round % 3 != 0);
        tones->setSignalType2(round % 4);
        tones->switchSignalToTriangle(1);
        tones->setFundamentalFrequency(500.0 + round, round % 2);
        tones->startGeneratorForSignal(round % 2);
        tones->setOversample(round % 5 == 0);
        tones->setInitialPhaseB(round / 300.0);
        tones->setPanValue2(round % 2 ? 0.3 : -0.3);
    }
    player.stop();
    EXPECT_EQ(player.badBlocks(), 0);
}

} // namespace
