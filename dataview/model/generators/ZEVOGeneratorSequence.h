#pragma once
// A precomputed period (pseudo-random noise, frequency-domain sweep) that
// the main thread rebuilds while the audio I/O thread plays it.
//
// A rebuilt period is published as one immutable record with an atomic
// pointer swap, so the player never waits and never sees a period with
// another period's length. The player marks the record it holds (a hazard
// pointer); a replaced record is freed by the main thread once the player
// has left it, at the next publish() or rewind() or at destruction.
//
// One player thread at a time (a generator is played by one device); any
// number of threads may publish.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZEVOGeneratorSequence {
public:
    ZEVOGeneratorSequence();
    ~ZEVOGeneratorSequence();
    ZEVOGeneratorSequence(const ZEVOGeneratorSequence&) = delete;
    ZEVOGeneratorSequence& operator=(const ZEVOGeneratorSequence&) = delete;

    // Replaces the period; playing continues at its first sample.
    void publish(std::vector<double> samples);
    // Playing continues at the first sample of the current period.
    void rewind();
    // Length of the last published period (0 before the first).
    int length() const;
    // A copy of the current period, for tests and exports.
    std::vector<double> samples() const;

    // Plays the current period on the audio thread: holds it for the
    // guard's lifetime, so keep one guard per block. No allocation, no lock.
    class Playback {
    public:
        explicit Playback(ZEVOGeneratorSequence& sequence) noexcept;
        ~Playback();
        Playback(const Playback&) = delete;
        Playback& operator=(const Playback&) = delete;

        // The sample at the read position, which then advances and wraps at
        // the end of the period; 0 without a period.
        double next() noexcept
        {
            if (!length_)
                return 0.0;
            const double value = samples_[position_];
            if (++position_ >= length_)
                position_ = 0;
            return value;
        }

    private:
        ZEVOGeneratorSequence& sequence_;
        const double* samples_ = nullptr;
        std::uint32_t length_ = 0;
        std::uint32_t position_ = 0;
    };

private:
    struct Record {
        std::vector<double> samples;
        std::uint64_t generation = 0;
    };

    void reclaimLocked();

    std::atomic<Record*> current_ {nullptr};
    std::atomic<Record*> hazard_ {nullptr};
    std::atomic<std::uint64_t> rewindRequest_ {0};

    // Publishers only; the player never takes it.
    mutable std::mutex publishMutex_;
    std::vector<std::unique_ptr<Record>> retired_;
    std::uint64_t nextGeneration_ = 1;

    // The player's own state.
    std::uint64_t playedGeneration_ = 0;
    std::uint64_t playedRewind_ = 0;
    std::uint32_t position_ = 0;
};
