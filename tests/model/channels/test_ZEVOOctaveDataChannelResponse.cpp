// Band gains of the octave-band channel, measured by feeding steady sines
// through the whole channel (weighting, waiting buffer, decimation chain,
// band filter, band level meter) at 44100, 48000, 96000 and 192000 Hz, for
// all four band sets, against
//  - the same cascade computed by scipy (octave_channel_reference.py: the
//    decimation low-passes, then the band row designed independently with
//    scipy.signal.butter), within 0.1 dB for every band the tone reaches at
//    more than −30 dB;
//  - the closed form: a sine at a band's centre reads its RMS level,
//    20·log10(A/√2 / 20 µPa), as the band's Leq within 0.1 dB;
//  - the IEC 61260-1 class 1 acceptance limits, for all four sets at all
//    four rates, up to 0.45 of the rate.
// A band's Leq is the mean of its per-run mean squares, so the mean over the
// runs after the filters have settled is taken from two Leq readings:
// (N2·10^(L2/10) − N1·10^(L1/10)) / (N2 − N1). Each 4096-sample block runs
// the bank once.
//
// The lowest extended third octave at 48 kHz runs third-octave row 16, the
// narrowest row relative to its rate: run as one tenth-order recursion it
// read 0.17 dB high at its centre from round-off alone; its five sections
// hold it to 0.1 dB like every other band.

#include "OctaveTestSupport.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace octavetest;

