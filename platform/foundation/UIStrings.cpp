/*
 * Holds the fixed English interface texts in one map and looks them up by exact, case-sensitive
 * key. Code asks for a text by key through uiString, which never fails: an unknown key simply
 * comes back as the text, so a mistyped key shows up on screen instead of raising an error.
 */
#include "UIStrings.h"

#include <map>

namespace tsl {

namespace {

// The English texts of the user interface, by key.
const std::map<std::string, std::string>& table()
{
    // Built on the first call and kept until the process ends, so a lookup made while other
    // statics are still being initialised already finds the table. The language makes this first
    // construction thread-safe, and nothing changes the map afterwards.
    static const std::map<std::string, std::string> texts = {
        // Buttons
        {"YES", "Yes"},
        {"NO", "No"},
        {"Cancel", "Cancel"},
        {"Okay", "OK"},
        {"Close", "Close"},
        {"Start", "Start"},
        {"Stop", "Stop"},

        // Project and tool windows
        {"ProjectNotSaved", "The project has unsaved changes."},
        {"PromptToSaveProject", "Do you want to save the project before closing?"},
        {"DataMayBeLost", "Captured data may be lost."},

        // Devices
        {"DeviceNotActive", "The audio device is not running."},
        {"ActivateDeviceNow", "Do you want to start the audio device now?"},
        {"DeviceUserPrefsNotSaved", "The device settings could not be saved as the default for this device."},
        {"SampleRateNotSupported", "Sample rate not supported"},
        {"FreqWeightSampleRateSupport",
         "Frequency weighting needs a device sample rate of 44.1, 48, 88.2, 96, 176.4 or 192 kHz. "
         "Flat weighting is used instead."},
        {"OctaveSampleRateSupport",
         "The octave-band filters need a device sample rate of 44.1, 48, 88.2, 96, 176.4 or 192 kHz."},
        {"LosingDataTitle", "Data lost"},
        {"LosingDataMessage", "A block of reference data did not fit into the analysis buffer and was dropped."},

        // Files
        {"DataExportErrorTitle", "The data could not be exported"},
        {"InvalidFileFormat", "Audio files can be written as AIFF, CAF, SD2 or WAV only."},
        {"HistorySavedTitle", "Measurement history saved"},
        {"HistorySavedMsg", "The measurement history has been written to its file."},
    };
    return texts;
}

} // namespace

std::string uiString(const std::string& key)
{
    const auto& t = table();
    auto it = t.find(key);
    // The answer is a copy the caller owns. "YES" gives "Yes", while "yes" is not in the table and
    // comes back as "yes".
    return it == t.end() ? key : it->second;
}

std::string uiStringsFileName() { return "UIStrings"; }

} // namespace tsl
