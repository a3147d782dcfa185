#pragma once
// The rectangle, triangle and sawtooth of the periodic generator, evaluated
// for a block of times at once. The loop over the times has no branch and no
// dependency from one time to the next, so the compiler vectorises it; on
// x86-64 an AVX2 version (which rounds in vector registers) is chosen when
// the program loads. Every version gives the bits of the one-sample
// formulas: floor, trunc, products and quotients are exact per element.

struct ZEVOPeriodicShape {
    int type; // ZEVOPeriodicSignal::SignalType, not Sine
    double f;
    bool periodic; // a tone without a period (0 Hz) holds its value at time 0
    double P; // 1 / f
    double dutyEdge; // the rectangle's duty cycle times P
    double hold; // the triangle's last value, held where its time is negative
};

ZEVOPeriodicShape ZEVOPeriodicShapeOf(int type, double f, double duty, double hold);

// Replaces each of the count times t[m] by the waveform's value there, in
// order; a triangle holds its last value across times before its start and
// leaves the last in shape.hold.
void ZEVOPeriodicWaveformValues(ZEVOPeriodicShape& shape, double* t, int count);
