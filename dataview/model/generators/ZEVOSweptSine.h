#pragma once
// A sine whose frequency sweeps linearly or logarithmically from a bottom to
// a top frequency over a duration in samples, for the signal generator tool
// and the dual-channel FFT excitation. Two syntheses:
//  - time domain: the phase comes from a closed formula of the sweep
//    position; up, down, up then down or down then up, once or repeated,
//    with an optional cosine companion (own switch, amplitude and pan);
//  - frequency domain: one period of exactly the sweep length, built as a
//    spectrum with a prescribed group delay, optionally equalised by the
//    inverse of a measured magnitude response, and played in a loop.
//
// The period is rebuilt on a builder thread (ZEVOSequenceBuilder) and handed
// to the player as one record (ZEVOGeneratorSequence). A time-domain sweep without repeat that
// reaches its end switches itself off on the audio thread: the running
// state is stored at once (isOn() answers false), the change report follows
// on the main thread, and the rest of that block is silent.

#include "ZEVOGenerator.h"
#include "ZEVOGeneratorReporter.h"
#include "ZEVOGeneratorSequence.h"
#include "ZEVOSequenceBuilder.h"

#include <cstddef>
#include <vector>

class ZEVOSweptSine : public ZEVOGenerator {
public:
    enum SweepType { Linear = 0, Logarithmic = 1 };
    enum SweepDirection { Up = 0, Down = 1, UpThenDown = 2, DownThenUp = 3 };
    enum SynthesisDomain { TimeDomain = 0, FrequencyDomain = 1 };
    static constexpr double kTwoPi = 6.28318530717959;

    ZEVOSweptSine();
    explicit ZEVOSweptSine(tsl::DecodeTag tag);

    void initData() override;
    // Frequency domain: rebuilds the period when its length is not the
    // duration and plays it from its start. Both: the sweep position restarts.
    void resetGenerator() override;
    void fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames, unsigned bufferIndexOffset) override;
    void fillBuffer(float* buffer, int numberOfFrames, unsigned bufferIndexOffset) override;

    // 0 linear, 1 logarithmic (any other produces nothing in the time domain
    // and is built as logarithmic in the frequency domain).
    int sweepType() const { return sweepType_; }
    void setSweepType(int type);
    // 0 time domain, any other value frequency domain (builds the period).
    int sweepSynthesisDomain() const { return sweepSynthesisDomain_; }
    void setSweepSynthesisDomain(int domain);
    int sweepDirection() const { return sweepDirection_; }
    void setSweepDirection(int direction);
    bool sweepRepeat() const { return sweepRepeat_; }
    void setSweepRepeat(bool repeat);
    // D samples; also sets the equalised range to bins 1 … D/2.
    int sweepDuration() const { return sweepDuration_; }
    void setSweepDuration(int samples);
    // The unit the tools show the duration in; stored only.
    int sweepDurationType() const { return sweepDurationType_; }
    void setSweepDurationType(int type) { sweepDurationType_ = type; }
    double sampleRate() const { return sampleRate_; }
    void setSampleRate(double rate);
    double bottomFrequency() const { return bottomFrequency_; }
    void setBottomFrequency(double frequency);
    double topFrequency() const { return topFrequency_; }
    void setTopFrequency(double frequency);
    bool runningStateCosine() const { return runningStateCosine_; }
    void setRunningStateCosine(bool on);
    double signalAmplitudeCosine() const { return signalAmplitudeCosine_; }
    void setSignalAmplitudeCosine(double amplitude);
    double panValueCosine() const { return panValueCosine_; }
    void setPanValueCosine(double pan);

    // Derived: (ft - fb) / fs / (2D - 2) (0 for D < 2), D / fs, max(fb, 1e-6).
    double sweepPhaseTerm() const { return sweepPhaseTerm_; }
    double logSweepDuration() const { return logSweepDuration_; }
    double logBottomFrequency() const { return logBottomFrequency_; }
    // Position in the sweep: a sample index (linear) or seconds (logarithmic).
    double sweepTime() const { return sweepTime_; }
    bool currentSweepUp() const { return currentSweepUp_; }

    // Back to the start: position 0 on the upward leg for directions 0 and
    // 2, the end (D - 1 or L) on the downward leg for the others.
    void resetSweepTime();
    // Recomputes the phase term and restarts the sweep.
    void setSweepTimeDiffPhase();

    // Rebuilds the period unequalised when its length is not D.
    void setCurrentSequence();
    // Builds the frequency-domain period: unit (linear) or 1/sqrt(k)
    // (logarithmic) magnitudes limited to fb … ft, or with magnitudes m (at
    // least D/2 + 1 bins) the inverse of m, times "OutOfBandExcitationAmplitude"
    // outside the equalised range; peak 0.99. The settings are taken at the
    // call and the period is built on the builder's thread: the current one
    // plays until the new one is in (waitForSequence()). False, leaving the
    // period, when D, the sample rate or the period is not positive or too
    // few magnitudes are given.
    bool constructSequence(const float* magnitudes = nullptr, std::size_t count = 0);
    bool autoLevelWithMagnitude(const float* magnitudes = nullptr, std::size_t count = 0)
    {
        return constructSequence(magnitudes, count);
    }
    // Returns once the period last asked for is in (or could not be built).
    void waitForSequence() const { builder_.wait(); }
    int autoLevelLimitIndexMin() const { return autoLevelLimitIndexMin_; }
    void setAutoLevelLimitIndexMin(int bin) { autoLevelLimitIndexMin_ = bin; }
    int autoLevelLimitIndexMax() const { return autoLevelLimitIndexMax_; }
    void setAutoLevelLimitIndexMax(int bin) { autoLevelLimitIndexMax_ = bin; }
    // The length of the period built or being built.
    int currentLength() const { return currentLength_; }
    std::vector<double> currentSequence() const { return period_.samples(); }
    // Audio thread: the next sample of the period (0 without one).
    double currentValue() noexcept;

    void getPanScaleCosine(double gains[2]) const;

    std::string archiveClassName() const override;
    // The archived settings after the base's, in their order in the file.
    static const tsl::FieldTable<ZEVOSweptSine>& sweepFields();
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

