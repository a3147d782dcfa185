/*
 * Subtracts the device total stored at the last bind() from the present one, so earlier losses do
 * not count.
 */
#include "ZEVOInputLossCount.h"

#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelOwner.h"

namespace {
ZEVODeviceLosses deviceLosses(const ZEVODeviceChannel* channel)
{
    return channel && channel->parent() ? channel->parent()->losses() : ZEVODeviceLosses {};
}
} // namespace

void ZEVOInputLossCount::bind(const ZEVODeviceChannel* previous, const ZEVODeviceChannel* next)
{
    // Binding the same channel again keeps the base, so the count runs on.
    if (next != previous)
        base_ = deviceLosses(next);
}

ZEVODeviceLosses ZEVOInputLossCount::since(const ZEVODeviceChannel* source) const
{
    // A capture's kept losses win, whatever source is passed.
    if (captured_)
        return *captured_;
    if (!source || !source->parent())
        return {};
    return deviceLosses(source) - base_;
}
