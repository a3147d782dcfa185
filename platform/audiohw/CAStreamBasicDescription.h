#pragma once
// A stream description with the comparisons and the short text the set-up
// controls need.

#include "AudioHardwareTypes.h"

#include <string>

namespace tsl {

class CAStreamBasicDescription : public AudioStreamBasicDescription {
public:
    CAStreamBasicDescription() = default;
    CAStreamBasicDescription(const AudioStreamBasicDescription& d) : AudioStreamBasicDescription(d) {}

    // Packed, interleaved linear PCM: 32-bit float, or signed integers of
    // `bits` (16, 24 or 32) bits in the fewest whole bytes.
    static CAStreamBasicDescription floatFormat(double sampleRate, std::uint32_t channels);
    static CAStreamBasicDescription integerFormat(double sampleRate, std::uint32_t channels, std::uint32_t bits);

    bool isPCM() const { return mFormatID == kAudioFormatLinearPCM; }

    // Equality in which a field of 0 on either side (rate, format, sizes,
    // channels, bits) matches anything, so a format with its rate cleared
    // equals the same format at every rate. Flags always compare exactly.
    static bool IsEqual(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b);
    bool operator==(const AudioStreamBasicDescription& o) const { return IsEqual(*this, o); }

    // A short human-readable text: "8 ch, 32-bit float" or, abbreviated,
    // "8ch 32f"; with `includeSampleRate` the rate comes first ("48000 Hz, ").
    // Non-PCM formats show their format code ("'ac-3', 2 ch").
    static std::string GetSimpleName(const AudioStreamBasicDescription& d, bool abbreviate,
                                     bool includeSampleRate = false);
};

} // namespace tsl
