#pragma once
// Noise dose channel: a sound level channel (A-weighted, Slow) that adds up
// the noise exposure of its input into the dose of an occupational noise
// standard and the time-weighted average level derived from it:
//
//     E   += 10^((Lp − C) / q) · n · Ts      for each analysis piece of n
//                                            samples with Lp ≥ threshold
//     dose = 100 · E / (T · 3600)   %
//     TWA  = q · log10(dose / 100) + C      dB (−∞ before any exposure)
//
// with C the criterion level, q the exchange rate over log10 2 and T the
// normalisation time in hours (8 unless an archive carries another). Every
// piece counts with its own duration, so blocks of any length give the same
// dose. With C = 90, exchange rate 5 and threshold 80 this is the dose of
// the US occupational rule; with C = 85 and exchange rate 3 the one of its
// research institute.
//
// noiseSum is the sum of the relative rates 10^((Lp − C) / q) of all counted
// pieces; a restored or copied channel takes its exposure from its dose.
//
// Threads: as the sound level channel. The analysis runs under
// dataBufferLock on the worker thread; the setters of the dose settings and
// the readings take the same lock, so a block never meets half a change.

#include "ZEVOSLMDataChannel.h"

class ZEVODosimeterDataChannel : public ZEVOSLMDataChannel {
public:
    static constexpr double defaultCriterionLevel = 90.0;
    static constexpr double defaultThresholdLevel = 60.0;
    static constexpr double defaultExchangeRate = 3.0;
    static constexpr double defaultNormalizationTime = 8.0;

    // The readings of the dose, as one set.
    struct DoseReadings {
        double noiseDose;
        double timeWeightedAverage;
        double elapsedTime;
    };

    // A channel without a window: A, Slow, 44.1 kHz tables, reference
    // (20 µPa)², criterion 90 dB, threshold 60 dB, exchange rate 3 dB, 8 h.
    ZEVODosimeterDataChannel();
    // The same, reporting to its window.
    explicit ZEVODosimeterDataChannel(ZEVOLevelChannelClient* viewController);
    explicit ZEVODosimeterDataChannel(tsl::DecodeTag);

    // The sound level capture, then the dose and its settings unchanged.
    std::unique_ptr<ZEVOSLMDataChannel> copy() const override;

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    // The dose channel's own keys, after the sound level channel's.
    static const tsl::FieldTable<ZEVODosimeterDataChannel>& doseFields();

    // ---- settings (any thread; each takes the lock) -----------------------
    // They apply from the next piece on; what was counted stays.
    double criterionLevel() const;
    void setCriterionLevel(double level);
    double threshholdLevel() const;
    void setThreshholdLevel(double level);
    double exchangeRate() const;
    // Also sets the factor to rate / log10 2; not positive and finite is
    // ignored.
    void setExchangeRate(double rate);
    double exchangeRateFactor() const;
    double normalizationTime() const;

    // ---- readings ---------------------------------------------------------
    DoseReadings doseReadings() const;
    double noiseDose() const;
    // Also the exposure it stands for; a negative or non-finite dose is
    // ignored.
    void setNoiseDose(double dose);
    double timeWeightedAverage() const;
    void setTimeWeightedAverage(double level);
    double noiseSum() const;

    // Levels, elapsed time, dose, TWA, sum and exposure cleared; the dose
    // settings kept.
    void reset() override;
    // A tool's start continues the dose; only reset() begins it anew.
    void resetCurrentBuffer() override {}
    // A new block size restarts the levels but keeps the dose, its sum and
    // the elapsed time: a device's new buffer size loses no exposure.
    void setDataBufferLength(uint32_t length) override;

    ZEVOExportStructure matFileStructure(const ZEVOExportContext& context) const override;
    std::string textFileContents(const ZEVOExportContext& context) const override;

protected:
    bool analyseCurrentBlock() override;
    void pieceAnalysed(uint32_t samples) override;

private:
    void applyDefaults();
    // With the lock held.
    void clearDose();
    void updateDoseFromExposure();
    double exposureForDose(double dose) const;

    double noiseDose_ = 0.0;
    double criterionLevel_ = defaultCriterionLevel;
    double threshholdLevel_ = defaultThresholdLevel;
    double exchangeRate_ = defaultExchangeRate;
    double exchangeRateFactor_ = 0.0;
    double normalizationTime_ = defaultNormalizationTime;
    double timeWeightedAverage_ = 0.0;
    double noiseSum_ = 0.0;
    // Criterion-level seconds: the exposure the dose is made from.
    double exposure_ = 0.0;
};
