#pragma once
// The real-time data path of one audio device.
//
// The I/O callback (deviceIOProc, on the hardware layer's real-time thread)
// fills every output channel from its data sources, applies the channel's
// polarity, and stores the cycle at the running frame count: the input block
// in the input ring buffer, each output channel's finished block in the
// output ring buffer. Once enough frames wait it wakes the worker. The worker
// thread then fetches every frame stored since its previous pass, hands each
// output channel's samples (stride 1) to the channel's data destinations,
// computes the combined channels from the operands as they came from the
// device, inverts polarity-inverted channels in place and hands each input
// channel's samples to its data destinations (hardware channels with the
// stream's stride, combined channels with stride 1). Inputs and outputs of a
// cycle are stored and fetched together, so one pass hands over the same
// frames of both, outputs first; a destination that pairs an output with an
// input sees them in step (currentPass() tells it which pass it is in).
//
// Threads and rules:
// - The callback never allocates, locks or logs. It wakes the worker through
//   an atomic flag and a POSIX semaphore, which never blocks the poster.
// - A wake is a system call whose cost (tens of microseconds at worst) is a
//   large share of a short period, so the callback wakes the worker only once
//   a wake threshold of frames has come since its last wake: about
//   kWakeInterval of audio at the device's rate. A block of that length or
//   more wakes at once; stopping the device wakes for what is left (wake()).
//   An engine that was given no rate wakes on every cycle.
// - A delivery pass holds the delivery lock for its whole length; the main
//   thread takes it (holdDelivery) to change the input channel list, and
//   initializeBuffers takes it to rebuild the buffers. A data destination must
//   therefore never wait for the main thread inside setData().
// - The output channel list, the buffers and the ring buffer change only
//   while the callback is stopped (the device object stops it first).
// - The frame count is shared by compare-and-swap: the callback advances it
//   only from the value it stored at, the worker resets it only from the
//   value up to which it fetched, so no stored block is lost or delivered
//   twice.
// - What the path drops it counts with relaxed atomics: blocks the ring
//   buffers refuse (the worker fell behind by more than they hold; a cycle is
//   stored whole or dropped whole) and failures of an output source, which
//   the worker reports once on the console. The worker tells each channel's
//   destinations, input and output, how many frames were dropped, in their
//   place in the stream (ZEVODataDestination::dataDropped), so that they can
//   keep time.

#include "AudioHardwareTypes.h"
#include "ZEVOAudioBufferList.h"
#include "ZEVOCARingBuffer.h"

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ZEVODeviceChannel;

class ZEVODeviceIOEngine {
public:
    using ChannelList = std::vector<std::unique_ptr<ZEVODeviceChannel>>;

    // Frames the input ring buffer and the output scratch hold.
    static constexpr std::uint32_t kCapacityFrames = 16384;

    // The audio a callback lets wait before it wakes the worker. 2.5 ms is
    // under a sixth of a 60 Hz display frame, so input still reaches the
    // tools within the display frame it arrived in, and far under what the
    // ring buffer holds at any rate (85 ms at 192 kHz); at 192 kHz with
    // 64-frame buffers it is one wake in 8 cycles instead of every cycle.
    static constexpr double kWakeInterval = 0.0025;
    // The wake threshold for a device running at this rate: kWakeInterval
    // of frames, at least 1, at most an eighth of the ring buffer; 1 (every
    // cycle) for a rate that is not positive and finite.
    static std::uint32_t wakeThresholdForRate(double sampleRate);

    // Where a zero-based channel position over all channels of all buffers
    // lies: the buffer and the channel's offset inside it (the stride is the
    // buffer's channel count).
    struct ChannelLocation {
        std::uint32_t buffer = 0;
        std::uint32_t offset = 0;
    };
    static std::optional<ChannelLocation> bufferIndexForChannel(const ZEVOAudioBufferList& list,
                                                                std::uint64_t position);
    static std::optional<ChannelLocation> bufferIndexForChannel(const tsl::AudioBufferList& list,
                                                                std::uint64_t position);

