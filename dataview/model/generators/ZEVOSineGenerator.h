#pragma once
// The calibration windows' test tone: one sine of settable frequency and
// amplitude, attached as a data source to an output channel. A frequency
// change glides: the phase increment in use moves 0.1 % of the way to its
// target per sample. Amplitude changes take effect at the next sample.
// A scriptable element, not a ZEVOGenerator, and not archived. Scripts
// read and set "frequency" (Hz, 0 to half the sample rate), "amplitude"
// (linear peak, 0 to 1: full scale), "sampleRate" (Hz, above 0, at most
// the highest rate a device runs at, at least twice the frequency) and
// read "rmsLevel"; a value that is not a finite number in range is refused
// and changes nothing.
//
// The setters run on the main thread, getData() on the audio I/O thread;
// every field is one value read whole, without a lock.

#include "OVRAElement.h"
#include "ScriptProperties.h"
#include "ZEVODataProtocols.h"
#include "ZEVOGeneratorValue.h"

#include <cstdint>
#include <memory>

class ZEVOSineGenerator : public OVRAElement, public ZEVODataSource, public tsl::ScriptPropertyOwner {
public:
    static constexpr double kTwoPi = 6.28318530717959;
    // The highest nominal rate of any device this program drives; before a
    // script sets the rate, frequencies are checked against its half.
    static constexpr double kHighestSampleRate = 768000.0;

    // Silent: frequency, period and amplitude 0.
    ZEVOSineGenerator();
    ZEVOSineGenerator(double frequency, double amplitude, double samplePeriod);
    // The script properties refer to this object.
    ZEVOSineGenerator(const ZEVOSineGenerator&) = delete;
    ZEVOSineGenerator& operator=(const ZEVOSineGenerator&) = delete;

    const tsl::ScriptProperties& scriptProperties() const override { return scriptProperties_; }

    // Writes length samples at data[i * stride], replacing what is there.
    void getData(float* data, unsigned length, unsigned stride);
    // The data source entry; the channel plays no part.
    void getData(float* data, ZEVODeviceChannel* channel, int length, int stride) override;
    // The device's entry: a cycle is rendered once, and every route of the
    // generator (other channels, or the same one again) plays its samples.
    void getCycleData(float* data, ZEVODeviceChannel* channel, int length, int stride,
                      const ZEVOOutputCycle& at) override;

    double frequency() const { return frequency_; }
    void setFrequency(double frequency);
    double samplePeriod() const { return samplePeriod_; }
    void setSamplePeriod(double seconds);
    double sampleRate() const { return 1.0 / samplePeriod_; }
    void setSampleRate(double rate) { setSamplePeriod(1.0 / rate); }
    double amplitude() const { return amplitude_; }
    void setAmplitude(double amplitude) { amplitude_ = amplitude; }
    double phase() const { return phase_; }
    void setPhase(double phase) { phase_ = phase; }
    double rmsLevel() const { return amplitude_ * 0.707106781186547; }
    // Half the sample rate; half the highest rate while none is set.
    double nyquistFrequency() const;

    // The last sample produced, the target and the gliding increment.
    double currentSample() const { return currentSample_; }
    double phaseInc() const { return phaseInc_; }
    double effectivePhaseInc() const { return effectivePhaseInc_; }

private:
    void declareScriptProperties();

    tsl::ScriptProperties scriptProperties_;
    ZEVOGeneratorValue<double> currentSample_;
    ZEVOGeneratorValue<double> frequency_;
    ZEVOGeneratorValue<double> samplePeriod_;
    ZEVOGeneratorValue<double> phase_;
    ZEVOGeneratorValue<double> phaseInc_;
    ZEVOGeneratorValue<double> effectivePhaseInc_;
    ZEVOGeneratorValue<double> amplitude_;

    // The frames of the current cycle rendered so far, on the I/O thread
    // only; the engine asks for at most this many frames of a cycle in one
    // piece, and a cycle longer than this renders its later pieces afresh.
    static constexpr int kCycleFrames = 16384;
    std::unique_ptr<float[]> cycleSamples_ {std::make_unique<float[]>(kCycleFrames)};
    const void* cycleClock_ = nullptr;
    std::uint64_t cycle_ = 0;
    int cycleFrames_ = 0;
};
