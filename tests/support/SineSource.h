#pragma once
// A data source that plays a 1 kHz sine of amplitude 0.5 at 48 kHz on the
// I/O thread, without allocating; the phase wraps so that long runs keep
// their precision.

#include "ZEVODataProtocols.h"

#include <cmath>
#include <cstddef>

namespace tsl::test {

struct SineSource : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i) {
            data[std::ptrdiff_t(i) * stride] = static_cast<float>(0.5 * std::sin(phase));
            phase += 2.0 * M_PI * 1000.0 / 48000.0;
            if (phase > 2.0 * M_PI)
                phase -= 2.0 * M_PI;
        }
    }
    double phase = 0.0;
};

} // namespace tsl::test
