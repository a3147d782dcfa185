#include "ZEVOOctaveBandPlan.h"

#include <array>

namespace ZEVOOctaveBandPlan {

namespace {

constexpr std::array<float, 15> octaveCentres = {0.98f,  1.95f,  3.91f,   7.8f,    15.6f,   31.3f,   63.0f,   125.0f,
                                                 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f};
constexpr std::array<float, 45> thirdOctaveCentres = {
    0.78f,   0.98f,   1.23f,   1.55f,   1.95f,   2.46f,    3.1f,     3.91f,    4.92f,   6.2f,    7.8f,    9.8f,
    12.4f,   15.6f,   20.0f,   25.0f,   31.5f,   40.0f,    50.0f,    63.0f,    80.0f,   100.0f,  125.0f,  160.0f,
    200.0f,  250.0f,  315.0f,  400.0f,  500.0f,  630.0f,   800.0f,   1000.0f,  1250.0f, 1600.0f, 2000.0f, 2500.0f,
    3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f};

// The top bands, above those decimated octave by octave. At family A each
// has its own row at the full rate. At B and C the rows stop an octave or two
// short of the band, so the top octave (top = 0) runs a row that many octaves
// lower at the full rate, and each octave below is decimated once more until
// its own row fits: d = min(top, family) decimations, the row lowered by
// (family − d) octaves of rowsPerOctave rows.
Band topBand(uint32_t ownRow, uint32_t top, Family f, uint32_t rowsPerOctave)
{
    const uint32_t d = top < f ? top : f;
    return {ownRow - rowsPerOctave * (f - d), 1u << d};
}

Band octaveExtended(Family f, uint32_t b)
{
    if (b == 0)
        return {4, 512u << f};
    if (b <= 10)
        return {5, (1u << (10 - b)) << f};
    return topBand(b - 5, 14 - b, f, 1);
}

} // namespace

Family family(uint32_t selection)
{
    if (selection >= 5)
        return selection <= 6 ? FamilyC : FamilyA;
    return selection >= 3 ? FamilyB : FamilyA;
}

uint32_t bandCount(uint32_t bandwidth, bool extended)
{
    if (bandwidth == Octave)
        return extended ? 15 : 10;
    if (bandwidth == ThirdOctave)
        return extended ? 45 : 31;
    return 0;
}

std::span<const float> centreFrequencies(uint32_t bandwidth, bool extended)
{
    const uint32_t n = bandCount(bandwidth, extended);
    if (bandwidth == Octave)
        return std::span<const float>(octaveCentres).last(n);
    if (bandwidth == ThirdOctave)
        return std::span<const float>(thirdOctaveCentres).last(n);
    return {};
}

Band band(uint32_t bandwidth, bool extended, Family f, uint32_t b)
{
    if (b >= bandCount(bandwidth, extended))
        return {0, 1};
    if (bandwidth == Octave)
        return octaveExtended(f, extended ? b : b + 5);
    if (extended) {
        if (b <= 5)
            return {16 + b, 1024u << f};
        if (b <= 35)
            return {19 + (b - 6) % 3, (512u << f) >> ((b - 6) / 3)};
        return topBand(b - 14, (44 - b) / 3, f, 3);
    }
    if (b <= 20)
        return {18 + b % 3, (64u << f) >> (b / 3)};
    // Band 30 runs on the full stream whatever the family.
    if (b == 30)
        return topBand(30, 0, f, 3);
    return topBand(b, (29 - b) / 3, f, 3);
}

} // namespace ZEVOOctaveBandPlan
