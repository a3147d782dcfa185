#pragma once
// The settings of a level window as one plain value, held by the window from
// construction: a project's decode writes it, a window read and saved again
// before it is shown writes it back as read. What each window keeps apart
// from the others sits in its own part: the meter's recording, the octave
// analyzer's bands and cursors.

#include "ZEVOLevelDisplayRules.h"

#include <array>
#include <cstdint>

struct ZEVOLevelSettings {
    // 0: the live channel is shown; 1: a capture.
    std::int32_t displayDataType = 0;
    // What a bar shows of a band: its level, its peak or its maximum.
    std::uint32_t soundLevelSubtype = 0;
    // Lp, Leq or Lx.
    std::uint32_t soundLevelType = 0;
    // Lx's percent of the time exceeded, 0…100.
    std::int64_t percentile = 90;
    std::uint32_t verticalScaleSelection = ZEVOLevelDisplayRules::kDefaultScaleSelection;
    // The top of the meter in dB.
    float maxValue = 100.0f;
    bool autoscale = false;
    bool showGrid = false;

    // The sound level meter's recording of its input.
    struct Recording {
        // 0 AIFF, 1 WAVE.
        std::int32_t format = 0;
        // 0 16 bits, 1 24 bits.
        std::int32_t resolution = 1;
        // Seconds.
        double length = 300.0;
        bool operator==(const Recording&) const = default;
    } recording;

    // The octave analyzer's display and its two cursors.
    struct Bands {
        bool showExtendedLF = false;
        bool drawMax = false;
        bool drawPeak = false;
        std::array<bool, 2> cursor {};
        std::array<bool, 2> horizontalBar {};
        std::array<bool, 2> peakTrack {};
        bool operator==(const Bands&) const = default;
    } bands;

    bool operator==(const ZEVOLevelSettings&) const = default;
};
