#pragma once
// The plot view's arithmetic that needs no widget: samples turned into
// decibels, the vertical axis's range under each scale, the band centres
// of records without X samples, and a scroller's value after a click on
// one of its parts. Plain C++.

#include <cstddef>
#include <vector>

namespace ZEVOPlotViewArithmetic {

// How Y samples become trace values: 0 as they are, 1 and 2
// m·log10(y/r), 3 and 4 m·log10(y²/r/r); a sample of exactly 0 becomes
// kSilence under 1 … 4.
enum VerticalScale : unsigned { Linear = 0, Decibels = 1, DecibelScale = 2, PowerDecibels = 3, PowerDecibelScale = 4 };
constexpr float kSilence = -400.0f;

// Whether scale writes trace values at all (0 … 4).
bool convertsSamples(unsigned scale);
// n samples of `in` into `out` under `scale`, multiplier m, reference r.
void convertSamples(unsigned scale, float m, float r, const float* in, float* out, std::size_t n);

struct AxisRange {
    float min;
    float max;
};
// The vertical axis's range for a trace range yMin … yMax: scale 1
// r·10^(y/m), scale 3 r²·10^(y/m), any other the values themselves.
AxisRange verticalAxisRange(unsigned scale, float m, float r, float yMin, float yMax);

// X of n records without X samples: the centres of n equal bands of 0 … 1.
std::vector<float> bandCentres(std::size_t n);

enum class ScrollerPart { IncrementLine, DecrementLine, IncrementPage, DecrementPage, Knob };
// A value 0 … 1 after a click on `part`: lines step 0.01, pages 0.1, and
// a step past an end stops at it; the knob keeps the dragged value.
double scrollerValueAfter(ScrollerPart part, double value);

} // namespace ZEVOPlotViewArithmetic
