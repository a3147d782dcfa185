/*
 * Plays up to three noise signals, each with its own running state, level, pan and white or pink
 * filter. The random one draws from drand48() inside the fill, the MLS one reads bits from a
 * table, and the pseudo-random one plays a period made by an inverse FFT. Setting an MLS or
 * pseudo-random length only stores it; resetGenerator() or decode() puts it to use. Restarts of
 * the MLS reach the player through one packed atomic word, and the pseudo-random period is played
 * through a ZEVOGeneratorSequence.
 */
#include "ZEVONoiseSignal.h"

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
#include <cstdlib>
#include <optional>

namespace {

const char* const kNoiseTypeKey = "ZEVOGenNoiseTypeKey";
const char* const kPsRndRunningStateKey = "ZEVOGenPsRndRunningStateKey";
const char* const kPsRndSignalAmplitudeKey = "ZEVOGenPsRndSignalAmplitudeKey";
const char* const kPsRndPanValueKey = "ZEVOGenPsRndPanValueKey";
const char* const kPsRndFilterTypeKey = "ZEVOGenPsRndFilterTypeKey";
const char* const kPsRndSequenceLengthKey = "ZEVOGenPsRndSequenceLengthKey";
const char* const kMLSRunningStateKey = "ZEVOGenMLSRunningStateKey";
const char* const kMLSSignalAmplitudeKey = "ZEVOGenMLSSignalAmplitudeKey";
const char* const kMLSPanValueKey = "ZEVOGenMLSPanValueKey";
const char* const kMLSFilterTypeKey = "ZEVOGenMLSFilterTypeKey";
const char* const kMLSSequenceLengthKey = "ZEVOGenMLSSequenceLengthKey";

const char* const kOutOfBandAmplitudeDefault = "OutOfBandExcitationAmplitude";

constexpr double kTwoPi = 6.28318530717959;
// The low five bits of mlsSelection_ hold the table number plus one, with 0 for no table, so at
// most 31 tables can be told apart; the bits above count restarts.
constexpr int kSelectionBits = 5;
constexpr std::uint32_t kSelectionMask = (1u << kSelectionBits) - 1;
constexpr int kMLSSelections = ZEVOMLSTables::kMaximumOrder - ZEVOMLSTables::kMinimumOrder + 1;

const tsl::ArchiveClassRegistration<ZEVONoiseSignal> registration("ZEVONoiseSignal");

void add(float& sample, double value) { sample = static_cast<float>(double(sample) + value); }

} // namespace

ZEVONoiseSignal::ZEVONoiseSignal() : tables_(ZEVOMLSTables::shared()) { ZEVONoiseSignal::initData(); }

ZEVONoiseSignal::ZEVONoiseSignal(tsl::DecodeTag tag) : ZEVOGenerator(tag), tables_(ZEVOMLSTables::shared()) {}

void ZEVONoiseSignal::initData()
{
    ZEVOGenerator::initData();
    setReported(noiseType_, White, "noiseType");
    setReported(runningStateMLS_, false, "runningStateMLS");
    setReported(filterTypeMLS_, White, "filterTypeMLS");
    setReported(sequenceLengthMLS_, 11, "sequenceLengthMLS");
    setReported(signalAmplitudeMLS_, 0.1, "signalAmplitudeMLS");
    setReported(panValueMLS_, 0.0, "panValueMLS");
    // The pseudo-random settings are stored directly, because setFilterTypePsRand() could request
    // a period while the defaults are still being set. The level limits, which the length setter
    // would otherwise derive, are therefore set below: 1 and 4000 / 2 = 2000.
    setReported(runningStatePsRand_, false, "runningStatePsRand");
    setReported(filterTypePsRand_, White, "filterTypePsRand");
    setReported(sequenceLengthPsRand_, 4000, "sequenceLengthPsRand");
    setReported(signalAmplitudePsRand_, 0.1, "signalAmplitudePsRand");
    setReported(panValuePsRand_, 0.0, "panValuePsRand");
    autoLevelLimitIndexMin_ = 1;
    autoLevelLimitIndexMax_ = sequenceLengthPsRand_ / 2;
    appendZeroToMLS_ = false;
    // A negative selection keeps the table in use and restarts it at its first bit.
    restartMLS(-1);
    psRand_.rewind();
}

