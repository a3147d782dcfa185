#pragma once
// One decimation by 2 of the octave-band bank: a fifth-order Butterworth
// low-pass (bilinear transform, −3 dB at 5/12 of the input's Nyquist
// frequency: 10 kHz for a 48 kHz input, 11.8 dB down at half the Nyquist
// frequency), then every second sample. The filter state and the phase are
// the caller's and carry over from block to block, so a stream cut into
// blocks anywhere is decimated as one signal: exactly every second sample of
// the filtered stream is kept.
//
// Real-time safe: no allocation, locking or logging. Not thread-safe: the
// owner serialises all calls on one state.

#include <array>
#include <cstdint>

class ZEVOOctaveDecimator {
public:
    static constexpr uint32_t order = 5;
    using Taps = std::array<double, order + 1>;
    using State = std::array<double, order>;

    static constexpr Taps tapsB = {0.025777486390161714, 0.12888743195080857, 0.25777486390161714,
                                   0.25777486390161714,  0.12888743195080857, 0.025777486390161714};
    static constexpr Taps tapsA = {
        1.0, -0.8208706035429126, 0.8695068631944588, -0.308415349507552, 0.09338440922166974, -0.008725754880488434};

    // Filters the length samples of data into scratch (length doubles, may
    // be data itself) with the state, then copies scratch[phase],
    // scratch[phase + 2], … to data[0], data[1], …. phase (0 or 1) becomes
    // the phase of the next block's first sample. Answers the count kept.
    static uint32_t decimate(double* data, uint32_t length, double* scratch, State& state, uint32_t& phase);
};
