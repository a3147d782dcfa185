/*
 * Moves samples between a device's I/O callback and the channels' sources and destinations. The
 * callback mixes the sources into the output buffers, stages a copy, stores input and output in
 * two rings at the same frame position and wakes the worker. The worker fetches both rings up to
 * the shared count, restarts that count at zero and hands the samples to the destinations under
 * the delivery lock. Both advance or restart the count by compare-and-swap, so a cycle that
 * arrives during the restart is kept. Input is not stored until initializeBuffers has laid out its
 * buffers.
 */
#include "ZEVODeviceIOEngine.h"

#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Where one output channel's samples go in the hardware's buffer list.
struct Place {
    // The channel's first sample in an interleaved buffer; its sample j is at base[j * stride].
    float* base;
    int stride;
    int frames;
};

constexpr std::uint32_t kBytesPerSample = sizeof(float);

std::atomic<bool> failWorkerStart {false};

// Pass numbers are unique over all engines, so a destination of channels of
// two devices never takes one device's pass for the other's.
std::atomic<std::uint64_t> passNumbers {0};
// Set by handleNewIOData for the length of a pass and zero otherwise. Being per thread, it reads
// zero on threads that are not running a pass.
thread_local std::uint64_t tCurrentPass = 0;

// Walks the buffers, taking each one's channel count off the position until the rest falls inside
// one. With buffers of 2 and 4 channels, position 3 becomes 1 after the first and gives buffer 1,
// channel 1; position 6 is past the end and gives nullopt. Buffers without channels are passed
// over.
template <class Buffers>
std::optional<ZEVODeviceIOEngine::ChannelLocation> locate(std::uint32_t count, const Buffers& channelsOf,
                                                          std::uint64_t position)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t channels = channelsOf(i);
        if (position < channels)
            return ZEVODeviceIOEngine::ChannelLocation {i, static_cast<std::uint32_t>(position)};
        position -= channels;
    }
    return std::nullopt;
}

} // namespace

std::optional<ZEVODeviceIOEngine::ChannelLocation>
ZEVODeviceIOEngine::bufferIndexForChannel(const ZEVOAudioBufferList& list, std::uint64_t position)
{
    return locate(
        list.numberBuffers, [&](std::uint32_t i) { return list.buffers[i].numberChannels; }, position);
}

std::optional<ZEVODeviceIOEngine::ChannelLocation>
ZEVODeviceIOEngine::bufferIndexForChannel(const tsl::AudioBufferList& list, std::uint64_t position)
{
    return locate(
        list.mNumberBuffers, [&](std::uint32_t i) { return list.buffer(i).mNumberChannels; }, position);
}

ZEVODeviceIOEngine::ZEVODeviceIOEngine(const ChannelList& inputs, const ChannelList& outputs)
    : inputs_(inputs),
      outputs_(outputs),
      scratch_(std::make_unique<float[]>(kCapacityFrames))
{
    // The channel state must exist before the thread starts, since a pass uses it; no lock is
    // needed while there is no worker.
    resizeChannelState();
    if (sem_init(&wake_, 0, 0) != 0) {
        startFailure_ = std::string("the worker's wake-up semaphore could not be made: ") + std::strerror(errno);
        return;
    }
    try {
        if (failWorkerStart.load())
            throw std::system_error(EAGAIN, std::generic_category(), "no thread available");
        worker_ = std::thread([this] { workerMain(); });
    } catch (const std::system_error& e) {
        // The engine stays usable without its thread: wakeWorker then does nothing, and drain runs
        // the pass on the caller's thread. The semaphore goes at once because the destructor
        // returns early when there is no worker.
        startFailure_ = std::string("the worker thread could not be started: ") + e.what();
        sem_destroy(&wake_);
    }
}

