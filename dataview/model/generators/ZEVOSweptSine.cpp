/*
 * Plays a sweep in one of two ways. In the time domain each frame takes its phase from phaseAt()
 * at sweepTime_, and advance() then moves that position and tells when the run is over. In the
 * other domains the fill methods play a period that constructSequence() plans and builder_
 * computes from a spectrum. sweepTime_ counts samples for a linear sweep and seconds for the
 * others, so changes of type, duration, rate or frequency go through setSweepTimeDiffPhase(),
 * which also restarts the sweep.
 */
#include "ZEVOSweptSine.h"

#include "ArchiveClassRegistry.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "UserDefaults.h"
#include "ZEVOKissFFT.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <limits>
#include <optional>

namespace {

const char* const kSweepTypeKey = "ZEVOGenSweepTypeKey";
const char* const kSynthesisDomainKey = "ZEVOGenSweepSynthesisDomainKey";
const char* const kDirectionKey = "ZEVOGenSweepDirectionKey";
const char* const kDurationKey = "ZEVOGenSweepDurationKey";
const char* const kDurationTypeKey = "ZEVOGenSweepDurationTypeKey";
const char* const kRepeatKey = "ZEVOGenSweepRepeatKey";
const char* const kCurrentUpKey = "ZEVOGenSweepCurrentUpKey";
const char* const kSampleRateKey = "ZEVOGenSweepSampleRateKey";
const char* const kBottomFreqKey = "ZEVOGenSweepBottomFreqKey";
const char* const kTopFreqKey = "ZEVOGenSweepTopFreqKey";
// This key and the next two hold the values of the added cosine, not the generator's own running
// state, amplitude and pan.
const char* const kCosineRunningStateKey = "ZEVOGenSweepRunningStateKey";
const char* const kCosineAmplitudeKey = "ZEVOGenSweepSignalAmplitudeKey";
const char* const kCosinePanValueKey = "ZEVOGenSweepPanValueKey";

const char* const kOutOfBandAmplitudeDefault = "OutOfBandExcitationAmplitude";

// Stands in for a bottom frequency of 0 in the logarithmic formula, which divides by it.
constexpr double kLowestLogFrequency = 0.000001;

const tsl::ArchiveClassRegistration<ZEVOSweptSine> registration("ZEVOSweptSine");

} // namespace

ZEVOSweptSine::ZEVOSweptSine() : endOfRun_([this] { reportEndOfRun(); }) { ZEVOSweptSine::initData(); }

// Does not call initData() itself; decode() fills in the sweep's values.
ZEVOSweptSine::ZEVOSweptSine(tsl::DecodeTag tag) : ZEVOGenerator(tag), endOfRun_([this] { reportEndOfRun(); }) {}

// The defaults are a linear upward sweep from 0 to 6000 Hz over 96000 samples, 2 s at 48000 Hz.
// Fields are written directly, so the slope is computed once, after the values it depends on are
// set.
void ZEVOSweptSine::initData()
{
    ZEVOGenerator::initData();
    setReported(sweepSynthesisDomain_, TimeDomain, "sweepSynthesisDomain");
    period_.rewind();
    currentSweepUp_ = true;
    setReported(sweepType_, Linear, "sweepType");
    setReported(sweepDirection_, Up, "sweepDirection");
    sampleRate_ = 48000.0;
    setSamplePeriod(1.0 / 48000.0);
    sweepDuration_ = 2 * 48000;
    autoLevelLimitIndexMin_ = 1;
    autoLevelLimitIndexMax_ = sweepDuration_ / 2;
    logSweepDuration_ = sweepDuration_ / sampleRate_;
    sweepDurationType_ = 0;
    setReported(bottomFrequency_, 0.0, "bottomFrequency");
    logBottomFrequency_ = kLowestLogFrequency;
    setReported(topFrequency_, 6000.0, "topFrequency");
    setReported(sweepRepeat_, false, "sweepRepeat");
    setSweepTimeDiffPhase();
    setReported(runningStateCosine_, false, "runningStateCosine");
    setReported(signalAmplitudeCosine_, 0.1, "signalAmplitudeCosine");
    setReported(panValueCosine_, 0.0, "panValueCosine");
}

// The restart is needed even in the time domain, because the position changes its unit with the
// type. A new period is requested only if the type really changed.
void ZEVOSweptSine::setSweepType(int type)
{
    const int previous = sweepType_;
    setReported(sweepType_, type, "sweepType");
    setSweepTimeDiffPhase();
    if (sweepSynthesisDomain_ != TimeDomain && type != previous)
        constructSequence();
}

