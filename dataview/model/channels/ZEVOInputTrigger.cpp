/*
 * Scans a block of one device channel for the first threshold crossing and sends its index, with a
 * block count, to the listed data channels. The threshold is held in raw sample units and turned
 * into channel units and back through the device channel's factor, so setDeviceChannel() has to
 * come before setTriggerThreshold(). The scan reads the atomic settings before its loop, so a
 * change made meanwhile counts from the next block. Encoding saves the settings alone; decoding
 * starts with no destinations and a zero count.
 */
#include "ZEVOInputTrigger.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kTriggerAllChannelsKey = "ZEVOTriggerAllChannelsKey";
const char* const kTriggerTheDataKey = "ZEVOTriggerTheDataKey";
const char* const kTriggerSourceSelectionKey = "ZEVOTriggerSourceSelectionKey";
const char* const kTriggerModeSelectionKey = "ZEVOTriggerModeSelectionKey";
// Spelled so in every archive.
const char* const kTriggerThresholdKey = "ZEVOTriggerThreshholdKey";
const char* const kTriggerSlopeKey = "ZEVOTriggerSlopeKey";

const tsl::ArchiveClassRegistration<ZEVOInputTrigger> registration("ZEVOInputTrigger");

} // namespace

ZEVOInputTrigger::ZEVOInputTrigger() = default;

ZEVOInputTrigger::ZEVOInputTrigger(tsl::DecodeTag) : OVRAElement(tsl::decodeTag) {}

ZEVOInputTrigger::~ZEVOInputTrigger()
{
    for (ZEVODataChannel* channel : triggeringDestinations_) {
        if (channel->trigger() == this)
            channel->setTrigger(nullptr);
    }
}

void ZEVOInputTrigger::findTriggerPointInData(const float* data, int length, int stride)
{
    // Indices count sample steps, not floats: with a stride of 2, index 3 is read from data[6], so
    // the buffer must reach as far as (length - 1) * stride.
    if (triggerAllChannels() && !triggeringDestinations_.empty() && data && length > 0) {
        const double threshold = rawTriggerThreshold();
        const std::uint64_t slope = triggerSlope();
        const std::int64_t step = std::max(stride, 1);
        triggerPointIndex_ = -1;
        // Samples are compared by their distance from the threshold, so a crossing is a change of
        // sign. Rising at 0.5, the samples 0.2, 0.4 and 0.5 give about -0.3, -0.1 and 0, and index
        // 2 is the point.
        float previous = static_cast<float>(data[0] - threshold);
        for (int i = 1; i < length; ++i) {
            const float current = static_cast<float>(data[i * step] - threshold);
            const bool found = (slope == Rising && previous < 0.0f && current >= 0.0f)
                || (slope == Falling && previous > 0.0f && current <= 0.0f);
            if (found) {
                triggerPointIndex_ = i;
                break;
            }
            previous = current;
        }
        // Sent before the count below moves on, so the channels get the number of the block that
        // holds the point.
        if (triggerPointIndex_ >= 0) {
            for (ZEVODataChannel* channel : triggeringDestinations_)
                channel->setTriggerPointIndex(static_cast<std::uint32_t>(triggerPointIndex_),
                                              static_cast<std::uint32_t>(inputBufferIndex_));
        }
    }
    inputBufferIndex_ = inputBufferIndex_ + 1 > 9 ? 0 : inputBufferIndex_ + 1;
}

bool ZEVOInputTrigger::normalModeTriggering() const
{
    return triggerModeIdx() == Normal && triggerTheData() && triggerAllChannels();
}

double ZEVOInputTrigger::triggerThreshold() const
{
    return deviceChannel_ ? rawTriggerThreshold() * deviceChannel_->sensitivityRelative2FS() : 0.0;
}

void ZEVOInputTrigger::setTriggerThreshold(double threshold)
{
    // The inverse of triggerThreshold(): a factor of 2 turns 0.5 into 0.25 raw. Without a device
    // channel, with a zero factor or with a quotient that is not finite, 0 is stored.
    const double factor = deviceChannel_ ? deviceChannel_->sensitivityRelative2FS() : 0.0;
    const double raw = factor != 0.0 ? threshold / factor : 0.0;
    triggerThreshold_.store(std::isfinite(raw) ? raw : 0.0, std::memory_order_relaxed);
}

void ZEVOInputTrigger::addTriggerDestination(ZEVODataChannel* channel)
{
    // A channel listed twice would be sent each point twice.
    if (channel
        && std::find(triggeringDestinations_.begin(), triggeringDestinations_.end(), channel)
            == triggeringDestinations_.end())
        triggeringDestinations_.push_back(channel);
}

void ZEVOInputTrigger::removeTriggerDestination(ZEVODataChannel* channel)
{
    triggeringDestinations_.erase(std::remove(triggeringDestinations_.begin(), triggeringDestinations_.end(), channel),
                                  triggeringDestinations_.end());
}

void ZEVOInputTrigger::removeTriggerDestinations() { triggeringDestinations_.clear(); }

std::uint32_t ZEVOInputTrigger::decimatedPointIndex(std::uint32_t pointIndex, std::uint32_t factor, std::uint32_t phase,
                                                    std::uint32_t decimatedLength)
{
    // Rounds up to the next kept sample. Point 10 with factor 4 and phase 3 gives (10 - 3 + 3) / 4
    // = 2, which is input sample 11, after 3 and 7. The test against phase keeps the unsigned
    // subtraction from wrapping.
    const std::uint64_t D = std::max<std::uint32_t>(factor, 1);
    const std::uint64_t index = pointIndex > phase ? (std::uint64_t(pointIndex) - phase + D - 1) / D : 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(index, decimatedLength));
}

std::string ZEVOInputTrigger::archiveClassName() const { return "ZEVOInputTrigger"; }

void ZEVOInputTrigger::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    archiver.encodeBool(kTriggerAllChannelsKey, triggerAllChannels());
    archiver.encodeBool(kTriggerTheDataKey, triggerTheData());
    archiver.encodeInt64(kTriggerSourceSelectionKey, static_cast<std::int64_t>(triggerSourceIdx_));
    archiver.encodeInt64(kTriggerModeSelectionKey, static_cast<std::int64_t>(triggerModeIdx()));
    archiver.encodeDouble(kTriggerThresholdKey, rawTriggerThreshold());
    archiver.encodeInt64(kTriggerSlopeKey, static_cast<std::int64_t>(triggerSlope()));
}

void ZEVOInputTrigger::decode(tsl::KeyedUnarchiver& unarchiver)
{
    OVRAElement::decode(unarchiver);
    triggeringDestinations_.clear();
    inputBufferIndex_ = 0;
    triggerPointIndex_ = -1;
    setTriggerAllChannels(unarchiver.decodeBool(kTriggerAllChannelsKey));
    setTriggerTheData(unarchiver.decodeBool(kTriggerTheDataKey));
    triggerSourceIdx_ = static_cast<std::uint64_t>(unarchiver.decodeInt64(kTriggerSourceSelectionKey));
    setTriggerModeIdx(static_cast<std::uint64_t>(unarchiver.decodeInt64(kTriggerModeSelectionKey)));
    // The archive holds raw units, so this goes past setTriggerThreshold(), which would divide by
    // the device factor and store 0 while no device channel is set.
    const double threshold = unarchiver.decodeDouble(kTriggerThresholdKey);
    triggerThreshold_.store(std::isfinite(threshold) ? threshold : 0.0, std::memory_order_relaxed);
    setTriggerSlope(static_cast<std::uint64_t>(unarchiver.decodeInt64(kTriggerSlopeKey)));
}
