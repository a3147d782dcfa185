/*
 * Measures a signal in octave or third-octave bands beside its broadband level.
 * analyseCurrentBlock() updates the broadband readings, gathers the samples in
 * unprocessedDataBuffer and, once enough wait, lets processTheData() run the bands from the
 * highest down, decimating the buffer on the way; each band filter feeds a level channel of its
 * own. Filters, band channels and carried state form one bank under dataBufferLock, which the
 * worker holds while it measures. The constructors build no bank: configureBandPassFilters() does,
 * called by setBandwidth() on a change of width.
 */
#include "ZEVOOctaveDataChannel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace {

// Band channels take blocks of up to the whole waiting buffer; sized for it
// at once, they never allocate on the worker thread.
uint32_t bandBufferLength(uint32_t broadbandLength)
{
    return std::max(broadbandLength, ZEVOOctaveDataChannel::unprocessedDataBufferLength);
}

} // namespace

ZEVOOctaveDataChannel::ZEVOOctaveDataChannel() : ZEVOOctaveDataChannel(nullptr) {}

ZEVOOctaveDataChannel::ZEVOOctaveDataChannel(ZEVOLevelChannelClient* viewController)
    : ZEVOSLMDataChannel(viewController),
      unprocessedDataBuffer(unprocessedDataBufferLength),
      decimationScratch(unprocessedDataBufferLength)
{
    ZEVOSLMDataChannel::setValidSampleRateSelection(2);
}

ZEVOOctaveDataChannel::ZEVOOctaveDataChannel(tsl::DecodeTag tag)
    : ZEVOSLMDataChannel(tag),
      unprocessedDataBuffer(unprocessedDataBufferLength),
      decimationScratch(unprocessedDataBufferLength)
{
}

ZEVOOctaveDataChannel::~ZEVOOctaveDataChannel()
{
    // A worker inside the bank finishes before the bands go.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    bandpassFilters.clear();
    SLMDataChannels.clear();
}

// ---- configuration

uint32_t ZEVOOctaveDataChannel::bandwidth() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return bandwidth_;
}

void ZEVOOctaveDataChannel::setBandwidth(uint32_t value)
{
    // Values beyond ThirdOctave are taken as Octave, and an unchanged width leaves the bank and
    // its waiting samples alone. The lock is given up before configureBandPassFilters() takes it,
    // because one thread must not lock a std::mutex twice.
    const uint32_t stored = value > ThirdOctave ? Octave : value;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        if (stored == bandwidth_)
            return;
        bandwidth_ = stored;
    }
    configureBandPassFilters();
}

uint32_t ZEVOOctaveDataChannel::numberOfBands() const
{
    // The size of the running bank, which changes with the swap and not with the settings.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return numberOfBands_;
}

bool ZEVOOctaveDataChannel::computeExtendedLowFrequencies() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return computeExtendedLowFrequencies_;
}

void ZEVOOctaveDataChannel::setComputeExtendedLowFrequencies(bool on)
{
    // Changes the setting alone; the bank keeps its bands until configureBandPassFilters() is
    // called. processTheData() runs no band while the bank's count differs from the one the
    // settings call for.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    computeExtendedLowFrequencies_ = on;
}

std::span<const float> ZEVOOctaveDataChannel::centreFrequencies() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return ZEVOOctaveBandPlan::centreFrequencies(bandwidth_, computeExtendedLowFrequencies_);
}

