#pragma once
// Dual-channel FFT analysis channel: a measurement input (the response of the
// device under test, the inherited source channel, y) and a reference input
// (the stimulus, x), each assembled into overlapping blocks of N samples with
// its own weighting and decimation state. Every completed pair of blocks is
// windowed, transformed (scaled by sensitivity / N) and folded into five
// averaged spectra: Gyy, Gxx, Gxy (real, imaginary) and the imaginary part of
// Gyx. Everything shown or exported is derived from those five arrays:
// H1 = Gxy/Gxx, H2 = Gyy/Gyx, coherence, SNR, cross spectrum, group delay,
// the impulse responses of H1 and H2 (optionally cut by an impulse-response
// window whose transform then replaces the full-resolution spectrum) and the
// normalised cross-correlation.
//
// Threads. Both inputs arrive on the device worker thread. When a block
// completes and the other input has a completed block waiting, the two
// blocks move (under dataBufferLock_) into the pending pair and the
// channel's analysis is posted to the analysis pool the channels share; a
// pool thread analyses the pair under functionLock_, never under
// dataBufferLock_, and one channel's analyses never run side by side. A
// pair is analysed exactly once: a pending pair that the analysis has not
// yet taken when the next one completes is replaced and counted as dropped
// (the input side never waits for FFTs). While a long delivery is fed in
// pieces (waitForLargeBuffer_), the feeding thread analyses each pair
// itself, so no block of it is lost, and the display is rebuilt only
// afterwards. The destructor withdraws the channel from the pool and waits
// for an analysis under way, so the channel is never freed under one.
//
// The reference delay drops the first D measurement samples after a reset or
// a delay change, so that measurement sample k + D meets reference sample k.
//
// Display functions (ZEVODualFFTDataChannelDisplay.cpp), index 0 … 14:
// 0 |H1|, 1 H1 phase, 2 |H2|, 3 H2 phase, 4 coherence, 5 group delay, 6 SNR,
// 7 cross-spectrum magnitude, 8 cross-spectrum phase, 9 none, 10 H1 impulse
// response, 11 its square, 12 H2 impulse response, 13 its square,
// 14 cross-correlation; each with its own scale type, steps, autoscale mode
// and offset.

