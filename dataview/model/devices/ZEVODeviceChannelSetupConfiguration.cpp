// The per-device configuration in the user defaults: four dictionaries keyed
// by the device's unique identifier.

#include "ZEVODeviceChannelSetup.h"

#include "UserDefaults.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"

#include <algorithm>
#include <cstdint>

namespace {

// Device record.
const char* const kDeviceName = "deviceName";
const char* const kDeviceInputName = "deviceInputName";
// Restoring finds a device by the key of the outer dictionary, which is the same UID, and does not
// read this field.
const char* const kDeviceUID = "deviceUID";
const char* const kDeviceModelUID = "deviceModelUID";
const char* const kDeviceUnitLabel = "deviceUnitLabel";
const char* const kDeviceSensitivity = "deviceSensitivity";
const char* const kInputSensitivities = "deviceInputSensitivities";
const char* const kOutputSensitivities = "deviceOutputSensitivities";
// The two halves of a sensitivity pair: FS is element 0 of the member arrays and V is element 1.
// Saving and restoring must keep to that order.
const char* const kFS = "FS";
const char* const kV = "V";

// Channel record.
const char* const kChannelName = "channelName";
const char* const kChannelUnitLabel = "channelUnitLabel";
const char* const kChannelSensitivity = "channelSensitivity";
const char* const kSensitivities = "ZEVOSensitivitiesKey";
const char* const kChannelInvertPolarity = "channelInvertPolarity";
const char* const kChannelVolume = "channelVolume";
// Saved for every channel but read back only for combined ones; the others are restored from
// channelVolume.
const char* const kChannelVolumedB = "channelVolumedB";

// Combined-channel record.
const char* const kFirstChanIndex = "customFirstChanIndex";
const char* const kSecondChanIndex = "customSecondChanIndex";
const char* const kFirstGain = "customFirstGain";
const char* const kSecondGain = "customSecondGain";
const char* const kOperation = "customOperation";

// Reading: an absent number is 0, an absent flag false, an absent string empty.
const tsl::Value* find(const tsl::Dictionary& record, const char* key)
{
    // The result points into the record, so it is valid only while that dictionary lives and keeps
    // the entry.
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &it->second;
}

double number(const tsl::Dictionary& record, const char* key)
{
    const tsl::Value* value = find(record, key);
    return value ? value->toDouble() : 0.0;
}

bool flag(const tsl::Dictionary& record, const char* key)
{
    const tsl::Value* value = find(record, key);
    return value && value->toBool();
}

std::string text(const tsl::Dictionary& record, const char* key)
{
    const tsl::Value* value = find(record, key);
    return value ? value->toString() : std::string();
}

// Clamps before the conversion to unsigned, where a negative number would wrap to a huge one. So
// -3 gives 0 and 5000000000 gives 4294967295.
std::uint64_t position(const tsl::Dictionary& record, const char* key)
{
    const tsl::Value* value = find(record, key);
    const std::int64_t n = value ? value->toInt() : 0;
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(n, 0, UINT32_MAX));
}

tsl::Dictionary sensitivityPair(double fullScale, double volts)
{
    return {{kFS, tsl::Value(fullScale)}, {kV, tsl::Value(volts)}};
}

// Its counterpart is applyChannelRecord, and a field added here needs a matching read there. The
// sensitivities become a nested dictionary from unit to number.
tsl::Dictionary channelRecord(const ZEVODeviceChannel& channel)
{
    tsl::Dictionary sensitivities;
    for (const auto& [unit, value] : channel.sensitivities())
        sensitivities.emplace(unit, tsl::Value(value));
    return {
        {kChannelName, tsl::Value(channel.name())},
        {kChannelUnitLabel, tsl::Value(channel.channelUnitLabel())},
        {kChannelSensitivity, tsl::Value(channel.sensitivity())},
        {kSensitivities, tsl::Value(std::move(sensitivities))},
        {kChannelInvertPolarity, tsl::Value(channel.invertPolarity())},
        {kChannelVolume, tsl::Value(channel.channelVolume())},
        {kChannelVolumedB, tsl::Value(channel.channelVolumedB())},
    };
}