ZEVODeviceIOEngine::~ZEVODeviceIOEngine()
{
    if (!worker_.joinable())
        return;
    // The flag is set before the post, so the worker finds it when it wakes. The semaphore may
    // only be destroyed after the join, as the worker waits on it until then.
    quit_.store(true);
    sem_post(&wake_);
    worker_.join();
    sem_destroy(&wake_);
}

std::uint32_t ZEVODeviceIOEngine::wakeThresholdForRate(double sampleRate)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative rates. A
    // threshold of 1 wakes the worker on every cycle.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return 1;
    const double frames = std::ceil(sampleRate * kWakeInterval);
    // The upper bound of an eighth of the capacity makes the worker start long before the rings
    // are full, even at very high rates. Clamping also keeps the conversion to an integer in
    // range.
    return static_cast<std::uint32_t>(std::clamp(frames, 1.0, double(kCapacityFrames / 8)));
}

void ZEVODeviceIOEngine::failWorkerStartForTesting(bool fail) { failWorkerStart.store(fail); }

ZEVODeviceIOEngine::Losses ZEVODeviceIOEngine::losses() const
{
    // Four separate relaxed loads: each count is right by itself, but a cycle dropped meanwhile
    // may show in one and not yet in another.
    return {droppedFrames_.load(std::memory_order_relaxed), droppedBlocks_.load(std::memory_order_relaxed),
            callbackFailures_.load(std::memory_order_relaxed), droppedOutputFrames_.load(std::memory_order_relaxed)};
}

std::uint64_t ZEVODeviceIOEngine::currentPass() { return tCurrentPass; }

void ZEVODeviceIOEngine::stallNextPass(std::chrono::milliseconds duration)
{
    stallMilliseconds_.store(duration.count());
}

void ZEVODeviceIOEngine::reportCallbackFailures()
{
    // Runs on the worker, so the callback only has to count and does no console output. The
    // message appears once per engine; later failures show up in losses() alone.
    const std::uint64_t failures = callbackFailures_.load(std::memory_order_relaxed);
    if (failures == 0 || callbackFailureReported_)
        return;
    callbackFailureReported_ = true;
    std::fprintf(stderr,
                 "Tessaline: a data source failed in a device's I/O callback; "
                 "that cycle's output was cut short (%llu so far, counted from now on without a message).\n",
                 static_cast<unsigned long long>(failures));
}

void ZEVODeviceIOEngine::workerMain()
{
    for (;;) {
        // A wait interrupted by a signal is no wake-up, so it is taken up again.
        while (sem_wait(&wake_) != 0 && errno == EINTR) {}
        if (quit_.load())
            return;
        // Cleared before the pass reads the count: a callback that finds the
        // flag still set has stored before this point, so the pass sees it.
        signalled_.store(false);
        // The exchange takes the stall and clears it in one step, so it delays a single pass. It
        // comes before the pass takes the delivery lock, so others can still get that lock during
        // the stall.
        if (const std::int64_t stall = stallMilliseconds_.exchange(0); stall > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(stall));
        handleNewIOData();
    }
}

void ZEVODeviceIOEngine::wakeWorker()
{
    if (!worker_.joinable())
        return;
    // Only the caller that turns the flag from false to true posts, so many cycles before the
    // worker wakes cost one semaphore count and lead to one pass.
    if (!signalled_.exchange(true))
        sem_post(&wake_);
}

// Gathers short cycles into fewer wake-ups. With a threshold of 1000 and cycles of 512 frames, the
// first leaves 512 waiting, and the second makes 1024, clears the sum and wakes the worker.
void ZEVODeviceIOEngine::wakeWorkerAfter(std::uint32_t frames)
{
    const std::uint32_t threshold = wakeThreshold_.load(std::memory_order_relaxed);
    const std::uint32_t waiting = framesSinceWake_.load(std::memory_order_relaxed) + frames;
    if (threshold > 1 && waiting < threshold) {
        framesSinceWake_.store(waiting, std::memory_order_relaxed);
        return;
    }
    framesSinceWake_.store(0, std::memory_order_relaxed);
    wakeWorker();
}

