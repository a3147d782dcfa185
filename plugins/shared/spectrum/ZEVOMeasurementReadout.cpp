/*
 * Turns a snapshot of measurements into the tab-indented text of the read-out by appending to one
 * string from top to bottom. ZEVOFFTReadoutText drives this: rate and span first, then the first
 * channel's settings, then for each trace its heading, statistics, cursor blocks and cursor
 * difference. One formatter is shared by reference throughout, and its precision is state that
 * carries over from section to section, so it has to be set before the values that need it. A row
 * number ties together a line's visibility, its dB choice and the texts around its value.
 */
#include "ZEVOMeasurementReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// printf-style, as the read-out's line formats are written.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Tries a stack buffer first and formats a second time only when the text does not fit. Returns an
// empty string when vsnprintf reports an error.
std::string format(const char* pattern, ...)
{
    char stack[512];
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken before that
    // call and ended on each way out.
    va_copy(again, args);
    const int length = std::vsnprintf(stack, sizeof stack, pattern, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(again);
        return text;
    }
    // The length excludes the terminator: 511 characters still fit, while 512 take the second
    // pass.
    if (static_cast<std::size_t>(length) < sizeof stack) {
        text.assign(stack, static_cast<std::size_t>(length));
    } else {
        // The extra character makes room for the terminator, which the later resize drops: 600
        // characters need 601, then shrink back to 600.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

// Holds references only, so the string, options and formatter must outlive it. Precision set
// directly on the formatter therefore also applies to value().
struct Writer {
    std::string& text;
    const ZEVOReadoutRows& options;
    ZEVONumberUnitFormatter& formatter;

    bool shown(std::size_t row) const { return options.shown[row]; }
    bool indB(std::size_t row) const { return options.dB[row]; }
    const std::string& prefix(std::size_t row) const { return options.prefix[row]; }
    const std::string& suffix(std::size_t row) const { return options.suffix[row]; }
    std::string value(double v) const { return formatter.formattedStringForValue(static_cast<float>(v)); }

    // Rows 9 to 16 in their formats, with lead ("" or "\t") before each.
    void settingLine(const char* lead, std::size_t row, const char* tabs, double v)
    {
        ZEVOAppendSettingLine(text, lead, row, tabs, v, options, formatter);
    }
    void channelSettings(const char* lead, const ZEVOReadoutSettings& s)
    {
        ZEVOAppendChannelSettingLines(text, lead, 11, s, options, formatter);
    }
};

} // namespace

// The formatter is const here, so the value appears at whatever precision the caller set last. A
// hidden row adds nothing, not even an empty line.
void ZEVOAppendSettingLine(std::string& text, const char* lead, std::size_t row, const char* tabs, double value,
                           const ZEVOReadoutRows& options, const ZEVONumberUnitFormatter& formatter)
{
    if (options.shown[row])
        text +=
            format("%s%s%s%s%s\n", lead, options.prefix[row].c_str(), tabs,
                   formatter.formattedStringForValue(static_cast<float>(value)).c_str(), options.suffix[row].c_str());
}

// firstRow lets layouts with different numbering share these lines: the FFT read-out passes 11,
// the spectrogram 2. The formatter is left at precision 3, so a caller wanting another must set it
// again.
void ZEVOAppendChannelSettingLines(std::string& text, const char* lead, std::size_t firstRow,
                                   const ZEVOReadoutSettings& s, const ZEVOReadoutRows& options,
                                   ZEVONumberUnitFormatter& formatter)
{
    // Counts bypass the formatter and print as whole numbers, so the space before the suffix has
    // to stand in the pattern.
    const auto count = [&](std::size_t row, std::uint32_t v) {
        if (options.shown[row])
            text += format("%s%s\t%u %s\n", lead, options.prefix[row].c_str(), v, options.suffix[row].c_str());
    };
    formatter.setPrecision(3);
    ZEVOAppendSettingLine(text, lead, firstRow, "\t\t", s.frequencyResolution, options, formatter);
    count(firstRow + 1, s.fftLength);
    ZEVOAppendSettingLine(text, lead, firstRow + 2, "\t", s.blockLength, options, formatter);
    ZEVOAppendSettingLine(text, lead, firstRow + 3, "\t\t", s.updateTime, options, formatter);
    ZEVOAppendSettingLine(text, lead, firstRow + 4, "\t\t", s.averagingTime, options, formatter);
    count(firstRow + 5, s.averagesCompleted);
}

// For amplitudes: 1 percent is a ratio of 0.01, which gives -40 dB. Zero percent gives minus
// infinity.
double ZEVOTHDdB(double thdPercent) { return 20.0 * std::log10(thdPercent * 0.01); }
// The percentage is already one of powers, hence the factor 10: 1 percent gives -20 dB.
double ZEVOTHDNdB(double thdnPercent) { return 10.0 * std::log10(thdnPercent * 0.01); }

void ZEVOAppendStatisticsLines(std::string& text, const ZEVOChannelStatistics& s, const ZEVOReadoutRows& options,
                               const std::string& unit, const std::string& unitdB, ZEVONumberUnitFormatter& formatter)
{
    Writer w {text, options, formatter};
    formatter.setPrecision(3);
    const double absolutePeak = std::max(std::fabs(s.positivePeak), std::fabs(s.negativePeak));
    // Keeps the row in its place with its prefix and suffix but no unit, so a missing value cannot
    // be taken for zero.
    const auto noValue = [&](std::size_t row) {
        text += format("\t%s--%s\n", w.prefix(row).c_str(), w.suffix(row).c_str());
    };
    // The visibility test comes first, then the test for missing peaks, since the placeholder is
    // the same on either scale. The arguments are computed before the call, even when the row
    // turns out to be hidden.
    const auto line = [&](std::size_t row, double dB, const std::string& dBUnit, double plain) {
        if (!w.shown(row))
            return;
        const std::string& p = w.prefix(row);
        const std::string& x = w.suffix(row);
        if (row <= 3 && !s.hasPeaks)
            return noValue(row);
        if (w.indB(row))
            text += format("\t%s%1.4g dB%s%s\n", p.c_str(), dB, dBUnit.c_str(), x.c_str());
        else
            text += format("\t%s%s%s%s\n", p.c_str(), w.value(plain).c_str(), unit.c_str(), x.c_str());
    };
    // The one row whose decibels are worked out here; the others arrive converted. Peaks of +0.05
    // and -0.1 give 0.1, and against a reference of 0.001 that is 40 dB.
    line(0, 20.0 * std::log10(absolutePeak / s.dBReference), unitdB, absolutePeak);
    line(1, s.positivePeakdB, unitdB, s.positivePeak);
    // Takes unit where the row above takes unitdB: in pascals its dB line reads "dBPa", not "dB
    // SPL".
    line(2, s.negativePeakdB, unit, s.negativePeak);
    line(3, s.peakToPeakdB, unit, s.peakToPeak);
    line(4, s.rmsdB, unitdB, s.rms);
    // The crest factor has no unit; the variance's is squared.
    if (w.shown(5)) {
        // The crest factor depends on the peaks too, but it is written outside the lambda, so it
        // needs its own test.
        if (!s.hasPeaks)
            noValue(5);
        else if (w.indB(5))
            text += format("\t%s%1.4g dB%s\n", w.prefix(5).c_str(), double(s.crestFactordB), w.suffix(5).c_str());
        else
            text += format("\t%s%s%s\n", w.prefix(5).c_str(), w.value(s.crestFactor).c_str(), w.suffix(5).c_str());
    }
    line(6, s.meandB, unit, s.mean);
    line(7, s.standardDeviationdB, unit, s.standardDeviation);
    if (w.shown(8)) {
        if (w.indB(8))
            text += format("\t%s%1.4g dB%s\n", w.prefix(8).c_str(), double(s.variancedB), w.suffix(8).c_str());
        else
            text += format("\t%s%s%s^2%s\n", w.prefix(8).c_str(), w.value(s.variance).c_str(), unit.c_str(),
                           w.suffix(8).c_str());
    }
}

namespace {

// dBScale chooses only how Y is written. Nothing is converted, so the reading must already be in
// the display's scale.
void appendCursorBlock(Writer& w, int cursor, const ZEVOCursorReading& r, bool dBScale, const std::string& unit,
                       const std::string& unitdB, const char* level)
{
    std::string& text = w.text;
    w.formatter.setPrecision(3);
    if (dBScale)
        text += format("\tCursor %d:\n\t\tX: %sHz\n\t\tY: %1.4g dB%s%s\n", cursor, w.value(r.x).c_str(), double(r.y),
                       unitdB.c_str(), level);
    else
        text += format("\tCursor %d:\n\t\tX: %sHz\n\t\tY: %s%s%s\n", cursor, w.value(r.x).c_str(), w.value(r.y).c_str(),
                       unit.c_str(), level);
    // harmonicCount is the chosen number, not the length of the list, which may end earlier. Zero
    // hides these lines and the THD row, but not SNR or THD+N.
    if (r.harmonicCount != 0 && w.shown(17)) {
        for (const ZEVOHarmonicReading& h : r.harmonics) {
            if (dBScale)
                text += format("\t\tH%d:\tX: %sHz \tY: %1.4g dB%s%s\n", h.harmonic, w.value(h.x).c_str(), double(h.y),
                               unitdB.c_str(), level);
            else
                text += format("\t\tH%d:\tX: %sHz \tY: %s%s%s\n", h.harmonic, w.value(h.x).c_str(),
                               w.value(h.y).c_str(), unit.c_str(), level);
        }
    }
    if (w.shown(18))
        text += format("\t\t%s\t%1.4g dB\n", w.prefix(18).c_str(), double(r.snrdB));
    // The row's own dB option decides here, not dBScale, so a linear display can still show THD in
    // decibels.
    if (r.harmonicCount != 0 && w.shown(19)) {
        if (w.indB(19))
            text += format("\t\t%s\t%1.4g dB\n", w.prefix(19).c_str(), ZEVOTHDdB(r.thdPercent));
        else
            text += format("\t\t%s\t%1.4g %s\n", w.prefix(19).c_str(), double(r.thdPercent), w.suffix(19).c_str());
    }
    if (w.shown(20)) {
        if (w.indB(20))
            text += format("\t\t%s\t%1.4g dB\n", w.prefix(20).c_str(), ZEVOTHDNdB(r.thdnPercent));
        else
            text += format("\t\t%s\t%1.4g %s\n", w.prefix(20).c_str(), double(r.thdnPercent), w.suffix(20).c_str());
    }
}

} // namespace

std::string ZEVOFFTReadoutText(const ZEVOReadoutSnapshot& snapshot, const ZEVOReadoutRows& options)
{
    std::string text;
    ZEVONumberUnitFormatter formatter;
    formatter.setStringBeforeSuffix(" ");
    Writer w {text, options, formatter};

    formatter.setPrecision(2);
    // Only the rate depends on a selected source; the span line is written without one as well.
    if (snapshot.hasSelectedSource)
        w.settingLine("", 9, "\t\t", snapshot.sampleRate);
    w.settingLine("", 10, "\t", snapshot.span);
    // Without a first channel the text ends here, and traces in the snapshot are not written.
    if (!snapshot.firstChannel)
        return text;
    w.channelSettings("", *snapshot.firstChannel);
    text += "\n";

    const bool dBScale = snapshot.verticalScaleType == 2;
    // The leading space separates the level from the unit it follows. Values other than 1 and 2
    // read as peak.
    const char* level = snapshot.levelType == 1 ? " pp" : snapshot.levelType == 2 ? " rms" : " pk";
    for (const ZEVOReadoutTrace& trace : snapshot.traces) {
        text += trace.label + ":\n";
        if (trace.captured) {
            // The settings rows, or the trace before, left the precision at 3; rate and span go
            // back to 2.
            formatter.setPrecision(2);
            w.settingLine("\t", 9, "\t\t", trace.sampleRate);
            // Selection 0 is half the rate and each further step halves it again: at 48000 Hz,
            // selection 2 gives 48000 / 8 = 6000 Hz.
            w.settingLine("\t", 10, "\t",
                          trace.sampleRate / std::ldexp(1.0, static_cast<int>(trace.spanSelection) + 1));
            w.channelSettings("\t", trace.settings);
        }
        const std::string unitdB = ZEVOReadoutUnitLabeldB(trace.unit);
        ZEVOAppendStatisticsLines(text, trace.statistics, options, trace.unit, unitdB, formatter);
        // The number follows the slot, so a second cursor shown alone is still "Cursor 2".
        for (int k = 0; k < 2; ++k)
            if (trace.cursors[k])
                appendCursorBlock(w, k + 1, *trace.cursors[k], dBScale, trace.unit, unitdB, level);
        if (trace.cursors[0] && trace.cursors[1]) {
            const ZEVOCursorReading& a = *trace.cursors[0];
            const ZEVOCursorReading& b = *trace.cursors[1];
            formatter.setPrecision(3);
            // The level difference is a magnitude, while df keeps its sign and is negative when
            // the second cursor lies below the first. Levels of -20 and -26 dB give a dy of 6 dB.
            const double dy = std::fabs(double(b.y) - double(a.y));
            if (dBScale)
                text += format("\tCursor Delta:\n\t\tdf: %sHz\n\t\tdy: %1.4g dB%s%s\n", w.value(b.x - a.x).c_str(), dy,
                               unitdB.c_str(), level);
            else
                text += format("\tCursor Delta:\n\t\tdf: %sHz\n\t\tdy: %s%s%s\n", w.value(b.x - a.x).c_str(),
                               w.value(dy).c_str(), trace.unit.c_str(), level);
        }
    }
    return text;
}
