/*
 * Adds up noise exposure piece by piece and turns it into a dose and a time-weighted average once
 * per block. exposure_ is the running total behind both: pieceAnalysed adds to it, and
 * updateDoseFromExposure derives noiseDose_ and timeWeightedAverage_ from it afterwards. Whoever
 * sets the dose from outside must therefore set the exposure too, or the next block overwrites it.
 * The public accessors lock dataBufferLock themselves and std::mutex is not recursive, so code
 * already running under the lock uses the fields directly.
 */
#include "ZEVODosimeterDataChannel.h"

#include <cmath>
#include <limits>

namespace {

// Dividing the exchange rate by this makes a rise of one exchange rate double the exposure rate: 3
// / 0.30103 = 9.966, and 10^(3 / 9.966) = 2.
constexpr double log10Of2 = 0.3010299956639812;
constexpr double secondsPerHour = 3600.0;

} // namespace

ZEVODosimeterDataChannel::ZEVODosimeterDataChannel() : ZEVODosimeterDataChannel(nullptr) {}

ZEVODosimeterDataChannel::ZEVODosimeterDataChannel(ZEVOLevelChannelClient* viewController)
    : ZEVOSLMDataChannel(viewController)
{
    applyDefaults();
}

ZEVODosimeterDataChannel::ZEVODosimeterDataChannel(tsl::DecodeTag tag) : ZEVOSLMDataChannel(tag) { applyDefaults(); }

void ZEVODosimeterDataChannel::applyDefaults()
{
    // Called from the constructors, so this virtual call resolves to this class's own reset, even
    // when a subclass is being built.
    reset();
    setDBReference(pascalReference);
    setTimeWeighting(Slow);
    setFrequencyWeightingSelection(AWeighting);
    setValidSampleRateSelection(1);
    setCriterionLevel(defaultCriterionLevel);
    setThreshholdLevel(defaultThresholdLevel);
    // Needed even though exchangeRate_ already has its default: the factor starts at 0, and
    // pieceAnalysed counts nothing until it is positive.
    setExchangeRate(defaultExchangeRate);
    // Locked only here, because the setters above take the same mutex and would deadlock inside
    // this scope.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    normalizationTime_ = defaultNormalizationTime;
}

// ---- settings

double ZEVODosimeterDataChannel::criterionLevel() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return criterionLevel_;
}

void ZEVODosimeterDataChannel::setCriterionLevel(double level)
{
    if (!std::isfinite(level))
        return;
    std::lock_guard<std::mutex> lock(dataBufferLock);
    criterionLevel_ = level;
}

double ZEVODosimeterDataChannel::threshholdLevel() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return threshholdLevel_;
}

void ZEVODosimeterDataChannel::setThreshholdLevel(double level)
{
    // Infinities pass: plus infinity keeps every finite level from counting, minus infinity lets
    // them all count.
    if (std::isnan(level))
        return;
    std::lock_guard<std::mutex> lock(dataBufferLock);
    threshholdLevel_ = level;
}

double ZEVODosimeterDataChannel::exchangeRate() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return exchangeRate_;
}

void ZEVODosimeterDataChannel::setExchangeRate(double rate)
{
    // The factor divides every exponent.
    if (!(std::isfinite(rate) && rate > 0.0))
        return;
    std::lock_guard<std::mutex> lock(dataBufferLock);
    exchangeRate_ = rate;
    // An exchange rate of 5 gives 16.61, one of 3 gives 9.966.
    exchangeRateFactor_ = rate / log10Of2;
}

double ZEVODosimeterDataChannel::exchangeRateFactor() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return exchangeRateFactor_;
}

double ZEVODosimeterDataChannel::normalizationTime() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return normalizationTime_;
}

// ---- readings

ZEVODosimeterDataChannel::DoseReadings ZEVODosimeterDataChannel::doseReadings() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return {noiseDose_, timeWeightedAverage_, elapsedTime_};
}

double ZEVODosimeterDataChannel::noiseDose() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return noiseDose_;
}