// Builds on the plain channel record, so that applyChannelRecord can read the common part and
// restoreDefaultConfiguration only has to add the fields of the combination.
tsl::Dictionary customChannelRecord(const ZEVOCustomDeviceChannel& channel)
{
    tsl::Dictionary record = channelRecord(channel);
    record[kFirstChanIndex] = tsl::Value(static_cast<long long>(channel.firstChanIndex()));
    record[kSecondChanIndex] = tsl::Value(static_cast<long long>(channel.secondChanIndex()));
    record[kFirstGain] = tsl::Value(channel.firstGain());
    record[kSecondGain] = tsl::Value(channel.secondGain());
    // Leaving out an empty operation loses nothing, since text() returns an empty string for an
    // absent key.
    if (!channel.operation().empty())
        record[kOperation] = tsl::Value(channel.operation());
    return record;
}

// An absent field is not skipped: the name and unit label become empty, the sensitivity and volume
// 0 and the polarity flag false. Only the sensitivity map stays as it was when the record holds
// none.
void applyChannelRecord(ZEVODeviceChannel& channel, const tsl::Dictionary& record)
{
    channel.setName(text(record, kChannelName));
    channel.setChannelUnitLabel(text(record, kChannelUnitLabel));
    channel.setSensitivity(number(record, kChannelSensitivity));
    if (const tsl::Value* value = find(record, kSensitivities); value && value->dictionary()) {
        std::map<std::string, double> map;
        for (const auto& [unit, sensitivity] : *value->dictionary()) {
            // Entries that are not numbers are dropped instead of being converted, so the
            // channel's new map holds only units with a real number.
            if (sensitivity.isNumber())
                map[unit] = sensitivity.toDouble();
        }
        channel.setSensitivities(map);
    }
    channel.setInvertPolarity(flag(record, kChannelInvertPolarity));
    channel.setChannelVolume(static_cast<float>(number(record, kChannelVolume)));
}

// The entry of one device under one of the four keys, or nullptr.
const tsl::Value* entryFor(const tsl::Dictionary& dictionary, const std::string& uid)
{
    const auto it = dictionary.find(uid);
    return it == dictionary.end() ? nullptr : &it->second;
}

// A null entry, or one that is not an array, gives an empty list, so callers can loop over the
// result without a check. The records are copies and do not depend on the entry afterwards.
std::vector<tsl::Dictionary> records(const tsl::Value* entry)
{
    std::vector<tsl::Dictionary> out;
    if (!entry || !entry->array())
        return out;
    for (const tsl::Value& value : *entry->array()) {
        // A malformed element keeps its place, so later records still meet
        // their channels.
        out.push_back(value.dictionary() ? *value.dictionary() : tsl::Dictionary());
    }
    return out;
}

// Reads the whole dictionary, replaces one device's entry and writes it all back, so the entries
// of other devices survive. The device's old entry is replaced, not merged: fields missing from
// the new value are gone.
void storeEntry(tsl::UserDefaults& defaults, const char* key, const std::string& uid, tsl::Value value)
{
    tsl::Dictionary dictionary = defaults.dictionaryForKey(key);
    dictionary[uid] = std::move(value);
    defaults.setObject(tsl::Value(std::move(dictionary)), key);
}

} // namespace

// Each of the four keys gets an empty dictionary, the shape that storeEntry and
// restoreDefaultConfiguration work on, with one entry per device UID.
void ZEVODeviceChannelSetup::setUserDefaults()
{
    tsl::UserDefaults::standard().registerDefaults({
        {ZEVOAudioDevicesKey, tsl::Value(tsl::Dictionary())},
        {ZEVOAudioDeviceInputChannelsKey, tsl::Value(tsl::Dictionary())},
        {ZEVOAudioDeviceOutputChannelsKey, tsl::Value(tsl::Dictionary())},
        {ZEVOAudioDeviceCustomChannelsKey, tsl::Value(tsl::Dictionary())},
    });
}

