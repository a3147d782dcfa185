/*
 * Writes the cursor read-out as text from a snapshot: a header for live measurements, then for
 * each trace its cursors, their harmonics and the difference between the two cursors. The function
 * slot decides the number format, the unit and whether x is time or frequency. One Writer appends
 * everything to the same string, and its formatter keeps the last precision set, so the order of
 * calls matters. A separate function works out which display lines hold the harmonics of a line.
 */
#include "ZEVODualFFTReadout.h"

#include "ZEVONumberUnitFormatter.h"

#include <cmath>
#include <cstdio>

namespace {

namespace row = ZEVODualFFTReadoutRow;

std::string printed(const char* pattern, double value)
{
    char text[64];
    // snprintf returns the length the full text would have had, so the count is capped at the 63
    // characters that fit; a negative result gives an empty string.
    const int n = std::snprintf(text, sizeof text, pattern, value);
    return n > 0 ? std::string(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))) : std::string();
}

bool isTimeFunction(std::uint32_t slot) { return slot >= 10 && slot <= 14; }

// The printf format of the slot's y values; nullptr: the formatter's; "":
// no value at all.
const char* valueFormat(std::uint32_t slot, bool dBScale)
{
    // The patterns end in a space because the unit is appended directly after the number.
    switch (slot) {
    case 1:
    case 3:
    case 8: return "%1.3g ";
    case 4: return "%1.7g ";
    case 5: return nullptr;
    case 6: return "%1.5g ";
    case 9: return "";
    default: return dBScale ? "%1.3g " : nullptr;
    }
}

// Holds references to the text and the row options, so both must outlive it.
struct Writer {
    std::string& text;
    const ZEVOReadoutRows& options;
    ZEVONumberUnitFormatter formatter;

    std::string value(double v) const { return formatter.formattedStringForValue(static_cast<float>(v)); }
    void valueLine(const char* lead, std::size_t r, const char* tabs, double v, std::int64_t precision)
    {
        // A hidden row returns before the precision is set, leaving the formatter as the previous
        // visible row left it.
        if (!options.shown[r])
            return;
        formatter.setPrecision(precision);
        text += lead + options.prefix[r] + tabs + value(v) + options.suffix[r] + "\n";
    }
    void countLine(const char* lead, std::size_t r, std::uint64_t v)
    {
        if (options.shown[r])
            text += lead + options.prefix[r] + "\t" + std::to_string(v) + " " + options.suffix[r] + "\n";
    }
    void header(const char* lead, double sampleRate, double span, const ZEVOReadoutSettings* s)
    {
        valueLine(lead, row::kSampleRate, "\t\t", sampleRate, 2);
        valueLine(lead, row::kSpan, "\t", span, 2);
        // Without settings only the sample rate and the span are written.
        if (!s)
            return;
        valueLine(lead, row::kResolution, "\t\t", s->frequencyResolution, 3);
        countLine(lead, row::kFFTLength, s->fftLength);
        valueLine(lead, row::kBlockLength, "\t", s->blockLength, 3);
        valueLine(lead, row::kUpdateTime, "\t\t", s->updateTime, 3);
        valueLine(lead, row::kAveragingTime, "\t\t", s->averagingTime, 3);
        countLine(lead, row::kAverages, s->averagesCompleted);
    }
    std::string yValue(const char* fmt, double v) const { return fmt ? printed(fmt, v) : value(v); }
};

} // namespace

std::string ZEVODualFFTReadoutUnit(std::uint32_t slot, bool dBScale, const ZEVODualFFTReadoutTrace& t)
{
    switch (slot) {
    case 1:
    case 3:
    case 8: return "degrees";
    case 5: return "s";
    case 7: return t.unit + "*" + t.referenceUnit;
    case 4:
    case 6:
    case 9:
    case 14: return "";
    default: break;
    }
    // These units begin with a space because they follow "dB" directly, as in "dB SPL/V".
    if (dBScale && t.unit == "Pa") {
        if (t.referenceUnit != "Pa")
            return " SPL/" + t.referenceUnit;
        return t.dBReference == 1.0f ? " Pa/Pa" : " SPL/Pa";
    }
    // Volts per ampere are ohms, shown by the ohm sign.
    if (t.unit == "V" && t.referenceUnit == "A")
        return "\u2126";
    return t.unit + "/" + t.referenceUnit;
}

