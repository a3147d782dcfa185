#pragma once
// Time-domain analysis channel: the channel a live tool window keeps for each
// device channel it listens to, and the base of the FFT channels.
//
// Delivered blocks are collected into two alternating block buffers (ping
// and pong) of N samples. A completed block, or on slow time bases the block
// still growing, is turned into display coordinates for a trace view: a
// screen is ten divisions, two display units wide (X 0 … 2) and two high
// (Y ±1 around the offset). Each shown block carries peak, RMS, mean and
// variance statistics; a trigger can line the blocks up so that the trigger
// sample sits at half a screen (L / 2) into the block; a capture (copy())
// freezes a copy with its own identifier, which is archived and exported.
//
// Geometry: L (displayBufferLength) = integer part of
// (1 / horizontalScaleFactor / period + 1), the samples of one screen plus
// one; N (dataBufferLength) = 2·L − 2, at least the device I/O buffer size.
//
// Threads: addData() and setTriggerPointIndex() run on the source device's
// worker thread; the setters, capture, archive and export on the main
// thread. dataBufferLock_ (recursive) guards the buffers and counters, and
// the trigger point a trigger hands over; the window callbacks arrive with it
// held. Nothing is allocated on the worker
// thread: the buffers are allocated when N changes and completed blocks are
// swapped, not copied.
//
// Subclasses (the FFT channels) replace the input path and the display
// computations through the virtual operations and keep the fields below.

#include "OVRAElement.h"
#include "ZEVOChannelStatistics.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceLosses.h"
#include "ZEVOInputLossCount.h"
#include "ZVODataChannelCore.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZEVODataChannelClient;
class ZEVODeviceChannel;
class ZEVOInputTrigger;

namespace tsl {
template <class Owner> class FieldTable;
}

class ZEVODataChannel : public OVRAElement, public ZVODataChannelCore, public ZEVODataDestinationList {
public:
    using Clock = std::chrono::system_clock;

    // Channel units per division, index 0 … 27: 1, 2, 5 × 10^-6 … 500, 1000.
    static const std::array<double, 28> verticalScaleFactors;
    // Seconds per division, index 0 … 13: 0.0001 … 2.
    static const std::array<double, 14> horizontalScaleFactors;

    enum AutoScaleMode : std::uint32_t {
        AutoScaleOff = 0,
        AutoScaleFollow = 1,
        AutoScaleIncrease = 2,
        AutoScaleDecrease = 3
    };

    // A stand-alone channel: no window, index 0.
    ZEVODataChannel();
    // A channel owned by a tool window (not owned here; it owns the channel).
    ZEVODataChannel(ZEVODataChannelClient* viewController, std::uint32_t index);
    // An empty channel for the unarchiver.
    explicit ZEVODataChannel(tsl::DecodeTag);
    // Leaves its trigger's destination list.
    ~ZEVODataChannel() override;

    // ---- binding --------------------------------------------------------
    ZEVODataChannelClient* viewController() const { return viewController_; }
    std::uint32_t channelIndex() const { return channelIndex_; }
    void setChannelIndex(std::uint32_t index) { channelIndex_ = index; }
    // Not owned.
    ZEVODeviceChannel* sourceChannel() const override { return sourceChannel_; }
    // Binding a new source starts the count of its input losses afresh.
    void setSourceChannel(ZEVODeviceChannel* channel) override;
    // What the source's device lost since this channel was bound to it; a
    // capture keeps what its channel had lost when it was taken. Main thread.
    virtual ZEVODeviceLosses inputLosses() const;
    // Copies buffer size, sensitivities, rate, units and device identity from
    // the source; nothing without one.
    void synchronizeWithSourceChannel() override;

    // ---- ZVODataChannelCore -------------------------------------------
    double channelPeriod() const override { return channelPeriod_; }
    double channelSampleRate() const override { return channelSampleRate_; }
    void destroy() override;
    void destroyCapturedData() override;
    bool isLive() const override { return isLive_; }
    void setIsLive(bool live) { isLive_ = live; }
    std::string label() const override { return label_; }
    void setLabel(const std::string& label) override;
    bool writeDataToFile(const std::string& path) override;

