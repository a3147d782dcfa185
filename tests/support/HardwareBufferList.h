/*
 * Lays out an AudioBufferList by hand in raw storage, with one separate block of floats behind
 * each buffer's mData. The constructor sizes and links both, and afterwards list() hands the whole
 * to code under test while at() and fill() reach the same samples through it. The list points into
 * memory the object owns, so it is usable only while the object lives.
 */
#pragma once
// A hand-built hardware buffer list, as a device's I/O callback receives
// it: one interleaved buffer per stream, owning its samples.

#include "AudioHardwareTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tsl::test {

class HardwareBuffers {
public:
    // Dividing by 8 and adding 1 rounds the bytes up to whole words: 44 bytes give 6 words, or 48
    // bytes.
    HardwareBuffers(std::vector<std::uint32_t> channels, std::uint32_t frames)
        : storage_(tsl::AudioBufferList::sizeForBuffers(static_cast<std::uint32_t>(channels.size())) / 8 + 1)
    {
        list().mNumberBuffers = static_cast<std::uint32_t>(channels.size());
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // The extra float keeps the vector non-empty even with zero frames; mDataByteSize
            // leaves it out.
            samples_.emplace_back(std::size_t(channels[i]) * frames + 1, 0.0f);
            list().buffer(static_cast<std::uint32_t>(i)) = {
                channels[i], static_cast<std::uint32_t>(channels[i] * frames * sizeof(float)), samples_.back().data()};
        }
    }
    tsl::AudioBufferList& list() { return *reinterpret_cast<tsl::AudioBufferList*>(storage_.data()); }
    float& at(std::uint32_t buffer, std::uint32_t frame, std::uint32_t channel)
    {
        // Nothing is bounds-checked. Frame 3, channel 1 of a stereo buffer is sample 3 * 2 + 1 =
        // 7.
        const tsl::AudioBuffer& b = list().buffer(buffer);
        return b.mData[std::size_t(frame) * b.mNumberChannels + channel];
    }
    // Fills every sample with f(buffer, frame, channel).
    void fill(const std::function<float(std::uint32_t, std::uint32_t, std::uint32_t)>& f)
    {
        for (std::uint32_t b = 0; b < list().mNumberBuffers; ++b) {
            const tsl::AudioBuffer& buffer = list().buffer(b);
            const std::uint32_t frames = buffer.mDataByteSize / (4 * buffer.mNumberChannels);
            for (std::uint32_t j = 0; j < frames; ++j)
                for (std::uint32_t c = 0; c < buffer.mNumberChannels; ++c)
                    at(b, j, c) = f(b, j, c);
        }
    }

private:
    std::vector<std::uint64_t> storage_;
    std::vector<std::vector<float>> samples_;
};

} // namespace tsl::test
