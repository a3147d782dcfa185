#pragma once
// Decimation of a channel's sample stream by 2, 4 or 8, owned by the FFT
// channels. Life cycle: choose the factor and whether the anti-alias filter
// runs (either choice may be changed between blocks), then process() every
// delivered block. The filter state and the phase carry over from block to
// block, so that exactly every D-th input sample of the stream is kept,
// wherever the blocks are cut.
//
// The anti-alias filters are recursive filters of order 10 (elliptic
// low-passes) running at the input rate through the shared filter routine:
// flat within 0.001 dB up to 0.8 of the decimated Nyquist frequency; beyond
// 1.2 of it at least 120 dB (D = 2), 100 dB (D = 4) and 80 dB (D = 8) down.
//
// Factor 1 passes the samples through. Never allocates, locks or logs in
// process(). Not thread-safe: the owner serialises all calls.

#include <array>
#include <cstdint>

namespace ZEVODecimationTables {

using Taps = std::array<double, 11>;

inline constexpr Taps DecTwoTapsB = {
    0.0010683871555117912, 0.006426214846173556, 0.020171394120252064,  0.042088948173304365,
    0.0638386957234703,    0.0730841598105016,   0.06383869572347031,   0.04208894817330438,
    0.02017139412025207,   0.006426214846173557, 0.0010683871555117917,
};
inline constexpr Taps DecTwoTapsA = {
    1.0,
    -3.0557808866722964,
    6.259400556930435,
    -8.673050919957953,
    9.170001102597745,
    -7.394117309126591,
    4.610145618459237,
    -2.167893994624359,
    0.7369886409394598,
    -0.163501303407941,
    0.01811911216263034,
};
inline constexpr Taps DecFourTapsB = {
    0.00012591359439551177, -0.0001727220654959288,  0.0004027558942494946,  -0.00024301720391552416,
    0.0004101019925172053,  -0.00014548011777880298, 0.0004101019925172059,  -0.00024301720391552435,
    0.0004027558942494948,  -0.00017272206549592885, 0.00012591359439551183,
};
inline constexpr Taps DecFourTapsA = {
    1.0,
    -7.084937617959663,
    23.520676021212065,
    -47.924466061954746,
    66.14338354117297,
    -64.45643934834729,
    44.8368113121178,
    -21.955546744611485,
    7.236436366199085,
    -1.448755473679959,
    0.13373869384653317,
};
inline constexpr Taps DecEightTapsB = {
    2.629745120988093e-05,  -0.00014899287974629868, 0.0004145160730588094, -0.000748322162855774,
    0.0010058196509774447,  -0.0010972537387537939,  0.0010058196509774447, -0.000748322162855774,
    0.00041451607305880946, -0.00014899287974629873, 2.629745120988094e-05,
};
inline constexpr Taps DecEightTapsA = {
    1.0,
    -8.747769271970974,
    34.71460732009377,
    -82.26869667290246,
    128.89858531584164,
    -139.4816318580478,
    105.54604663358904,
    -55.13771209707499,
    19.028090067165458,
    -3.916609181125926,
    0.3650911271179213,
};

} // namespace ZEVODecimationTables

class ZEVODecimator {
public:
    static constexpr std::uint32_t decimationFilterOrder = 10;

    // Factor 1, anti-alias filter on.
    ZEVODecimator() = default;

    // 1, 2, 4 or 8; other values are refused (false, nothing changes). A new
    // factor clears the filter state and keeps the phase below the factor.
    bool setFactor(std::uint32_t factor);
    std::uint32_t factor() const { return factor_; }
    void setAntialiasing(bool on) { antialiasing_ = on; }
    bool antialiasing() const { return antialiasing_; }

    // Clears the filter state; the phase stays.
    void clearHistory() { history_.fill(0.0); }
    // Index of the first sample kept from the next block (0 … factor − 1).
    std::uint32_t phase() const { return phase_; }
    void setPhase(std::uint32_t phase) { phase_ = factor_ > 1 ? phase % factor_ : 0; }

    // Decimates the length samples of data in place: data[0 … count − 1]
    // become the kept (filtered) samples, and the count is answered. scratch
    // holds length floats and must not overlap data.
    std::uint32_t process(float* data, std::uint32_t length, float* scratch);

    // The anti-alias filter of a factor (2, 4, 8); nullptr for others.
    static const double* tapsB(std::uint32_t factor);
    static const double* tapsA(std::uint32_t factor);
    const std::array<double, decimationFilterOrder + 1>& history() const { return history_; }

private:
    std::uint32_t factor_ = 1;
    bool antialiasing_ = true;
    std::uint32_t phase_ = 0;
    // Ten places are used; the eleventh keeps the state the size of a table.
    std::array<double, decimationFilterOrder + 1> history_ {};
};
