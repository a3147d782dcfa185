/*
 * Moves interleaved floats through a ring to a sink on a thread of its own. push copies a block in
 * and advances head_; drain, on the writer thread, hands runs to the sink and advances tail_, so
 * each counter has a single writer. Both only grow, and the modulo gives the position in the ring.
 * The writer sleeps on wakeups_, blocking callers on progress_. Finishing sets a flag, after which
 * the writer drains once more and closes the sink.
 */
#include "ZEVOAudioFileWriterThread.h"

#include <algorithm>
#include <cstring>

// Members initialise in the order the class declares them, so capacity_ can use the clamped
// channels_. For 48000 stereo frames the ring holds 96000 floats and the wake threshold is 6000.
ZEVOAudioFileWriterThread::ZEVOAudioFileWriterThread(Sink sink, Events events, int channels,
                                                     std::int64_t capacityFrames)
    : sink_(std::move(sink)),
      events_(std::move(events)),
      channels_(std::max(channels, 1)),
      capacity_(std::max<std::int64_t>(capacityFrames, 1) * channels_),
      wakeThreshold_(std::uint64_t(std::max<std::int64_t>(capacity_ / kWakeFraction, 1))),
      ring_(std::size_t(capacity_), 0.0f)
{
    thread_ = std::thread([this] { run(); });
}

ZEVOAudioFileWriterThread::~ZEVOAudioFileWriterThread() { finish(); }

void ZEVOAudioFileWriterThread::wake()
{
    wakeups_.fetch_add(1, std::memory_order_release);
    wakeups_.notify_one();
}

ZEVOAudioFileWriterThread::PushResult ZEVOAudioFileWriterThread::push(const float* interleaved, std::int64_t frames)
{
    if (finishing_.load(std::memory_order_acquire))
        return PushResult::Finished;
    if (failed_.load(std::memory_order_acquire))
        return PushResult::Failed;
    if (frames <= 0 || !interleaved)
        return PushResult::Accepted;
    const std::uint64_t n = std::uint64_t(frames) * std::uint64_t(channels_);
    // Only the producer stores head_, so a relaxed load is enough. The acquire on tail_ pairs with
    // the release in drain: slots are reused only after the sink is done with them.
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::uint64_t fill = head - tail_.load(std::memory_order_acquire);
    if (n > std::uint64_t(capacity_) - fill)
        return PushResult::NoRoom;
    const std::uint64_t at = head % std::uint64_t(capacity_);
    // A block that passes the ring's end is split: with capacity 8, head 14 and n 4, two floats go
    // to index 6 and two to index 0.
    const std::uint64_t first = std::min<std::uint64_t>(n, std::uint64_t(capacity_) - at);
    std::memcpy(ring_.data() + at, interleaved, first * sizeof(float));
    if (first < n)
        std::memcpy(ring_.data(), interleaved + first, (n - first) * sizeof(float));
    head_.store(head + n, std::memory_order_release);
    // Waking the writer is a system call: do it once per batch, when the
    // fill crosses the threshold, not for every block.
    if (fill < wakeThreshold_ && fill + n >= wakeThreshold_)
        wake();
    return PushResult::Accepted;
}

bool ZEVOAudioFileWriterThread::pushAndWait(const float* interleaved, std::int64_t frames)
{
    if (frames < 0 || (frames > 0 && !interleaved))
        return false;
    const std::int64_t capacityFrames = capacity_ / channels_;
    std::int64_t done = 0;
    std::unique_lock lock(progressMutex_);
    while (done < frames) {
        if (finishing_.load(std::memory_order_acquire) || failed_.load(std::memory_order_acquire))
            return false;
        const std::uint64_t fill = head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire);
        const std::int64_t room = (capacity_ - std::int64_t(fill)) / channels_;
        const std::int64_t chunk = std::min({frames - done, room, capacityFrames});
        if (chunk > 0) {
            const PushResult result = push(interleaved + done * channels_, chunk);
            if (result != PushResult::Accepted)
                return false;
            done += chunk;
            // push wakes the writer only when the fill crosses the threshold, so after a short
            // block this caller could wait for a drain that nothing started.
            wake();
            continue;
        }
        // drain moves tail_ under progressMutex_, which is held here from the room check until the
        // wait, so its notification cannot fall between the two.
        progress_.wait(lock);
    }
    const std::uint64_t target = head_.load(std::memory_order_relaxed);
    progress_.wait(lock, [&] {
        return tail_.load(std::memory_order_acquire) >= target || ended_.load(std::memory_order_acquire);
    });
    // tail_ also advances over frames discarded after a failure, so reaching the target does not
    // prove they were written.
    return tail_.load(std::memory_order_acquire) >= target && !failed_.load(std::memory_order_acquire);
}

void ZEVOAudioFileWriterThread::requestFinish()
{
    finishing_.store(true, std::memory_order_release);
    wake();
}

std::optional<tsl::AudioFileError> ZEVOAudioFileWriterThread::finish()
{
    requestFinish();
    // A second call, such as the destructor's after an explicit finish, skips the join and answers
    // the same failure_.
    if (thread_.joinable())
        thread_.join();
    return failure_;
}

void ZEVOAudioFileWriterThread::run()
{
    for (;;) {
        // Taken ahead of the drain, so a wake-up that arrives during it changes the counter and
        // the wait below returns at once.
        const std::uint32_t seen = wakeups_.load(std::memory_order_acquire);
        // Read before draining: what is pushed after the drain is then
        // written before the thread ends.
        const bool finishing = finishing_.load(std::memory_order_acquire);
        drain();
        if (finishing)
            break;
        wakeups_.wait(seen, std::memory_order_acquire);
    }
    std::optional<tsl::AudioFileError> closeFailure;
    try {
        sink_.close();
    } catch (const tsl::AudioFileError& e) {
        closeFailure = e;
        if (!failure_)
            failure_ = e;
    }
    if (events_.closed)
        events_.closed(closeFailure);
    {
        std::lock_guard lock(progressMutex_);
        ended_.store(true, std::memory_order_release);
    }
    progress_.notify_all();
}

void ZEVOAudioFileWriterThread::drain()
{
    bool wrote = false;
    for (;;) {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        const std::uint64_t fill = head_.load(std::memory_order_acquire) - tail;
        if (fill == 0)
            break;
        const std::uint64_t at = tail % std::uint64_t(capacity_);
        // Pushes are whole frames and the ring is a whole number of frames,
        // so a run up to the ring's end is whole frames too.
        const std::uint64_t run = std::min<std::uint64_t>(fill, std::uint64_t(capacity_) - at);
        // After a failure the queue is still emptied, without writing, so that callers waiting for
        // room or for their frames are released.
        if (!failed_.load(std::memory_order_relaxed)) {
            try {
                sink_.write(ring_.data() + at, std::int64_t(run) / channels_);
            } catch (const tsl::AudioFileError& e) {
                failure_ = e;
                failed_.store(true, std::memory_order_release);
                if (events_.writeFailed)
                    events_.writeFailed(e);
            }
        }
        {
            std::lock_guard lock(progressMutex_);
            tail_.store(tail + run, std::memory_order_release);
        }
        progress_.notify_all();
        wrote = true;
    }
    if (wrote && events_.drained)
        events_.drained();
}
