#pragma once
// The octave analyzer's cursor read-out as text, from a snapshot of the
// shown channel taken under the window's info-view lock: the channel's
// overall levels, the band under each shown cursor and, with both shown,
// their difference. Plain C++, so the texts are checked without a window.

#include <cstdint>
#include <optional>
#include <string>

namespace ZEVOOctaveReadout {

// One set of readings: `level` is the one the level type shows (Lp, Leq or
// the percentile level).
struct Levels {
    double level = 0.0;
    double max = 0.0;
    double peak = 0.0;
};

struct Cursor {
    double frequency = 0.0;
    Levels band;
};

struct Snapshot {
    std::string label;
    std::string elapsedTime;
    // As unitText() gives it.
    std::string unit;
    // 0 Lp, 1 Leq, 2 Lx; another type writes no level lines.
    std::uint32_t levelType = 0;
    std::int64_t percentile = 90;
    Levels overall;
    std::optional<Cursor> cursor1;
    std::optional<Cursor> cursor2;
};

// "?" without a unit, " SPL" for pascal, else the unit itself.
std::string unitText(const std::string& channelUnitLabel);
std::string text(const Snapshot& snapshot);

} // namespace ZEVOOctaveReadout
