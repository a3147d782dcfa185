#pragma once
// The signal generator tool's output: owns the tool's five generators,
// mixes every running one into a stereo pair, applies the master gain ramp
// (fade in at start, fade out at stop), passes the pair through the effect
// chain when it has a filled slot, and supplies channel 1 of the pair to
// the first of two output channels and channel 2 to the second. It is a
// data source of both channels (twice of one channel chosen for both).
//
// Threads: getData() and the render run on the device's audio I/O thread;
// everything else on the main thread. The I/O thread reads an immutable
// routing (the two channels) published with one atomic swap, and flags on
// atomics; it never allocates, locks or logs. What it cannot do itself (the
// master's running state, the sweep's restart after a fade-out) it flags,
// and serviceMainThread() does it. The render block is sized for the
// largest block a device asks for (ZEVODeviceIOEngine::kCapacityFrames);
// frames asked beyond it are silent and counted.

#include "LV2World.h"
#include "ZEVODataProtocols.h"
#include "ZEVOPublishedPointer.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZEVOAUGenerator;
class ZEVODeviceChannel;
class ZEVOEffectChain;
class ZEVOMasterOutput;
class ZEVONoiseSignal;
class ZEVOPeriodicSignal;
class ZEVOSweptSine;

// Where a recording of the output goes; called on the I/O thread, so it
// neither allocates, locks nor waits.
class ZEVOSigGenRecordingSink {
public:
    virtual ~ZEVOSigGenRecordingSink() = default;
    // `frames` interleaved stereo frames after the ramp and the chain.
    virtual void addBlock(const float* interleaved, int frames) noexcept = 0;
    // The recording reached its length: end the file without waiting.
    virtual void endOfRecording() noexcept = 0;
};

class ZEVOSigGenOutput : public ZEVODataSource {
public:
    static constexpr int kCapacityFrames = 16384;
    // Per-frame ramp: G ← 0.999 G (+ 0.001 A while not stopping).
    static constexpr double kRampDecay = 0.999;
    static constexpr double kRampRise = 0.001;
    // The gain below which a fade-out has ended.
    static constexpr double kSilentGain = 1e-6;

    // Over the shared LV2 world, or over `world`, which must outlive the output.
    ZEVOSigGenOutput();
    explicit ZEVOSigGenOutput(tsl::LV2World& world);
    // Detaches from the channels first (detach()).
    ~ZEVOSigGenOutput() override;
    ZEVOSigGenOutput(const ZEVOSigGenOutput&) = delete;
    ZEVOSigGenOutput& operator=(const ZEVOSigGenOutput&) = delete;

    ZEVOMasterOutput& masterOutput() { return *master_; }
    ZEVOPeriodicSignal& periodicSignal() { return *periodic_; }
    ZEVONoiseSignal& noiseSignal() { return *noise_; }
    ZEVOSweptSine& sweptSine() { return *sweep_; }
    ZEVOAUGenerator& auGenerator() { return *auGenerator_; }

    // A project's generators replace these; nullptr keeps the one there.
    // Only while detached and stopped: the I/O thread holds no reference.
    void adoptGenerators(std::unique_ptr<ZEVOMasterOutput> master, std::unique_ptr<ZEVOPeriodicSignal> periodic,
                         std::unique_ptr<ZEVONoiseSignal> noise, std::unique_ptr<ZEVOSweptSine> sweep,
                         std::unique_ptr<ZEVOAUGenerator> auGenerator);

    // Not owned; must outlive its use here (set it before choosing channels,
    // or nullptr to play without a chain).
    void setEffectChain(ZEVOEffectChain* chain);

    // Output channel 1 (index 0) or 2 (index 1). A missing channel or an
    // index out of range is ignored; choosing the channel already there
    // changes nothing; index 1 before index 0 is set is ignored. Registers
    // with the new channel before it stops listening to the old one.
    void setOutputChannel(int index, ZEVODeviceChannel* channel);
    ZEVODeviceChannel* outputChannel(int index) const;
    int numOutputChannels() const;
    // Stops being a source of both channels and returns once the I/O thread
    // has left them; the object may be freed then.
    void detach();

