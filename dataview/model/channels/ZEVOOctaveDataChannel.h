#pragma once
// Octave-band channel: a sound level channel that measures the broadband
// levels of its weighted input and, beside them, the same levels in every
// band of an octave or third-octave filter bank. Each band has a band-pass
// (ZEVOOctaveBandFilter) and a flat sound level channel of its own, fed at
// the band's rate: the filters exist only for the 44.1 and 48 kHz families,
// so the higher rates and the lower bands are reached by decimating by 2
// (ZEVOOctaveDecimator) between octaves, the highest band first
// (ZEVOOctaveBandPlan gives each band's row and factor). Bands that read the
// same samples are filtered and measured side by side.
//
// The weighted samples wait in a buffer of 8192; whenever 4096 or more
// wait, the bank runs over all of them and the window is told once more
// than 0.1 s of input has passed through it. The broadband levels advance
// once per input block.
//
// Threads: the input path runs on the device's worker thread with
// dataBufferLock held (the inherited sample entry takes it); the bank is
// rebuilt, reset and read on the main thread under the same lock, so the
// worker never meets a half-built band list and nothing reads a freed one.
// Lock order: this channel's lock, then a band channel's own.
//
// New channels have no bands: the owner sets source, time weighting,
// bandwidth, extended flag and rate selection, then calls
// configureBandPassFilters() and reset(). A caller that changes the sample
// rate rebuilds the bank afterwards (the forwarded rate is the full one).

#include "ZEVOOctaveBandFilter.h"
#include "ZEVOOctaveBandPlan.h"
#include "ZEVOOctaveDecimator.h"
#include "ZEVOSLMDataChannel.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ZEVOOctaveDataChannel : public ZEVOSLMDataChannel {
public:
    enum : uint32_t { Octave = 0, ThirdOctave = 1 };
    static constexpr uint32_t unprocessedDataBufferLength = 8192;
    static constexpr uint32_t processingThreshold = 4096;
    static constexpr uint32_t decimationPoints = 15;
    static constexpr uint32_t kOctaveBandwidthOctave = 0x4f425768; // 'OBWh'
    static constexpr uint32_t kOctaveBandwidthThird = 0x4f425468; // 'OBTh'

    ZEVOOctaveDataChannel();
    explicit ZEVOOctaveDataChannel(ZEVOLevelChannelClient* viewController);
    explicit ZEVOOctaveDataChannel(tsl::DecodeTag);
    ~ZEVOOctaveDataChannel() override;

    // The broadband capture, then deep copies of both band lists; waiting
    // samples and decimation state are not copied.
    std::unique_ptr<ZEVOSLMDataChannel> copy() const override;

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    // The bank as stored, when it is whole (a band count of the table, both
    // lists that long, every filter of the stored bandwidth); otherwise it
    // is rebuilt from the decoded settings.
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    // The octave channel's own keys, after the sound level channel's.
    static const tsl::FieldTable<ZEVOOctaveDataChannel>& octaveFields();

    // Configuration (main thread).
    uint32_t bandwidth() const;
    // A new value (2 and above become 0) rebuilds the bank; the current one
    // does nothing.
    void setBandwidth(uint32_t bandwidth);
    uint32_t numberOfBands() const;
    bool computeExtendedLowFrequencies() const;
    // Takes effect at the next configureBandPassFilters().
    void setComputeExtendedLowFrequencies(bool on);
    void configureBandPassFilters();
    std::span<const float> centreFrequencies() const;

    // Each forwards its argument to every band channel after the broadband
    // channel (the rate selection to every band filter too).
    void setPercentileValue(int64_t percentile) override;
    void setValidSampleRateSelection(uint32_t selection) override;
    bool setTimeWeighting(uint32_t weighting) override;
    void setDataBufferLength(uint32_t length) override;
    void setChannelSensitivity(double sensitivity) override;
    void setTransducerSensitivity(double sensitivity) override;
    void setChannelSampleRate(double rate) override;
    void setLabel(const std::string& label) override;
    void setChannelUnitLabel(const std::string& label) override;
    void setChannelDeviceUnits(uint32_t units) override;
    void setDeviceUnitLabel(const std::string& label) override;
    void setDeviceName(const std::string& name) override;
    void setDeviceUID(const std::string& uid) override;

    // Broadband and bands to their reset state, waiting samples dropped,
    // decimation phases and states cleared.
    void reset() override;

    // Per-band results; 0 for an index at or beyond the band count.
    float soundLevelAtIndex(uint32_t band) const;
    float soundLevelMaxAtIndex(uint32_t band) const;
    float soundLevelPeakAtIndex(uint32_t band) const;
    float equivalentSoundLevelAtIndex(uint32_t band) const;
    double percentileLevelAtIndex(uint32_t band, int64_t percentile) const;
    // All readings of one band as one set; nothing beyond the count.
    std::optional<Readings> bandReadings(uint32_t band) const;
    // The rate a band's channel measures at; 0 beyond the count.
    double bandSampleRate(uint32_t band) const;
    uint32_t unprocessedDataSamples() const;

    // Scripting: 'OBWh' or 'OBTh'; any other code sets -1708 and changes
    // nothing.
    uint32_t octaveBandwidth() const;
    void setOctaveBandwidth(uint32_t code);

    ZEVOExportStructure matFileStructure(const ZEVOExportContext& context) const override;
    std::string textFileContents(const ZEVOExportContext& context) const override;

protected:
    bool analyseCurrentBlock() override;

private:
    // With the lock held.
    bool processTheData();
    void runBand(uint32_t band, uint32_t length);
    // Bands first … first + count − 1 over the same samples.
    static constexpr uint32_t maximumBandsPerRun = 12;
    void runBands(uint32_t first, uint32_t count, uint32_t length);
    uint32_t decimate(uint32_t point, uint32_t length, uint32_t& stage);
    void clearBankState();
    template <class Apply> void forEachBandChannel(Apply apply);
    std::string filterBandwidthName() const;

    std::vector<std::unique_ptr<ZEVOOctaveBandFilter>> bandpassFilters;
    std::vector<std::unique_ptr<ZEVOSLMDataChannel>> SLMDataChannels;
    uint32_t bandwidth_ = Octave;
    uint32_t numberOfBands_ = 0;
    std::vector<double> unprocessedDataBuffer;
    std::vector<double> decimationScratch;
    uint32_t unprocessedDataSamples_ = 0;
    std::array<uint32_t, decimationPoints> decimationIndices {};
    std::array<ZEVOOctaveDecimator::State, decimationPoints> decimationFilterHistory {};
    bool computeExtendedLowFrequencies_ = false;
};
