/*
 * Mixes the signal generators into one interleaved stereo block and hands its two sides to the
 * device channels that ask for them. The two requests of a cycle share a block: firstRequest_
 * makes the first one render and the second one read what is there. Rendering runs from the mix
 * through the level ramp to the effect chain, if that has a route. Start and stop just set flags
 * that the audio side acts on; the end of a fade comes back through fadeOutEnded_, which the main
 * thread collects in serviceMainThread(). Routing and recording sink are swapped as published
 * objects.
 */
#include "ZEVOSigGenOutput.h"

#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOEffectChain.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSweptSine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
void writeZeros(float* data, int length, int stride) noexcept
{
    // The index is widened before the multiplication, so a large stride cannot overflow int.
    for (int i = 0; i < length; ++i)
        data[static_cast<std::ptrdiff_t>(i) * stride] = 0.0f;
}
} // namespace

ZEVOSigGenOutput::ZEVOSigGenOutput() : ZEVOSigGenOutput(tsl::LV2World::shared()) {}

// Routing and recording start as empty objects, not null. Both blocks hold two floats per frame,
// left and right interleaved.
ZEVOSigGenOutput::ZEVOSigGenOutput(tsl::LV2World& world)
    : world_(&world),
      master_(std::make_unique<ZEVOMasterOutput>()),
      periodic_(std::make_unique<ZEVOPeriodicSignal>()),
      noise_(std::make_unique<ZEVONoiseSignal>()),
      sweep_(std::make_unique<ZEVOSweptSine>()),
      auGenerator_(std::make_unique<ZEVOAUGenerator>(world)),
      routing_(std::make_unique<Routing>()),
      recording_(std::make_unique<Recording>()),
      block_(std::make_unique<float[]>(2 * static_cast<std::size_t>(kCapacityFrames))),
      mixBlock_(std::make_unique<float[]>(2 * static_cast<std::size_t>(kCapacityFrames)))
{
}

void ZEVOSigGenOutput::adoptGenerators(std::unique_ptr<ZEVOMasterOutput> master,
                                       std::unique_ptr<ZEVOPeriodicSignal> periodic,
                                       std::unique_ptr<ZEVONoiseSignal> noise, std::unique_ptr<ZEVOSweptSine> sweep,
                                       std::unique_ptr<ZEVOAUGenerator> auGenerator)
{
    // A null argument keeps the present object. A replaced one is destroyed here at once, so no
    // block may be rendering during this call.
    if (master)
        master_ = std::move(master);
    if (periodic)
        periodic_ = std::move(periodic);
    if (noise)
        noise_ = std::move(noise);
    if (sweep)
        sweep_ = std::move(sweep);
    if (auGenerator)
        auGenerator_ = std::move(auGenerator);
}

ZEVOSigGenOutput::~ZEVOSigGenOutput()
{
    // The sink and the channels are let go while the blocks and generators they work with still
    // exist.
    stopRecording();
    detach();
}

void ZEVOSigGenOutput::startRecording(ZEVOSigGenRecordingSink* sink, std::int64_t frames)
{
    // The counters are set before the sink is published, so a block that finds the new sink also
    // finds its length.
    samplesRecorded_.store(0);
    samplesToRecord_.store(frames);
    recordingEnded_.store(false);
    endTaken_ = false;
    recording_.publish(std::make_unique<Recording>(Recording {sink}));
}

bool ZEVOSigGenOutput::takeRecordingEnded()
{
    // recordingEnded_ stays set after the end, so endTaken_ is what makes this answer true once
    // per recording.
    if (!recordingEnded_.load() || endTaken_)
        return false;
    endTaken_ = true;
    return true;
}

void ZEVOSigGenOutput::stopRecording()
{
    // publish() returns after the readers have left, so record() no longer uses the old sink once
    // this call is over.
    recording_.publish(std::make_unique<Recording>());
    samplesRecorded_.store(0);
}

bool ZEVOSigGenOutput::isRecording() const
{
    const Recording* current = recording_.current();
    return current && current->sink && !recordingEnded_.load();
}

// The last block of a recording holds only the frames still wanted; the
// sink is told the end once, and the main thread then detaches it.
void ZEVOSigGenOutput::record(int frames) noexcept
{
    const auto recording = recording_.read();
    if (!recording || !recording->sink || recordingEnded_.load())
        return;
    const std::int64_t left = std::max<std::int64_t>(0, samplesToRecord_.load() - samplesRecorded_.load());
    const int take = static_cast<int>(std::min<std::int64_t>(left, frames));
    if (take > 0) {
        recording->sink->addBlock(block_.get(), take);
        samplesRecorded_.fetch_add(take);
    }
    // With 1000 frames wanted and blocks of 512, the second block takes 488, which equals what was
    // left, and ends the recording. A request for 0 frames ends at the first block without adding
    // data.
    if (take == left) {
        recording->sink->endOfRecording();
        recordingEnded_.store(true);
    }
}

