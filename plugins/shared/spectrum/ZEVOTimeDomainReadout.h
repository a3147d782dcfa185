#pragma once
// The information text of the time-domain tools (oscilloscope, X-Y plotter): for every drawn trace its label,
// the nine statistics lines the read-out options show (in the channel's own
// unit), the values under each shown cursor (time and level), and, with
// both cursors shown, their difference in time, as a frequency, and in
// level. Pure: the same readings give the same text, on any thread.

#include "ZEVOChannelStatistics.h"
#include "ZEVOMeasurementReadout.h"

#include <array>
#include <string>
#include <vector>

struct ZEVOTimeDomainTraceReading {
    std::string label;
    std::string unit;
    ZEVOChannelStatistics statistics;
    // Time (s) and level at cursor 1 and cursor 2 of the trace.
    std::array<float, 2> x {0, 0};
    std::array<float, 2> y {0, 0};
};

std::string ZEVOTimeDomainReadoutText(const std::vector<ZEVOTimeDomainTraceReading>& traces,
                                      const ZEVOReadoutRows& options, const std::array<bool, 2>& cursorOn);
