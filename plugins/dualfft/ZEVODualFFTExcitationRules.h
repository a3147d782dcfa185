#pragma once
// The excitation's arithmetic that the dual-channel analyzer window and its
// options window apply: excitation codes, the MLS order a block length
// needs, level conversions (full scale and a calibrated output's unit), and
// the bin-snapping of the equalisation limits with their texts. Plain C++.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZEVODualFFTExcitationRules {

// Rows of the excitation-type group, in the order of
// ZEVODualFFTExcitationTitles::typeTitles(); the type action compares the
// cells' titles with those.
enum TypeRow : std::int32_t { SineSweep = 0, PseudoRandom = 1, MaximumLength = 2 };
// The type of a cell title; nullopt for any other title.
std::optional<std::int32_t> typeRowForTitle(const std::string& title);

// The code of a type row with the weighting (noise rows) or sweep law
// (sweep row) index; 0 for a row outside the table.
std::uint32_t excitationCode(std::int32_t typeRow, std::int32_t weighting, std::int32_t sweepType);
struct Choice {
    std::int32_t typeRow = 0;
    std::int32_t subIndex = 0; // sweep law for the sweep row, weighting otherwise
};
// The choice a code stands for; nullopt for a code outside the table.
std::optional<Choice> choiceForCode(std::uint32_t code);

// The noise generator's MLS length selection (order − 5) for a block of B
// samples: the smallest order from 8 to 20 whose period reaches B.
int mlsLengthSelection(std::int32_t blockLength);

// The excitation's levels in dBFS: never above full scale (the slider's
// top), and no lower than the lowest a pre-emphasis may shift the slider to.
inline constexpr double kHighestLeveldB = 0.0;
inline constexpr double kLowestLeveldB = -120.0;
bool isValidLevel(double dB);
// Full-scale amplitude and dBFS.
double linFromdB(double dB);
double dBFromLin(double lin);
// A level in the unit of a calibrated output channel: "Pa" levels are dB SPL
// (re 20 µPa), other units dB re 1 of that unit. sensitivity is the channel's
// unit per full scale; a sensitivity that is not positive and finite is
// taken as 1.
double linFromUnitdB(double dB, double sensitivity, const std::string& unitLabel);
double unitdBFromLin(double lin, double sensitivity, const std::string& unitLabel);

// A frequency snapped to the bin grid of resolution r, within 0 … nyquist.
// A resolution that is not positive leaves f within the range.
double binFrequency(double f, double resolution, double nyquist);
// The bin of f for an equalisation limit: within 0 … duration / 2.
std::int32_t limitIndex(double f, double resolution, std::int32_t sweepDuration);
// Magnitudes on `fromLines` lines evenly spaced from 0 Hz to the Nyquist
// frequency, linearly interpolated onto `toLines` such lines: a
// time-windowed response comes at its window's coarser lines, and the
// excitation it equalises has the block's. Empty for fewer than 2 lines of
// either kind.
std::vector<float> magnitudesOnLines(const float* magnitudes, std::size_t fromLines, std::size_t toLines);

// "%1.3f Hz" below 1 kHz, "%1.2f Hz" below 10 kHz, else "%1.1f Hz".
std::string limitText(double f);

} // namespace ZEVODualFFTExcitationRules