private:
    // Phase at a position; false for a type without a time-domain sweep
    // and for settings that give no finite phase.
    bool phaseAt(double position, double& phase) const;
    // One step along the sweep; true when the sweep stops there.
    bool advance();
    void stopAtEnd();
    void reportEndOfRun();

    ZEVOGeneratorValue<int> sweepType_;
    ZEVOGeneratorValue<int> sweepSynthesisDomain_;
    ZEVOGeneratorValue<int> sweepDirection_;
    ZEVOGeneratorValue<int> sweepDuration_;
    ZEVOGeneratorValue<int> sweepDurationType_;
    ZEVOGeneratorValue<double> sampleRate_;
    ZEVOGeneratorValue<double> bottomFrequency_;
    ZEVOGeneratorValue<double> topFrequency_;
    ZEVOGeneratorValue<double> sweepPhaseTerm_;
    ZEVOGeneratorValue<double> sweepTime_;
    ZEVOGeneratorValue<double> logSweepDuration_;
    ZEVOGeneratorValue<double> logBottomFrequency_;
    ZEVOGeneratorValue<bool> sweepRepeat_;
    ZEVOGeneratorValue<bool> currentSweepUp_;
    ZEVOGeneratorValue<int> autoLevelLimitIndexMin_;
    ZEVOGeneratorValue<int> autoLevelLimitIndexMax_;
    ZEVOGeneratorValue<bool> runningStateCosine_;
    ZEVOGeneratorValue<double> signalAmplitudeCosine_;
    ZEVOGeneratorValue<double> panValueCosine_;

    ZEVOGeneratorSequence period_;
    // Main thread: the length last asked for.
    int currentLength_ = 0;
    ZEVOGeneratorReporter endOfRun_;
    // Last, so it lets go of period_ first.
    ZEVOSequenceBuilder builder_ {period_};
};
