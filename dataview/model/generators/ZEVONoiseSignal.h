#pragma once
// Three noise sources, each with its own switch, amplitude, pan and white or
// pink colouring, for the signal generator tool and the dual-channel FFT
// excitation:
//  - random noise: a fresh uniform number per sample (drand48, which the
//    system never seeds; the base running state, amplitude and pan);
//  - a maximum-length sequence of order 5 … 20 (selection 0 … 15), with an
//    optional zero after each period so that the period is a power of two;
//  - a periodic pseudo-random sequence of chosen even length, built in the
//    frequency domain (random phases, flat or equalising magnitudes).
//
// The pseudo-random period (up to 2^24 samples) is built on a builder
// thread (ZEVOSequenceBuilder) from the settings taken at the request and
// handed to the player as one record (ZEVOGeneratorSequence); the MLS
// tables are built once per process and a table and its length are
// selected together in one atomic value. The fills therefore never wait,
// allocate or lock, and the main thread never waits for a long period.

#include "ZEVOGenerator.h"
#include "ZEVOGeneratorSequence.h"
#include "ZEVOMLSTables.h"
#include "ZEVOSequenceBuilder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Pink colouring of white samples: six one-pole sections and a one-sample
// delayed term in parallel, for a -3 dB per octave slope.
class ZEVOPinkNoiseFilter {
public:
    // The coloured sample, times scale.
    double process(double white, double scale) noexcept
    {
        b[0] = 0.99886 * b[0] + 0.0555179 * white;
        b[1] = 0.99332 * b[1] + 0.0750759 * white;
        b[2] = 0.969 * b[2] + 0.153852 * white;
        b[3] = 0.8665 * b[3] + 0.3104856 * white;
        b[4] = 0.55 * b[4] + 0.5329522 * white;
        b[5] = -0.7616 * b[5] - 0.016898 * white;
        const double pink = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * white) * scale;
        b[6] = 0.115926 * white;
        return pink;
    }

private:
    double b[7] = {};
};

class ZEVONoiseSignal : public ZEVOGenerator {
public:
    enum Colour { White = 0, Pink = 1 };
    static constexpr double kRandomPinkScale = 0.24;
    static constexpr double kMLSPinkScale = 0.087;
    static constexpr double kPsRandPinkScale = 0.4;

    ZEVONoiseSignal();
    explicit ZEVONoiseSignal(tsl::DecodeTag tag);

