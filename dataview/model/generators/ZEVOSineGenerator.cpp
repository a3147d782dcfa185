/*
 * Produces a sine from a running phase and keeps it continuous from one block to the next. Setters
 * on the main thread change only the target increment phaseInc_, and the render loop pulls the
 * increment in use towards it. getCycleData() sits above that loop and keeps the samples of the
 * current cycle, so several routes of one generator don't each advance the phase. Script values
 * pass through acceptable() before they reach a setter.
 */
#include "ZEVOSineGenerator.h"

#include "ScriptErrors.h"

#include <cmath>
#include <cstddef>

namespace {

// A script's value, or the refusal of it on the current command.
bool acceptable(double value, bool valid, const char* what)
{
    // The finite check catches not-a-number and infinity even if a caller's range test were to let
    // them by.
    if (std::isfinite(value) && valid)
        return true;
    if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
        command->setScriptError(tsl::kScriptErrorInvalidValue, std::string("Invalid value for ") + what + ".");
    return false;
}

} // namespace

ZEVOSineGenerator::ZEVOSineGenerator() { declareScriptProperties(); }

// The increment in use starts at its target, so the first tone doesn't glide up from 0 Hz. 1000 Hz
// at 48000 Hz gives about 0.1309 radians per sample.
ZEVOSineGenerator::ZEVOSineGenerator(double frequency, double amplitude, double samplePeriod)
    : frequency_(frequency),
      samplePeriod_(samplePeriod),
      phaseInc_(kTwoPi * frequency * samplePeriod),
      effectivePhaseInc_(kTwoPi * frequency * samplePeriod),
      amplitude_(amplitude)
{
    declareScriptProperties();
}

void ZEVOSineGenerator::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptProperties_;
    p.addReal(
        "frequency", [this] { return frequency(); },
        [this](double f) {
            if (acceptable(f, f >= 0.0 && f <= nyquistFrequency(),
                           "the frequency: a number of hertz from 0 to half the sample rate"))
                setFrequency(f);
        });
    p.addReal(
        "amplitude", [this] { return amplitude(); },
        [this](double a) {
            if (acceptable(a, a >= 0.0 && a <= 1.0, "the amplitude: a linear peak value from 0 to 1 (full scale)"))
                setAmplitude(a);
        });
    // A period of 0 reads as rate 0 instead of a division by zero. To go below twice the present
    // frequency, a script must lower the frequency first.
    p.addReal(
        "sampleRate", [this] { return samplePeriod_ > 0.0 ? sampleRate() : 0.0; },
        [this](double r) {
            if (acceptable(r, r > 0.0 && r <= kHighestSampleRate && frequency_ <= r / 2.0,
                           "the sample rate: a number of hertz above 0, at least twice the frequency"))
                setSampleRate(r);
        });
    p.addReal("rmsLevel", [this] { return rmsLevel(); });
}

double ZEVOSineGenerator::nyquistFrequency() const
{
    return (samplePeriod_ > 0.0 ? sampleRate() : kHighestSampleRate) / 2.0;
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
        // After 1000 samples about 37 % of a frequency step is still left (0.999^1000).
        inc = 0.999 * inc + 0.001 * phaseInc_;
    }
    // Setters of the phase during a block are overridden by the block's end.
    phase_ = phase;
    effectivePhaseInc_ = inc;
    currentSample_ = sample;
}

void ZEVOSineGenerator::getData(float* data, ZEVODeviceChannel*, int length, int stride)
{
    // A negative length would become a huge unsigned count, hence the test before the cast.
    if (length > 0)
        getData(data, static_cast<unsigned>(length), static_cast<unsigned>(stride < 0 ? 0 : stride));
}

void ZEVOSineGenerator::getCycleData(float* data, ZEVODeviceChannel*, int length, int stride, const ZEVOOutputCycle& at)
{
    if (length <= 0)
        return;
    const unsigned step = static_cast<unsigned>(stride < 0 ? 0 : stride);
    if (at.clock != cycleClock_ || at.cycle != cycle_) {
        cycleClock_ = at.clock;
        cycle_ = at.cycle;
        cycleFrames_ = 0;
    }
    const int end = at.frame + length;
    // A piece past what the cycle keeps, or after a gap in it, is rendered
    // straight on.
    if (at.frame < 0 || at.frame > cycleFrames_ || end > kCycleFrames) {
        getData(data, static_cast<unsigned>(length), step);
        return;
    }
    // Only the missing tail is rendered. With 512 frames kept, a request for 256 to 767 renders
    // 512 to 767, and a repeat of 0 to 511 only copies.
    if (end > cycleFrames_) {
        getData(cycleSamples_.get() + cycleFrames_, static_cast<unsigned>(end - cycleFrames_), 1);
        cycleFrames_ = end;
    }
    const float* from = cycleSamples_.get() + at.frame;
    for (int i = 0; i < length; ++i)
        data[std::size_t(i) * step] = from[i];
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
