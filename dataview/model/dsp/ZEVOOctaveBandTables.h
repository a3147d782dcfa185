#pragma once
// Octave and third-octave band-pass coefficients for the two base rates,
// 44100 and 48000 Hz, one row of 11 numerator (FIR) and 11 denominator (IIR)
// values per band. The compiler computes every row from one design, so no
// coefficient is typed in by hand:
//
//  - row k of an octave table is centred at 1000·2^(k−5) Hz (31.25 Hz …
//    16 kHz), row k of a third-octave table at 1000·2^((k−17)/3) Hz (19.7 Hz
//    … 20.2 kHz);
//  - each row is a fifth-order Butterworth band-pass (ten poles) through the
//    bilinear transform with its two edges pre-warped. The edges are
//    fc/α and fc·α, narrower than the nominal band edges fc·2^(±1/2) (or
//    2^(±1/6)) so that the filter's noise bandwidth equals the nominal
//    bandwidth: Q_d = (π/2N)/sin(π/2N)·Q_r with Q_r = fc/(f2 − f1), and
//    α = (1 + √(1 + 4·Q_d²))/(2·Q_d). The gain is 1 at the centre and about
//    −3.4 dB at the nominal edges;
//  - the numerator of a band row is g·(1 − z⁻²)⁵: its odd taps are zero;
//  - the top row of the 44.1 kHz tables (octave 9, third octave 30) has its
//    upper edge above half the rate, so it is a fifth-order Butterworth
//    high-pass at the lower design edge fc/α instead: numerator g·(1 − z⁻¹)⁵,
//    denominator a0 … a5, the last five values of both rows 0.
//
// The design runs in long double and each coefficient is rounded once. A
// tenth-order section is sensitive to that rounding: for the narrowest bands
// relative to the rate (the 1.26 kHz third octave at 48 kHz) the realized
// pass band lies within about 0.03 dB of the ideal design. In transposed
// direct form the rows of the lowest bands are not stable at the base rate
// (octave rows 0 … 3 and third-octave rows up to 15); the analyzers reach
// those bands by decimation and use the upper rows only. The filters run a
// band-pass row as its five second-order sections, which the design gives
// from its own poles, so the recursion adds no round-off of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace ZEVOOctaveBandTables {

inline constexpr size_t rowLength = 11;
inline constexpr uint32_t octaveBands = 10;
inline constexpr uint32_t thirdOctaveBands = 31;
inline constexpr uint32_t prototypeOrder = 5;

using Row = std::array<double, rowLength>;
template <size_t Bands> using Table = std::array<Row, Bands>;
// A band-pass row as five second-order sections {b0, b1, b2, a1, a2}
// (a0 = 1), each pair of conjugate poles from the design itself: their
// product is the row, but the cascade keeps the pass band to the design
// where the tenth-order recursion's round-off does not.
inline constexpr size_t sectionCount = prototypeOrder;
using Section = std::array<double, 5>;
using Sections = std::array<Section, sectionCount>;
template <size_t Bands> using SectionTable = std::array<Sections, Bands>;

constexpr double octaveCentre(uint32_t row);
constexpr double thirdOctaveCentre(uint32_t row);
constexpr long double thirdOctaveCentreExact(uint32_t row);