void ZEVONoiseSignal::resetGenerator()
{
    // The MLS restarts on each call, whereas the pseudo-random period is requested again only if
    // its length differs from the last accepted request.
    setCurrentSequenceMLS();
    setCurrentSequencePsRand();
}

bool ZEVONoiseSignal::isOn() const { return runningState() || runningStateMLS_ || runningStatePsRand_; }

void ZEVONoiseSignal::setNoiseType(int type) { setReported(noiseType_, type, "noiseType"); }

void ZEVONoiseSignal::setRunningStateMLS(bool on) { setReported(runningStateMLS_, on, "runningStateMLS"); }

void ZEVONoiseSignal::setFilterTypeMLS(int type) { setReported(filterTypeMLS_, type, "filterTypeMLS"); }

void ZEVONoiseSignal::setSequenceLengthMLS(int selection)
{
    setReported(sequenceLengthMLS_, selection, "sequenceLengthMLS");
}

void ZEVONoiseSignal::setSignalAmplitudeMLS(double amplitude)
{
    setReported(signalAmplitudeMLS_, amplitude, "signalAmplitudeMLS");
}

void ZEVONoiseSignal::setPanValueMLS(double pan) { setReported(panValueMLS_, pan, "panValueMLS"); }

void ZEVONoiseSignal::setRunningStatePsRand(bool on) { setReported(runningStatePsRand_, on, "runningStatePsRand"); }

void ZEVONoiseSignal::setFilterTypePsRand(int type)
{
    // Read before the store, since afterwards the old type is gone. Setting the same type again
    // requests no new period.
    const int previous = filterTypePsRand_;
    setReported(filterTypePsRand_, type, "filterTypePsRand");
    if (type != previous)
        constructSequence();
}

void ZEVONoiseSignal::setSequenceLengthPsRand(int length)
{
    // The period keeps its old length until setCurrentSequencePsRand() or another build request.
    // The limits go back to the whole range without bin 0, so a length of 4000 gives 1 and 2000.
    setReported(sequenceLengthPsRand_, length, "sequenceLengthPsRand");
    autoLevelLimitIndexMin_ = 1;
    autoLevelLimitIndexMax_ = length / 2;
}

void ZEVONoiseSignal::setSignalAmplitudePsRand(double amplitude)
{
    setReported(signalAmplitudePsRand_, amplitude, "signalAmplitudePsRand");
}

void ZEVONoiseSignal::setPanValuePsRand(double pan) { setReported(panValuePsRand_, pan, "panValuePsRand"); }

void ZEVONoiseSignal::getPanScaleMLS(double gains[2]) const
{
    // The pan law is shared with the random noise; only amplitude and pan value are the MLS
    // signal's own.
    panScale(panType(), signalAmplitudeMLS_, panValueMLS_, gains);
}

void ZEVONoiseSignal::getPanScalePsRand(double gains[2]) const
{
    panScale(panType(), signalAmplitudePsRand_, panValuePsRand_, gains);
}

// Packs the table and a restart count into one word, so the player picks up both with a single
// load. From 0, selection 3 stores (1 << 5) | 4 = 36; a following -1 stores (2 << 5) | 4 = 68,
// which differs although the table is the same. The load and the store are separate steps, so
// calls must not overlap or a restart could be lost.
void ZEVONoiseSignal::restartMLS(int tableSelection)
{
    const std::uint32_t current = mlsSelection_.load(std::memory_order_relaxed);
    const std::uint32_t table = tableSelection >= 0 ? std::uint32_t(tableSelection) + 1 : current & kSelectionMask;
    const std::uint32_t restarts = (current >> kSelectionBits) + 1;
    mlsSelection_.store((restarts << kSelectionBits) | table, std::memory_order_release);
}

