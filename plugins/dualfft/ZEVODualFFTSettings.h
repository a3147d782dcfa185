#pragma once
// The dual FFT analyzer window's settings as a plain value, held from
// construction: the shared spectrum options and cursors, the function shown
// with its impulse-response window, the scale type remembered for each
// function slot, and the excitation's output, type and pre-sends.

#include "ZEVODualFFTOptionRules.h"
#include "ZEVOSpectrumSettings.h"

#include <array>
#include <cstdint>

struct ZEVODualFFTSettings : ZEVOSpectrumSettings {
    std::int32_t functionSelection = 0;
    std::int32_t IRWindowingSelection = 0;
    // Per function slot: 0 linear, 1 logarithmic, 2 dB.
    std::array<std::int32_t, ZEVODualFFTOptionRules::kNumberOfSlots> verticalScaleTypes =
        ZEVODualFFTOptionRules::defaultVerticalScaleTypes();
    // The frequency slots', then the time slots'.
    std::array<std::int32_t, 2> horizontalScaleTypes = ZEVODualFFTOptionRules::defaultHorizontalScaleTypes();
    // 0 none, n the device's output n.
    std::int32_t excitationOutputChannel = 0;
    std::int32_t excitationType = 0;
    std::int32_t excitationPresends = 1;

    bool operator==(const ZEVODualFFTSettings&) const = default;
};