// Takes the length from the first buffer of the input, or of the output if the input has none.
// 4096 bytes of 2 channels are 4096 / (2 * 4) = 512 frames. Zero means neither list tells.
std::uint32_t ZEVODeviceIOEngine::cycleFrames(const tsl::AudioBufferList* input, const tsl::AudioBufferList* output)
{
    for (const tsl::AudioBufferList* list : {input, output}) {
        if (!list || list->mNumberBuffers == 0)
            continue;
        const tsl::AudioBuffer& first = list->buffer(0);
        if (first.mNumberChannels > 0)
            return first.mDataByteSize / (first.mNumberChannels * kBytesPerSample);
    }
    return 0;
}

int ZEVODeviceIOEngine::deviceIOProc(tsl::AudioObjectID, const tsl::AudioTimeStamp*, const tsl::AudioBufferList* input,
                                     const tsl::AudioTimeStamp*, tsl::AudioBufferList* output,
                                     const tsl::AudioTimeStamp*, void* clientData)
{
    auto* engine = static_cast<ZEVODeviceIOEngine*>(clientData);
    if (!engine)
        return 0;
    // Output is filled first because storeCycle stores the block fillOutput staged, next to the
    // input of the same cycle. The wake-up comes last, when the new count is already visible to
    // the worker.
    const std::uint32_t outputFrames = output && output->mNumberBuffers > 0 ? engine->fillOutput(*output) : 0;
    engine->storeCycle(input, outputFrames);
    engine->wakeWorkerAfter(cycleFrames(input, output));
    return 0;
}

