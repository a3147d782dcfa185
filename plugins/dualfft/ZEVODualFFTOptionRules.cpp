/*
 * Keeps the constant tables of what each function slot shows, and turns stored or chosen values
 * into scale types, excitation lengths and line counts. The slot number indexes both kSlots and
 * kVertical, so the two tables must keep the same order. Unusable input is answered with a
 * default, a clamped value or nullopt. The factory values live in one list, which the registration
 * copies into a dictionary.
 */
#include "ZEVODualFFTOptionRules.h"

#include "ZEVODualFFTDefaultKeys.h"

#include "UserDefaults.h"

#include <cmath>
#include <limits>

namespace ZEVODualFFTOptionRules {

namespace {

// code, title, dB multiplier, stored vertical type, vertical popup on,
// horizontal entry, horizontal popup on, bipolar Y, bipolar X, region,
// unwrap, harmonics, IR edges follow the cursors.
constexpr std::array<SlotDisplay, kNumberOfSlots> kSlots {{
    {"TF1m", "Transfer Function H1 (Magnitude)", 20.0f, true, true, 0, true, false, false, false, false, true, false},
    {"TF1p", "Transfer Function H1 (Phase)", 0.0f, false, false, 0, true, true, false, false, true, true, false},
    {"TF2m", "Transfer Function H2 (Magnitude)", 20.0f, true, true, 0, true, false, false, false, false, true, false},
    {"TF2p", "Transfer Function H2 (Phase)", 0.0f, false, false, 0, true, true, false, false, true, true, false},
    {"Cohe", "Coherence", 0.0f, false, false, 0, true, false, false, false, false, true, false},
    {"GrDl", "Group Delay", 0.0f, false, false, 0, true, true, false, false, false, true, false},
    {"SNRf", "Signal-to-Noise Ratio", 10.0f, true, false, 0, true, false, false, false, false, true, false},
    {"CSpm", "Cross Spectrum (Magnitude)", 10.0f, true, true, 0, true, false, false, false, false, true, false},
    {"CSpp", "Cross Spectrum (Phase)", 0.0f, false, false, 0, true, true, false, false, true, true, false},
    {"", "", 0.0f, false, false, 0, false, false, false, false, false, false, false},
    {"IRs1", "Impulse Response (H1)", 0.0f, false, false, 1, false, true, false, true, false, false, true},
    {"SIR1", "Squared Impulse Response (H1)", 10.0f, true, true, 1, false, false, false, true, false, false, true},
    {"IRs2", "Impulse Response (H2)", 0.0f, false, false, 1, false, true, false, true, false, false, true},
    {"SIR2", "Squared Impulse Response (H2)", 10.0f, true, true, 1, false, false, false, true, false, false, true},
    {"XCor", "Cross-Correlation", 0.0f, false, false, 1, false, true, true, false, false, false, false},
}};

// The dB entries (2) stand at just the slots whose storedVerticalType is true in kSlots; the slots
// forced to linear hold 0. Keep the two in step when a slot changes.
constexpr std::array<std::int32_t, kNumberOfSlots> kVertical {2, 0, 2, 0, 0, 0, 2, 2, 0, 0, 0, 2, 0, 2, 0};
constexpr std::array<std::int32_t, 2> kHorizontal {1, 0};

// Starts from the defaults and overwrites only the entries that pass every test, so one bad entry
// does not spoil the rest. With a maximum of 2 and defaults 2, 0, 2, a stored list of 1, "x", 7
// gives 1, 0, 2.
template <std::size_t N>
std::array<std::int32_t, N> typesFrom(const tsl::Value& stored, const std::array<std::int32_t, N>& defaults,
                                      std::int32_t maximum)
{
    std::array<std::int32_t, N> types = defaults;
    const tsl::Array* list = stored.array();
    if (!list)
        return types;
    // Entries beyond the last slot are ignored.
    for (std::size_t i = 0; i < N && i < list->size(); ++i) {
        const tsl::Value& entry = (*list)[i];
        if (!entry.isNumber())
            continue;
        // The range is tested in 64 bits before narrowing; otherwise a huge stored number could
        // wrap into a valid type.
        const std::int64_t type = entry.toInt();
        if (type >= 0 && type <= maximum)
            types[i] = static_cast<std::int32_t>(type);
    }
    return types;
}

} // namespace

// Sets bits 0, 2, 6, 7, 11 and 13, which is 0x28C5. The test is storedVerticalType, not the popup
// flag, so slot 6 is included although its popup is off.
std::uint32_t functionsTakingTheDefaultLinearStep()
{
    std::uint32_t functions = 0;
    for (std::uint32_t slot = 0; slot < kNumberOfSlots; ++slot)
        if (kSlots[slot].storedVerticalType)
            functions |= 1u << slot;
    return functions;
}

std::optional<SlotDisplay> slotDisplay(std::uint32_t slot)
{
    // Slot 9 does have a row in kSlots, but an empty one that keeps the later slots at their
    // indices; it must not reach the display.
    if (slot >= kNumberOfSlots || slot == kNoFunctionSlot)
        return std::nullopt;
    return kSlots[slot];
}

bool isTimeSlot(std::uint32_t slot) { return slot >= kFirstTimeSlot && slot < kNumberOfSlots; }

const std::array<std::int32_t, kNumberOfSlots>& defaultVerticalScaleTypes() { return kVertical; }
const std::array<std::int32_t, 2>& defaultHorizontalScaleTypes() { return kHorizontal; }

std::array<std::int32_t, kNumberOfSlots> verticalScaleTypesFrom(const tsl::Value& stored)
{
    return typesFrom(stored, kVertical, 2);
}

std::array<std::int32_t, 2> horizontalScaleTypesFrom(const tsl::Value& stored)
{
    return typesFrom(stored, kHorizontal, 1);
}

// With 8192 samples, span index 2, 16 averages and 1 presend, a record is 32768 samples, the
// presend 32768 and the linear total 17 records plus the presend, 589824.
ExcitationLengths excitationLengths(std::int64_t FFTLength, std::uint32_t spanIndex, std::int64_t averages,
                                    std::int64_t presends, std::int32_t averaging)
{
    ExcitationLengths lengths;
    // Each span step doubles the record, up to eight times the FFT length; a negative length
    // becomes 0 before the shift.
    const std::int64_t record = std::max<std::int64_t>(0, FFTLength) << std::min<std::uint32_t>(spanIndex, 3);
    lengths.presend = std::max<std::int64_t>(0, presends) * record;
    // For any other averaging the total keeps its initial -1, while the presend is still set.
    if (averaging == 1)
        lengths.total = (std::max<std::int64_t>(0, averages) + 1) * record + lengths.presend;
    return lengths;
}

// A rate of 48000 with a resolution of 5.859375 gives 8192 at span index 0 and 4096 at index 1.
std::optional<std::uint32_t> linesForResolution(double rate, double resolution, std::uint32_t spanIndex)
{
    if (!std::isfinite(resolution) || resolution <= 0.0 || !std::isfinite(rate) || rate <= 0.0)
        return std::nullopt;
    const double length = rate / resolution / std::ldexp(1.0, static_cast<int>(std::min<std::uint32_t>(spanIndex, 3)));
    // Checked before the cast, since converting a double beyond the 32-bit range is undefined. A
    // resolution coarser than the decimated rate gives less than one line and ends here too.
    if (!(length >= 1.0) || length > static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::uint32_t>(length);
}

const std::vector<DefaultEntry>& factoryDefaults()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<DefaultEntry> entries {
        {dualfftdefaults::kFrequencySpan, tsl::Value(0)},
        {dualfftdefaults::kFrequencyResolution, tsl::Value(5.859375)},
        {dualfftdefaults::kWindowType, tsl::Value("Hann")},
        {dualfftdefaults::kAverageType, tsl::Value("Linear")},
        {dualfftdefaults::kAverages, tsl::Value(16)},
        {dualfftdefaults::kOverlap, tsl::Value(0.0)},
        {dualfftdefaults::kGuardbanding, tsl::Value(0)},
        {dualfftdefaults::kAntialiasing, tsl::Value(1)},
        {dualfftdefaults::kHorizontalScaleType, tsl::Value("Logarithmic")},
        {dualfftdefaults::kAutoScaleType, tsl::Value("Off")},
        {dualfftdefaults::kVerticalScaleLin, tsl::Value(0)},
        {dualfftdefaults::kVerticalScaleLog, tsl::Value(0)},
        {dualfftdefaults::kMaxValueLog, tsl::Value(10.0f)},
        {dualfftdefaults::kVerticalScaledB, tsl::Value(6)},
        {dualfftdefaults::kMaxValuedB, tsl::Value(20.0f)},
        {dualfftdefaults::kExcitationOutputChannel, tsl::Value(1)},
        {dualfftdefaults::kExcitationType, tsl::Value(0)},
        {dualfftdefaults::kExcitationFrequencyWeighting, tsl::Value(0)},
        {dualfftdefaults::kExcitationSweepType, tsl::Value(0)},
        {dualfftdefaults::kExcitationPresends, tsl::Value(1)},
        {dualfftdefaults::kExcitationLevel, tsl::Value(-10.0f)},
    };
    return entries;
}

void registerFactoryDefaults()
{
    tsl::Dictionary dictionary;
    // The key is the dictionary index, so a key listed twice would keep only its later value.
    for (const DefaultEntry& entry : factoryDefaults())
        dictionary[entry.key] = entry.value;
    tsl::UserDefaults::standard().registerDefaults(dictionary);
}

} // namespace ZEVODualFFTOptionRules
