#pragma once
// The item titles of the excitation choices, shared by the window and the
// preferences page, whose stored indices must mean the same items. The
// window compares the type titles to pick its generator.

#include <string>
#include <vector>

namespace ZEVODualFFTExcitationTitles {

inline const std::vector<std::string>& typeTitles()
{
    static const std::vector<std::string> titles {"Sine Sweep", "Pseudorandom", "Random"};
    return titles;
}

// The noise rows' spectrum.
inline const std::vector<std::string>& weightingTitles()
{
    static const std::vector<std::string> titles {"White", "Pink"};
    return titles;
}

inline const std::vector<std::string>& sweepTitles()
{
    static const std::vector<std::string> titles {"Linear", "Logarithmic"};
    return titles;
}

// Item 0 of the output-channel choice: no excitation output.
inline const char* const kNoOutputTitle = "None";

} // namespace ZEVODualFFTExcitationTitles
