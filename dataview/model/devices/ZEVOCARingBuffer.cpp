#include "ZEVOCARingBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the time bounds queue must be lock-free on the audio thread");

namespace {

constexpr int kReadAttempts = 8;

std::byte* bytesOf(float* samples) { return reinterpret_cast<std::byte*>(samples); }

} // namespace

ZEVOCARingBuffer::ZEVOCARingBuffer() = default;

ZEVOCARingBuffer::~ZEVOCARingBuffer() = default;

void ZEVOCARingBuffer::Allocate(int32_t channelCount, uint32_t bytesPerFrame, uint32_t capacityFrames)
{
    Deallocate();

    constexpr uint32_t kLargestPowerOfTwo = 1u << 31;
    if (capacityFrames > kLargestPowerOfTwo)
        throw std::bad_alloc();
    const uint32_t capacity = std::bit_ceil(capacityFrames);
    const size_t channels = static_cast<size_t>(std::max(channelCount, 0));
    const size_t blockBytes = static_cast<size_t>(bytesPerFrame) * capacity;
    if (blockBytes != 0 && channels > std::numeric_limits<size_t>::max() / blockBytes)
        throw std::bad_alloc();

    std::vector<std::unique_ptr<std::byte[]>> storage;
    std::vector<Block> blocks;
    blocks.reserve(channels);
    storage.push_back(std::make_unique<std::byte[]>(channels * blockBytes));
    for (size_t c = 0; c < channels; ++c)
        blocks.push_back({storage.front().get() + c * blockBytes, bytesPerFrame, 1});

    mStorage = std::move(storage);
    mBlocks = std::move(blocks);
    mPerBuffer = false;
    mNumberChannels = static_cast<int32_t>(channels);
    mCapacityFrames = capacity;
}

void ZEVOCARingBuffer::AllocateWithABL(const ZEVOAudioBufferList& list)
{
    Deallocate();
    if (list.numberBuffers == 0 || list.buffers == nullptr)
        return;

    // A layout whose buffers hold different numbers of frames is limited to
    // the smallest, so that no store runs past a block.
    uint32_t capacity = 0;
    bool limited = false;
    std::vector<std::unique_ptr<std::byte[]>> storage;
    std::vector<Block> blocks;
    storage.reserve(list.numberBuffers);
    blocks.reserve(list.numberBuffers);
    for (uint32_t i = 0; i < list.numberBuffers; ++i) {
        const ZEVOAudioBuffer& buffer = list.buffers[i];
        const size_t bytesPerFrame = static_cast<size_t>(buffer.numberChannels) * sizeof(float);
        storage.push_back(std::make_unique<std::byte[]>(buffer.dataByteSize));
        blocks.push_back({storage.back().get(), bytesPerFrame, buffer.numberChannels});
        if (bytesPerFrame != 0) {
            const auto frames = static_cast<uint32_t>(buffer.dataByteSize / bytesPerFrame);
            capacity = limited ? std::min(capacity, frames) : frames;
            limited = true;
        }
    }

    mStorage = std::move(storage);
    mBlocks = std::move(blocks);
    mPerBuffer = true;
    mCapacityFrames = capacity;
}

void ZEVOCARingBuffer::Deallocate()
{
    mBlocks.clear();
    mStorage.clear();
    mPerBuffer = false;
    mNumberChannels = 0;
    mCapacityFrames = 0;
    resetTimeBounds();
}

bool ZEVOCARingBuffer::listMatches(const ZEVOAudioBufferList& list, uint32_t frames, bool source) const
{
    if (mBlocks.empty())
        return true;
    if (list.numberBuffers < mBlocks.size() || list.buffers == nullptr)
        return false;
    for (size_t i = 0; i < mBlocks.size(); ++i) {
        const ZEVOAudioBuffer& buffer = list.buffers[i];
        const Block& block = mBlocks[i];
        if (mPerBuffer && buffer.numberChannels != block.numberChannels)
            return false;
        const size_t bytes = block.bytesPerFrame * frames;
        if (bytes != 0 && buffer.data == nullptr)
            return false;
        if (source && buffer.dataByteSize < bytes)
            return false;
    }
    return true;
}

ZEVOCARingBuffer::Result ZEVOCARingBuffer::Store(const ZEVOAudioBufferList& list, uint32_t frames, int64_t startTime)
{
    if (frames > mCapacityFrames)
        return kTooManyFrames;
    if (startTime < 0 || startTime > static_cast<int64_t>(mCapacityFrames - frames))
        return kOutOfStep;
    if (!listMatches(list, frames, true))
        return kLayoutMismatch;
    const int64_t endTime = startTime + frames;

    int64_t storedStart = 0;
    int64_t storedEnd = 0;
    currentTimeBounds(storedStart, storedEnd);
    if (startTime < storedEnd) {
        // Publish the restart before overwriting, so that no fetch trusts the
        // old range while its frames are replaced.
        SetTimeBounds(startTime, startTime);
        storedStart = storedEnd = startTime;
    }

    for (size_t i = 0; i < mBlocks.size(); ++i) {
        const Block& block = mBlocks[i];
        const size_t frameBytes = block.bytesPerFrame;
        if (storedEnd < startTime)
            std::memset(block.data + storedEnd * frameBytes, 0, (startTime - storedEnd) * frameBytes);
        if (frames != 0)
            std::memcpy(block.data + startTime * frameBytes, list.buffers[i].data, frames * frameBytes);
    }

    SetTimeBounds(storedStart, endTime);
    return kDone;
}