void ZEVOOctaveDataChannel::configureBandPassFilters()
{
    // The broadband settings in one hold of the lock, which the worker
    // holds while it measures.
    uint32_t width, selection, bufferLength, timeWeighting;
    bool extended;
    double rate, sensitivity;
    int64_t percentile;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        width = bandwidth_;
        extended = computeExtendedLowFrequencies_;
        selection = frequencyWeighting_.validSampleRateSelection();
        rate = channelSampleRate_;
        bufferLength = bandBufferLength(inDataBufferLength_);
        sensitivity = channelSensitivity_;
        timeWeighting = timeWeighting_.timeWeighting();
        percentile = percentileValue_;
    }
    const std::string text = label();
    const uint32_t count = ZEVOOctaveBandPlan::bandCount(width, extended);
    const ZEVOOctaveBandPlan::Family family = ZEVOOctaveBandPlan::family(selection);

    // The new bank is built beside the running one and swapped in under the
    // lock, so the worker waits only for the swap.
    std::vector<std::unique_ptr<ZEVOOctaveBandFilter>> filters;
    std::vector<std::unique_ptr<ZEVOSLMDataChannel>> bands;
    for (uint32_t i = 0; i < count; ++i) {
        // The plan says which filter of the family serves band i and how far its input is
        // decimated; it has to agree with the order of runs and decimations in processTheData().
        const ZEVOOctaveBandPlan::Band plan = ZEVOOctaveBandPlan::band(width, extended, family, i);
        auto filter = std::make_unique<ZEVOOctaveBandFilter>();
        filter->setBandwidth(width);
        filter->setValidSampleRateSelection(selection);
        filter->setBand(plan.filterIndex);
        filter->reserve(unprocessedDataBufferLength);
        filters.push_back(std::move(filter));

        auto band = std::make_unique<ZEVOSLMDataChannel>();
        band->setDataBufferLength(bufferLength);
        band->setChannelSensitivity(sensitivity);
        band->setTransducerSensitivity(transducerSensitivity());
        band->setLabel(text);
        band->setChannelUnitLabel(channelUnitLabel());
        band->setChannelDeviceUnits(deviceUnits());
        band->setDeviceUnitLabel(deviceUnitLabel());
        band->setDeviceName(deviceName());
        band->setDeviceUID(deviceUID());
        // The broadband input is weighted already.
        band->setFrequencyWeightingSelection(Flat);
        band->setTimeWeighting(timeWeighting);
        band->setPercentileValue(percentile);
        // The band measures decimated samples and needs their rate: 48000 Hz behind a decimation
        // of 8 gives 6000 Hz.
        band->setChannelSampleRate(rate / plan.decimation);
        bands.push_back(std::move(band));
    }
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        // After the swap the local vectors hold the old bank. The waiting samples and the
        // decimation state belong to it too, so they are cleared in the same hold of the lock.
        bandpassFilters.swap(filters);
        SLMDataChannels.swap(bands);
        numberOfBands_ = count;
        clearBankState();
    }
    // The worker can no longer reach the old channels, so they are destroyed outside the lock.
    for (auto& old : bands)
        old->destroy();
}

template <class Apply> void ZEVOOctaveDataChannel::forEachBandChannel(Apply apply)
{
    // Held for the whole walk, so the bank cannot be swapped midway. For the same reason apply
    // must not call a method of this channel that takes dataBufferLock again.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    for (auto& band : SLMDataChannels)
        apply(*band);
}

void ZEVOOctaveDataChannel::setPercentileValue(int64_t percentile)
{
    ZEVOSLMDataChannel::setPercentileValue(percentile);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setPercentileValue(percentile); });
}

void ZEVOOctaveDataChannel::setValidSampleRateSelection(uint32_t selection)
{
    ZEVOSLMDataChannel::setValidSampleRateSelection(selection);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setValidSampleRateSelection(selection); });
    std::lock_guard<std::mutex> lock(dataBufferLock);
    for (auto& filter : bandpassFilters)
        filter->setValidSampleRateSelection(selection);
}

bool ZEVOOctaveDataChannel::setTimeWeighting(uint32_t weighting)
{
    // A weighting the base class refuses is not passed on, so the bands stay in step with the
    // broadband level.
    if (!ZEVOSLMDataChannel::setTimeWeighting(weighting))
        return false;
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setTimeWeighting(weighting); });
    return true;
}

void ZEVOOctaveDataChannel::setDataBufferLength(uint32_t length)
{
    ZEVOSLMDataChannel::setDataBufferLength(length);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setDataBufferLength(bandBufferLength(length)); });
}