void ZEVONoiseSignal::setCurrentSequenceMLS()
{
    const int selection = sequenceLengthMLS_;
    // A selection outside the tables leaves the current table in place and just restarts it.
    restartMLS(selection >= 0 && selection < kMLSSelections ? selection : -1);
}

// Returns one value of the sequence and moves on by one bit. The position belongs to the player
// alone: other threads ask for a restart through mlsSelection_ and never touch the indices.
double ZEVONoiseSignal::currentValueMLS() noexcept
{
    const std::uint32_t selection = mlsSelection_.load(std::memory_order_acquire);
    if (selection != mlsSeen_) {
        mlsSeen_ = selection;
        currentIndexMLS_ = 0;
        bitIndexMLS_ = 0;
        const std::uint32_t table = selection & kSelectionMask;
        // Undoes the packing: a stored 4 stands for selection 3 and gives the minimum order plus
        // 3. A stored 0 means no table, and the signal is silent.
        mlsTable_ = table ? tables_.table(ZEVOMLSTables::kMinimumOrder + int(table) - 1) : nullptr;
    }
    if (!mlsTable_)
        return 0.0;
    const int last = int(mlsTable_->wordCount) - 1;
    const int bit = bitIndexMLS_;
    const bool lastWord = currentIndexMLS_ >= last;
    // Bits are taken from the lowest up, and the index is held at the last word so that it cannot
    // run past the table.
    const std::uint32_t word = mlsTable_->words[lastWord ? last : currentIndexMLS_];
    const bool set = (word >> bit) & 1u;
    // Read once, so that the wrap test and the result below agree on whether a zero is appended.
    const bool append = appendZeroToMLS_;
    // The sequence is one value shorter than the bits of its words, so the last word normally ends
    // at bit 30. With 64 words that makes 64 * 32 - 1 = 2047 values, or 2048 when the appended
    // zero takes the place of bit 31.
    if (bit == 31 || (lastWord && !append && bit == 30)) {
        bitIndexMLS_ = 0;
        if (++currentIndexMLS_ > last)
            currentIndexMLS_ = 0;
    } else {
        bitIndexMLS_ = bit + 1;
    }
    if (append && lastWord && bit == 31)
        return 0.0;
    // A set bit plays as 1 and a clear bit as -1; the appended value above is a true 0 between
    // them.
    return set ? 1.0 : -1.0;
}

void ZEVONoiseSignal::setCurrentSequencePsRand()
{
    // Compares with the length of the last accepted request, so starting again with an unchanged
    // length keeps the period there is.
    if (currentLengthPsRand_ != sequenceLengthPsRand_)
        constructSequence();
}

