#pragma once
// The four band sets of the octave-band analyzer and, for each band, the row
// of ZEVOOctaveBandFilter that measures it and the factor D by which the
// signal is decimated before that row runs. The rows exist only for the
// 44.1 kHz and 48 kHz families, so the higher rates and the lower bands are
// reached by decimation: a band's row runs at (channel rate) / D.
//
// Rate families by sample-rate selection: A = 0, 1, 2 (unsupported, 44100,
// 48000 Hz), B = 3, 4 (88200, 96000 Hz), C = 5, 6 (176400, 192000 Hz).
// Band sets: octave 10 bands (31.3 Hz … 16 kHz) or 15 with the extended low
// bands (from 0.98 Hz); third octave 31 (20 Hz … 20 kHz) or 45 (from
// 0.78 Hz). The extended sets hold the normal ones as their top bands.

#include <cstdint>
#include <span>

namespace ZEVOOctaveBandPlan {

enum Family : uint32_t { FamilyA = 0, FamilyB = 1, FamilyC = 2 };
enum : uint32_t { Octave = 0, ThirdOctave = 1 };
inline constexpr uint32_t maximumBands = 45;

struct Band {
    uint32_t filterIndex;
    uint32_t decimation;
};

Family family(uint32_t sampleRateSelection);
// 0, 10, 15, 31 or 45; 0 for a bandwidth other than 0 and 1.
uint32_t bandCount(uint32_t bandwidth, bool extended);
// The nominal centres, lowest first; empty for an unknown bandwidth.
std::span<const float> centreFrequencies(uint32_t bandwidth, bool extended);
// The plan of one band; {0, 1} for a band outside the set.
Band band(uint32_t bandwidth, bool extended, Family family, uint32_t index);

} // namespace ZEVOOctaveBandPlan
