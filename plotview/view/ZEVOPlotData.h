#pragma once
// One data record of a plot view: copies of the X and Y samples it was
// given (32-bit floats) with their counts. A record without X samples has
// an X count of 0. Plain C++.

#include <cstddef>
#include <string>
#include <vector>

class ZEVOPlotData {
public:
    ZEVOPlotData() = default;
    ZEVOPlotData(const float* y, std::size_t n) { setYData(y, n); }
    ZEVOPlotData(const float* x, const float* y, std::size_t n)
    {
        setXData(x, n);
        setYData(y, n);
    }

    const std::vector<float>& rawXData() const { return x_; }
    const std::vector<float>& rawYData() const { return y_; }
    std::size_t rawXDataPoints() const { return x_.size(); }
    std::size_t rawYDataPoints() const { return y_.size(); }
    // Null when there are none.
    const float* xPoints() const { return x_.empty() ? nullptr : x_.data(); }
    const float* yPoints() const { return y_.empty() ? nullptr : y_.data(); }

    // A null source leaves none.
    void setXData(const float* x, std::size_t n) { x_.assign(x, x ? x + n : x); }
    void setYData(const float* y, std::size_t n)
    {
        y_.assign(y, y ? y + n : y);
        dataType_ = "float";
    }
    void appendXData(const float* x, std::size_t n) { x_.insert(x_.end(), x, x + n); }
    void appendYData(const float* y, std::size_t n) { y_.insert(y_.end(), y, y + n); }

    const std::string& dataName() const { return dataName_; }
    void setDataName(const std::string& name) { dataName_ = name; }
    // "float" for records made from float samples.
    const std::string& dataType() const { return dataType_; }

private:
    std::vector<float> x_;
    std::vector<float> y_;
    std::string dataName_;
    std::string dataType_;
};