void ZEVODeviceIOEngine::storeCycle(const tsl::AudioBufferList* input, std::uint32_t outputFrames)
{
    std::uint32_t frames = 0;
    bool stored = false;
    // Without usable input, stored stays false and the cycle may still be kept for its output
    // alone.
    if (input && input->mNumberBuffers > 0 && input->buffer(0).mNumberChannels > 0 && !storeView_.empty()) {
        const tsl::AudioBuffer& first = input->buffer(0);
        frames = first.mDataByteSize / (first.mNumberChannels * kBytesPerSample);
        framesOffered_.fetch_add(frames, std::memory_order_relaxed);
        stored = true;
        // A list of another layout (the streams changed and the buffers were
        // not rebuilt yet) cannot be stored.
        if (input->mNumberBuffers != storeView_.size()) {
            noteDropped(true, frames, outputFrames);
            return;
        }
        for (std::uint32_t i = 0; i < input->mNumberBuffers; ++i) {
            const tsl::AudioBuffer& b = input->buffer(i);
            // Only the pointers and sizes are copied into the view here; the samples themselves
            // are copied by the ring's Store.
            storeView_[i] = {b.mNumberChannels, b.mDataByteSize, b.mData};
        }
    }
    std::uint32_t outputLength = outputChannelCount_ > 0 ? outputFrames : 0;
    if (outputChannelCount_ > 0 && stored && outputFrames != frames && frames <= kCapacityFrames) {
        // The worker fetches both rings over the same frames. An output block
        // not as long as the input's (or none staged) keeps its place as
        // silence, never as the samples of another cycle.
        for (std::size_t c = 0; c < outputChannelCount_; ++c)
            std::fill_n(outputStage_.get() + c * kCapacityFrames, frames, 0.0f);
        outputLength = frames;
    }
    // With no input, the staged output alone sets how far the count advances.
    if (!stored)
        frames = outputLength;
    const bool storeOutput = outputLength > 0 && outputLength == frames;
    if (storeOutput)
        for (ZEVOAudioBuffer& b : outputStoreView_)
            b.dataByteSize = frames * kBytesPerSample;
    if (!stored && !storeOutput)
        return;
    const ZEVOAudioBufferList inputList {static_cast<std::uint32_t>(storeView_.size()), storeView_.data()};
    const ZEVOAudioBufferList outputList {static_cast<std::uint32_t>(outputStoreView_.size()), outputStoreView_.data()};
    // Samples are written first and published second. At a count of 1024, a 512-frame cycle is
    // stored at 1024 and the swap makes the count 1536. Had the worker restarted it at 0, the swap
    // fails, the cycle is stored again at 0 and the count becomes 512.
    std::int64_t at = counter_.load(std::memory_order_acquire);
    for (;;) {
        // Refused (too long, or the worker is more than the capacity behind):
        // the cycle is dropped and the count stays.
        if ((stored && ring_.Store(inputList, frames, at) != ZEVOCARingBuffer::kDone)
            || (storeOutput && outputRing_.Store(outputList, frames, at) != ZEVOCARingBuffer::kDone)) {
            noteDropped(stored, frames, storeOutput ? frames : 0);
            return;
        }
        if (counter_.compare_exchange_strong(at, at + frames, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
        // The worker took everything before `at` and restarted the count
        // meanwhile (`at` now holds the new count): store the cycle again there.
    }
}

void ZEVODeviceIOEngine::noteDropped(bool input, std::uint32_t inputFrames, std::uint32_t outputFrames)
{
    // Input and output are counted apart because reportDropped tells each direction's destinations
    // its own figure. A block is counted for input only, so an output-only loss adds frames but no
    // block.
    if (input) {
        droppedFrames_.fetch_add(inputFrames, std::memory_order_relaxed);
        droppedBlocks_.fetch_add(1, std::memory_order_relaxed);
    }
    if (outputFrames > 0)
        droppedOutputFrames_.fetch_add(outputFrames, std::memory_order_relaxed);
}

// Adds every source's samples to what the hardware's buffers hold, then stages each channel's
// finished block for the worker. Returns the staged length in frames, or zero if nothing could be
// staged.
std::uint32_t ZEVODeviceIOEngine::fillOutput(tsl::AudioBufferList& output)
{
    float* scratch = scratch_.get();
    std::uint32_t staged = 0;
    // One number for the whole cycle goes to every source along with the piece's start, so a
    // source shared by several channels can tell that the calls belong together.
    const std::uint64_t cycle = ++outputCycles_;
    std::fill_n(outputStaged_.get(), outputChannelCount_, false);
    const auto placeOf = [&](ZEVODeviceChannel* channel) -> std::optional<Place> {
        // Channel indices count from 1 and zero means no hardware channel, hence the subtraction
        // below.
        if (!channel || channel->chanIndex() == 0)
            return std::nullopt;
        const auto where = bufferIndexForChannel(output, channel->chanIndex() - 1);
        if (!where)
            return std::nullopt;
        tsl::AudioBuffer& buffer = output.buffer(where->buffer);
        const int stride = static_cast<int>(buffer.mNumberChannels);
        // The division cannot be by zero: a buffer is found only if its channel count is greater
        // than the position left.
        return Place {buffer.mData + where->offset, stride,
                      static_cast<int>(buffer.mDataByteSize / (buffer.mNumberChannels * kBytesPerSample))};
    };
    try {
        int longest = 0;
        for (const auto& channel : outputs_)
            if (const std::optional<Place> place = placeOf(channel.get()))
                longest = std::max(longest, place->frames);
        // Blocks longer than the scratch are asked for in consecutive pieces,
        // every channel's piece before the next: a source that makes its
        // channels' samples together (a stereo generator) stays in step.
        for (int start = 0; start == 0 || start < longest; start += static_cast<int>(kCapacityFrames)) {
            for (const auto& owned : outputs_) {
                ZEVODeviceChannel* channel = owned.get();
                const std::optional<Place> place = placeOf(channel);
                // Channels may differ in length, and one that has ended sits out the later pieces.
                // Piece zero is always walked, even for an empty block.
                if (!place || (start > 0 && start >= place->frames))
                    continue;
                const int length = std::min(place->frames - start, static_cast<int>(kCapacityFrames));
                float* out = place->base + static_cast<std::ptrdiff_t>(start) * place->stride;
                for (ZEVODataSource* source : channel->dataSourcesSnapshot()) {
                    if (!source)
                        continue;
                    // Each source delivers one channel without gaps into the scratch, and the loop
                    // below spreads it over the interleaved buffer. Adding instead of assigning is
                    // what mixes several sources.
                    source->getCycleData(scratch, channel, length, 1, {this, cycle, start});
                    for (int j = 0; j < length; ++j)
                        out[static_cast<std::ptrdiff_t>(j) * place->stride] += scratch[j];
                }
            }
        }

        // A second walk, because inversion and staging need the complete sum of all sources and
        // all pieces. Inverting within the first walk would flip earlier sources again with each
        // later one.
        for (std::size_t c = 0; c < outputs_.size(); ++c) {
            ZEVODeviceChannel* channel = outputs_[c].get();
            const std::optional<Place> place = placeOf(channel);
            if (!place)
                continue;
            const int frames = place->frames;
            float* base = place->base;
            const int stride = place->stride;
            // Only channels with sources are inverted, so samples that were in the buffer without
            // any source of ours keep their sign.
            if (!channel->dataSourcesSnapshot().empty() && channel->invertPolarity()) {
                for (int j = 0; j < frames; ++j)
                    base[static_cast<std::ptrdiff_t>(j) * stride] = -base[static_cast<std::ptrdiff_t>(j) * stride];
            }

            // What the channel plays, for its destinations on the worker.
            if (c < outputChannelCount_ && frames > 0 && frames <= static_cast<int>(kCapacityFrames)) {
                // Every channel owns a stretch of kCapacityFrames in the stage. A longer block is
                // played in full but not staged, as it would run into the next channel's stretch.
                float* stage = outputStage_.get() + c * kCapacityFrames;
                for (int j = 0; j < frames; ++j)
                    stage[j] = base[static_cast<std::ptrdiff_t>(j) * stride];
                staged = static_cast<std::uint32_t>(frames);
                outputStaged_[c] = true;
            }
        }
    } catch (...) {
        // A failing source ends this cycle's output walk; the worker tells
        // the console.
        callbackFailures_.fetch_add(1, std::memory_order_relaxed);
    }
    // A channel the walk did not reach, or could not find in the list,
    // holds its last cycle's block: it is stored as silence instead.
    for (std::size_t c = 0; staged > 0 && c < outputChannelCount_; ++c)
        if (!outputStaged_[c])
            std::fill_n(outputStage_.get() + c * kCapacityFrames, staged, 0.0f);
    return staged;
}

void ZEVODeviceIOEngine::initializeBuffers(const std::vector<std::uint32_t>& streamChannels)
{
    // Keeps a worker pass from fetching into the sample buffers while they are replaced. The count
    // goes back to zero with the emptied ring, so no pass asks for frames of the old layout.
    std::lock_guard<std::mutex> lock(deliveryMutex_);
    ring_.Deallocate();
    counter_.store(0);
    framesSinceWake_.store(0, std::memory_order_relaxed);
    inputBuffers_.clear();
    inputSamples_.clear();
    for (const std::uint32_t channels : streamChannels) {
        const std::size_t samples = std::size_t(channels) * kCapacityFrames;
        // A stream without channels still gets one sample, so its entry has a valid pointer and
        // the buffer indices go on matching the hardware's streams.
        inputSamples_.push_back(std::make_unique<float[]>(samples == 0 ? 1 : samples));
        inputBuffers_.push_back(
            {channels, static_cast<std::uint32_t>(samples * kBytesPerSample), inputSamples_.back().get()});
    }
    storeView_.assign(inputBuffers_.size(), ZEVOAudioBuffer {});
    fetchView_.assign(inputBuffers_.size(), ZEVOAudioBuffer {});
    const ZEVOAudioBufferList list {static_cast<std::uint32_t>(inputBuffers_.size()), inputBuffers_.data()};
    ring_.AllocateWithABL(list);
}

ZEVODeviceIOEngine::DeliveryHold::DeliveryHold(ZEVODeviceIOEngine& engine)
    : engine_(engine),
      lock_(engine.deliveryMutex_)
{
}

// The body runs before the lock member is released, so the state fits the changed channel lists
// before the next pass can start.
ZEVODeviceIOEngine::DeliveryHold::~DeliveryHold() { engine_.resizeChannelState(); }

void ZEVODeviceIOEngine::resizeChannelState()
{
    // Reset even when the number of channels is unchanged, because the channels themselves may
    // have been exchanged. The output ring and its buffers are rebuilt only for a new output
    // count, so otherwise their stored samples survive.
    combinedFrames_.assign(inputs_.size(), -1);
    if (outputs_.size() == outputChannelCount_)
        return;
    outputRing_.Deallocate();
    outputChannelCount_ = outputs_.size();
    outputStoreView_.assign(outputChannelCount_, ZEVOAudioBuffer {});
    outputFetchView_.assign(outputChannelCount_, ZEVOAudioBuffer {});
    outputStage_.reset();
    outputSamples_.reset();
    outputStaged_.reset();
    if (outputChannelCount_ == 0)
        return;
    const std::size_t samples = outputChannelCount_ * kCapacityFrames;
    outputStage_ = std::make_unique<float[]>(samples);
    outputStaged_ = std::make_unique<bool[]>(outputChannelCount_);
    outputSamples_ = std::make_unique<float[]>(samples);
    // The store views point at the stage for good; storeCycle changes only their byte size from
    // cycle to cycle.
    for (std::size_t c = 0; c < outputChannelCount_; ++c)
        outputStoreView_[c] = {1, kCapacityFrames * kBytesPerSample, outputStage_.get() + c * kCapacityFrames};
    outputRing_.Allocate(static_cast<std::int32_t>(outputChannelCount_), kBytesPerSample, kCapacityFrames);
}

void ZEVODeviceIOEngine::handleNewIOData()
{
    {
        // Held for the whole pass, so whoever has a DeliveryHold can change the channels without
        // one being used meanwhile. Destinations are called with it held and must not try to take
        // it again.
        std::lock_guard<std::mutex> lock(deliveryMutex_);
        passesStarted_.fetch_add(1);
        tCurrentPass = passNumbers.fetch_add(1, std::memory_order_relaxed) + 1;
        const std::uint32_t frames = takeInput();
        if (frames > 0 && outputChannelCount_ > 0)
            deliverOutput(frames);
        if (frames > 0 && !inputs_.empty())
            deliverInput(frames);
        reportDropped();
        reportCallbackFailures();
        tCurrentPass = 0;
        passesFinished_.fetch_add(1);
    }
    // Locked after the pass is counted as finished. A drain that has just tested its condition is
    // then already waiting when the notification comes, and cannot miss it.
    std::lock_guard<std::mutex> lock(drainMutex_);
    drained_.notify_all();
}

// Empties both rings into the worker's own buffers and returns the frames taken. If 512 frames are
// fetched and the callback then raises the count to 1024, the restart fails, the next round
// fetches frames 512 to 1023 behind the first and the result is 1024.
std::uint32_t ZEVODeviceIOEngine::takeInput()
{
    const std::uint32_t buffers = static_cast<std::uint32_t>(inputBuffers_.size());
    std::int64_t fetched = 0;
    // Once a fetch fails this stays false: later rounds fetch nothing and only restart the count,
    // so whatever followed the gap is given up.
    bool intact = true;
    std::int64_t end = counter_.load(std::memory_order_acquire);
    for (;;) {
        if (intact && end > fetched) {
            const auto count = static_cast<std::uint32_t>(end - fetched);
            for (std::uint32_t i = 0; i < buffers; ++i) {
                const ZEVOAudioBuffer& b = inputBuffers_[i];
                // The offset is in samples, so the frames already fetched are multiplied by the
                // buffer's channel count; the output below is one channel per buffer and needs no
                // factor.
                fetchView_[i] = {b.numberChannels, 0, b.data + fetched * b.numberChannels};
            }
            for (std::size_t c = 0; c < outputChannelCount_; ++c)
                outputFetchView_[c] = {1, 0, outputSamples_.get() + c * kCapacityFrames + fetched};
            ZEVOAudioBufferList view {buffers, fetchView_.data()};
            ZEVOAudioBufferList outputView {static_cast<std::uint32_t>(outputChannelCount_), outputFetchView_.data()};
            // A failed fetch leaves the lists as they were: deliver only what
            // came before it, never old samples in its place.
            if ((buffers == 0 || ring_.Fetch(view, count, fetched) == ZEVOCARingBuffer::kDone)
                && (outputChannelCount_ == 0
                    || outputRing_.Fetch(outputView, count, fetched) == ZEVOCARingBuffer::kDone))
                fetched = end;
            else
                intact = false;
        }
        // Restart the count only from the value fetched up to; a block the
        // callback added meanwhile is fetched on the next round.
        if (counter_.compare_exchange_strong(end, 0, std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }
    return static_cast<std::uint32_t>(fetched);
}

void ZEVODeviceIOEngine::deliverOutput(std::uint32_t frames)
{
    const int n = static_cast<int>(frames);
    // The channel list belongs to the owner and the buffers were sized at the last resize, so the
    // shorter of the two bounds the walk.
    const std::size_t count = std::min(outputs_.size(), outputChannelCount_);
    for (std::size_t c = 0; c < count; ++c) {
        ZEVODeviceChannel* channel = outputs_[c].get();
        // A channel without sources plays nothing of ours, as before.
        if (!channel || channel->chanIndex() == 0 || channel->dataSourcesSnapshot().empty())
            continue;
        const float* data = outputSamples_.get() + c * kCapacityFrames;
        for (ZEVODataDestination* destination : channel->dataDestinationsSnapshot())
            if (destination)
                destination->setData(data, channel, n, 1);
    }
}

// Two walks over the inputs: the first computes the combined channels, the second inverts plain
// channels where asked and delivers everything. Merged into one, a combined channel could read an
// operand that had already been inverted in place.
void ZEVODeviceIOEngine::deliverInput(std::uint32_t frames)
{
    const ZEVOAudioBufferList list {static_cast<std::uint32_t>(inputBuffers_.size()), inputBuffers_.data()};
    const int n = static_cast<int>(frames);
    const std::size_t count = std::min(inputs_.size(), combinedFrames_.size());

    // Combined channels first, while every operand is as the device gave it.
    for (std::size_t i = 0; i < count; ++i) {
        // Minus one marks a channel with no block in this pass, so the second walk skips it
        // instead of delivering an older result.
        combinedFrames_[i] = -1;
        auto* combined = dynamic_cast<ZEVOCustomDeviceChannel*>(inputs_[i].get());
        if (!combined || !combined->hasDestination() || !combined->inputDataBuffer())
            continue;
        // These two indices go in as they are, counting from 0, unlike chanIndex(), which counts
        // from 1.
        const auto a = bufferIndexForChannel(list, combined->firstChanIndex());
        const auto b = bufferIndexForChannel(list, combined->secondChanIndex());
        if (!a || !b)
            continue;
        const ZEVOAudioBuffer& ba = list.buffers[a->buffer];
        const ZEVOAudioBuffer& bb = list.buffers[b->buffer];
        combinedFrames_[i] = combined->computeBlock(ba.data + a->offset, static_cast<int>(ba.numberChannels),
                                                    bb.data + b->offset, static_cast<int>(bb.numberChannels), n);
    }

    for (std::size_t i = 0; i < count; ++i) {
        ZEVODeviceChannel* channel = inputs_[i].get();
        if (!channel)
            continue;
        // Taken once, so the emptiness test and the delivery below see the same destinations.
        const ZEVODeviceChannel::DestinationSnapshot destinations = channel->dataDestinationsSnapshot();
        if (destinations.empty())
            continue;
        const float* data = nullptr;
        int length = 0;
        int stride = 1;
        if (auto* combined = dynamic_cast<ZEVOCustomDeviceChannel*>(channel)) {
            if (combinedFrames_[i] < 0)
                continue;
            data = combined->inputDataBuffer();
            length = combinedFrames_[i];
        } else {
            if (channel->chanIndex() == 0)
                continue;
            const auto where = bufferIndexForChannel(list, channel->chanIndex() - 1);
            if (!where)
                continue;
            const ZEVOAudioBuffer& buffer = list.buffers[where->buffer];
            float* base = buffer.data + where->offset;
            stride = static_cast<int>(buffer.numberChannels);
            // Flips the samples in the worker's shared buffer, so all destinations of the channel
            // get them inverted without a copy. The next pass fetches fresh samples over them, so
            // the flip does not add up.
            if (channel->invertPolarity()) {
                for (int k = 0; k < n; ++k)
                    base[static_cast<std::ptrdiff_t>(k) * stride] = -base[static_cast<std::ptrdiff_t>(k) * stride];
            }
            data = base;
            length = n;
        }
        for (ZEVODataDestination* destination : destinations) {
            if (destination)
                destination->setData(data, channel, length, stride);
        }
    }
}

void ZEVODeviceIOEngine::reportDropped()
{
    // The buffers refuse cycles only once they are full, and then every
    // later one until the worker takes what they hold: what was lost came
    // after the frames just delivered and before those of the next pass.
    const std::uint64_t dropped = droppedFrames_.load(std::memory_order_relaxed);
    // The totals only grow and the reported value remembers the last pass: a total of 1536 after
    // 1024 reported tells the destinations of 512 lost frames.
    const std::uint64_t lost = dropped - droppedFramesReported_;
    droppedFramesReported_ = dropped;
    const std::uint64_t droppedOutput = droppedOutputFrames_.load(std::memory_order_relaxed);
    const std::uint64_t lostOutput = droppedOutput - droppedOutputFramesReported_;
    droppedOutputFramesReported_ = droppedOutput;
    for (const auto& [channels, frames] : {std::pair {&inputs_, lost}, std::pair {&outputs_, lostOutput}}) {
        if (frames == 0)
            continue;
        // A cycle is dropped for all channels of a direction at once, so each destination is told
        // the same number, once for each channel it is attached to.
        for (const auto& owned : *channels) {
            ZEVODeviceChannel* channel = owned.get();
            if (!channel)
                continue;
            for (ZEVODataDestination* destination : channel->dataDestinationsSnapshot())
                if (destination)
                    destination->dataDropped(channel, frames);
        }
    }
}

// Returns once a pass that began after the call has finished, so cycles stored before it have been
// delivered. It must not be called from a destination on the worker or under a DeliveryHold, since
// the awaited pass could then never run.
void ZEVODeviceIOEngine::drain()
{
    if (!worker_.joinable()) {
        handleNewIOData();
        return;
    }
    std::unique_lock<std::mutex> lock(drainMutex_);
    // A pass already under way may have read the count too early, so it is not enough. With 7
    // started and 6 finished the target is 8, which waits for the one after it.
    const std::uint64_t target = passesStarted_.load() + 1;
    wakeWorker();
    drained_.wait(lock, [&] { return passesFinished_.load() >= target || quit_.load(); });
}
