#pragma once
// What a calibration window attaches to its channels: the destination of its
// input channel, where it smooths the mean square and takes each block's
// peak, and the source of its output channel, where it plays the reference
// tone and smooths the tone's mean square.
//
// Threads: setData runs on the device's worker thread, getData on the I/O
// thread; the main thread reads the levels and sets the tone. The levels
// are relaxed atomics; tone settings reach the generator at the start of
// the next output block, so the generator is only ever touched by one
// thread at a time. Nothing here allocates or locks on the I/O thread.

#include "ZEVODataProtocols.h"
#include "ZEVOSineGenerator.h"

#include <atomic>
#include <functional>

class ZEVOCalibrationTap : public ZEVODataDestination, public ZEVODataSource {
public:
    static constexpr double kStartFrequency = 1000.0;
    static constexpr double kStartAmplitude = 0.25;
    static constexpr double kStartSamplePeriod = 1.0 / 48000.0;

    // peakChanged runs on the worker thread when a block's peak is new and
    // the last one was taken (takePeak); it should only post to the main
    // thread.
    explicit ZEVOCalibrationTap(std::function<void()> peakChanged);

    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override;
    void getData(float* data, ZEVODeviceChannel* channel, int length, int stride) override;

    float inputMeanSquare() const { return inputMeanSquare_.load(std::memory_order_relaxed); }
    float outputMeanSquare() const { return outputMeanSquare_.load(std::memory_order_relaxed); }
    void setInputMeanSquare(float value) { inputMeanSquare_.store(value, std::memory_order_relaxed); }
    void setOutputMeanSquare(float value) { outputMeanSquare_.store(value, std::memory_order_relaxed); }
    // The last block's peak; the next block's peak is announced again.
    float takePeak();

    // Tone settings, from the main thread.
    void setToneOn(bool on);
    bool toneOn() const { return toneOn_.load(std::memory_order_relaxed); }
    void setAmplitude(double amplitude);
    double amplitude() const { return amplitude_.load(std::memory_order_relaxed); }
    void setFrequency(double frequency);
    void setSamplePeriod(double seconds);
    // The phase starts again at 0 with the next block.
    void resetPhase() { resetPhase_.store(true, std::memory_order_relaxed); }
    // The tone's RMS in full scale.
    double toneRMS() const { return amplitude() * 0.707106781186547; }

private:
    void applyToneSettings();

    std::function<void()> peakChanged_;
    ZEVOSineGenerator sine_;
    std::atomic<float> inputMeanSquare_ {0.0f};
    std::atomic<float> outputMeanSquare_ {0.0f};
    std::atomic<float> peak_ {0.0f};
    std::atomic<bool> peakPending_ {false};
    std::atomic<bool> toneOn_ {false};
    std::atomic<double> amplitude_ {kStartAmplitude};
    std::atomic<double> frequency_ {kStartFrequency};
    std::atomic<double> samplePeriod_ {kStartSamplePeriod};
    std::atomic<bool> settingsChanged_ {false};
    std::atomic<bool> resetPhase_ {false};
};