    // What the data path lost since the engine was made.
    struct Losses {
        // Input frames of blocks the ring buffer refused, and those blocks.
        std::uint64_t droppedFrames = 0;
        std::uint64_t droppedBlocks = 0;
        // Callback cycles whose output walk a source ended.
        std::uint64_t callbackFailures = 0;
        // Output frames that could not be stored for the destinations (the
        // device played them).
        std::uint64_t droppedOutputFrames = 0;
    };

    // The engine reads the device's channel lists (input channels with the
    // combined ones after the hardware ones; output channels) and starts its
    // worker thread. It has no input buffers until initializeBuffers. When
    // the worker cannot be made, startFailure() says why and the device must
    // not be started.
    ZEVODeviceIOEngine(const ChannelList& inputs, const ChannelList& outputs);
    // Ends the worker after the pass it may be in. The callback must be
    // stopped.
    ~ZEVODeviceIOEngine();
    ZEVODeviceIOEngine(const ZEVODeviceIOEngine&) = delete;
    ZEVODeviceIOEngine& operator=(const ZEVODeviceIOEngine&) = delete;

    // The I/O callback; the client data is the engine. Answers 0.
    static int deviceIOProc(tsl::AudioObjectID device, const tsl::AudioTimeStamp* now,
                            const tsl::AudioBufferList* input, const tsl::AudioTimeStamp* inputTime,
                            tsl::AudioBufferList* output, const tsl::AudioTimeStamp* outputTime, void* clientData);

    // With the callback stopped: rebuilds the ring buffer and the worker's
    // buffer list for input streams of these channel counts (one entry per
    // stream; none for a device without inputs) and discards frames not yet
    // delivered. Waits for a pass in progress.
    void initializeBuffers(const std::vector<std::uint32_t>& streamChannels);

    // While held, no delivery pass runs, so the input channel list may be
    // changed. Releasing it lets the engine size its per-channel state.
    class DeliveryHold {
    public:
        explicit DeliveryHold(ZEVODeviceIOEngine& engine);
        ~DeliveryHold();
        DeliveryHold(const DeliveryHold&) = delete;
        DeliveryHold& operator=(const DeliveryHold&) = delete;

    private:
        ZEVODeviceIOEngine& engine_;
        std::unique_lock<std::mutex> lock_;
    };
    DeliveryHold holdDelivery() { return DeliveryHold(*this); }

    // Frames that must have come since the last wake before a callback wakes
    // the worker; 0 and 1 wake on every cycle. May change while running.
    void setWakeThreshold(std::uint32_t frames) { wakeThreshold_.store(frames, std::memory_order_relaxed); }
    std::uint32_t wakeThreshold() const { return wakeThreshold_.load(std::memory_order_relaxed); }
    // Wakes the worker for the frames waiting, whatever their number, as the
    // device does when it stops; returns at once.
    void wake() { wakeWorker(); }

    // One delivery pass. The worker runs it when woken; anyone may call it
    // (it takes the delivery lock).
    void handleNewIOData();
    // Returns once a pass that began after the call has ended, so every frame
    // stored before the call has been delivered. Not from a destination.
    void drain();

    // Frames stored and not yet taken by a pass.
    std::int64_t pendingFrames() const { return counter_.load(std::memory_order_acquire); }
    std::uint32_t inputBufferCount() const { return static_cast<std::uint32_t>(inputBuffers_.size()); }
    bool workerIsRunning() const { return worker_.joinable(); }
    // Empty when the worker runs; otherwise why it does not.
    const std::string& startFailure() const { return startFailure_; }
    // Input frames the callback was handed, stored or not.
    std::uint64_t framesOffered() const { return framesOffered_.load(std::memory_order_relaxed); }
    Losses losses() const;

    // On the worker (or whoever runs a pass), inside a delivery pass: its
    // number, from 1; 0 outside a pass. Every block a destination is handed
    // within one pass covers the same frames of the device.
    static std::uint64_t currentPass();

    // Test hook: engines made while set cannot start their worker thread, as
    // when the system has no thread left to give.
    static void failWorkerStartForTesting(bool fail);

