// Transfer functions H1 and H2, coherence, SNR, cross spectrum and group
// delay from the averaged spectra; the dispatch of every function result.

#include "ZEVODualFFTDataChannel.h"

#include <algorithm>
#include <cmath>

namespace {

// Derives the displayed function from the averaged spectra. updateFunctionResultBuffer holds the
// function lock while it recomputes the H1 transfer function, lets fillBuffer produce the selected
// function and rebuilds the display values. fillBuffer either works directly on the spectra or,
// when a shortened impulse-response window is active, takes transfer functions and group delay
// from the windowed transform. functionResult computes a single bin straight from the spectra,
// without window or phase unwrapping.
constexpr double kDegrees = 57.29577951308229;

} // namespace

// The result lies between -180 and 180 degrees; two zeros of positive sign give 0.
float ZEVODualFFTDataChannel::phaseOf(double re, double im) const
{
    return static_cast<float>(std::atan2(im, re) * kDegrees);
}

void ZEVODualFFTDataChannel::computeTransferFunction()
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0 || transferFunction_.size() < N)
        return;
    for (std::uint32_t k = 0; k <= N / 2; ++k) {
        const float re = GxyResultBuffer_[k] / GxxResultBuffer_[k];
        // The minus sign stores the conjugate of Gxy/Gxx. computeIR and applySourceCorrection both
        // count on this, so the sign cannot be changed here alone.
        const float im = -GxyResultBufferImag_[k] / GxxResultBuffer_[k];
        transferFunction_[k] = Complex(re, im);
        transferFunctionMag_[k] = static_cast<float>(std::sqrt(double(im) * im + double(re) * re));
    }
    if (N >= 4) {
        // Fills the upper half by conjugate symmetry: for N 8, bins 5, 6 and 7 mirror 3, 2 and 1.
        for (std::uint32_t j = 1; j < N / 2; ++j) {
            transferFunctionMag_[N / 2 + j] = transferFunctionMag_[N / 2 - j];
            transferFunction_[N / 2 + j] = std::conj(transferFunction_[N / 2 - j]);
        }
    }
}

void ZEVODualFFTDataChannel::updateFunctionResultBuffer()
{
    std::lock_guard function(functionLock_);
    if (dataBufferLength_ == 0)
        return;
    // Has to come first, as H1 magnitude and the H1 impulse response are read from its result.
    computeTransferFunction();
    fillBuffer(functionResultBuffer_.data(), functionIndex_);
    rebuildDualDisplayY();
}

void ZEVODualFFTDataChannel::groupDelay(float* out, const float* phase, std::uint32_t n, double resolution) const
{
    if (n == 0)
        return;
    // Converts a phase step in degrees per bin to a delay, in effect -1 / (360 * resolution). At a
    // resolution of 1 Hz, a step of -3.6 degrees gives 0.01 s.
    const float E = static_cast<float>((1.0 / resolution) * (-0.15915494309189526) / kDegrees);
    std::copy_n(phase, n, out);
    // A wrap left in the phase would show up as a false spike in the differences.
    unwrapPhase(out, n, 180.0);
    if (n == 1) {
        out[0] = 0.0f;
        return;
    }
    // Works in place because out[k + 1] is still a phase when out[k] is replaced. The last bin has
    // no successor and repeats its neighbour.
    for (std::uint32_t k = 0; k + 1 < n; ++k)
        out[k] = (out[k + 1] - out[k]) * E;
    out[n - 1] = out[n - 2];
}

