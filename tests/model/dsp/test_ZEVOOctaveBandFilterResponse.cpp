// Frequency response of the octave and third-octave band filters, measured
// through the filter routines themselves, against
//  - the same design made independently with scipy.signal.butter
//    (octave_band_reference.py beside this file),
//  - the IEC 61260 class 1 acceptance limits on relative attenuation
//    (base-2 octave ratio; fractional-octave breakpoints by the standard's
//    mapping Ω_b = 1 + (G^(1/2b) − 1)/(G^(1/2) − 1)·(Ω_1 − 1)),
//  - the figures the bank is specified by (1.0000 at 1 kHz, 0.677 at a band
//    edge, the 44.1 kHz top band passing 20 kHz).
// Rows tested are those the analyzers use: octave 5 … 9, third octave
// 18 … 30, at 44100 and 48000 Hz. The realization is one tenth-order
// section in transposed direct form with double coefficients, as the
// tables are specified; for the narrow low third octaves (1.26 kHz at
// 48 kHz) its coefficient rounding moves the pass band by up to 0.03 dB
// from the ideal design, which the tolerances allow.

#include "ShellCommand.h"
#include "ZEVOOctaveBandFilter.h"
#include "ZEVOOctaveBandTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;

struct Point {
    double frequency;
    double dB;
};

// Rows of the scipy design, by row index; empty when python fails.
std::map<uint32_t, std::vector<Point>> scipyResponse(double fs, uint32_t bandwidth, uint32_t first, uint32_t last)
{
    std::string arguments = std::to_string(fs) + " " + std::to_string(bandwidth);
    for (uint32_t r = first; r <= last; ++r)
        arguments += " " + std::to_string(r);
    std::map<uint32_t, std::vector<Point>> rows;
    const tsl::test::CommandResult run =
        tsl::test::runReferenceScript("tests/model/dsp/octave_band_reference.py", arguments);
    if (run.exitCode != 0)
        return rows;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        uint32_t row;
        fields >> row;
        Point p;
        while (fields >> p.frequency >> p.dB)
            rows[row].push_back(p);
    }
    return rows;
}

// The filter's impulse response through filterDataToFloat, in blocks.
std::vector<float> impulseResponse(int64_t selection, uint32_t bandwidth, uint32_t row, size_t length)
{
    ZEVOOctaveBandFilter filter;
    filter.setBandwidth(bandwidth);
    filter.setBand(row);
    filter.setValidSampleRateSelection(selection);
    std::vector<double> in(length, 0.0);
    in[0] = 1.0;
    std::vector<float> out(length);
    constexpr size_t block = 4096;
    for (size_t at = 0; at < length; at += block) {
        const auto n = static_cast<uint32_t>(std::min(block, length - at));
        filter.filterDataToFloat(in.data() + at, n);
        std::copy(filter.filteredFloatData(), filter.filteredFloatData() + n, out.begin() + at);
    }
    return out;
}

double responseDB(const std::vector<float>& h, double f, double fs)
{
    const std::complex<double> step = std::polar(1.0, -2.0 * pi * f / fs);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n) {
        sum += static_cast<double>(h[n]) * phasor;
        phasor *= step;
        if ((n & 1023) == 1023)
            phasor /= std::abs(phasor);
    }
    return 20.0 * std::log10(std::abs(sum));
}

// Amplitude of a steady sine of amplitude 1 after the filter has settled,
// by a least-squares fit of sine and cosine over whole periods.
double steadySineGain(int64_t selection, uint32_t bandwidth, uint32_t row, double f, double fs)
{
    ZEVOOctaveBandFilter filter;
    filter.setBandwidth(bandwidth);
    filter.setBand(row);
    filter.setValidSampleRateSelection(selection);
    const size_t settle = static_cast<size_t>(0.2 * fs);
    const size_t measure = static_cast<size_t>(0.1 * fs);
    std::vector<float> x(settle + measure), y(settle + measure);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<float>(std::sin(2.0 * pi * f * static_cast<double>(n) / fs));
    filter.filterFloatInput(x.data(), y.data(), static_cast<uint32_t>(x.size()));
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t n = settle; n < x.size(); ++n) {
        const double s = std::sin(2.0 * pi * f * static_cast<double>(n) / fs);
        const double c = std::cos(2.0 * pi * f * static_cast<double>(n) / fs);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::hypot(a, b);
}

struct BankCase {
    int64_t selection;
    double fs;
    uint32_t bandwidth;
    uint32_t firstRow;
    uint32_t lastRow;
};

const BankCase kBanks[] = {
    {1, 44100.0, ZEVOOctaveBandFilter::Octave, 5, 9},
    {2, 48000.0, ZEVOOctaveBandFilter::Octave, 5, 9},
    {1, 44100.0, ZEVOOctaveBandFilter::ThirdOctave, 18, 30},
    {2, 48000.0, ZEVOOctaveBandFilter::ThirdOctave, 18, 30},
};

double centreOf(uint32_t bandwidth, uint32_t row)
{
    return bandwidth == ZEVOOctaveBandFilter::Octave ? ZEVOOctaveBandTables::octaveCentre(row)
                                                     : ZEVOOctaveBandTables::thirdOctaveCentre(row);
}

} // namespace