    // Defaults, without selecting an MLS table or building a period (the
    // owners' resetGenerator() does that).
    void initData() override;
    // Selects the MLS table, then rebuilds the pseudo-random period if its
    // length changed.
    void resetGenerator() override;
    bool isOn() const override;
    void fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames, unsigned bufferIndexOffset) override;
    // Each running source in turn overwrites the block with its own
    // amplitude (no pan); a block with no source running is left as it is.
    void fillBuffer(float* buffer, int numberOfFrames, unsigned bufferIndexOffset) override;

    int noiseType() const { return noiseType_; }
    void setNoiseType(int type);

    bool runningStateMLS() const { return runningStateMLS_; }
    void setRunningStateMLS(bool on);
    bool appendZeroToMLS() const { return appendZeroToMLS_; }
    void setAppendZeroToMLS(bool on) { appendZeroToMLS_ = on; }
    int filterTypeMLS() const { return filterTypeMLS_; }
    void setFilterTypeMLS(int type);
    // 0 … 15 for orders 5 … 20; takes effect with setCurrentSequenceMLS().
    int sequenceLengthMLS() const { return sequenceLengthMLS_; }
    void setSequenceLengthMLS(int selection);
    double signalAmplitudeMLS() const { return signalAmplitudeMLS_; }
    void setSignalAmplitudeMLS(double amplitude);
    double panValueMLS() const { return panValueMLS_; }
    void setPanValueMLS(double pan);
    // Selects the table of the current selection and restarts it at its
    // first bit; another selection only restarts.
    void setCurrentSequenceMLS();
    // Audio thread: the next MLS value (+1, -1, or 0 for the appended zero;
    // 0 before any table was selected).
    double currentValueMLS() noexcept;
    // The player's position: word and bit. For tests; audio thread state.
    int currentIndexMLS() const { return currentIndexMLS_; }
    int bitIndexMLS() const { return bitIndexMLS_; }

    bool runningStatePsRand() const { return runningStatePsRand_; }
    void setRunningStatePsRand(bool on);
    int filterTypePsRand() const { return filterTypePsRand_; }
    // A new colour rebuilds the period unequalised.
    void setFilterTypePsRand(int type);
    // The wanted period N; resets the equalised range to bins 1 … N/2. The
    // period follows with setCurrentSequencePsRand().
    int sequenceLengthPsRand() const { return sequenceLengthPsRand_; }
    void setSequenceLengthPsRand(int length);
    double signalAmplitudePsRand() const { return signalAmplitudePsRand_; }
    void setSignalAmplitudePsRand(double amplitude);
    double panValuePsRand() const { return panValuePsRand_; }
    void setPanValuePsRand(double pan);
    int autoLevelLimitIndexMin() const { return autoLevelLimitIndexMin_; }
    void setAutoLevelLimitIndexMin(int bin) { autoLevelLimitIndexMin_ = bin; }
    int autoLevelLimitIndexMax() const { return autoLevelLimitIndexMax_; }
    void setAutoLevelLimitIndexMax(int bin) { autoLevelLimitIndexMax_ = bin; }
    // Rebuilds the period unequalised when its length differs from N.
    void setCurrentSequencePsRand();
    // Builds a new period of N samples with new random phases, normalised
    // to a peak of 0.99: unit magnitudes without magnitudes; with
    // magnitudes m (at least N/2 + 1 bins), 1/m inside the equalised range
    // and 1/m times "OutOfBandExcitationAmplitude" outside it. The settings
    // are taken at the call and the period is built on the builder's
    // thread: the current one plays until the new one is in
    // (waitForSequencePsRand()). False, leaving the period as it was, for an
    // odd or non-positive N or too few magnitudes; the read position returns
    // to 0 in every case.
    bool constructSequence(const float* magnitudes = nullptr, std::size_t count = 0);
    bool autoLevelWithMagnitude(const float* magnitudes = nullptr, std::size_t count = 0)
    {
        return constructSequence(magnitudes, count);
    }
    // Returns once the period last asked for is in (or could not be built).
    void waitForSequencePsRand() const { builder_.wait(); }
    // Audio thread: the next sample of the period (0 without one).
    double currentValuePsRand() noexcept;
    // The length of the period built or being built.
    int currentLengthPsRand() const { return currentLengthPsRand_; }
    // The period last asked for, once it is in: for tests and exports.
    std::vector<double> currentSequencePsRand() const
    {
        waitForSequencePsRand();
        return psRand_.samples();
    }

    void getPanScaleMLS(double gains[2]) const;
    void getPanScalePsRand(double gains[2]) const;

    std::string archiveClassName() const override;
    // The archived settings after the base's, in their order in the file.
    static const tsl::FieldTable<ZEVONoiseSignal>& noiseFields();
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

private:
    void restartMLS(int tableSelection);

    ZEVOGeneratorValue<int> noiseType_;
    ZEVOGeneratorValue<bool> runningStateMLS_;
    ZEVOGeneratorValue<bool> appendZeroToMLS_;
    ZEVOGeneratorValue<int> filterTypeMLS_;
    ZEVOGeneratorValue<int> sequenceLengthMLS_;
    ZEVOGeneratorValue<double> signalAmplitudeMLS_;
    ZEVOGeneratorValue<double> panValueMLS_;
    ZEVOGeneratorValue<bool> runningStatePsRand_;
    ZEVOGeneratorValue<int> filterTypePsRand_;
    ZEVOGeneratorValue<int> sequenceLengthPsRand_;
    ZEVOGeneratorValue<int> autoLevelLimitIndexMin_;
    ZEVOGeneratorValue<int> autoLevelLimitIndexMax_;
    ZEVOGeneratorValue<double> signalAmplitudePsRand_;
    ZEVOGeneratorValue<double> panValuePsRand_;

    // MLS selection as the main thread publishes it: a restart count above
    // the low five bits, which hold the selection + 1 (0: no table).
    const ZEVOMLSTables& tables_;
    std::atomic<std::uint32_t> mlsSelection_ {0};
    // The player's view (audio thread).
    std::uint32_t mlsSeen_ = 0;
    const ZEVOMLSTable* mlsTable_ = nullptr;
    int currentIndexMLS_ = 0;
    int bitIndexMLS_ = 0;

    ZEVOGeneratorSequence psRand_;
    // Main thread: the length last asked for.
    int currentLengthPsRand_ = 0;

    // Audio thread: the colouring of each source.
    ZEVOPinkNoiseFilter b_, bMLS_, bPsRand_;
    // Last, so it lets go of psRand_ first.
    ZEVOSequenceBuilder builder_ {psRand_};
};
