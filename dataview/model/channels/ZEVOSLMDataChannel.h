#pragma once
// Sound level channel: turns the samples of one device input channel into
// the readings of a sound level meter. Each block is frequency-weighted
// (flat, A or C) and analysed at once: the time-weighted level Lp (Fast,
// Slow or Impulse), its maximum Lmax, the peak level Lpeak, the equivalent
// continuous level Leq, the elapsed measuring time, a 0.1 dB histogram of Lp
// with the level exceeded for a chosen share of the time (Lx), and two clip
// flags. Whenever more than 0.1 s of input has not been reported, the window
// is told (updateDisplay). Levels are dB re dBReference(): (20 µPa)² for a
// channel in "Pa", else 1.
//
// Lp, Lmax and the histogram advance once per analysis piece: a block is cut
// into pieces of at most fs/16 samples, so a meter fed long blocks still
// reads 16 levels a second.
//
// It is the live channel of the sound level meter, created with its window;
// the octave-band channel and the dosimeter channel derive from it and
// replace analyseCurrentBlock(). A capture (copy()) is a frozen copy that
// keeps the readings and the histogram; it is archived and exported.
//
// Threads: addData() and the analysis run on the device's worker thread;
// setters, capture, archive and export on the main thread. dataBufferLock
// (not recursive) guards the buffers, the analysis state and the readings;
// every public operation takes it itself, so none may be called while it is
// held, and the window is told after it is released. The sample entry and
// the analysis run under one hold of the lock, so a new buffer size never
// meets a running entry.
//
// The setters that the octave-band channel forwards to its band channels
// are virtual, and so are reset(), the analysis and the capture. C++ runs
// only this class's reset() from its constructors: a subclass with its own
// reset() calls it from its constructor.

#include "OVRAElement.h"
#include "ZEVOChannelExportWriter.h"
#include "ZEVOFrequencyWeightingFilter.h"
#include "ZEVOInputLossCount.h"
#include "ZEVOLevelHistogram.h"
#include "ZEVOTimeWeighting.h"
#include "ZVODataChannelCore.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZEVODeviceChannel;
class ZEVOLevelChannelClient;
class ZEVONumberUnitFormatter;

namespace tsl {
class ScriptCommand;
template <class Owner> class FieldTable;
}

class ZEVOSLMDataChannel : public OVRAElement, public ZVODataChannelCore {
public:
    enum : uint32_t { Flat = 0, AWeighting = 1, CWeighting = 2 };
    enum : uint32_t { Fast = 0, Slow = 1, Impulse = 2 };

    static constexpr double resetLevel = -200.0;
    // A sample of this magnitude, following one that also had it, clips.
    static constexpr double clipThreshold = 0.99998;
    static constexpr double pascalReference = 2e-5 * 2e-5;
    // Peaks when no sample has been seen since they were cleared.
    static constexpr double clearedPeakPos = -100000.0;
    static constexpr double clearedPeakNeg = 100000.0;

    // Script enumerators.
    static constexpr uint32_t kFrequencyWeightingFlat = 0x46725746; // 'FrWF'
    static constexpr uint32_t kFrequencyWeightingA = 0x46725741; // 'FrWA'
    static constexpr uint32_t kFrequencyWeightingC = 0x46725743; // 'FrWC'
    static constexpr uint32_t kTimeWeightFast = 0x546d5746; // 'TmWF'
    static constexpr uint32_t kTimeWeightSlow = 0x546d5753; // 'TmWS'
    static constexpr uint32_t kTimeWeightImpulse = 0x546d5749; // 'TmWI'

    // One consistent set of readings, taken under the lock.
    struct Readings {
        double soundLevel;
        double soundLevelMax;
        double soundLevelPeak;
        double equivalentSoundLevel;
        double percentileExceededSoundLevel;
        int64_t percentileValue;
        double elapsedTime;
        bool dataClipped;
        bool dataClippedSinceReset;
        bool dataAvailable;
    };

    // A live channel without a window: Fast, flat, reference (20 µPa)².
    ZEVOSLMDataChannel();
    // The same, reporting to its window (which owns the channel).
    explicit ZEVOSLMDataChannel(ZEVOLevelChannelClient* viewController);
    // An empty channel for the unarchiver.
    explicit ZEVOSLMDataChannel(tsl::DecodeTag);
    ~ZEVOSLMDataChannel() override;
    ZEVOSLMDataChannel(const ZEVOSLMDataChannel&) = delete;
    ZEVOSLMDataChannel& operator=(const ZEVOSLMDataChannel&) = delete;