void ZEVOSweptSine::setSweepSynthesisDomain(int domain)
{
    setReported(sweepSynthesisDomain_, domain, "sweepSynthesisDomain");
    if (domain != TimeDomain)
        constructSequence();
}

// Leaves the position alone: a sweep switched from up to down midway turns back from where it is.
void ZEVOSweptSine::setSweepDirection(int direction) { setReported(sweepDirection_, direction, "sweepDirection"); }

void ZEVOSweptSine::setSweepRepeat(bool repeat) { setReported(sweepRepeat_, repeat, "sweepRepeat"); }

// Resets the equalised bin range to 1 up to half the length. It requests no new period;
// resetGenerator() and setCurrentSequence() do that when they find that the length differs from
// currentLength_.
void ZEVOSweptSine::setSweepDuration(int samples)
{
    sweepDuration_ = samples;
    autoLevelLimitIndexMin_ = 1;
    autoLevelLimitIndexMax_ = samples / 2;
    logSweepDuration_ = samples / double(sampleRate_);
    setSweepTimeDiffPhase();
}

// The rate must be stored before setSweepDuration() divides by it. The length in samples is kept,
// so the time changes: 96000 samples last 2 s at 48000 Hz and 1 s at 96000 Hz.
void ZEVOSweptSine::setSampleRate(double rate)
{
    sampleRate_ = rate;
    setSamplePeriod(1.0 / rate);
    setSweepDuration(sweepDuration_);
}

// The linear formula uses the frequency as given, 0 included; only the logarithmic one takes the
// raised copy.
void ZEVOSweptSine::setBottomFrequency(double frequency)
{
    setReported(bottomFrequency_, frequency, "bottomFrequency");
    logBottomFrequency_ = std::max(frequency, kLowestLogFrequency);
    setSweepTimeDiffPhase();
}

void ZEVOSweptSine::setTopFrequency(double frequency)
{
    setReported(topFrequency_, frequency, "topFrequency");
    setSweepTimeDiffPhase();
}

void ZEVOSweptSine::setRunningStateCosine(bool on) { setReported(runningStateCosine_, on, "runningStateCosine"); }

void ZEVOSweptSine::setSignalAmplitudeCosine(double amplitude)
{
    setReported(signalAmplitudeCosine_, amplitude, "signalAmplitudeCosine");
}

void ZEVOSweptSine::setPanValueCosine(double pan) { setReported(panValueCosine_, pan, "panValueCosine"); }

void ZEVOSweptSine::getPanScaleCosine(double gains[2]) const
{
    panScale(panType(), signalAmplitudeCosine_, panValueCosine_, gains);
}

// The term is half the frequency slope per sample, because the phase is its integral. Frequency
// over rate at sample n is 2 * term * n + bottom / rate, which reaches top / rate at n = D - 1.
// The defaults give 0.125 / 191998, about 6.5e-7.
void ZEVOSweptSine::setSweepTimeDiffPhase()
{
    const int D = sweepDuration_;
    // Fewer than two samples have no slope: a constant bottom frequency.
    sweepPhaseTerm_ = D >= 2 ? (topFrequency_ - bottomFrequency_) / sampleRate_ / (2.0 * D - 2.0) : 0.0;
    resetSweepTime();
}

// A downward start is the last position itself: 95999 for a linear sweep of 96000 samples, 2.0 for
// a logarithmic one of 2 s.
void ZEVOSweptSine::resetSweepTime()
{
    const int direction = sweepDirection_;
    if (direction == Up || direction == UpThenDown)
        sweepTime_ = 0.0;
    else
        sweepTime_ = sweepType_ == Linear ? sweepDuration_ - 1.0 : double(logSweepDuration_);
    // A restart begins on the leg its start position belongs to, so an up
    // and down sweep never ends after one frame because an earlier run was
    // left on the other leg.
    if (direction == UpThenDown)
        currentSweepUp_ = true;
    else if (direction == DownThenUp)
        currentSweepUp_ = false;
}

void ZEVOSweptSine::resetGenerator()
{
    if (sweepSynthesisDomain_ != TimeDomain) {
        if (currentLength_ != sweepDuration_)
            constructSequence();
        period_.rewind();
    }
    resetSweepTime();
}

