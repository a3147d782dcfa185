#pragma once
// The FFT analyzer window's settings as a plain value, held from
// construction: the shared spectrum options and cursors, and the frequency
// weighting and the three scale choices only this window has. Indices are
// the items of the option popups, as the archive stores them.

#include "ZEVOFFTDataChannel.h"
#include "ZEVOSpectrumSettings.h"

#include <cstdint>

struct ZEVOFFTSettings : ZEVOSpectrumSettings {
    std::int32_t frequencyWeighting = 0;
    // 0 linear, 1 logarithmic, 2 dB.
    std::int32_t verticalScaleType = ZEVOFFTDataChannel::ScaleDecibel;
    std::int32_t levelType = 0;
    // 0 linear, 1 logarithmic.
    std::int32_t horizontalScaleType = 0;

    bool operator==(const ZEVOFFTSettings&) const = default;
};
