#pragma once
// The spectrogram window's settings as a plain value, held from
// construction: the shared spectrum options and cursors, and the display
// choices of the history. Indices are the items of the window's popups and
// rows of its radio groups (ZEVOSpectrogramMenus), states 1 on and 0 off,
// as the archive stores them.

#include "ZEVOSpectrumSettings.h"

#include <cstdint>

struct ZEVOSpectrogramSettings : ZEVOSpectrumSettings {
    // 0 the live channel shown, 1 the selected captured one.
    std::int32_t displayDataType = 0;
    std::int32_t frequencyWeighting = 0;
    // 0 linear, 1 dB.
    std::int32_t verticalScaleType = 1;
    // 0 peak, 1 peak-peak, 2 rms.
    std::int32_t levelType = 0;
    std::int32_t timeScale = 3; // 10 s
    // 0 linear, 1 logarithmic.
    std::int32_t frequencyScaleType = 0;
    double floorValue = -100.0;
    double ceilingValue = 0.0;
    std::int32_t showGrid = 1;
    std::int32_t colorScheme = 0;
    std::int32_t showColorScale = 1;
    std::int32_t drawRate = 3; // 30 a second
    // 0 the flat map; 1 and 2 the surface (older archives wrote 2 for it).
    std::int32_t surfaceType = 0;
    std::int32_t drawSurface = 1;
    // Remembered even while a running window may not draw the mesh.
    std::int32_t drawMesh = 0;
    std::int32_t meshType = 0;
    std::int32_t draw3DAxes = 1;

    bool operator==(const ZEVOSpectrogramSettings&) const = default;
};
