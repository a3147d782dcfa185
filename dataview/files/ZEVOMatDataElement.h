#pragma once
// One tagged data element of a Level 5 MAT-file: an 8-byte tag (data type,
// byte count), the data, and zero bytes up to the next multiple of 8. The
// small form packs tag and at most 4 data bytes into 8 bytes. Numbers are
// written in host byte order; the file header says which order that is.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ZEVOMatDataElement {
public:
    // MAT data types.
    static constexpr std::uint32_t miINT8 = 1;
    static constexpr std::uint32_t miUINT8 = 2;
    static constexpr std::uint32_t miINT16 = 3;
    static constexpr std::uint32_t miUINT16 = 4;
    static constexpr std::uint32_t miINT32 = 5;
    static constexpr std::uint32_t miUINT32 = 6;
    static constexpr std::uint32_t miSINGLE = 7;
    static constexpr std::uint32_t miDOUBLE = 9;
    static constexpr std::uint32_t miMATRIX = 14;
    static constexpr std::uint32_t miUTF8 = 16;

    // A tag's byte count is 32 bits wide.
    static constexpr std::uint64_t maxNumberOfBytes = 0xFFFFFFFFu;

    // Copies the data at once, so callers may refill their buffer.
    ZEVOMatDataElement(std::uint32_t dataType, std::span<const std::byte> data, bool smallFormat = false);

    // The small form applies only where it was asked for and n <= 4.
    bool smallFormat() const { return small_ && data_.size() <= 4; }

    // Tag, data and zero fill.
    std::uint64_t encodedLength() const;
    void appendTo(std::vector<std::byte>& out) const;

    // Encoded length of a normal-form element holding n data bytes.
    static std::uint64_t encodedLength(std::uint64_t n) { return 8 + n + (8 - n % 8) % 8; }
    // Appends a normal-form element; the caller has checked n against maxNumberOfBytes.
    static void append(std::vector<std::byte>& out, std::uint32_t dataType, std::span<const std::byte> data);
    static void appendWord(std::vector<std::byte>& out, std::uint32_t word);

private:
    std::uint32_t type_;
    std::vector<std::byte> data_;
    bool small_;
};