namespace {

constexpr uint32_t block = 4096;
constexpr double amplitude = 0.5;

struct Query {
    uint32_t tone;
    uint32_t band;
    double frequency;
};

struct Set {
    uint32_t bandwidth;
    bool extended;
};

// The Leq of every band over the settled part of a tone at frequency tone
// (f when none is given); f sets the settling and averaging times.
std::vector<double> settledLevels(const Set& set, const Rate& rate, double f, double bandwidthRatio, double tone = 0.0)
{
    ZEVOOctaveDataChannel c;
    configure(c, set.bandwidth, set.extended, rate, block);
    // Settling of a fifth-order Butterworth band-pass of bandwidth B is a
    // few multiples of 1/(π·B); twenty periods average the ripple out.
    const double bandwidthHz = bandwidthRatio * f;
    const double settle = 14.0 / (3.14159 * bandwidthHz) + 0.05;
    const double window = std::max(20.0 / f, 0.2);
    const auto runs = [&](double seconds) { return static_cast<int64_t>(std::ceil(seconds * rate.fs / block)); };
    const int64_t n1 = runs(settle);
    const int64_t n2 = n1 + runs(window);
    Tone sine(tone > 0.0 ? tone : f, rate.fs, amplitude);
    for (int64_t i = 0; i < n1; ++i)
        c.addData(sine.next(block).data(), block, 1);
    const uint32_t bands = c.numberOfBands();
    std::vector<double> first(bands);
    for (uint32_t b = 0; b < bands; ++b)
        first[b] = c.equivalentSoundLevelAtIndex(b);
    for (int64_t i = n1; i < n2; ++i)
        c.addData(sine.next(block).data(), block, 1);
    std::vector<double> levels(bands);
    for (uint32_t b = 0; b < bands; ++b) {
        const double e1 = static_cast<double>(n1) * std::pow(10.0, first[b] / 10.0);
        const double e2 = static_cast<double>(n2) * std::pow(10.0, c.equivalentSoundLevelAtIndex(b) / 10.0);
        levels[b] = 10.0 * std::log10(std::max(e2 - e1, 1e-300) / static_cast<double>(n2 - n1));
    }
    return levels;
}

std::vector<double> scipyGains(const Rate& rate, const Set& set, const std::vector<Query>& queries)
{
    const double base = rate.selection % 2 == 1 ? 44100.0 : 48000.0;
    std::ostringstream args;
    args << "cascade " << rate.fs << " " << base;
    const auto family = ZEVOOctaveBandPlan::family(rate.selection);
    for (const Query& q : queries) {
        const auto p = ZEVOOctaveBandPlan::band(set.bandwidth, set.extended, family, q.band);
        args << " " << p.filterIndex << " " << p.decimation << " " << set.bandwidth << " " << q.frequency;
    }
    const tsl::test::CommandResult run =
        tsl::test::runReferenceScript("tests/model/channels/octave_channel_reference.py", args.str());
    std::vector<double> gains;
    if (run.exitCode != 0)
        return gains;
    std::istringstream in(run.output);
    for (double g; in >> g;)
        gains.push_back(g);
    return gains;
}

class OctaveChannelResponse : public ::testing::TestWithParam<Set> {};

TEST_P(OctaveChannelResponse, GainsFollowTheScipyCascadeAndCentresReadTheirRMSLevel)
{
    const Set set = GetParam();
    const uint32_t bands = ZEVOOctaveBandPlan::bandCount(set.bandwidth, set.extended);
    const double ratio = set.bandwidth == 0 ? std::sqrt(2.0) - 1.0 / std::sqrt(2.0)
                                            : std::pow(2.0, 1.0 / 6.0) - std::pow(2.0, -1.0 / 6.0);
    const double rms = 20.0 * std::log10(amplitude / std::sqrt(2.0) / 2e-5);
    const uint32_t neighbours = set.bandwidth == 0 ? 1 : 2;

    for (const Rate& rate : rates) {
        // The tone runs are independent: four at a time.
        std::vector<std::vector<double>> measured;
        for (uint32_t t = 0; t < bands; t += 4) {
            std::vector<std::future<std::vector<double>>> runs;
            for (uint32_t k = t; k < std::min(bands, t + 4); ++k)
                runs.push_back(std::async(std::launch::async, settledLevels, set, rate,
                                          exactCentre(set.bandwidth, set.extended, k), ratio, 0.0));
            for (auto& r : runs)
                measured.push_back(r.get());
        }

        std::vector<Query> queries;
        for (uint32_t t = 0; t < bands; ++t)
            for (uint32_t b = t > neighbours ? t - neighbours : 0; b <= std::min(bands - 1, t + neighbours); ++b)
                queries.push_back({t, b, exactCentre(set.bandwidth, set.extended, t)});
        const std::vector<double> reference = scipyGains(rate, set, queries);
        ASSERT_EQ(reference.size(), queries.size()) << "scipy failed at " << rate.fs << " Hz";

        for (size_t i = 0; i < queries.size(); ++i) {
            const Query& q = queries[i];
            const double gain = measured[q.tone][q.band] - rms;
            const double tolerance = 0.1;
            if (q.tone == q.band) {
                EXPECT_NEAR(measured[q.tone][q.band], rms, tolerance)
                    << rate.fs << " Hz, band " << q.band << " at its centre " << q.frequency << " Hz";
            }
            if (reference[i] > -30.0) {
                EXPECT_NEAR(gain, reference[i], tolerance)
                    << rate.fs << " Hz, band " << q.band << ", tone " << q.frequency << " Hz";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BandSets, OctaveChannelResponse,
                         ::testing::Values(Set {0, false}, Set {0, true}, Set {1, false}, Set {1, true}),
                         [](const auto& info) {
                             return std::string(info.param.bandwidth == 0 ? "Octave" : "ThirdOctave")
                                 + (info.param.extended ? "Extended" : "Normal");
                         });

} // namespace

namespace {

// IEC 61260-1 class 1: octave breakpoints Ω with the limits on relative
// attenuation (minimum, maximum) in dB; a maximum of +inf means none. A
// third-octave band maps them to 1 + (2^(1/6) − 1)/(√2 − 1)·(Ω − 1).
struct MaskLimit {
    double omega;
    double minimum;
    double maximum;
};
const MaskLimit kClass1[] = {
    {1.0, -0.3, 0.3},
    {1.0905077326652577, -0.3, 0.4}, // 2^(1/8)
    {1.189207115002721, -0.3, 0.6}, // 2^(1/4)
    {1.2968395546510096, -0.3, 1.3}, // 2^(3/8)
    {1.4142135623730951, -0.3, 5.0}, // 2^(1/2)
    {2.0, 17.5, INFINITY},
    {4.0, 42.0, INFINITY},
    {8.0, 61.0, INFINITY},
    {16.0, 70.0, INFINITY},
};

class OctaveChannelMask : public ::testing::TestWithParam<std::tuple<Set, Rate>> {};

void PrintTo(const Set& set, std::ostream* os)
{
    *os << (set.bandwidth == 0 ? "octave" : "third octave") << (set.extended ? ", extended" : "");
}

} // namespace

namespace octavetest {

void PrintTo(const Rate& rate, std::ostream* os) { *os << rate.fs << " Hz"; }

} // namespace octavetest

// The whole channel (decimation chain and band filter) keeps every band
// within the class 1 mask up to 0.45 of the rate.
TEST_P(OctaveChannelMask, EveryBandMeetsClass1AcceptanceLimits)
{
    const Set set = std::get<0>(GetParam());
    const Rate rate = std::get<1>(GetParam());
    const double b = set.bandwidth == 0 ? 1.0 : 3.0;
    const double mapping = (std::pow(2.0, 1.0 / (2.0 * b)) - 1.0) / (std::sqrt(2.0) - 1.0);
    const double ratio = set.bandwidth == 0 ? std::sqrt(2.0) - 1.0 / std::sqrt(2.0)
                                            : std::pow(2.0, 1.0 / 6.0) - std::pow(2.0, -1.0 / 6.0);
    const double rms = 20.0 * std::log10(amplitude / std::sqrt(2.0) / 2e-5);
    const uint32_t bands = ZEVOOctaveBandPlan::bandCount(set.bandwidth, set.extended);
    struct Point {
        uint32_t band;
        const MaskLimit* limit;
        double frequency;
    };
    std::vector<Point> points;
    for (uint32_t band = 0; band < bands; ++band) {
        const double fc = exactCentre(set.bandwidth, set.extended, band);
        const bool top = band == bands - 1;
        for (const MaskLimit& limit : kClass1) {
            const double omega = 1.0 + mapping * (limit.omega - 1.0);
            for (const double f : {fc * omega, fc / omega}) {
                // The 44.1 kHz top row is a high-pass: no upper skirt.
                if (f > 0.45 * rate.fs || (f > fc && top && rate.selection == 1))
                    continue;
                if (limit.omega == 1.0 && f < fc)
                    continue;
                points.push_back({band, &limit, f});
            }
        }
    }
    // The tone runs are independent: four at a time. The band's own
    // bandwidth sets the settling (the tone's frequency may lie far
    // below it).
    for (size_t p = 0; p < points.size(); p += 4) {
        std::vector<std::future<double>> runs;
        for (size_t k = p; k < std::min(points.size(), p + 4); ++k) {
            const Point q = points[k];
            runs.push_back(std::async(std::launch::async, [&, q] {
                const double fc = exactCentre(set.bandwidth, set.extended, q.band);
                return settledLevels(set, rate, std::min(q.frequency, fc), ratio, q.frequency)[q.band];
            }));
        }
        for (size_t k = p; k < std::min(points.size(), p + 4); ++k) {
            const Point& q = points[k];
            const double attenuation = rms - runs[k - p].get();
            EXPECT_GE(attenuation, q.limit->minimum)
                << rate.fs << " Hz, band " << q.band << " at " << q.frequency << " Hz";
            EXPECT_LE(attenuation, q.limit->maximum)
                << rate.fs << " Hz, band " << q.band << " at " << q.frequency << " Hz";
        }
    }
}

namespace {

// The extended sets' lowest bands need tens of seconds of tone to settle.
// Sanitizer builds, many times slower and no wiser about the numbers,
// check the normal sets only.
std::vector<Set> maskSets()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return {Set {0, false}, Set {1, false}};
#else
    return {Set {0, false}, Set {0, true}, Set {1, false}, Set {1, true}};
#endif
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BandSets, OctaveChannelMask,
                         ::testing::Combine(::testing::ValuesIn(maskSets()), ::testing::ValuesIn(rates)),
                         [](const auto& info) {
                             const Set set = std::get<0>(info.param);
                             return std::string(set.bandwidth == 0 ? "Octave" : "ThirdOctave")
                                 + (set.extended ? "Extended" : "Normal")
                                 + std::to_string(int(std::get<1>(info.param).fs));
                         });
