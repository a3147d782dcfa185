#pragma once
// The base of channel doubles that no device feeds: the source and sample
// operations of the channel interface do nothing.

#include "ZVODataChannelCore.h"

class UnfedDataChannel : public ZVODataChannelCore {
public:
    ZEVODeviceChannel* sourceChannel() const override { return nullptr; }
    void setSourceChannel(ZEVODeviceChannel*) override {}
    void synchronizeWithSourceChannel() override {}
    void addData(const float*, int, int) override {}
    void resetCurrentBuffer() override {}
    bool freezeDisplay() const override { return false; }
};
