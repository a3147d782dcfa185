#pragma once
// The signal generator window's own settings as one value, beside those its
// generators hold: the output device and its two channels, the generator
// unit's title and the recording settings. The window holds it from
// construction; a project is decoded into it and the window's controls show
// it once they exist (ZEVOSigGenWinController::settingsFields()).

#include <cstdint>
#include <string>

struct ZEVOSigGenSettings {
    static constexpr const char* kNoUnit = "None";

    std::string outputDeviceUID;
    // Output channel numbers from 0; -1: none chosen (a device's defaults).
    std::int32_t channel1 = -1;
    std::int32_t channel2 = -1;
    std::string unitTitle = kNoUnit;
    // 0 "AIFF", 1 "WAVE".
    std::int32_t fileFormat = 0;
    // 0 16 bits, 1 24 bits.
    std::int32_t fileResolution = 1;
    // Seconds, whatever the unit the length is shown in.
    double fileLength = 10.0;
    // 0 seconds, 1 samples.
    std::int32_t fileLengthType = 0;

    bool operator==(const ZEVOSigGenSettings&) const = default;
};
