#pragma once
// What a room analyzer window keeps of itself in a project: the source, the
// display's choices, the cursors, the selection, the scale choice and range
// top per unit key, the cursor positions per display key, and which panels
// show. The window holds the value; its controls only show it. The engine's
// bandwidth and early-time limit stay the engine's.

#include "Value.h"

#include <cstdint>
#include <string>

struct ZEVORoomAnalyzerSettings {
    // 0 dual FFT channel, 1 oscilloscope store, 2 audio file.
    std::int64_t sourceSelection = 0;
    // The audio file's channel, from 0.
    std::int64_t audioFileChannel = 0;
    std::string audioFilePath;
    std::string displayFunction = "Squared IR";
    std::string parameter = "T20";
    bool normalize = false;
    std::string frequencyBand = "Full Bandwidth";
    std::string regressionLine = "None";
    bool autoscale = true;
    bool cursor1 = false;
    bool cursor1PeakTrack = false;
    bool cursor1Bar = false;
    bool cursor2 = false;
    bool cursor2PeakTrack = false;
    bool cursor2Bar = false;
    bool leftEdgeFollowsCursor1 = false;
    bool rightEdgeFollowsCursor2 = false;
    bool selectionSetsDecayLimits = false;
    // Seconds.
    double selectionLeftEdge = 0.0;
    double selectionRightEdge = 0.0;
    // Scale index and range top per unit key; cursor positions per display
    // key ("IR", "Squared IR" in full-rate samples, "Parameter" in bands).
    tsl::Dictionary vertScaleSelections;
    tsl::Dictionary maxValues;
    tsl::Dictionary cursorPositions;
    tsl::Dictionary cursor2Positions;
    bool dataDrawer = true;
    bool infoDrawer = true;
    bool controlsDrawer = true;
    bool toolbar = true;
};
