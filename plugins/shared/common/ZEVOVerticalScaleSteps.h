#pragma once
// The vertical scale steps of a time-domain channel, as the oscilloscope and
// the X-Y plotter show them: 1-2-5 steps from 1e-6 to 1000 units per
// division (index 18 is 1), and the steps' titles without their unit
// ("500 m", "1 ", "1 k"), to which a row appends its unit and "/Div".

#include <cstddef>
#include <string>
#include <vector>

namespace verticalsteps {

inline constexpr std::size_t kCount = 28;

// An index past the table is its last step.
double unitsPerDivision(std::size_t index);
const std::vector<std::string>& titles();
// Each step's title followed by unit and "/Div".
std::vector<std::string> titles(const std::string& unit);

} // namespace verticalsteps
