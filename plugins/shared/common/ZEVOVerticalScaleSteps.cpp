/*
 * Two parallel tables, looked up by the same step index, hold the scale values and their printed
 * titles. The title overload with a unit builds its list from the plain titles, so a changed step
 * has to be changed in both tables.
 */
#include "ZEVOVerticalScaleSteps.h"

#include <algorithm>
#include <array>

namespace verticalsteps {

namespace {

constexpr std::array<double, kCount> kUnitsPerDivision {1e-6,  2e-6,  5e-6, 1e-5, 2e-5, 5e-5, 1e-4, 2e-4, 5e-4, 0.001,
                                                        0.002, 0.005, 0.01, 0.02, 0.05, 0.1,  0.2,  0.5,  1,    2,
                                                        5,     10,    20,   50,   100,  200,  500,  1000};

} // namespace

// Index 40, for example, is cut to 27 and gives 1000.
double unitsPerDivision(std::size_t index) { return kUnitsPerDivision[std::min(index, kCount - 1)]; }

const std::vector<std::string>& titles()
{
    static const std::vector<std::string> steps {"1 µ",   "2 µ",   "5 µ",   "10 µ",  "20 µ", "50 µ", "100 µ",
                                                 "200 µ", "500 µ", "1 m",   "2 m",   "5 m",  "10 m", "20 m",
                                                 "50 m",  "100 m", "200 m", "500 m", "1 ",   "2 ",   "5 ",
                                                 "10 ",   "20 ",   "50 ",   "100 ",  "200 ", "500 ", "1 k"};
    return steps;
}

std::vector<std::string> titles(const std::string& unit)
{
    std::vector<std::string> withUnit;
    // The SI prefix ends the title, so "500 m" with unit "V" becomes "500 mV/Div".
    for (const std::string& step : titles())
        withUnit.push_back(step + unit + "/Div");
    return withUnit;
}

} // namespace verticalsteps