    // The capture: a frozen copy (not live) with the same window, name and
    // container and a new unique identifier, dated now; the label of a live
    // channel gets the capture time appended.
    virtual std::unique_ptr<ZEVOSLMDataChannel> copy() const;
    std::unique_ptr<ZVODataChannelCore> captureCopy() const override { return copy(); }

    // ZVODataChannelCore.
    double channelPeriod() const override;
    double channelSampleRate() const override;
    // Nothing to release in this class.
    void destroy() override;
    void destroyCapturedData() override;
    bool isLive() const override { return isLive_; }
    std::string label() const override;
    void setLabel(const std::string& label) override;
    // By the extension: exactly "mat" gives writeDataToMatFile, anything
    // else writeDataToTextFile.
    bool writeDataToFile(const std::string& path) override;
    // Through the installed ZEVOChannelExportWriter; false without one.
    virtual bool writeDataToMatFile(const std::string& path);
    virtual bool writeDataToTextFile(const std::string& path);

    // The element's name is the label.
    std::string name() const override { return label(); }
    void setName(const std::string& name) override { setLabel(name); }
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    // The archived settings, in the order of the archive; the histogram, the
    // block length and the readings are written by hand.
    static const tsl::FieldTable<ZEVOSLMDataChannel>& slmFields();

    ZEVOLevelChannelClient* viewController() const { return viewController_; }

    // Configuration (main thread).
    ZEVODeviceChannel* sourceChannel() const override { return sourceChannel_; }
    // Not owned, not archived, not copied into a capture; binding a new
    // source starts the count of its input losses afresh.
    void setSourceChannel(ZEVODeviceChannel* channel) override;
    // What the source's device lost since this channel was bound to it; a
    // capture keeps what its channel had lost when it was taken.
    ZEVODeviceLosses inputLosses() const { return inputLosses_.since(sourceChannel_); }
    // Takes buffer size, sensitivities, rate, label, units, device name and
    // identifier from the source channel; nothing without one.
    void synchronizeWithSourceChannel() override;
    // New buffers of that many samples, cleared peaks, then reset().
    virtual void setDataBufferLength(uint32_t length);
    uint32_t inDataBufferLength() const;
    // Also the period 1/fs and the analysis piece length fs/16. A rate that
    // is not positive and finite gives rate, period and piece length 0.
    virtual void setChannelSampleRate(double rate);
    // Also re-applies the time weighting; not positive or finite gives 0.
    void setChannelPeriod(double period);
    // A stored "Default" answers the device's own unit.
    std::string channelUnitLabel() const;
    // Empty is ignored; "Pa" sets the reference to (20 µPa)², any other 1.
    virtual void setChannelUnitLabel(const std::string& label);
    double dBReference() const;
    void setDBReference(double reference);
    double channelSensitivity() const;
    virtual void setChannelSensitivity(double sensitivity);
    double transducerSensitivity() const { return transducerSensitivity_; }
    virtual void setTransducerSensitivity(double sensitivity) { transducerSensitivity_ = sensitivity; }
    double sensitivity() const { return transducerSensitivity_; }
    void setSensitivity(double sensitivity) { setTransducerSensitivity(sensitivity); }
    uint32_t deviceUnits() const { return deviceUnits_; }
    virtual void setChannelDeviceUnits(uint32_t units) { deviceUnits_ = units; }
    // Empty strings are ignored by the string setters; empty means absent.
    const std::string& deviceUnitLabel() const { return deviceUnitLabel_; }
    virtual void setDeviceUnitLabel(const std::string& label);
    const std::string& deviceName() const { return deviceName_; }
    virtual void setDeviceName(const std::string& name);
    const std::string& deviceUID() const { return deviceUID_; }
    virtual void setDeviceUID(const std::string& uid);
    const std::string& captureDate() const { return captureDate_; }
    const std::string& captureTime() const { return captureTime_; }

    // 0 flat, 1 A, 2 C; other values are refused (false). Clears the
    // weighting filter's state.
    bool setFrequencyWeightingSelection(uint32_t selection);
    uint32_t frequencyWeightingSelection() const;
    // 1 … 6; any other value leaves the samples unweighted (never weighted
    // with another rate's tables). Clears the weighting filter's state.
    virtual void setValidSampleRateSelection(uint32_t selection);
    uint32_t validSampleRateSelection() const;
    // True while A or C is chosen at a rate with no weighting tables.
    bool weightingUnsupported() const;
    // 0 Fast, 1 Slow, 2 Impulse; other values are refused (false).
    virtual bool setTimeWeighting(uint32_t weighting);
    uint32_t getTimeWeighting() const;
    // Clamped to 0 … 100; recomputes Lx at once.
    virtual void setPercentileValue(int64_t percentile);
    int64_t percentileValue() const;
    int64_t maxBufferSizeForHistogramSampling() const;

