/*
 * Filters blocks of samples through one octave or third-octave row and keeps the recursion state
 * between blocks. configureFilter turns bandwidth, band and rate selection into pointers into the
 * constexpr coefficient tables and clears the state; run then takes the five-section cascade or,
 * for the high-pass row, the fifth-order recursion. The static filterDataToFloat gathers band-pass
 * filters into groups of up to four, whose states are loaded into vector lanes, advanced together
 * and written back. An archive holds the settings but neither coefficients nor state, so decode
 * rebuilds both through configureFilter.
 */
#include "ZEVOOctaveBandFilter.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOOctaveBandTables.h"
#include "ZEVOVectorClones.h"

#include <algorithm>

namespace {

// encode and decode share these keys; changing one makes archives already written unreadable for
// that setting.
const char* const kBandwidthKey = "ZEVOOctaveBandwidthKey";
const char* const kBandIndexKey = "ZEVOOctaveBandIndexKey";
const char* const kRateSelectionKey = "ZEVOValidRateSelectionKey";

// The string must stay equal to what archiveClassName returns.
const tsl::ArchiveClassRegistration<ZEVOOctaveBandFilter> registration("ZEVOOctaveBandFilter");

// Added to each input sample in double precision. An ordinary sample such as 0.5 is unchanged by
// it, since 1e-200 is far below its last bit; a zero sample becomes 1e-200.
constexpr double offset = ZEVOOctaveBandFilter::antiDenormalOffset;

// The routine is chosen by row position; the tables must agree.
static_assert(ZEVOOctaveBandTables::Oct44IIRtaps[9][6] == 0.0 && ZEVOOctaveBandTables::Oct44IIRtaps[8][10] != 0.0);
static_assert(ZEVOOctaveBandTables::ThirdOct44IIRtaps[30][6] == 0.0
              && ZEVOOctaveBandTables::ThirdOct44IIRtaps[29][10] != 0.0);
static_assert(ZEVOOctaveBandTables::sectionCount == 5, "the cascade's steady loop runs five sections");
// A nonzero last tap marks a tenth-order row, so even the top rows at 48 kHz are band-pass. That
// is why configureFilter sets highPass_ for the 44.1 kHz tables alone.
static_assert(ZEVOOctaveBandTables::Oct48IIRtaps[9][10] != 0.0
              && ZEVOOctaveBandTables::ThirdOct48IIRtaps[30][10] != 0.0);

bool supportedSelection(int64_t selection) { return selection >= 1 && selection <= 6; }
// Call this for supported selections: for a negative odd value the remainder is −1, and the test
// would fail.
bool baseRate44(int64_t selection) { return selection % 2 == 1; }

uint32_t bandCount(uint32_t bandwidth)
{
    return bandwidth == ZEVOOctaveBandFilter::ThirdOctave ? ZEVOOctaveBandTables::thirdOctaveBands
                                                          : ZEVOOctaveBandTables::octaveBands;
}

// The state stays in registers for the whole block.
template <typename In>
void bandPass(const In* in, uint32_t n, float* out, const double* b, const double* a, double* history)
{
    // These ten values belong to the tenth-order recursion and mean something else than the ten of
    // the section cascade, so one history must not be passed from one routine to the other.
    double s[ZEVOOctaveBandFilter::historyLength];
    for (uint32_t k = 0; k < ZEVOOctaveBandFilter::historyLength; ++k)
        s[k] = history[k];
    const double b0 = b[0], b2 = b[2], b4 = b[4], b6 = b[6], b8 = b[8], b10 = b[10];
    for (uint32_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(in[i]) + offset;
        // The output needs just the first state value, so it comes first. Each line below then
        // reads the next state value before that one is overwritten, which is why they must stay
        // in ascending order.
        const double y = b0 * x + s[0];
        s[0] = -a[1] * y + s[1];
        s[1] = b2 * x - a[2] * y + s[2];
        s[2] = -a[3] * y + s[3];
        s[3] = b4 * x - a[4] * y + s[4];
        s[4] = -a[5] * y + s[5];
        s[5] = b6 * x - a[6] * y + s[6];
        s[6] = -a[7] * y + s[7];
        s[7] = b8 * x - a[8] * y + s[8];
        s[8] = -a[9] * y + s[9];
        s[9] = b10 * x - a[10] * y;
        out[i] = static_cast<float>(y);
    }
    for (uint32_t k = 0; k < ZEVOOctaveBandFilter::historyLength; ++k)
        history[k] = s[k];
}

// The band-pass row as its five sections in turn, two state values each
// (the row's ten); transposed direct form II. Section k works on sample
// i − k while section 0 takes sample i, so the five recursions run side by
// side instead of waiting for one another; at the ends of a block only the
// sections with a sample in it run, so a block ends with every sample
// through all five and the result is that of the sections one after the
// other.
struct SectionCascade {
    const ZEVOOctaveBandTables::Sections& c;
    // Section k owns s[2k] and s[2k + 1], so section 3 uses values 6 and 7.
    double s[ZEVOOctaveBandFilter::historyLength];
    // The last output of each section.
    double u[ZEVOOctaveBandTables::sectionCount];

