// Capture, scripting code and keyed archiving of ZEVOOctaveDataChannel: the
// sound level channel's keys, then the bank's.

#include "ZEVOOctaveDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptFieldProperties.h"

#include <algorithm>
#include <typeinfo>

namespace {

// The table entries and decode() share these strings, and archives hold them as the names of the
// stored values. Changing one would leave the value under its old name in existing archives
// unread.
const char* const kExtLowFrequenciesKey = "ZEVOExtLowFrequenciesKey";
const char* const kBandpassFilterArrayKey = "ZEVOBandpassFilterArrayKey";
const char* const kSLMDataChannelsKey = "ZEVOSLMDataChannelsKey";
const char* const kOctaveBandwidthKey = "ZEVOOctaveBandwidthKey";

// The registered name and the string archiveClassName() returns have to stay equal, since one is
// written with the object and the other finds the class again.
const tsl::ArchiveClassRegistration<ZEVOOctaveDataChannel> registration("ZEVOOctaveDataChannel");

// Dereferences the lookup without a check, so it relies on octaveFields() holding an entry
// scripted under exactly this name.
const tsl::Field<ZEVOOctaveDataChannel>& bandwidthField()
{
    return *ZEVOOctaveDataChannel::octaveFields().scriptField("octaveBandwidth");
}

} // namespace

std::unique_ptr<ZEVOSLMDataChannel> ZEVOOctaveDataChannel::copy() const
{
    auto capture = std::make_unique<ZEVOOctaveDataChannel>(viewController_);
    // The broadband part is copied before the lock is taken. The mutex is not recursive, so a call
    // that locks this channel must not run below the next line.
    copyInto(*capture);
    std::lock_guard<std::mutex> lock(dataBufferLock);
    capture->computeExtendedLowFrequencies_ = computeExtendedLowFrequencies_;
    capture->bandwidth_ = bandwidth_;
    // The count travels with the two lists under one lock, so the capture's count matches the
    // length of its lists.
    capture->numberOfBands_ = numberOfBands_;
    for (const auto& filter : bandpassFilters)
        capture->bandpassFilters.push_back(filter->copy());
    for (const auto& band : SLMDataChannels)
        capture->SLMDataChannels.push_back(band->copy());
    return capture;
}

uint32_t ZEVOOctaveDataChannel::octaveBandwidth() const
{
    // A bandwidth without a code of its own reads as 'OBWh'.
    return tsl::fieldCode(bandwidthField(), *this).value_or(kOctaveBandwidthOctave);
}

void ZEVOOctaveDataChannel::setOctaveBandwidth(uint32_t code) { tsl::setFieldCode(bandwidthField(), *this, code); }

std::string ZEVOOctaveDataChannel::archiveClassName() const { return "ZEVOOctaveDataChannel"; }

const tsl::FieldTable<ZEVOOctaveDataChannel>& ZEVOOctaveDataChannel::octaveFields()
{
    using C = ZEVOOctaveDataChannel;
    using tsl::FieldType;
    using tsl::Value;
    // Built once, on the first call, and shared by every channel afterwards. The codes stand in
    // the order of the values, so 'OBWh' belongs to Octave (0) and 'OBTh' to ThirdOctave (1).
    static const tsl::FieldTable<C> table = [] {
        tsl::FieldTable<C> t;
        t.add(
            kExtLowFrequenciesKey, FieldType::Bool, [](const C& c) { return Value(c.computeExtendedLowFrequencies()); },
            [](C& c, const Value& v) { c.setComputeExtendedLowFrequencies(v.toBool()); });
        // The bank as stored; decode() checks it is whole.
        t.byHand(kBandpassFilterArrayKey, [](tsl::KeyedArchiver& a, const C& c) {
            // Held for the whole encoding, so that the list cannot be replaced while its filters
            // are being written.
            std::lock_guard<std::mutex> lock(c.dataBufferLock);
            a.encodeObjectArray(kBandpassFilterArrayKey, c.bandpassFilters);
        });
        t.byHand(kSLMDataChannelsKey, [](tsl::KeyedArchiver& a, const C& c) {
            // Band channels have no window, so encoding them never comes
            // back to this channel.
            std::lock_guard<std::mutex> lock(c.dataBufferLock);
            a.encodeObjectArray(kSLMDataChannelsKey, c.SLMDataChannels);
        });
        // Restored without a rebuild; a script's change rebuilds the bank.
        t.add(
             kOctaveBandwidthKey, FieldType::Int32, [](const C& c) { return Value(c.bandwidth()); },
             [](C& c, const Value& v) {
                 // Writes the member directly, because decode() still has to compare the stored
                 // lists with this value; going through setBandwidth() would build a bank before
                 // they are read.
                 std::lock_guard<std::mutex> lock(c.dataBufferLock);
                 c.bandwidth_ = static_cast<uint32_t>(v.toInt());
             })
            .within(Octave, ThirdOctave)
            .scripted(tsl::FieldScriptKind::Code, "octaveBandwidth")
            .codes({kOctaveBandwidthOctave, kOctaveBandwidthThird}, "", "Invalid value for octave bandwidth.")
            .setByScriptWith([](C& c, const Value& v) { c.setBandwidth(static_cast<uint32_t>(v.toInt())); });
        return t;
    }();
    return table;
}

void ZEVOOctaveDataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVOSLMDataChannel::encode(archiver);
    octaveFields().encode(archiver, *this);
}

void ZEVOOctaveDataChannel::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVOSLMDataChannel::decode(unarchiver);
    // The settings have to be in place before the check below, because the expected band count
    // follows from the bandwidth and the extended flag. The two lists have table entries for
    // encoding, and decode() reads them itself.
    octaveFields().decode(unarchiver, *this);
    auto filters = unarchiver.decodeOwnedObjectArray<ZEVOOctaveBandFilter>(kBandpassFilterArrayKey);
    auto bands = unarchiver.decodeOwnedObjectArray<ZEVOSLMDataChannel>(kSLMDataChannelsKey);

    bool whole;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        // Both sizes are compared first, so a missing or short list fails before any element is
        // looked at. The exact type test also turns away classes derived from the plain channel,
        // such as another octave channel.
        const uint32_t expected = ZEVOOctaveBandPlan::bandCount(bandwidth_, computeExtendedLowFrequencies_);
        whole = filters.size() == expected && bands.size() == expected
            && std::all_of(filters.begin(), filters.end(),
                           [&](const auto& f) { return f && f->bandwidth() == bandwidth_; })
            // Plain band channels without a window: nothing a band reports
            // may reach a window.
            && std::all_of(bands.begin(), bands.end(), [](const auto& b) {
                    return b && typeid(*b) == typeid(ZEVOSLMDataChannel) && !b->viewController();
                });
        // The lists and the count change together under the lock. If the check fails, the decoded
        // objects are dropped when this method returns.
        if (whole) {
            bandpassFilters = std::move(filters);
            SLMDataChannels = std::move(bands);
            numberOfBands_ = expected;
        }
        clearBankState();
    }
    // Runs after the block above has released the lock, because the rebuild takes the same
    // non-recursive mutex.
    if (!whole)
        configureBandPassFilters();
}
