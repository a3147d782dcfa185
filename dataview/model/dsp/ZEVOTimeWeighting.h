#pragma once
// Exponential time weighting of a sound level meter: the running mean square
// of p = sensitivity·x over the weighted samples x, with the time constants
// of IEC 61672-1.
//
//  Fast (τ 0.125 s) and Slow (τ 1 s): q ← q·e^(−T/τ) + p², mean square T·q/τ.
//  Impulse: a 35 ms rise stage q ← q·e^(−T/τ) + p²/τ feeding a 1.5 s decay
//  stage q2 ← max(q2·e^(−T/τ2) + p²/τ2, q), mean square T·q2.
//
// Life cycle: choose the weighting and the sample period (either recomputes
// the constants; the averager states are kept), then process() blocks; the
// states carry over from block to block. reset() clears them.
//
// process() never allocates, locks or logs. After each call a state below
// 1e-250 is set to 0, so digital silence decays to an exact 0 (−∞ dB)
// instead of running through subnormal numbers.

#include <cstdint>

class ZEVOTimeWeighting {
public:
    enum : uint32_t { Fast = 0, Slow = 1, Impulse = 2 };
    static constexpr double fastTau = 0.125;
    static constexpr double slowTau = 1.0;
    static constexpr double impulseRiseTau = 0.035;
    static constexpr double impulseDecayTau = 1.5;

    ZEVOTimeWeighting();

    // 0 Fast, 1 Slow, 2 Impulse; any other value is refused (false) and
    // changes nothing.
    bool setTimeWeighting(uint32_t weighting);
    uint32_t timeWeighting() const { return weighting_; }
    // Seconds per sample; a negative or non-finite period counts as 0.
    void setSamplePeriod(double period);
    double samplePeriod() const { return period_; }

    void reset();
    // Runs the averager over length samples; answers the mean square after
    // the last one (as meanSquare()).
    double process(const double* samples, uint32_t length, double sensitivity);
    double meanSquare() const;

    double tau() const { return tau_; }
    double tau2() const { return tau2_; }
    double timeExpWeight() const { return timeExpWeight_; }
    double timeExpWeight2() const { return timeExpWeight2_; }
    // The averager states, for subclasses' readings and for captures.
    double sqrdPressureSum() const { return sqrdPressureSum_; }
    double sqrdPressureSum2() const { return sqrdPressureSum2_; }
    void setSqrdPressureSums(double sum, double sum2);
    // A state as process() leaves it: below 1e-250 it becomes 0.
    static double flushed(double state) { return state < flushBelow ? 0.0 : state; }

private:
    static constexpr double flushBelow = 1e-250;

    void recompute();

    uint32_t weighting_ = Fast;
    double period_ = 0.0;
    double tau_ = fastTau;
    double tau2_ = impulseDecayTau;
    double timeExpWeight_ = 1.0;
    double timeExpWeight2_ = 1.0;
    double sqrdPressureSum_ = 0.0;
    double sqrdPressureSum2_ = 0.0;
};
