/*
 * Formats a snapshot of measured levels as tab-indented text. The heading and elapsed time come
 * first, then the overall levels, then a block for each cursor present, and the difference between
 * the cursors when both are. The level type decides which lines appear, for the overall part and
 * the cursor blocks alike. Nothing is kept between calls.
 */
#include "ZEVOOctaveReadout.h"

#include "ZEVONumberUnitFormatter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace ZEVOOctaveReadout {

namespace {

// Text beyond 255 characters is cut, since vsnprintf respects the buffer size and still terminates
// it. Arguments must match the format exactly, so strings are passed as c_str().
std::string printed(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

std::string maxLine(double value, const std::string& unit)
{
    // The format keeps four significant digits, so 93.456 prints as 93.46.
    return printed("\t\tMax: \t%1.4g dB %s\n", value, unit.c_str());
}

std::string peakLine(double value, const std::string& unit)
{
    return printed("\t\tPeak:\t%1.4g dB %s\n", value, unit.c_str());
}

// Type 1 has no maximum line, and an unknown type gives an empty block.
std::string cursorBlock(int number, const Cursor& c, const Snapshot& s, const ZEVONumberUnitFormatter& formatter)
{
    const std::string x = formatter.formattedStringForValue(float(c.frequency));
    const char* unit = s.unit.c_str();
    switch (s.levelType) {
    case 0:
        return printed("\tCursor %d:\n\t\tX:\t\t%sHz\n\t\tLp:\t\t%1.4g dB %s\n", number, x.c_str(), c.band.level, unit)
            + maxLine(c.band.max, s.unit) + peakLine(c.band.peak, s.unit);
    case 1:
        return printed("\tCursor %d:\n\t\tX:\t\t%sHz\n\t\tLeq:\t\t%1.4g dB %s\n", number, x.c_str(), c.band.level, unit)
            + peakLine(c.band.peak, s.unit);
    case 2:
        // The cast matches %lld whatever the field's integer type; a percentile of 90 prints as
        // L90.
        return printed("\tCursor %d:\n\t\tX:\t\t%sHz\n\t\tL%lld:\t\t%1.4g dB %s\n", number, x.c_str(),
                       static_cast<long long>(s.percentile), c.band.level, unit)
            + maxLine(c.band.max, s.unit) + peakLine(c.band.peak, s.unit);
    default: return {};
    }
}

} // namespace

// An empty label becomes a question mark, and labels other than Pa pass through unchanged.
std::string unitText(const std::string& channelUnitLabel)
{
    if (channelUnitLabel.empty())
        return "?";
    return channelUnitLabel == "Pa" ? " SPL" : channelUnitLabel;
}

std::string text(const Snapshot& s)
{
    ZEVONumberUnitFormatter formatter;
    formatter.setPrecision(2);
    std::string out = (s.label.empty() ? std::string("Channel") : s.label) + ":\n";
    out += "Elapsed Time:\t" + s.elapsedTime + "\n";
    const char* unit = s.unit.c_str();
    // Handles the same level types as cursorBlock, so a new type must be added to both. An unknown
    // one simply omits the overall lines.
    switch (s.levelType) {
    case 0:
        out += printed("\tOverall Lp:\t%1.4g dB %s\n", s.overall.level, unit) + maxLine(s.overall.max, s.unit)
            + peakLine(s.overall.peak, s.unit);
        break;
    case 1:
        out += printed("\tOverall Leq:\t%1.4g dB %s\n", s.overall.level, unit) + peakLine(s.overall.peak, s.unit);
        break;
    case 2:
        out += printed("\tOverall L%lld:\t%1.4g dB %s\n", static_cast<long long>(s.percentile), s.overall.level, unit)
            + maxLine(s.overall.max, s.unit) + peakLine(s.overall.peak, s.unit);
        break;
    default: break;
    }
    if (s.cursor1)
        out += cursorBlock(1, *s.cursor1, s, formatter);
    if (s.cursor2)
        out += cursorBlock(2, *s.cursor2, s, formatter);
    // The frequency difference keeps its sign, the level difference does not: cursors at 1000 Hz,
    // 80 dB and 500 Hz, 74 dB differ by -500 Hz and 6 dB.
    if (s.cursor1 && s.cursor2) {
        const std::string df = formatter.formattedStringForValue(float(s.cursor2->frequency - s.cursor1->frequency));
        out += printed("\tCursor Delta:\n\t\tdf:\t\t%sHz\n\t\tdy:\t\t%1.4g dB %s%s\n", df.c_str(),
                       std::fabs(s.cursor2->band.level - s.cursor1->band.level), unit, "");
    }
    return out;
}

} // namespace ZEVOOctaveReadout
