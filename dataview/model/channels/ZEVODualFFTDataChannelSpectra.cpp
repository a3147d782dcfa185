// The analysis of one block pair: statistics, windowed and scaled spectra,
// source correction, auto and cross spectra and their running average.

#include "ZEVODualFFTDataChannel.h"

#include "ZEVODataChannelClient.h"

#include <algorithm>
#include <cmath>

// Takes one pair of measurement and reference blocks from samples to averaged spectra. The
// statistics come from the raw blocks; both blocks are then windowed, transformed and scaled, the
// measurement is corrected if a source correction is set, and the auto and cross spectra are
// formed and folded into the running average. The previous average has to be saved before the new
// spectra overwrite the result buffers, because foldSpectra needs both. The correction works on
// copies taken from another channel when it was chosen.
void ZEVODualFFTDataChannel::analysePair(const Pair& pair)
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0)
        return;
    const float* y = pair.measurement.data();
    const float* x = pair.reference.data();
    setPeakLevels(pair.peakPos, pair.peakNeg);
    refreshStats(y, x);

    const std::uint32_t bins = N / 2 + 1;
    // With a count of zero there is no earlier average to keep.
    if (averager_.averagingSelection() != ZEVOSpectrumAverager::None && averager_.currentAverageCount() != 0) {
        std::copy_n(GyyResultBuffer_.begin(), bins, previousGyyResultBuffer_.begin());
        std::copy_n(GxxResultBuffer_.begin(), bins, previousGxxResultBuffer_.begin());
        std::copy_n(GxyResultBuffer_.begin(), bins, previousGxyResultBuffer_.begin());
        std::copy_n(GxyResultBufferImag_.begin(), bins, previousGxyResultBufferImag_.begin());
        std::copy_n(GyxResultBufferImag_.begin(), bins, previousGyxResultBufferImag_.begin());
    }

    // Windowed into the transform's buffer, not in place: the blocks go back
    // to the input thread, and lines written here would have to travel back
    // to its core before it could fill them again.
    double* r = FFTRealBuffer_.data();
    // Both blocks pass through the single real buffer r, so the measurement must be transformed
    // before the reference is windowed into it.
    Complex* Y = sourceChannelFreqDataBuffer_.data();
    Complex* X = refFreqDataBuffer_.data();
    windowInto(y, r, N);
    kissfft_.ZEVOKissFFTreal(r, Y);
    windowInto(x, r, N);
    kissfft_.ZEVOKissFFTreal(r, X);
    // Dividing by N makes the spectra independent of the block length; the sensitivity converts
    // them to the channel's units.
    const double sy = static_cast<float>(channelSensitivity_ / N);
    const double sx = static_cast<float>(refChannelSensitivity_ / N);
    for (std::uint32_t k = 0; k < bins; ++k) {
        Y[k] *= sy;
        X[k] *= sx;
    }
    if (sourceCorrection_)
        applySourceCorrection(Y);

    // Gxy is Y times the conjugate of X, so its phase is that of Y relative to X. With Y = i and X
    // = 1, the real part is 0 and the imaginary part 1, a lead of 90 degrees.
    for (std::uint32_t k = 0; k < bins; ++k) {
        const double yr = Y[k].real(), yi = Y[k].imag();
        const double xr = X[k].real(), xi = X[k].imag();
        GyyResultBuffer_[k] = static_cast<float>(yr * yr + yi * yi);
        GxxResultBuffer_[k] = static_cast<float>(xr * xr + xi * xi);
        GxyResultBuffer_[k] = static_cast<float>(yr * xr + yi * xi);
        GxyResultBufferImag_[k] = static_cast<float>(yi * xr - yr * xi);
        GyxResultBufferImag_[k] = -GxyResultBufferImag_[k];
    }
    // A reference without DC would make the later division by Gxx 0/0 in bin 0.
    if (GxxResultBuffer_[0] == 0.0f)
        GxxResultBuffer_[0] = 1e-30f;

    foldSpectra();
    analysedAPair_ = true;
    analysedBlocks_.fetch_add(1, std::memory_order_relaxed);
    if (!waitForLargeBuffer_)
        updateFunctionResultBuffer();
}

void ZEVODualFFTDataChannel::foldSpectra()
{
    // One count for all five arrays of the block.
    averager_.beginAveraging();
    averager_.averageSpectrum(GyyResultBuffer_.data(), previousGyyResultBuffer_.data());
    averager_.averageSpectrum(GxxResultBuffer_.data(), previousGxxResultBuffer_.data());
    averager_.averageSpectrum(GxyResultBuffer_.data(), previousGxyResultBuffer_.data());
    averager_.averageSpectrum(GxyResultBufferImag_.data(), previousGxyResultBufferImag_.data());
    averager_.averageSpectrum(GyxResultBufferImag_.data(), previousGyxResultBufferImag_.data());
    // The view is told only when endAveraging reports completion, and a channel may have no view
    // controller.
    if (averager_.endAveraging() && viewController_) {
        viewController_->updateInstrumentChannel(this);
        viewController_->incAveragingComplete();
    }
}