    // The label is the scripting name.
    std::string name() const override { return label_; }
    void setName(const std::string& name) override { setLabel(name); }

    // ---- labels and device identity -------------------------------------
    // Setters keep a copy and do nothing for an equal string. An empty device
    // identifier stands for an absent one.
    // The unit values are shown and exported in: a stored "Default" stands
    // for the device's own unit.
    std::string channelUnitLabel() const;
    void setChannelUnitLabel(const std::string& label);
    const std::string& deviceUnitLabel() const { return deviceUnitLabel_; }
    void setDeviceUnitLabel(const std::string& label);
    const std::string& deviceName() const { return deviceName_; }
    void setDeviceName(const std::string& name);
    const std::string& deviceUID() const { return deviceUID_; }
    void setDeviceUID(const std::string& uid);
    // Empty on live channels.
    const std::string& captureDate() const { return captureDate_; }
    const std::string& captureTime() const { return captureTime_; }

    // ---- geometry -------------------------------------------------------
    // When the rate differs: stores it and sets the period 1 / rate. A rate
    // that is not positive gives period 0 and an empty screen (L = 0).
    virtual void setChannelSampleRate(double rate);
    // When the period differs: stores it and rebuilds L, N and the X values.
    virtual void setChannelPeriod(double period);
    // Under the buffer lock: N = max(length, minDataBufferLength), fresh
    // zeroed buffers, ping current, peaks reset, not full, then the display
    // offset and resetCurrentBuffer(). An L beyond N is cut to N (the next
    // change of rate or time base rebuilds it). When the buffers cannot be
    // allocated N becomes 0 and the channel drops its input.
    virtual void setDataBufferLength(std::uint32_t length);
    std::uint32_t dataBufferLength() const { return dataBufferLength_; }
    void setMinDataBufferLength(std::uint32_t length) { minDataBufferLength_ = length; }
    std::uint32_t minDataBufferLength() const { return minDataBufferLength_; }
    // Empties the block being filled and its display counts, restarts the
    // block count and clears isReadyForDisplay.
    void resetCurrentBuffer() override;

    void setChannelSensitivity(double sensitivity) { channelSensitivity_ = sensitivity; }
    double channelSensitivity() const { return channelSensitivity_; }
    void setTransducerSensitivity(double sensitivity) { transducerSensitivity_ = sensitivity; }
    double transducerSensitivity() const { return transducerSensitivity_; }

    // ---- samples (worker thread) ----------------------------------------
    // Appends one delivered block of length samples at data, data + stride,
    // … A frozen channel only counts the block. Of a block longer than
    // 2·N − c the excess is dropped.
    void addData(const float* data, int length, int stride) override;
    // From the trigger: a trigger point at sample pointIndex of the block the
    // trigger counted as inputBufferIndex (0 … 9). When this channel has not
    // yet appended that block it aligns on the next append, else at once.
    virtual void setTriggerPointIndex(std::uint32_t pointIndex, std::uint32_t inputBufferIndex);

    // ---- display --------------------------------------------------------
    const float* displayXData() const { return displayXBuffer_.data(); }
    // Y values from displayBufferOffset on; at least displayBufferLength
    // values follow it whenever N >= L.
    // (Virtual, with displayBufferLength(): the spectrum channels show
    // another number of points than the screen they store.)
    virtual const float* displayYData() const { return displayYBuffer_.data() + displayBufferOffset_; }
    virtual std::int32_t displayBufferLength() const { return displayBufferLength_; }
    void setDisplayBufferLength(std::int32_t length) { displayBufferLength_ = length; }
    std::uint32_t displayBufferOffset() const { return displayBufferOffset_; }
    std::int32_t samplesToAppendToPlot() const { return samplesToAppendToPlot_; }
    bool partialPlot() const { return partialPlot_; }
    bool isReadyForDisplay() const { return isReadyForDisplay_; }
    void setIsReadyForDisplay(bool ready) { isReadyForDisplay_ = ready; }
    // The number of Y values from displayYData() the view may draw, at most L.
    std::int32_t availableBufferLength() const;
    virtual void updateDisplayXBuffer();
    virtual void updateDisplayYBuffer();
    // Time of point index in seconds (index · period); 0 beyond N.
    virtual float xDataValueAtIndex(std::int32_t index) const;
    // The calibrated value shown at screen point index; 0 beyond the values
    // the window was last told about.
    virtual float yDataValueAtIndex(std::int32_t index) const;
    // The values yDataValueAtIndex() gives for 0 … availableBufferLength() − 1,
    // read under one hold of the data-buffer lock, so that a running channel
    // gives one block, not pieces of successive ones.
    virtual std::vector<float> yDataValues() const;