void ZEVOOctaveDataChannel::setChannelSensitivity(double sensitivity)
{
    ZEVOSLMDataChannel::setChannelSensitivity(sensitivity);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setChannelSensitivity(sensitivity); });
}

void ZEVOOctaveDataChannel::setTransducerSensitivity(double sensitivity)
{
    ZEVOSLMDataChannel::setTransducerSensitivity(sensitivity);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setTransducerSensitivity(sensitivity); });
}

void ZEVOOctaveDataChannel::setChannelSampleRate(double rate)
{
    ZEVOSLMDataChannel::setChannelSampleRate(rate);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setChannelSampleRate(rate); });
}

void ZEVOOctaveDataChannel::setLabel(const std::string& text)
{
    ZEVOSLMDataChannel::setLabel(text);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setLabel(text); });
}

void ZEVOOctaveDataChannel::setChannelUnitLabel(const std::string& text)
{
    ZEVOSLMDataChannel::setChannelUnitLabel(text);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setChannelUnitLabel(text); });
}

void ZEVOOctaveDataChannel::setChannelDeviceUnits(uint32_t units)
{
    ZEVOSLMDataChannel::setChannelDeviceUnits(units);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setChannelDeviceUnits(units); });
}

void ZEVOOctaveDataChannel::setDeviceUnitLabel(const std::string& text)
{
    ZEVOSLMDataChannel::setDeviceUnitLabel(text);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setDeviceUnitLabel(text); });
}

void ZEVOOctaveDataChannel::setDeviceName(const std::string& name)
{
    ZEVOSLMDataChannel::setDeviceName(name);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setDeviceName(name); });
}

void ZEVOOctaveDataChannel::setDeviceUID(const std::string& uid)
{
    ZEVOSLMDataChannel::setDeviceUID(uid);
    forEachBandChannel([&](ZEVOSLMDataChannel& b) { b.setDeviceUID(uid); });
}

void ZEVOOctaveDataChannel::reset()
{
    ZEVOSLMDataChannel::reset();
    // Band channels, filters, decimators and waiting samples all carry past signal; one hold of
    // the lock clears them, so no band run meets a bank that is half reset.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    for (auto& band : SLMDataChannels)
        band->reset();
    for (auto& filter : bandpassFilters)
        filter->reset();
    clearBankState();
}

void ZEVOOctaveDataChannel::clearBankState()
{
    // Both callers hold the lock. A zero count is enough to drop the waiting samples, since new
    // ones overwrite the buffer from its start.
    unprocessedDataSamples_ = 0;
    decimationIndices.fill(0);
    for (auto& state : decimationFilterHistory)
        state.fill(0.0);
}

// ---- per-band results

#define ZEVO_OCTAVE_BAND_READING(Type, name, reading)                                                                  \
    Type ZEVOOctaveDataChannel::name(uint32_t band) const                                                              \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(dataBufferLock);                                                              \
        if (band >= SLMDataChannels.size())                                                                            \
            return 0;                                                                                                  \
        return static_cast<Type>(SLMDataChannels[band]->reading());                                                    \
    }

// A band index past the bank reads 0, which cannot be told from a true 0; bandReadings() returns
// nullopt instead. The lock keeps the band from being swapped out while it is read.
ZEVO_OCTAVE_BAND_READING(float, soundLevelAtIndex, soundLevel)
ZEVO_OCTAVE_BAND_READING(float, soundLevelMaxAtIndex, soundLevelMax)
ZEVO_OCTAVE_BAND_READING(float, soundLevelPeakAtIndex, soundLevelPeak)
ZEVO_OCTAVE_BAND_READING(float, equivalentSoundLevelAtIndex, equivalentSoundLevel)
ZEVO_OCTAVE_BAND_READING(double, bandSampleRate, channelSampleRate)

#undef ZEVO_OCTAVE_BAND_READING

double ZEVOOctaveDataChannel::percentileLevelAtIndex(uint32_t band, int64_t percentile) const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    if (band >= SLMDataChannels.size())
        return 0.0;
    return SLMDataChannels[band]->computeLxForPercentile(percentile);
}

