#pragma once
// Writes (x, y) vertices into a caller's buffer and never past its
// capacity: what does not fit is dropped, and the count says how many
// were written.

#include <cstddef>

class ZEVOVertexWriter {
public:
    ZEVOVertexWriter(float* out, std::size_t capacity) : out_(out), capacity_(out ? capacity : 0) {}

    void add(double x, double y)
    {
        if (count_ >= capacity_)
            return;
        out_[2 * count_] = static_cast<float>(x);
        out_[2 * count_ + 1] = static_cast<float>(y);
        ++count_;
    }
    std::size_t count() const { return count_; }

private:
    float* out_;
    std::size_t capacity_;
    std::size_t count_ = 0;
};