    const float* pingDataBuffer() const { return pingDataBuffer_.data(); }
    const float* pongDataBuffer() const { return pongDataBuffer_.data(); }
    bool currentBufferIsPing() const { return currentBufferIsPing_; }
    // Under the buffer lock: another thread may ask while the worker appends.
    bool fullBuffer() const
    {
        std::lock_guard lock(dataBufferLock_);
        return fullBuffer_;
    }
    std::int32_t numberOfSamplesInCurrentBuffer() const { return numberOfSamplesInCurrentBuffer_; }
    std::int32_t numberOfSamplesInDisplayBuffer() const { return numberOfSamplesInDisplayBuffer_; }
    std::int32_t lastNumberOfSamplesInDisplayBuffer() const { return lastNumberOfSamplesInDisplayBuffer_; }
    std::uint32_t bufferOverlapLength() const { return bufferOverlapLength_; }
    std::uint32_t inputBufferIndex() const { return inputBufferIndex_; }
    std::uint32_t lastBufferLength() const { return lastBufferLength_; }

    bool channelIsRunning() const { return channelIsRunning_.load(std::memory_order_relaxed); }
    bool freezeDisplay() const override { return !channelIsRunning(); }
    void setFreezeDisplay(bool freeze) { channelIsRunning_.store(!freeze, std::memory_order_relaxed); }
    bool drawChannel() const { return drawChannel_; }
    void setDrawChannel(bool draw) { drawChannel_ = draw; }

    // ---- trigger --------------------------------------------------------
    // Not owned: the window owns its triggers, and a trigger clears this
    // reference when it goes away.
    ZEVOInputTrigger* trigger() const { return trigger_; }
    void setTrigger(ZEVOInputTrigger* trigger) { trigger_ = trigger; }
    bool triggered() const { return triggered_; }
    std::int64_t triggerIndex() const { return triggerIndex_; }
    void setTriggerIndex(std::int64_t row) { triggerIndex_ = row; }
    // Where the last trigger point was taken; -1 none.
    std::int32_t triggerPointIndex() const { return triggerPointIndex_[0]; }
    // Armed for the next trigger point (no point taken for this block).
    bool triggerArmed() const { return triggerPointIndex_[1] < 0; }

