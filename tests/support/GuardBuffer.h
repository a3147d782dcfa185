#pragma once
// A buffer of `count` values with guard values written past its end, so that
// a writer that runs over the length it was given fails the test.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tsl::test {

template <typename T = float> struct GuardBuffer {
    GuardBuffer(std::size_t count, T fill, T guard, std::size_t guards)
        : data(count + guards, fill),
          count(count),
          guard(guard)
    {
        std::fill(data.begin() + std::ptrdiff_t(count), data.end(), guard);
    }

    bool guardIntact() const
    {
        return std::all_of(data.begin() + std::ptrdiff_t(count), data.end(), [this](T v) { return v == guard; });
    }

    // The values, then the guards.
    std::vector<T> data;
    std::size_t count;
    T guard;
};

} // namespace tsl::test
