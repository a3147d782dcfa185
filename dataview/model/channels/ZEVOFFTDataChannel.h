#pragma once
// Spectrum analysis channel: turns the samples of one device channel into an
// averaged single-sided amplitude spectrum, in the channel unit, per bin.
//
// Input path (device worker thread): each delivered block is de-interleaved,
// optionally A- or C-weighted, optionally low-pass filtered and decimated by
// 2, 4 or 8 (filter state and decimator phase carry over from block to
// block), and collected into FFT blocks of N samples that overlap by a set
// percentage (kept below 100 %, so every block takes at least one new
// sample). A delivered block larger than the free block space goes through
// the raw buffer and is fed in pieces that each complete at most one block;
// every completed block is analysed at once, and only the last piece of a
// delivery updates the display. Each completed block is windowed (mean 1),
// transformed, turned into amplitudes |X|·2·sensitivity / N (DC and Nyquist
// without the 2) and folded into the running average.
//
// Display (ZEVOFFTDataChannelDisplay.cpp): frequency axis linear or
// logarithmic, level types peak / peak-to-peak / RMS, vertical scales
// linear, logarithmic and dB, autoscale, and the distortion and noise
// measures on the averaged spectrum.
//
// Locks, always in this order: workerThreadLock_ (the whole input path, the
// raw and work buffers, the filter states), dataBufferLock_ (block buffers
// and counters), functionLock_ (the analysis, the spectrum, the window and
// averaging state, the display arrays). The analysis of a block runs under
// functionLock_ alone, never under dataBufferLock_; while the window handles
// dataIsReadyForDisplay() from the analysis it reads the display arrays
// directly and must not call back into locking operations of the channel.
// yDataValueAtIndex() and the measures are for the main thread.
//
// A weighting at a sample rate without weighting tables (0, or one that is
// not 44.1, 48, 88.2, 96, 176.4 or 192 kHz) is never approximated: the
// samples pass unweighted and frequencyWeightingUnavailable() reports it.

#include "ZEVODataChannel.h"
#include "ZEVODataWindow.h"
#include "ZEVODecimator.h"
#include "ZEVOFrequencyWeightingFilter.h"
#include "ZEVOKissFFT.h"
#include "ZEVOSpectrumAverager.h"

#include "FourCharCode.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

class ZEVOFFTDataChannelExport;

class ZEVOFFTDataChannel : public ZEVODataChannel {
public:
    using Complex = ZEVOKissFFT::Complex;

    // Line counts by spectral-lines selection: 0 … 47 plain, 48 … 95 the
    // guard-banded counts of the same selections.
    static const std::array<std::uint32_t, 96> spectralLines;
    static constexpr std::uint32_t numberOfFFTLengths = 48;
    // The longest FFT any setter chooses: 2^21, above every selectable
    // length, also guard-banded.
    static constexpr std::uint32_t maximumFFTLength = 1u << 21;
    // dB per division; the autoscale uses the first 13. The last entry (0)
    // ends the table and is never chosen.
    static const std::array<double, 14> verticalScaledBFactors;
    // Decades per division.
    static const std::array<double, 8> verticalScaleLogFactors;
    // Display factor of the RMS level type (single precision).
    static constexpr float rmsLevelFactor = 0.70710677f;
    static constexpr double guardbandRatio = 1.28;

    enum LevelType : std::uint32_t { LevelPeak = 0, LevelPeakToPeak = 1, LevelRMS = 2 };
    enum VerticalScaleType : std::uint32_t { ScaleLinear = 0, ScaleLogarithmic = 1, ScaleDecibel = 2 };
    enum HorizontalScaleType : std::uint32_t { AxisLinear = 0, AxisLogarithmic = 1 };