void ZEVOSigGenOutput::setEffectChain(ZEVOEffectChain* chain) { chain_.store(chain); }

void ZEVOSigGenOutput::publishRouting(const Routing& routing)
{
    // selected_ is the copy that the setters and getters here work from; getData() reads the
    // published one.
    selected_ = routing;
    routing_.publish(std::make_unique<Routing>(routing));
}

void ZEVOSigGenOutput::setOutputChannel(int index, ZEVODeviceChannel* channel)
{
    // Side 1 cannot be set before side 0, because an index above the count is refused.
    if (!channel || index < 0 || index > 1 || index > selected_.count)
        return;
    Routing next = selected_;
    ZEVODeviceChannel* old = index < selected_.count ? selected_.channels[index] : nullptr;
    if (old == channel)
        return;
    // The new channel is registered before the routing names it, and the old one removed after the
    // routing has dropped it. Both calls are made per side, even where the two sides share a
    // channel.
    channel->addDataSource(this);
    next.channels[index] = channel;
    if (!old)
        next.count = index + 1;
    publishRouting(next);
    if (old)
        old->removeDataSourceFirstInstance(this);
}

ZEVODeviceChannel* ZEVOSigGenOutput::outputChannel(int index) const
{
    return index >= 0 && index < selected_.count ? selected_.channels[index] : nullptr;
}

int ZEVOSigGenOutput::numOutputChannels() const { return selected_.count; }

void ZEVOSigGenOutput::detach()
{
    // A copy is needed because publishing overwrites selected_. With the empty routing out, a
    // request that arrives during the removal gets zeros.
    const Routing old = selected_;
    publishRouting(Routing {});
    for (int i = 0; i < old.count; ++i) {
        old.channels[i]->removeDataSourceFirstInstance(this);
        old.channels[i]->waitForReaders();
    }
}

void ZEVOSigGenOutput::setPanTypes(int panType)
{
    noise_->setPanType(panType);
    periodic_->setPanType(panType);
    sweep_->setPanType(panType);
    auGenerator_->setPanType(panType);
}

void ZEVOSigGenOutput::setSampleRate(double rate)
{
    sampleRate_ = rate;
    // An unchanged rate skips the sequence rebuild, which a sweep outside the time domain needs
    // after a change.
    if (!(sweep_->sampleRate() == rate)) {
        sweep_->setSampleRate(rate);
        if (sweep_->sweepSynthesisDomain() != ZEVOSweptSine::TimeDomain)
            sweep_->constructSequence();
    }
    if (!(auGenerator_->sampleRate() == rate))
        auGenerator_->setSampleRate(rate);
    noise_->setSamplePeriod(1.0 / rate);
    periodic_->setSamplePeriod(1.0 / rate);
}

void ZEVOSigGenOutput::start()
{
    // Generators and level are reset before running_ lets requests through. If an earlier stop is
    // still fading, the next block is silent and ends that fade, and the level rises from the
    // block after.
    firstRequest_.store(true);
    noise_->resetGenerator();
    periodic_->resetGenerator();
    sweep_->resetGenerator();
    auGenerator_->resetGenerator();
    periodic_->startGeneratorForSignal(1);
    levelReset_.store(true);
    running_.store(true);
    master_->setRunningState(true);
}

void ZEVOSigGenOutput::stop()
{
    running_.store(false);
    // The generators are left running: getData() goes on rendering while stopping_ is set, until
    // ramp() finds the level low enough and clears it.
    stopping_.store(true);
    firstRequest_.store(true);
}

bool ZEVOSigGenOutput::serviceMainThread()
{
    // The exchange takes the event, so one ended fade is serviced once.
    if (!fadeOutEnded_.exchange(false))
        return false;
    const bool running = running_.load();
    master_->setRunningState(running);
    // A start since then has restarted the sweep already.
    if (!running)
        sweep_->resetGenerator();
    return true;
}

