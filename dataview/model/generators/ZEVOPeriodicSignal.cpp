/*
 * Adds two periodic tones, A (index 0) and B (index 1), each a sine, rectangle, triangle or
 * sawtooth, to what the two output channels already hold. The setters store settings, and the fill
 * moves amplitudes and sine increments towards them gradually. A sine runs on its phase in
 * radians, the other shapes on a running time in seconds, and a tone that joins the other takes
 * its position from whichever clock the other uses. In each pass the non-sine shapes are rendered
 * first, then the sines are added and the clocks advanced, and last the finished fades are closed.
 */
#include "ZEVOPeriodicSignal.h"

#include "ArchiveClassRegistry.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOPeriodicWaveforms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// These strings name the settings in saved archives, so changing one loses that setting from
// existing files. The running state, amplitude and pan keys have no 2 in their text but belong to
// tone B; tone A's running state and pan are held by the base class.
const char* const kSignalTypeKey = "ZEVOGenPerSignalTypeKey";
const char* const kSignalType2Key = "ZEVOGenPerSignalType2Key";
const char* const kRunningState2Key = "ZEVOGenPerRunningStateKey";
const char* const kSignalAmplitude2Key = "ZEVOGenPerSignalAmplitudeKey";
const char* const kPanValue2Key = "ZEVOGenPerPanValueKey";
const char* const kFrequencyKey = "ZEVOGenPerFundFrequencyKey";
const char* const kFrequency2Key = "ZEVOGenPerFundFrequency2Key";
const char* const kDutyCycleKey = "ZEVOGenPerDutyCycleKey";
const char* const kDutyCycle2Key = "ZEVOGenPerDutyCycle2Key";
const char* const kPhaseBKey = "ZEVOGenPerPhaseBKey";
const char* const kOversampleKey = "ZEVOGenPerOversampleKey";

// A fading tone is silent below this smoothed amplitude.
constexpr double kSilence = 0.000001;

// Uses the same name that archiveClassName() returns; keep the two equal.
const tsl::ArchiveClassRegistration<ZEVOPeriodicSignal> registration("ZEVOPeriodicSignal");

} // namespace

// The qualified call runs this class's own defaults; a derived class's override could not run from
// here anyway.
ZEVOPeriodicSignal::ZEVOPeriodicSignal() { ZEVOPeriodicSignal::initData(); }

// Skips initData(), so the settings are left for decode() to fill in.
ZEVOPeriodicSignal::ZEVOPeriodicSignal(tsl::DecodeTag tag) : ZEVOGenerator(tag) {}

void ZEVOPeriodicSignal::initData()
{
    ZEVOGenerator::initData();
    setReported(signalType_[0], Sine, "signalType");
    setReported(frequency_[0], 1000.0, "fundamentalFrequency");
    setReported(dutyCycle_[0], 0.5, "rectangularDutyCycle");
    setReported(runningState2_, false, "runningState2");
    setReported(signalAmplitude2_, 0.1, "signalAmplitude2");
    setReported(panValue2_, 0.0, "panValue2");
    setReported(signalType_[1], Sine, "signalType2");
    setReported(frequency_[1], 1000.0, "fundamentalFrequency2");
    setReported(dutyCycle_[1], 0.5, "rectangularDutyCycle2");
    setReported(initialPhaseB_, 0.0, "initialPhaseB");
    // The increments below are derived from the frequencies set above, so this part has to come
    // after them. At 1000 Hz and a sample period of 1/48000 s an increment is about 0.1309 radians
    // per frame.
    oversample_ = false;
    for (int s = 0; s < 2; ++s) {
        isStopping_[s] = false;
        sineTime_[s] = 0.0;
        triangleValue_[s] = 0.0;
        phase_[s] = 0.0;
        currentAmplitude_[s] = 0.0;
        freq_[s] = kTwoPi * frequency_[s] * samplePeriod();
    }
}

// Returns both tones to the start of their period, at their target increment but with amplitude 0,
// so a tone started alone afterwards fades in. The settings and the stopping flags stay as they
// are.
void ZEVOPeriodicSignal::resetGenerator()
{
    for (int s = 0; s < 2; ++s) {
        sineTime_[s] = 0.0;
        phase_[s] = 0.0;
        triangleValue_[s] = 0.0;
        freq_[s] = kTwoPi * frequency_[s] * samplePeriod();
        currentAmplitude_[s] = 0.0;
    }
}

