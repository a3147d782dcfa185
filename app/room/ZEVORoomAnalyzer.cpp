/*
 * Splits an impulse response into bands and keeps one calculator per band, keyed by name, beside
 * one for the full bandwidth. computeFilteredIRs() builds this table from the stored samples;
 * computeRoomParameters() then applies changed integration limits to it without filtering again.
 * computedWith_ remembers the inputs of each calculator's last run, so unchanged bands are
 * skipped. tableIsThirdOctave_ records which band width the table was built for, and
 * calculatorFor() refuses band keys when the setting has changed since.
 */
#include "ZEVORoomAnalyzer.h"

#include "ZEVOOctaveBandFilter.h"
#include "ZEVOOctaveDecimator.h"
#include "ZEVORoomBandPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace tsl::room;

ZEVORoomAnalyzer::ZEVORoomAnalyzer() : audioFile_("wav") {}

ZEVORoomAnalyzer::~ZEVORoomAnalyzer() = default;

const std::vector<std::string>& ZEVORoomAnalyzer::filterBandKeys() const { return octaveBandKeys(); }

const std::vector<std::string>& ZEVORoomAnalyzer::filterBandKeysN3() const { return thirdOctaveBandKeys(); }

const std::vector<std::string>& ZEVORoomAnalyzer::currentBandKeys() const
{
    return filterBandwidth_ == 1 ? thirdOctaveBandKeys() : octaveBandKeys();
}

std::int64_t ZEVORoomAnalyzer::validSampleRateSelection() const
{
    return sampleRateSelection(roomResponse_.nominalSampleRate());
}

// Works in place and returns the shorter length. Each halving step has its own filter history, so
// step must be below kMaximumDecimations. The phase starts at 0 because the whole response is
// passed in one call.
std::uint32_t ZEVORoomAnalyzer::decimateInputData(double* data, std::uint32_t n, int step)
{
    std::uint32_t phase = 0;
    return ZEVOOctaveDecimator::decimate(data, n, data, decimationFilterHistory_[std::size_t(step)], phase);
}

ZEVORoomAnalyzer::Inputs ZEVORoomAnalyzer::inputsOf(const ZEVORoomCalculator& c)
{
    const auto n = std::int64_t(c.numberOfIRSamples());
    std::int64_t right = c.DecayIntegralRightIndex();
    // An index outside the response counts as its last sample: with 1000 samples, both -1 and 5000
    // become 999. Equivalent limits thus compare equal and cause no new run.
    if (right < 0 || right > n - 1)
        right = std::max<std::int64_t>(n - 1, 0);
    // A detected truncation point does not depend on the one given.
    if (c.detectDecayIntegralRightIndex())
        right = -1;
    return {std::max<std::int64_t>(c.DecayIntegralLeftIndex(), 0), right, c.detectDecayIntegralRightIndex(),
            c.teCutoff()};
}