    // Measuring (worker thread). stride is in floats; a count of 0 or less,
    // or a negative stride, does nothing. The block is analysed at once.
    void addData(const float* data, int length, int stride) override;
    // Flat channels each fed its own block of one length (the octave bank's
    // bands): each ends with the readings addData(blocks[i], length, 1)
    // gives it, the meters of channels at one rate running side by side.
    // No copy of a block is kept, so performSelectedFunction() has nothing
    // to analyse after it. The channels' locks are taken in their order.
    static void addDataSideBySide(ZEVOSLMDataChannel* const* channels, const float* const* blocks, uint32_t count,
                                  uint32_t length);
    // A tool's start begins the measurement over.
    void resetCurrentBuffer() override { reset(); }
    // Levels are never frozen.
    bool freezeDisplay() const override { return false; }
    // Analyses the current block again (nothing before the first block).
    void performSelectedFunction();
    // Levels to −200 dB, averagers, Leq mean, block count, elapsed time,
    // peaks, flags, unreported count and histogram cleared.
    virtual void reset();
    // The script command "reset".
    void resetCmd(tsl::ScriptCommand& command);

    // Histogram (locked).
    void resetHistogram();
    void incrementHistogramBinFordBLevel(double level);
    static double dBLevelFromHistogramIndex(int64_t index);
    int64_t getIndexOfFirstNonzeroHistogramValue() const;
    int64_t getIndexOfLastNonzeroHistogramValue() const;
    double computeLxForPercentile(int64_t percentile) const;
    // Replaces the counters (4001 values).
    void copyHistogramData(const uint64_t* bins);
    int64_t histogramSamples() const;
    ZEVOLevelHistogram histogram() const;

    // Readings (locked; the setters for subclasses and the windows).
    Readings readings() const;
    double soundLevel() const;
    void setSoundLevel(double level);
    double soundLevelMax() const;
    void setSoundLevelMax(double level);
    double soundLevelPeak() const;
    void setSoundLevelPeak(double level);
    double equivalentSoundLevel() const;
    void setEquivalentSoundLevel(double level);
    double percentileExceededSoundLevel() const;
    void setPercentileExceededSoundLevel(double level);
    double rmsLevel() const;
    double elapsedTime() const;
    // "%2.0fh %2.0fm %2.2fs": whole hours, whole minutes, the seconds left.
    std::string elapsedTimeString() const;
    bool dataClipped() const;
    void setDataClipped(bool clipped);
    bool dataClippedSinceReset() const;
    void setDataClippedSinceReset(bool clipped);
    bool dataAvailable() const;
    void setDataAvailable(bool available);

    // Scripting properties: the enumerators above. An invalid value sets the
    // current command's error -1708 and changes nothing; the current value
    // changes nothing either. The getters answer nothing for a selection
    // outside the table.
    std::optional<uint32_t> frequencyWeighting() const;
    void setFrequencyWeighting(uint32_t code);
    std::optional<uint32_t> timeWeight() const;
    void setTimeWeight(uint32_t code);

    // Export, data side: the MAT-file structure and the whole text file.
    virtual ZEVOExportStructure matFileStructure(const ZEVOExportContext& context) const;
    virtual std::string textFileContents(const ZEVOExportContext& context) const;

protected:
    // The analysis of the current block (outDataBuffer, availableDataLength),
    // called with dataBufferLock held, after the sample entry; answers
    // whether the window is to be told once the lock is released.
    virtual bool analyseCurrentBlock();

    // After each analysis piece of the current block has advanced Lp, with
    // the piece's length; the lock is held.
    virtual void pieceAnalysed(uint32_t length) { (void)length; }

