/*
 * Writes the spectrogram's information text: rate, span and settings, then one trace heading, up
 * to two cursors and their difference. The settings rows come from the functions shared with the
 * FFT read-out, under this layout's own row numbers, while headings and cursor lines are joined
 * here. Precision is state in the formatter and carries over, so it is set again after settings
 * rows where another is needed.
 */
#include "ZEVOSpectrogramReadout.h"

#include "ZEVONumberUnitFormatter.h"

#include <charconv>
#include <cmath>

namespace {

// "%1.4g" in the C locale, whatever the process's numeric locale is.
std::string general4(double value)
{
    // to_chars writes no terminator, so the string's end comes from result.ptr. -12.3456 becomes
    // "-12.35".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return std::string(text, result.ptr);
}

const char* levelText(std::int32_t levelType) { return levelType == 1 ? "pp" : levelType == 2 ? "rms" : "pk"; }

// Owns its formatter, unlike the text and options it refers to, so precision changes end with this
// one read-out.
struct Writer {
    std::string& text;
    const ZEVOReadoutRows& options;
    ZEVONumberUnitFormatter formatter;

    std::string value(double v) const { return formatter.formattedStringForValue(static_cast<float>(v)); }
    void valueRow(const char* lead, std::size_t row, const char* tabs, double v)
    {
        ZEVOAppendSettingLine(text, lead, row, tabs, v, options, formatter);
    }
    // Rows 2 to 7.
    void channelRows(const char* lead, const ZEVOReadoutSettings& s)
    {
        ZEVOAppendChannelSettingLines(text, lead, 2, s, options, formatter);
    }

    // A level: "%1.4g dB<unitdB><level>" on the dB scale, else the formatted
    // value with the unit and the level.
    std::string level(double z, bool dBScale, const std::string& unit, const std::string& unitdB,
                      const char* levelType) const
    {
        // z is not converted, so on the dB scale it must already be in decibels.
        return dBScale ? general4(z) + " dB" + unitdB + levelType : value(z) + unit + levelType;
    }
};

} // namespace

std::string ZEVOSpectrogramReadoutText(const ZEVOSpectrogramReadoutSnapshot& s, const ZEVOReadoutRows& options)
{
    std::string text;
    Writer w {text, options, {}};
    w.formatter.setStringBeforeSuffix(" ");

    w.formatter.setPrecision(1);
    w.valueRow("", 0, "\t\t", s.sampleRate);
    w.valueRow("", 1, "\t", s.span);
    w.channelRows("", s.settings);
    text += "\n";

    if (s.captured) {
        text += (s.label.empty() ? std::string("Channel") : s.label) + ":\n";
        // The settings rows above left the precision at 3.
        w.formatter.setPrecision(1);
        w.valueRow("\t", 1, "\t", s.capturedSpan);
        w.channelRows("\t", s.settings);
    } else {
        // Both labels are needed; if either is empty the heading falls back to "Channel".
        const bool named = !s.label.empty() && !s.sourceLabel.empty();
        text += (named ? s.label + " (" + s.sourceLabel + ")" : std::string("Channel")) + ":\n";
    }

    // The placeholder is set before unitdB is derived, so dB lines show it too.
    const std::string unit = s.unit.empty() ? std::string("?") : s.unit;
    const std::string unitdB = ZEVOReadoutUnitLabeldB(unit);
    const char* levelType = levelText(s.levelType);
    w.formatter.setPrecision(3);
    for (std::size_t k = 0; k < 2; ++k) {
        if (!s.cursors[k])
            continue;
        const ZEVOSpectrogramCursorReading& c = *s.cursors[k];
        text += "\tCursor " + std::to_string(k + 1) + ":\n\t\tX: " + w.value(c.x) + "s\n\t\tY: " + w.value(c.y)
            + "Hz\n\t\tZ: " + w.level(c.z, s.dBScale, unit, unitdB, levelType) + "\n";
        if (options.shown[8])
            for (const ZEVOSpectrogramHarmonicReading& h : c.harmonics)
                text += "\t\tH" + std::to_string(h.harmonic) + ":\tY: " + w.value(h.y)
                    + "Hz \tZ: " + w.level(h.z, s.dBScale, unit, unitdB, levelType) + "\n";
    }
    if (s.cursors[0] && s.cursors[1]) {
        const ZEVOSpectrogramCursorReading& a = *s.cursors[0];
        const ZEVOSpectrogramCursorReading& b = *s.cursors[1];
        // Time and frequency differences are second minus first and keep their sign: cursors at 5
        // s and 3 s give -2 s. The level difference is a magnitude.
        text += "\tCursor Delta:\n\t\tdt: " + w.value(double(b.x) - double(a.x))
            + "s\n\t\tdf: " + w.value(double(b.y) - double(a.y))
            + "Hz\n\t\tdz: " + w.level(std::fabs(double(b.z) - double(a.z)), s.dBScale, unit, unitdB, levelType) + "\n";
    }
    return text;
}