#include "ScriptProperties.h"
#include "ZEVOAnalysisPool.h"
#include "ZEVOChannelExportWriter.h"
#include "ZEVODualFFTSourceCorrectionMenu.h"
#include "ZEVOFFTDataChannel.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZEVODualFFTDataChannel : public ZEVOFFTDataChannel, public tsl::ScriptPropertyOwner {
public:
    static constexpr std::uint32_t numberOfFunctions = 15;
    static constexpr const char* referenceDelayChangedNotification = "ZEVODFFTReferenceDelayChanged";
    // Degrees per division of the phase functions 1, 3 and 8.
    static const std::array<double, 16> verticalPhaseScaleFactors;

    enum Function : std::uint32_t {
        H1Magnitude = 0,
        H1Phase,
        H2Magnitude,
        H2Phase,
        Coherence,
        GroupDelay,
        SignalToNoise,
        CrossSpectrumMagnitude,
        CrossSpectrumPhase,
        NoFunction,
        ImpulseResponseH1,
        SquaredImpulseResponseH1,
        ImpulseResponseH2,
        SquaredImpulseResponseH2,
        CrossCorrelation
    };
    // The functions shown in degrees.
    static constexpr bool isPhaseFunction(std::uint32_t f)
    {
        return f == H1Phase || f == H2Phase || f == CrossSpectrumPhase;
    }

    // A temporary channel (FFT length lists): selections 0, autoscale 1.
    ZEVODualFFTDataChannel();
    // A live channel of a tool window; both selections = index.
    ZEVODualFFTDataChannel(ZEVODataChannelClient* viewController, std::uint32_t index);
    explicit ZEVODualFFTDataChannel(tsl::DecodeTag);
    // Leaves the analysis pool once a running analysis is done.
    ~ZEVODualFFTDataChannel() override;

    // ---- inputs (ZEVODualFFTDataChannel.cpp) ----------------------------
    void setDataBufferLength(std::uint32_t length) override;
    void setChannelSampleRate(double rate) override;
    // Sizes both raw buffers (measurement and reference).
    void setRawDataBufferLength(std::uint32_t length);
    // Both blocks emptied, both ready flags cleared, the full delay re-armed,
    // the average restarted and the previous spectra zeroed.
    void resetCurrentBuffer() override;

    // Measurement samples; the delay is taken off first.
    void addData(const float* data, int length, int stride) override;
    // Reference samples. A block longer than the free room is fed in pieces
    // on this thread, in order, whatever its length.
    void addReferenceData(const float* data, int length, int stride);
    void handleData(const float* data, int length, int stride) override;
    void handleReferenceData(const float* data, int length, int stride);
    // Frames of one input (device samples) lost on their way in, between
    // two of its deliveries. When one input lost more than the other, the
    // two no longer meet sample for sample: both restart their blocks, the
    // one ahead skipping what puts them in step again (counted as a
    // realignment, averages kept). Losses both inputs share change nothing.
    void inputLost(bool measurement, std::uint64_t frames);

    // Measurement device channel; reads its sensitivities and labels, and
    // sets the dB reference (20 µPa for a "Pa" measurement against a
    // reference that is not "Pa", else 1).
    void setSourceChannel(ZEVODeviceChannel* channel);
    void setSourceChannel(ZEVODeviceChannel* channel, std::uint32_t selection);
    void setReferenceChannel(ZEVODeviceChannel* channel);
    ZEVODeviceChannel* referenceChannel() const { return referenceChannel_; }
    std::uint32_t sourceSelection() const { return sourceSelection_; }
    void setSourceSelection(std::uint32_t s) { sourceSelection_ = s; }
    std::uint32_t referenceSelection() const { return referenceSelection_; }
    void setReferenceSelection(std::uint32_t s) { referenceSelection_ = s; }
    const std::string& refChannelLabel() const { return refChannelLabel_; }
    void setRefChannelLabel(const std::string& label) { refChannelLabel_ = label; }
    // A stored "Default" answers the device's own unit.
    std::string refChannelUnitLabel() const;
    void setRefChannelUnitLabel(const std::string& label) { refChannelUnitLabel_ = label; }
    double refChannelSensitivity() const { return refChannelSensitivity_; }
    void setRefChannelSensitivity(double s) { refChannelSensitivity_ = s; }
    double refTransducerSensitivity() const { return refTransducerSensitivity_; }
    void setRefTransducerSensitivity(double s) { refTransducerSensitivity_ = s; }

    // The element name, kept apart from the label.
    std::string name() const override { return name_; }
    void setName(const std::string& name) override;

    // Seconds; negative → 0, truncated to whole samples, at most N samples.
    // Posts referenceDelayChangedNotification with the channel as sender.
    void setReferenceTimeDelay(double seconds);
    double referenceTimeDelay() const { return referenceTimeDelay_; }
    // Scripts read and set "referenceTimeDelay" (seconds); a value that is
    // not a finite time from 0 to one block is refused and changes nothing.
    const tsl::ScriptProperties& scriptProperties() const override;
    std::uint32_t referenceDelayInSamples() const { return referenceDelayInSamples_; }
    std::uint32_t referenceDelaySamplesRemaining() const { return referenceDelaySamplesRemaining_; }

    bool fullRefBuffer() const { return fullRefBuffer_; }
    bool sourceChannelReady() const { return sourceChannelReady_; }
    bool referenceReady() const { return referenceReady_; }
    std::int32_t numberOfSamplesInCurrentRefBuffer() const { return numberOfSamplesInCurrentRefBuffer_; }
    bool currentRefBufferIsPing() const { return currentRefBufferIsPing_; }

    // Pairs completed, analysed, and dropped unanalysed: replaced by a newer
    // pair before the analysis took them (replacedPairCount, a gap in the
    // measurement), or discarded by a reset or a change of settings.
    std::uint64_t completedPairCount() const;
    std::uint64_t analysedPairCount() const;
    std::uint64_t droppedPairCount() const;
    std::uint64_t replacedPairCount() const;
    // Times the inputs' blocks were started afresh because one input fell
    // too far behind the other to pair with it again.
    std::uint64_t realignmentCount() const;
    // The source's losses and the pairs replaced since the channel was bound.
    ZEVODeviceLosses inputLosses() const override;
    // What a window holds while it changes the channel's settings on the
    // main thread (names, channels, lengths, lines, function, scales): no
    // input is taken and no pair analysed meanwhile. The window takes its
    // data path lock first, so the worker, which feeds the channel under
    // it, never waits here. The three locks in their order: input path,
    // buffers, analysis.
    struct SetupLock {
        std::unique_lock<std::recursive_mutex> input;
        std::unique_lock<std::recursive_mutex> buffers;
        std::unique_lock<std::recursive_mutex> analysis;
    };
    SetupLock lockForSetup();
    // The display arrays and the read-out values are read under the buffer
    // and analysis locks, in that order (the analysis writes them under the
    // latter). A thread that holds the window's drawing lock only tries
    // them (tryLockForReading), since analyses take the drawing lock.
    struct ReadLock {
        std::unique_lock<std::recursive_mutex> buffers;
        std::unique_lock<std::recursive_mutex> analysis;
        bool ownsLocks() const { return buffers.owns_lock() && analysis.owns_lock(); }
    };
    ReadLock lockForReading() const;
    ReadLock tryLockForReading() const;

    // Test hook: the next posted analysis waits this long before it takes
    // its pair, as a slow analysis would.
    void stallNextAnalysis(std::chrono::milliseconds duration);
    // Returns once no pair is pending or being analysed.
    void waitForAnalyses();

    // ---- spectra (ZEVODualFFTDataChannelSpectra.cpp) --------------------
    // Analyses the pending pair, if any, on this thread.
    void performSelectedFunction() override;
    const float* Gxx() const { return GxxResultBuffer_.data(); }
    const float* Gyy() const { return GyyResultBuffer_.data(); }
    const float* GxyReal() const { return GxyResultBuffer_.data(); }
    const float* GxyImag() const { return GxyResultBufferImag_.data(); }
    const float* GyxImag() const { return GyxResultBufferImag_.data(); }
    float refMean() const { return refMean_; }
    float refVariance() const { return refVariance_; }
    float refStandardDeviation() const { return refStandardDeviation_; }

    // A captured measurement whose H1 divides the measurement spectrum in
    // bins [min, max). Its transfer function is copied when it is set, so a
    // capture that goes away later leaves nothing dangling.
    void setSourceCorrectionChannel(const ZEVODualFFTDataChannel* channel, std::uint32_t selection);
    // The selection from the window's menu item titled with its name, 0 when
    // none.
    void setSourceCorrectionChannel(const ZEVODualFFTDataChannel* channel);
    const ZEVODualFFTDataChannel* sourceCorrectionChannel() const { return sourceCorrection_; }
    std::uint32_t sourceCorrectionSelection() const { return sourceCorrectionSelection_; }
    void setSourceCorrectionSelection(std::uint32_t s) { sourceCorrectionSelection_ = s; }
    std::uint32_t sourceCorrectionFreqIndexMin() const { return sourceCorrectionFreqIndexMin_; }
    void setSourceCorrectionFreqIndexMin(std::uint32_t k) { sourceCorrectionFreqIndexMin_ = k; }
    std::uint32_t sourceCorrectionFreqIndexMax() const { return sourceCorrectionFreqIndexMax_; }
    void setSourceCorrectionFreqIndexMax(std::uint32_t k) { sourceCorrectionFreqIndexMax_ = k; }

    // ---- transfer function (ZEVODualFFTDataChannelTransfer.cpp) ---------
    // conj(H1) for bins 0 … N/2, mirrored conjugate above; |H1| mirrored.
    void computeTransferFunction();
    const Complex* transferFunction() const { return transferFunction_.data(); }
    const float* transferFunctionMag() const { return transferFunctionMag_.data(); }
    // The transfer function, the function result and the display values.
    void updateFunctionResultBuffer();
    // Writes the values of one function into buffer (N floats); nothing for
    // 9 or above 14.
    void fillBuffer(float* buffer, std::uint32_t function);
    // One full-resolution value of a frequency function; 0 for 5, 9 and up.
    float functionResult(std::uint32_t function, std::uint32_t bin) const;
    // The windowed resolution while a windowed class-A function is shown.
    float frequencyResolutionShown() const;
    float rawFrequencyResolution() const { return frequencyResolution_; }

    // ---- impulse response (ZEVODualFFTDataChannelImpulse.cpp) -----------
    // N samples of the impulse response of H1 (h2 false) or H2 (h2 true).
    void computeIR(float* buffer, bool h2);
    void computeWindowedFRF(float* buffer, bool h2);
    const Complex* windowedTransferFunction() const { return windowedTransferFunction_.data(); }
    void computeCrossCorrelation(float* buffer);
    std::int32_t windowLeftEdgeIndex() const { return windowLeftEdgeIndex_; }
    void setWindowLeftEdgeIndex(std::int32_t index);
    std::int32_t windowRightEdgeIndex() const { return windowRightEdgeIndex_; }
    // 0 or less means N − 1.
    void setWindowRightEdgeIndex(std::int32_t index);
    std::int32_t windowedIRLength() const { return windowedIRLength_; }
    std::int32_t IRFFTLength() const { return IRFFTLength_; }
    bool useFullIR() const { return useFullIR_; }
    void setIRWindowingSelection(std::uint32_t selection);
    std::uint32_t IRWindowingSelection() const { return IRWindowingSelection_; }
    const float* IRWindowCoefficients() const { return IRWindowCoefficients_.data(); }
    const char* IRWindowName() const;
    // By name, ignoring case; an unknown name changes nothing (false).
    bool setIRWindowName(const std::string& name);
    // Script code; a code outside the table sets error -1708.
    std::optional<std::uint32_t> IRWindow() const;
    void setIRWindow(std::uint32_t code);
    bool configureIRFFT();

    // ---- display (ZEVODualFFTDataChannelDisplay.cpp) ---------------------
    void setFunctionIndex(std::uint32_t index);
    // Stores r² while a power function (7, 11, 13) is shown.
    void setDBReference(float reference);
    std::int32_t displayBufferLength() const override;
    // From bin 1 on a logarithmic frequency axis.
    const float* displayYData() const override;
    void updateDisplayXBuffer() override;
    void updateDisplayYBuffer() override;
    float xDataValueAtIndex(std::int32_t index) const override;
    float yDataValueAtIndex(std::int32_t index) const override;
    void computePeakValues(const float* values, std::uint32_t count);
    void autoSetVerticalScale() override;
    void setAutoScale(std::uint32_t mode) override;
    std::uint32_t autoScale() const { return autoscaleSelections_[fi()]; }
    void setVerticalScaleType(std::uint32_t type);
    std::uint32_t verticalScaleType() const { return verticalScaleTypes_[fi()]; }
    void setVerticalScaleSelection(std::uint64_t selection) override;
    std::uint64_t verticalScaleSelection() const { return verticalScaleSelections_[fi()]; }
    std::uint64_t verticalScaleLogSelection() const { return verticalScaleLogSelections_[fi()]; }
    std::uint64_t verticalScaledBSelection() const { return verticalScaledBSelections_[fi()]; }
    std::uint64_t currentVerticalScaleSelection() const;
    void setCurrentVerticalScaleSelection(std::uint64_t selection);
    double verticalOffset() const override { return prevRoundSliderValues_[fi()]; }
    void setVerticalOffset(double position) override;
    double verticalOffsetForText() const override { return verticalOffsets_[fi()]; }
    void setVerticalOffsetFromText(double value) override;
    void setAutoScaleForAllFunctions(std::uint32_t mode);
    void setVerticalScaleSelectionForAllFunctions(std::uint32_t selection);
    // The linear step of each function whose bit (1 << function) is set goes
    // back to the one a new channel has.
    void resetLinearStepsOfFunctions(std::uint32_t functions);
    void setVerticalScaleLogSelectionForAllFunctions(std::uint32_t selection);
    void setVerticalScaledBSelectionForAllFunctions(std::uint32_t selection);
    void setVerticalOffsetFromTextForAllFunctions(double value);
    // Function class: 'A' follows the IR window, 'B' full resolution,
    // 'T' time from lag 0, 'L' lags centred on 0.
    static char functionClass(std::uint32_t function);

    // ---- capture, archive, export ----------------------------------------
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    // The archived settings after the FFT channel's, in the order of the
    // archive; the spectra and the window edges are read by hand.
    static const tsl::FieldTable<ZEVODualFFTDataChannel>& dualFields();
    bool writeDataToFile(const std::string& path) override;
    // The MAT-file layout: "Parameters", then "TransferFunctionData",
    // "CrossSpectralData", "TimeWindowedData" (only with an impulse-response
    // window), "ImpulseResponseData" and "CrossCorrelationData".
    struct MatLayout {
        std::vector<ZEVOExportField> parameters;
        std::vector<std::pair<std::string, std::vector<ZEVOExportField>>> subStructures;
    };
    // The MAT layout: "Parameters", then the channel's own sub-structures
    // in order (no "Data").
    MatLayout matFileStructure(const ZEVOExportContext& context);
    std::string textFileContents(const ZEVOExportContext& context);

