#pragma once
// How the X-Y plotter's source indexes name its sources, as plain rules.
//
// One list: first the selected device's channels (inputs, then outputs),
// then the captured channels shown, in the order they follow the live
// sources. With N device channels, L live sources and S sources in all, an
// index below N names the device channel, read by the window's live channel
// of its row (X row 0, Y row 1); an index of N or more names the captured
// channel at place index - N + L of the sources, while that is below S.

#include <cstdint>
#include <optional>

namespace xysources {

struct Counts {
    std::uint32_t deviceChannels = 0; // N
    std::uint32_t live = 0; // L
    std::uint32_t sources = 0; // S
};

struct Source {
    enum class Kind { Live, Captured } kind;
    // The live channel's row, or the captured channel's place among the
    // sources.
    std::uint32_t position;
    bool operator==(const Source&) const = default;
};

// The source index names for row (0 X, 1 Y); none when it names nothing.
std::optional<Source> sourceOf(std::uint32_t index, std::uint32_t row, const Counts& counts);

// A saved index the window keeps when its project loads: it names a device
// channel or a captured channel shown; anything else is 0.
std::uint32_t restoredIndex(std::int64_t saved, const Counts& counts);

// The points of one picture: as many as both sources hold.
std::uint32_t pointCount(std::int32_t xLength, std::int32_t yLength);

} // namespace xysources
