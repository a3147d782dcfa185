#pragma once
// Multi-channel float sample store addressed by 64-bit sample time, shared by
// one storing thread and one fetching thread without a lock.
//
// Two storage forms:
//  - per channel (Allocate): one block per channel of bytesPerFrame-sized
//    frames, the capacity raised to a power of two; store and fetch lists hold
//    one buffer per channel;
//  - per buffer (AllocateWithABL): one block per buffer of a given list,
//    holding interleaved frames of that buffer's channels; store and fetch
//    lists must have that layout (the device input buffer uses this form).
//
// A store that would end beyond the capacity is refused, so the stored range
// always lies inside sample times 0 ... capacity: it grows upward from where
// it started, and a store that begins before its end starts it over there.
// That lets a device store each cycle at a running frame count and its worker
// fetch from time 0, then restart the count.
//
// Threads: Store and SetTimeBounds on the storing thread only; Fetch,
// GetTimeBounds and ClipTimeBounds on the fetching thread. The stored range
// is published through a queue of kTimeBoundsQueueSize entries; the samples
// themselves are not guarded, so the storing side must not store into a range
// that may still be fetched. Allocation, Deallocate and destruction must not
// overlap either thread. Store and Fetch never allocate, lock or log.

#include "ZEVOAudioBufferList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ZEVOCARingBuffer {
public:
    enum Result : int32_t {
        kDone = 0,
        // The given list does not have the layout of the storage (too few
        // buffers, other channel counts, a missing or too small sample block).
        kLayoutMismatch = 1,
        // A store of more frames than the capacity.
        kTooManyFrames = 3,
        // A store that would lie outside sample times 0 ... capacity, or bounds
        // that changed under every one of the reader's attempts.
        kOutOfStep = 4,
    };

    static constexpr uint32_t kTimeBoundsQueueSize = 32;

    ZEVOCARingBuffer();
    ~ZEVOCARingBuffer();
    ZEVOCARingBuffer(const ZEVOCARingBuffer&) = delete;
    ZEVOCARingBuffer& operator=(const ZEVOCARingBuffer&) = delete;

    // Per-channel form; the capacity becomes the smallest power of two not
    // below capacityFrames. Blocks start zeroed. Throws std::bad_alloc when the
    // storage cannot be made; the buffer is then empty. A negative channel
    // count is taken as none.
    void Allocate(int32_t channelCount, uint32_t bytesPerFrame, uint32_t capacityFrames);
    // Per-buffer form with a copy of the list's layout. The capacity is the
    // number of frames the smallest buffer holds; buffers without channels
    // hold none and do not limit it. An empty list leaves no storage.
    void AllocateWithABL(const ZEVOAudioBufferList& list);
    // Frees all storage; capacity and channel count become 0, bounds empty.
    void Deallocate();

    // Copies frames frames of every buffer of the list to startTime onward.
    // Frames skipped between the stored end and startTime read as zeros.
    // Refused stores change nothing.
    Result Store(const ZEVOAudioBufferList& list, uint32_t frames, int64_t startTime);
    // Copies frames frames from startTime into every buffer of the list;
    // frames outside the stored range are zeros, and each buffer's byte size
    // becomes the number of bytes that came from the stored range. Each
    // buffer's samples must have room for frames frames (its byte size is
    // written, not read). Unless the result is kDone the list is untouched.
    Result Fetch(ZEVOAudioBufferList& list, uint32_t frames, int64_t startTime);

    // The stored range [startTime, endTime). On kOutOfStep the outputs hold
    // the last values read.
    Result GetTimeBounds(int64_t& startTime, int64_t& endTime) const;
    // Publishes a new stored range, kept inside 0 ... capacity.
    void SetTimeBounds(int64_t startTime, int64_t endTime);
    // Narrows the requested range [startRead, endRead) to its part inside the
    // stored range; a request outside it becomes empty at the side it lies on.
    // Unchanged on kOutOfStep.
    Result ClipTimeBounds(int64_t& startRead, int64_t& endRead) const;

    uint32_t capacity() const { return mCapacityFrames; }
    // Channels of the per-channel form (0 in the per-buffer form).
    int32_t channelCount() const { return mNumberChannels; }
    // Buffers of the per-buffer form (0 in the per-channel form).
    uint32_t bufferCount() const { return mPerBuffer ? static_cast<uint32_t>(mBlocks.size()) : 0; }

private:
    struct Block {
        std::byte* data;
        size_t bytesPerFrame;
        uint32_t numberChannels;
    };

    struct TimeBounds {
        std::atomic<int64_t> startTime {0};
        std::atomic<int64_t> endTime {0};
        std::atomic<uint32_t> updateCounter {0};
    };

    bool listMatches(const ZEVOAudioBufferList& list, uint32_t frames, bool source) const;
    bool readTimeBounds(int64_t& startTime, int64_t& endTime) const;
    void currentTimeBounds(int64_t& startTime, int64_t& endTime) const;
    void resetTimeBounds();

    std::vector<std::unique_ptr<std::byte[]>> mStorage;
    std::vector<Block> mBlocks;
    bool mPerBuffer = false;
    int32_t mNumberChannels = 0;
    uint32_t mCapacityFrames = 0;

    TimeBounds mTimeBounds[kTimeBoundsQueueSize];
    std::atomic<uint32_t> mTimeBoundsQueuePtr {0};
};