namespace {

// What one build of the period reads, taken on the requesting thread.
struct PsRandPlan {
    int N = 0;
    // Equalised: the measured magnitudes, the range and the gain outside it.
    std::vector<float> magnitudes;
    // The range includes lo and excludes hi; bins outside it are scaled by outOfBand.
    int lo = 0, hi = 0;
    double outOfBand = 1.0;
    // The phases' generator state: drand48's shared state is not the
    // builder's to use.
    unsigned short seed[3] = {};
};

// Gives the bins below the middle a random phase, mirrors them into a full spectrum and transforms
// it back into N real samples. The plan comes by value because the build advances its seed and
// releases its magnitudes. The result is empty if the FFT cannot be set up or if superseded()
// reports true before the transform.
std::optional<std::vector<double>> buildPsRandPeriod(PsRandPlan p, const ZEVOSequenceBuilder::Superseded& superseded)
{
    const int N = p.N, half = N / 2;
    ZEVOKissFFT fft;
    if (!fft.ZEVOKissFFTSetup(N, true, true))
        return std::nullopt;
    std::vector<std::complex<double>> spectrum(N);
    if (p.magnitudes.empty()) {
        // The order of the draws decides which bin gets which phase. This loop counts down and the
        // equalised one counts up, so reversing either changes the period a given seed produces.
        for (int k = half - 1; k >= 0; --k) {
            // erand48() returns values from 0 up to but not including 1, so the phase covers one
            // full turn from -pi to pi.
            const double theta = (erand48(p.seed) - 0.5) * kTwoPi;
            spectrum[k] = {std::cos(theta), -std::sin(theta)};
        }
        // The middle bin of a real signal's spectrum has to be real, so it gets no random phase.
        spectrum[half] = 1.0;
    } else {
        const float* m = p.magnitudes.data();
        for (int k = 0; k < half; ++k) {
            // Bins measured as weak are raised and strong ones lowered: 0.5 becomes 2. Below 1e-10
            // the inverse is held at 1e10, which also avoids a division by zero.
            const double inverse = double(m[k]) < 1e-10 ? 1e10 : 1.0 / m[k];
            // With an outOfBand of 0.1, a bin measured at 0.5 gets 2 inside the range and 0.2
            // outside it.
            const double magnitude = (k < p.lo || k >= p.hi) ? inverse * p.outOfBand : inverse;
            const double theta = (erand48(p.seed) - 0.5) * kTwoPi;
            spectrum[k] = {magnitude * std::cos(theta), -magnitude * std::sin(theta)};
        }
        spectrum[half] = p.hi == half ? double(m[half]) : 1.0;
    }
    // Swapping with an empty vector gives the memory back now, where clear() would keep the
    // capacity; long periods need it for the buffers that follow.
    std::vector<float>().swap(p.magnitudes);
    // A real result needs each upper bin to be the conjugate of its partner. For N = 8, bins 7, 6
    // and 5 mirror 1, 2 and 3, while 0 and 4 have no partner.
    for (int k = 1; k < half; ++k)
        spectrum[N - k] = std::conj(spectrum[k]);
    // Asked before the transform, so that an outdated request does not pay for it.
    if (superseded())
        return std::nullopt;
    std::vector<double> period(N);
    fft.ZEVOKissIFFTreal(spectrum.data(), period.data());
    std::vector<std::complex<double>>().swap(spectrum);

    // Equalised or not, the period peaks at 0.99, as the equalised sweep
    // does, so that the excitation level stays its peak level: the unscaled
    // transform of inverse magnitudes would play tens of dB above it and
    // clip any output.
    double peak = 0.0;
    for (double& x : period) {
        // The division brings the peak to the scale on which the floor of 1e-10 is applied; above
        // that floor the factor cancels out in the scaling that follows.
        x /= N;
        peak = std::max(peak, std::abs(x));
    }
    // A peak of 0.25 gives a factor of 3.96 and so a new peak of 0.99. The floor keeps an all-zero
    // period from dividing by zero.
    const double scale = 0.99 / std::max(peak, 1e-10);
    for (double& x : period)
        x *= scale;
    return period;
}

} // namespace

// Copies what the build needs into a plan and hands it to the builder; true means that the request
// was made, not that the period is ready. Without magnitudes the spectrum is flat. With them, the
// bins 0 to N / 2 must be there, so a length of 4000 needs at least 2001 values. A refused call
// requests nothing, but has already rewound the current period.
bool ZEVONoiseSignal::constructSequence(const float* magnitudes, std::size_t count)
{
    psRand_.rewind();
    const int N = sequenceLengthPsRand_;
    // The real transform takes even lengths only.
    if (N <= 0 || N % 2 != 0 || (magnitudes && count < std::size_t(N / 2) + 1))
        return false;
    PsRandPlan plan;
    plan.N = N;
    if (magnitudes) {
        // The magnitudes are copied and the limits read here, so the caller may reuse its array
        // and later setting changes do not reach this build.
        plan.magnitudes.assign(magnitudes, magnitudes + N / 2 + 1);
        plan.lo = autoLevelLimitIndexMin_;
        plan.hi = autoLevelLimitIndexMax_;
        plan.outOfBand = tsl::UserDefaults::standard().floatForKey(kOutOfBandAmplitudeDefault);
    }
    // The cast keeps the low 16 bits of a draw; three of them make up the 48-bit state that
    // erand48() advances.
    for (unsigned short& word : plan.seed)
        word = static_cast<unsigned short>(lrand48());
    // The captured plan is const inside the lambda, so buildPsRandPeriod() receives a copy of it
    // to use up.
    builder_.request([plan = std::move(plan)](const ZEVOSequenceBuilder::Superseded& superseded) {
        return buildPsRandPeriod(plan, superseded);
    });
    // Recorded at the request rather than at completion, so a reset during the build does not ask
    // for the same length again.
    currentLengthPsRand_ = N;
    return true;
}