namespace design {

// The design runs in long double and rounds once, when a row is stored.
using real = long double;
constexpr real pi = std::numbers::pi_v<real>;

constexpr real sqrtPositive(real x)
{
    if (!(x > 0.0))
        return 0.0;
    real r = x > 1.0 ? x : 1.0;
    for (int i = 0; i < 200; ++i) {
        const real next = 0.5 * (r + x / r);
        if (next == r)
            break;
        r = next;
    }
    return r;
}

// Series for |x| ≤ π/4, where they converge to rounding in a few terms.
constexpr real sinSeries(real x)
{
    real term = x, sum = x;
    for (int k = 1; k < 30; ++k) {
        term *= -x * x / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

constexpr real cosSeries(real x)
{
    real term = 1.0, sum = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= -x * x / ((2.0 * k - 1.0) * (2.0 * k));
        sum += term;
    }
    return sum;
}

// sin and cos for 0 ≤ x ≤ π, the only range the design needs.
constexpr real sine(real x)
{
    if (x > pi / 2)
        x = pi - x;
    return x > pi / 4 ? cosSeries(pi / 2 - x) : sinSeries(x);
}

constexpr real cosine(real x)
{
    if (x > pi / 2)
        return -cosine(pi - x);
    return x > pi / 4 ? sinSeries(pi / 2 - x) : cosSeries(x);
}

constexpr real tangent(real x) { return sine(x) / cosine(x); }

constexpr real cubeRootOfTwo()
{
    real r = 1.25;
    for (int i = 0; i < 100; ++i)
        r -= (r * r * r - 2.0) / (3.0 * r * r);
    return r;
}

struct Complex {
    real re = 0.0L;
    real im = 0.0L;
};

constexpr Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
constexpr Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
constexpr Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
constexpr Complex operator/(Complex a, Complex b)
{
    const real d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// The principal square root.
constexpr Complex squareRoot(Complex z)
{
    const real m = sqrtPositive(z.re * z.re + z.im * z.im);
    const real re = sqrtPositive(0.5 * (m + z.re));
    real im = sqrtPositive(0.5 * (m - z.re));
    if (z.im < 0.0)
        im = -im;
    return {re, im};
}

// Butterworth low-pass prototype poles exp(iπ(2k + N + 1)/(2N)), k = 0 … N−1.
constexpr std::array<Complex, prototypeOrder> prototypePoles()
{
    std::array<Complex, prototypeOrder> p {};
    constexpr real n = prototypeOrder;
    for (uint32_t k = 0; k < prototypeOrder; ++k) {
        const real angle = pi * (2.0 * k + n + 1.0) / (2.0 * n);
        // angle lies in (π/2, 3π/2): cos < 0, the pole in the left half-plane.
        const real reduced = angle > pi ? 2.0 * pi - angle : angle;
        const real im = angle > pi ? -sine(reduced) : sine(reduced);
        p[k] = {cosine(reduced), im};
    }
    return p;
}

// Half of the design bandwidth ratio: the edges are centre/α and centre·α.
constexpr real edgeFactor(real nominalEdgeRatio)
{
    constexpr real n = prototypeOrder;
    const real qr = 1.0 / (nominalEdgeRatio - 1.0 / nominalEdgeRatio);
    const real qd = (pi / (2.0 * n)) / sine(pi / (2.0 * n)) * qr;
    return (1.0 + sqrtPositive(1.0 + 4.0 * qd * qd)) / (2.0 * qd);
}

template <size_t M> constexpr std::array<real, M + 1> expandRealPolynomial(const std::array<Complex, M>& roots)
{
    // Π (1 − r·z⁻¹); the roots come in conjugate pairs, so the result is real.
    std::array<Complex, M + 1> c {};
    c[0] = {1.0, 0.0};
    for (size_t i = 0; i < M; ++i)
        for (size_t k = i + 1; k > 0; --k)
            c[k] = c[k] - roots[i] * c[k - 1];
    std::array<real, M + 1> out {};
    for (size_t k = 0; k <= M; ++k)
        out[k] = c[k].re;
    return out;
}

struct Rows {
    Row fir {};
    Row iir {};
    Sections sections {};
};

// 1 − (p + q)·z⁻¹ + p·q·z⁻² over numerator b0·(1 − z⁻²).
constexpr Section bandPassSection(real b0, Complex p, Complex q)
{
    const Complex sum = p + q;
    const Complex product = p * q;
    return {static_cast<double>(b0), 0.0, static_cast<double>(-b0), static_cast<double>(-sum.re),
            static_cast<double>(product.re)};
}

constexpr Complex conjugate(Complex z) { return {z.re, -z.im}; }

// Analogue frequencies are pre-warped as tan(π·f/fs), which puts the
// bilinear transform at s = (1 − z⁻¹)/(1 + z⁻¹).
constexpr Rows bandPass(real centre, real edgeRatio, real fs)
{
    const real alpha = edgeFactor(edgeRatio);
    const real w1 = tangent(pi * centre / alpha / fs);
    const real w2 = tangent(pi * centre * alpha / fs);
    const real bw = w2 - w1;
    const real w0Squared = w1 * w2;
    std::array<Complex, 2 * prototypeOrder> z {};
    Complex gainDenominator {1.0, 0.0};
    const auto prototype = prototypePoles();
    for (uint32_t k = 0; k < prototypeOrder; ++k) {
        const Complex half {prototype[k].re * bw / 2.0, prototype[k].im * bw / 2.0};
        const Complex root = squareRoot(half * half - Complex {w0Squared, 0.0});
        const Complex poles[2] = {half + root, half - root};
        for (uint32_t j = 0; j < 2; ++j) {
            const Complex one {1.0, 0.0};
            z[2 * k + j] = (one + poles[j]) / (one - poles[j]);
            gainDenominator = gainDenominator * (one - poles[j]);
        }
    }
    real gain = 1.0;
    for (uint32_t k = 0; k < prototypeOrder; ++k)
        gain *= bw;
    gain /= gainDenominator.re;
    constexpr real pattern[rowLength] = {1, 0, -5, 0, 10, 0, -10, 0, 5, 0, -1};
    Rows rows;
    for (size_t k = 0; k < rowLength; ++k)
        rows.fir[k] = static_cast<double>(gain * pattern[k]);
    const auto a = expandRealPolynomial(z);
    for (size_t k = 0; k < rowLength; ++k)
        rows.iir[k] = static_cast<double>(a[k]);
    // Prototype poles 0 and 1 have their conjugates at 4 and 3: each of
    // their band-pass poles pairs with its own conjugate. Prototype pole 2
    // is real (−1); its two band-pass poles are a conjugate pair.
    rows.sections[0] = bandPassSection(gain, z[0], conjugate(z[0]));
    rows.sections[1] = bandPassSection(1.0, z[1], conjugate(z[1]));
    rows.sections[2] = bandPassSection(1.0, z[2], conjugate(z[2]));
    rows.sections[3] = bandPassSection(1.0, z[3], conjugate(z[3]));
    rows.sections[4] = bandPassSection(1.0, z[4], z[5]);
    return rows;
}

constexpr Rows highPass(real edge, real fs)
{
    const real wc = tangent(pi * edge / fs);
    std::array<Complex, prototypeOrder> z {};
    Complex gainDenominator {1.0, 0.0};
    const auto prototype = prototypePoles();
    for (uint32_t k = 0; k < prototypeOrder; ++k) {
        const Complex one {1.0, 0.0};
        const Complex pole = Complex {wc, 0.0} / prototype[k];
        z[k] = (one + pole) / (one - pole);
        gainDenominator = gainDenominator * (one - pole);
    }
    const real gain = 1.0 / gainDenominator.re;
    constexpr real pattern[6] = {1, -5, 10, -10, 5, -1};
    Rows rows;
    for (size_t k = 0; k < 6; ++k)
        rows.fir[k] = static_cast<double>(gain * pattern[k]);
    const auto a = expandRealPolynomial(z);
    for (size_t k = 0; k < a.size(); ++k)
        rows.iir[k] = static_cast<double>(a[k]);
    return rows;
}

template <size_t Bands, bool Third> constexpr std::array<Rows, Bands> bank(real fs)
{
    std::array<Rows, Bands> rows {};
    const real edgeRatio = Third ? sqrtPositive(cubeRootOfTwo()) : sqrtPositive(2.0);
    const real alpha = edgeFactor(edgeRatio);
    for (uint32_t k = 0; k < Bands; ++k) {
        const real centre = Third ? thirdOctaveCentreExact(k) : octaveCentre(k);
        rows[k] = centre * alpha < fs / 2.0 ? bandPass(centre, edgeRatio, fs) : highPass(centre / alpha, fs);
    }
    return rows;
}

template <size_t Bands> constexpr Table<Bands> firOf(const std::array<Rows, Bands>& rows)
{
    Table<Bands> t {};
    for (size_t k = 0; k < Bands; ++k)
        t[k] = rows[k].fir;
    return t;
}

template <size_t Bands> constexpr Table<Bands> iirOf(const std::array<Rows, Bands>& rows)
{
    Table<Bands> t {};
    for (size_t k = 0; k < Bands; ++k)
        t[k] = rows[k].iir;
    return t;
}

template <size_t Bands> constexpr SectionTable<Bands> sectionsOf(const std::array<Rows, Bands>& rows)
{
    SectionTable<Bands> t {};
    for (size_t k = 0; k < Bands; ++k)
        t[k] = rows[k].sections;
    return t;
}

} // namespace design

constexpr double octaveCentre(uint32_t row)
{
    double f = 1000.0;
    for (int k = static_cast<int>(row); k < 5; ++k)
        f /= 2.0;
    for (int k = 5; k < static_cast<int>(row); ++k)
        f *= 2.0;
    return f;
}

constexpr long double thirdOctaveCentreExact(uint32_t row)
{
    const long double r = design::cubeRootOfTwo();
    long double f = 1000.0L;
    for (int k = static_cast<int>(row); k < 17; ++k)
        f /= r;
    for (int k = 17; k < static_cast<int>(row); ++k)
        f *= r;
    return f;
}

constexpr double thirdOctaveCentre(uint32_t row) { return static_cast<double>(thirdOctaveCentreExact(row)); }

namespace design {
inline constexpr auto octave44 = bank<octaveBands, false>(44100.0);
inline constexpr auto octave48 = bank<octaveBands, false>(48000.0);
inline constexpr auto third44 = bank<thirdOctaveBands, true>(44100.0);
inline constexpr auto third48 = bank<thirdOctaveBands, true>(48000.0);

} // namespace design

inline constexpr Table<octaveBands> Oct44FIRtaps = design::firOf(design::octave44);
inline constexpr Table<octaveBands> Oct44IIRtaps = design::iirOf(design::octave44);
inline constexpr Table<octaveBands> Oct48FIRtaps = design::firOf(design::octave48);
inline constexpr Table<octaveBands> Oct48IIRtaps = design::iirOf(design::octave48);
inline constexpr Table<thirdOctaveBands> ThirdOct44FIRtaps = design::firOf(design::third44);
inline constexpr Table<thirdOctaveBands> ThirdOct44IIRtaps = design::iirOf(design::third44);
inline constexpr Table<thirdOctaveBands> ThirdOct48FIRtaps = design::firOf(design::third48);
inline constexpr Table<thirdOctaveBands> ThirdOct48IIRtaps = design::iirOf(design::third48);
inline constexpr SectionTable<octaveBands> Oct44Sections = design::sectionsOf(design::octave44);
inline constexpr SectionTable<octaveBands> Oct48Sections = design::sectionsOf(design::octave48);
inline constexpr SectionTable<thirdOctaveBands> ThirdOct44Sections = design::sectionsOf(design::third44);
inline constexpr SectionTable<thirdOctaveBands> ThirdOct48Sections = design::sectionsOf(design::third48);

} // namespace ZEVOOctaveBandTables