// The UID is the key in all four dictionaries, so a device without one is not saved: nothing is
// written and the result is false. Otherwise the result is what synchronize() reports after all
// parts are stored.
bool ZEVODeviceChannelSetup::saveDefaultConfiguration()
{
    if (deviceUID_.empty())
        return false;
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();

    tsl::Dictionary device {
        {kDeviceName, tsl::Value(deviceName_)},
        {kDeviceInputName, tsl::Value(deviceInputName_)},
        {kDeviceUID, tsl::Value(deviceUID_)},
        {kDeviceUnitLabel, tsl::Value(deviceUnitLabel_)},
        {kDeviceSensitivity,
         tsl::Value(tsl::Dictionary {
             {kInputSensitivities, tsl::Value(sensitivityPair(inputSensitivity_[0], inputSensitivity_[1]))},
             {kOutputSensitivities, tsl::Value(sensitivityPair(outputSensitivity_[0], outputSensitivity_[1]))},
         })},
    };
    // The record is built afresh on each save, so a model UID stored earlier disappears once the
    // member is empty.
    if (!deviceModelUID_.empty())
        device[kDeviceModelUID] = tsl::Value(deviceModelUID_);
    storeEntry(defaults, ZEVOAudioDevicesKey, deviceUID_, tsl::Value(std::move(device)));

    // The loop takes in the combined channels too, as they live in inputs_. With 2 device inputs
    // and 1 combined channel it writes 3 records, of which restoring applies the first 2 at most;
    // the combined one comes back from its own list.
    if (numDeviceInputChannels_ > 0) {
        tsl::Array inputs;
        for (const auto& channel : inputs_)
            inputs.emplace_back(channelRecord(*channel));
        storeEntry(defaults, ZEVOAudioDeviceInputChannelsKey, deviceUID_, tsl::Value(std::move(inputs)));
    }
    // Without outputs an entry from an earlier save stays as it is, unlike the combined channels
    // below, whose old entry is erased.
    if (!outputs_.empty()) {
        tsl::Array outputs;
        for (const auto& channel : outputs_)
            outputs.emplace_back(channelRecord(*channel));
        storeEntry(defaults, ZEVOAudioDeviceOutputChannelsKey, deviceUID_, tsl::Value(std::move(outputs)));
    }

    tsl::Array custom;
    // Combined channels are told from the device's own by their type. They are saved in list
    // order, the order in which restoring adds them again.
    for (const auto& channel : inputs_) {
        if (const auto* combined = dynamic_cast<const ZEVOCustomDeviceChannel*>(channel.get()))
            custom.emplace_back(customChannelRecord(*combined));
    }
    if (!custom.empty()) {
        storeEntry(defaults, ZEVOAudioDeviceCustomChannelsKey, deviceUID_, tsl::Value(std::move(custom)));
    } else {
        // Otherwise combined channels deleted since an earlier save would
        // come back with the next start.
        tsl::Dictionary dictionary = defaults.dictionaryForKey(ZEVOAudioDeviceCustomChannelsKey);
        // erase returns the number of entries removed, so the defaults are written only if this
        // device had one.
        if (dictionary.erase(deviceUID_))
            defaults.setObject(tsl::Value(std::move(dictionary)), ZEVOAudioDeviceCustomChannelsKey);
    }
    return defaults.synchronize();
}

