// One thread stores while another fetches, as a device's I/O callback and its
// worker do. Run under ThreadSanitizer: any race on the samples or the bounds
// ends the process.

#include "ZEVOCARingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kTotalFrames = 1'500'000;
constexpr uint32_t kCapacity = 16384;
constexpr uint32_t kLongestBlock = 5000;
constexpr uint32_t kLongestOverRead = 1000;
const std::vector<uint32_t> kLayout {2, 1};

// Each sample tells the time of its frame, its buffer and its channel;
// exact in a float for every time of the run.
float sampleAt(int64_t time, uint32_t buffer, uint32_t channel)
{
    const auto t = static_cast<float>(time + 1);
    if (buffer == 1)
        return t + 0.5f;
    return channel == 0 ? t : -t;
}

class Buffers {
public:
    explicit Buffers(uint32_t frames)
    {
        for (uint32_t c : kLayout)
            mSamples.emplace_back(static_cast<size_t>(c) * frames);
        for (size_t b = 0; b < kLayout.size(); ++b)
            mBuffers.push_back({kLayout[b], 0, mSamples[b].data()});
        mList = {static_cast<uint32_t>(mBuffers.size()), mBuffers.data()};
        setFrames(frames);
    }

    void setFrames(uint32_t frames)
    {
        for (size_t b = 0; b < kLayout.size(); ++b)
            mBuffers[b].dataByteSize = static_cast<uint32_t>(kLayout[b] * frames * sizeof(float));
    }

    ZEVOAudioBufferList& list() { return mList; }
    const ZEVOAudioBuffer& buffer(size_t b) const { return mBuffers[b]; }
    float& at(size_t b, uint32_t frame, uint32_t channel) { return mSamples[b][frame * kLayout[b] + channel]; }

private:
    std::vector<std::vector<float>> mSamples;
    std::vector<ZEVOAudioBuffer> mBuffers;
    ZEVOAudioBufferList mList;
};

} // namespace

// The storing side keeps the running count the fetching side reads; the
// fetching side takes the count, fetches from time 0 and gives the frames back
// by resetting the count, unless more arrived meanwhile. Blocks refused because
// the buffer is full, or stored just after a reset, are stored again, so every
// frame of the run must arrive exactly once and in order.
TEST(ZEVOCARingBufferThreads, EveryFrameStoredArrivesOnceAndInOrder)
{
    Buffers layout(kCapacity);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(layout.list());
    ASSERT_EQ(ring.capacity(), kCapacity);

    std::atomic<int64_t> count {0};
    std::atomic<bool> failed {false};
    std::string writerError;

    std::thread writer([&] {
        std::mt19937 gen(20240611);
        std::uniform_int_distribution<uint32_t> blockLength(0, kLongestBlock);
        Buffers block(kLongestBlock);
        int64_t time = 0;
        while (time < kTotalFrames && !failed.load()) {
            const auto n = static_cast<uint32_t>(std::min<int64_t>(blockLength(gen), kTotalFrames - time));
            block.setFrames(n);
            for (size_t b = 0; b < kLayout.size(); ++b)
                for (uint32_t k = 0; k < n; ++k)
                    for (uint32_t c = 0; c < kLayout[b]; ++c)
                        block.at(b, k, c) = sampleAt(time + k, static_cast<uint32_t>(b), c);
            for (;;) {
                int64_t at = count.load(std::memory_order_acquire);
                const auto result = ring.Store(block.list(), n, at);
                if (result == ZEVOCARingBuffer::kOutOfStep) {
                    std::this_thread::yield();
                    continue;
                }
                if (result != ZEVOCARingBuffer::kDone) {
                    writerError = "store answered " + std::to_string(result);
                    failed = true;
                    return;
                }
                if (count.compare_exchange_strong(at, at + n, std::memory_order_acq_rel, std::memory_order_acquire))
                    break;
            }
            time += n;
        }
    });

    Buffers out(kCapacity + kLongestOverRead);
    std::mt19937 gen(77);
    std::uniform_int_distribution<uint32_t> overRead(0, kLongestOverRead);
    int64_t delivered = 0;
    int64_t passes = 0;
    std::string readerError;
    while (delivered < kTotalFrames && !failed.load()) {
        int64_t n = count.load(std::memory_order_acquire);
        if (n == 0) {
            std::this_thread::yield();
            continue;
        }
        // Asking for more than the count reads into frames stored after it,
        // or zeros where nothing is stored yet.
        const uint32_t asked = static_cast<uint32_t>(n) + overRead(gen);
        const auto result = ring.Fetch(out.list(), asked, 0);
        if (result == ZEVOCARingBuffer::kOutOfStep)
            continue;
        const uint32_t copied = out.buffer(0).dataByteSize / (kLayout[0] * sizeof(float));
        std::ostringstream error;
        if (result != ZEVOCARingBuffer::kDone)
            error << "fetch answered " << result;
        else if (copied < n || copied > asked)
            error << "fetch copied " << copied << " of " << asked << " frames, count " << n;
        for (size_t b = 0; b < kLayout.size() && error.str().empty(); ++b) {
            if (out.buffer(b).dataByteSize != copied * kLayout[b] * sizeof(float))
                error << "buffer " << b << " byte size " << out.buffer(b).dataByteSize;
            for (uint32_t k = 0; k < asked && error.str().empty(); ++k)
                for (uint32_t c = 0; c < kLayout[b]; ++c) {
                    const float want = k < copied ? sampleAt(delivered + k, static_cast<uint32_t>(b), c) : 0.0f;
                    if (out.at(b, k, c) != want) {
                        error << "time " << delivered + k << " buffer " << b << " channel " << c << ": "
                              << out.at(b, k, c) << " for " << want;
                        break;
                    }
                }
        }
        if (!error.str().empty()) {
            readerError = error.str();
            failed = true;
            break;
        }
        if (count.compare_exchange_strong(n, 0, std::memory_order_acq_rel, std::memory_order_acquire)) {
            delivered += n;
            ++passes;
        }
    }
    writer.join();

    EXPECT_EQ(writerError, "");
    EXPECT_EQ(readerError, "");
    EXPECT_EQ(delivered, kTotalFrames);
    EXPECT_GT(passes, 1);
}

// Bounds published by one thread are never read half old, half new: every
// published range has end = 2 × start, and so must every range read.
TEST(ZEVOCARingBufferThreads, BoundsAreNeverReadTorn)
{
    constexpr int kUpdates = 1'000'000;
    ZEVOCARingBuffer ring;
    ring.Allocate(1, sizeof(float), kCapacity);
    std::atomic<bool> done {false};

    std::thread writer([&] {
        for (int k = 1; k <= kUpdates; ++k) {
            const int64_t start = k % (kCapacity / 2);
            ring.SetTimeBounds(start, 2 * start);
        }
        done = true;
    });

    int64_t reads = 0;
    int64_t torn = 0;
    while (!done.load()) {
        int64_t start = 0;
        int64_t end = 0;
        if (ring.GetTimeBounds(start, end) == ZEVOCARingBuffer::kDone) {
            ++reads;
            torn += end != 2 * start;
        }
        int64_t clipStart = 0;
        int64_t clipEnd = kCapacity;
        if (ring.ClipTimeBounds(clipStart, clipEnd) == ZEVOCARingBuffer::kDone) {
            ++reads;
            torn += clipEnd != 2 * clipStart;
        }
    }
    writer.join();

    EXPECT_EQ(torn, 0);
    EXPECT_GT(reads, 0);
}