protected:
    std::unique_ptr<ZEVODataChannel> makeChannelOfSameClass() const override;
    void copyStateInto(ZEVODataChannel& copy, Clock::time_point when) const override;
    void encodeCompletedBlock(tsl::KeyedArchiver& archiver) const override;

private:
    // The stored spectra and window edges; throw ArchiveError when damaged.
    void decodeSpectra(const tsl::KeyedUnarchiver& unarchiver);
    void decodeWindowEdges(const tsl::KeyedUnarchiver& unarchiver);
    struct Pair {
        std::vector<float> measurement;
        std::vector<float> reference;
        float peakPos = 0.0f;
        float peakNeg = 0.0f;
        std::uint64_t generation = 0;
        std::uint64_t number = 0; // the blocks'
    };
    // The latest completed measurement block, wherever it has moved since
    // (nullptr after a restart); buffer, function and pair locks held.
    const std::vector<float>* latestCompletedMeasurement() const;

    std::uint32_t fi() const { return functionIndex_ < numberOfFunctions ? functionIndex_ : NoFunction; }
    void initDefaults(std::uint32_t selection);
    void allocateOwnBuffers();
    void joinAnalysisPool();
    // On a pool thread: the pair posted, if it is still pending.
    void runPostedAnalysis();
    // Under dataBufferLock_: a block of one input is complete.
    void blockCompleted(bool measurement);
    // Under dataBufferLock_, after a delivery to one input.
    void realignIfSlipped(bool measurement);
    // Under dataBufferLock_: both inputs start their blocks from nothing.
    void restartBlocks();
    // A realignment: the blocks and their peaks start again, counted.
    void restartAsRealignment();
    void feedLongReferenceData(const float* data, int length, int stride);
    // Takes the pending pair and analyses it; false when none was pending.
    bool analysePendingPair();
    void analysePair(const Pair& pair);
    void syncReferenceFilters();
    void refreshStats(const float* y, const float* x);
    void applySourceCorrection(Complex* Y) const;
    void foldSpectra();
    // Pieces for one input: feeds at most the room that completes one block.
    std::int64_t freeRoom(bool measurement) const;
    void appendBlock(bool measurement, const float* samples, std::uint32_t count);
    float phaseOf(double re, double im) const;
    void groupDelay(float* out, const float* phase, std::uint32_t n, double resolution) const;
    void setupIRWindowingCoefficients();
    void rebuildDualDisplayX();
    void rebuildDualDisplayY();
    double windowedResolution() const;
    std::uint32_t guardbandedLines() const;

    ZEVOKissFFT kissifft_;
    std::mutex IRFFTLock_;
    const ZEVODualFFTDataChannel* sourceCorrection_ = nullptr;
    std::vector<Complex> correctionTransfer_;
    std::vector<float> correctionMag_;
    std::uint32_t sourceCorrectionSelection_ = 0;
    std::uint32_t sourceCorrectionFreqIndexMin_ = 0;
    std::uint32_t sourceCorrectionFreqIndexMax_ = 0;
    ZEVODeviceChannel* referenceChannel_ = nullptr;
    std::uint32_t sourceSelection_ = 0;
    std::uint32_t referenceSelection_ = 0;
    bool fullRefBuffer_ = false;
    bool sourceChannelReady_ = false;
    bool referenceReady_ = false;
    double referenceTimeDelay_ = 0.0;
    // Made on first use, on the main thread.
    mutable std::unique_ptr<tsl::ScriptProperties> scriptProperties_;
    std::uint32_t referenceDelayInSamples_ = 0;
    std::uint32_t referenceDelaySamplesRemaining_ = 0;
    std::array<std::uint32_t, numberOfFunctions> verticalScaleTypes_ {};
    std::array<std::uint32_t, numberOfFunctions> verticalScaleSelections_ {};
    std::array<std::uint32_t, numberOfFunctions> verticalScaleLogSelections_ {};
    std::array<std::uint32_t, numberOfFunctions> verticalScaledBSelections_ {};
    std::array<std::uint32_t, numberOfFunctions> autoscaleSelections_ {};
    std::array<double, numberOfFunctions> prevRoundSliderValues_ {};
    std::array<double, numberOfFunctions> verticalOffsets_ {};
    std::vector<float> pingRefDataBuffer_;
    std::vector<float> pongRefDataBuffer_;
    std::int32_t numberOfSamplesInCurrentRefBuffer_ = 0;
    std::vector<float> inRawReferenceDataBuffer_;
    std::vector<float> inTempReferenceBufferPing_;
    std::vector<float> inTempReferenceBufferPong_;
    bool currentRefBufferIsPing_ = true;
    std::vector<Complex> sourceChannelFreqDataBuffer_;
    std::vector<Complex> refFreqDataBuffer_;
    std::vector<float> GxxResultBuffer_, previousGxxResultBuffer_;
    std::vector<float> GyyResultBuffer_, previousGyyResultBuffer_;
    std::vector<float> GxyResultBuffer_, GxyResultBufferImag_;
    std::vector<float> previousGxyResultBuffer_, previousGxyResultBufferImag_;
    std::vector<float> GyxResultBufferImag_, previousGyxResultBufferImag_;
    std::vector<float> transferFunctionMag_;
    std::vector<Complex> transferFunction_;
    std::vector<Complex> windowedTransferFunction_;
    ZEVOFrequencyWeightingFilter refWeightingFilter_;
    ZEVODecimator refDecimator_;
    float refStandardDeviation_ = 1.0f;
    float refVariance_ = 1.0f;
    float refMean_ = 0.0f;
    std::string name_;
    std::string refChannelLabel_;
    std::string refChannelUnitLabel_;
    double refChannelSensitivity_ = 1.0;
    double refTransducerSensitivity_ = 1.0;
    bool useFullIR_ = true;
    std::uint32_t IRWindowingSelection_ = 0;
    std::int32_t windowLeftEdgeIndex_ = 0;
    std::int32_t windowRightEdgeIndex_ = 0;
    std::int32_t windowedIRLength_ = 0;
    ZEVOKissFFT IRFFT_;
    std::int32_t IRFFTLength_ = 0;
    std::vector<float> IRWindowCoefficients_;
    std::vector<float> scratch_;

    // The analysis hand-over.
    mutable std::mutex pairLock_;
    std::condition_variable pairCondition_;
    Pair pending_;
    Pair working_;
    // A pair has been analysed since the last reset (the analysis' own view
    // of fullBuffer_, which the input side owns).
    bool analysedAPair_ = false;
    // Blocks completed per input since the reset, and the last two completed
    // blocks of each input with their numbers. Only blocks of the same number
    // form a pair: the delay keeps the measurement up to a block behind the
    // reference, and a long delivery of one input completes several blocks
    // before the other input gets any, yet no block is ever paired with one
    // of another time.
    struct CompletedBlock {
        std::vector<float> samples;
        std::uint64_t number = 0;
        float peakPos = 0.0f;
        float peakNeg = 0.0f;
    };
    std::uint64_t measurementBlocks_ = 0;
    std::uint64_t referenceBlocks_ = 0;
    std::array<CompletedBlock, 2> measurementHistory_;
    std::array<CompletedBlock, 2> referenceHistory_;
    bool pairPending_ = false;
    bool analysing_ = false;
    std::uint64_t completedPairs_ = 0;
    std::uint64_t analysedPairs_ = 0;
    std::uint64_t droppedPairs_ = 0;
    std::uint64_t replacedPairs_ = 0;
    std::uint64_t realignments_ = 0;
    // Per input (measurement, reference): samples taken since the blocks
    // started, and the deliveries in a row after which it was still two
    // blocks behind the other without gaining on it.
    struct Slip {
        std::uint32_t deliveries = 0;
        std::int64_t gapAtStart = 0;
    };
    static constexpr std::uint32_t kSlippedDeliveriesToRealign = 8;
    std::array<std::uint64_t, 2> appendedSamples_ {0, 0};
    std::array<Slip, 2> slips_ {};
    bool pairedSinceStart_ = false;
    // Device frames each input lost since it was last put in step, and the
    // reference samples still to skip to be in step with the measurement
    // (the measurement's own skip is the delay's count).
    std::array<std::uint64_t, 2> lostFrames_ {0, 0};
    std::uint64_t referenceSkipRemaining_ = 0;
    // Under dataBufferLock_, before a delivery: puts the inputs back in
    // step after unequal losses.
    void realignAfterLosses();
    std::uint64_t replacedPairsBase_ = 0;
    std::atomic<std::int64_t> analysisStallMilliseconds_ {0};
    struct AnalysisJob : ZEVOAnalysisPool::Job {
        explicit AnalysisJob(ZEVODualFFTDataChannel& c) : channel(c) {}
        void run() override { channel.runPostedAnalysis(); }
        ZEVODualFFTDataChannel& channel;
    };
    AnalysisJob analysisJob_ {*this};
    std::shared_ptr<ZEVOAnalysisPool> analysisPool_;
};