double ZEVONoiseSignal::currentValuePsRand() noexcept
{
    // Takes and leaves the period for a single value; the fills hold one Playback for the whole
    // block instead.
    ZEVOGeneratorSequence::Playback playback(psRand_);
    return playback.next();
}

// Adds the running signals on top of what the buffers hold. State, colour and gains are read once
// per signal, so a change made during a block is heard from the next one. A colour other than
// white or pink adds nothing and does not advance the sequence.
void ZEVONoiseSignal::fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames,
                                         unsigned bufferIndexOffset)
{
    const std::size_t stride = bufferIndexOffset;
    double g[2];
    if (runningState()) {
        const int colour = noiseType_;
        getPanScale(g);
        if (colour == White || colour == Pink) {
            for (int i = 0; i < numberOfFrames; ++i) {
                // One draw serves both channels, which therefore carry the same noise and differ
                // only in gain.
                const double u = drand48();
                // White noise spans -1 to 1, while the pink filter is fed the half-size value u -
                // 0.5 and has its own scale.
                const double v = colour == White ? 2.0 * (u - 0.5) : b_.process(u - 0.5, kRandomPinkScale);
                add(channel1[i * stride], v * g[0]);
                add(channel2[i * stride], v * g[1]);
            }
        }
    }
    if (runningStateMLS_) {
        const int colour = filterTypeMLS_;
        getPanScaleMLS(g);
        if (colour == White || colour == Pink) {
            for (int i = 0; i < numberOfFrames; ++i) {
                const double m = currentValueMLS();
                // The three signals have separate filter objects, because a pink filter carries
                // state from sample to sample and sharing one would mix the signals.
                const double v = colour == White ? m : bMLS_.process(m, kMLSPinkScale);
                add(channel1[i * stride], v * g[0]);
                add(channel2[i * stride], v * g[1]);
            }
        }
    }
    if (runningStatePsRand_) {
        const int colour = filterTypePsRand_;
        getPanScalePsRand(g);
        if (colour == White || colour == Pink) {
            // Holding one guard over the loop keeps the block on a single period, even if a new
            // one is published meanwhile.
            ZEVOGeneratorSequence::Playback playback(psRand_);
            for (int i = 0; i < numberOfFrames; ++i) {
                const double p = playback.next();
                const double v = colour == White ? p : bPsRand_.process(p, kPsRandPinkScale);
                add(channel1[i * stride], v * g[0]);
                add(channel2[i * stride], v * g[1]);
            }
        }
    }
}

// Uses the plain amplitudes, without pan. Each running signal overwrites the buffer, so with
// several running the last in the order random, MLS, pseudo-random is the one left. With none
// running the buffer stays as it was.
void ZEVONoiseSignal::fillBuffer(float* buffer, int numberOfFrames, unsigned bufferIndexOffset)
{
    const std::size_t stride = bufferIndexOffset;
    if (runningState()) {
        const int colour = noiseType_;
        const double a = signalAmplitude();
        if (colour == White || colour == Pink) {
            for (int i = 0; i < numberOfFrames; ++i) {
                const double u = drand48();
                const double v = colour == White ? 2.0 * (u - 0.5) : b_.process(u - 0.5, kRandomPinkScale);
                buffer[i * stride] = static_cast<float>(v * a);
            }
        }
    }
    if (runningStateMLS_) {
        const int colour = filterTypeMLS_;
        const double a = signalAmplitudeMLS_;
        if (colour == White || colour == Pink) {
            for (int i = 0; i < numberOfFrames; ++i) {
                const double m = currentValueMLS();
                const double v = colour == White ? m : bMLS_.process(m, kMLSPinkScale);
                buffer[i * stride] = static_cast<float>(v * a);
            }
        }
    }
    if (runningStatePsRand_) {
        const int colour = filterTypePsRand_;
        const double a = signalAmplitudePsRand_;
        if (colour == White || colour == Pink) {
            ZEVOGeneratorSequence::Playback playback(psRand_);
            for (int i = 0; i < numberOfFrames; ++i) {
                const double p = playback.next();
                const double v = colour == White ? p : bPsRand_.process(p, kPsRandPinkScale);
                buffer[i * stride] = static_cast<float>(v * a);
            }
        }
    }
}

