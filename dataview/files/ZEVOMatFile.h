#pragma once
// A Level 5 MAT-file, uncompressed, in host byte order: the 128-byte header
// and the top-level arrays in the order added. Callers usually make one
// structure per file (getNewStructureWithName) and hang sub-structures and
// arrays below it. Writing leaves the object as it was, so writing twice
// gives the same file.

#include "ZEVOMatStructDataElement.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ZEVOMatFile {
public:
    // writeMatFile options. Atomic: the file is written beside the target under
    // a temporary name and renamed over it, so a failure leaves any previous
    // file as it was and no temporary behind. Without it the target is
    // truncated and written in place.
    static constexpr unsigned AtomicWrite = 1;

    static constexpr std::size_t headerSize = 128;
    static constexpr std::size_t headerTextSize = 116;

    // The header holds an empty descriptive text until one is set.
    ZEVOMatFile();
    ~ZEVOMatFile();
    ZEVOMatFile(const ZEVOMatFile&) = delete;
    ZEVOMatFile& operator=(const ZEVOMatFile&) = delete;

    // The text's UTF-8 bytes, cut after 116 bytes or filled up with zero
    // bytes; readers take a zero among the first four bytes for a Level 4
    // file, so a text shorter than four bytes is filled up to four with blanks.
    void setDescriptiveText(const std::string& text);
    const std::string& descriptiveText() const { return descriptiveText_; }

    // A new structure added as the next top-level array; the file keeps it.
    ZEVOMatStructDataElement* getNewStructureWithName(const std::string& name);
    // See ZEVOMatArrayDataElement for the arguments.
    void addNumericArray(const std::string& name, const std::vector<std::int32_t>& dims,
                         std::span<const std::byte> realPart, std::span<const std::byte> imagPart,
                         std::uint32_t dataType);
    void addCharacterArray(const std::string& name, const std::vector<std::int32_t>& dims, const std::string& text);

    // Writes the whole file. Fails, writing nothing, when an array cannot be
    // stored (bad dimensions or data, a field name over 31 bytes, an element
    // over 4 GiB); fails when the file system refuses. On failure *error (when
    // given) says why.
    bool writeMatFile(const std::string& path, unsigned options, std::string* error) const;

private:
    // The whole file, or the reason it cannot be written (out is then unused).
    std::string assemble(std::vector<std::byte>& out) const;

    std::string descriptiveText_;
    std::array<std::byte, headerSize> fileHeader_ {};
    std::vector<std::unique_ptr<ZEVOMatArrayDataElement>> matDataElements_;
};
