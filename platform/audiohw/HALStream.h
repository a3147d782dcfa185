#pragma once
// One direction of a device: all of its channels, interleaved. The stream
// answers for its device, which owns the formats.

#include "HALObject.h"

#include <memory>

namespace tsl {

class HALDevice;

class HALStream : public HALObject {
public:
    HALStream(AudioObjectID id, std::weak_ptr<HALDevice> device, bool isInput)
        : HALObject(id),
          device_(std::move(device)),
          isInput_(isInput)
    {
    }

    bool isInput() const { return isInput_; }
    // Throws AudioHardwareError (BadObject) when the device is gone.
    std::shared_ptr<HALDevice> device() const;

private:
    std::weak_ptr<HALDevice> device_;
    bool isInput_;
};

} // namespace tsl
