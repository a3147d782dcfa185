/*
 * Turns one data element into bytes appended to a growing vector: tag words, data, then zero fill.
 * encodedLength must agree with what appendTo writes, since callers add up lengths before any byte
 * is written.
 */
#include "ZEVOMatDataElement.h"

#include <cstring>

ZEVOMatDataElement::ZEVOMatDataElement(std::uint32_t dataType, std::span<const std::byte> data, bool smallFormat)
    : type_(dataType),
      data_(data.begin(), data.end()),
      small_(smallFormat)
{
}

std::uint64_t ZEVOMatDataElement::encodedLength() const { return smallFormat() ? 8 : encodedLength(data_.size()); }

void ZEVOMatDataElement::appendTo(std::vector<std::byte>& out) const
{
    if (!smallFormat()) {
        append(out, type_, data_);
        return;
    }
    // Three bytes of type 1 give the word 3 << 16 | 1 = 0x00030001, then three data bytes and one
    // zero.
    const auto n = static_cast<std::uint32_t>(data_.size());
    appendWord(out, n << 16 | type_);
    out.insert(out.end(), data_.begin(), data_.end());
    out.insert(out.end(), 4 - n, std::byte {0});
}

void ZEVOMatDataElement::append(std::vector<std::byte>& out, std::uint32_t dataType, std::span<const std::byte> data)
{
    appendWord(out, dataType);
    appendWord(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // 13 bytes get (8 - 5) % 8 = 3 zeros; the outer % 8 makes a full multiple get 0 instead of 8.
    out.insert(out.end(), (8 - data.size() % 8) % 8, std::byte {0});
}

void ZEVOMatDataElement::appendWord(std::vector<std::byte>& out, std::uint32_t word)
{
    std::byte b[4];
    std::memcpy(b, &word, 4);
    out.insert(out.end(), b, b + 4);
}
