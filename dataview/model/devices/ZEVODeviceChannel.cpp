/*
 * Holds the state of one device channel: its identity, label, unit, sensitivity per unit, volume
 * and polarity, plus the lists of its data destinations and sources. Questions about the device
 * and access to the hardware volume go through the parent, and the methods here answer neutral or
 * cached values when there is none. Index 0 is the master channel of its direction. The current
 * unit label selects which sensitivity entry is read or written, so the unit has to be set before
 * the sensitivity. Many setters post a notification after the change, and decode() rebuilds the
 * state from the current and the older sensitivity format.
 */
#include "ZEVODeviceChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "NotificationCenter.h"
#include "ScriptCommand.h"
#include "ZEVODeviceChannelOwner.h"

#include <cmath>
#include <cstdio>

namespace {

const char* const kDeviceIDKey = "ZEVODeviceIDKey";
const char* const kChannelIndexKey = "ZEVOChannelIndexKey";
const char* const kIsMasterChannelKey = "ZEVOIsMasterChannelKey";
const char* const kIsInputChannelKey = "ZEVOIsInputChannelKey";
const char* const kSectionKey = "ZEVOSectionKey";
const char* const kChannelNameKey = "ZEVOChannelNameKey";
const char* const kUnitLabelKey = "ZEVOUnitLabelKey";
const char* const kChannelLabelKey = "ZEVOChannelLabelKey";
// Holds a block of seven doubles in the order of legacyUnitLabels(); the next key holds a
// dictionary by unit name, which replaces the block's values when both are present.
const char* const kSensitivityKey = "ZEVOSensitivityKey";
const char* const kSensitivitiesKey = "ZEVOSensitivitiesKey";
const char* const kVolumeKey = "ZEVOVolumeKey";
const char* const kVolumedBKey = "ZEVOVolumedBKey";
const char* const kInvertPolarityKey = "ZEVOInvertPolarityKey";

// Marks a channel that follows the device's own unit and sensitivity. The text is archived and
// compared literally, so a changed spelling would stop stored channels from following the device.
const char* const kDefaultUnit = "Default";
const char* const kFullScaleUnit = "FS";

// Standard gravity in m/s^2 and in in/s^2, and metres per inch.
constexpr double kGravity = 9.80665;
// Equals 9.80665 / 0.0254, so converting through inches or through metres gives the same result.
constexpr double kGravityInches = 386.08858;
constexpr double kMetresPerInch = 0.0254;

const tsl::ArchiveClassRegistration<ZEVODeviceChannel> registration("ZEVODeviceChannel");

// The format must take exactly one unsigned value. The longest text made here, "Output
// 4294967295", has 17 characters and fits the 32 bytes.
std::string numbered(const char* format, std::uint32_t n)
{
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

std::uint32_t decodeUInt32(const tsl::KeyedUnarchiver& unarchiver, const char* key)
{
    const std::int64_t value = unarchiver.decodeInt64(key);
    // Refused before narrowing, because 4294967296 would wrap to 0, which as a channel index means
    // the master.
    if (value < 0 || value > std::int64_t(UINT32_MAX))
        throw tsl::ArchiveError(std::string("ZEVODeviceChannel: ") + key + " is out of range");
    return static_cast<std::uint32_t>(value);
}

// What the channel table and the calibration windows take as a sensitivity.
bool isSensitivity(double x) { return std::isfinite(x) && x > 0.0; }

} // namespace

// The order is part of the archive format: entry i names the unit of value i in the old
// sensitivity block, so the value at position 4 belongs to "Pa". Reordering would assign stored
// calibrations to other units.
const std::array<const char*, 7>& ZEVODeviceChannel::legacyUnitLabels()
{
    static const std::array<const char*, 7> labels {kDefaultUnit, kFullScaleUnit, "V", "A", "Pa", "EU", "Custom"};
    return labels;
}

ZEVODeviceChannel::ZEVODeviceChannel(ZEVODeviceChannelOwner* parent, std::uint32_t deviceID, std::uint32_t index,
                                     bool forInput)
    : chanIndex_(index),
      isInput_(forInput)
{
    // The cast gives null for a null parent or one that is no ScriptableObject.
    setContainer(dynamic_cast<tsl::ScriptableObject*>(parent), forInput ? "inputChannels" : "outputChannels");
    setParent(parent);
    // setParent() has just taken the parent's ID; the argument replaces it and is the only source
    // when there is no parent.
    deviceID_ = deviceID;
    updateChannelSetup();
    declareScriptProperties();
}

ZEVODeviceChannel::ZEVODeviceChannel(tsl::DecodeTag tag) : OVRAElement(tag) { declareScriptProperties(); }

ZEVODeviceChannel::~ZEVODeviceChannel() = default;

// Derives everything from chanIndex_ and isInput_, which must be set before. It also resets the
// label, unit, polarity and the sensitivity of the default unit, so calling it on a channel in use
// discards those settings.
void ZEVODeviceChannel::updateChannelSetup()
{
    section_ = isInput_ ? ZEVOScopeInput : ZEVOScopeOutput;
    if (chanIndex_ >= 1) {
        isMaster_ = false;
        channelName_ = numbered("%u", chanIndex_);
        setLabel(numbered(isInput_ ? "Input %u" : "Output %u", chanIndex_));
    } else {
        isMaster_ = true;
        channelName_ = isInput_ ? "Input Master" : "Output Master";
        setLabel("");
    }
    // The unit comes first because setSensitivity() files its value under the current unit:
    // "Default" for an input, "FS" for an output.
    setChannelUnitLabel(isInput_ ? kDefaultUnit : kFullScaleUnit);
    setInvertPolarity(false);
    setSensitivity(1.0);
}

void ZEVODeviceChannel::setParent(ZEVODeviceChannelOwner* parent)
{
    parent_ = parent;
    // Detaching with a null parent keeps the last device ID.
    if (parent_)
        setDeviceID(parent_->deviceID());
}

std::string ZEVODeviceChannel::deviceUID() const { return parent_ ? parent_->deviceUID() : std::string(); }

std::string ZEVODeviceChannel::deviceName() const { return parent_ ? parent_->deviceName() : std::string(); }

double ZEVODeviceChannel::nominalSampleRate() const { return parent_ ? parent_->nominalSampleRate() : 0.0; }

std::uint32_t ZEVODeviceChannel::deviceIOBufferSize() const { return parent_ ? parent_->deviceIOBufferSize() : 0; }

// Looks among the channels of the same direction. A negative index is caught before the cast,
// which would turn -1 into 4294967295.
ZEVODeviceChannel* ZEVODeviceChannel::getChannelAtIndex(std::int32_t index) const
{
    if (!parent_ || index < 0)
        return nullptr;
    return parent_->getChannelAtIndex(static_cast<std::uint32_t>(index), isInput_);
}

// Only the master answers a count; -1 tells an ordinary channel from a master that has no parent,
// which answers 0.
std::int32_t ZEVODeviceChannel::numberOfChannels() const
{
    if (!isMaster_)
        return -1;
    if (!parent_)
        return 0;
    return static_cast<std::int32_t>(isInput_ ? parent_->numInputChannels() : parent_->numOutputChannels());
}

// Keeps the label and the base class name in step without posting; setName() is the form that also
// notifies.
void ZEVODeviceChannel::setLabel(const std::string& label)
{
    label_ = label;
    OVRAElement::setName(label);
}

void ZEVODeviceChannel::setName(const std::string& name)
{
    setLabel(name);
    post(ZEVODeviceChannelNameChanged);
}

void ZEVODeviceChannel::setChannelUnitLabel(const std::string& label)
{
    // An empty label means full scale, not the device default.
    unitLabel_ = label.empty() ? kFullScaleUnit : label;
    post(ZEVODeviceChannelUnitLabelChanged);
}

bool ZEVODeviceChannel::defaultUnits() const { return unitLabel_ == kDefaultUnit; }

// Switching the default off matters only while it is on; a channel already set to "Pa" keeps that
// unit.
void ZEVODeviceChannel::setDefaultUnits(bool useDefault)
{
    if (useDefault)
        setChannelUnitLabel(kDefaultUnit);
    else if (defaultUnits())
        setChannelUnitLabel(kFullScaleUnit);
}

std::string ZEVODeviceChannel::deviceUnitLabel() const { return parent_ ? parent_->deviceUnitLabel() : std::string(); }

// Resolves the unit to display: "Pa" stays "Pa", "Default" on a device labelled "V" gives "V", and
// "Default" with an empty device label gives "FS".
std::string ZEVODeviceChannel::shownUnit(const std::string& unit, const std::string& deviceUnit)
{
    if (unit != kDefaultUnit)
        return unit;
    return deviceUnit.empty() ? kFullScaleUnit : deviceUnit;
}

void ZEVODeviceChannel::setDeviceUnitLabel(const std::string& label)
{
    if (parent_)
        parent_->setDeviceUnitLabel(label);
}

// In default units the device's value for this direction counts; otherwise the entry of the
// current unit does, and a unit without an entry reads as 1.
double ZEVODeviceChannel::sensitivity() const
{
    if (defaultUnits())
        return parent_ ? parent_->sensitivityForInput(isInput_) : 1.0;
    const auto it = sensitivities_.find(unitLabel_);
    return it != sensitivities_.end() ? it->second : 1.0;
}

void ZEVODeviceChannel::setSensitivity(double x)
{
    const std::string& u = unitLabel_;
    // Files the value under the current unit. The branches below then rewrite the related
    // vibration units, replacing earlier values there; any other unit, such as "Pa", changes its
    // own entry only.
    sensitivities_[u] = x;
    // A sensitivity is per unit, so it shrinks when converted to a smaller unit: 0.1 per g becomes
    // 0.1 / 9.80665, about 0.0102, per m/s^2.
    if (u == "g") {
        sensitivities_["m/s^2"] = x / kGravity;
        sensitivities_["ips"] = x / kGravityInches;
        sensitivities_["m/s"] = x / kGravity;
    } else if (u == "m/s^2") {
        sensitivities_["g"] = x * kGravity;
        sensitivities_["ips"] = x * kMetresPerInch;
        sensitivities_["m/s"] = x;
    } else if (u == "m/s") {
        sensitivities_["ips"] = x * kMetresPerInch;
        sensitivities_["g"] = x * kGravity;
        sensitivities_["m/s^2"] = x;
    } else if (u == "ips") {
        // One metre is about 39.37 inches, so 1 per ips becomes about 39.37 per m/s.
        sensitivities_["m/s"] = x / kMetresPerInch;
        sensitivities_["g"] = x * kGravityInches;
        sensitivities_["m/s^2"] = x / kMetresPerInch;
    }
    post(ZEVODeviceChannelSensivityChanged);
}

// Divides the device's sensitivity by that of the channel's unit: a device value of 0.5 and a unit
// entry of 0.1 give 5. Full scale is the reference itself and gives 1, and a unit without an entry
// counts as 1, leaving the device's value.
double ZEVODeviceChannel::sensitivityRelative2FS() const
{
    if (unitLabel_ == kFullScaleUnit)
        return 1.0;
    const double device = parent_ ? parent_->sensitivityForInput(isInput_) : 1.0;
    const auto it = sensitivities_.find(unitLabel_);
    return it != sensitivities_.end() ? device / it->second : device;
}

void ZEVODeviceChannel::setSensitivities(const std::map<std::string, double>& sensitivities)
{
    // Replaces the whole map as given; unlike setSensitivity(), nothing is derived for related
    // units.
    sensitivities_ = sensitivities;
    post(ZEVODeviceChannelSensivityChanged);
}

bool ZEVODeviceChannel::hasVolumeControl() const
{
    if (!parent_)
        return false;
    // A parent that throws counts as having no control, so callers need no handler of their own.
    try {
        return parent_->hasVolumeControl(deviceID_, section_, chanIndex_);
    } catch (...) {
        return false;
    }
}

bool ZEVODeviceChannel::isVolumeEditable() const
{
    if (!parent_)
        return false;
    try {
        return parent_->hasVolumeControl(deviceID_, section_, chanIndex_)
            && parent_->volumeControlIsSettable(deviceID_, section_, chanIndex_);
    } catch (...) {
        return false;
    }
}

float ZEVODeviceChannel::channelVolume() const
{
    // A true answer also guarantees a parent, so the call below needs no null check. When there is
    // no control or reading fails, the last cached value is answered.
    if (hasVolumeControl()) {
        try {
            volume_ = parent_->volumeControlScalarValue(deviceID_, section_, chanIndex_);
        } catch (...) {
        }
    }
    return volume_;
}

void ZEVODeviceChannel::setChannelVolume(float volume)
{
    // The cache takes the value only if no hardware access failed. The scalar and decibel caches
    // are separate; setting one does not convert into the other.
    if (!writeVolume(volume, false))
        return;
    volume_ = volume;
}

float ZEVODeviceChannel::channelVolumedB() const
{
    if (hasVolumeControl()) {
        try {
            volumedB_ = parent_->volumeControlDecibelValue(deviceID_, section_, chanIndex_);
        } catch (...) {
        }
    }
    return volumedB_;
}

void ZEVODeviceChannel::setChannelVolumedB(float dB)
{
    if (!writeVolume(dB, true))
        return;
    volumedB_ = dB;
    post(ZEVODeviceChannelVolumeChanged);
}

// Answers whether the caller may cache the value, not whether hardware was written: a missing
// parent or a control that is absent or not settable also gives true. Only an exception gives
// false.
bool ZEVODeviceChannel::writeVolume(float value, bool decibels)
{
    if (!parent_)
        return true;
    // A failure anywhere, the control checks included, leaves the cache.
    try {
        if (parent_->hasVolumeControl(deviceID_, section_, chanIndex_)
            && parent_->volumeControlIsSettable(deviceID_, section_, chanIndex_)) {
            if (decibels)
                parent_->setVolumeControlDecibelValue(deviceID_, section_, chanIndex_, value);
            else
                parent_->setVolumeControlScalarValue(deviceID_, section_, chanIndex_, value);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Sends the cached scalar volume to the hardware again, such as the one decode() filled in without
// touching the device.
void ZEVODeviceChannel::restoreChannelVolume() { setChannelVolume(volume_); }

// Relaxed order is enough because the flag stands alone and no other data is published with it.
void ZEVODeviceChannel::setInvertPolarity(bool invert) { invert_.store(invert, std::memory_order_relaxed); }

std::uint32_t ZEVODeviceChannel::polarity() const
{
    return invertPolarity() ? ZEVOPolarityInverted : ZEVOPolarityNormal;
}

void ZEVODeviceChannel::setPolarity(std::uint32_t code)
{
    if (code == ZEVOPolarityInverted)
        setInvertPolarity(true);
    else if (code == ZEVOPolarityNormal)
        setInvertPolarity(false);
    else if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
        command->setScriptError(tsl::kScriptErrorInvalidValue, "Invalid value for polarity.");
    post(ZEVODeviceChannelPolarityChanged);
}

void ZEVODeviceChannel::addDataDestination(ZEVODataDestination* destination) { destinations_.add(destination, true); }

void ZEVODeviceChannel::removeDataDestination(ZEVODataDestination* destination)
{
    destinations_.remove(destination, false);
}

bool ZEVODeviceChannel::hasDestination() const { return !destinations_.read().empty(); }

std::uint32_t ZEVODeviceChannel::numDestinations() const
{
    return static_cast<std::uint32_t>(destinations_.read().size());
}

ZEVODataDestination* ZEVODeviceChannel::destinationAtIndex(std::uint32_t index) const
{
    return destinations_.read().at(index);
}

void ZEVODeviceChannel::addDataSource(ZEVODataSource* source) { sources_.add(source, false); }

void ZEVODeviceChannel::removeDataSource(ZEVODataSource* source) { sources_.remove(source, false); }

void ZEVODeviceChannel::removeDataSourceFirstInstance(ZEVODataSource* source) { sources_.remove(source, true); }

bool ZEVODeviceChannel::hasSource() const { return !sources_.read().empty(); }

std::uint32_t ZEVODeviceChannel::numSources() const { return static_cast<std::uint32_t>(sources_.read().size()); }

ZEVODataSource* ZEVODeviceChannel::sourceAtIndex(std::uint32_t index) const { return sources_.read().at(index); }

// Covers the destination and source lists alike, so one call serves after a change to either.
void ZEVODeviceChannel::waitForReaders()
{
    destinations_.waitForReaders();
    sources_.waitForReaders();
}

void ZEVODeviceChannel::reclaimRetiredSnapshots()
{
    destinations_.reclaim();
    sources_.reclaim();
}

void ZEVODeviceChannel::post(const char* name) const
{
    // The sender is the ZEVODeviceChannel pointer even when the object is a derived channel.
    tsl::NotificationCenter::defaultCenter().postNotification(name, static_cast<const ZEVODeviceChannel*>(this));
}

std::string ZEVODeviceChannel::archiveClassName() const { return "ZEVODeviceChannel"; }

void ZEVODeviceChannel::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    // The byte order is recorded for the raw block of doubles below, which decode() may have to
    // swap.
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    archiver.encodeInt64(kDeviceIDKey, deviceID_);
    archiver.encodeInt64(kChannelIndexKey, chanIndex_);
    archiver.encodeBool(kIsMasterChannelKey, isMaster_);
    archiver.encodeBool(kIsInputChannelKey, isInput_);
    archiver.encodeInt64(kSectionKey, section_);
    archiver.encodeString(kChannelNameKey, channelName_);
    archiver.encodeString(kUnitLabelKey, unitLabel_);
    archiver.encodeString(kChannelLabelKey, label_);
    // Written back as it was decoded, since setSensitivity() does not update it; the current
    // values go into the dictionary that follows.
    archiver.encodeDoubleBlock(kSensitivityKey, legacySensitivity_.data(), legacySensitivity_.size());
    tsl::Dictionary map;
    for (const auto& [unit, value] : sensitivities_)
        map.emplace(unit, tsl::Value(value));
    archiver.encodeValue(kSensitivitiesKey, tsl::Value(std::move(map)));
    // The hardware's volume when it has a control, else the cached one.
    archiver.encodeFloat(kVolumeKey, channelVolume());
    archiver.encodeFloat(kVolumedBKey, channelVolumedB());
    archiver.encodeBool(kInvertPolarityKey, invertPolarity());
}

void ZEVODeviceChannel::decode(tsl::KeyedUnarchiver& unarchiver)
{
    OVRAElement::decode(unarchiver);
    // Drops what the object held before, leaving full scale at 1 as the start for archives without
    // the dictionary.
    sensitivities_ = {{kFullScaleUnit, 1.0}};
    deviceID_ = decodeUInt32(unarchiver, kDeviceIDKey);
    chanIndex_ = decodeUInt32(unarchiver, kChannelIndexKey);
    // The channel's identity: one no device numbers is a damaged project.
    if (chanIndex_ > kZEVOHighestChannelIndex)
        throw tsl::ArchiveError(std::string("ZEVODeviceChannel: ") + kChannelIndexKey + " is out of range");
    isMaster_ = unarchiver.decodeBool(kIsMasterChannelKey);
    isInput_ = unarchiver.decodeBool(kIsInputChannelKey);
    section_ = decodeUInt32(unarchiver, kSectionKey);
    channelName_ = unarchiver.decodeString(kChannelNameKey);
    // Must precede the sensitivities, because the old format's last value is filed under this
    // unit.
    setChannelUnitLabel(unarchiver.decodeString(kUnitLabelKey));
    label_ = unarchiver.decodeString(kChannelLabelKey);

    if (unarchiver.containsKey(kSensitivityKey)) {
        const std::vector<double> legacy = unarchiver.decodeDoubleBlock(kSensitivityKey, unarchiver.byteOrderSwapped());
        // The loop below writes the fixed array by the block's index, so another length must not
        // get that far.
        if (legacy.size() != legacySensitivity_.size())
            throw tsl::ArchiveError("ZEVODeviceChannel: ZEVOSensitivityKey holds " + std::to_string(legacy.size())
                                    + " values instead of 7");
        bool legacyUnit = false;
        for (std::size_t i = 0; i < legacy.size(); ++i) {
            legacySensitivity_[i] = legacy[i];
            // Values that are zero, negative or not finite add no entry, though the raw array
            // keeps them for encoding.
            if (isSensitivity(legacy[i]))
                sensitivities_[legacyUnitLabels()[i]] = legacy[i];
            legacyUnit = legacyUnit || unitLabel_ == legacyUnitLabels()[i];
        }
        // A unit outside the seven labels had its value in the last slot, "Custom". With unit "mV"
        // and a last value of 0.02, "mV" gets 0.02 as well.
        if (!legacyUnit && isSensitivity(legacy.back()))
            sensitivities_[unitLabel_] = legacy.back();
    }

    // When present, the dictionary replaces the entries built above instead of merging with them.
    // It is gathered in a local map, so a wrong type throws before sensitivities_ is overwritten.
    if (unarchiver.containsKey(kSensitivitiesKey)) {
        std::map<std::string, double> map;
        for (const auto& [unit, value] : unarchiver.decodeDictionary(kSensitivitiesKey)) {
            if (!value.isNumber())
                throw tsl::ArchiveError("ZEVODeviceChannel: the sensitivity of unit \"" + unit
                                        + "\" in ZEVOSensitivitiesKey is not a number");
            // One the channels' table would refuse (not finite, not above
            // zero) is left out: its unit reads as uncalibrated.
            if (isSensitivity(value.toDouble()))
                map[unit] = value.toDouble();
        }
        sensitivities_ = std::move(map);
    }

    // Fills the caches only; the hardware keeps its volume until restoreChannelVolume() or a
    // volume setter is called.
    volume_ = unarchiver.decodeFloat(kVolumeKey);
    volumedB_ = unarchiver.decodeFloat(kVolumedBKey);
    setInvertPolarity(unarchiver.decodeBool(kInvertPolarityKey));
}
