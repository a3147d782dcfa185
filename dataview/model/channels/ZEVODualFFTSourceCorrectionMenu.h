#pragma once
// What the dual-channel FFT tool window offers as source corrections: its
// menu as (title, tag) items. The first item ("None") stands for no
// correction; every further item names one of the window's captured
// measurements, its tag being that capture's index in the window's channel
// list. A dual-FFT channel asks its window for it through dynamic_cast.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ZEVODualFFTSourceCorrectionMenu {
public:
    using Item = std::pair<std::string, std::uint32_t>;

    virtual ~ZEVODualFFTSourceCorrectionMenu() = default;
    virtual std::vector<Item> sourceCorrectionMenu() const = 0;
};