    // 1 level, 0 linear: the pan law of the noise, periodic, swept-sine and
    // LV2 generators.
    void setPanTypes(int panType);
    // The device's rate: the swept sine and the LV2 generator take it when it
    // differs (any inequality, not-a-number too), the noise and periodic
    // generators its period. The chain's owner gives the chain the rate, so
    // that its editors let go of the units it hosts again.
    void setSampleRate(double rate);
    double sampleRate() const { return sampleRate_; }

    void start();
    void stop();
    bool isRunning() const { return running_.load(); }
    // From a stop until the fade-out has ended.
    bool isStopping() const { return stopping_.load(); }
    double masterOutputLevel() const { return level_.load(std::memory_order_relaxed); }

    // Records the next `frames` frames rendered into `sink` (not owned;
    // it must stay until stopRecording() returns). A length of 0 ends at once.
    void startRecording(ZEVOSigGenRecordingSink* sink, std::int64_t frames);
    // Main thread: no block reaches the sink after it returns.
    void stopRecording();
    // A new length; a recording that has it already ends with the next block.
    void setSamplesToRecord(std::int64_t frames) { samplesToRecord_.store(frames); }
    std::int64_t samplesToRecord() const { return samplesToRecord_.load(); }
    std::int64_t samplesRecorded() const { return samplesRecorded_.load(); }
    bool isRecording() const;

    // Main thread, from a timer: applies what the I/O thread flagged. True
    // when a fade-out ended since the last call.
    bool serviceMainThread();
    // Main thread: true once after a recording reached its length.
    bool takeRecordingEnded();

    // Frames rendered since creation; frames asked beyond the render block.
    std::int64_t framesRendered() const { return framesRendered_.load(std::memory_order_relaxed); }
    std::int64_t droppedFrames() const { return droppedFrames_.load(std::memory_order_relaxed); }

    // ZEVODataSource, I/O thread.
    void getData(float* data, ZEVODeviceChannel* channel, int length, int stride) override;
    // Renders the mix with the master ramp ADDED into the zeroed channels,
    // frame i at i * step from each pointer. I/O thread.
    void getOutputSignalBuffer(float* channel1, float* channel2, int numberOfFrames, unsigned step) noexcept;

private:
    struct Routing {
        ZEVODeviceChannel* channels[2] = {nullptr, nullptr};
        int count = 0;
    };
    void publishRouting(const Routing& routing);
    void renderBlock(int frames) noexcept;
    void mix(float* channel1, float* channel2, int frames, unsigned step) noexcept;
    void ramp(float* channel1, float* channel2, int frames, unsigned step) noexcept;

    tsl::LV2World* world_;
    std::unique_ptr<ZEVOMasterOutput> master_;
    std::unique_ptr<ZEVOPeriodicSignal> periodic_;
    std::unique_ptr<ZEVONoiseSignal> noise_;
    std::unique_ptr<ZEVOSweptSine> sweep_;
    std::unique_ptr<ZEVOAUGenerator> auGenerator_;
    std::atomic<ZEVOEffectChain*> chain_ {nullptr};
    double sampleRate_ = 0;
    Routing selected_; // main thread's copy of the published routing

    ZEVOPublishedPointer<Routing> routing_;
    std::atomic<bool> running_ {false};
    std::atomic<bool> stopping_ {false};
    std::atomic<bool> firstRequest_ {true};
    std::atomic<bool> levelReset_ {false};
    std::atomic<double> level_ {0.0};
    std::atomic<bool> fadeOutEnded_ {false};
    std::atomic<std::int64_t> framesRendered_ {0};
    std::atomic<std::int64_t> droppedFrames_ {0};
    struct Recording {
        ZEVOSigGenRecordingSink* sink = nullptr;
    };
    ZEVOPublishedPointer<Recording> recording_;
    std::atomic<std::int64_t> samplesToRecord_ {0};
    std::atomic<std::int64_t> samplesRecorded_ {0};
    std::atomic<bool> recordingEnded_ {false};
    bool endTaken_ = false; // main thread
    void record(int frames) noexcept;

    // I/O thread only: the interleaved render block and the chain's input.
    std::unique_ptr<float[]> block_;
    std::unique_ptr<float[]> mixBlock_;
    int blockFrames_ = 0;
};
