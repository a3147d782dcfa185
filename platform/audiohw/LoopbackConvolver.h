#pragma once
// The loopback's impulse response applied to its channels without latency:
// the first kBlock taps directly, sample by sample, and every later block of
// kBlock taps by overlap-save FFT convolution over uniform partitions, whose
// part of each output block is ready from the input before that block. Each
// channel's stream is a sequence of consecutive times; the constructor
// allocates everything, next() neither allocates nor locks.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T> class kissfft;

namespace tsl {

class LoopbackConvolver {
public:
    static constexpr std::uint32_t kBlock = 512;

    // `taps` is not empty.
    LoopbackConvolver(const std::vector<float>& taps, std::uint32_t channels);
    ~LoopbackConvolver();
    LoopbackConvolver(const LoopbackConvolver&) = delete;
    LoopbackConvolver& operator=(const LoopbackConvolver&) = delete;

    // The output of `channel` at stream time `time`, given its input x(time).
    // A time that does not follow the channel's last one starts the channel
    // again from silence, as if nothing had been played before it.
    float next(std::uint32_t channel, std::uint64_t time, float x);

    std::size_t length() const { return length_; }
    std::uint32_t channels() const { return std::uint32_t(streams_.size()); }

private:
    struct Stream {
        std::vector<float> input; // the previous block and the current one
        std::vector<float> tail; // the later partitions' part of the current block
        std::vector<float> spectraRe, spectraIm; // the last blocks' spectra, a ring
        std::uint32_t position = 0;
        std::uint32_t newest = 0;
        std::uint64_t expected = 0;
        bool started = false;
    };

    void restart(Stream& s);
    void completeBlock(Stream& s);
    // The 2B-point real transform of `block` as bins 0 … B, and back (times 2B).
    void forwardTransform(const float* block, float* re, float* im);
    void inverseTransform(const float* re, const float* im, float* block);

    std::size_t length_;
    std::vector<float> headReversed_;
    std::uint32_t partitions_; // of the tail
    std::vector<float> responseRe_, responseIm_; // partition p at p·kBins
    std::unique_ptr<kissfft<float>> forward_, inverse_;
    std::vector<std::complex<float>> merge_;
    std::vector<std::complex<float>> packed_, halves_;
    std::vector<float> accRe_, accIm_, time_;
    std::vector<Stream> streams_;
};

} // namespace tsl
