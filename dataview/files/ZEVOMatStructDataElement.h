#pragma once
// A 1 x 1 MAT structure: its fields are matrices (numeric, character or
// nested structures) kept in the order added. Each field name fills one
// 32-byte slot ended by a zero byte, so a name longer than 31 bytes cannot be
// stored; such a name is refused (the write fails naming it) rather than cut,
// since a cut name could collide with another field's.

#include "ZEVOMatArrayDataElement.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ZEVOMatStructDataElement : public ZEVOMatArrayDataElement {
public:
    static constexpr std::size_t fieldNameSlot = 32;
    static constexpr std::size_t maxFieldNameLength = fieldNameSlot - 1;

    explicit ZEVOMatStructDataElement(const std::string& name);
    ~ZEVOMatStructDataElement() override;

    // Each appends one field; see ZEVOMatArrayDataElement for the arguments.
    void addNumericArray(const std::string& fieldName, const std::vector<std::int32_t>& dims,
                         std::span<const std::byte> realPart, std::span<const std::byte> imagPart,
                         std::uint32_t dataType);
    void addCharacterArray(const std::string& fieldName, const std::vector<std::int32_t>& dims,
                           const std::string& text);
    void addCharacterVector(const std::string& fieldName, const std::string& text);
    // Takes the structure as the next field, under its own name, and answers it
    // so the caller may go on filling it until the file is written.
    ZEVOMatStructDataElement* addStructure(std::unique_ptr<ZEVOMatStructDataElement> structure);

    std::string firstFault(const std::string& path, bool asField) const override;

protected:
    std::uint64_t contentLength(bool asField) const override;
    void appendContent(std::vector<std::byte>& out) const override;

private:
    std::vector<std::unique_ptr<ZEVOMatArrayDataElement>> fields_;
    ZEVOMatDataElement fieldNameLength_;
};
