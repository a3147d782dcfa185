#pragma once
// The lists behind the device set-up window's clock controls: the rates of
// the nominal-rate combo box, the buffer sizes of the buffer-size combo box
// and the titles of the rate-range popup. Pure functions of what the
// hardware reports, so the window and its tests share one definition.

#include "AudioHardwareTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZEVODeviceRateLists {

// Ascending, in hertz.
const std::array<double, 15>& standardSampleRates();

// For each range in the hardware's order: its minimum when not a standard
// rate, its standard rates, its maximum when not a standard rate. Ranges are
// not merged, so a single non-standard rate appears twice.
std::vector<double> nominalRateList(const std::vector<tsl::AudioValueRange>& ranges);

// "%6.1f - %6.1f".
std::string rateRangeTitle(const tsl::AudioValueRange& range);
// The last range holding the rate, or -1.
int rangeIndexHoldingRate(const std::vector<tsl::AudioValueRange>& ranges, double rate);
// The rate to set when the user picks a range: none while the current rate
// lies in it; otherwise its lowest standard rate, or its minimum when it
// holds no standard rate.
std::optional<double> rateForChosenRange(const tsl::AudioValueRange& range, double currentRate);

// The minimum raised to 64 when not a power of two, then the powers of two
// below the maximum, then the maximum.
std::vector<std::uint32_t> bufferSizeList(std::uint32_t minimum, std::uint32_t maximum);
// "%u - %u".
std::string bufferSizeRangeTitle(std::uint32_t minimum, std::uint32_t maximum);
// A typed buffer size: group commas removed, its leading digits; 0 without
// digits, saturated at the largest 32-bit value.
std::uint32_t parseBufferSize(const std::string& text);

// Combo boxes show at most this many items at a time.
inline constexpr int kVisibleComboItems = 12;

} // namespace ZEVODeviceRateLists