// Works on the channels that exist already: deviceUID_, the channel lists and
// numDeviceInputChannels_ must be set before the call. Only combined channels are created here. A
// part with no entry for this device leaves the matching settings alone.
void ZEVODeviceChannelSetup::restoreDefaultConfiguration()
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    const std::string& uid = deviceUID_;

    // Kept in a named local because entry points into it throughout the block below. The other
    // three dictionaries are held for the same reason.
    const tsl::Dictionary devices = defaults.dictionaryForKey(ZEVOAudioDevicesKey);
    if (const tsl::Value* entry = entryFor(devices, uid); entry && entry->dictionary()) {
        const tsl::Dictionary& record = *entry->dictionary();
        setDeviceName(text(record, kDeviceName));
        setDeviceInputName(text(record, kDeviceInputName));
        setDeviceUnitLabel(text(record, kDeviceUnitLabel));
        // Stays empty if the record has no sensitivity dictionary, so pairOf can search it without
        // another check.
        tsl::Dictionary pairs;
        if (const tsl::Value* s = find(record, kDeviceSensitivity); s && s->dictionary())
            pairs = *s->dictionary();
        // Returns a copy, and an empty dictionary for a missing or malformed pair, so number() can
        // be applied to the result in every case.
        const auto pairOf = [&](const char* key) {
            const tsl::Value* pair = find(pairs, key);
            return pair && pair->dictionary() ? *pair->dictionary() : tsl::Dictionary();
        };
        const tsl::Dictionary in = pairOf(kInputSensitivities);
        const tsl::Dictionary out = pairOf(kOutputSensitivities);
        inputSensitivity_ = {number(in, kFS), number(in, kV)};
        outputSensitivity_ = {number(out, kFS), number(out, kV)};
    }

    const tsl::Dictionary inputs = defaults.dictionaryForKey(ZEVOAudioDeviceInputChannelsKey);
    if (const tsl::Value* entry = entryFor(inputs, uid)) {
        const std::vector<tsl::Dictionary> list = records(entry);
        // The smaller count keeps both indexes in range. With 2 device inputs and 8 records, 2 are
        // applied; with 1 record the second input keeps its settings. The device's own inputs must
        // come first in inputs_ for record i to meet channel i.
        const std::size_t n = std::min<std::size_t>(numDeviceInputChannels_, list.size());
        for (std::size_t i = 0; i < n; ++i)
            applyChannelRecord(*inputs_[i], list[i]);
    }

    const tsl::Dictionary outputs = defaults.dictionaryForKey(ZEVOAudioDeviceOutputChannelsKey);
    if (const tsl::Value* entry = entryFor(outputs, uid)) {
        const std::vector<tsl::Dictionary> list = records(entry);
        // Here the length of the list itself is the limit, with no separate count of device
        // channels as for the inputs.
        const std::size_t n = std::min(outputs_.size(), list.size());
        for (std::size_t i = 0; i < n; ++i)
            applyChannelRecord(*outputs_[i], list[i]);
    }

    const tsl::Dictionary custom = defaults.dictionaryForKey(ZEVOAudioDeviceCustomChannelsKey);
    // Without an entry, combined channels that exist now are kept. An entry that is not an array
    // still removes them and adds none.
    if (const tsl::Value* entry = entryFor(custom, uid); entry && numDeviceInputChannels_ > 0) {
        // Clearing first makes the call repeatable; otherwise a second restore would add every
        // combined channel again.
        removeAllCustomChannels();
        for (const tsl::Dictionary& record : records(entry)) {
            // A null result ends the loop, so the channels restored so far stay and the remaining
            // records are passed over.
            ZEVOCustomDeviceChannel* channel = addCustomDeviceChannel();
            if (!channel)
                break;
            applyChannelRecord(*channel, record);
            // Must follow applyChannelRecord, which sets the volume from channelVolume; this way
            // the decibel value is the last one set.
            channel->setChannelVolumedB(static_cast<float>(number(record, kChannelVolumedB)));
            // position() keeps a damaged index within 0 to 4294967295, but does not compare it
            // with the number of inputs.
            channel->setFirstChanIndex(position(record, kFirstChanIndex));
            channel->setSecondChanIndex(position(record, kSecondChanIndex));
            channel->setFirstGain(static_cast<float>(number(record, kFirstGain)));
            channel->setSecondGain(static_cast<float>(number(record, kSecondGain)));
            channel->setOperation(text(record, kOperation));
        }
    }
}