    // Coefficients are in the order b0, b1, b2, a1, a2. From zero state an input of 1 gives y = b0
    // and leaves b1 − a1·b0 and b2 − a2·b0 in the state. The first state value must be updated
    // before the second, whose old value it takes in.
    double section(uint32_t k, double x)
    {
        const ZEVOOctaveBandTables::Section& q = c[k];
        const double y = q[0] * x + s[2 * k];
        s[2 * k] = q[1] * x - q[3] * y + s[2 * k + 1];
        s[2 * k + 1] = q[2] * x - q[4] * y;
        return y;
    }
};

template <typename In>
void sections(const In* in, uint32_t n, float* out, const ZEVOOctaveBandTables::Sections& c, double* history)
{
    constexpr int64_t last = ZEVOOctaveBandTables::sectionCount - 1;
    SectionCascade f {c, {}, {}};
    for (uint32_t k = 0; k < ZEVOOctaveBandFilter::historyLength; ++k)
        f.s[k] = history[k];
    // One step: every section with a sample of the block, the last first, so
    // each reads its predecessor's output of the step before.
    const auto step = [&](int64_t i) {
        for (int64_t k = last; k >= 0; --k) {
            const int64_t j = i - k;
            // Skips sections whose sample lies before or after the block. With n = 1, step 0 runs
            // section 0, step 1 section 1, and so on until step 4 writes out[0].
            if (j < 0 || j >= int64_t(n))
                continue;
            const double x = k == 0 ? static_cast<double>(in[j]) + offset : f.u[k - 1];
            f.u[k] = f.section(uint32_t(k), x);
            if (k == last)
                out[j] = static_cast<float>(f.u[k]);
        }
    };
    // The last sample enters section 0 at step n − 1 and needs four more steps to leave section 4.
    const int64_t steps = int64_t(n) + last;
    int64_t i = 0;
    // Fills the cascade. With n = 3, steps 0 to 3 run here, the steady loop is skipped because i
    // is already 4, and steps 4 to 6 run in the last loop.
    for (; i < std::min<int64_t>(last, steps); ++i)
        step(i);
    // From step 4 to step n − 1 all five sections have a sample, so the range test can go. The
    // outputs are held in locals and stored together, so each section reads its predecessor's
    // output of the step before.
    for (; i < int64_t(n); ++i) {
        const double y4 = f.section(4, f.u[3]);
        const double y3 = f.section(3, f.u[2]);
        const double y2 = f.section(2, f.u[1]);
        const double y1 = f.section(1, f.u[0]);
        const double y0 = f.section(0, static_cast<double>(in[i]) + offset);
        f.u[4] = y4;
        f.u[3] = y3;
        f.u[2] = y2;
        f.u[1] = y1;
        f.u[0] = y0;
        out[i - last] = static_cast<float>(y4);
    }
    for (; i < steps; ++i)
        step(i);
    for (uint32_t k = 0; k < ZEVOOctaveBandFilter::historyLength; ++k)
        history[k] = f.s[k];
}

// Up to four band-pass rows over one input, each a lane of one vector: the
// cascade above with each lane's own sections and state, the same operations
// in the same order per lane, so each band gets the bits it gets alone. A
// lane without a band runs zero coefficients on zero state.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
// Must match the number of doubles in Lanes.
constexpr uint32_t laneCount = 4;

TESSALINE_AVX2_CLONES void sectionLanes(const double* in, uint32_t n, ZEVOOctaveBandFilter* const* bands, uint32_t used)
{
    constexpr uint32_t count = ZEVOOctaveBandTables::sectionCount;
    constexpr int64_t last = int64_t(count) - 1;
    // Indexed by section, coefficient and lane, so that one vector holds the same coefficient of
    // all the bands.
    Lanes q[count][5] {};
    Lanes s[2 * count] {};
    Lanes u[count] {};
    float* out[laneCount] {};
    for (uint32_t l = 0; l < used; ++l) {
        const ZEVOOctaveBandTables::Sections& c = bands[l]->bandPassSections();
        for (uint32_t k = 0; k < count; ++k)
            for (uint32_t t = 0; t < 5; ++t)
                q[k][t][l] = c[k][t];
        for (uint32_t k = 0; k < 2 * count; ++k)
            s[k][l] = bands[l]->bandpassFilterHistory()[k];
        // Sizes the band's array and sets its length before the pointer is taken; growing the
        // array later would leave this pointer dangling.
        out[l] = bands[l]->outputFor(n);
    }
    const auto section = [&](uint32_t k, const Lanes& x) {
        const Lanes y = q[k][0] * x + s[2 * k];
        s[2 * k] = q[k][1] * x - q[k][3] * y + s[2 * k + 1];
        s[2 * k + 1] = q[k][2] * x - q[k][4] * y;
        u[k] = y;
    };
    const auto store = [&](int64_t j) {
        for (uint32_t l = 0; l < used; ++l)
            out[l][j] = static_cast<float>(u[last][l]);
    };
    // As in the single cascade: at the block's ends only the sections with
    // a sample in it run, the last first.
    const auto step = [&](int64_t i) {
        for (int64_t k = last; k >= 0; --k) {
            const int64_t j = i - k;
            if (j < 0 || j >= int64_t(n))
                continue;
            if (k == 0) {
                // Adding a scalar to a zero vector copies it into all four lanes, so every band
                // sees the same input sample.
                const Lanes x = Lanes {} + (in[j] + offset);
                section(0, x);
            } else {
                section(uint32_t(k), u[k - 1]);
            }
            if (k == last)
                store(j);
        }
    };
    const int64_t steps = int64_t(n) + last;
    int64_t i = 0;
    for (; i < std::min<int64_t>(last, steps); ++i)
        step(i);
    for (; i < int64_t(n); ++i) {
        // section overwrites u[k] at once, so the order from 4 down to 0 matters: running section
        // 0 first would hand section 1 the output of the current step and break the one-sample
        // lag.
        section(4, u[3]);
        section(3, u[2]);
        section(2, u[1]);
        section(1, u[0]);
        const Lanes x = Lanes {} + (in[i] + offset);
        section(0, x);
        store(i - last);
    }
    for (; i < steps; ++i)
        step(i);
    // Only lanes that hold a band are written back; the spare ones have no filter behind them.
    for (uint32_t l = 0; l < used; ++l)
        bands[l]->restoreHistory([&](size_t k) { return s[k][l]; });
}

template <typename In>
void fifthOrder(const In* in, uint32_t n, float* out, const double* b, const double* a, double* history)
{
    // The high-pass row uses the first five history values and leaves the other five alone.
    double s[5];
    for (uint32_t k = 0; k < 5; ++k)
        s[k] = history[k];
    for (uint32_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(in[i]) + offset;
        const double y = b[0] * x + s[0];
        s[0] = b[1] * x - a[1] * y + s[1];
        s[1] = b[2] * x - a[2] * y + s[2];
        s[2] = b[3] * x - a[3] * y + s[3];
        s[3] = b[4] * x - a[4] * y + s[4];
        s[4] = b[5] * x - a[5] * y;
        out[i] = static_cast<float>(y);
    }
    for (uint32_t k = 0; k < 5; ++k)
        history[k] = s[k];
}

} // namespace