    // Test hook: the worker's next pass sleeps this long before it fetches,
    // as a worker held up by a slow destination would.
    void stallNextPass(std::chrono::milliseconds duration);

private:
    void workerMain();
    void wakeWorker();
    // Counts the cycle's frames and wakes the worker when they reach the
    // threshold. Callback only.
    void wakeWorkerAfter(std::uint32_t frames);
    // Frames of a cycle: the first input buffer's, else the first output
    // buffer's.
    static std::uint32_t cycleFrames(const tsl::AudioBufferList* input, const tsl::AudioBufferList* output);
    // Stores the cycle's input block and the output blocks fillOutput staged
    // (outputFrames of each) at the running count, both or neither.
    void storeCycle(const tsl::AudioBufferList* input, std::uint32_t outputFrames);
    void noteDropped(bool input, std::uint32_t inputFrames, std::uint32_t outputFrames);
    // Fills the output channels and stages each one's block for the worker;
    // answers the frames staged, 0 when there is nothing to stage.
    std::uint32_t fillOutput(tsl::AudioBufferList& output);
    // Fetches every frame stored since the last pass into the buffer lists
    // and restarts the count; answers how many frames arrived intact.
    std::uint32_t takeInput();
    void deliverOutput(std::uint32_t frames);
    void deliverInput(std::uint32_t frames);
    // Tells every channel's destinations of the frames dropped since the
    // last report.
    void reportDropped();
    // Sizes the per-channel state, and the output buffers when the number of
    // output channels changed (the callback is stopped then).
    void resizeChannelState();
    void reportCallbackFailures();

    const ChannelList& inputs_;
    const ChannelList& outputs_;

    ZEVOCARingBuffer ring_;
    std::atomic<std::int64_t> counter_ {0};
    // The worker's buffer list: per stream its channel count, a byte size of
    // kCapacityFrames frames and its own samples.
    std::vector<ZEVOAudioBuffer> inputBuffers_;
    std::vector<std::unique_ptr<float[]>> inputSamples_;
    // Views prebuilt so that neither thread allocates: the callback's input
    // as the ring buffer wants it, and the worker's list from a frame onward.
    std::vector<ZEVOAudioBuffer> storeView_;
    std::vector<ZEVOAudioBuffer> fetchView_;
    // Per input channel: frames a combined channel computed this pass, or -1.
    std::vector<int> combinedFrames_;
    std::unique_ptr<float[]> scratch_;
    // The output walks made, on the I/O thread: each is one cycle of the
    // sources.
    std::uint64_t outputCycles_ = 0;

    // One mono block of kCapacityFrames per output channel: the callback
    // stages its finished blocks in outputStage_ and stores them in
    // outputRing_; the worker fetches them into outputSamples_.
    ZEVOCARingBuffer outputRing_;
    std::size_t outputChannelCount_ = 0;
    std::unique_ptr<float[]> outputStage_;
    // Which channels the callback staged this cycle.
    std::unique_ptr<bool[]> outputStaged_;
    std::unique_ptr<float[]> outputSamples_;
    std::vector<ZEVOAudioBuffer> outputStoreView_;
    std::vector<ZEVOAudioBuffer> outputFetchView_;

    std::mutex deliveryMutex_;
    std::atomic<bool> signalled_ {false};
    std::atomic<std::uint32_t> wakeThreshold_ {1};
    // Frames since the callback last woke the worker; the callback's own.
    std::atomic<std::uint32_t> framesSinceWake_ {0};
    std::atomic<bool> quit_ {false};
    sem_t wake_ {};
    std::atomic<std::uint64_t> passesStarted_ {0};
    std::atomic<std::uint64_t> passesFinished_ {0};
    std::mutex drainMutex_;
    std::condition_variable drained_;
    std::thread worker_;
    std::string startFailure_;

    std::atomic<std::uint64_t> framesOffered_ {0};
    std::atomic<std::uint64_t> droppedFrames_ {0};
    std::atomic<std::uint64_t> droppedBlocks_ {0};
    std::atomic<std::uint64_t> droppedOutputFrames_ {0};
    std::atomic<std::uint64_t> callbackFailures_ {0};
    bool callbackFailureReported_ = false; // under deliveryMutex_
    std::uint64_t droppedFramesReported_ = 0; // under deliveryMutex_
    std::uint64_t droppedOutputFramesReported_ = 0; // under deliveryMutex_
    std::atomic<std::int64_t> stallMilliseconds_ {0};
};
