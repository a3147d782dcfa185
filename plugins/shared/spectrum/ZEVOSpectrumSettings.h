#pragma once
// The settings the spectrum tools share, as a plain value a window holds
// from construction: the analysis options of the FFT option controls and
// the cursor choices. A decoded project writes into it, the controls show
// it, and scripts and the archive read it, so that it holds the settings
// whether or not the window's controls exist. Indices are the items of the
// option popups (ZEVOFFTOptionRules), states are 1 on and 0 off, as the
// archive stores them.

#include "Value.h"

#include <cstdint>

struct ZEVOSpectrumSettings {
    // The harmonic cursors beyond the fundamental a cursor may show.
    static constexpr int kMaxHarmonics = 10;

    std::int32_t cursor1Enable = 0;
    std::int32_t cursor2Enable = 0;
    std::int32_t peakTrack1 = 0;
    std::int32_t peakTrack2 = 0;
    std::int32_t harmonicCursor1 = 0;
    std::int32_t harmonicCursor2 = 0;
    std::int32_t triggerAllChannels = 0;
    std::int32_t frequencySpan = 0;
    // The count of lines, or the text typed when it reads as none; none
    // until the window has chosen its lines.
    tsl::Value spectralLines;
    // Older archives: the place in the line list instead of the count.
    std::int32_t legacySpectralLinesSelection = 0;
    std::int32_t windowing = 0;
    std::int32_t averaging = 0;
    std::int32_t numberOfAverages = 1;
    double overlap = 0.0;
    std::int32_t guardbanding = 0;
    std::int32_t antialiasing = 1;

    bool operator==(const ZEVOSpectrumSettings&) const = default;
};
