/*
 * Turns a block of times, in place, into the values of a rectangle, sawtooth or triangle wave. The
 * period and duty edge are worked out once per shape, and the waveform type then picks one of
 * three loops over the block. What those loops leave out, a tone without a period and the
 * triangle's held value, is handled after the choice of type.
 */
#include "ZEVOPeriodicWaveforms.h"

#include "ZEVOPeriodicSignal.h"
#include "ZEVOVectorClones.h"

#include <cmath>

namespace {

TESSALINE_AVX2_CLONES void rectangles(double* t, int count, double f, double P, double edge)
{
    for (int m = 0; m < count; ++m) {
        // At 100 Hz, t = 0.0125 gives floor(1.25) = 1 and tau = 0.0025; with the edge at 0.005 the
        // value is 1.
        const double tau = t[m] - std::floor(f * t[m]) * P;
        t[m] = tau >= edge ? -1.0 : 1.0;
    }
}

TESSALINE_AVX2_CLONES void sawtooths(double* t, int count, double f, double P)
{
    for (int m = 0; m < count; ++m) {
        const double tau = t[m] - std::floor(f * t[m]) * P;
        t[m] = 2.0 * f * tau - 1.0;
    }
}

// Quarter q of the period: rising from 0, falling to 0, falling from 0,
// rising to 0. A time whose quarter is not 0 ... 3 (a negative time) gives
// NaN, which the caller replaces by the value held.
TESSALINE_AVX2_CLONES void triangles(double* t, int count, double f, double P)
{
    const double slope = 4.0 * f;
    for (int m = 0; m < count; ++m) {
        // Unlike floor, trunc leaves a negative remainder for a negative time, so q falls below 0.
        const double tau = t[m] - std::trunc(t[m] / P) * P;
        const double q = std::floor(4.0 * tau / P);
        const double tp = tau - q * P / 4.0;
        const double u = slope * tp;
        // At 100 Hz, t = 0.004 gives q = 1, u = 0.6 and the value 0.4.
        const double value = q == 0.0 ? u : q == 1.0 ? 1.0 - u : q == 2.0 ? -u : u - 1.0;
        t[m] = q >= 0.0 && q <= 3.0 ? value : NAN;
    }
}

} // namespace

ZEVOPeriodicShape ZEVOPeriodicShapeOf(int type, double f, double duty, double hold)
{
    // A frequency of 0 would divide by zero below.
    const bool periodic = f > 0.0;
    const double P = periodic ? 1.0 / f : 0.0;
    return {type, f, periodic, P, duty * P, hold};
}

void ZEVOPeriodicWaveformValues(ZEVOPeriodicShape& w, double* t, int count)
{
    switch (w.type) {
    case ZEVOPeriodicSignal::Rectangle:
        if (w.periodic)
            rectangles(t, count, w.f, w.P, w.dutyEdge);
        else
            for (int m = 0; m < count; ++m)
                t[m] = 1.0;
        return;
    case ZEVOPeriodicSignal::Sawtooth:
        if (w.periodic) {
            sawtooths(t, count, w.f, w.P);
        } else {
            const double value = 2.0 * w.f * 0.0 - 1.0;
            for (int m = 0; m < count; ++m)
                t[m] = value;
        }
        return;
    case ZEVOPeriodicSignal::Triangle: {
        if (w.periodic)
            triangles(t, count, w.f, w.P);
        double hold = w.hold;
        for (int m = 0; m < count; ++m) {
            if (!w.periodic || std::isnan(t[m]))
                t[m] = hold;
            else
                hold = t[m];
        }
        // Kept in the shape so that the next block can go on from it.
        w.hold = hold;
        return;
    }
    default:
        for (int m = 0; m < count; ++m)
            t[m] = 0.0;
        return;
    }
}