    // ---- scales (main thread; the FFT channels give their own scales) ---
    // Index 0 … 27 (larger values take 27); factor = 0.2 / step.
    virtual void setVerticalScaleSelection(std::uint64_t selection);
    std::uint64_t verticalScaleSelection() const { return verticalScaleSelection_; }
    double verticalScaleFactor() const { return verticalScaleFactor_; }
    // The control's value −1 … +1; stored as x − 1 (x >= 0) or x + 1.
    virtual void setVerticalOffset(double offset);
    virtual double verticalOffset() const;
    // The offset in display units, as used in the Y values.
    double storedVerticalOffset() const { return verticalOffset_; }
    // The offset in channel units.
    virtual double verticalOffsetForText() const { return verticalOffset_ / verticalScaleFactor_; }
    virtual void setVerticalOffsetFromText(double value);
    // Stores the mode and, unless 0, rescales at once.
    virtual void setAutoScale(std::uint32_t mode);
    std::uint32_t autoScale() const { return autoScale_; }
    // Index 0 … 13 (larger values take 13); factor = 0.1 / step.
    virtual void setHorizontalScaleSelection(std::uint32_t selection);
    std::uint32_t horizontalScaleSelection() const { return horizontalScaleSelection_; }
    double horizontalScaleFactor() const { return horizontalScaleFactor_; }
    // The time of one screen, raised to the source device's I/O buffer
    // duration when a source is set.
    virtual void setDisplayUpdateTime(double seconds);
    double displayUpdateTime() const { return displayUpdateTime_; }
    // The control's value −1 … +1, stored as for the vertical offset.
    virtual void setHorizontalOffset(double offset);
    virtual double horizontalOffset() const;
    double storedHorizontalOffset() const { return horizontalOffset_; }
    // Seconds of the display start relative to the trigger position.
    double horizontalOffsetForText() const;
    void setHorizontalOffsetFromText(double seconds);
    // Moves the screen to the stored horizontal offset and corrects the count
    // of points a growing plot may show.
    virtual void updateDisplayBufferOffset();
    // Picks the smallest vertical step whose five divisions exceed the peak,
    // as the autoscale mode allows; tells the window when the scale changed.
    virtual void autoSetVerticalScale();

    // ---- statistics (calibrated, of the block shown) --------------------
    float positivePeakLevel() const { return positivePeakLevel_; }
    // False while the block shown holds no sample: the peak levels are then
    // the extremes' reset values, no value (statistics() answers 0).
    bool peakLevelsKnown() const { return peakLevelsKnown_; }
    float negativePeakLevel() const { return negativePeakLevel_; }
    float peakLevel() const;
    float peakToPeakLevel() const { return positivePeakLevel_ - negativePeakLevel_; }
    float rmsLevel() const { return rmsValue_; }
    float crestFactor() const;
    float mean() const { return mean_; }
    float variance() const { return variance_; }
    float standardDeviation() const { return standardDeviation_; }
    // 20·log10(value / dBReference); the variance 10·log10(v / ref²); the
    // crest factor 20·log10(crest).
    float positivePeakLeveldB() const;
    float negativePeakLeveldB() const;
    float rmsLeveldB() const;
    float peakToPeakLeveldB() const;
    float meandB() const;
    float standardDeviationdB() const;
    float variancedB() const;
    float crestFactordB() const;
    float dBReference() const { return dBReference_; }
    void setDBReference(float reference) { dBReference_ = reference; }
    // All of the above as one set, copied under the lock the block's
    // statistics are written under: for readers on another thread.
    virtual ZEVOChannelStatistics statistics() const;

    // Single-precision sums over n raw samples, scaled by the sensitivity.
    void computeRMSLevel(const float* data, std::uint32_t n);
    float meanOfData(const float* data, std::uint32_t n) const;
    void computeMean(const float* data, std::uint32_t n);
    // Σ (x · sensitivity − mean)² / (n − 1), with the stored mean; 0 for n < 2.
    float varianceOfData(const float* data, std::uint32_t n) const;
    void computeVariance(const float* data, std::uint32_t n);
    static float computeMAX(const float* data, std::uint32_t n);

    // ---- capture --------------------------------------------------------
    // A frozen copy of this channel made now: same window, index, source and
    // container, a new unique identifier, the capture date and time, and for
    // a live channel the label "<label> <time>".
    std::unique_ptr<ZEVODataChannel> copy() const { return copyAt(Clock::now()); }
    std::unique_ptr<ZVODataChannelCore> captureCopy() const override { return copy(); }
    bool hasCompleteData() const override;
    std::unique_ptr<ZEVODataChannel> copyAt(Clock::time_point when) const;

    // ---- routed destinations (kept, never fed) --------------------------
    void addDataDestination(ZEVODataDestination* destination) override;
    void removeDataDestination(ZEVODataDestination* destination) override;
    bool hasDestination() const { return !dataDestinations_.empty(); }
    std::uint32_t numDestinations() const { return static_cast<std::uint32_t>(dataDestinations_.size()); }
    // nullptr at or beyond the end.
    ZEVODataDestination* destinationAtIndex(std::uint32_t index) const;