// Unlike resetGenerator(), this checks the length in the time domain too and leaves the sweep
// position untouched.
void ZEVOSweptSine::setCurrentSequence()
{
    if (currentLength_ != sweepDuration_)
        constructSequence();
}

// The logarithmic phase is the integral of fb * exp(lnBeta * t / L), so equal times cover equal
// frequency ratios: from 20 to 20000 Hz in 2 s, the sweep passes about 632 Hz after 1 s. False
// means there is nothing to play, and the callers then leave the rest of the block silent.
bool ZEVOSweptSine::phaseAt(double position, double& phase) const
{
    const int type = sweepType_;
    if (type == Linear) {
        phase = kTwoPi * position * (sweepPhaseTerm_ * position + bottomFrequency_ / sampleRate_);
    } else if (type == Logarithmic) {
        const double fb = logBottomFrequency_, L = logSweepDuration_;
        const double lnBeta = std::log(topFrequency_ / fb);
        // Equal frequencies: the limit of the formula, a steady tone.
        phase = lnBeta == 0.0 ? kTwoPi * fb * position : kTwoPi * (fb * L / lnBeta) * std::exp(lnBeta * position / L);
    } else {
        return false;
    }
    // Settings without a sweep (no sample rate, a negative top frequency)
    // play silence rather than undefined samples.
    return std::isfinite(phase);
}

// Called after a frame was played; true means that frame was the last of a run without repeat. The
// end position itself is played, so a linear sweep of D samples has D frames. With two legs the
// turning point is played on both, which makes 2 * D frames.
bool ZEVOSweptSine::advance()
{
    const bool logarithmic = sweepType_ != Linear;
    const double end = logarithmic ? double(logSweepDuration_) : sweepDuration_ - 1.0;
    const double step = logarithmic ? samplePeriod() : 1.0;
    const bool repeat = sweepRepeat_;
    double position = sweepTime_;
    bool up = currentSweepUp_;
    bool stops = false;
    switch (sweepDirection_) {
    case Up:
        position += step;
        if (position > end) {
            position = 0.0;
            stops = !repeat;
        }
        // On a stop the position has already wrapped to the start, so the next run begins there
        // even without a reset.
        break;
    case Down:
        position -= step;
        if (position < 0.0) {
            position = end;
            stops = !repeat;
        }
        break;
    case UpThenDown:
    case DownThenUp:
        if (up) {
            position += step;
            if (position > end) {
                position = end;
                up = false;
                // A run ends on its second leg only: the upper end is the finish for down then up,
                // and merely the turn for up then down.
                stops = !repeat && sweepDirection_ == DownThenUp;
            }
        } else {
            position -= step;
            if (position < 0.0) {
                position = 0.0;
                up = true;
                stops = !repeat && sweepDirection_ == UpThenDown;
            }
        }
        break;
    // An unknown direction leaves the position where it is and never ends the run.
    default: return false;
    }
    sweepTime_ = position;
    currentSweepUp_ = up;
    return stops;
}

// Runs inside the render loop, so it writes the flag without the change notifications; endOfRun_
// passes those on to reportEndOfRun().
void ZEVOSweptSine::stopAtEnd()
{
    runningStateField() = false;
    endOfRun_.post();
}

// stopAtEnd() has cleared the flag by now, so an observer that reads it at willChange already sees
// the new value.
void ZEVOSweptSine::reportEndOfRun()
{
    willChange("runningState");
    didChange("runningState");
}