    // Script codes.
    static constexpr std::uint32_t kDecimationBy1 = tsl::fourCharCode("Dwn1");
    static constexpr std::uint32_t kDecimationBy2 = tsl::fourCharCode("Dwn2");
    static constexpr std::uint32_t kDecimationBy4 = tsl::fourCharCode("Dwn4");
    static constexpr std::uint32_t kDecimationBy8 = tsl::fourCharCode("Dwn8");
    static constexpr std::uint32_t kWindowUniform = tsl::fourCharCode("UnWn");
    static constexpr std::uint32_t kWindowBartlett = tsl::fourCharCode("BtWn");
    static constexpr std::uint32_t kWindowBlackman = tsl::fourCharCode("BkWn");
    static constexpr std::uint32_t kWindowFlatTop = tsl::fourCharCode("FtWn");
    static constexpr std::uint32_t kWindowHamming = tsl::fourCharCode("HmWn");
    static constexpr std::uint32_t kWindowHann = tsl::fourCharCode("HnWn");
    static constexpr std::uint32_t kWindowRifeVincent2 = tsl::fourCharCode("RVWn");
    static constexpr std::uint32_t kAveragingNone = tsl::fourCharCode("AvgN");
    static constexpr std::uint32_t kAveragingLinear = tsl::fourCharCode("AvgL");
    static constexpr std::uint32_t kAveragingExponential = tsl::fourCharCode("AvgE");
    static constexpr std::uint32_t kAveragingPeakHold = tsl::fourCharCode("AvgP");
    static constexpr std::uint32_t kWeightingFlat = tsl::fourCharCode("FrWF");
    static constexpr std::uint32_t kWeightingA = tsl::fourCharCode("FrWA");
    static constexpr std::uint32_t kWeightingC = tsl::fourCharCode("FrWC");
    static constexpr std::uint32_t kLevelPeak = tsl::fourCharCode("Lvpk");
    static constexpr std::uint32_t kLevelPeakToPeak = tsl::fourCharCode("Lvpp");
    static constexpr std::uint32_t kLevelRMS = tsl::fourCharCode("Lvrm");
    // The codes by selection index, as the option pop-ups list them.
    static constexpr std::array<std::uint32_t, 4> kDecimationCodes = {kDecimationBy1, kDecimationBy2, kDecimationBy4,
                                                                      kDecimationBy8};
    static constexpr std::array<std::uint32_t, 7> kWindowCodes = {kWindowUniform,     kWindowBartlett, kWindowBlackman,
                                                                  kWindowFlatTop,     kWindowHamming,  kWindowHann,
                                                                  kWindowRifeVincent2};
    static constexpr std::array<std::uint32_t, 4> kAveragingCodes = {kAveragingNone, kAveragingLinear,
                                                                     kAveragingExponential, kAveragingPeakHold};
    static constexpr std::array<std::uint32_t, 3> kWeightingCodes = {kWeightingFlat, kWeightingA, kWeightingC};
    static constexpr std::array<std::uint32_t, 3> kLevelCodes = {kLevelPeak, kLevelPeakToPeak, kLevelRMS};

    // A stand-alone channel (tools ask one for availableFFTLengths()).
    ZEVOFFTDataChannel();
    // A channel owned by a tool window.
    ZEVOFFTDataChannel(ZEVODataChannelClient* viewController, std::uint32_t index);
    explicit ZEVOFFTDataChannel(tsl::DecodeTag);
    ~ZEVOFFTDataChannel() override;
    bool writeDataToFile(const std::string& path) override;

    // ---- FFT length and geometry (main thread) ---------------------------
    // Nothing when length is N and the buffers exist. Otherwise, under the
    // buffer lock and then the function lock: N = max(length, minimum),
    // raised to even; every buffer reallocated and zeroed, the FFT set up,
    // the window rebuilt, the average restarted. N = 0 when an allocation
    // fails (the channel then drops its input).
    void setDataBufferLength(std::uint32_t length) override;
    // A new rate reallocates at the current N and sets the period; the
    // weighting follows the rate's selection (0 for an unsupported rate).
    void setChannelSampleRate(double rate) override;
    // The time base of a spectrum is its FFT length: the selection and its
    // factor are stored, and nothing else changes.
    void setHorizontalScaleSelection(std::uint32_t selection) override;
    // Stores the period, then Δf, the hop and the frequency axis. A period
    // that is not positive gives Δf = 0 and no hop.
    void setChannelPeriod(double period) override;
    // Copies the source's sensitivities, rate, units and device identity,
    // with the FFT minimum length 256, and sizes the raw buffer to the
    // device's I/O buffer. The device's I/O buffer size is no lower bound
    // of N here, so a rate change keeps the chosen FFT length.
    void synchronizeWithSourceChannel() override;

