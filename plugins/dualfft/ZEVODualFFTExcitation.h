#pragma once
// The dual-channel analyzer's excitation output: the data source of the one
// output channel the window drives. Each I/O callback writes as many samples
// of the chosen generator as the measurement still needs, then zeros, and
// tells the input side when the pre-sent blocks are through.
//
// Threads: getData() runs on the output device's I/O thread and neither
// allocates, locks nor logs. The main thread sets the type, lengths and
// output choice and starts and stops a measurement; the input side reads
// readyForInput() and readyInputSampleIndex() on the device's worker thread.
// Every shared field is an atomic; the generators guard their own periods.

#include "ZEVODataProtocols.h"

#include <atomic>
#include <cstdint>

class ZEVONoiseSignal;
class ZEVOSweptSine;

class ZEVODualFFTExcitation final : public ZEVODataSource {
public:
    ZEVODualFFTExcitation() = default;
    ZEVODualFFTExcitation(const ZEVODualFFTExcitation&) = delete;
    ZEVODualFFTExcitation& operator=(const ZEVODualFFTExcitation&) = delete;

    // Main thread: the generators played (owned by the window).
    void setGenerators(ZEVOSweptSine* sweep, ZEVONoiseSignal* noise);
    // 0 sweep, 1 pseudo-random, 2 MLS (the noise generator for both).
    void setTypeRow(std::int32_t row) { typeRow_.store(row, std::memory_order_relaxed); }
    std::int32_t typeRow() const { return typeRow_.load(std::memory_order_relaxed); }
    // Whether an output channel is chosen; none makes the input ready.
    void setOutputSelected(bool selected);
    bool outputSelected() const { return outputSelected_.load(std::memory_order_relaxed); }
    // Samples sent before input is taken.
    void setPresendLength(std::int64_t samples) { presendLength_.store(samples, std::memory_order_relaxed); }
    std::int64_t presendLength() const { return presendLength_.load(std::memory_order_relaxed); }
    // Samples of one measurement; -1 without end.
    void setSampleLength(std::int64_t samples) { sampleLength_.store(samples, std::memory_order_relaxed); }
    std::int64_t sampleLength() const { return sampleLength_.load(std::memory_order_relaxed); }

    // A measurement starts: the count restarts and the input waits for the
    // pre-sends unless no output is chosen. Stopping silences the output.
    void start();
    void stop();
    bool running() const { return running_.load(std::memory_order_acquire); }

    std::int64_t sampleCount() const { return sampleCount_.load(std::memory_order_acquire); }
    bool readyForInput() const { return readyForInput_.load(std::memory_order_acquire); }
    // Samples the input side drops from the start of its next block.
    std::int64_t readyInputSampleIndex() const { return readyInputSampleIndex_.load(std::memory_order_acquire); }

    // I/O thread.
    void getData(float* data, ZEVODeviceChannel* channel, int length, int stride) override;

private:
    std::atomic<ZEVOSweptSine*> sweep_ {nullptr};
    std::atomic<ZEVONoiseSignal*> noise_ {nullptr};
    std::atomic<std::int32_t> typeRow_ {0};
    std::atomic<bool> outputSelected_ {false};
    std::atomic<bool> running_ {false};
    std::atomic<std::int64_t> presendLength_ {0};
    std::atomic<std::int64_t> sampleLength_ {-1};
    std::atomic<std::int64_t> sampleCount_ {0};
    std::atomic<bool> readyForInput_ {false};
    std::atomic<std::int64_t> readyInputSampleIndex_ {0};
};