// Switching off only marks the tone as stopping; the fill then fades it out and completeFade()
// clears the mark. Switching on leaves a pending mark set, so a tone switched on again in mid-fade
// first finishes that fade and then rises again.
void ZEVOPeriodicSignal::setRunningState(bool on)
{
    ZEVOGenerator::setRunningState(on);
    if (on)
        startGeneratorForSignal(0);
    else
        isStopping_[0] = true;
}

// The new state is stored before the start, because startGeneratorForSignal() chooses its case
// from the states of both tones.
void ZEVOPeriodicSignal::setRunningState2(bool on)
{
    setReported(runningState2_, on, "runningState2");
    if (on)
        startGeneratorForSignal(1);
    else
        isStopping_[1] = true;
}

// Stays true during a fade-out, so that an owner asking this keeps filling until the tone has died
// away.
bool ZEVOPeriodicSignal::isOn() const { return runningState() || runningState2_ || isStopping_[0] || isStopping_[1]; }

void ZEVOPeriodicSignal::setSamplePeriod(double seconds)
{
    ZEVOGenerator::setSamplePeriod(seconds);
    // Keeps the rate in step with the period: the realignment works with the rate, the fills with
    // the period. The period must not be 0. The sine increments are not changed here but glide to
    // their new targets during the fill.
    sampleRate_ = 1.0 / seconds;
}

// Asks for the gains at a level of 1.0, since the fill multiplies by the smoothed amplitude
// separately.
void ZEVOPeriodicSignal::getPanScale(double gains[2]) const { panScale(panType(), 1.0, panValue(), gains); }

void ZEVOPeriodicSignal::getPanScale2(double gains[2]) const { panScale(panType(), 1.0, panValue2_, gains); }

void ZEVOPeriodicSignal::setSignalType(int type) { setReported(signalType_[0], type, "signalType"); }

void ZEVOPeriodicSignal::setSignalType2(int type) { setReported(signalType_[1], type, "signalType2"); }

void ZEVOPeriodicSignal::setSignalAmplitude2(double amplitude)
{
    setReported(signalAmplitude2_, amplitude, "signalAmplitude2");
}

void ZEVOPeriodicSignal::setPanValue2(double pan) { setReported(panValue2_, pan, "panValue2"); }

// Any signal number other than 1 sets tone A. A sine glides to the new frequency, while the other
// shapes use it from the next pass on.
void ZEVOPeriodicSignal::setFundamentalFrequency(double frequency, int signal)
{
    if (signal == 1)
        setReported(frequency_[1], frequency, "fundamentalFrequency2");
    else
        setReported(frequency_[0], frequency, "fundamentalFrequency");
}

void ZEVOPeriodicSignal::setRectangularDutyCycle(double duty)
{
    setReported(dutyCycle_[0], duty, "rectangularDutyCycle");
}

void ZEVOPeriodicSignal::setRectangularDutyCycle2(double duty)
{
    setReported(dutyCycle_[1], duty, "rectangularDutyCycle2");
}

// Given in cycles, so 0.25 is 90 degrees. A non-sine tone B takes a new value at the next pass; a
// sine takes it when it is realigned.
void ZEVOPeriodicSignal::setInitialPhaseB(double cycles) { setReported(initialPhaseB_, cycles, "initialPhaseB"); }

// Truncates towards zero, so the sign is kept: 2.75 gives 0.75 and -1.25 gives -0.25.
double ZEVOPeriodicSignal::frac(double x) { return x - std::trunc(x); }

void ZEVOPeriodicSignal::startGeneratorForSignal(int signal)
{
    if (!runningState() && !runningState2_ && !isStopping_[0] && !isStopping_[1]) {
        resetGenerator();
        return;
    }
    // Three cases remain: both tones on, this tone off, or this tone on alone. Only the first
    // moves the clocks.
    const int s = index(signal);
    if (switchedOn(0) && switchedOn(1)) {
        // In step with the other tone, at full amplitude at once.
        realignOnStart(s);
        freq_[s] = kTwoPi * frequency_[s] / sampleRate_;
        currentAmplitude_[s] = targetAmplitude(s);
    } else if (!switchedOn(s)) {
        freq_[s] = kTwoPi * frequency_[s] * samplePeriod();
        currentAmplitude_[s] = targetAmplitude(s);
    }
    // A tone that runs alone continues from its phase and fades in.
}