void ZEVOSigGenOutput::getData(float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    const auto routing = routing_.read();
    // The device adds what a source writes: a request this output does not
    // serve still gets zeros, never what the buffer held before.
    if (!routing || routing->count < 2) {
        writeZeros(data, length, stride);
        return;
    }
    const bool same = routing->channels[0] == routing->channels[1];
    int side;
    if (same) {
        if (channel != routing->channels[0]) {
            writeZeros(data, length, stride);
            return;
        }
        // One channel serving both sides asks twice per cycle, and the flag tells the requests
        // apart: the first gets the left side, the second the right.
        side = firstRequest_.load() ? 0 : 1;
    } else if (channel == routing->channels[0]) {
        side = 0;
    } else if (channel == routing->channels[1]) {
        side = 1;
    } else {
        writeZeros(data, length, stride);
        return;
    }
    if (!running_.load() && !stopping_.load()) {
        writeZeros(data, length, stride);
        return;
    }
    const int frames = std::min(length, kCapacityFrames);
    // Whichever side asks first renders for both. The other request sets the flag again, so the
    // requests must come in pairs to stay in step.
    if (firstRequest_.exchange(false)) {
        renderBlock(frames);
        record(frames);
        if (length > frames)
            droppedFrames_.fetch_add(length - frames, std::memory_order_relaxed);
    } else {
        firstRequest_.store(true);
    }
    // The second request may differ in length from the first: after a block of 256 frames, a
    // request for 512 gets 256 samples and 256 zeros.
    const int have = std::min(frames, blockFrames_);
    const float* source = block_.get() + side;
    for (int i = 0; i < have; ++i)
        data[static_cast<std::ptrdiff_t>(i) * stride] = source[2 * i];
    writeZeros(data + static_cast<std::ptrdiff_t>(have) * stride, length - have, stride);
}

void ZEVOSigGenOutput::renderBlock(int frames) noexcept
{
    float* block = block_.get();
    // The buffer is cleared first because the periodic fill adds to what is there.
    std::fill(block, block + 2 * frames, 0.0f);
    ZEVOEffectChain* chain = chain_.load();
    if (chain && chain->hasRoute()) {
        float* mixed = mixBlock_.get();
        std::fill(mixed, mixed + 2 * frames, 0.0f);
        getOutputSignalBuffer(mixed, mixed + 1, frames, 2);
        // The last slot may have been emptied meanwhile: the mix plays dry.
        if (!chain->render(mixed, block, frames))
            std::copy(mixed, mixed + 2 * frames, block);
    } else {
        getOutputSignalBuffer(block, block + 1, frames, 2);
    }
    blockFrames_ = frames;
    framesRendered_.fetch_add(frames, std::memory_order_relaxed);
}

void ZEVOSigGenOutput::getOutputSignalBuffer(float* channel1, float* channel2, int numberOfFrames,
                                             unsigned step) noexcept
{
    {
        const auto routing = routing_.read();
        if (!routing || routing->count == 0) {
            // Without channels there is nothing to fade, so a pending stop counts as ended at
            // once.
            if (stopping_.exchange(false))
                fadeOutEnded_.store(true);
            return;
        }
    }
    mix(channel1, channel2, numberOfFrames, step);
    ramp(channel1, channel2, numberOfFrames, step);
}

void ZEVOSigGenOutput::mix(float* channel1, float* channel2, int frames, unsigned step) noexcept
{
    if (auGenerator_->isOn())
        auGenerator_->fillBufferChannel1(channel1, channel2, frames, step);
    if (noise_->isOn())
        noise_->fillBufferChannel1(channel1, channel2, frames, step);
    if (sweep_->isOn())
        sweep_->fillBufferChannel1(channel1, channel2, frames, step);
    if (periodic_->isOn()) {
        // With passes of 1024 frames, a block of 1500 is filled as 1024 and then 476; at step 2
        // the second pass starts 2048 floats in.
        const int chunk = periodic_->maximumBufferSize();
        for (int done = 0; done < frames; done += chunk) {
            const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(done) * step;
            periodic_->fillBufferChannel1(channel1 + offset, channel2 + offset, std::min(chunk, frames - done), step);
        }
    }
}

void ZEVOSigGenOutput::ramp(float* channel1, float* channel2, int frames, unsigned step) noexcept
{
    // After a reset the first sample is multiplied by 0, so a start has no jump in level.
    double gain = levelReset_.exchange(false) ? 0.0 : level_.load(std::memory_order_relaxed);
    const bool stopping = stopping_.load();
    for (int i = 0; i < frames; ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * step;
        channel1[at] = static_cast<float>(static_cast<double>(channel1[at]) * gain);
        channel2[at] = static_cast<float>(static_cast<double>(channel2[at]) * gain);
        // The gain settles where the rise balances what the decay takes off. While stopping, the
        // rise is left out and the gain shrinks by the same factor per sample.
        gain *= kRampDecay;
        if (!stopping)
            gain += kRampRise * master_->signalScaleFactor();
    }
    // The next block goes on from this gain, so the ramp has no step between blocks.
    level_.store(gain, std::memory_order_relaxed);
    // The level is tested at the end of a block, using the flag as read at its start, so a stop
    // that arrives during a block takes effect in the next.
    if (stopping && gain < kSilentGain && stopping_.exchange(false))
        fadeOutEnded_.store(true);
}
