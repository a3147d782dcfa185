#pragma once
// Carries interleaved frames from the thread that records to the disk: a
// bounded single-producer queue drained by a thread of its own into a
// sink (the audio file). The recording side never waits and never
// allocates: a block that finds no room is refused and the caller counts
// it as lost. A blocking form waits for room and until its frames are
// written, for synchronous writes through the same queue, so that the two
// kinds of write stay in order.
//
// The writer is woken when the queue holds a sixteenth of its capacity, so
// the recording thread pays for a wake-up once per batch of blocks; what is
// queued below that is written at the next batch or when the file is
// finished.
//
// Producers must not overlap: one thread pushes at a time (the recorder
// serialises them with its file lock).

#include "AudioFileError.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ZEVOAudioFileWriterThread {
public:
    // Both run on the writer thread and may throw tsl::AudioFileError.
    struct Sink {
        std::function<void(const float* interleaved, std::int64_t frames)> write;
        std::function<void()> close;
    };
    // Called on the writer thread: the first failed write (later blocks
    // are then discarded), the end of the file (with the close's failure,
    // if any), and each time the queue has been drained.
    struct Events {
        std::function<void(const tsl::AudioFileError&)> writeFailed;
        std::function<void(const std::optional<tsl::AudioFileError>&)> closed;
        std::function<void()> drained;
    };

    enum class PushResult { Accepted, NoRoom, Failed, Finished };

    // Room for `capacityFrames` frames of `channels` floats, allocated (and
    // touched) here, not while recording. Starts the thread.
    ZEVOAudioFileWriterThread(Sink sink, Events events, int channels, std::int64_t capacityFrames);
    // Writes what is queued, closes the sink and joins.
    ~ZEVOAudioFileWriterThread();
    ZEVOAudioFileWriterThread(const ZEVOAudioFileWriterThread&) = delete;
    ZEVOAudioFileWriterThread& operator=(const ZEVOAudioFileWriterThread&) = delete;

    int channels() const { return channels_; }
    std::int64_t capacityFrames() const { return capacity_ / channels_; }

    // Real-time safe: copies the frames and wakes the writer, or refuses.
    PushResult push(const float* interleaved, std::int64_t frames);
    // Waits for room as often as needed, then until the frames are written.
    // Answers false when the file failed or has been finished.
    bool pushAndWait(const float* interleaved, std::int64_t frames);

    // Real-time safe: the thread writes what is queued, closes the sink and
    // ends; pushes are refused from now on.
    void requestFinish();
    // requestFinish, then waits for the thread. Answers the first failure
    // of the file (a write or the close), if any.
    std::optional<tsl::AudioFileError> finish();

    bool hasFailed() const { return failed_.load(std::memory_order_acquire); }
    bool isFinishing() const { return finishing_.load(std::memory_order_acquire); }

private:
    void run();
    void drain();
    void wake();

    Sink sink_;
    Events events_;
    static constexpr std::int64_t kWakeFraction = 16;

    const int channels_;
    const std::int64_t capacity_; // floats, a whole number of frames
    const std::uint64_t wakeThreshold_; // floats
    std::vector<float> ring_;
    // Floats ever pushed and ever written; their difference is the fill.
    alignas(64) std::atomic<std::uint64_t> head_ {0};
    alignas(64) std::atomic<std::uint64_t> tail_ {0};
    std::atomic<std::uint32_t> wakeups_ {0};
    std::atomic<bool> finishing_ {false};
    std::atomic<bool> failed_ {false};
    std::atomic<bool> ended_ {false};
    std::optional<tsl::AudioFileError> failure_; // written by the thread before ended_
    // For the blocking producer only.
    std::mutex progressMutex_;
    std::condition_variable progress_;
    std::thread thread_;
};