// B needs room for N values even for functions with fewer bins, since the windowed path writes a
// whole impulse response into it first.
void ZEVODualFFTDataChannel::fillBuffer(float* B, std::uint32_t f)
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0 || f > CrossCorrelation || f == NoFunction)
        return;
    const std::uint32_t n = N / 2 + 1;
    const float* Gr = GxyResultBuffer_.data();
    const float* Gi = GxyResultBufferImag_.data();
    const float* Gyxi = GyxResultBufferImag_.data();
    const float* Gxx = GxxResultBuffer_.data();
    const float* Gyy = GyyResultBuffer_.data();

    const bool windowed = !useFullIR_ && (f <= H2Phase || f == GroupDelay);
    if (windowed) {
        // Group delay is taken from H1 here.
        computeWindowedFRF(B, f == H2Magnitude || f == H2Phase);
        const std::uint32_t R = static_cast<std::uint32_t>(IRFFTLength_ / 2 + 1);
        const Complex* W = windowedTransferFunction_.data();
        for (std::uint32_t k = 0; k < R; ++k) {
            if (f == H1Magnitude || f == H2Magnitude)
                B[k] = static_cast<float>(std::abs(W[k]));
            else
                B[k] = phaseOf(W[k].real(), W[k].imag());
        }
        if (f == GroupDelay) {
            // The phase goes through scratch_ because groupDelay writes its result to B.
            std::copy_n(B, R, scratch_.data());
            groupDelay(B, scratch_.data(), R, windowedResolution());
        } else if (unwrapPhase_ && isPhaseFunction(f)) {
            unwrapPhase(B, R, 180.0);
        }
        return;
    }

    switch (f) {
    case H1Magnitude: std::copy_n(transferFunctionMag_.begin(), n, B); break;
    // H1 divides the cross spectrum by the real, positive Gxx, which leaves the angle unchanged,
    // so both functions share one phase.
    case H1Phase:
    case CrossSpectrumPhase:
        for (std::uint32_t k = 0; k < n; ++k)
            B[k] = phaseOf(Gr[k], Gi[k]);
        break;
    case H2Magnitude:
    case H2Phase:
        for (std::uint32_t k = 0; k < n; ++k) {
            // The floor turns a bin without cross spectrum into 0 instead of 0/0.
            const float S = std::max(Gr[k] * Gr[k] + Gyxi[k] * Gyxi[k], 1e-30f);
            const double re = Gr[k] * Gyy[k] / S;
            const double im = -(Gyy[k] * Gyxi[k]) / S;
            B[k] = f == H2Magnitude ? static_cast<float>(std::hypot(re, im)) : phaseOf(re, im);
        }
        break;
    // For a single unaveraged block this is 1 apart from rounding, whatever the signals; only
    // averaging lets it fall where the inputs are unrelated.
    case Coherence:
        for (std::uint32_t k = 0; k < n; ++k)
            B[k] = (Gr[k] * Gr[k] + Gi[k] * Gi[k]) / (Gxx[k] * Gyy[k]);
        break;
    case GroupDelay:
        for (std::uint32_t k = 0; k < n; ++k)
            scratch_[k] = phaseOf(Gr[k], Gi[k]);
        groupDelay(B, scratch_.data(), n, frequencyResolution_);
        break;
    case SignalToNoise:
        for (std::uint32_t k = 0; k < n; ++k) {
            // The ratio is c / (1 - c), so a coherence of 0.8 gives 4. Rounding can lift c just
            // above 1, and fabs keeps the result positive.
            const float c = (Gr[k] * Gr[k] + Gi[k] * Gi[k]) / (Gxx[k] * Gyy[k]);
            B[k] = static_cast<float>(std::fabs(double(c) / (1.0 - double(c))));
        }
        break;
    case CrossSpectrumMagnitude:
        // After the division by N each spectrum holds half of a sine's amplitude, given a window
        // of mean 1. Amplitudes 2 and 3 give 1 * 1.5, and the factor 4 restores 6.
        for (std::uint32_t k = 0; k < n; ++k)
            B[k] = 4.0f * std::sqrt(Gr[k] * Gr[k] + Gi[k] * Gi[k]);
        break;
    case ImpulseResponseH1:
    case SquaredImpulseResponseH1:
    case ImpulseResponseH2:
    case SquaredImpulseResponseH2:
        // Relies on both H2 impulse functions being numbered after both H1 ones.
        computeIR(B, f >= ImpulseResponseH2);
        if (f == SquaredImpulseResponseH1 || f == SquaredImpulseResponseH2)
            for (std::uint32_t i = 0; i < N; ++i)
                B[i] *= B[i];
        break;
    case CrossCorrelation: computeCrossCorrelation(B); break;
    default: break;
    }
    if (unwrapPhase_ && isPhaseFunction(f))
        unwrapPhase(B, n, 180.0);
}

float ZEVODualFFTDataChannel::functionResult(std::uint32_t f, std::uint32_t k) const
{
    // Only bins 0 to N/2 exist. Functions that need the whole spectrum, such as group delay and
    // the impulse responses, also return 0 here.
    const std::uint32_t N = dataBufferLength_;
    if (N == 0 || k > N / 2)
        return 0.0f;
    const float Gr = GxyResultBuffer_[k], Gi = GxyResultBufferImag_[k], Gyxi = GyxResultBufferImag_[k];
    const float Gxx = GxxResultBuffer_[k], Gyy = GyyResultBuffer_[k];
    switch (f) {
    case H1Magnitude: return std::sqrt((Gi / Gxx) * (Gi / Gxx) + (Gr / Gxx) * (Gr / Gxx));
    case H1Phase:
    case CrossSpectrumPhase: return phaseOf(Gr, Gi);
    case H2Magnitude:
    case H2Phase: {
        const float S = Gr * Gr + Gyxi * Gyxi;
        const double re = Gr * Gyy / S;
        const double im = -(Gyy * Gyxi) / S;
        return f == H2Magnitude ? static_cast<float>(std::hypot(re, im)) : phaseOf(re, im);
    }
    case Coherence: return (Gr * Gr + Gi * Gi) / (Gxx * Gyy);
    case SignalToNoise: {
        const float c = (Gr * Gr + Gi * Gi) / (Gxx * Gyy);
        return static_cast<float>(std::fabs(double(c) / (1.0 - double(c))));
    }
    case CrossSpectrumMagnitude: return 4.0f * std::sqrt(Gr * Gr + Gi * Gi);
    default: return 0.0f;
    }
}

double ZEVODualFFTDataChannel::windowedResolution() const
{
    // Written as a negated comparison so that a NaN period is rejected too.
    if (IRFFTLength_ <= 0 || !(channelPeriod_ > 0.0))
        return 0.0;
    // With 1000 samples, a period of 0.001 s and a decimation factor of 1 this is 1 Hz; a shorter
    // window gives coarser bins.
    return 1.0 / (IRFFTLength_ * channelPeriod_) / decimationFactor();
}

float ZEVODualFFTDataChannel::frequencyResolutionShown() const
{
    const std::uint32_t f = functionIndex_;
    // The impulse responses count as well, although fillBuffer computes them over the full length.
    const bool follows = f <= H2Phase || f == GroupDelay || (f >= ImpulseResponseH1 && f <= SquaredImpulseResponseH2);
    if (follows && !useFullIR_)
        return static_cast<float>(windowedResolution());
    return frequencyResolution_;
}