std::optional<ZEVOSLMDataChannel::Readings> ZEVOOctaveDataChannel::bandReadings(uint32_t band) const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    if (band >= SLMDataChannels.size())
        return std::nullopt;
    return SLMDataChannels[band]->readings();
}

uint32_t ZEVOOctaveDataChannel::unprocessedDataSamples() const
{
    // Below processingThreshold whenever the lock is free, because analyseCurrentBlock() has the
    // buffer emptied once it reaches that count.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return unprocessedDataSamples_;
}

// ---- processing (worker thread, lock held)

bool ZEVOOctaveDataChannel::analyseCurrentBlock()
{
    const uint32_t n = availableDataLength;
    if (n == 0)
        return false;
    const double* x = outDataBuffer.data();
    // The broadband levels advance once per block, whatever its length.
    computePeakLevel();
    computeRMSLevel(x, n);
    computeSoundLevel(x, n);
    computeEquivalentSoundLevel(x, n);
    markLxStale();
    dataAvailable_ = true;

    bool report = false;
    // Each piece takes at most the room left. If the buffer held 1000 samples with a threshold of
    // 600 and 500 waited, a block of 1200 would go in as 500, which fills it and runs the bands,
    // then as 700, which runs them again. The threshold must not exceed the buffer length, or a
    // full buffer would leave pieces of 0 and the loop would not end.
    for (uint32_t placed = 0; placed < n;) {
        const uint32_t piece = std::min(unprocessedDataBufferLength - unprocessedDataSamples_, n - placed);
        std::memcpy(unprocessedDataBuffer.data() + unprocessedDataSamples_, x + placed, piece * sizeof(double));
        unprocessedDataSamples_ += piece;
        placed += piece;
        // processTheData() stands first so that an earlier true cannot skip the call.
        if (unprocessedDataSamples_ >= processingThreshold)
            report = processTheData() || report;
    }
    return report;
}

void ZEVOOctaveDataChannel::runBand(uint32_t band, uint32_t length)
{
    if (band >= numberOfBands_ || length == 0)
        return;
    ZEVOOctaveBandFilter& filter = *bandpassFilters[band];
    filter.filterDataToFloat(unprocessedDataBuffer.data(), length);
    ZEVOSLMDataChannel* meter = SLMDataChannels[band].get();
    const float* output = filter.filteredFloatData();
    addDataSideBySide(&meter, &output, 1, length);
}

void ZEVOOctaveDataChannel::runBands(uint32_t first, uint32_t count, uint32_t length)
{
    // A range that reaches past the bank runs none of its bands.
    if (first + count > numberOfBands_ || length == 0)
        return;
    std::array<ZEVOOctaveBandFilter*, maximumBandsPerRun> filters {};
    std::array<ZEVOSLMDataChannel*, maximumBandsPerRun> meters {};
    std::array<const float*, maximumBandsPerRun> outputs {};
    // Every filter here reads the same samples, so callers decimate only afterwards. If
    // maximumBandsPerRun were 4, bands 6 to 12 would go as 6 to 9 and 10 to 12.
    for (uint32_t at = first; at < first + count; at += maximumBandsPerRun) {
        const uint32_t run = std::min(maximumBandsPerRun, first + count - at);
        for (uint32_t b = 0; b < run; ++b)
            filters[b] = bandpassFilters[at + b].get();
        ZEVOOctaveBandFilter::filterDataToFloat(filters.data(), run, unprocessedDataBuffer.data(), length);
        for (uint32_t b = 0; b < run; ++b) {
            meters[b] = SLMDataChannels[at + b].get();
            outputs[b] = filters[b]->filteredFloatData();
        }
        addDataSideBySide(meters.data(), outputs.data(), run, length);
    }
}

