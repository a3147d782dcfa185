#pragma once
// What a channel's source device lost since the channel was bound to it,
// counted alike by data and level channels; a capture keeps what its
// channel had lost when it was taken. Main thread.

#include "ZEVODeviceLosses.h"

#include <optional>

class ZEVODeviceChannel;

class ZEVOInputLossCount {
public:
    // Binding another source starts the count afresh.
    void bind(const ZEVODeviceChannel* previous, const ZEVODeviceChannel* next);
    ZEVODeviceLosses since(const ZEVODeviceChannel* source) const;
    void keepCaptured(const ZEVODeviceLosses& losses) { captured_ = losses; }

private:
    ZEVODeviceLosses base_;
    std::optional<ZEVODeviceLosses> captured_;
};
