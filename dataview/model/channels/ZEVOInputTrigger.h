#pragma once
// Finds where the signal of one device channel crosses a threshold with a
// chosen slope, and tells its data channels where in the delivered block
// that point lies, so that they line their blocks up on it.
//
// A tool window owns one trigger per trigger row, shows it every block of
// its device channel before the block reaches the data channels, and counts
// the blocks in step with them (modulo 10): equal counts tell a channel that
// the block with the trigger point has not reached it yet.
//
// Modes as the channels see them: free run (channels run freely; an accepted
// trigger point aligns the block being filled), normal (with scanning on,
// channels wait for a trigger point and show nothing meanwhile), single shot
// (the first triggered block is shown, then each channel stops).
//
// Threads: scanning runs on the device's worker thread; the settings are
// changed on the main thread and may be read by the scan at any time. The
// destination list is changed only while the tool is stopped. No lock.

#include "OVRAElement.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ZEVODataChannel;
class ZEVODeviceChannel;

class ZEVOInputTrigger : public OVRAElement {
public:
    enum Mode : std::uint64_t { FreeRun = 0, Normal = 1, SingleShot = 2 };
    enum Slope : std::uint64_t { Rising = 0, Falling = 1 };

    // Free run, rising slope, threshold 0, scanning off, channels accepting
    // trigger points, no device channel.
    ZEVOInputTrigger();
    explicit ZEVOInputTrigger(tsl::DecodeTag);
    // Clears the trigger of every destination that still names this one.
    ~ZEVOInputTrigger() override;

    // Scans one delivered block; the first sample at or beyond the threshold
    // (rising: the one before lay below it; falling: above it) is the trigger
    // point, sent to every destination with this trigger's block count.
    // Sample 0 is never a trigger point. The block count advances in every
    // case.
    void findTriggerPointInData(const float* data, int length, int stride);

    // Normal mode with scanning on and channels accepting points.
    bool normalModeTriggering() const;

    // In channel units: the stored full-scale threshold times the device
    // channel's sensitivityRelative2FS(); 0 without a device channel (or
    // with a zero factor, when 0 is stored).
    double triggerThreshold() const;
    void setTriggerThreshold(double threshold);
    // In full-scale sample units, as scanned and archived.
    double rawTriggerThreshold() const { return triggerThreshold_.load(std::memory_order_relaxed); }

    // The data channels this trigger aligns; not owned. A destination must be
    // removed before it is freed (a channel does so for its own trigger()).
    void addTriggerDestination(ZEVODataChannel* channel);
    void removeTriggerDestination(ZEVODataChannel* channel);
    void removeTriggerDestinations();
    const std::vector<ZEVODataChannel*>& triggeringDestinations() const { return triggeringDestinations_; }

    // Not owned; not archived.
    ZEVODeviceChannel* deviceChannel() const { return deviceChannel_; }
    void setDeviceChannel(ZEVODeviceChannel* channel) { deviceChannel_ = channel; }
    bool triggerAllChannels() const { return triggerAllChannels_.load(std::memory_order_relaxed); }
    void setTriggerAllChannels(bool on) { triggerAllChannels_.store(on, std::memory_order_relaxed); }
    bool triggerTheData() const { return triggerTheData_.load(std::memory_order_relaxed); }
    void setTriggerTheData(bool on) { triggerTheData_.store(on, std::memory_order_relaxed); }
    // Blocks scanned, modulo 10.
    std::uint64_t inputBufferIndex() const { return inputBufferIndex_; }
    void setInputBufferIndex(std::uint64_t index) { inputBufferIndex_ = index % 10; }
    std::uint64_t triggerSourceIdx() const { return triggerSourceIdx_; }
    void setTriggerSourceIdx(std::uint64_t row) { triggerSourceIdx_ = row; }
    std::uint64_t triggerModeIdx() const { return triggerModeIdx_.load(std::memory_order_relaxed); }
    void setTriggerModeIdx(std::uint64_t mode) { triggerModeIdx_.store(mode, std::memory_order_relaxed); }
    // Another value than Rising or Falling finds no trigger point.
    std::uint64_t triggerSlope() const { return triggerSlope_.load(std::memory_order_relaxed); }
    void setTriggerSlope(std::uint64_t slope) { triggerSlope_.store(slope, std::memory_order_relaxed); }
    // Of the last scanned block; -1 none.
    std::int64_t triggerPointIndex() const { return triggerPointIndex_; }

    // Where a trigger point found at input sample pointIndex lands in the
    // same block after decimation by factor, when the decimator keeps input
    // samples phase, phase + factor, …: the index of the first kept sample at
    // or after the point, at most decimatedLength (never past the block).
    static std::uint32_t decimatedPointIndex(std::uint32_t pointIndex, std::uint32_t factor, std::uint32_t phase,
                                             std::uint32_t decimatedLength);

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

private:
    std::vector<ZEVODataChannel*> triggeringDestinations_;
    ZEVODeviceChannel* deviceChannel_ = nullptr;
    std::atomic<bool> triggerAllChannels_ {false};
    std::atomic<bool> triggerTheData_ {true};
    std::uint64_t inputBufferIndex_ = 0;
    std::uint64_t triggerSourceIdx_ = 0;
    std::atomic<std::uint64_t> triggerModeIdx_ {FreeRun};
    std::atomic<double> triggerThreshold_ {0.0};
    std::atomic<std::uint64_t> triggerSlope_ {Rising};
    std::int64_t triggerPointIndex_ = -1;
};
