#pragma once
// The room analyzer's bands: their keys, filter delays, which designed band
// of the octave-band filter serves each, and how often the response is
// halved in rate before each is filtered. Bands are numbered from the
// lowest (octave 0 … 9 for 31.5 Hz … 16 kHz, third octave 0 … 30 for 20 Hz
// … 20 kHz); key lists begin with "Full Bandwidth", so band b has key b + 1.

#include <cstdint>
#include <string>
#include <vector>

namespace tsl::room {

inline constexpr const char* kFullBandwidth = "Full Bandwidth";
inline constexpr int kOctaveBands = 10;
inline constexpr int kThirdOctaveBands = 31;
// The most halvings any band needs.
inline constexpr int kMaximumDecimations = 8;

const std::vector<std::string>& octaveBandKeys();
const std::vector<std::string>& thirdOctaveBandKeys();
// Delay of each band's filter, milliseconds.
const std::vector<double>& octaveFilterDelays();
const std::vector<double>& thirdOctaveFilterDelays();
// Nominal centre frequencies of the bands, as the MAT export lists them.
const std::vector<float>& octaveCentreFrequencies();
const std::vector<float>& thirdOctaveCentreFrequencies();

// 44100 → 1, 48000 → 2, 88200 → 3, 96000 → 4, 176400 → 5, 192000 → 6, any
// other rate (compared exactly) → −1.
std::int64_t sampleRateSelection(double rate);
// Designed band of the filter for band b at a selection 1 … 6.
std::uint32_t designedBand(bool thirdOctave, std::int64_t selection, int band);
// Halvings before band b is filtered: its rate divisor is 2 to this power.
int decimationsForBand(bool thirdOctave, std::int64_t selection, int band);

} // namespace tsl::room