// The delay allowances (12 to 14 output samples) line the tones up after the
// decimation filter's delay.
void ZEVOPeriodicSignal::realignOnStart(int s)
{
    const double fA = frequency_[0], fB = frequency_[1], fs = sampleRate_, phi = initialPhaseB_;
    if (s == 1) {
        if (signalType_[0] == Sine) {
            // With fA = 1000, fs = 48000, phi = 0 and pA = pi, tone A is half a period in: the
            // time becomes (0.2917 + 0.5) / 1000, about 0.79 ms, and the phase pi.
            const double pA = phase_[0];
            sineTime_[1] = (14.0 * fA / fs + frac(pA / kTwoPi) - phi / fA) / fA;
            phase_[1] = pA - kTwoPi * phi;
        } else {
            const double tA = sineTime_[0];
            sineTime_[1] = (fA / fs + frac(tA * fA) - phi / fA) / fA;
            phase_[1] = kTwoPi * (frac(tA * fA) - phi - 13.0 * fA / fs);
        }
    } else {
        if (signalType_[1] == Sine) {
            const double pB = phase_[1];
            sineTime_[0] = (13.0 * fB / fs + frac(pB / kTwoPi) + phi) / fB;
            phase_[0] = pB + kTwoPi * phi;
        } else {
            const double tB = sineTime_[1];
            sineTime_[0] = (phi / fB + frac(tB * fB) - fB / fs) / fB;
            phase_[0] = kTwoPi * (phi / fB + frac(tB * fB) - 14.0 * fB / fs);
        }
    }
}

void ZEVOPeriodicSignal::switchSignalToSine(int signal) { switchSignal(index(signal), Sine); }

void ZEVOPeriodicSignal::switchSignalToRect(int signal) { switchSignal(index(signal), Rectangle); }

void ZEVOPeriodicSignal::switchSignalToTriangle(int signal) { switchSignal(index(signal), Triangle); }

void ZEVOPeriodicSignal::switchSignalToSawtooth(int signal) { switchSignal(index(signal), Sawtooth); }

// Prepares tone s for a new shape by setting just the clock that shape runs on; the type itself is
// stored by the setSignalType() setters. Unless both tones are on there is nothing to line up
// with, and the clock restarts at 0.
void ZEVOPeriodicSignal::switchSignal(int s, int kind)
{
    if (!(switchedOn(0) && switchedOn(1))) {
        if (kind == Sine)
            phase_[s] = 0.0;
        else
            sineTime_[s] = 0.0;
        return;
    }
    const double fA = frequency_[0], fB = frequency_[1], fs = sampleRate_, phi = initialPhaseB_;
    // A triangle gets an allowance of 12 samples against a sine, where the rectangle and sawtooth
    // get 14 (tone B) or 13 (tone A).
    const bool triangle = kind == Triangle;
    if (s == 1) {
        if (signalType_[0] == Sine) {
            const double pA = phase_[0];
            if (kind == Sine)
                phase_[1] = pA - kTwoPi * phi;
            else
                sineTime_[1] = ((triangle ? 12.0 : 14.0) * fA / fs + frac(pA / kTwoPi) - phi / fA) / fA;
        } else {
            const double tA = sineTime_[0];
            if (kind == Sine)
                phase_[1] = kTwoPi * (frac(tA * fA) - phi - 13.0 * fA / fs);
            else
                sineTime_[1] = (fA / fs + frac(tA * fA) - phi / fA) / fA;
        }
    } else {
        if (signalType_[1] == Sine) {
            const double pB = phase_[1];
            // The allowance is written directly in seconds here: 13 / fs equals the (13 fB / fs) /
            // fB of realignOnStart().
            if (kind == Sine)
                phase_[0] = pB + kTwoPi * phi;
            else
                sineTime_[0] = (triangle ? 12.0 : 13.0) / fs + (frac(pB / kTwoPi) + phi) / fB;
        } else {
            const double tB = sineTime_[1];
            if (kind == Sine)
                phase_[0] = kTwoPi * (phi / fB + frac(tB * fB) - 14.0 * fB / fs);
            else
                sineTime_[0] = (phi / fB + frac(tB * fB) - fB / fs) / fB;
        }
    }
}

// Splits a block of any length into passes of at most kMaximumBufferSize frames. The offset counts
// floats, not frames: after 512 frames with a stride of 2 the next pass starts 1024 floats further
// on. With no frames nothing is touched.
void ZEVOPeriodicSignal::fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames,
                                            unsigned bufferIndexOffset)
{
    for (int done = 0; done < numberOfFrames;) {
        const int frames = std::min(kMaximumBufferSize, numberOfFrames - done);
        const std::size_t offset = std::size_t(done) * bufferIndexOffset;
        fillPass(channel1 + offset, channel2 + offset, frames, bufferIndexOffset);
        done += frames;
    }
}

