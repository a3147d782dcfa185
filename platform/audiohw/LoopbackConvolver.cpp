#include "LoopbackConvolver.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tsl {

namespace {

constexpr std::uint32_t kBins = LoopbackConvolver::kBlock + 1;

// Eight running sums break the chain of dependent additions, so the loop
// runs at the speed of the multiplies.
float dot(const float* __restrict a, const float* __restrict b, std::size_t n)
{
    float lanes[8] = {};
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8)
        for (std::size_t l = 0; l < 8; ++l)
            lanes[l] += a[j + l] * b[j + l];
    float sum = 0.0f;
    for (; j < n; ++j)
        sum += a[j] * b[j];
    for (float v : lanes)
        sum += v;
    return sum;
}

void multiplyAdd(const float* __restrict hr, const float* __restrict hi, const float* __restrict xr,
                 const float* __restrict xi, float* __restrict ar, float* __restrict ai)
{
    for (std::uint32_t k = 0; k < kBins; ++k) {
        ar[k] += hr[k] * xr[k] - hi[k] * xi[k];
        ai[k] += hr[k] * xi[k] + hi[k] * xr[k];
    }
}

} // namespace

LoopbackConvolver::LoopbackConvolver(const std::vector<float>& taps, std::uint32_t channels)
    : length_(taps.size()),
      partitions_(taps.size() > kBlock ? std::uint32_t((taps.size() - 1) / kBlock) : 0u)
{
    const std::size_t head = std::min<std::size_t>(length_, kBlock);
    headReversed_.assign(taps.rend() - std::ptrdiff_t(head), taps.rend());

    if (partitions_ > 0) {
        forward_ = std::make_unique<kissfft<float>>(kBlock, false);
        inverse_ = std::make_unique<kissfft<float>>(kBlock, true);
        packed_.resize(kBlock);
        halves_.resize(kBlock);
        accRe_.resize(kBins);
        accIm_.resize(kBins);
        time_.resize(2 * kBlock);
        // j·e^{+jπk/B}: the twiddles that merge a real signal's half spectrum
        // into the half-length complex transform whose output interleaves it.
        merge_.resize(kBlock / 2 + 1);
        for (std::uint32_t k = 0; k < merge_.size(); ++k)
            merge_[k] = std::complex<float>(std::complex<double>(0.0, 1.0)
                                            * std::polar(1.0, std::numbers::pi * double(k) / kBlock));

        // The inverse transform's factor 2B is taken out of the response.
        const float scale = 1.0f / float(2 * kBlock);
        responseRe_.resize(std::size_t(partitions_) * kBins);
        responseIm_.resize(std::size_t(partitions_) * kBins);
        std::vector<float> block(2 * kBlock);
        for (std::uint32_t p = 0; p < partitions_; ++p) {
            std::fill(block.begin(), block.end(), 0.0f);
            const std::size_t first = std::size_t(p + 1) * kBlock;
            const std::size_t last = std::min(length_, first + kBlock);
            for (std::size_t i = first; i < last; ++i)
                block[i - first] = taps[i] * scale;
            forwardTransform(block.data(), &responseRe_[std::size_t(p) * kBins], &responseIm_[std::size_t(p) * kBins]);
        }
    }

    streams_.resize(channels);
    for (Stream& s : streams_) {
        s.input.assign(2 * kBlock, 0.0f);
        s.tail.assign(kBlock, 0.0f);
        s.spectraRe.assign(std::size_t(partitions_) * kBins, 0.0f);
        s.spectraIm.assign(std::size_t(partitions_) * kBins, 0.0f);
    }
}

LoopbackConvolver::~LoopbackConvolver() = default;

void LoopbackConvolver::forwardTransform(const float* block, float* re, float* im)
{
    // B complex bins of the 2B-point real transform, the Nyquist bin's real
    // part in bin 0's imaginary one.
    forward_->transform_real(block, packed_.data());
    re[0] = packed_[0].real();
    im[0] = 0.0f;
    re[kBlock] = packed_[0].imag();
    im[kBlock] = 0.0f;
    for (std::uint32_t k = 1; k < kBlock; ++k) {
        re[k] = packed_[k].real();
        im[k] = packed_[k].imag();
    }
}

void LoopbackConvolver::inverseTransform(const float* re, const float* im, float* block)
{
    // The half spectrum as the half-length complex spectrum of the even
    // samples (real parts) and the odd ones (imaginary parts).
    constexpr std::uint32_t m = kBlock;
    halves_[0] = {re[0] + re[m], re[0] - re[m]};
    for (std::uint32_t k = 1; 2 * k <= m; ++k) {
        const std::complex<float> fk(re[k], im[k]);
        const std::complex<float> fnkc(re[m - k], -im[m - k]);
        const std::complex<float> even = fk + fnkc;
        const std::complex<float> odd = (fk - fnkc) * merge_[k];
        halves_[k] = even + odd;
        halves_[m - k] = std::conj(even - odd);
    }
    inverse_->transform(halves_.data(), reinterpret_cast<std::complex<float>*>(block));
}

void LoopbackConvolver::restart(Stream& s)
{
    std::fill(s.input.begin(), s.input.end(), 0.0f);
    std::fill(s.tail.begin(), s.tail.end(), 0.0f);
    std::fill(s.spectraRe.begin(), s.spectraRe.end(), 0.0f);
    std::fill(s.spectraIm.begin(), s.spectraIm.end(), 0.0f);
    s.position = 0;
    s.newest = 0;
}

float LoopbackConvolver::next(std::uint32_t channel, std::uint64_t time, float x)
{
    Stream& s = streams_[channel];
    if (time != s.expected && s.started)
        restart(s);
    s.started = true;
    s.expected = time + 1;
    float* current = s.input.data() + kBlock + s.position;
    *current = x;
    const std::size_t head = headReversed_.size();
    const float y = dot(headReversed_.data(), current + 1 - head, head) + s.tail[s.position];
    if (++s.position == kBlock)
        completeBlock(s);
    return y;
}

void LoopbackConvolver::completeBlock(Stream& s)
{
    s.position = 0;
    if (partitions_ > 0) {
        s.newest = (s.newest + 1) % partitions_;
        forwardTransform(s.input.data(), &s.spectraRe[std::size_t(s.newest) * kBins],
                         &s.spectraIm[std::size_t(s.newest) * kBins]);
        // Partition p (taps (p+1)·B …) meets the spectrum p blocks older than
        // the newest: the next block's output from input up to this block.
        std::fill(accRe_.begin(), accRe_.end(), 0.0f);
        std::fill(accIm_.begin(), accIm_.end(), 0.0f);
        for (std::uint32_t p = 0; p < partitions_; ++p) {
            const std::size_t slot = std::size_t((s.newest + partitions_ - p) % partitions_) * kBins;
            const std::size_t h = std::size_t(p) * kBins;
            multiplyAdd(&responseRe_[h], &responseIm_[h], &s.spectraRe[slot], &s.spectraIm[slot], accRe_.data(),
                        accIm_.data());
        }
        inverseTransform(accRe_.data(), accIm_.data(), time_.data());
        // Overlap-save: the second half is the linear convolution.
        std::copy(time_.begin() + kBlock, time_.end(), s.tail.begin());
    }
    std::copy(s.input.begin() + kBlock, s.input.end(), s.input.begin());
}

} // namespace tsl
