#pragma once
// What a project gave a signal generator window beyond its generators,
// kept from decoding until the window has loaded (and written back as read
// by a window saved before it loaded).

#include "ZEVOSigGenUnitState.h"
#include "ZEVOSigGenWinController.h"

#include <cstdint>
#include <string>

struct ZEVOSigGenWinController::Restored {
    std::string outputDeviceUID;
    std::int32_t chan1 = -1;
    std::int32_t chan2 = -1;
    bool wasRunning = false;
    bool hadAUGenerator = false;
    std::string selectedAUTitle;
    ZEVOSigGenUnitState generatorEditor;
    bool hadGeneratorEditor = false;
    ZEVOSigGenProcessorsState processors;
    bool hadProcessors = false;
    int fileFormat = 0;
    int fileResolution = 1;
    double fileLength = 300.0;
    int fileLengthType = 0;
};
