/*
 * Holds the fixed tables of the octave and third-octave bands and picks the designed filter and
 * the rate halvings that serve a band. sampleRateSelection() turns a rate into a selection, which
 * designedBand() and decimationsForBand() then take along with the band number. Those two form one
 * plan: each halving lets a filter serve a band one octave lower, so a change to one needs a
 * matching change to the other.
 */
#include "ZEVORoomBandPlan.h"

#include <array>

namespace tsl::room {

const std::vector<std::string>& octaveBandKeys()
{
    // The trailing space below 1 k is part of the key, so a lookup must include it.
    static const std::vector<std::string> keys {kFullBandwidth, "31.5 ", "63 ", "125 ", "250 ", "500 ",
                                                "1 k",          "2 k",   "4 k", "8 k",  "16 k"};
    return keys;
}

const std::vector<std::string>& thirdOctaveBandKeys()
{
    static const std::vector<std::string> keys {
        kFullBandwidth, "20 ",    "25 ",  "31.5 ", "40 ",   "50 ",  "63 ",  "80 ",    "100 ",   "125 ",  "160 ",
        "200 ",         "250 ",   "315 ", "400 ",  "500 ",  "630 ", "800 ", "1 k",    "1.25 k", "1.6 k", "2 k",
        "2.5 k",        "3.15 k", "4 k",  "5 k",   "6.3 k", "8 k",  "10 k", "12.5 k", "16 k",   "20 k"};
    return keys;
}

const std::vector<double>& octaveFilterDelays()
{
    // 3.25 ms is followed by 0.8125 ms, a factor of 4 where every other step
    // is 2: the delays are the filters' own.
    static const std::vector<double> delays {104, 52, 26, 13, 6.5, 3.25, 0.8125, 0.40625, 0.203125, 0.1015625};
    return delays;
}

const std::vector<double>& thirdOctaveFilterDelays()
{
    // Indexed by band b directly, not b + 1 as the keys are, since full bandwidth has no entry.
    // Values are in milliseconds, whereas ZEVORoomCalculator::setFilterDelay() takes seconds.
    static const std::vector<double> delays {262.66667,  209.33333, 166.66667, 131.33333, 104.66667, 83.33333, 65.66667,
                                             52.33333,   41.66667,  32.83333,  26.166667, 20.83333,  16.41667, 13.08333,
                                             10.4166667, 8.16667,   6.5,       5.2083333, 4.0625,    3.22917,  2.5625,
                                             2.04167,    1.625,     1.29167,   1.02083,   0.8125,    0.64583,  0.5,
                                             0.39583,    0.3125,    0.20833};
    return delays;
}

const std::vector<float>& octaveCentreFrequencies()
{
    static const std::vector<float> f {31.3f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    return f;
}

const std::vector<float>& thirdOctaveCentreFrequencies()
{
    static const std::vector<float> f {20,   25,   31.5f, 40,   50,   63,    80,    100,   125,  160,  200,
                                       250,  315,  400,   500,  630,  800,   1000,  1250,  1600, 2000, 2500,
                                       3150, 4000, 5000,  6300, 8000, 10000, 12500, 16000, 20000};
    return f;
}

std::int64_t sampleRateSelection(double rate)
{
    // The order matters: pairOf() groups neighbours, so 88200 gives selection 3 and, with 96000,
    // the second table row.
    static constexpr std::array<double, 6> rates {44100, 48000, 88200, 96000, 176400, 192000};
    for (std::size_t i = 0; i < rates.size(); ++i)
        if (rate == rates[i])
            return std::int64_t(i) + 1;
    return -1;
}

namespace {

// Rows by selection pair: 1 and 2, 3 and 4, 5 and 6.
int pairOf(std::int64_t selection) { return selection <= 2 ? 0 : selection <= 4 ? 1 : 2; }

} // namespace

std::uint32_t designedBand(bool thirdOctave, std::int64_t selection, int band)
{
    // A selection of −1 would also fall into the first row, so an unsupported rate must be ruled
    // out before the call.
    const int pair = pairOf(selection);
    if (!thirdOctave) {
        static constexpr int top[3][3] = {{7, 8, 9}, {7, 8, 8}, {7, 7, 7}};
        return band <= 6 ? 6u : std::uint32_t(top[pair][band - 7]);
    }
    // The remainder picks one of three filters an octave's third apart: bands 0, 3 and 18 all use
    // 18.
    if (band <= 20)
        return std::uint32_t(18 + band % 3);
    static constexpr int high[3][10] = {{21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
                                        {21, 22, 23, 24, 25, 26, 24, 25, 26, 27},
                                        {21, 22, 23, 21, 22, 23, 21, 22, 23, 24}};
    return std::uint32_t(high[pair][band - 21]);
}

int decimationsForBand(bool thirdOctave, std::int64_t selection, int band)
{
    const int pair = pairOf(selection);
    if (!thirdOctave) {
        // Designed band = band + halvings − row. At 96000 (row 1), band 8 is halved once and uses
        // 8; band 9 is not halved and also uses 8.
        static constexpr int halvings[3][10] = {
            {6, 5, 4, 3, 2, 1, 0, 0, 0, 0}, {7, 6, 5, 4, 3, 2, 1, 1, 1, 0}, {8, 7, 6, 5, 4, 3, 2, 2, 1, 0}};
        return halvings[pair][band];
    }
    // Groups of three bands share a rate below the designed bands 18 … 20.
    switch (pair) {
    // Three bands make an octave, so designed band = band + 3 · (halvings − pair). Here band 0 is
    // halved six times and uses 18.
    case 0: return band <= 17 ? 6 - band / 3 : 0;
    case 1: return band <= 17 ? 7 - band / 3 : band <= 26 ? 1 : 0;
    default: return band <= 17 ? 8 - band / 3 : band <= 23 ? 2 : band <= 26 ? 1 : 0;
    }
}

} // namespace tsl::room