std::string ZEVONoiseSignal::archiveClassName() const { return "ZEVONoiseSignal"; }

const tsl::FieldTable<ZEVONoiseSignal>& ZEVONoiseSignal::noiseFields()
{
    using N = ZEVONoiseSignal;
    using tsl::FieldType;
    static const tsl::FieldTable<N> table = [] {
        tsl::FieldTable<N> t;
        // White (0) or pink (1), as are the two sequences' filters.
        t.accessor(kNoiseTypeKey, FieldType::Int32, &N::noiseType, &N::setNoiseType).within(0, 1);
        // The pseudo-random values after the MLS ones: the filter builds the
        // period as it is set.
        t.accessor(kPsRndRunningStateKey, FieldType::Bool, &N::runningStatePsRand, &N::setRunningStatePsRand)
            .decodedAfterTheOthers();
        t.accessor(kPsRndSignalAmplitudeKey, FieldType::Double, &N::signalAmplitudePsRand, &N::setSignalAmplitudePsRand)
            .within(0, kMaximumAmplitude)
            .decodedAfterTheOthers();
        t.accessor(kPsRndPanValueKey, FieldType::Double, &N::panValuePsRand, &N::setPanValuePsRand)
            .within(-1, 1)
            .decodedAfterTheOthers();
        t.accessor(kPsRndFilterTypeKey, FieldType::Int32, &N::filterTypePsRand, &N::setFilterTypePsRand)
            .within(0, 1)
            .decodedAfterTheOthers();
        // Zero and odd lengths pass this range; constructSequence() is what turns them down.
        t.accessor(kPsRndSequenceLengthKey, FieldType::Int32, &N::sequenceLengthPsRand, &N::setSequenceLengthPsRand)
            .within(0, kMaximumSequenceLength)
            .decodedAfterTheOthers();
        t.accessor(kMLSRunningStateKey, FieldType::Bool, &N::runningStateMLS, &N::setRunningStateMLS);
        t.accessor(kMLSSignalAmplitudeKey, FieldType::Double, &N::signalAmplitudeMLS, &N::setSignalAmplitudeMLS)
            .within(0, kMaximumAmplitude);
        t.accessor(kMLSPanValueKey, FieldType::Double, &N::panValueMLS, &N::setPanValueMLS).within(-1, 1);
        t.accessor(kMLSFilterTypeKey, FieldType::Int32, &N::filterTypeMLS, &N::setFilterTypeMLS).within(0, 1);
        t.accessor(kMLSSequenceLengthKey, FieldType::Int32, &N::sequenceLengthMLS, &N::setSequenceLengthMLS)
            .within(0, kMLSSelections - 1);
        return t;
    }();
    return table;
}

void ZEVONoiseSignal::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVOGenerator::encode(archiver);
    noiseFields().encode(archiver, *this);
}

void ZEVONoiseSignal::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVOGenerator::decode(unarchiver);
    noiseFields().decode(unarchiver, *this);
    // The setters only stored the MLS selection; this makes the player use its table.
    setCurrentSequenceMLS();
    // Forgets the last accepted length. If the request below is refused, a later reset with a
    // non-zero length still sees a difference and tries again.
    currentLengthPsRand_ = 0;
    // Setting an unchanged filter type requests nothing, and the length is listed after the
    // filter, so the period is requested here, when all settings are in place.
    constructSequence();
}