    // ---- archive --------------------------------------------------------
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    // Throws tsl::ArchiveError for a stored block that does not match the
    // stored lengths. The owner rebuilds the display afterwards
    // (updateDisplayXBuffer(), updateDisplayYBuffer()).
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    // The archived settings: the names and device identity written before
    // the window's reference, and the rest, written under the channel's lock.
    static const tsl::FieldTable<ZEVODataChannel>& labelFields();
    static const tsl::FieldTable<ZEVODataChannel>& stateFields();

protected:
    // The calibrated levels of a block's raw extremes; extremes still at
    // their reset values (maximum below minimum) are no value.
    void setPeakLevels(float maximum, float minimum)
    {
        peakLevelsKnown_ = maximum >= minimum;
        positivePeakLevel_ = static_cast<float>(channelSensitivity_ * maximum);
        negativePeakLevel_ = static_cast<float>(channelSensitivity_ * minimum);
    }
    // Under the buffer lock, where new buffers replace the completed blocks.
    void emptyCompletedBlocks()
    {
        awaitingCompleteBlock_ = awaitingCompleteBlock_ || fullBuffer_;
        fullBuffer_ = false;
    }
    // The empty channel of the same class that copyAt() fills: subclasses
    // answer their own class, made with this window and index.
    virtual std::unique_ptr<ZEVODataChannel> makeChannelOfSameClass() const;
    // Copies this channel's state into a channel made by
    // makeChannelOfSameClass(); subclasses call this first, then add theirs.
    virtual void copyStateInto(ZEVODataChannel& copy, Clock::time_point when) const;
    // Writes the completed block (the one not being filled) under its ping
    // or pong key; called with the buffer lock held. A channel that moves
    // its completed blocks elsewhere writes the one it holds.
    virtual void encodeCompletedBlock(tsl::KeyedArchiver& archiver) const;
    // The block's length of samples, under the key of the buffer not being filled.
    void encodeAsCompletedBlock(tsl::KeyedArchiver& archiver, const float* samples) const;
    // The statistics without a lock, for statistics() under its lock.
    ZEVOChannelStatistics statisticsUnlocked() const;

    // Display values from..to of the block shown (the growing block on a
    // partial plot), with its statistics when the block is complete.
    void updateSamplesToAppend(std::int32_t from, std::int32_t to, bool tellViewToDraw);
    // The channel is waiting for a normal-mode trigger point.
    bool isWaitingForTrigger() const;
    void advanceBlockCount();
    // Index of the peak element of the buffer being filled: 1 ping, 0 pong.
    int currentPeakElement() const { return currentBufferIsPing_ ? 1 : 0; }
    float* currentBuffer() { return currentBufferIsPing_ ? pingDataBuffer_.data() : pongDataBuffer_.data(); }
    float* otherBuffer() { return currentBufferIsPing_ ? pongDataBuffer_.data() : pingDataBuffer_.data(); }
    void resetPeaks(int element);
    void resetAllPeaks();
    // The largest display offset that leaves L values of the Y array after it.
    std::uint32_t maximumDisplayBufferOffset() const;
    // Stores a new display offset and corrects the growing plot's counts.
    void moveDisplayBufferOffset(std::uint32_t offset);
    // L and N from the horizontal step and the period, then the X values.
    void rebuildGeometry();
    // The time of each of the N points in display units (two per screen).
    void fillDisplayXValues();
    // Trigger alignment inside an append (block not yet appended).
    void alignBlockOnTrigger(const float*& data, std::int64_t& length, int stride);
    // Trigger alignment of a block appended already.
    void realignOnTrigger(std::uint32_t pointIndex);
    void tellViewDataIsReady();
    void tellViewInstrumentChanged();
    // The stored block and the positions within it; throws ArchiveError when
    // the lengths do not describe the block.
    void decodeBlock(const tsl::KeyedUnarchiver& unarchiver);

