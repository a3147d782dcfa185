#pragma once
// The spectrogram window's read-out in one call: what its controls say,
// noted on the main thread, and the shown channel read on the report
// thread, into the read-out text. The window makes the call while it holds
// its info-view lock (try-lock: a report that finds it busy is skipped) and
// posts the text to its panel; the caller keeps the channel alive.

#include "ZEVOSpectrogramCursors.h"
#include "ZEVOSpectrogramReadout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZEVOSpectrogramDataChannel;

struct ZEVOSpectrogramReadoutChoices {
    bool hasLiveSource = false;
    double sampleRate = 0; // the first selected source's nominal rate
    // The numbers the span pop-up's titles begin with, and its selection.
    std::vector<double> spans;
    std::int32_t spanSelection = 0;
    bool dBScale = true; // magnitude-scale pop-up index 1
    bool logFrequency = false; // frequency-scale pop-up index above 0
    std::int32_t levelType = 0;
    std::string sourceLabel; // the live channel's source's label
    std::array<bool, 2> cursorOn {};
    std::array<std::int32_t, 2> harmonics {};
};

// The read-out of the shown channel (captured: a capture, else the live
// channel) with the cursors where the view reports them; none without a
// live source or a shown channel, and the panel keeps its text.
std::optional<std::string> ZEVOSpectrogramReadout(const ZEVOSpectrogramDataChannel* shown, bool captured,
                                                  const ZEVOSpectrogramReadoutChoices& choices,
                                                  const std::array<ZEVOSpectrogramCursorPosition, 2>& cursors,
                                                  const ZEVOReadoutRows& options);