ZEVOOctaveBandFilter::ZEVOOctaveBandFilter() { configureFilter(); }

ZEVOOctaveBandFilter::~ZEVOOctaveBandFilter() = default;

std::unique_ptr<ZEVOOctaveBandFilter> ZEVOOctaveBandFilter::copy() const
{
    // The constructor has already cleared the new filter's state, and the output array is not
    // copied. The row pointers refer to constant tables, so both filters can share them; copying
    // them also carries over the rows kept under an unsupported selection.
    auto filter = std::make_unique<ZEVOOctaveBandFilter>();
    filter->bandwidth_ = bandwidth_;
    filter->filterBandIndex_ = filterBandIndex_;
    filter->validSampleRateSelection_ = validSampleRateSelection_;
    filter->bandpassFilterFIR_ = bandpassFilterFIR_;
    filter->bandpassFilterIIR_ = bandpassFilterIIR_;
    filter->sections_ = sections_;
    filter->highPass_ = highPass_;
    return filter;
}

void ZEVOOctaveBandFilter::reset() { history_.fill(0.0); }

void ZEVOOctaveBandFilter::setBandwidth(uint32_t bandwidth)
{
    const uint32_t stored = bandwidth > ThirdOctave ? Octave : bandwidth;
    const bool changed = bandwidth != bandwidth_;
    bandwidth_ = stored;
    // A third-octave row index may not exist among the octave rows.
    if (filterBandIndex_ >= bandCount(bandwidth_)) {
        filterBandIndex_ = 0;
        configureFilter();
        return;
    }
    if (changed)
        configureFilter();
}

