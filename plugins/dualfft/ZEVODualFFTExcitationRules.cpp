/*
 * Maps the excitation choices to four-character codes and back, and does the arithmetic on levels,
 * frequencies and spectra. No function keeps state between calls. Both code lookups read one
 * table, and the unit conversions build on the plain dB pair, so a change there reaches both
 * directions.
 */
#include "ZEVODualFFTExcitationRules.h"

#include "ZEVODualFFTExcitationTitles.h"

#include "ZEVOFourCharCode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZEVODualFFTExcitationRules {

namespace {

constexpr std::uint32_t kCodes[3][2] = {
    {ZEVOFourCharCode("LinS"), ZEVOFourCharCode("LogS")},
    {ZEVOFourCharCode("WhtP"), ZEVOFourCharCode("PnkP")},
    {ZEVOFourCharCode("WhtN"), ZEVOFourCharCode("PnkN")},
};

constexpr double kPascalReference = 2e-5;

double unitReference(const std::string& unitLabel) { return unitLabel == "Pa" ? kPascalReference : 1.0; }

double usableSensitivity(double sensitivity)
{
    // Keeps the division in linFromUnitdB away from zero.
    return std::isfinite(sensitivity) && sensitivity > 0.0 ? sensitivity : 1.0;
}

} // namespace

std::optional<std::int32_t> typeRowForTitle(const std::string& title)
{
    const std::vector<std::string>& titles = ZEVODualFFTExcitationTitles::typeTitles();
    for (std::size_t row = 0; row < titles.size(); ++row)
        if (title == titles[row])
            return static_cast<std::int32_t>(row);
    return std::nullopt;
}

std::uint32_t excitationCode(std::int32_t typeRow, std::int32_t weighting, std::int32_t sweepType)
{
    if (typeRow < 0 || typeRow > 2)
        return 0;
    // Any index other than 1 takes the first column, so row 1 with weighting 1 gives PnkP and with
    // weighting -1 WhtP.
    const std::int32_t sub = typeRow == SineSweep ? sweepType : weighting;
    return kCodes[typeRow][sub == 1 ? 1 : 0];
}

std::optional<Choice> choiceForCode(std::uint32_t code)
{
    for (std::int32_t row = 0; row < 3; ++row)
        for (std::int32_t sub = 0; sub < 2; ++sub)
            if (kCodes[row][sub] == code)
                return Choice {row, sub};
    return std::nullopt;
}

// A block of 256 is below 257 and gives 3; 257 fails that test and gives 4.
int mlsLengthSelection(std::int32_t blockLength)
{
    // Orders 8 … 19 for periods up to 2^order + 1 (the 2^order-sample
    // period with its appended zero), 20 above.
    for (int order = 8; order < 20; ++order)
        if (blockLength < (std::int32_t {1} << order) + 1)
            return order - 5;
    return 15;
}

bool isValidLevel(double dB) { return std::isfinite(dB) && dB >= kLowestLeveldB && dB <= kHighestLeveldB; }

double linFromdB(double dB) { return std::pow(10.0, 0.05 * dB); }

// Zero gives minus infinity and a negative amplitude NaN; isValidLevel rejects both.
double dBFromLin(double lin) { return 20.0 * std::log10(lin); }

// For example 94 dB in "Pa" is about 1.002 Pa, which at 10 Pa per full scale gives about 0.1.
double linFromUnitdB(double dB, double sensitivity, const std::string& unitLabel)
{
    return linFromdB(dB) * unitReference(unitLabel) / usableSensitivity(sensitivity);
}

double unitdBFromLin(double lin, double sensitivity, const std::string& unitLabel)
{
    return dBFromLin(lin * usableSensitivity(sensitivity) / unitReference(unitLabel));
}

double binFrequency(double f, double resolution, double nyquist)
{
    const double snapped = resolution > 0.0 ? std::round(f / resolution) * resolution : f;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    return std::clamp(snapped, 0.0, std::max(0.0, nyquist));
}

std::int32_t limitIndex(double f, double resolution, std::int32_t sweepDuration)
{
    const double top = std::max(0, sweepDuration / 2);
    // NaN would pass through the clamp, and casting it to an integer is undefined.
    if (!(resolution > 0.0) || std::isnan(f))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(f / resolution), 0.0, top));
}

std::vector<float> magnitudesOnLines(const float* magnitudes, std::size_t fromLines, std::size_t toLines)
{
    std::vector<float> lines;
    if (!magnitudes || fromLines < 2 || toLines < 2)
        return lines;
    lines.resize(toLines);
    const double step = double(fromLines - 1) / double(toLines - 1);
    for (std::size_t k = 0; k < toLines; ++k) {
        const double at = double(k) * step;
        // The last line falls on fromLines - 1; the cap keeps below + 1 inside the array and makes
        // t 1 there.
        const std::size_t below = std::min(static_cast<std::size_t>(at), fromLines - 2);
        const double t = at - double(below);
        lines[k] = static_cast<float>((1.0 - t) * magnitudes[below] + t * magnitudes[below + 1]);
    }
    return lines;
}

std::string limitText(double f)
{
    const char* format = f < 1000.0 ? "%1.3f Hz" : f < 10000.0 ? "%1.2f Hz" : "%1.1f Hz";
    char text[64];
    std::snprintf(text, sizeof text, format, f);
    return text;
}

} // namespace ZEVODualFFTExcitationRules