ZEVOCARingBuffer::Result ZEVOCARingBuffer::Fetch(ZEVOAudioBufferList& list, uint32_t frames, int64_t startTime)
{
    if (!listMatches(list, frames, false))
        return kLayoutMismatch;

    const int64_t requestStart = startTime;
    const int64_t requestEnd = startTime > std::numeric_limits<int64_t>::max() - frames
        ? std::numeric_limits<int64_t>::max()
        : startTime + frames;
    int64_t copyStart = requestStart;
    int64_t copyEnd = requestEnd;
    if (ClipTimeBounds(copyStart, copyEnd) != kDone)
        return kOutOfStep;

    // The trail is what remains of the request, also when its end had to
    // stop at the last representable sample time.
    const auto lead = static_cast<size_t>(copyStart - requestStart);
    const auto copied = static_cast<size_t>(copyEnd - copyStart);
    const size_t trail = frames - lead - copied;
    for (size_t j = 0; j < mBlocks.size(); ++j) {
        const Block& block = mBlocks[j];
        ZEVOAudioBuffer& buffer = list.buffers[j];
        const size_t frameBytes = block.bytesPerFrame;
        std::byte* out = bytesOf(buffer.data);
        if (lead != 0)
            std::memset(out, 0, lead * frameBytes);
        if (copied != 0)
            std::memcpy(out + lead * frameBytes, block.data + copyStart * frameBytes, copied * frameBytes);
        if (trail != 0)
            std::memset(out + (lead + copied) * frameBytes, 0, trail * frameBytes);
        buffer.dataByteSize = static_cast<uint32_t>(copied * frameBytes);
    }
    return kDone;
}

// The storing thread fills the next entry and only then advances the queue
// pointer. Before overwriting an entry it sets the entry's counter to a value
// that no reader of that slot waits for, and the release stores of the times
// carry that mark along: a reader that sees a time of the new fill is bound to
// see the mark (or later) in the counter it checks last, and rejects the read.
void ZEVOCARingBuffer::SetTimeBounds(int64_t startTime, int64_t endTime)
{
    const int64_t capacity = mCapacityFrames;
    startTime = std::clamp<int64_t>(startTime, 0, capacity);
    endTime = std::clamp<int64_t>(endTime, startTime, capacity);

    const uint32_t current = mTimeBoundsQueuePtr.load(std::memory_order_relaxed);
    const uint32_t next = current + 1;
    TimeBounds& entry = mTimeBounds[next % kTimeBoundsQueueSize];
    entry.updateCounter.store(current, std::memory_order_relaxed);
    entry.startTime.store(startTime, std::memory_order_release);
    entry.endTime.store(endTime, std::memory_order_release);
    entry.updateCounter.store(next, std::memory_order_release);
    // One storing thread: a plain release store publishes the entry and the
    // samples written before it.
    mTimeBoundsQueuePtr.store(next, std::memory_order_release);
}

bool ZEVOCARingBuffer::readTimeBounds(int64_t& startTime, int64_t& endTime) const
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const uint32_t current = mTimeBoundsQueuePtr.load(std::memory_order_acquire);
        const TimeBounds& entry = mTimeBounds[current % kTimeBoundsQueueSize];
        startTime = entry.startTime.load(std::memory_order_acquire);
        endTime = entry.endTime.load(std::memory_order_acquire);
        if (entry.updateCounter.load(std::memory_order_relaxed) == current)
            return true;
    }
    return false;
}

void ZEVOCARingBuffer::currentTimeBounds(int64_t& startTime, int64_t& endTime) const
{
    // Only the storing thread changes the queue, so its own entries are stable.
    const uint32_t current = mTimeBoundsQueuePtr.load(std::memory_order_relaxed);
    const TimeBounds& entry = mTimeBounds[current % kTimeBoundsQueueSize];
    startTime = entry.startTime.load(std::memory_order_relaxed);
    endTime = entry.endTime.load(std::memory_order_relaxed);
}

void ZEVOCARingBuffer::resetTimeBounds()
{
    for (TimeBounds& entry : mTimeBounds) {
        entry.startTime.store(0, std::memory_order_relaxed);
        entry.endTime.store(0, std::memory_order_relaxed);
        entry.updateCounter.store(0, std::memory_order_relaxed);
    }
    mTimeBoundsQueuePtr.store(0, std::memory_order_relaxed);
}

ZEVOCARingBuffer::Result ZEVOCARingBuffer::GetTimeBounds(int64_t& startTime, int64_t& endTime) const
{
    return readTimeBounds(startTime, endTime) ? kDone : kOutOfStep;
}

ZEVOCARingBuffer::Result ZEVOCARingBuffer::ClipTimeBounds(int64_t& startRead, int64_t& endRead) const
{
    int64_t startTime = 0;
    int64_t endTime = 0;
    if (!readTimeBounds(startTime, endTime))
        return kOutOfStep;
    // Kept inside the request, so that the frames before, inside and after the
    // stored range always add up to the request.
    const int64_t requestEnd = std::max(endRead, startRead);
    startRead = std::min(std::max(startRead, startTime), requestEnd);
    endRead = std::min(std::max(endTime, startRead), requestEnd);
    return kDone;
}