uint32_t ZEVOOctaveDataChannel::decimate(uint32_t point, uint32_t length, uint32_t& stage)
{
    // The next lower bands read the kept samples from the front of unprocessedDataBuffer. The
    // history is chosen by the order of decimations within a pass, so stage starts at 0 in each
    // pass; the index is chosen by the band or group just run.
    const uint32_t kept = ZEVOOctaveDecimator::decimate(unprocessedDataBuffer.data(), length, decimationScratch.data(),
                                                        decimationFilterHistory[stage], decimationIndices[point]);
    ++stage;
    return kept;
}

bool ZEVOOctaveDataChannel::processTheData()
{
    // Kept because len shrinks with the decimations, while countUnreported() is given the
    // undecimated count.
    const uint32_t m = unprocessedDataSamples_;
    uint32_t len = m;
    uint32_t stage = 0;
    const bool extended = computeExtendedLowFrequencies_;
    const ZEVOOctaveBandPlan::Family family =
        ZEVOOctaveBandPlan::family(frequencyWeighting_.validSampleRateSelection());
    // Only a bank that matches its own settings runs; a damaged one waits
    // for its rebuild.
    const bool whole = numberOfBands_ == ZEVOOctaveBandPlan::bandCount(bandwidth_, extended)
        && bandpassFilters.size() == numberOfBands_ && SLMDataChannels.size() == numberOfBands_;
    if (whole && numberOfBands_ > 0) {
        // The top octave band, or the top group of third-octave bands: group g holds bands 3g to
        // 3g + 2, so groups 0 to 9 are bands 0 to 29.
        uint32_t t = extended ? 14 : 9;
        if (bandwidth_ == Octave) {
            // Before the shared run below, FamilyC decimates twice, FamilyA not at all and any
            // other family once. Without extended bands, FamilyC runs 9, decimates, runs 8,
            // decimates and leaves t at 7; t-- still passes the old t as the decimation point.
            if (family == ZEVOOctaveBandPlan::FamilyC) {
                runBand(t, len);
                len = decimate(t--, len, stage);
            }
            if (family != ZEVOOctaveBandPlan::FamilyA) {
                runBand(t, len);
                len = decimate(t--, len, stage);
            }
            // The bands above the first decimation all read the same samples.
            if (const uint32_t last = extended ? 10 : 5; t > last) {
                // Without extended bands, FamilyA comes here with t at 9 and runs 6 to 9, FamilyC
                // with t at 7 and runs 6 and 7.
                runBands(last + 1, t - last, len);
                t = last;
            }
            // From here a band is run before its samples are decimated for the one below, as
            // decimation replaces what the filter has to read.
            for (uint32_t b = extended ? 10 : 5; b >= (extended ? 2u : 1u); --b) {
                runBand(b, len);
                len = decimate(b, len, stage);
            }
            // When extended, bands 1 and 0 share the last rate; otherwise band 0 alone follows the
            // decimation after band 1.
            if (extended)
                runBand(1, len);
            runBand(0, len);
        } else {
            const auto group = [&](uint32_t g) { runBands(3 * g, 3, len); };
            // Band 30 lies above group 9 and is run alone, before any decimation. When extended,
            // group 10 holds it.
            if (!extended)
                runBand(30, len);
            if (family == ZEVOOctaveBandPlan::FamilyC) {
                group(t);
                len = decimate(t--, len, stage);
            }
            if (family != ZEVOOctaveBandPlan::FamilyA) {
                group(t);
                len = decimate(t--, len, stage);
            }
            // FamilyA without extended bands has t at 9 here and runs 9 bands from 3 * 7 = 21,
            // that is 21 to 29.
            if (const uint32_t last = extended ? 11 : 6; t > last) {
                runBands(3 * (last + 1), 3 * (t - last), len);
                t = last;
            }
            for (uint32_t g = extended ? 11 : 6; g >= (extended ? 2u : 1u); --g) {
                group(g);
                len = decimate(g, len, stage);
            }
            // As with octaves, the two lowest groups share the last rate when extended.
            if (extended)
                group(1);
            runBands(0, 3, len);
        }
    }
    // Cleared even if no band ran, so a bank waiting for its rebuild drops samples instead of
    // filling the buffer.
    unprocessedDataSamples_ = 0;
    return countUnreported(m);
}