std::string ZEVODualFFTReadoutText(const ZEVODualFFTReadoutSnapshot& s, const ZEVOReadoutRows& options)
{
    std::string text;
    Writer w {text, options, {}};
    w.formatter.setStringBeforeSuffix(" ");
    if (s.hasLiveMeasurements) {
        w.header("", s.sampleRate, s.span, s.firstChannel ? &*s.firstChannel : nullptr);
        text += "\n";
    }
    const bool time = isTimeFunction(s.functionSlot);
    const char* xUnit = time ? "s" : "Hz";
    const char* fmt = valueFormat(s.functionSlot, s.dBScale);
    // An empty format suppresses the number, while a null one passes to yValue and on to the
    // formatter.
    const auto y = [&](double v) { return fmt && !*fmt ? std::string() : w.yValue(fmt, v); };
    const std::string D = s.dBScale ? "dB" : "";
    for (const ZEVODualFFTReadoutTrace& trace : s.traces) {
        text += trace.name + ":\n";
        // A captured trace brings its own rate and settings. Its span is the rate over
        // 2^(selection + 1): 48000 gives 24000 at selection 0 and 12000 at selection 1.
        if (trace.captured)
            w.header("\t", trace.sampleRate,
                     trace.sampleRate / std::ldexp(1.0, static_cast<int>(trace.spanSelection) + 1), &trace.settings);
        const std::string U = ZEVODualFFTReadoutUnit(s.functionSlot, s.dBScale, trace);
        // Set again for each trace, since the header may have left a precision of 2.
        w.formatter.setPrecision(3);
        for (int k = 0; k < 2; ++k) {
            const auto& c = trace.cursors[static_cast<std::size_t>(k)];
            if (!c)
                continue;
            text += "\tCursor " + std::to_string(k + 1) + ":\n\t\tX: " + w.value(c->x) + xUnit + "\n\t\tY: " + y(c->y)
                + D + U + "\n";
            // Harmonics are multiples of a frequency, so time functions skip them.
            if (time || !options.shown[row::kHarmonics])
                continue;
            for (const ZEVOHarmonicReading& h : c->harmonics)
                text += "\t\tH" + std::to_string(h.harmonic) + ":\tX: " + printed("%1.3g", h.x) + xUnit
                    + " \tY: " + printed("%1.3g", h.y) + D + U + "\n";
        }
        if (trace.cursors[0] && trace.cursors[1]) {
            const auto& a = *trace.cursors[0];
            const auto& b = *trace.cursors[1];
            // dx keeps its sign and is negative when cursor 2 lies left of cursor 1, while dy is
            // absolute. For time functions 1 / dx gives the matching frequency: 0.001 s reads as
            // 1000 Hz.
            const double dx = double(b.x) - double(a.x);
            const std::string dy = y(std::fabs(double(b.y) - double(a.y)));
            text += std::string("\tCursor Delta:\n\t\t") + (time ? "dt" : "df") + ": " + w.value(dx) + xUnit + "\n";
            if (time)
                text += "\t\tF: " + w.value(1.0 / dx) + "Hz\n";
            text += "\t\tdy: " + dy + D + U + "\n";
        }
    }
    return text;
}

std::vector<std::uint32_t> ZEVODualFFTHarmonicLines(std::uint32_t line, std::int32_t count, std::int32_t displayLength)
{
    std::vector<std::uint32_t> lines;
    for (std::int64_t m = 2; m <= std::int64_t(count) + 1; ++m) {
        // Multiplied in 64 bits, so a high line cannot wrap around and pass the length test.
        const std::int64_t index = m * line;
        if (index >= displayLength)
            break;
        lines.push_back(static_cast<std::uint32_t>(index));
    }
    return lines;
}
