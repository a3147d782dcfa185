#pragma once
// What each of the dual-channel analyzer's fifteen function slots does to
// the display, the scale types a new window remembers per slot, the
// excitation lengths the span and line choices give, and the factory values
// of the analyzer's user defaults. Plain C++: the window applies these.

#include "Value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZEVODualFFTOptionRules {

inline constexpr std::uint32_t kNumberOfSlots = 15;
inline constexpr std::uint32_t kNoFunctionSlot = 9;
// The first slot with a time axis.
inline constexpr std::uint32_t kFirstTimeSlot = 10;

struct SlotDisplay {
    const char* code; // script code, empty for slot 9
    const char* title; // the function popup's item
    float dBMultiplier; // 0: left as it is
    bool storedVerticalType; // false: linear is forced
    bool verticalPopupEnabled;
    std::uint32_t horizontalEntry; // 0 frequency, 1 time
    bool horizontalPopupEnabled;
    bool bipolarY;
    bool bipolarX;
    bool drawsRegion; // the impulse-response window's region
    bool showsUnwrap;
    bool harmonicsEnabled;
    bool IREdgesFollowCursors;
};

// Slot 9 answers nullopt: choosing it changes no display setting.
std::optional<SlotDisplay> slotDisplay(std::uint32_t slot);
// The functions (bit 1 << slot) the preferences' default linear step is for:
// those with a choice of vertical scale. Coherence, phases, group delay,
// impulse responses and cross-correlation are always linear and keep their
// own steps, which show their whole range (coherence 0 to 1).
std::uint32_t functionsTakingTheDefaultLinearStep();
bool isTimeSlot(std::uint32_t slot);

// Vertical scale types (0 linear, 1 logarithmic, 2 dB) per slot, and the
// horizontal ones (frequency slots, time slots), before any choice.
const std::array<std::int32_t, kNumberOfSlots>& defaultVerticalScaleTypes();
const std::array<std::int32_t, 2>& defaultHorizontalScaleTypes();
// A stored list into the slots: entries that are not numbers, and those
// missing from a short list, keep the defaults; a type outside 0 … 2 (0 … 1
// for the horizontal ones) keeps its default.
std::array<std::int32_t, kNumberOfSlots> verticalScaleTypesFrom(const tsl::Value& stored);
std::array<std::int32_t, 2> horizontalScaleTypesFrom(const tsl::Value& stored);

// Samples sent before input is taken, and in all (-1: until the tool
// stops); 64-bit, since long records at high decimation pass 2^31.
struct ExcitationLengths {
    std::int64_t presend = 0;
    std::int64_t total = -1;
};
// averaging: 1 linear (finite), any other index endless.
ExcitationLengths excitationLengths(std::int64_t FFTLength, std::uint32_t spanIndex, std::int64_t averages,
                                    std::int64_t presends, std::int32_t averaging);

// The lines a new window asks for: rate ÷ resolution ÷ 2^span, truncated;
// nullopt for a resolution that is not finite and positive, or a rate that
// is not (the list's default then holds).
std::optional<std::uint32_t> linesForResolution(double rate, double resolution, std::uint32_t spanIndex);

// The analyzer's 21 user defaults with their factory values, in the order
// its preferences page registers them.
struct DefaultEntry {
    const char* key;
    tsl::Value value;
};
const std::vector<DefaultEntry>& factoryDefaults();
// Registers them as the standard defaults' fallbacks.
void registerFactoryDefaults();

} // namespace ZEVODualFFTOptionRules
