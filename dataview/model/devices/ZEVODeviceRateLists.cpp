/*
 * Turns the rate ranges and buffer limits a device reports into list entries, titles and choices,
 * and reads a typed buffer size back. The functions keep no state; the rate functions share one
 * ascending table of standard rates and one inclusive range test.
 */
#include "ZEVODeviceRateLists.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ZEVODeviceRateLists {

const std::array<double, 15>& standardSampleRates()
{
    static const std::array<double, 15> rates {8000,  11025, 12000, 16000, 22050,  24000,  32000, 44100,
                                               48000, 64000, 88200, 96000, 128000, 176400, 192000};
    return rates;
}

namespace {
bool isStandardRate(double rate)
{
    // The comparison is exact, so 44100.5 counts as non-standard and is listed by its own value.
    const auto& rates = standardSampleRates();
    return std::find(rates.begin(), rates.end(), rate) != rates.end();
}
bool holds(const tsl::AudioValueRange& range, double rate) { return range.mMinimum <= rate && rate <= range.mMaximum; }
} // namespace

std::vector<double> nominalRateList(const std::vector<tsl::AudioValueRange>& ranges)
{
    std::vector<double> list;
    for (const tsl::AudioValueRange& range : ranges) {
        // The ends are added here only when the table lacks them, so a standard end is listed
        // once: 44100 to 50000 gives 44100, 48000, 50000.
        if (!isStandardRate(range.mMinimum))
            list.push_back(range.mMinimum);
        for (double rate : standardSampleRates())
            if (holds(range, rate))
                list.push_back(rate);
        if (!isStandardRate(range.mMaximum))
            list.push_back(range.mMaximum);
    }
    return list;
}

std::string rateRangeTitle(const tsl::AudioValueRange& range)
{
    char text[96];
    std::snprintf(text, sizeof text, "%6.1f - %6.1f", range.mMinimum, range.mMaximum);
    return text;
}

int rangeIndexHoldingRate(const std::vector<tsl::AudioValueRange>& ranges, double rate)
{
    // The loop does not stop at a hit, so of overlapping ranges the later one wins.
    int index = -1;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (holds(ranges[i], rate))
            index = static_cast<int>(i);
    return index;
}

std::optional<double> rateForChosenRange(const tsl::AudioValueRange& range, double currentRate)
{
    if (holds(range, currentRate))
        return std::nullopt;
    // The table ascends, so the first hit is the lowest standard rate in the range.
    for (double rate : standardSampleRates())
        if (holds(range, rate))
            return rate;
    // Asking for 0 Hz would only be refused; the range's own floor is a rate
    // the device offers.
    return range.mMinimum;
}

std::vector<std::uint32_t> bufferSizeList(std::uint32_t minimum, std::uint32_t maximum)
{
    const std::uint32_t m = std::max<std::uint32_t>(minimum, 64);
    // 64 bits wide, because a minimum above 2^31 needs p to reach 2^32, which would wrap to 0 in
    // 32 bits and never end the loop.
    std::uint64_t p = 1;
    while (p < m)
        p <<= 1;
    std::vector<std::uint32_t> list;
    if (p != m)
        list.push_back(m);
    // Stops short of the maximum, which is added once below: 100 and 512 give 100, 128, 256, 512.
    for (; p < maximum; p <<= 1)
        list.push_back(static_cast<std::uint32_t>(p));
    list.push_back(maximum);
    return list;
}

std::string bufferSizeRangeTitle(std::uint32_t minimum, std::uint32_t maximum)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u - %u", minimum, maximum);
    return text;
}

std::uint32_t parseBufferSize(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',')
            continue;
        if (c < '0' || c > '9')
            break;
        // Clamping at every digit keeps the next multiplication by 10 well inside 64 bits, however
        // long the text. "1,024 frames" gives 1024.
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                        std::numeric_limits<std::uint32_t>::max());
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace ZEVODeviceRateLists