// Adds to what the channels hold, so generators can be mixed, whereas fillBuffer() overwrites. The
// gains are read once, and a change of level or pan during a block is heard from the next one.
void ZEVOSweptSine::fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames, unsigned bufferIndexOffset)
{
    const std::size_t stride = bufferIndexOffset;
    double g[2];
    getPanScale(g);
    // Playback of the period never calls advance(): repeat, direction, the cosine and the end of a
    // run have no effect here.
    if (sweepSynthesisDomain_ != TimeDomain) {
        ZEVOGeneratorSequence::Playback playback(period_);
        for (int i = 0; i < numberOfFrames; ++i) {
            const double v = playback.next();
            channel1[i * stride] = static_cast<float>(double(channel1[i * stride]) + v * g[0]);
            channel2[i * stride] = static_cast<float>(double(channel2[i * stride]) + v * g[1]);
        }
        return;
    }
    if (sweepDuration_ <= 0)
        return;
    double gc[2];
    getPanScaleCosine(gc);
    const bool cosine = runningStateCosine_;
    const int direction = sweepDirection_;
    const bool legs = direction == UpThenDown || direction == DownThenUp;
    for (int i = 0; i < numberOfFrames; ++i) {
        double phase;
        if (!phaseAt(sweepTime_, phase))
            return;
        const double s = std::sin(phase);
        double v1 = s * g[0], v2 = s * g[1];
        if (cosine) {
            const double c = std::cos(phase);
            v1 += c * gc[0];
            v2 += c * gc[1];
        }
        // On the way down the phase runs backwards. Since -sin(phase) equals sin(-phase), the sign
        // change gives the sine a phase that still rises. The cosine is turned with it; a plain
        // downward sweep is not.
        if (legs && !currentSweepUp_) {
            v1 = -v1;
            v2 = -v2;
        }
        channel1[i * stride] = static_cast<float>(double(channel1[i * stride]) + v1);
        channel2[i * stride] = static_cast<float>(double(channel2[i * stride]) + v2);
        if (advance()) {
            stopAtEnd();
            return; // the rest of the block stays silent
        }
    }
}

// One channel without pan. The frame counter outlives the loops, so the last loop can zero
// whatever the sweep did not reach: all frames for a duration of 0, or those after an early end.
void ZEVOSweptSine::fillBuffer(float* buffer, int numberOfFrames, unsigned bufferIndexOffset)
{
    const std::size_t stride = bufferIndexOffset;
    const double a = signalAmplitude();
    int i = 0;
    if (sweepSynthesisDomain_ != TimeDomain) {
        ZEVOGeneratorSequence::Playback playback(period_);
        for (; i < numberOfFrames; ++i)
            buffer[i * stride] = static_cast<float>(playback.next() * a);
        return;
    }
    if (sweepDuration_ > 0) {
        const double ac = signalAmplitudeCosine_;
        const bool cosine = runningStateCosine_;
        const int direction = sweepDirection_;
        const bool legs = direction == UpThenDown || direction == DownThenUp;
        for (; i < numberOfFrames; ++i) {
            double phase;
            if (!phaseAt(sweepTime_, phase))
                break;
            double v = std::sin(phase) * a;
            if (cosine)
                v += std::cos(phase) * ac;
            if (legs && !currentSweepUp_)
                v = -v;
            buffer[i * stride] = static_cast<float>(v);
            if (advance()) {
                stopAtEnd();
                // Frame i is already written; without this step the clearing loop would erase the
                // last sample of the sweep.
                ++i;
                break;
            }
        }
    }
    for (; i < numberOfFrames; ++i)
        buffer[i * stride] = 0.0f;
}

// Takes its value from the period whatever the synthesis domain, and leaves the time-domain
// position alone.
double ZEVOSweptSine::currentValue() noexcept
{
    ZEVOGeneratorSequence::Playback playback(period_);
    return playback.next();
}

