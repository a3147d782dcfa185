/*
 * Keeps decaying sums of squared, sensitivity-scaled samples and turns them into a mean square.
 * The setters derive the time constants and per-sample decay factors through recompute(),
 * process() advances the sums with them, and meanSquare() converts the stored result without
 * changing it.
 */
#include "ZEVOTimeWeighting.h"

#include <algorithm>
#include <cmath>

ZEVOTimeWeighting::ZEVOTimeWeighting() { recompute(); }

bool ZEVOTimeWeighting::setTimeWeighting(uint32_t weighting)
{
    if (weighting > Impulse)
        return false;
    weighting_ = weighting;
    recompute();
    return true;
}

void ZEVOTimeWeighting::setSamplePeriod(double period)
{
    period_ = std::isfinite(period) && period > 0.0 ? period : 0.0;
    recompute();
}

void ZEVOTimeWeighting::recompute()
{
    switch (weighting_) {
    case Slow: tau_ = slowTau; break;
    case Impulse:
        tau_ = impulseRiseTau;
        tau2_ = impulseDecayTau;
        break;
    default: tau_ = fastTau; break;
    }
    // With a period of 0 both factors are 1, so nothing decays, and meanSquare() answers 0 for
    // finite states.
    timeExpWeight_ = std::exp(-period_ / tau_);
    timeExpWeight2_ = std::exp(-period_ / tau2_);
}

void ZEVOTimeWeighting::reset()
{
    sqrdPressureSum_ = 0.0;
    sqrdPressureSum2_ = 0.0;
}

void ZEVOTimeWeighting::setSqrdPressureSums(double sum, double sum2)
{
    sqrdPressureSum_ = sum;
    sqrdPressureSum2_ = sum2;
}

double ZEVOTimeWeighting::process(const double* samples, uint32_t length, double sensitivity)
{
    double q = sqrdPressureSum_;
    const double w = timeExpWeight_;
    if (weighting_ == Impulse) {
        double q2 = sqrdPressureSum2_;
        const double w2 = timeExpWeight2_;
        const double rise = 1.0 / tau_;
        const double decay = 1.0 / tau2_;
        for (uint32_t i = 0; i < length; ++i) {
            const double p = sensitivity * samples[i];
            const double p2 = p * p;
            q = q * w + p2 * rise;
            // The maximum lets the second stage follow a rising q at once, then fall at its own
            // slower rate.
            q2 = std::max(q2 * w2 + p2 * decay, q);
        }
        sqrdPressureSum2_ = flushed(q2);
    } else {
        for (uint32_t i = 0; i < length; ++i) {
            const double p = sensitivity * samples[i];
            q = q * w + p * p;
        }
    }
    sqrdPressureSum_ = flushed(q);
    return meanSquare();
}

double ZEVOTimeWeighting::meanSquare() const
{
    if (weighting_ == Impulse)
        return period_ * sqrdPressureSum2_;
    // A steady p² drives q towards p²/(1 − w), about p²·τ/T when T is much smaller than τ, so this
    // factor brings it back to p². Impulse has already divided by its time constants per sample.
    return period_ * sqrdPressureSum_ / tau_;
}