void ZEVOOctaveBandFilter::setBand(uint32_t band)
{
    const bool changed = band != filterBandIndex_;
    filterBandIndex_ = band < bandCount(bandwidth_) ? band : 0;
    if (changed)
        configureFilter();
}

void ZEVOOctaveBandFilter::setValidSampleRateSelection(int64_t selection)
{
    if (selection == validSampleRateSelection_)
        return;
    validSampleRateSelection_ = selection;
    configureFilter();
}

void ZEVOOctaveBandFilter::configureFilter()
{
    using namespace ZEVOOctaveBandTables;
    // Comes before the selection test, so the state is cleared for an unsupported selection too.
    reset();
    if (!supportedSelection(validSampleRateSelection_))
        return;
    const bool rate44 = baseRate44(validSampleRateSelection_);
    const Row* fir;
    const Row* iir;
    if (bandwidth_ == ThirdOctave) {
        fir = &(rate44 ? ThirdOct44FIRtaps : ThirdOct48FIRtaps)[filterBandIndex_];
        iir = &(rate44 ? ThirdOct44IIRtaps : ThirdOct48IIRtaps)[filterBandIndex_];
        sections_ = &(rate44 ? ThirdOct44Sections : ThirdOct48Sections)[filterBandIndex_];
    } else {
        fir = &(rate44 ? Oct44FIRtaps : Oct48FIRtaps)[filterBandIndex_];
        iir = &(rate44 ? Oct44IIRtaps : Oct48IIRtaps)[filterBandIndex_];
        sections_ = &(rate44 ? Oct44Sections : Oct48Sections)[filterBandIndex_];
    }
    bandpassFilterFIR_ = fir->data();
    bandpassFilterIIR_ = iir->data();
    // The top row is 9 for octaves and 30 for third octaves.
    highPass_ = rate44 && filterBandIndex_ == bandCount(bandwidth_) - 1;
}

bool ZEVOOctaveBandFilter::isFiltering() const
{
    return supportedSelection(validSampleRateSelection_) && bandpassFilterFIR_ != nullptr;
}

void ZEVOOctaveBandFilter::reserve(uint32_t length)
{
    // The array never shrinks, so after a shorter block the samples past filteredDataLength_ are
    // left from earlier ones.
    if (filteredFloatData_.size() < length)
        filteredFloatData_.resize(length, 0.0f);
}

template <typename In> void ZEVOOctaveBandFilter::run(const In* input, uint32_t length, float* output)
{
    if (!isFiltering() || length == 0)
        return;
    // The high-pass row must be caught here: its table entry has all-zero sections, and the
    // cascade would output silence.
    if (highPass_)
        fifthOrder(input, length, output, bandpassFilterFIR_, bandpassFilterIIR_, history_.data());
    else
        sections(input, length, output, *sections_, history_.data());
}