namespace {

// What one build of the period reads, taken on the requesting thread.
struct PeriodPlan {
    int N = 0;
    double fs = 0.0, T = 0.0;
    bool logarithmic = false;
    double bottom = 0.0, top = 0.0;
    // Equalised: the measured magnitudes, the range and the gain outside it.
    std::vector<float> magnitudes;
    // Bins from lo up to but not including hi count as inside the range.
    int lo = 0, hi = 0;
    double outOfBand = 1.0;
};

// Sets a magnitude for each bin, turns a group delay into phases, transforms to time and scales
// the result to a peak of 0.99. Yields nothing when a newer request has replaced this one, which
// is checked between the costly stages, or when the transform can't be set up.
std::optional<std::vector<double>> buildPeriod(const PeriodPlan& p, const ZEVOSequenceBuilder::Superseded& superseded)
{
    const int N = p.N;
    // 96000 samples at 48000 Hz give bins 0.5 Hz apart, with bin 48000 at half the rate.
    const double fs = p.fs, T = p.T, df = fs / N;
    const int half = N / 2;
    const bool logarithmic = p.logarithmic;
    std::vector<double> A(half + 1, 1.0);
    if (p.magnitudes.empty()) {
        if (logarithmic) {
            // The magnitude stops rising below 10 Hz.
            const int K = int(10.0 / df);
            // With 0.5 Hz bins K is 20, so bins 1 to 19 are held at bin 20's 0.224. Bins wider
            // than 10 Hz give K = 0 and no ceiling.
            const double ceiling = K > 0 ? std::sqrt(1.0 / K) : std::numeric_limits<double>::infinity();
            for (int k = 1; k < half; ++k)
                A[k] = std::min(std::sqrt(1.0 / k), ceiling);
            A[half] = std::sqrt(1.0 / half);
        }
        const double lowest = std::floor(p.bottom / df);
        for (int k = 0; k < half && k < lowest; ++k)
            A[k] = 0.0;
        // The bin at the top frequency is kept: 6000 Hz at 0.5 Hz per bin gives 12001 as the first
        // cleared bin. The value is clamped while still a double, since converting one outside
        // int's range is undefined.
        const double above = std::ceil(p.top / df) + 1.0;
        for (int k = above < 0.0 ? 0 : above > half ? half : int(above); k < half; ++k)
            A[k] = 0.0;
    } else {
        const float* m = p.magnitudes.data();
        const double g = p.outOfBand;
        // Equalising divides by the measured magnitude. A bin that measured almost nothing gets a
        // gain of 1e10 instead of a division by zero.
        auto inverse = [m](int k) { return double(m[k]) < 1e-10 ? 1e10 : 1.0 / m[k]; };
        A[0] = p.lo == 0 ? inverse(0) * (logarithmic ? g : 1.0) : 0.0;
        for (int k = 1; k < half; ++k) {
            const double w = logarithmic ? std::sqrt(1.0 / k) : 1.0;
            A[k] = w * inverse(k) * ((k < p.lo || k >= p.hi) ? g : 1.0);
        }
        A[half] = m[half];
    }
    if (superseded())
        return std::nullopt;

    // Group delay per bin: linear 2kT; logarithmic from T/2 at bin 1 to
    // N·T at bin N/2.
    const double s = (1.0 / df - T / 2.0) / std::log2((fs / 2.0) / df);
    // The line is straight over octaves, so each octave lasts equally long: about 0.13 s for 96000
    // samples at 48000 Hz.
    const double c = T / 2.0 - s * std::log2(df);
    std::vector<std::complex<double>> X(N);
    X[0] = A[0];
    double theta = 0.0;
    for (int k = 1; k < half; ++k) {
        const double tau = logarithmic ? s * std::log2(k * df) + c : 2.0 * k * T;
        // Group delay is the negative slope of phase over frequency, so the phase is its running
        // sum, and each bin depends on the one before it.
        theta -= ZEVOSweptSine::kTwoPi * df * tau;
        // This is the conjugate of A * e^(i * theta). Its forward transform is the conjugate of
        // the unscaled inverse one, so the real part read below is the same signal.
        X[k] = {A[k] * std::cos(theta), -A[k] * std::sin(theta)};
    }
    X[half] = A[half];
    // Mirrored conjugates make the time signal real. For N = 8, bins 1 to 3 fill 7 to 5, and bin 4
    // has no partner.
    for (int k = 1; k < N - k; ++k)
        X[N - k] = std::conj(X[k]);
    // The swap releases the memory before the transform; clear() would keep it.
    std::vector<double>().swap(A);
    ZEVOKissFFT fft;
    if (superseded() || !fft.ZEVOKissFFTSetup(N, false, false))
        return std::nullopt;
    // The forward transform plays the spectrum's group delay forwards in
    // time; in place, sparing a second spectrum.
    fft.ZEVOKissFFTcomplex(X.data(), X.data());
    if (superseded())
        return std::nullopt;
    std::vector<double> period(N);
    double peak = 0.0;
    for (int n = 0; n < N; ++n) {
        period[n] = X[n].real() / N;
        peak = std::max(peak, std::abs(period[n]));
    }
    // The floor keeps an all-zero period silent instead of dividing by zero.
    const double scale = 0.99 / std::max(peak, 1e-10);
    for (double& x : period)
        x *= scale;
    return period;
}

} // namespace