void ZEVOPeriodicSignal::fillPass(float* channel1, float* channel2, int frames, unsigned stride)
{
    double gains[2][2];
    getPanScale(gains[0]);
    getPanScale2(gains[1]);
    const bool nonSine = signalType_[0] != Sine || signalType_[1] != Sine;
    // Must run before the loop below: it reads the running times at the start of the block without
    // storing them back, and the loop then advances them.
    if (nonSine)
        nonSinePass(frames, gains);

    const double T = samplePeriod();
    bool sine[2], audible[2];
    double targetIncrement[2];
    for (int s = 0; s < 2; ++s) {
        sine[s] = signalType_[s] == Sine;
        audible[s] = plays(s);
        targetIncrement[s] = kTwoPi * frequency_[s] * T;
    }
    for (int k = 0; k < frames; ++k) {
        double add[2] = {0.0, 0.0};
        // With two sine tones the decimated buffers were not refilled and still hold an older
        // block, so they are not read.
        if (nonSine) {
            add[0] = decimatedBuffer_[0][k];
            add[1] = decimatedBuffer_[1][k];
        }
        for (int s = 0; s < 2; ++s) {
            // A tone skipped here keeps its phase, increment and amplitude.
            if (!sine[s] || !audible[s])
                continue;
            double p = phase_[s];
            const double inc = freq_[s];
            const double a = currentAmplitude_[s];
            const double value = std::sin(p) * a;
            p += inc;
            // One subtraction is enough as long as the increment is below a full turn, that is,
            // the frequency is below the sample rate.
            if (p > kTwoPi)
                p -= kTwoPi;
            phase_[s] = p;
            // Each frame closes a thousandth of the gap to the target, so about 37 % of a step
            // remains after 1000 frames. The phase stays continuous, so a frequency change does
            // not click.
            freq_[s] = 0.999 * inc + 0.001 * targetIncrement[s];
            // A stopping tone decays towards 0. From an amplitude of 0.1 it falls below kSilence
            // after about 11,500 frames, roughly 0.24 s at 48 kHz.
            currentAmplitude_[s] = 0.999 * a + (isStopping_[s] ? 0.0 : 0.001 * targetAmplitude(s));
            add[0] += value * gains[s][0];
            add[1] += value * gains[s][1];
        }
        float& out1 = channel1[std::size_t(k) * stride];
        float& out2 = channel2[std::size_t(k) * stride];
        // Added to the present contents, so the caller decides what the tones are mixed into.
        out1 = static_cast<float>(double(out1) + add[0]);
        out2 = static_cast<float>(double(out2) + add[1]);
        // The running time advances for sines too, unlike the phase, which moves only for sines.
        for (int s = 0; s < 2; ++s) {
            if (!audible[s])
                continue;
            const double f = frequency_[s];
            double t = sineTime_[s] + T;
            // Goes back one period on reaching two, so after the first period the time stays
            // between one and two periods: at 1000 Hz, 2 ms becomes 1 ms.
            if (t >= 2.0 / f)
                t -= 1.0 / f;
            sineTime_[s] = t;
        }
    }
    completeFade(0);
    completeFade(1);
}

namespace {

// v[m] *= a_m for m < count, where a_0 = a and a_(m+1) = a_m r + c; returns
// a_count. Four chains each step four samples at once, a_(m+4) = a_m r^4 +
// c (1 + r + r^2 + r^3), so that no sample waits for the one before. The
// amplitudes differ from one step at a time only by rounding (about 1e-14
// of the amplitude over a block), and the chains restart from a_count at
// every block, so nothing accumulates.
double applySmoothedAmplitude(double* v, int count, double a, double r, double c)
{
    double lane[4];
    // With a = 0, r = 0.999 and c = 0.0001 the lanes start at 0, 0.0001, 0.0001999 and about
    // 0.0002997.
    for (int j = 0; j < 4; ++j) {
        lane[j] = a;
        a = a * r + c;
    }
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double c4 = c * ((1.0 + r) + r2 * (1.0 + r));
    int m = 0;
    for (; m + 4 <= count; m += 4) {
        for (int j = 0; j < 4; ++j) {
            v[m + j] *= lane[j];
            lane[j] = lane[j] * r4 + c4;
        }
    }
    // The first lane now holds the amplitude of the first sample not yet done. For count = 6 one
    // group covers samples 0 to 3, this is a_4, and the tail does samples 4 and 5 and returns a_6.
    a = lane[0];
    for (; m < count; ++m) {
        v[m] *= a;
        a = a * r + c;
    }
    return a;
}

} // namespace

