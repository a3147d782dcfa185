/*
 * Plain arithmetic on the counts passed in, with no stored state, so an answer holds only while
 * those counts do.
 */
#include "ZEVOXYSources.h"

#include <algorithm>

namespace xysources {

std::optional<Source> sourceOf(std::uint32_t index, std::uint32_t row, const Counts& counts)
{
    if (index < counts.deviceChannels)
        return row < counts.live ? std::optional<Source>(Source {Source::Kind::Live, row}) : std::nullopt;
    // 64 bits keep the sum from wrapping. With N 4, L 2 and S 5, index 6 gives place 4; index 7
    // gives 5 and is refused.
    const std::uint64_t place = std::uint64_t(index) - counts.deviceChannels + counts.live;
    if (place < counts.live || place >= counts.sources)
        return std::nullopt;
    return Source {Source::Kind::Captured, static_cast<std::uint32_t>(place)};
}

std::uint32_t restoredIndex(std::int64_t saved, const Counts& counts)
{
    // The min makes this 0, not negative, when live exceeds sources.
    const std::int64_t captured = std::int64_t(counts.sources) - std::min(counts.sources, counts.live);
    if (saved < 0 || saved >= std::int64_t(counts.deviceChannels) + captured)
        return 0;
    return static_cast<std::uint32_t>(saved);
}

std::uint32_t pointCount(std::int32_t xLength, std::int32_t yLength)
{
    // A negative length becomes 0 before the cast could turn it into a huge count.
    return static_cast<std::uint32_t>(std::max(0, std::min(xLength, yLength)));
}

} // namespace xysources