    // 0 full span, 1 … 3 decimation by 2, 4, 8; others refused (false).
    bool setFrequencySpanSelection(std::uint32_t selection);
    std::uint32_t frequencySpanSelection() const { return frequencySpanSelection_; }
    std::uint32_t decimationFactor() const { return 1u << frequencySpanSelection_; }
    // 0 ≤ percentage < 100; others refused (false, the previous stays).
    bool setOverlapPercentage(float percentage);
    float overlapPercentage() const { return overlapPercentage_; }
    // The hop between analysed blocks; also sets the averaging time.
    void setDisplayUpdateTime(double seconds) override;
    void setFrequencyResolution(float resolution);
    float frequencyResolution() const { return frequencyResolution_; }
    float FFTBlockLength() const { return FFTBlockLength_; }
    void setFFTAveragingTime(float seconds);
    float FFTAveragingTime() const { return FFTAveragingTime_; }

    void setGuardbanding(bool on);
    bool guardbanding() const { return guardbanding_; }
    void setAntialiasing(bool on);
    bool antialiasing() const { return antialiasing_; }

    // Lines shown: N / 2, or with guard-banding round((N / 2) / 1.28).
    void setNumberOfVisibleSpectralLines(std::uint64_t lines);
    std::uint64_t numberOfVisibleSpectralLines() const { return numberOfVisibleSpectralLines_; }
    void setNumberOfSpectralLines(std::uint64_t lines);
    std::uint64_t numberOfSpectralLines() const { return numberOfSpectralLines_; }
    // Any number: made even, kept within 2 … maximumFFTLength, raised by 2
    // until the FFT accepts it; then the buffers and the geometry.
    void setFftLength(std::int64_t length);
    std::uint32_t fftLength() const { return dataBufferLength_; }

    // The FFT length of a line count: 2 · lines, with guard-banding
    // 2 · round(lines · 1.28), raised by 2 until the FFT accepts it; 0 when
    // none is accepted or the length exceeds maximumFFTLength.
    static std::uint64_t FFTLengthForSpectralLines(std::uint64_t lines, bool guardband);
    // The line count that belongs to an FFT length, through the above.
    static std::uint64_t SpectralLinesForFFTLength(std::uint64_t length, bool guardband);
    // The 48 selectable FFT lengths (twice the plain line counts).
    static const std::vector<std::uint32_t>& availableFFTLengths();

    void setSpectralLinesSelection(std::uint32_t selection) { spectralLinesSelection_ = selection; }
    std::uint32_t spectralLinesSelection() const { return spectralLinesSelection_; }

    // 0 flat, 1 A, 2 C; others refused (false).
    bool setFrequencyWeightingSelection(std::uint32_t selection);
    std::uint32_t frequencyWeightingSelection() const { return weightingFilter_.frequencyWeightingSelection(); }
    // 1 … 6, 0 unsupported (any value is stored).
    void setValidSampleRateSelection(std::uint32_t selection);
    std::uint32_t validSampleRateSelection() const { return weightingFilter_.validSampleRateSelection(); }
    // A or C is selected but the rate has no tables: the input is unweighted.
    bool frequencyWeightingUnavailable() const { return weightingFilter_.unsupportedRate(); }

    // The capacity of the buffer for blocks too long for the free space.
    void setRawDataBufferLength(std::uint32_t length);
    std::uint32_t rawDataBufferLength() const { return rawDataBufferLength_; }

    void setFunctionIndex(std::uint32_t index);
    std::uint32_t functionIndex() const { return functionIndex_; }
    void setUnwrapPhase(bool on) { unwrapPhase_ = on; }
    bool unwrapPhase() const { return unwrapPhase_; }

    // ---- windows and averaging -----------------------------------------
    // 0 … 6 (ZEVODataWindow); others refused (false).
    bool setWindowingSelection(std::uint32_t selection);
    std::uint32_t windowingSelection() const { return dataWindow_.windowingSelection(); }
    void establishWindowingCoefficients();
    // The window's products of N samples, written to out (a copy for uniform).
    void windowInto(const float* block, double* out, std::size_t count) const
    {
        dataWindow_.windowInto(block, out, count);
    }
    const float* windowCoefficients() const { return dataWindow_.windowCoefficients(); }
    const char* dataWindowName() const { return dataWindow_.dataWindowName(); }
    bool setDataWindowName(std::string_view name);

