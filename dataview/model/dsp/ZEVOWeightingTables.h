#pragma once
// A and C frequency-weighting coefficients for the six supported sample rates.
// Each table is the bilinear transform s = 2·fs·(z − 1)/(z + 1), without
// frequency pre-warping, of the IEC 61672-1 analogue weighting, normalised to
// a0 = 1. The tables are computed by the compiler from the analogue poles, so
// every rate comes from one design and none is typed in by hand.
//
// Sample-rate selections: 1 = 44100, 2 = 48000, 3 = 88200, 4 = 96000,
// 5 = 176400, 6 = 192000 Hz; 0 = unsupported.

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace ZEVOWeightingTables {

// Analogue pole frequencies (Hz) and the gains that put 1 kHz at 0 dB.
inline constexpr double f1 = 20.598997;
inline constexpr double f2 = 107.65265;
inline constexpr double f3 = 737.86223;
inline constexpr double f4 = 12194.217;
inline constexpr double AGainDB = 1.9997;
inline constexpr double CGainDB = 0.0619;

inline constexpr uint32_t AOrder = 6;
inline constexpr uint32_t COrder = 4;
inline constexpr uint32_t numberOfRateSelections = 6;

using ATable = std::array<double, AOrder + 1>;
using CTable = std::array<double, COrder + 1>;

// 0 for a selection outside 1 … 6.
constexpr double sampleRateForSelection(uint32_t selection)
{
    constexpr double rates[numberOfRateSelections] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    return (selection >= 1 && selection <= numberOfRateSelections) ? rates[selection - 1] : 0.0;
}

// The selection whose rate lies within 0.1 % of rate; 0 for any other rate,
// including 0, negative and non-finite values.
uint32_t sampleRateSelectionForRate(double rate);

namespace design {

// exp(x) by its series; exact to rounding for the small |x| (< 1) used here.
constexpr double expSmall(double x)
{
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= x / k;
        sum += term;
    }
    return sum;
}

constexpr double dBToGain(double dB) { return expSmall(dB / 20.0 * std::numbers::ln10); }

template <size_t M> struct Coefficients {
    std::array<double, M + 1> b {};
    std::array<double, M + 1> a {};
};

// H(s) = gain · s^Z / Π (s + 2π·poleHz[i]) mapped to z. Each pole factor
// becomes (c + p)·(1 − r·z⁻¹) with c = 2·fs and r = (c − p)/(c + p); the
// numerator becomes gain·c^Z·(1 − z⁻¹)^Z·(1 + z⁻¹)^(M − Z).
template <size_t M, size_t Z>
constexpr Coefficients<M> bilinear(double fs, const std::array<double, M>& poleHz, double gain)
{
    static_assert(Z <= M);
    const double c = 2.0 * fs;
    Coefficients<M> out;
    out.a[0] = 1.0;
    double denominatorGain = 1.0;
    for (size_t i = 0; i < M; ++i) {
        const double p = 2.0 * std::numbers::pi * poleHz[i];
        const double r = (c - p) / (c + p);
        for (size_t k = i + 1; k > 0; --k)
            out.a[k] -= r * out.a[k - 1];
        denominatorGain *= c + p;
    }
    std::array<double, M + 1> n {};
    n[0] = 1.0;
    for (size_t d = 0; d < M; ++d) {
        const double sign = d < Z ? -1.0 : 1.0;
        for (size_t k = d + 1; k > 0; --k)
            n[k] += sign * n[k - 1];
    }
    double scale = gain / denominatorGain;
    for (size_t i = 0; i < Z; ++i)
        scale *= c;
    for (size_t k = 0; k <= M; ++k)
        out.b[k] = scale * n[k];
    return out;
}

constexpr double omega4Squared() { return (2.0 * std::numbers::pi * f4) * (2.0 * std::numbers::pi * f4); }

constexpr Coefficients<AOrder> AWeighting(uint32_t selection)
{
    return bilinear<AOrder, 4>(sampleRateForSelection(selection), {f1, f1, f2, f3, f4, f4},
                               omega4Squared() * dBToGain(AGainDB));
}

constexpr Coefficients<COrder> CWeighting(uint32_t selection)
{
    return bilinear<COrder, 2>(sampleRateForSelection(selection), {f1, f1, f4, f4},
                               omega4Squared() * dBToGain(CGainDB));
}

} // namespace design

inline constexpr ATable BcoeffsA441 = design::AWeighting(1).b;
inline constexpr ATable AcoeffsA441 = design::AWeighting(1).a;
inline constexpr ATable BcoeffsA48 = design::AWeighting(2).b;
inline constexpr ATable AcoeffsA48 = design::AWeighting(2).a;
inline constexpr ATable BcoeffsA88k = design::AWeighting(3).b;
inline constexpr ATable AcoeffsA88k = design::AWeighting(3).a;
inline constexpr ATable BcoeffsA96k = design::AWeighting(4).b;
inline constexpr ATable AcoeffsA96k = design::AWeighting(4).a;
inline constexpr ATable BcoeffsA176k = design::AWeighting(5).b;
inline constexpr ATable AcoeffsA176k = design::AWeighting(5).a;
inline constexpr ATable BcoeffsA192k = design::AWeighting(6).b;
inline constexpr ATable AcoeffsA192k = design::AWeighting(6).a;

inline constexpr CTable BcoeffsC441 = design::CWeighting(1).b;
inline constexpr CTable AcoeffsC441 = design::CWeighting(1).a;
inline constexpr CTable BcoeffsC48 = design::CWeighting(2).b;
inline constexpr CTable AcoeffsC48 = design::CWeighting(2).a;
inline constexpr CTable BcoeffsC88k = design::CWeighting(3).b;
inline constexpr CTable AcoeffsC88k = design::CWeighting(3).a;
inline constexpr CTable BcoeffsC96k = design::CWeighting(4).b;
inline constexpr CTable AcoeffsC96k = design::CWeighting(4).a;
inline constexpr CTable BcoeffsC176k = design::CWeighting(5).b;
inline constexpr CTable AcoeffsC176k = design::CWeighting(5).a;
inline constexpr CTable BcoeffsC192k = design::CWeighting(6).b;
inline constexpr CTable AcoeffsC192k = design::CWeighting(6).a;

// The tables of a weighting (1 = A, 2 = C) at a rate selection (1 … 6);
// nullptr for anything else, so no caller can fall back on another rate.
const double* numeratorTable(uint32_t weighting, uint32_t rateSelection);
const double* denominatorTable(uint32_t weighting, uint32_t rateSelection);

} // namespace ZEVOWeightingTables