void ZEVOOctaveBandFilter::filterDataToFloat(const double* data, uint32_t length)
{
    // outputFor runs even when run returns early, so the recorded length follows the latest call.
    run(data, length, outputFor(length));
}

float* ZEVOOctaveBandFilter::outputFor(uint32_t length)
{
    reserve(length);
    filteredDataLength_ = length;
    return filteredFloatData_.data();
}

// Ten octave bands at 44.1 kHz give rows 0 to 3 and 4 to 7 as two full groups; row 8 waits, row 9
// is high-pass and runs at once, and the final flush runs row 8 alone. All states of a group are
// loaded before any is written back, so a filter may appear only once in the list.
void ZEVOOctaveBandFilter::filterDataToFloat(ZEVOOctaveBandFilter* const* bands, uint32_t count, const double* data,
                                             uint32_t length)
{
    // The band-pass rows go in lanes of up to four; the rest one by one.
    std::array<ZEVOOctaveBandFilter*, laneCount> lanes {};
    uint32_t used = 0;
    const auto flush = [&] {
        if (used == 1)
            lanes[0]->filterDataToFloat(data, length);
        else if (used > 1)
            sectionLanes(data, length, lanes.data(), used);
        used = 0;
    };
    for (uint32_t b = 0; b < count; ++b) {
        ZEVOOctaveBandFilter* band = bands[b];
        if (!band->isFiltering() || band->highPass_ || length == 0) {
            band->filterDataToFloat(data, length);
            continue;
        }
        lanes[used++] = band;
        if (used == lanes.size())
            flush();
    }
    flush();
}

void ZEVOOctaveBandFilter::filterFloatInput(const float* input, float* output, uint32_t length)
{
    run(input, length, output);
}

void ZEVOOctaveBandFilter::IIRFilterBPO5(const double* input, uint32_t length, float* output, const double* tapsB,
                                         const double* tapsA, double* history)
{
    bandPass(input, length, output, tapsB, tapsA, history);
}

void ZEVOOctaveBandFilter::IIRFilterBPO5f(const float* input, uint32_t length, float* output, const double* tapsB,
                                          const double* tapsA, double* history)
{
    bandPass(input, length, output, tapsB, tapsA, history);
}

void ZEVOOctaveBandFilter::IIRFilterO5(const double* input, uint32_t length, float* output, const double* tapsB,
                                       const double* tapsA, double* history)
{
    fifthOrder(input, length, output, tapsB, tapsA, history);
}

void ZEVOOctaveBandFilter::IIRFilterO5f(const float* input, uint32_t length, float* output, const double* tapsB,
                                        const double* tapsA, double* history)
{
    fifthOrder(input, length, output, tapsB, tapsA, history);
}

std::string ZEVOOctaveBandFilter::archiveClassName() const { return "ZEVOOctaveBandFilter"; }

void ZEVOOctaveBandFilter::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    archiver.encodeInt32(kBandwidthKey, static_cast<int32_t>(bandwidth_));
    archiver.encodeInt32(kBandIndexKey, static_cast<int32_t>(filterBandIndex_));
    archiver.encodeInt64(kRateSelectionKey, validSampleRateSelection_);
}

void ZEVOOctaveBandFilter::decode(tsl::KeyedUnarchiver& unarchiver)
{
    // Through the setters, so that values no table has fall back to band 0
    // of an octave bank instead of reading outside a table.
    const int32_t bandwidth = unarchiver.decodeInt32(kBandwidthKey, Octave);
    const int32_t band = unarchiver.decodeInt32(kBandIndexKey, 0);
    // The bandwidth is settled first because the band's range depends on it: band 12 is kept for
    // third octaves and becomes 0 for octaves.
    bandwidth_ = bandwidth == static_cast<int32_t>(ThirdOctave) ? ThirdOctave : Octave;
    filterBandIndex_ =
        band >= 0 && static_cast<uint32_t>(band) < bandCount(bandwidth_) ? static_cast<uint32_t>(band) : 0;
    // A selection outside 1 to 6 is stored as it is, and the filter stays idle until a supported
    // one is set.
    validSampleRateSelection_ = unarchiver.decodeInt64(kRateSelectionKey, 2);
    configureFilter();
}
