#pragma once
// The room analyzer's information text: the band's reverberation times,
// early decay time, clarity and definition, then the read-outs of the
// cursors that are shown on the curve that is shown. Plain C++ over the
// engine, so the text is tested without a window.

#include <cstdint>
#include <string>
#include <vector>

class ZEVORoomAnalyzer;

namespace tsl::room {

struct InfoCursors {
    // The display function's title and its choices.
    std::string function;
    bool normalized = false;
    std::string parameter;
    bool cursor1Shown = false;
    bool cursor2Shown = false;
    // Indices of the plot's longest trace (band samples, or bands).
    std::int64_t index1 = 0;
    std::int64_t index2 = 0;
    // The band popup's titles ("Full Bandwidth" first), and whether it
    // holds third octaves.
    std::vector<std::string> bandTitles;
    bool thirdOctave = false;
};

// The whole text for the engine's band `band`.
std::string infoText(const ZEVORoomAnalyzer& engine, const std::string& band, const InfoCursors& cursors);

} // namespace tsl::room
