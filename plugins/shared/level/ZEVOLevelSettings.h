#pragma once
// The settings of a level window as one plain value, held by the window from
// construction: a new window takes the user's defaults into it, a project's
// decode writes it, the controls show it and write the user's changes into
// it, and the archive and scripts read it. The meter's recording and the
// octave analyzer's bands and cursors are the settings of one window each.
// The weightings and the bandwidth are the live channel's own, archived
// with it.

#include "ZEVOLevelDisplayRules.h"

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

    // The recording of the input (sound level meter, dosimeter): 0 AIFF or
    // 1 WAVE, 0 16 or 1 24 bits, its length and the history's in seconds.
    std::int32_t recordingFormat = 0;
    std::int32_t recordingResolution = 1;
    double recordingLength = 300.0;

    // The octave analyzer's display and its two cursors.
    bool showExtendedLF = false;
    bool drawMax = false;
    bool drawPeak = false;
    bool cursor1 = false;
    bool cursor2 = false;
    bool horizontalBar1 = false;
    bool horizontalBar2 = false;
    bool peakTrack1 = false;
    bool peakTrack2 = false;

    bool operator==(const ZEVOLevelSettings&) const = default;
};
