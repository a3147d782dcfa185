#pragma once
// One miMATRIX element: array flags, dimensions, name, then the array's data.
// Numeric arrays keep the caller's bytes in the caller's data type. Character
// arrays are stored as miUTF8, with dimensions that count Unicode characters
// (code points): readers such as scipy and matio decode that form, while
// miINT8 text loses every character beyond ASCII (or, in matio, all of it).
// The structure subclass adds field names and one matrix per field.
//
// Only what decides whether a reader could load the array is checked. A
// fault is kept and reported when the file is written
// (ZEVOMatFile::writeMatFile), so that filling a file never fails half-way.

#include "ZEVOMatDataElement.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class ZEVOMatArrayDataElement {
public:
    // MAT array classes.
    static constexpr std::int8_t mxSTRUCT = 2;
    static constexpr std::int8_t mxCHAR = 4;
    static constexpr std::int8_t mxDOUBLE = 6;
    static constexpr std::int8_t mxSINGLE = 7;
    static constexpr std::int8_t mxINT8 = 8;
    static constexpr std::int8_t mxUINT8 = 9;
    static constexpr std::int8_t mxINT16 = 10;
    static constexpr std::int8_t mxUINT16 = 11;
    static constexpr std::int8_t mxINT32 = 12;
    static constexpr std::int8_t mxUINT32 = 13;

    static constexpr std::uint32_t complexFlag = 0x0800;

    // A numeric array of data type miINT8 ... miSINGLE or miDOUBLE; the class
    // follows from the type. realPart must hold exactly the values the
    // dimensions give; a non-empty imagPart (as long as realPart) makes the
    // array complex. Bytes are copied as they are, in host byte order; data too
    // large for the format is not copied at all.
    static std::unique_ptr<ZEVOMatArrayDataElement>
    numericArray(const std::string& name, const std::vector<std::int32_t>& dims, std::span<const std::byte> realPart,
                 std::span<const std::byte> imagPart, std::uint32_t dataType);
    // UTF-8 text whose characters fill the dimensions in column order.
    static std::unique_ptr<ZEVOMatArrayDataElement>
    characterArray(const std::string& name, const std::vector<std::int32_t>& dims, const std::string& text);
    // 1 x (number of characters).
    static std::unique_ptr<ZEVOMatArrayDataElement> characterVector(const std::string& name, const std::string& text);

    virtual ~ZEVOMatArrayDataElement();
    ZEVOMatArrayDataElement(const ZEVOMatArrayDataElement&) = delete;
    ZEVOMatArrayDataElement& operator=(const ZEVOMatArrayDataElement&) = delete;

    const std::string& name() const { return name_; }

    // A field of a structure is written with an empty name; its name goes
    // into the structure's field names instead.
    std::uint64_t encodedLength(bool asField) const { return 8 + contentLength(asField); }
    void appendTo(std::vector<std::byte>& out, bool asField) const;

    // The first reason this array (or anything below it) cannot be written,
    // naming the array by path ("top.Data.Samples"); empty when there is none.
    virtual std::string firstFault(const std::string& path, bool asField) const;

protected:
    // flags: array flags word 1 (class in the low byte).
    ZEVOMatArrayDataElement(std::string name, std::uint32_t flags, std::vector<std::int32_t> dims);

    // Bytes after the matrix tag.
    virtual std::uint64_t contentLength(bool asField) const;
    // What follows the array flags, dimensions and name.
    virtual void appendContent(std::vector<std::byte>& out) const;
    std::uint64_t headerLength(bool asField) const;

private:
    std::string name_;
    std::uint32_t flags_;
    std::vector<std::int32_t> dims_;
    std::optional<ZEVOMatDataElement> real_;
    std::optional<ZEVOMatDataElement> imag_;
    std::string fault_;
};