void ZEVODosimeterDataChannel::setNoiseDose(double dose)
{
    if (!(std::isfinite(dose) && dose >= 0.0))
        return;
    std::lock_guard<std::mutex> lock(dataBufferLock);
    noiseDose_ = dose;
    // Keeps the total in step, so that the next block continues from the dose set here. At 8
    // hours, a dose of 50 becomes 14400.
    exposure_ = exposureForDose(dose);
}

double ZEVODosimeterDataChannel::timeWeightedAverage() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return timeWeightedAverage_;
}

void ZEVODosimeterDataChannel::setTimeWeightedAverage(double level)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    timeWeightedAverage_ = level;
}

double ZEVODosimeterDataChannel::noiseSum() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return noiseSum_;
}

// ---- measuring

void ZEVODosimeterDataChannel::reset()
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    resetMeasurement();
    clearDose();
}

void ZEVODosimeterDataChannel::clearDose()
{
    noiseDose_ = 0.0;
    noiseSum_ = 0.0;
    exposure_ = 0.0;
    timeWeightedAverage_ = 0.0;
}

void ZEVODosimeterDataChannel::setDataBufferLength(uint32_t length)
{
    // The base class restarts the measurement on a new length, so these five are set aside and put
    // back after it. The exposure has to travel with the dose, since the next block rebuilds the
    // dose from it.
    double dose, sum, exposure, average, elapsed;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        dose = noiseDose_;
        sum = noiseSum_;
        exposure = exposure_;
        average = timeWeightedAverage_;
        elapsed = elapsedTime_;
    }
    ZEVOSLMDataChannel::setDataBufferLength(length);
    std::lock_guard<std::mutex> lock(dataBufferLock);
    noiseDose_ = dose;
    noiseSum_ = sum;
    exposure_ = exposure;
    timeWeightedAverage_ = average;
    elapsedTime_ = elapsed;
}

bool ZEVODosimeterDataChannel::analyseCurrentBlock()
{
    // Must come before the update, so that this block's pieces are already in the exposure. The
    // dose is refreshed whatever the base returns, and its answer is passed on unchanged.
    const bool report = ZEVOSLMDataChannel::analyseCurrentBlock();
    updateDoseFromExposure();
    return report;
}

// The negated comparison also turns away a NaN level, which would otherwise leave the exposure NaN
// until a reset.
void ZEVODosimeterDataChannel::pieceAnalysed(uint32_t samples)
{
    // A level equal to the threshold counts.
    if (!(soundLevel_ >= threshholdLevel_) || exchangeRateFactor_ <= 0.0)
        return;
    // With criterion 90 and exchange rate 3, a level of 90 gives 1, 93 gives 2 and 87 gives 0.5.
    const double rate = std::pow(10.0, (soundLevel_ - criterionLevel_) / exchangeRateFactor_);
    noiseSum_ += rate;
    // Weighted by the piece's length in seconds: 4800 samples at 48 kHz and rate 2 add 0.2.
    // noiseSum_ carries no duration, so the exposure cannot be recovered from it.
    exposure_ += rate * samples * channelPeriod_;
}

void ZEVODosimeterDataChannel::updateDoseFromExposure()
{
    // At 8 hours the divisor is 28800, so an exposure of 28800 is a dose of 100 and the average
    // equals the criterion level. Twice that is 200, which at exchange rate 3 and criterion 90
    // gives 93 dB.
    noiseDose_ = normalizationTime_ > 0.0 ? 100.0 * exposure_ / (normalizationTime_ * secondsPerHour) : 0.0;
    timeWeightedAverage_ = noiseDose_ > 0.0 ? exchangeRateFactor_ * std::log10(noiseDose_ * 0.01) + criterionLevel_
                                            : -std::numeric_limits<double>::infinity();
}

double ZEVODosimeterDataChannel::exposureForDose(double dose) const
{
    // The inverse of the dose formula in updateDoseFromExposure; the two must change together. It
    // reads normalizationTime_ without locking, so the caller holds the lock.
    return dose * 0.01 * normalizationTime_ * secondsPerHour;
}
