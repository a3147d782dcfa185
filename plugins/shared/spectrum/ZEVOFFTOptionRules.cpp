/*
 * Turns a sample rate, a guard-band flag and typed text into the lists, titles and accepted values
 * of the FFT options. Half the sample rate picks a family, the family picks the line expressions,
 * and one helper turns these into whole counts. When a list is replaced, the old box is matched
 * against the new items first by position and then by the number in its text. The functions keep
 * no state between calls apart from constant tables, so they can be called in any order.
 */
#include "ZEVOFFTOptionRules.h"

#include "ZEVOFFTDataChannel.h"
#include "ZEVONumberUnitFormatter.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The leading 0.0 makes a rate's position equal its selection number. It can match nothing but a
// rate of 0, which gives the same 0 as no match.
constexpr std::array<double, 7> kWeightingRates = {0.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

// With guard-banding the expression is scaled down and rounded: at 48 kHz, 24000 / 50 = 480
// becomes 480 / 1.28 = 375. Without it the value is truncated, so the expressions have to be whole
// numbers already.
std::uint32_t lineCount(double expression, bool guardband)
{
    if (guardband)
        return static_cast<std::uint32_t>(std::round(expression / ZEVOFFTDataChannel::guardbandRatio));
    return static_cast<std::uint32_t>(expression);
}

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

ZEVOFFTOptionRules::SampleRateFamily ZEVOFFTOptionRules::sampleRateFamily(double sampleRate)
{
    // The exact comparison means that a rate a little off nominal, such as 47999 Hz, belongs to no
    // family and gets the power-of-two list.
    const double h = sampleRate * 0.5;
    for (double r : {6000.0, 12000.0, 24000.0, 48000.0, 96000.0, 192000.0})
        if (h == r)
            return SampleRateFamily::Rate48k;
    for (double r : {11025.0, 22050.0, 44100.0, 88200.0, 176400.0})
        if (h == r)
            return SampleRateFamily::Rate44k1;
    for (double r : {4000.0, 8000.0, 16000.0, 32000.0, 64000.0, 128000.0})
        if (h == r)
            return SampleRateFamily::Rate32k;
    return SampleRateFamily::None;
}

std::vector<std::uint32_t> ZEVOFFTOptionRules::spectralLinesList(double sampleRate, bool guardband)
{
    // Dividing h by a number gives the count whose lines lie that many hertz apart: h / 50 lines
    // over h hertz are 50 Hz apart, and 10 * h lines are 0.1 Hz apart.
    const double h = sampleRate * 0.5;
    std::vector<double> expressions;
    switch (sampleRateFamily(sampleRate)) {
    case SampleRateFamily::Rate48k:
    case SampleRateFamily::Rate32k:
        expressions = {h / 50.0, h / 20.0, h / 10.0, h / 5.0, h * 0.5, h, 2.0 * h, 5.0 * h, 10.0 * h};
        break;
    case SampleRateFamily::Rate44k1: {
        // At 22.05 kHz the finest spacings would be fractional counts.
        const bool full = h > 11025.0;
        // At h = 11025 this would be 220.5 lines, and h / 10 and h * 0.5 below would be fractional
        // too. Leaving the three out shortens the list from ten items to seven, so positions
        // differ between rates of this family.
        if (full)
            expressions.push_back(h / 50.0);
        expressions.push_back(h / 25.0);
        if (full)
            expressions.push_back(h / 10.0);
        expressions.push_back(h / 5.0);
        expressions.push_back(h / 2.5);
        if (full)
            expressions.push_back(h * 0.5);
        for (double e : {h, 2.0 * h, 5.0 * h, 10.0 * h})
            expressions.push_back(e);
        break;
    }
    case SampleRateFamily::None:
        // These are the counts of the plain list divided by 1.28, item for item (256 gives 200,
        // 65536 gives 51200), so a position means the same FFT size in both.
        if (guardband)
            return {200, 400, 800, 1600, 3200, 6400, 12800, 25600, 51200};
        return {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
    }
    std::vector<std::uint32_t> lines;
    lines.reserve(expressions.size());
    for (double e : expressions)
        lines.push_back(lineCount(e, guardband));
    return lines;
}

ZEVOFFTOptionRules::SpectralLinesBox ZEVOFFTOptionRules::relistSpectralLines(const SpectralLinesBox& box,
                                                                             std::vector<std::uint32_t> items)
{
    // The index alone does not prove a pick, because typing over an item can leave its index
    // behind. The text must still equal that item.
    const bool picked = box.selectedIndex >= 0 && static_cast<std::size_t>(box.selectedIndex) < box.items.size()
        && std::to_string(box.items[static_cast<std::size_t>(box.selectedIndex)]) == box.text;
    SpectralLinesBox result;
    result.items = std::move(items);
    // Item 3 of the 48 kHz list, 4800, becomes item 3 of the 44.1 kHz list, 4410. If the new list
    // is too short for the position, the old text is kept and looked up like a typed value.
    if (picked && static_cast<std::size_t>(box.selectedIndex) < result.items.size()) {
        result.selectedIndex = box.selectedIndex;
        result.text = std::to_string(result.items[static_cast<std::size_t>(box.selectedIndex)]);
        return result;
    }
    result.text = box.text;
    const std::int64_t value = integerValue(box.text);
    for (std::size_t i = 0; i < result.items.size(); ++i)
        if (static_cast<std::int64_t>(result.items[i]) == value) {
            result.selectedIndex = static_cast<int>(i);
            break;
        }
    return result;
}

std::int64_t ZEVOFFTOptionRules::integerValue(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stops before value * 10 + 9 could exceed the 64-bit range; a number that long reads as 0
        // instead of overflowing.
        if (value > (INT64_MAX - 9) / 10)
            return 0;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<std::uint32_t> ZEVOFFTOptionRules::legacySpectralLines(std::int64_t selection, bool guardband)
{
    if (selection < 0 || selection >= static_cast<std::int64_t>(ZEVOFFTDataChannel::numberOfFFTLengths))
        return std::nullopt;
    // The table holds the plain counts first and the guard-banded ones after them, so the offset
    // selects the half.
    const std::size_t offset = guardband ? ZEVOFFTDataChannel::numberOfFFTLengths : 0;
    return ZEVOFFTDataChannel::spectralLines[offset + static_cast<std::size_t>(selection)];
}

std::vector<std::string> ZEVOFFTOptionRules::frequencySpanTitles(double sampleRate, bool guardband, double lines,
                                                                 std::uint32_t fftLength)
{
    double f = sampleRate;
    // Twice the lines over the FFT length is the part of the band that is shown. With 800 lines,
    // length 2048 and 48 kHz, f becomes 37500 and the first title reads 18750 Hz.
    if (guardband && fftLength > 0)
        f *= 2.0 * lines / static_cast<double>(fftLength);
    const double x = f * 0.5;
    return {format("%6.1f Hz", x), format("%6.1f Hz", x * 0.5), format("%6.1f Hz", x * 0.25),
            format("%6.1f Hz", x * 0.125)};
}

std::uint32_t ZEVOFFTOptionRules::weightingSampleRateSelection(double sampleRate)
{
    // Both bounds are inclusive: 48 kHz takes 47952 to 48048 Hz. The accepted ranges do not
    // overlap, so the order of the table does not affect the result.
    for (std::uint32_t i = 0; i < kWeightingRates.size(); ++i)
        if (sampleRate >= kWeightingRates[i] * 0.999 && kWeightingRates[i] * 1.001 >= sampleRate)
            return i;
    return 0;
}

double ZEVOFFTOptionRules::snappedOverlap(double percent, std::uint32_t fftLength)
{
    if (fftLength == 0)
        return percent;
    const double length = static_cast<double>(fftLength);
    // The cast drops the fraction of a sample: 66.7 % of 1024 is 683.008, kept as 683 samples,
    // which comes back as about 66.699 %.
    const auto samples = static_cast<std::int64_t>(percent * (length * 0.01));
    return static_cast<double>(samples) * 100.0 / length;
}

bool ZEVOFFTOptionRules::isValidOverlap(double percent)
{
    return std::isfinite(percent) && percent >= 0.0 && percent < 100.0;
}

bool ZEVOFFTOptionRules::isValidNumberOfAverages(std::int64_t averages) { return averages >= 1; }

bool ZEVOFFTOptionRules::isValidSpectralLines(std::int64_t lines)
{
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one.
    return lines > 0 && ZEVOFFTDataChannel::FFTLengthForSpectralLines(static_cast<std::uint64_t>(lines), false) > 0;
}

std::vector<std::string> ZEVOFFTOptionRules::verticalScaleMenuTitles(std::uint32_t scaleType)
{
    std::vector<std::string> titles;
    switch (scaleType) {
    case ZEVOFFTDataChannel::ScaleLinear: {
        ZEVONumberUnitFormatter formatter;
        formatter.setStringBeforeSuffix(" ");
        formatter.setPrecision(0);
        // Three steps in each of nine decades run from 0.000001 to 500, and 1000 follows as the
        // 28th title. The position is 3 * (exponent + 6) plus 0, 1 or 2, so 0.05 sits at 14.
        for (int exponent = -6; exponent <= 2; ++exponent)
            for (double step : {1.0, 2.0, 5.0})
                titles.push_back(
                    formatter.formattedStringForValue(static_cast<float>(step * std::pow(10.0, exponent))));
        titles.push_back(formatter.formattedStringForValue(1000.0f));
        break;
    }
    case ZEVOFFTDataChannel::ScaleLogarithmic:
        for (double v : {0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0})
            titles.push_back(format("%1.3f", v));
        break;
    case ZEVOFFTDataChannel::ScaleDecibel:
        for (double v : {0.1, 0.2, 0.5, 1.0, 2.0, 3.0, 5.0, 6.0, 10.0, 12.0, 15.0, 18.0, 20.0})
            titles.push_back(format("%2.1f", v));
        break;
    default: break;
    }
    return titles;
}

const std::vector<std::string>& ZEVOFFTOptionRules::menuTitles(Menu menu)
{
    static const std::vector<std::string> weighting = {"Flat", "A", "C"};
    static const std::vector<std::string> window = {"Uniform", "Bartlett", "Blackman",      "Flat Top",
                                                    "Hamming", "Hann",     "Rife-Vincent 2"};
    static const std::vector<std::string> averaging = {"None", "Linear", "Exponential", "Peak Hold"};
    static const std::vector<std::string> verticalScale = {"Linear", "Logarithmic", "dB"};
    static const std::vector<std::string> level = {"Peak", "Peak-Peak", "RMS"};
    static const std::vector<std::string> horizontalScale = {"Linear", "Logarithmic"};
    switch (menu) {
    case Menu::Weighting: return weighting;
    case Menu::Window: return window;
    case Menu::Averaging: return averaging;
    case Menu::VerticalScaleType: return verticalScale;
    case Menu::LevelType: return level;
    case Menu::HorizontalScaleType: break;
    }
    // Returning after the switch gives a value outside the enumeration a valid list too. The lists
    // are static, so the returned reference stays valid.
    return horizontalScale;
}