// With magnitudes the period is equalised by them, otherwise it follows the sweep's type and
// frequencies. True means only that a build was requested, not that it is finished. Playback is
// rewound even when the request is refused.
bool ZEVOSweptSine::constructSequence(const float* magnitudes, std::size_t count)
{
    period_.rewind();
    PeriodPlan plan;
    plan.N = sweepDuration_;
    plan.fs = sampleRate_;
    plan.T = samplePeriod();
    const double df = plan.N > 0 ? plan.fs / plan.N : 0.0;
    // The negated comparisons refuse not-a-number as well as 0 and below. Magnitudes must reach
    // from bin 0 to half the length: 48001 values for 96000 samples.
    if (plan.N <= 0 || !(df > 0.0) || !(plan.T > 0.0) || (magnitudes && count < std::size_t(plan.N / 2) + 1))
        return false;
    plan.logarithmic = sweepType_ != Linear;
    plan.bottom = bottomFrequency_;
    plan.top = topFrequency_;
    if (magnitudes) {
        // Copied, because the build may run after the caller's array is gone.
        plan.magnitudes.assign(magnitudes, magnitudes + plan.N / 2 + 1);
        plan.lo = autoLevelLimitIndexMin_;
        plan.hi = autoLevelLimitIndexMax_;
        plan.outOfBand = tsl::UserDefaults::standard().floatForKey(kOutOfBandAmplitudeDefault);
    }
    builder_.request([plan = std::move(plan)](const ZEVOSequenceBuilder::Superseded& superseded) {
        return buildPeriod(plan, superseded);
    });
    // Notes the length requested, so that later resets with the same length don't ask for the
    // period again.
    currentLength_ = sweepDuration_;
    return true;
}

std::string ZEVOSweptSine::archiveClassName() const { return "ZEVOSweptSine"; }

const tsl::FieldTable<ZEVOSweptSine>& ZEVOSweptSine::sweepFields()
{
    using S = ZEVOSweptSine;
    using tsl::FieldType;
    static const tsl::FieldTable<S> table = [] {
        tsl::FieldTable<S> t;
        // Other types and domains are played (as nothing, or as frequency
        // domain), so they are kept as stored.
        t.accessor(kSweepTypeKey, FieldType::Int32, &S::sweepType, &S::setSweepType);
        t.accessor(kSynthesisDomainKey, FieldType::Int32, &S::sweepSynthesisDomain, &S::setSweepSynthesisDomain);
        t.accessor(kDirectionKey, FieldType::Int32, &S::sweepDirection, &S::setSweepDirection).within(Up, DownThenUp);
        t.accessor(kDurationKey, FieldType::Int32, &S::sweepDuration, &S::setSweepDuration)
            .within(0, kMaximumSequenceLength);
        t.accessor(kDurationTypeKey, FieldType::Int32, &S::sweepDurationType, &S::setSweepDurationType);
        t.accessor(kRepeatKey, FieldType::Bool, &S::sweepRepeat, &S::setSweepRepeat);
        // There is no setter for the leg, so the field is written directly. For the two-legged
        // directions, decode() then overwrites it through resetSweepTime().
        t.add(
            kCurrentUpKey, FieldType::Bool, [](const S& g) { return tsl::Value(g.currentSweepUp()); },
            [](S& g, const tsl::Value& v) { g.currentSweepUp_ = v.toBool(); });
        t.accessor(kSampleRateKey, FieldType::Double, &S::sampleRate, &S::setSampleRate)
            .within(0, 2 * kMaximumFrequency);
        t.accessor(kBottomFreqKey, FieldType::Double, &S::bottomFrequency, &S::setBottomFrequency)
            .within(0, kMaximumFrequency);
        t.accessor(kTopFreqKey, FieldType::Double, &S::topFrequency, &S::setTopFrequency).within(0, kMaximumFrequency);
        t.accessor(kCosineRunningStateKey, FieldType::Bool, &S::runningStateCosine, &S::setRunningStateCosine);
        t.accessor(kCosineAmplitudeKey, FieldType::Double, &S::signalAmplitudeCosine, &S::setSignalAmplitudeCosine)
            .within(0, kMaximumAmplitude);
        t.accessor(kCosinePanValueKey, FieldType::Double, &S::panValueCosine, &S::setPanValueCosine).within(-1, 1);
        return t;
    }();
    return table;
}

void ZEVOSweptSine::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVOGenerator::encode(archiver);
    sweepFields().encode(archiver, *this);
}

// The slope depends on several fields, so it is computed once they are all read. The length is
// zeroed first so that, if no period can be requested, a later reset still sees a difference and
// tries again.
void ZEVOSweptSine::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVOGenerator::decode(unarchiver);
    sweepFields().decode(unarchiver, *this);
    setSweepTimeDiffPhase();
    currentLength_ = 0;
    constructSequence();
}