    // 0 none, 1 linear, 2 exponential, 3 peak hold; others refused (false).
    bool setAveragingSelection(std::uint32_t selection);
    std::uint32_t averagingSelection() const { return averager_.averagingSelection(); }
    const char* averagingName() const { return averager_.averagingName(); }
    // K ≥ 1 (0 is taken as 1).
    void setNumberOfAverages(std::uint32_t averages);
    std::uint32_t numberOfAverages() const { return averager_.numberOfAverages(); }
    std::uint32_t currentAverageCount() const { return averager_.currentAverageCount(); }
    float pastAvgWeight() const { return averager_.pastAvgWeight(); }
    float currentAvgWeight() const { return averager_.currentAvgWeight(); }
    // Folds the new spectrum in R into the running average; when a linear or
    // peak-hold average completes, tells the window (instrument changed,
    // then averaging complete). Under the function lock, once per block.
    void performAveraging();
    // A tool start: the block being filled is emptied; the average restarts
    // unless an exponential average is still below K. The block count stays
    // in step with the triggers.
    void resetCurrentBuffer() override;

    // ---- samples (worker thread) -----------------------------------------
    // One delivered block; counts it once (for the triggers) whatever the
    // number of pieces it is fed in.
    void addData(const float* data, int length, int stride) override;
    // The input path of one piece: copy, weighting, decimation, block
    // assembly, and the analysis of a completed block. Subclasses replace it
    // for paths of their own. Takes no part in the block count.
    virtual void handleData(const float* data, int length, int stride);
    // Feeds the waiting raw samples in pieces that each complete at most one
    // block; only the last piece updates the display.
    void feedRawData();
    void setTriggerPointIndex(std::uint32_t pointIndex, std::uint32_t inputBufferIndex) override;
    // Analyses the completed block, under the function lock. Subclasses with
    // other analyses replace it.
    virtual void performSelectedFunction();

    // The averaged spectrum: N floats, bins 0 … N / 2 used. Written by the
    // analysis; read it there or under the function lock.
    const float* functionResultBuffer() const { return functionResultBuffer_.data(); }
    // Bins 0 … N / 2 of the averaged spectrum, copied under the function
    // lock: for readers on another thread than the analysis.
    std::vector<float> averagedSpectrum() const;
    // The average before the last block was folded in (N / 2 + 1 bins).
    const float* previousResultBuffer() const { return averager_.previousResultBuffer(); }
    // Blocks analysed since the channel was made (for the tools' statistics).
    std::uint64_t analysedBlockCount() const { return analysedBlocks_.load(std::memory_order_relaxed); }

    // ---- display (ZEVOFFTDataChannelDisplay.cpp) -------------------------
    // Points shown: with guard-banding the visible lines + 1, else N / 2 + 1;
    // one less on a logarithmic axis, where bin 0 is not shown.
    std::int32_t displayBufferLength() const override;
    // From bin 1 on a logarithmic axis.
    const float* displayYData() const override;
    void updateDisplayXBuffer() override;
    void updateDisplayYBuffer() override;
    // Frequency of bin index (index · Δf); 0 beyond N.
    float xDataValueAtIndex(std::int32_t index) const override;
    // The value of bin index with the level type: m·R on the linear and
    // logarithmic scales, dB on the dB scale; 0 beyond N.
    float yDataValueAtIndex(std::int32_t index) const override;
    // Value by value: a spectrum's values are its own.
    std::vector<float> yDataValues() const override;
    // Extremes over bins 1 … count − 1 (the first bin with the extreme
    // wins), scaled to the level type.
    void computePeakValues(const float* values, std::uint32_t count);
    float spectrumMaxValue() const { return spectrumMaxValue_; }
    float spectrumMinValue() const { return spectrumMinValue_; }
    // Published for the peak tracking of windows on other threads.
    std::uint32_t spectrumMaxValueIndex() const { return spectrumMaxValueIndex_.load(std::memory_order_relaxed); }
    std::uint32_t spectrumMinValueIndex() const { return spectrumMinValueIndex_; }
    // Under the function lock, which the analysis writes them under.
    ZEVOChannelStatistics statistics() const override;
    void autoSetVerticalScale() override;