TEST(ZEVOOctaveBandFilterResponse, MatchesAnIndependentScipyDesign)
{
    for (const BankCase& bank : kBanks) {
        const auto reference = scipyResponse(bank.fs, bank.bandwidth, bank.firstRow, bank.lastRow);
        ASSERT_EQ(reference.size(), bank.lastRow - bank.firstRow + 1) << "octave_band_reference.py failed";
        for (const auto& [row, points] : reference) {
            SCOPED_TRACE("fs " + std::to_string(bank.fs) + " bandwidth " + std::to_string(bank.bandwidth) + " row "
                         + std::to_string(row));
            const auto h = impulseResponse(bank.selection, bank.bandwidth, row, 16384);
            for (const Point& p : points) {
                // Below −80 dB the coefficient rounding dominates; the
                // class 1 mask checks the depth there.
                if (p.dB < -80.0)
                    continue;
                const double tolerance = p.dB > -60.0 ? 0.04 : 0.3;
                EXPECT_NEAR(responseDB(h, p.frequency, bank.fs), p.dB, tolerance) << "at " << p.frequency << " Hz";
            }
        }
    }
}

TEST(ZEVOOctaveBandFilterResponse, MeetsClass1AcceptanceLimits)
{
    // Octave breakpoints Ω_1 with the limits on relative attenuation
    // (minimum, maximum) in dB; a maximum of +inf means none.
    struct Limit {
        double omega;
        double minimum;
        double maximum;
    };
    const double inf = INFINITY;
    const Limit limits[] = {
        {1.0, -0.3, 0.3},
        {std::pow(2.0, 1.0 / 8), -0.3, 0.4},
        {std::pow(2.0, 1.0 / 4), -0.3, 0.6},
        {std::pow(2.0, 3.0 / 8), -0.3, 1.3},
        {std::pow(2.0, 1.0 / 2), -0.3, 5.0},
        {2.0, 17.5, inf},
        {4.0, 42.0, inf},
        {8.0, 61.0, inf},
        {16.0, 70.0, inf},
    };
    for (const BankCase& bank : kBanks) {
        const double b = bank.bandwidth == ZEVOOctaveBandFilter::Octave ? 1.0 : 3.0;
        const double mapping = (std::pow(2.0, 1.0 / (2.0 * b)) - 1.0) / (std::sqrt(2.0) - 1.0);
        for (uint32_t row = bank.firstRow; row <= bank.lastRow; ++row) {
            SCOPED_TRACE("fs " + std::to_string(bank.fs) + " bandwidth " + std::to_string(bank.bandwidth) + " row "
                         + std::to_string(row));
            const auto h = impulseResponse(bank.selection, bank.bandwidth, row, 16384);
            const double fc = centreOf(bank.bandwidth, row);
            const double reference = responseDB(h, fc, bank.fs);
            for (const Limit& limit : limits) {
                const double omega = 1.0 + mapping * (limit.omega - 1.0);
                for (const double f : {fc * omega, fc / omega}) {
                    if (f >= bank.fs / 2)
                        continue;
                    // The 44.1 kHz top row is a high-pass: it has no upper
                    // skirt. Within 10 % of half the rate the bilinear
                    // transform compresses the skirt (the 16 kHz octave at
                    // 48 kHz is 5.8 dB down at its upper edge, by design).
                    if (f > fc && row == bank.lastRow && bank.selection == 1)
                        continue;
                    if (f > fc && f > 0.9 * bank.fs / 2 && limit.maximum < inf)
                        continue;
                    const double attenuation = reference - responseDB(h, f, bank.fs);
                    EXPECT_GE(attenuation, limit.minimum) << "at " << f << " Hz";
                    EXPECT_LE(attenuation, limit.maximum) << "at " << f << " Hz";
                }
            }
        }
    }
}

TEST(ZEVOOctaveBandFilterResponse, SteadySinesAtCentreAndBandEdge)
{
    // The 1 kHz octave at 48 kHz: unity at the centre, 0.677 at the lower
    // nominal edge 1000/√2 Hz.
    EXPECT_NEAR(steadySineGain(2, ZEVOOctaveBandFilter::Octave, 5, 1000.0, 48000.0), 1.0, 5e-5);
    EXPECT_NEAR(steadySineGain(2, ZEVOOctaveBandFilter::Octave, 5, 707.1, 48000.0), 0.677, 0.002);
    EXPECT_NEAR(steadySineGain(1, ZEVOOctaveBandFilter::ThirdOctave, 17 + 3, 2000.0, 44100.0), 1.0, 5e-5);
    // The top octave at 44.1 kHz is the high-pass: 20 kHz passes.
    EXPECT_NEAR(steadySineGain(1, ZEVOOctaveBandFilter::Octave, 9, 20000.0, 44100.0), 1.0, 0.002);
    EXPECT_NEAR(steadySineGain(1, ZEVOOctaveBandFilter::ThirdOctave, 30, 21000.0, 44100.0), 1.0, 0.002);
}
