/*
 * Keeps the settings shared by the generators, turns level and pan into two channel gains, and
 * tells observers about changes. A reported setting goes through setReported(), which reaches
 * notify() once before and once after the store, so an observer can read the old value and then
 * the new one. One field table drives both encode() and decode(), which run after their
 * OVRAElement counterparts. Decoding goes through the setters, so it reports changes as a direct
 * call would. The fills do nothing here and are there to be overridden.
 */
#include "ZEVOGenerator.h"

#include "ArchiveClassRegistry.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"

#include <algorithm>
#include <cmath>

namespace {

// These strings name the values in stored projects; with a changed key, a value saved under the
// old one is no longer found.
const char* const kRunningStateKey = "ZEVOGenRunningStateKey";
const char* const kSignalAmplitudeKey = "ZEVOGenSignalAmplitudeKey";
const char* const kPanValueKey = "ZEVOGenPanValueKey";
const char* const kPanTypeKey = "ZEVOGenPanTypeKey";
const char* const kSamplePeriodKey = "ZEVOGenSamplePeriodKey";

// Exists for the effect of its constructor. The string equals what archiveClassName() returns, so
// the two have to change together.
const tsl::ArchiveClassRegistration<ZEVOGenerator> registration("ZEVOGenerator");

} // namespace

// While this constructor runs, a subclass override cannot be reached, hence the qualified call and
// the separate initData() call in a subclass constructor.
ZEVOGenerator::ZEVOGenerator() { ZEVOGenerator::initData(); }

ZEVOGenerator::ZEVOGenerator(tsl::DecodeTag tag) : OVRAElement(tag) {}

ZEVOGenerator::~ZEVOGenerator() = default;

void ZEVOGenerator::initData()
{
    setReported(runningState_, false, "runningState");
    setReported(signalAmplitude_, 0.1, "signalAmplitude");
    setReported(panValue_, 0.0, "panValue");
}

void ZEVOGenerator::setRunningState(bool on) { setReported(runningState_, on, "runningState"); }

void ZEVOGenerator::setSignalAmplitude(double amplitude)
{
    setReported(signalAmplitude_, amplitude, "signalAmplitude");
}

void ZEVOGenerator::setPanValue(double pan) { setReported(panValue_, pan, "panValue"); }

void ZEVOGenerator::getPanScale(double gains[2]) const { panScale(panType_, signalAmplitude_, panValue_, gains); }

void ZEVOGenerator::panScale(int panType, double amplitude, double pan, double gains[2])
{
    if (panType == kPanTypeBalance) {
        // With amplitude 0.5, a pan of 0.4 gives 0.3 and 0.5, and a pan of -0.4 gives 0.5 and 0.3;
        // the louder side keeps the full amplitude.
        gains[0] = pan >= 0.0 ? amplitude * (1.0 - pan) : amplitude;
        gains[1] = pan >= 0.0 ? amplitude : amplitude * (1.0 + pan);
    } else {
        // The two gains add up to the amplitude: 0.5 with a pan of 0.4 gives 0.15 and 0.35, and a
        // centred pan gives 0.25 on both sides.
        gains[0] = amplitude * (1.0 - pan) / 2.0;
        gains[1] = amplitude * (1.0 + pan) / 2.0;
    }
}

void ZEVOGenerator::fillBufferChannel1(float*, float*, int, unsigned) {}

void ZEVOGenerator::fillBuffer(float*, int, unsigned) {}

std::uint32_t ZEVOGenerator::scriptPanType() const
{
    return panType_ == kPanTypeBalance ? kPanTypeBalanceCode : kPanTypeSplitCode;
}

bool ZEVOGenerator::setScriptPanType(std::uint32_t code)
{
    if (code == kPanTypeBalanceCode || code == kPanTypeSplitCode) {
        setPanType(code == kPanTypeBalanceCode ? kPanTypeBalance : kPanTypeSplit);
        return true;
    }
    // Without a running script command there is nowhere to put the message, and the false result
    // alone tells the caller. The pan type is unchanged either way.
    if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
        command->setScriptError(tsl::kScriptErrorInvalidValue,
                                "The pan type must be 'PanL' (balance) or 'PanS' (equal split).");
    return false;
}

void ZEVOGenerator::addPropertyObserver(const void* key, PropertyObserver observer)
{
    // Keeps one entry per key: registering again replaces the earlier observer.
    removePropertyObserver(key);
    observers_.emplace_back(key, std::move(observer));
}

void ZEVOGenerator::removePropertyObserver(const void* key)
{
    std::erase_if(observers_, [key](const auto& entry) { return entry.first == key; });
}

void ZEVOGenerator::willChange(const char* property) { notify(property, Change::Will); }

void ZEVOGenerator::didChange(const char* property) { notify(property, Change::Did); }

void ZEVOGenerator::notify(const char* property, Change change)
{
    if (observers_.empty())
        return;
    // Observers may add or remove observers while they are told.
    const auto observers = observers_;
    const std::string name(property);
    // The loop walks the copy but checks the live list, so an observer removed by an earlier one
    // in the same round is not called, and one added during the round is first told of the next
    // change.
    for (const auto& [key, observer] : observers)
        if (std::any_of(observers_.begin(), observers_.end(), [k = key](const auto& e) { return e.first == k; }))
            observer(name, change);
}

std::string ZEVOGenerator::archiveClassName() const { return "ZEVOGenerator"; }

const tsl::FieldTable<ZEVOGenerator>& ZEVOGenerator::generatorFields()
{
    using G = ZEVOGenerator;
    using tsl::FieldType;
    static const tsl::FieldTable<G> table = [] {
        tsl::FieldTable<G> t;
        t.accessor(kRunningStateKey, FieldType::Bool, &G::runningState, &G::setRunningState);
        t.accessor(kSignalAmplitudeKey, FieldType::Double, &G::signalAmplitude, &G::setSignalAmplitude)
            .within(0, kMaximumAmplitude);
        t.accessor(kPanValueKey, FieldType::Double, &G::panValue, &G::setPanValue).within(-1, 1);
        // Split (0) or balance (1).
        t.accessor(kPanTypeKey, FieldType::Int32, &G::panType, &G::setPanType).within(0, 1);
        // Zero until a device rate is known; a period of a second is no rate.
        t.accessor(kSamplePeriodKey, FieldType::Double, &G::samplePeriod, &G::setSamplePeriod).within(0, 1);
        return t;
    }();
    return table;
}

void ZEVOGenerator::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    generatorFields().encode(archiver, *this);
}

// A key this build cannot use keeps the value a new generator has, so a
// project with one damaged value still opens.
void ZEVOGenerator::decode(tsl::KeyedUnarchiver& unarchiver)
{
    OVRAElement::decode(unarchiver);
    generatorFields().decode(unarchiver, *this);
}
