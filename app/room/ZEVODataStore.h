#pragma once
// A named, growable block of 32-bit float samples in host byte order, held
// as bytes: its length in samples is always the byte length over four, so
// replacing or resizing the bytes changes it at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZEVODataStore {
public:
    ZEVODataStore() = default;

    std::vector<std::byte>& dsData() { return dsData_; }
    const std::vector<std::byte>& dsData() const { return dsData_; }
    void setDsData(std::vector<std::byte> data) { dsData_ = std::move(data); }

    // Whole samples only: ten bytes hold two.
    std::int64_t dataLength() const { return static_cast<std::int64_t>(dsData_.size() >> 2); }
    // The samples in place (dataLength() of them).
    float* samples() { return reinterpret_cast<float*>(dsData_.data()); }
    const float* samples() const { return reinterpret_cast<const float*>(dsData_.data()); }
    // Replaces the bytes by count samples.
    void setSamples(const float* values, std::size_t count);

    const std::string& dataName() const { return dataName_; }
    void setDataName(const std::string& name) { dataName_ = name; }
    const std::string& dataType() const { return dataType_; }
    void setDataType(const std::string& type) { dataType_ = type; }

private:
    std::vector<std::byte> dsData_;
    std::string dataName_;
    std::string dataType_;
};
