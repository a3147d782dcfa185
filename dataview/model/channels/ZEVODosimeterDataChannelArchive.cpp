// Capture and keyed archiving of ZEVODosimeterDataChannel: the sound level
// channel's keys, then the dose's.

#include "ZEVODosimeterDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <cmath>

namespace {

// These strings name the values inside saved archives, so a renamed key no longer finds what was
// stored under the old one.
const char* const kNoiseDoseKey = "ZEVONoiseDoseKey";
const char* const kCriterionLevelKey = "ZEVOCriterionLevelKey";
const char* const kThresholdLevelKey = "ZEVOThresholdLevelKey";
const char* const kExchangeRateKey = "ZEVOExchangeRateKey";
const char* const kExchangeRateFactorKey = "ZEVOExchangeRateFactorKey";
const char* const kNormalizationTimeKey = "ZEVONormalizationTimeKey";
const char* const kTimeWeightedAvgKey = "ZEVOTimeWeightedAvgKey";
const char* const kNoiseSumKey = "ZEVONoiseSumKey";

// Ties the archived class name to this type when the program's static objects are constructed. The
// string has to equal what archiveClassName returns, or a written channel is not matched with its
// class on reading.
const tsl::ArchiveClassRegistration<ZEVODosimeterDataChannel> registration("ZEVODosimeterDataChannel");

// These tests screen archived numbers before they reach a field. The positive one guards the
// values that later divide, the factor and the normalisation time; a zero there would upset each
// reading made from them.
bool finiteValue(const tsl::Value& v) { return std::isfinite(v.toDouble()); }
bool positiveFinite(const tsl::Value& v) { return finiteValue(v) && v.toDouble() > 0.0; }
bool notNegativeFinite(const tsl::Value& v) { return finiteValue(v) && v.toDouble() >= 0.0; }

} // namespace

std::unique_ptr<ZEVOSLMDataChannel> ZEVODosimeterDataChannel::copy() const
{
    auto capture = std::make_unique<ZEVODosimeterDataChannel>(viewController_);
    copyInto(*capture);
    // One set, as the last block left it; the capture is not shared yet.
    std::lock_guard<std::mutex> lock(dataBufferLock);
    // Assigned field by field rather than through the setters: setExchangeRate would recompute the
    // factor and lose one that came from an archive, and setNoiseDose would derive the exposure
    // again instead of taking over the exact total.
    capture->noiseDose_ = noiseDose_;
    capture->criterionLevel_ = criterionLevel_;
    capture->threshholdLevel_ = threshholdLevel_;
    capture->exchangeRate_ = exchangeRate_;
    capture->exchangeRateFactor_ = exchangeRateFactor_;
    capture->normalizationTime_ = normalizationTime_;
    capture->timeWeightedAverage_ = timeWeightedAverage_;
    capture->noiseSum_ = noiseSum_;
    capture->exposure_ = exposure_;
    return capture;
}

std::string ZEVODosimeterDataChannel::archiveClassName() const { return "ZEVODosimeterDataChannel"; }

// The factor is kept as stored: a dose measured with it continues with it.
const tsl::FieldTable<ZEVODosimeterDataChannel>& ZEVODosimeterDataChannel::doseFields()
{
    using C = ZEVODosimeterDataChannel;
    using tsl::FieldType;
    using tsl::Value;
    // Built once, on first use, and shared by all channels; C++ makes this initialisation
    // thread-safe.
    static const tsl::FieldTable<C> table = [] {
        tsl::FieldTable<C> t;
        // Its exposure depends on the normalisation time, read after it.
        t.accessor(kNoiseDoseKey, FieldType::Double, &C::noiseDose, &C::setNoiseDose)
            .accepting(notNegativeFinite)
            .decodedAfterTheOthers();
        t.accessor(kCriterionLevelKey, FieldType::Double, &C::criterionLevel, &C::setCriterionLevel)
            .accepting(finiteValue);
        t.accessor(kThresholdLevelKey, FieldType::Double, &C::threshholdLevel, &C::setThreshholdLevel)
            .accepting(finiteValue);
        t.accessor(kExchangeRateKey, FieldType::Double, &C::exchangeRate, &C::setExchangeRate)
            .accepting(positiveFinite);
        // The exchange rate's setter also overwrites the factor, so the stored factor has to be
        // applied after it to survive. A rate of 3 first sets 9.966, and an archived factor of 10
        // then replaces that.
        t.add(
             kExchangeRateFactorKey, FieldType::Double, [](const C& c) { return Value(c.exchangeRateFactor()); },
             [](C& c, const Value& v) {
                 std::lock_guard<std::mutex> lock(c.dataBufferLock);
                 c.exchangeRateFactor_ = v.toDouble();
             })
            .accepting(positiveFinite);
        t.add(
             kNormalizationTimeKey, FieldType::Double, [](const C& c) { return Value(c.normalizationTime()); },
             [](C& c, const Value& v) {
                 std::lock_guard<std::mutex> lock(c.dataBufferLock);
                 // Written directly because the class has no setter for it. The dose depends on
                 // this value when it is restored: a dose of 50 stands for an exposure of 14400 at
                 // 8 hours, but 7200 at 4.
                 c.normalizationTime_ = v.toDouble();
             })
            .accepting(positiveFinite);
        // Minus infinity before any exposure.
        t.accessor(kTimeWeightedAvgKey, FieldType::Double, &C::timeWeightedAverage, &C::setTimeWeightedAverage)
            .accepting([](const Value& v) { return !std::isnan(v.toDouble()); });
        t.add(
             kNoiseSumKey, FieldType::Double, [](const C& c) { return Value(c.noiseSum()); },
             [](C& c, const Value& v) {
                 // There is no public setter for the sum either, so the lambda takes the lock
                 // itself; being written inside a member function, it may reach the private field.
                 std::lock_guard<std::mutex> lock(c.dataBufferLock);
                 c.noiseSum_ = v.toDouble();
             })
            .accepting(notNegativeFinite);
        return t;
    }();
    return table;
}

void ZEVODosimeterDataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVOSLMDataChannel::encode(archiver);
    // The accessors behind the table lock dataBufferLock one value at a time, so this must not be
    // called with the lock held. exposure_ has no key of its own and is carried by the dose.
    doseFields().encode(archiver, *this);
}

void ZEVODosimeterDataChannel::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVOSLMDataChannel::decode(unarchiver);
    // The dose comes last here and passes through setNoiseDose, which rebuilds exposure_ so that
    // measuring can go on from the restored value. As in encode, the caller must not hold the
    // lock.
    doseFields().decode(unarchiver, *this);
}
