/*
 * Fills buffers with a sine wave that runs on smoothly from one call to the next. getData works on
 * local copies of phase, increment and sample and stores them at the end; the setters change only
 * the target increment, which the running one approaches.
 */
#include "ZEVOSineGenerator.h"

#include <cmath>
#include <cstddef>

ZEVOSineGenerator::ZEVOSineGenerator() = default;

ZEVOSineGenerator::ZEVOSineGenerator(double frequency, double amplitude, double samplePeriod)
    : frequency_(frequency)
    , samplePeriod_(samplePeriod)
    , phaseInc_(kTwoPi * frequency * samplePeriod)
    , effectivePhaseInc_(kTwoPi * frequency * samplePeriod)
    , amplitude_(amplitude)
{
}

void ZEVOSineGenerator::getData(float* data, unsigned length, unsigned stride)
{
    double phase = phase_;
    double inc = effectivePhaseInc_;
    double sample = currentSample_;
    for (unsigned i = 0; i < length; ++i) {
        sample = std::sin(phase) * amplitude_;
        data[std::size_t(i) * stride] = static_cast<float>(sample);
        phase += inc;
        if (phase > kTwoPi)
            phase -= kTwoPi;
        // Each sample closes 0.1% of the gap to the target, so a new frequency glides in; after
        // 1000 samples about 37% of the gap remains.
        inc = 0.999 * inc + 0.001 * phaseInc_;
    }
    // Setters of the phase during a block are overridden by the block's end.
    phase_ = phase;
    effectivePhaseInc_ = inc;
    currentSample_ = sample;
}

void ZEVOSineGenerator::getData(float* data, ZEVODeviceChannel*, int length, int stride)
{
    // A negative stride counts as 0, which puts every sample into data[0].
    if (length > 0)
        getData(data, static_cast<unsigned>(length), static_cast<unsigned>(stride < 0 ? 0 : stride));
}

void ZEVOSineGenerator::setFrequency(double frequency)
{
    frequency_ = frequency;
    phaseInc_ = kTwoPi * frequency * samplePeriod_;
}

void ZEVOSineGenerator::setSamplePeriod(double seconds)
{
    samplePeriod_ = seconds;
    phaseInc_ = kTwoPi * frequency_ * seconds;
}
