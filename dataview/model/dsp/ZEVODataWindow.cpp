#include "ZEVODataWindow.h"

#include <algorithm>

#include <cctype>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* names[ZEVODataWindow::numberOfWindows] = {
    "Uniform (Rect)", "Bartlett", "Blackman", "Flat Top", "Hamming", "Hann", "Rife-Vincent 2"};

// Lines on either side of a tone's strongest line that its window's main lobe
// can reach: the lobe of a K-term cosine window runs out to its first zeros K
// bins from the tone, that of the triangle (sinc²) two bins, and a tone lies
// within half a bin of its strongest line. The uniform window counts the one
// line alone.
constexpr uint32_t lobeSideLines[ZEVODataWindow::numberOfWindows] = {0, 2, 3, 5, 2, 2, 3};

// Raw (unscaled) value of a window at sample n of N.
double rawWindow(uint32_t selection, uint32_t n, uint32_t N)
{
    const double x = 2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(N);
    switch (selection) {
    case ZEVODataWindow::Bartlett: {
        if (N < 2)
            return 1.0;
        const double f = (static_cast<double>(N) - 1.0) / 2.0;
        return (f - std::fabs(static_cast<double>(n) - f)) / f;
    }
    case ZEVODataWindow::Blackman: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    case ZEVODataWindow::FlatTop:
        return 1.0 - 1.93 * std::cos(x) + 1.29 * std::cos(2.0 * x) - 0.388 * std::cos(3.0 * x)
            + 0.0322 * std::cos(4.0 * x);
    case ZEVODataWindow::Hamming: return 0.54 - 0.46 * std::cos(x);
    case ZEVODataWindow::Hann: return 0.5 - 0.5 * std::cos(x);
    case ZEVODataWindow::RifeVincent2: return (3.0 - 4.0 * std::cos(x) + std::cos(2.0 * x)) * 0.125;
    default: return 1.0;
    }
}

// N / Σ w, summed in double: a float sum over the longest blocks (1.5 million
// samples) leaves the mean about 3 parts in 10⁴ away from 1. Zero when
// the window cannot be scaled to a mean of 1.
double meanScale(uint32_t selection, uint32_t N)
{
    double sum = 0.0;
    for (uint32_t n = 0; n < N; ++n)
        sum += rawWindow(selection, n, N);
    if (!(sum > 0.0) || !std::isfinite(sum))
        return 0.0;
    return static_cast<double>(N) / sum;
}

template <typename T> void fill(uint32_t selection, uint32_t N, T* out)
{
    const double scale = selection == ZEVODataWindow::Uniform ? 0.0 : meanScale(selection, N);
    if (scale == 0.0) {
        for (uint32_t n = 0; n < N; ++n)
            out[n] = T(1);
        return;
    }
    for (uint32_t n = 0; n < N; ++n)
        out[n] = static_cast<T>(rawWindow(selection, n, N) * scale);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool equalsNoCase(std::string_view s, std::string_view word)
{
    return s.size() == word.size() && startsWithNoCase(s, word);
}

} // namespace

ZEVODataWindow::ZEVODataWindow() = default;

bool ZEVODataWindow::setWindowingSelection(uint32_t newSelection)
{
    if (newSelection >= numberOfWindows)
        return false;
    selection = newSelection;
    establishWindowingCoefficients();
    return true;
}

void ZEVODataWindow::setLength(uint32_t newLength)
{
    if (newLength != windowCoefficients_.size())
        windowCoefficients_.assign(newLength, 1.0f);
    establishWindowingCoefficients();
}

void ZEVODataWindow::windowInto(const float* block, double* out, size_t count) const
{
    const float* w = windowCoefficients_.data();
    const size_t n = selection == Uniform ? 0 : std::min(count, windowCoefficients_.size());
    for (size_t i = 0; i < n; ++i)
        out[i] = block[i] * w[i];
    for (size_t i = n; i < count; ++i)
        out[i] = block[i];
}

void ZEVODataWindow::establishWindowingCoefficients() { fill(selection, length(), windowCoefficients_.data()); }

void ZEVODataWindow::windowTheBuffer(float* block) const
{
    if (selection == Uniform)
        return;
    const float* w = windowCoefficients_.data();
    const size_t n = windowCoefficients_.size();
    for (size_t i = 0; i < n; ++i)
        block[i] *= w[i];
}

bool ZEVODataWindow::setDataWindowName(std::string_view name)
{
    uint32_t chosen = 0;
    return windowSelectionForName(name, chosen) && setWindowingSelection(chosen);
}

uint32_t ZEVODataWindow::mainLobeSideLines(uint32_t selection)
{
    return selection < numberOfWindows ? lobeSideLines[selection] : 0;
}

const char* ZEVODataWindow::dataWindowName(uint32_t selection)
{
    return selection < numberOfWindows ? names[selection] : names[Uniform];
}

bool ZEVODataWindow::windowSelectionForName(std::string_view name, uint32_t& chosen)
{
    if (startsWithNoCase(name, "Uniform") || startsWithNoCase(name, "Rect"))
        chosen = Uniform;
    else if (startsWithNoCase(name, "Bartlett"))
        chosen = Bartlett;
    else if (equalsNoCase(name, "Blackman"))
        chosen = Blackman;
    else if (startsWithNoCase(name, "Flat"))
        chosen = FlatTop;
    else if (equalsNoCase(name, "Hamming"))
        chosen = Hamming;
    else if (startsWithNoCase(name, "Hann"))
        chosen = Hann;
    else if (startsWithNoCase(name, "Rife"))
        chosen = RifeVincent2;
    else
        return false;
    return true;
}

void ZEVODataWindow::coefficients(uint32_t selection, uint32_t length, double* out)
{
    fill(selection < numberOfWindows ? selection : static_cast<uint32_t>(Uniform), length, out);
}