// Renders the non-sine tones into decimatedBuffer_, either directly or at kOversampling times the
// rate followed by decimation. Tone amplitudes and held values are carried on to the next block,
// but the running times are left for fillPass() to advance.
void ZEVOPeriodicSignal::nonSinePass(int frames, const double gains[2][2])
{
    const bool over = oversample_;
    const int count = over ? kOversampling * frames : frames;
    const double T = samplePeriod();
    const double step = over ? T / kOversampling : T;
    // The factor applies per computed sample, so it is closer to 1 when there are more samples per
    // frame.
    const double r = over ? 0.9999 : 0.999;
    // At 1000 Hz, a relative phase of 0.25 and 48 kHz, tone B's offset below is 0.00025 +
    // 0.0000208, about 0.27 ms.
    const double fB = frequency_[1];
    // Tone B plays behind its own running time by its relative phase and
    // one sample.
    const double offset[2] = {0.0, initialPhaseB_ / fB + T};
    // In passes over the whole block: the times, the waveforms tone by
    // tone, the smoothed amplitudes, then the pan gains; apart, the
    // waveform and gain passes vectorise.
    bool nonSine[2], audible[2];
    double approach[2];
    double* values[2] = {waveformBuffer_[0].data(), waveformBuffer_[1].data()};
    for (int s = 0; s < 2; ++s) {
        nonSine[s] = signalType_[s] != Sine;
        audible[s] = plays(s);
        // A sine tone is smoothed in the output pass, frame by frame; doing
        // it here too would advance it a whole block at each block start.
        approach[s] = isStopping_[s] ? 0.0 : (1.0 - r) * targetAmplitude(s);
    }
    // The running times by repeated addition, as the tone's own clock
    // advances: a time that lands on a waveform edge must land there the
    // same way every time. Both tones' chains in one loop, so they overlap.
    double t[2] = {sineTime_[0], sineTime_[1]};
    for (int m = 0; m < count; ++m) {
        values[0][m] = t[0] - offset[0];
        values[1][m] = t[1] - offset[1];
        t[0] += step;
        t[1] += step;
    }
    for (int s = 0; s < 2; ++s) {
        if (!nonSine[s])
            continue;
        ZEVOPeriodicShape shape = ZEVOPeriodicShapeOf(signalType_[s], frequency_[s], dutyCycle_[s], triangleValue_[s]);
        ZEVOPeriodicWaveformValues(shape, values[s], count);
        // Hands the held value on to the next block, so the waveform continues across the
        // boundary.
        triangleValue_[s] = shape.hold;
    }
    for (int s = 0; s < 2; ++s)
        if (nonSine[s])
            currentAmplitude_[s] = applySmoothedAmplitude(values[s], count, currentAmplitude_[s], r, approach[s]);

    // Then the pan gains, tone A's share added before tone B's; a silent
    // or sine tone adds nothing here. Branch-free, so the loop vectorises.
    double* out[2];
    // New oversampled values go behind the kKept samples left from the previous block, which the
    // decimation filter needs as its history.
    for (int c = 0; c < 2; ++c)
        out[c] = over ? overSampledBuffer_[c].data() + kKept : decimatedBuffer_[c].data();
    const bool addsA = nonSine[0] && audible[0];
    const bool addsB = nonSine[1] && audible[1];
    for (int c = 0; c < 2; ++c) {
        double* o = out[c];
        const double gA = gains[0][c];
        const double gB = gains[1][c];
        const double* vA = values[0];
        const double* vB = values[1];
        if (addsA && addsB) {
            for (int m = 0; m < count; ++m)
                o[m] = (0.0 + vA[m] * gA) + vB[m] * gB;
        } else if (addsA || addsB) {
            const double* v = addsA ? vA : vB;
            const double g = addsA ? gA : gB;
            for (int m = 0; m < count; ++m)
                o[m] = 0.0 + v[m] * g;
        } else {
            // Zeros must be written, because fillPass() adds this buffer whenever either tone is
            // not a sine, even if nothing non-sine is audible.
            std::fill(o, o + count, 0.0);
        }
    }
    if (!over)
        return;
    for (int c = 0; c < 2; ++c) {
        double* x = overSampledBuffer_[c].data();
        MFilter16Decimate(x, frames, decimatedBuffer_[c].data());
        // Moves the last kKept input samples to the front as history for the next block. The two
        // ranges overlap when a short pass yields fewer than kKept new samples, hence memmove
        // rather than memcpy.
        std::memmove(x, x + std::size_t(kOversampling) * frames, sizeof(double) * kKept);
    }
}