void ZEVODualFFTDataChannel::refreshStats(const float* y, const float* x)
{
    const std::uint32_t N = dataBufferLength_;
    computeMean(y, N);
    computeVariance(y, N);
    standardDeviation_ = std::sqrt(variance_);
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < N; ++i)
        sum += x[i];
    // The sum is taken over raw samples and scaled once; the deviations below scale each sample,
    // so mean and variance are in the same units.
    const float s = static_cast<float>(refChannelSensitivity_);
    refMean_ = sum * s / float(N);
    float squares = 0.0f;
    for (std::uint32_t i = 0; i < N; ++i) {
        const float d = x[i] * s - refMean_;
        squares += d * d;
    }
    // Sample variance, with N - 1 as divisor; a single sample gives 0.
    refVariance_ = N > 1 ? squares / float(N - 1) : 0.0f;
    refStandardDeviation_ = std::sqrt(refVariance_);
}

// Divides Y by the captured response H within the chosen range. The stored T is the conjugate of
// H, so T / m2 equals 1 / H: for H = 2i, T is -2i and m2 is 4, and Y = 2i becomes 1.
void ZEVODualFFTDataChannel::applySourceCorrection(Complex* Y) const
{
    const std::uint32_t N = dataBufferLength_;
    const std::uint32_t NC = static_cast<std::uint32_t>(correctionMag_.size());
    // Only bins 0 … N/2 of Y are formed here; the range is cut to them.
    const std::uint32_t bins = N / 2 + 1;
    // The range is half open. With N 8, limits 1 and 3 and a capture of 8 bins, bins 1 and 2 are
    // corrected and bins 0, 3 and 4 cleared.
    const std::uint32_t lo = std::min({sourceCorrectionFreqIndexMin_, N, bins});
    const std::uint32_t hi = std::min({sourceCorrectionFreqIndexMax_, N, bins});
    const std::uint32_t hiC = std::min(hi, NC);
    for (std::uint32_t k = 0; k < lo; ++k)
        Y[k] = 0.0;
    for (std::uint32_t k = lo; k < hiC; ++k) {
        const Complex T = correctionTransfer_[k];
        const float m = correctionMag_[k];
        const float m2 = m * m;
        const double yr = Y[k].real(), yi = Y[k].imag();
        Y[k] = Complex(static_cast<float>((T.real() * yr - T.imag() * yi) / m2),
                       static_cast<float>((T.real() * yi + T.imag() * yr) / m2));
    }
    // Stops at the capture's length; bins beyond it keep their uncorrected value.
    for (std::uint32_t k = std::max(hi, lo); k < std::min(bins, NC); ++k)
        Y[k] = 0.0;
}

void ZEVODualFFTDataChannel::setSourceCorrectionChannel(const ZEVODualFFTDataChannel* channel, std::uint32_t selection)
{
    std::lock_guard function(functionLock_);
    sourceCorrection_ = channel;
    correctionTransfer_.clear();
    correctionMag_.clear();
    if (channel) {
        std::lock_guard other(channel->functionLock_);
        // Copied under the other channel's lock, so its later measurements do not alter this
        // correction.
        correctionTransfer_ = channel->transferFunction_;
        correctionMag_ = channel->transferFunctionMag_;
        sourceCorrectionFreqIndexMin_ = 0;
        // A limit of the full block length means no upper cut; applySourceCorrection reduces it to
        // the bins it has.
        sourceCorrectionFreqIndexMax_ = channel->dataBufferLength();
    }
    sourceCorrectionSelection_ = selection;
}

void ZEVODualFFTDataChannel::setSourceCorrectionChannel(const ZEVODualFFTDataChannel* channel)
{
    // Stays 0, the "None" entry, if the window offers no menu or no title matches; the correction
    // is applied all the same.
    std::uint32_t selection = 0;
    if (channel) {
        if (const auto* menu = dynamic_cast<const ZEVODualFFTSourceCorrectionMenu*>(viewController_)) {
            const auto items = menu->sourceCorrectionMenu();
            // Starts after "None". The selection is the position in the menu, not the item's tag,
            // and the first of equal titles wins.
            for (std::size_t i = 1; i < items.size(); ++i) {
                if (items[i].first == channel->name()) {
                    selection = static_cast<std::uint32_t>(i);
                    break;
                }
            }
        }
    }
    setSourceCorrectionChannel(channel, selection);
}