void ZEVORoomAnalyzer::computeFilteredIRs()
{
    // The last table's calculators serve again, band by band, so that their
    // sample arrays need no new memory.
    auto previous = std::move(filteredRoomResponses_);
    filteredRoomResponses_.clear();
    // Hands out a calculator at most once per key, as the map keeps a null pointer after the move.
    // Those not asked for are destroyed with previous when the method returns.
    const auto recycled = [&previous](const std::string& key) {
        const auto it = previous.find(key);
        if (it == previous.end())
            return std::make_unique<ZEVORoomCalculator>();
        std::unique_ptr<ZEVORoomCalculator> c = std::move(it->second);
        c->reset();
        return c;
    };
    // The entries are keyed by address, and a recycled calculator keeps its address, so old
    // entries would pass for current ones.
    computedWith_.clear();
    const ZEVODataStore& store = roomResponse_.responseData();
    const std::int64_t length = store.dataLength();
    const double rate = roomResponse_.nominalSampleRate();
    DecayIntegralLeftIndex_ = 0;
    DecayIntegralRightIndex_ = std::max<std::int64_t>(length - 1, 0);
    // Nothing to analyse, or no time axis to analyse it on.
    if (length == 0 || !(rate > 0.0) || !std::isfinite(rate) || length > std::int64_t(UINT32_MAX)) {
        // The table stays empty, so calculatorFor() answers null and computeRoomParameters() has
        // nothing to do.
        samplePeriod_ = 0.0;
        return;
    }
    samplePeriod_ = 1.0 / rate;
    const auto n0 = std::uint32_t(length);

    auto full = recycled(kFullBandwidth);
    full->setNumberOfIRSamples(n0);
    full->setSamplePeriod(samplePeriod_);
    full->setTeCutoff(teCutoff_);
    std::memcpy(full->IRData().data(), store.samples(), n0 * sizeof(float));
    // Recorded before the run, as in computeRoomParameters(), so that a later call with the same
    // limits can skip it.
    computedWith_[full.get()] = inputsOf(*full);
    full->computeDecayCurve();
    full->computeRoomParameters();
    // Kept as a time, since the bands run at different rates: index 4800 at 48000 Hz is 0.1 s for
    // each of them.
    const double fullOnset = double(full->IRTimeZeroIndex()) * samplePeriod_;
    filteredRoomResponses_[kFullBandwidth] = std::move(full);

    const std::int64_t selection = validSampleRateSelection();
    // Without a usable rate selection the full-bandwidth result is the whole table.
    if (selection < 0)
        return;

    const bool third = filterBandwidth_ == 1;
    tableIsThirdOctave_ = third;
    ZEVOOctaveBandFilter filter;
    filter.setValidSampleRateSelection(selection);
    filter.setBandwidth(third ? ZEVOOctaveBandFilter::ThirdOctave : ZEVOOctaveBandFilter::Octave);
    for (int k = 0; k < kMaximumDecimations; ++k)
        decimationFilterHistory_[std::size_t(k)].fill(0.0);

    // A copy in double precision, because the decimation overwrites it; the stored response stays
    // intact.
    std::vector<double> work(store.samples(), store.samples() + n0);
    std::uint32_t n = n0;
    int decimations = 0;
    double bandRate = rate;
    const auto& keys = currentBandKeys();
    const auto& delays = third ? thirdOctaveFilterDelays() : octaveFilterDelays();
    // From the highest band down, so each halving builds on the one before and the samples never
    // have to be restored. This needs decimationsForBand() not to fall as the band index falls.
    // Two halvings from 48000 Hz leave 12000 Hz.
    for (int band = (third ? kThirdOctaveBands : kOctaveBands) - 1; band >= 0; --band) {
        while (decimations < decimationsForBand(third, selection, band)) {
            n = decimateInputData(work.data(), n, decimations);
            bandRate /= 2.0;
            ++decimations;
        }
        // Every band from a cleared filter, also where consecutive bands
        // share a designed band: no band inherits another's ringing.
        filter.setBand(designedBand(third, selection, band));
        filter.reset();
        filter.filterDataToFloat(work.data(), n);

        // Band 0 uses key 1: the first entry of the list does not belong to a filtered band.
        const std::string& key = keys[std::size_t(band) + 1];
        auto c = recycled(key);
        c->setNumberOfIRSamples(n);
        c->setSamplePeriod(1.0 / bandRate);
        c->setTeCutoff(teCutoff_);
        std::memcpy(c->IRData().data(), filter.filteredFloatData(), std::size_t(n) * sizeof(float));
        c->setIRTimeZeroMinValue(fullOnset);
        // A table entry of 5 is passed on as 0.005.
        c->setFilterDelay(delays[std::size_t(band)] * 0.001);
        computedWith_[c.get()] = inputsOf(*c);
        c->computeDecayCurve();
        c->computeRoomParameters();
        filteredRoomResponses_[key] = std::move(c);
    }
}

void ZEVORoomAnalyzer::computeRoomParameters()
{
    for (const std::string& key : currentBandKeys()) {
        ZEVORoomCalculator* c = calculatorFor(key);
        if (!c)
            continue;
        // The limits are in samples at the full rate. For a band halved twice the ratio is 0.25: a
        // left limit of 1001 becomes 250 and a right limit of 4001 becomes 1001. Rounding outwards
        // keeps the chosen span inside the band's span.
        const double ratio = samplePeriod_ / c->samplePeriod();
        c->setDecayIntegralLeftIndex(std::int64_t(std::floor(ratio * double(DecayIntegralLeftIndex_))));
        c->setDecayIntegralRightIndex(std::int64_t(std::ceil(ratio * double(DecayIntegralRightIndex_))));
        c->setDetectDecayIntegralRightIndex(detectDecayIntegralRightIndex_);
        const Inputs inputs = inputsOf(*c);
        auto& last = computedWith_[c];
        if (c->numberOfIRSamples() > 0 && !(last == inputs)) {
            last = inputs;
            c->computeDecayCurve();
            c->computeRoomParameters();
        }
    }
}

void ZEVORoomAnalyzer::setTeCutoff(float seconds)
{
    // The negated comparison turns away NaN as well as negative values.
    if (seconds == teCutoff_ || !(seconds >= 0.0f))
        return;
    teCutoff_ = seconds;
    for (const std::string& key : currentBandKeys())
        if (ZEVORoomCalculator* c = calculatorFor(key))
            c->setTeCutoff(seconds);
}

// The table keeps ownership. computeFilteredIRs() reuses or destroys the calculators, so a pointer
// must not be held across that call.
ZEVORoomCalculator* ZEVORoomAnalyzer::calculatorFor(const std::string& key) const
{
    // The full-bandwidth calculator does not depend on the band width and stays available.
    if (tableIsThirdOctave_ != (filterBandwidth_ == 1) && key != kFullBandwidth)
        return nullptr;
    const auto it = filteredRoomResponses_.find(key);
    return it == filteredRoomResponses_.end() ? nullptr : it->second.get();
}
