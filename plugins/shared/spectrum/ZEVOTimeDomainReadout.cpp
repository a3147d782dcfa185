/*
 * Builds the text trace by trace in the order given, using one local formatter for the statistics
 * and the cursor values. The cursor switches apply to every trace alike, and no traces give an
 * empty text.
 */
#include "ZEVOTimeDomainReadout.h"

#include "ZEVONumberUnitFormatter.h"

std::string ZEVOTimeDomainReadoutText(const std::vector<ZEVOTimeDomainTraceReading>& traces,
                                      const ZEVOReadoutRows& options, const std::array<bool, 2>& cursorOn)
{
    ZEVONumberUnitFormatter formatter;
    std::string text;
    const auto value = [&formatter](float v) { return formatter.formattedStringForValue(v); };
    for (const ZEVOTimeDomainTraceReading& trace : traces) {
        text += trace.label + ":\n";
        formatter.setPrecision(3);
        ZEVOAppendStatisticsLines(text, trace.statistics, options, trace.unit, trace.unit, formatter);
        for (std::size_t k = 0; k < 2; ++k)
            if (cursorOn[k])
                text += "\tCursor " + std::to_string(k + 1) + ":\n\t\tX: " + value(trace.x[k])
                    + "s\n\t\tY: " + value(trace.y[k]) + trace.unit + "\n";
        if (cursorOn[0] && cursorOn[1]) {
            // Equal times give an infinite frequency, which the formatter
            // writes as such.
            const float dt = trace.x[1] - trace.x[0];
            // Differences are cursor 2 minus cursor 1: times of 0.010 s and 0.012 s give a dt of
            // 0.002 s and an F of 500 Hz, and with the cursors swapped both turn negative.
            text += "\tCursor Delta:\n\t\tdt: " + value(dt) + "s\n\t\tF: " + value(1.0f / dt)
                + "Hz\n\t\tdy: " + value(trace.y[1] - trace.y[0]) + trace.unit + "\n";
        }
    }
    return text;
}
