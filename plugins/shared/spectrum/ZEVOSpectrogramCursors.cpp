#include "ZEVOSpectrogramCursors.h"

#include "ZEVOSpectrogramDataChannel.h"

#include <algorithm>
#include <limits>

namespace {

std::int32_t toIndex(std::uint64_t index)
{
    return static_cast<std::int32_t>(std::min<std::uint64_t>(index, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

ZEVOSpectrogramCursorPosition ZEVOSpectrogramTrackPeak(const ZEVOSpectrogramDataChannel& channel,
                                                       ZEVOSpectrogramCursorPosition at, int peakTrack)
{
    switch (peakTrack) {
    case ZEVOPeakTrackFrequency: {
        std::uint64_t row = channel.spectrumMaxValueIndexForIndex(at.column);
        // The channel answers a logarithmic axis's line one lower, in the
        // numbering of its value queries; the view's row is the line
        // itself, where the overall peak puts it too. A peak at 0 Hz, which
        // such an axis cannot show, goes to row 1.
        if (channel.horizontalScaleType() == ZEVOFFTDataChannel::AxisLogarithmic)
            ++row;
        at.row = toIndex(row);
        break;
    }
    case ZEVOPeakTrackTime: at.column = toIndex(channel.spectrumMaxValueTimeIndexForIndex(at.row)); break;
    case ZEVOPeakTrackOverall:
        at.row = toIndex(channel.spectrumMaxValueIndex());
        at.column = toIndex(channel.spectrumMaxValueTimeIndex());
        break;
    default: break;
    }
    return at;
}

ZEVOSpectrogramCursorReading ZEVOReadSpectrogramCursor(const ZEVOSpectrogramDataChannel& channel,
                                                       ZEVOSpectrogramCursorPosition at, std::int32_t harmonics,
                                                       bool logFrequency)
{
    const std::int64_t shift = logFrequency ? 1 : 0;
    // Rows below the view's (row 0 of a logarithmic axis among them) read 0.
    const auto query = [shift](std::int64_t line) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(line - shift, -1));
    };
    ZEVOSpectrogramCursorReading r;
    r.x = channel.xDataValueAtIndex(at.column);
    r.y = channel.yDataValueAtIndex(query(at.row));
    r.z = channel.zDataValueAtXIndex(at.column, query(at.row));
    // The harmonics of line j lie at lines h · j on either scale.
    const std::int64_t half = channel.displayBufferLength() / 2;
    for (std::int64_t h = 2; h <= std::int64_t(harmonics) + 1; ++h) {
        const std::int64_t line = h * at.row;
        if (line > half)
            break;
        r.harmonics.push_back({static_cast<std::int32_t>(h), channel.yDataValueAtIndex(query(line)),
                               channel.zDataValueAtXIndex(at.column, query(line))});
    }
    return r;
}
