#pragma once
// Two independent periodic tones A and B (sine, rectangle, triangle or
// sawtooth, each with its own frequency, amplitude and pan) for the signal
// generator tool. Tone A uses the base running state, amplitude and pan.
//
// Sines come from a phase accumulator whose increment glides to a new
// frequency; the other waveforms come from a running time and may be made
// 16 times oversampled and decimated by MFilter16. Amplitudes glide to their
// targets; a stopped tone fades out before it is silenced. A tone started
// while the other one plays is re-aligned to it so that tone B keeps its
// phase relative to A (initialPhaseB, in cycles).
//
// The fill adds at most maximumBufferSize() frames per pass; longer requests
// are played in passes of that size. All buffers live in the object, so the
// fill never allocates. Setters, starts and switches run on the main thread
// without a lock; a re-alignment may be seen half done for one block.

#include "ZEVOGenerator.h"
#include "ZEVOMFilter16.h"

#include <array>

class ZEVOPeriodicSignal : public ZEVOGenerator {
public:
    enum SignalType { Sine = 0, Rectangle = 1, Triangle = 2, Sawtooth = 3 };
    static constexpr int kMaximumBufferSize = 1024;
    static constexpr int kOversampling = 16;
    static constexpr double kTwoPi = 6.28318530717959;

    ZEVOPeriodicSignal();
    explicit ZEVOPeriodicSignal(tsl::DecodeTag tag);

    void initData() override;
    // Both tones back to time 0 and phase 0, increments at their targets,
    // amplitudes 0.
    void resetGenerator() override;
    void setRunningState(bool on) override;
    bool isOn() const override;
    void setSamplePeriod(double seconds) override;
    // Pan gains without the amplitude, which the fill applies per sample.
    void getPanScale(double gains[2]) const override;
    void getPanScale2(double gains[2]) const;
    void fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames, unsigned bufferIndexOffset) override;

    int signalType() const { return signalType_[0]; }
    void setSignalType(int type);
    int signalType2() const { return signalType_[1]; }
    void setSignalType2(int type);
    bool runningState2() const { return runningState2_; }
    void setRunningState2(bool on);
    double signalAmplitude2() const { return signalAmplitude2_; }
    void setSignalAmplitude2(double amplitude);
    double panValue2() const { return panValue2_; }
    void setPanValue2(double pan);
    double fundamentalFrequency() const { return frequency_[0]; }
    double fundamentalFrequency2() const { return frequency_[1]; }
    // Signal 1 is tone B, any other tone A. The increment follows through
    // startGeneratorForSignal().
    void setFundamentalFrequency(double frequency, int signal);
    double rectangularDutyCycle() const { return dutyCycle_[0]; }
    void setRectangularDutyCycle(double duty);
    double rectangularDutyCycle2() const { return dutyCycle_[1]; }
    void setRectangularDutyCycle2(double duty);
    // Tone B's phase relative to tone A, in cycles.
    double initialPhaseB() const { return initialPhaseB_; }
    void setInitialPhaseB(double cycles);
    bool oversample() const { return oversample_; }
    void setOversample(bool on) { oversample_ = on; }
    double sampleRate() const { return sampleRate_; }
    int maximumBufferSize() const { return kMaximumBufferSize; }

    // Tone 0 = A, 1 = B: running time (s), sine phase (rad), increment
    // (rad per sample), smoothed amplitude, fading flag.
    void setSineTime(double seconds, int signal) { sineTime_[index(signal)] = seconds; }
    void setPhase(double radians, int signal) { phase_[index(signal)] = radians; }
    double sineTime(int signal) const { return sineTime_[index(signal)]; }
    double phase(int signal) const { return phase_[index(signal)]; }
    double phaseIncrement(int signal) const { return freq_[index(signal)]; }
    double currentAmplitude(int signal) const { return currentAmplitude_[index(signal)]; }
    bool isStopping(int signal) const { return isStopping_[index(signal)]; }

    void startPeriodicSignalA() { startGeneratorForSignal(0); }
    void startPeriodicSignalB() { startGeneratorForSignal(1); }
    // 0 = tone A, any other value tone B; called after its switch was stored.
    void startGeneratorForSignal(int signal);
    // Re-align a tone after its waveform was changed (0 = A, other = B).
    void switchSignalToSine(int signal);
    void switchSignalToRect(int signal);
    void switchSignalToTriangle(int signal);
    void switchSignalToSawtooth(int signal);

    std::string archiveClassName() const override;
    // The archived settings after the base's, in their order in the file.
    static const tsl::FieldTable<ZEVOPeriodicSignal>& periodicFields();
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

private:
    static int index(int signal) { return signal == 0 ? 0 : 1; }
    static double frac(double x);
    bool plays(int s) const { return (s == 0 ? runningState() : bool(runningState2_)) || isStopping_[s]; }
    bool switchedOn(int s) const { return s == 0 ? runningState() : bool(runningState2_); }
    double targetAmplitude(int s) const { return s == 0 ? signalAmplitude() : double(signalAmplitude2_); }
    void realignOnStart(int s);
    void switchSignal(int s, int waveformKind);
    void fillPass(float* channel1, float* channel2, int frames, unsigned stride);
    void nonSinePass(int frames, const double gains[2][2]);
    void completeFade(int s);

    std::array<ZEVOGeneratorValue<int>, 2> signalType_;
    ZEVOGeneratorValue<bool> runningState2_;
    ZEVOGeneratorValue<bool> oversample_;
    std::array<ZEVOGeneratorValue<bool>, 2> isStopping_;
    ZEVOGeneratorValue<double> signalAmplitude2_;
    ZEVOGeneratorValue<double> panValue2_;
    std::array<ZEVOGeneratorValue<double>, 2> frequency_;
    std::array<ZEVOGeneratorValue<double>, 2> dutyCycle_;
    std::array<ZEVOGeneratorValue<double>, 2> sineTime_;
    std::array<ZEVOGeneratorValue<double>, 2> triangleValue_;
    std::array<ZEVOGeneratorValue<double>, 2> freq_;
    std::array<ZEVOGeneratorValue<double>, 2> phase_;
    std::array<ZEVOGeneratorValue<double>, 2> currentAmplitude_;
    ZEVOGeneratorValue<double> initialPhaseB_;
    ZEVOGeneratorValue<double> sampleRate_;

    // Audio thread only. Per channel: the last 367 oversampled samples of
    // the previous pass, then the pass's own; the non-sine part at the
    // output rate.
    static constexpr int kKept = kMFilter16Length - 1;
    static constexpr int kOversampledLength = kKept + kOversampling * kMaximumBufferSize;
    std::array<std::array<double, kOversampledLength>, 2> overSampledBuffer_ {};
    std::array<std::array<double, kMaximumBufferSize>, 2> decimatedBuffer_ {};
    // Per tone: its times, then its waveform's values, over a pass.
    std::array<std::array<double, kOversampling * kMaximumBufferSize>, 2> waveformBuffer_ {};
};