    // 0 linear, 1 logarithmic, 2 dB; others refused. The offset is turned
    // between dB and channel units when the logarithmic scale is entered or
    // left.
    virtual void setVerticalScaleType(std::uint32_t type);
    std::uint32_t verticalScaleType() const { return verticalScaleType_; }
    // The linear step (0 … 27), factor 0.2 / step.
    void setVerticalScaleSelection(std::uint64_t selection) override;
    // The step of the current scale type.
    std::uint64_t currentVerticalScaleSelection() const;
    void setCurrentVerticalScaleSelection(std::uint64_t selection);
    // Stored only; dB steps 0 … 12, logarithmic steps 0 … 7.
    void setVerticalScaledBSelection(std::uint64_t selection);
    std::uint64_t verticalScaledBSelection() const { return verticalScaledBSelection_; }
    void setVerticalScaleLogSelection(std::uint64_t selection);
    std::uint64_t verticalScaleLogSelection() const { return verticalScaleLogSelection_; }
    // The rotary offset control, 0 ≤ x < 1 per turn: one turn is one decade
    // on the logarithmic scale and one division on the dB scale.
    void setVerticalOffset(double position) override;
    double verticalOffset() const override { return prevRoundSliderValue_; }
    // The top of the plot: dB on the dB scale, channel units on the
    // logarithmic scale. A value that is not finite, or not positive on the
    // logarithmic scale, is refused.
    double verticalOffsetForText() const override { return verticalOffset_; }
    void setVerticalOffsetFromText(double value) override;
    // Stores the mode and, unless 0, rescales to the last spectrum at once.
    void setAutoScale(std::uint32_t mode) override;
    virtual void setDBMultiplier(float multiplier);
    float dBMultiplier() const { return dBMultiplier_; }
    // Stored only; the next display update uses it.
    virtual void setLevelType(std::uint32_t type);
    std::uint32_t levelType() const { return levelType_; }
    // 1, 2 or 0.70710677 for peak, peak-to-peak and RMS; 1 for any other.
    float levelFactor() const;
    // 0 linear, 1 logarithmic; others refused.
    void setHorizontalScaleType(std::uint32_t type);
    std::uint32_t horizontalScaleType() const { return horizontalScaleType_; }

    // On the averaged spectrum, without level factor. f is the fundamental's
    // bin; a bin outside the shown lines answers 0.
    float THD(std::uint32_t fundamental, std::int32_t harmonics) const; // per cent
    float THDN(std::uint32_t fundamental) const; // per cent of power
    float SNR(std::uint32_t fundamental, std::int32_t harmonics) const; // dB
    // In place: a jump larger than tolerance between neighbours is taken as
    // a wrap of 2 · tolerance.
    static void unwrapPhase(float* values, std::uint32_t count, double tolerance);

    // ---- scripting (four-character codes) --------------------------------
    // An invalid code sets the current script command's error -1708 and
    // changes nothing; the getters answer nothing outside their codes.
    std::uint32_t decimation() const;
    void setDecimation(std::uint32_t code);
    std::optional<std::uint32_t> dataWindow() const;
    void setDataWindow(std::uint32_t code);
    std::optional<std::uint32_t> averagingType() const;
    void setAveragingType(std::uint32_t code);
    std::optional<std::uint32_t> frequencyWeighting() const;
    void setFrequencyWeighting(std::uint32_t code);
    std::optional<std::uint32_t> levelTypeAS() const;
    void setLevelTypeAS(std::uint32_t code);

    // ---- archive ----------------------------------------------------------
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    // Throws tsl::ArchiveError for a stored spectrum or setting that does
    // not fit the channel.
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    // The archived settings after the base's; the enumerated ones are the
    // scripting codes above.
    static const tsl::FieldTable<ZEVOFFTDataChannel>& fftFields();

protected:
    std::unique_ptr<ZEVODataChannel> makeChannelOfSameClass() const override;
    void copyStateInto(ZEVODataChannel& copy, Clock::time_point when) const override;
    void updateDisplayBufferOffset() override;

    // Rebuilds without taking locks; the analysis calls them under the
    // function lock, the public forms take the buffer and function locks.
    // A channel without traces replaces them with nothing.
    virtual void rebuildDisplayX();
    virtual void rebuildDisplayY();
    // Δf, the block length and the hop from N, the period and the span.
    void updateResolutionAndHop();
    // Keeps R as the average so far, before a block's amplitudes replace it.
    void keepPreviousResult() { averager_.keepPreviousResult(functionResultBuffer_.data()); }
    void updateVisibleLines();
    // The largest piece the block pair takes without completing two blocks.
    std::int64_t freeSpaceForOnePiece() const;
    void resetFFTPeaks(int element);
    bool ensureWorkBuffers(std::uint32_t length);
    // Appends count processed samples to the block pair and analyses every
    // block they complete; when the buffers are reallocated meanwhile the
    // rest of the samples is dropped.
    void appendSamples(const float* samples, std::uint32_t count, std::unique_lock<std::recursive_mutex>& lock);
    void applyOverlap();
    // RMS, mean, variance and standard deviation of the completed block, in
    // the channel unit, in one pass.
    void computeBlockStatistics(const float* block, std::uint32_t n);
    // The completed block B's amplitude spectrum into R (function index 0).
    void computeAmplitudeSpectrum(const float* block);
    // Under the function lock: the completed block's statistics and
    // spectrum, folded into the average; false when there is none (the
    // buffers were reallocated meanwhile).
    bool analyseCompletedBlock();
    // Bins 0 … N / 2.
    std::uint32_t binCount() const { return dataBufferLength_ ? dataBufferLength_ / 2 + 1 : 0; }

