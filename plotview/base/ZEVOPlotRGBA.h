#pragma once
// A plot colour as the renderers hand it to GL: r, g, b, a as 32-bit
// floats in device RGB.

#include <array>

using ZEVOPlotRGBA = std::array<float, 4>;
