/*
 * Encodes a structure as the base class's matrix header followed by the field name length, one
 * block of fixed-size name slots and the fields themselves. Fields are owned here and may be
 * structures too, so checking, measuring and writing all recurse through the same virtual methods.
 * contentLength and appendContent must describe the same layout, piece by piece.
 */
#include "ZEVOMatStructDataElement.h"

#include <algorithm>

namespace {

using Element = ZEVOMatDataElement;

// Word 1 carries 0x02 in its top byte besides the class; readers look at the
// low bytes only.
constexpr std::uint32_t structFlags = 0x02000000u | static_cast<std::uint32_t>(ZEVOMatArrayDataElement::mxSTRUCT);

// A named object because the constructor below needs an address to view as bytes; the element
// copies them.
const std::int32_t slotWord = static_cast<std::int32_t>(ZEVOMatStructDataElement::fieldNameSlot);

} // namespace

ZEVOMatStructDataElement::ZEVOMatStructDataElement(const std::string& name)
    : ZEVOMatArrayDataElement(name, structFlags, {1, 1}),
      fieldNameLength_(Element::miINT32, std::as_bytes(std::span(&slotWord, 1)), true)
{
}

ZEVOMatStructDataElement::~ZEVOMatStructDataElement() = default;

void ZEVOMatStructDataElement::addNumericArray(const std::string& fieldName, const std::vector<std::int32_t>& dims,
                                               std::span<const std::byte> realPart, std::span<const std::byte> imagPart,
                                               std::uint32_t dataType)
{
    fields_.push_back(numericArray(fieldName, dims, realPart, imagPart, dataType));
}

void ZEVOMatStructDataElement::addCharacterArray(const std::string& fieldName, const std::vector<std::int32_t>& dims,
                                                 const std::string& text)
{
    fields_.push_back(characterArray(fieldName, dims, text));
}

void ZEVOMatStructDataElement::addCharacterVector(const std::string& fieldName, const std::string& text)
{
    fields_.push_back(characterVector(fieldName, text));
}

ZEVOMatStructDataElement* ZEVOMatStructDataElement::addStructure(std::unique_ptr<ZEVOMatStructDataElement> structure)
{
    // Taken before the move, which empties the argument. A null structure adds no field and null
    // is returned.
    ZEVOMatStructDataElement* s = structure.get();
    if (s)
        fields_.push_back(std::move(structure));
    return s;
}

std::string ZEVOMatStructDataElement::firstFault(const std::string& path, bool asField) const
{
    // The structure's own fault comes first, then those of its fields in order, depth first,
    // stopping at the first one found. Field "Data" of "top" is checked as "top.Data".
    std::string fault = ZEVOMatArrayDataElement::firstFault(path, asField);
    for (auto it = fields_.begin(); fault.empty() && it != fields_.end(); ++it)
        fault = (*it)->firstFault(path + "." + (*it)->name(), true);
    return fault;
}

std::uint64_t ZEVOMatStructDataElement::contentLength(bool asField) const
{
    // With 3 fields the names take 3 * 32 = 96 bytes, encoded as 8 + 96 = 104.
    std::uint64_t n = headerLength(asField) + fieldNameLength_.encodedLength()
        + Element::encodedLength(fieldNameSlot * fields_.size());
    for (const auto& f : fields_)
        n += f->encodedLength(true);
    return n;
}

void ZEVOMatStructDataElement::appendContent(std::vector<std::byte>& out) const
{
    fieldNameLength_.appendTo(out);
    std::vector<std::byte> names(fieldNameSlot * fields_.size(), std::byte {0});
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string& name = fields_[i]->name();
        // The buffer starts zeroed and at most 31 bytes are copied, so each slot keeps its closing
        // zero. The second name starts at byte 32.
        std::copy_n(reinterpret_cast<const std::byte*>(name.data()), std::min(name.size(), maxFieldNameLength),
                    names.begin() + static_cast<std::ptrdiff_t>(fieldNameSlot * i));
    }
    Element::append(out, Element::miINT8, names);
    // Same order as the names above, since a reader pairs names and fields by position.
    for (const auto& f : fields_)
        f->appendTo(out, true);
}