    // Level computations for this class's analysis and the subclasses'; all
    // with the lock held.
    // Lpeak from the kept extremes, which are then cleared.
    void computePeakLevel();
    // rmsLevel = √(S²·Σx²/n), the root taken in single precision.
    void computeRMSLevel(const double* data, uint32_t length);
    void setRMSLevelFromSumOfSquares(double sumOfSquares, uint32_t length);
    // Folds rmsLevel² into the running mean of block mean squares (every
    // block counts equally) and sets Leq.
    void computeEquivalentSoundLevel(const double* data, uint32_t length);
    // Time weighting over the samples, then Lp, Lmax and one histogram count.
    void computeSoundLevel(const double* data, uint32_t length);
    // Lp from the time weighting's state, then Lmax and one histogram count.
    void recordSoundLevel();
    // The length of the pieces that Lp advances by (fs/16; 100 below 16 Hz).
    uint32_t analysisPieceLength();
    // Lx is worked out when read, from the histogram as the last analysis
    // left it; with the lock held.
    void markLxStale() { lxStale_ = true; }
    double currentLx() const;
    // reset() without the lock: what this class's reset() clears.
    void resetMeasurement();
    // Counts analysed samples; true when the window is due (more than 0.1 s).
    bool countUnreported(uint32_t samples);
    // 10·log10(meanSquare / dBReference).
    double levelOf(double meanSquare) const;

    // The fields a capture copies (see copy()); subclasses call it from their
    // own copy() on a channel they made, then add their fields.
    void copyInto(ZEVOSLMDataChannel& capture) const;
    // Text helpers shared with the subclasses' exports.
    std::string sensitivityText(const ZEVONumberUnitFormatter& formatter) const;
    std::string dBReferenceText(const ZEVONumberUnitFormatter& formatter) const;
    std::string frequencyWeightingName() const;
    // The export's "Parameters" and the text file up to its elapsed-time
    // line; a non-empty filter bandwidth adds its entry after the time
    // weighting.
    // A meter whose time weighting is fixed by its kind leaves it out.
    std::vector<ZEVOExportField> matFileParameters(const ZEVOExportContext& context, const std::string& filterBandwidth,
                                                   bool withTimeWeighting = true) const;
    std::string textFileHead(const ZEVOExportContext& context, const std::string& filterBandwidth,
                             bool withTimeWeighting = true) const;
    std::string timeWeightingName() const;
    // Stored histogram and block length; throw ArchiveError when damaged.
    void decodeHistogram(const tsl::KeyedUnarchiver& unarchiver);
    void decodeBufferLength(const tsl::KeyedUnarchiver& unarchiver);

    mutable std::mutex dataBufferLock;

    ZEVOLevelChannelClient* viewController_ = nullptr;
    ZEVODeviceChannel* sourceChannel_ = nullptr;
    ZEVOInputLossCount inputLosses_;
    bool dataClipped_ = false;
    bool dataClippedSinceReset_ = false;
    bool dataAvailable_ = false;
    double soundLevel_ = resetLevel;
    double soundLevelMax_ = resetLevel;
    double soundLevelPeak_ = resetLevel;
    ZEVOTimeWeighting timeWeighting_;
    double equivalentSoundLevel_ = resetLevel;
    double equivSqrdPressureSum = 0.0;
    double elapsedTime_ = 0.0;
    int64_t unreportedDataSamples = 0;
    uint32_t numBlocks = 0;
    bool isLive_ = true;
    std::string captureDate_;
    std::string captureTime_;
    std::string channelUnitLabel_;
    uint32_t deviceUnits_ = 0;
    std::string deviceUnitLabel_;
    std::string deviceName_;
    std::string deviceUID_;
    double channelSampleRate_ = 0.0;
    double channelPeriod_ = 0.0;
    double channelSensitivity_ = 1.0;
    double transducerSensitivity_ = 1.0;
    double dBReference_ = pascalReference;
    std::vector<float> inDataBuffer;
    std::vector<double> outDataBuffer;
    uint32_t inDataBufferLength_ = 0;
    uint32_t availableDataLength = 0;
    double rmsLevel_ = 0.0;
    double peakValuePos = clearedPeakPos;
    double peakValueNeg = clearedPeakNeg;
    ZEVOFrequencyWeightingFilter frequencyWeighting_;
    ZEVOLevelHistogram histogram_;
    int64_t maxBufferSizeForHistogramSampling_ = 0;
    int64_t percentileValue_ = 0;

private:
    // Measures a group of at most four channels side by side; answers how
    // many are left to addData, their indexes in deferred.
    static uint32_t measureSideBySide(ZEVOSLMDataChannel* const* channels, const float* const* blocks, uint32_t count,
                                      uint32_t length, uint32_t* deferred);

    mutable double percentileExceededSoundLevel_ = resetLevel;
    mutable bool lxStale_ = false;
    mutable std::mutex labelLock_;
    std::string label_;
};