    mutable std::recursive_mutex dataBufferLock_;
    ZEVOInputLossCount inputLosses_;
    // Not taken here; the FFT channel holds it around its whole input path.
    std::recursive_mutex workerThreadLock_;

    std::string label_ = " ";
    std::string channelUnitLabel_;
    std::string deviceUnitLabel_;
    std::string deviceName_;
    std::string deviceUID_;
    bool isLive_ = true;
    std::string captureDate_;
    std::string captureTime_;
    // Set by the worker's analysis, read by the window on the main thread.
    std::atomic<bool> isReadyForDisplay_ {false};
    ZEVODataChannelClient* viewController_ = nullptr;
    ZEVODeviceChannel* sourceChannel_ = nullptr;

    std::vector<float> pingDataBuffer_;
    std::vector<float> pongDataBuffer_;
    std::vector<float> displayXBuffer_;
    std::vector<float> displayYBuffer_;
    std::uint32_t dataBufferLength_ = 0;
    std::uint32_t minDataBufferLength_ = 0;
    std::int32_t displayBufferLength_ = 0;
    std::int32_t availableBufferLength_ = 0;
    std::int32_t availableOffsetBufferLength_ = 0;
    std::int32_t availableAtLastUpdate_ = 0;
    std::int32_t samplesToAppendToPlot_ = 0;
    bool partialPlot_ = false;
    std::uint32_t displayBufferOffset_ = 0;
    std::uint32_t bufferOverlapLength_ = 0;
    std::int32_t numberOfSamplesInCurrentBuffer_ = 0;
    std::int32_t numberOfSamplesInDisplayBuffer_ = 0;
    std::int32_t lastNumberOfSamplesInDisplayBuffer_ = 0;
    bool currentBufferIsPing_ = true;
    bool fullBuffer_ = false;
    // The completed blocks were emptied since the last one (see
    // hasCompleteData); under dataBufferLock_.
    bool awaitingCompleteBlock_ = false;
    std::atomic<bool> channelIsRunning_ {true};
    bool drawChannel_ = true;
    ZEVOInputTrigger* trigger_ = nullptr;
    std::uint32_t channelIndex_ = 0;
    double displayUpdateTime_ = 0.05;
    double channelSampleRate_ = 0.0;
    double channelPeriod_ = 0.0;
    double channelSensitivity_ = 1.0;
    double transducerSensitivity_ = 1.0;
    // Element 1 belongs to the ping buffer, element 0 to the pong buffer.
    float peakValuePos_[2] = {-100.0f, -100.0f};
    float peakValueNeg_[2] = {100.0f, 100.0f};
    bool peakReset_ = true;
    bool peakLevelsKnown_ = false;
    float positivePeakLevel_ = 0.0f;
    float negativePeakLevel_ = 0.0f;
    float rmsValue_ = 0.0f;
    float squareSum_ = 0.0f;
    float linearSum_ = 0.0f;
    float mean_ = 0.0f;
    float standardDeviation_ = 0.0f;
    float variance_ = 0.0f;
    std::uint32_t autoScale_ = AutoScaleIncrease;
    std::uint64_t verticalScaleSelection_ = 0;
    double verticalScaleFactor_ = 0.2 / 0.000001;
    double verticalOffset_ = 0.0;
    std::uint32_t horizontalScaleSelection_ = 5;
    double horizontalScaleFactor_ = 20.0;
    double horizontalOffset_ = 0.0;
    bool adjustPointersForTriggerIndex_ = false;
    bool triggered_ = false;
    std::uint32_t inputBufferIndex_ = 0;
    std::uint32_t lastBufferLength_ = 0;
    std::int64_t triggerIndex_ = -1;
    // [0]: sample index where the point was found; [1]: −1 while armed.
    std::int32_t triggerPointIndex_[2] = {-1, -1};
    float dBReference_ = 1.0f;
    std::vector<ZEVODataDestination*> dataDestinations_;
};
