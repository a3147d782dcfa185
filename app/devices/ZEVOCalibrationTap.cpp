/*
 * Carries levels and tone settings between the audio callbacks and the window through atomics. A
 * setter stores its value and then raises settingsChanged_; getData collects both through
 * applyToneSettings before it fills a block. The other way round, setData stores a peak and raises
 * peakPending_, which takePeak lowers again.
 */
#include "ZEVOCalibrationTap.h"

#include "ZEVOCalibrationLevels.h"

ZEVOCalibrationTap::ZEVOCalibrationTap(std::function<void()> peakChanged)
    : peakChanged_(std::move(peakChanged)),
      sine_(kStartFrequency, kStartAmplitude, kStartSamplePeriod)
{
}

void ZEVOCalibrationTap::setData(const float* data, ZEVODeviceChannel*, int length, int stride)
{
    setInputMeanSquare(float(ZEVOCalibrationLevels::updateMeanSquare(inputMeanSquare(), data, length, stride)));
    peak_.store(ZEVOCalibrationLevels::peakValue(data, length, stride), std::memory_order_relaxed);
    // The exchange lets one block announce its peak; until takePeak lowers the flag, later blocks
    // just overwrite peak_, so a slow main thread does not collect a queue of notifications.
    if (!peakPending_.exchange(true, std::memory_order_acq_rel) && peakChanged_)
        peakChanged_();
}

float ZEVOCalibrationTap::takePeak()
{
    peakPending_.store(false, std::memory_order_release);
    return peak_.load(std::memory_order_relaxed);
}

void ZEVOCalibrationTap::getData(float* data, ZEVODeviceChannel*, int length, int stride)
{
    applyToneSettings();
    if (!toneOn()) {
        // Silence has to be written out, at the stride's positions alone: with a stride of 2,
        // samples 0, 2, 4 and so on.
        for (int i = 0; i < length; ++i)
            data[long(i) * stride] = 0.0f;
        return;
    }
    sine_.getData(data, unsigned(length), unsigned(stride));
    setOutputMeanSquare(float(ZEVOCalibrationLevels::updateMeanSquare(outputMeanSquare(), data, length, stride)));
}

void ZEVOCalibrationTap::applyToneSettings()
{
    if (resetPhase_.exchange(false, std::memory_order_acq_rel))
        sine_.setPhase(0.0);
    // The acquire pairs with the setters' release, so the values stored before the flag was raised
    // are visible below.
    if (!settingsChanged_.exchange(false, std::memory_order_acq_rel))
        return;
    sine_.setSamplePeriod(samplePeriod_.load(std::memory_order_relaxed));
    sine_.setFrequency(frequency_.load(std::memory_order_relaxed));
    sine_.setAmplitude(amplitude_.load(std::memory_order_relaxed));
}

void ZEVOCalibrationTap::setToneOn(bool on)
{
    // The reset makes the next start of the tone begin at phase 0.
    if (!on)
        resetPhase();
    toneOn_.store(on, std::memory_order_relaxed);
}

void ZEVOCalibrationTap::setAmplitude(double amplitude)
{
    amplitude_.store(amplitude, std::memory_order_relaxed);
    settingsChanged_.store(true, std::memory_order_release);
}

void ZEVOCalibrationTap::setFrequency(double frequency)
{
    frequency_.store(frequency, std::memory_order_relaxed);
    settingsChanged_.store(true, std::memory_order_release);
}

void ZEVOCalibrationTap::setSamplePeriod(double seconds)
{
    samplePeriod_.store(seconds, std::memory_order_relaxed);
    settingsChanged_.store(true, std::memory_order_release);
}