    // Always taken after dataBufferLock_ (when both are). Recursive, so that
    // a window may call an analysis setter from an analysis notice on the
    // same thread without locking itself out.
    mutable std::recursive_mutex functionLock_;

    ZEVOKissFFT kissfft_;
    ZEVOFrequencyWeightingFilter weightingFilter_;
    ZEVODecimator decimator_;
    ZEVODataWindow dataWindow_;
    ZEVOSpectrumAverager averager_;

    std::vector<float> inRawDataBuffer_;
    std::uint32_t rawDataBufferLength_ = 0;
    std::int64_t rawDataAvailableLength_ = 0;
    std::uint64_t numberOfSpectralLines_ = 0;
    std::uint64_t numberOfVisibleSpectralLines_ = 0;
    std::atomic<bool> waitForLargeBuffer_ {false};
    std::vector<float> inTempBufferPing_;
    std::vector<float> inTempBufferPong_;
    std::vector<double> FFTRealBuffer_;
    std::uint32_t inDataLength_ = 0;
    std::uint32_t effectiveDataLength_ = 0;
    std::uint32_t inTempBufferLength_ = 0;
    std::vector<Complex> frequencyDataBuffer_;
    std::vector<float> functionResultBuffer_;
    float frequencyResolution_ = 0.0f;
    float FFTBlockLength_ = 0.0f;
    float FFTAveragingTime_ = 0.0f;
    std::uint32_t frequencySpanSelection_ = 0;
    std::uint32_t spectralLinesSelection_ = 0;
    float overlapPercentage_ = 0.0f;
    bool guardbanding_ = false;
    bool antialiasing_ = true;
    std::uint32_t functionIndex_ = 0;
    float spectrumMaxValue_ = 0.0f;
    float spectrumMinValue_ = 0.0f;
    std::atomic<std::uint32_t> spectrumMaxValueIndex_ {0};
    std::uint32_t spectrumMinValueIndex_ = 0;
    float dBMultiplier_ = 20.0f;
    std::uint32_t levelType_ = LevelPeak;
    std::uint32_t verticalScaleType_ = ScaleDecibel;
    std::uint64_t verticalScaledBSelection_ = 7;
    std::uint64_t verticalScaleLogSelection_ = 7;
    std::uint32_t horizontalScaleType_ = AxisLinear;
    double prevRoundSliderValue_ = 0.0;
    bool unwrapPhase_ = false;

    // Bumped by every reallocation, so that an analysis or a piece started
    // before it leaves the new buffers alone.
    std::uint64_t bufferGeneration_ = 0;
    std::uint64_t analysisGeneration_ = 0;
    // The block being analysed is the last one completed by this piece, so
    // it updates the display (unless a long block is being fed).
    bool analysisUpdatesDisplay_ = true;
    // The averages completed within the delivery being fed: its remaining
    // blocks are left out, so that a completed average is what the tool
    // stops on and shows, not the start of the next run.
    bool averagingCompletedInDelivery_ = false;
    // Input samples of the delivery still to skip for a trigger point, and
    // the decimator phase and decimated length of the last delivery.
    std::int64_t triggerSkip_ = 0;
    std::uint32_t deliveryPhase_ = 0;
    std::uint32_t deliveryTaken_ = 0;
    std::atomic<std::uint64_t> analysedBlocks_ {0};
    // The last spectrum analysed before a rate change, with its own rate and
    // axis: exports write it until the new rate has given a spectrum, rather
    // than the zeros of the emptied buffers. Under both locks.
    std::shared_ptr<const ZEVOFFTDataChannelExport> spectrumBeforeRateChange_;
};