// Called once per pass for each tone, so a fade ends at a pass boundary, not at the exact frame.
void ZEVOPeriodicSignal::completeFade(int s)
{
    if (!isStopping_[s] || currentAmplitude_[s] >= kSilence)
        return;
    isStopping_[s] = false;
    if (switchedOn(s))
        return; // switched on again meanwhile: it fades in from here
    const int other = 1 - s;
    // The last tone to finish resets both. If both end in the same pass, the call for tone A still
    // sees B stopping and takes the other branch; the call for tone B then finds A finished and
    // resets.
    if (!switchedOn(other) && !isStopping_[other]) {
        resetGenerator();
    } else {
        // Ready for a later start in step with the other tone.
        freq_[s] = kTwoPi * frequency_[s] * samplePeriod();
        currentAmplitude_[s] = targetAmplitude(s);
    }
}

std::string ZEVOPeriodicSignal::archiveClassName() const { return "ZEVOPeriodicSignal"; }

// The table is built on first use and shared by encode() and decode(), so both use the same keys
// and ranges.
const tsl::FieldTable<ZEVOPeriodicSignal>& ZEVOPeriodicSignal::periodicFields()
{
    using P = ZEVOPeriodicSignal;
    using tsl::FieldType;
    static const tsl::FieldTable<P> table = [] {
        tsl::FieldTable<P> t;
        // The frequency setter takes a tone number, so it does not fit the plain accessor form.
        // The tone is captured by value because the field outlives this call.
        const auto frequency = [&t](const char* key, int signal) -> tsl::Field<P>& {
            return t
                .add(
                    key, FieldType::Double, [signal](const P& g) { return tsl::Value(g.frequency_[signal]); },
                    [signal](P& g, const tsl::Value& v) { g.setFundamentalFrequency(v.toDouble(), signal); })
                .within(0, kMaximumFrequency);
        };
        t.accessor(kSignalTypeKey, FieldType::Int32, &P::signalType, &P::setSignalType).within(Sine, Sawtooth);
        t.accessor(kSignalType2Key, FieldType::Int32, &P::signalType2, &P::setSignalType2).within(Sine, Sawtooth);
        // Switching tone B on realigns it with A, so it comes after its values.
        t.accessor(kRunningState2Key, FieldType::Bool, &P::runningState2, &P::setRunningState2).decodedAfterTheOthers();
        t.accessor(kSignalAmplitude2Key, FieldType::Double, &P::signalAmplitude2, &P::setSignalAmplitude2)
            .within(0, kMaximumAmplitude);
        t.accessor(kPanValue2Key, FieldType::Double, &P::panValue2, &P::setPanValue2).within(-1, 1);
        frequency(kFrequencyKey, 0);
        frequency(kFrequency2Key, 1);
        t.accessor(kDutyCycleKey, FieldType::Double, &P::rectangularDutyCycle, &P::setRectangularDutyCycle)
            .within(0, 1);
        t.accessor(kDutyCycle2Key, FieldType::Double, &P::rectangularDutyCycle2, &P::setRectangularDutyCycle2)
            .within(0, 1);
        // In periods: −180° … 180°.
        t.accessor(kPhaseBKey, FieldType::Double, &P::initialPhaseB, &P::setInitialPhaseB).within(-0.5, 0.5);
        t.accessor(kOversampleKey, FieldType::Bool, &P::oversample, &P::setOversample).decodedAfterTheOthers();
        return t;
    }();
    return table;
}

void ZEVOPeriodicSignal::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVOGenerator::encode(archiver);
    periodicFields().encode(archiver, *this);
}

void ZEVOPeriodicSignal::decode(tsl::KeyedUnarchiver& unarchiver)
{
    // The base's settings are restored first, then tone B's and the waveform settings.
    ZEVOGenerator::decode(unarchiver);
    periodicFields().decode(unarchiver, *this);
    // Restoring a tone as off goes through its setter, which marks it as stopping. Without
    // clearing the marks a freshly loaded generator would report itself as on.
    isStopping_[0] = false;
    isStopping_[1] = false;
}
