/*
 * Builds numeric and character arrays for a MAT-file and encodes them as matrix elements. The
 * factories return an object even for bad input and record the reason in fault_, with no data
 * attached. A caller asks firstFault for that reason and then has appendTo write the bytes. The
 * length functions and appendTo must agree on the parts and on asField, because the length is
 * written ahead of the content.
 */
#include "ZEVOMatArrayDataElement.h"

#include "ZEVOMatStructDataElement.h"

#include <algorithm>
#include <limits>

namespace {

using Element = ZEVOMatDataElement;
using Array = ZEVOMatArrayDataElement;

// The size of one value in the file and the array class that goes with it.
struct NumericType {
    std::uint32_t bytes;
    std::int8_t arrayClass;
};

std::optional<NumericType> numericType(std::uint32_t dataType)
{
    switch (dataType) {
    case Element::miINT8: return NumericType {1, Array::mxINT8};
    case Element::miUINT8: return NumericType {1, Array::mxUINT8};
    case Element::miINT16: return NumericType {2, Array::mxINT16};
    case Element::miUINT16: return NumericType {2, Array::mxUINT16};
    case Element::miINT32: return NumericType {4, Array::mxINT32};
    case Element::miUINT32: return NumericType {4, Array::mxUINT32};
    case Element::miSINGLE: return NumericType {4, Array::mxSINGLE};
    case Element::miDOUBLE: return NumericType {8, Array::mxDOUBLE};
    default: return std::nullopt;
    }
}

// Number of values the dimensions describe, or a reason they describe none.
// A product beyond 64 bits is reported as "too large" like any other.
std::string countValues(const std::vector<std::int32_t>& dims, std::uint64_t unitBytes, std::uint64_t& count)
{
    if (dims.size() < 2)
        return "needs at least two dimensions, has " + std::to_string(dims.size());
    // An empty product is valid: 0 x 0 counts no values and no bytes. The overflow flag stays set
    // once raised, so a later dimension of 0 cannot hide it, and the loop still goes on to find
    // negative dimensions.
    count = 1;
    bool overflow = false;
    for (std::int32_t d : dims) {
        if (d < 0)
            return "dimension " + std::to_string(d) + " is negative";
        overflow = overflow || __builtin_mul_overflow(count, static_cast<std::uint64_t>(d), &count);
    }
    std::uint64_t bytes = 0;
    // The byte total is checked as well as the count: 65536 x 65536 doubles fit a 64-bit count but
    // need 32 GiB.
    if (overflow || __builtin_mul_overflow(count, unitBytes, &bytes) || bytes > Element::maxNumberOfBytes)
        return "more than 4 GiB of data; one MAT-file element holds less";
    return {};
}

// Number of code points of well-formed UTF-8 (no overlong forms, surrogates
// or values above U+10FFFF), or nothing when the text is not UTF-8.
std::optional<std::uint64_t> utf8Characters(const std::string& text)
{
    std::uint64_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++n) {
        const unsigned c = s[i];
        std::size_t len = 0;
        // The range allowed for the second byte; some lead bytes narrow it below. Later bytes take
        // the full 0x80 to 0xBF.
        unsigned lo = 0x80, hi = 0xBF;
        if (c < 0x80)
            len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // E0 with a second byte below A0 would encode a value that fits in two bytes.
            if (c == 0xE0)
                lo = 0xA0;
            // ED followed by A0 or more would be a surrogate, U+D800 to U+DFFF.
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            // F0 with a second byte below 90 would encode a value that fits in three bytes.
            if (c == 0xF0)
                lo = 0x90;
            // F4 8F BF BF is U+10FFFF, the last code point.
            if (c == 0xF4)
                hi = 0x8F;
        } else
            return std::nullopt;
        // The text ends inside a character; this test also keeps the loop below within the string.
        if (size - i < len)
            return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned b = s[i + k];
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
                return std::nullopt;
        }
        i += len;
    }
    return n;
}

std::span<const std::byte> bytesOf(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }

} // namespace

ZEVOMatArrayDataElement::ZEVOMatArrayDataElement(std::string name, std::uint32_t flags, std::vector<std::int32_t> dims)
    : name_(std::move(name)),
      flags_(flags),
      dims_(std::move(dims))
{
}

ZEVOMatArrayDataElement::~ZEVOMatArrayDataElement() = default;

std::unique_ptr<ZEVOMatArrayDataElement> ZEVOMatArrayDataElement::numericArray(const std::string& name,
                                                                               const std::vector<std::int32_t>& dims,
                                                                               std::span<const std::byte> realPart,
                                                                               std::span<const std::byte> imagPart,
                                                                               std::uint32_t dataType)
{
    const auto type = numericType(dataType);
    // An unknown type still gets a class, so that the object can be made and carry its fault.
    const std::int8_t cls = type ? type->arrayClass : mxDOUBLE;
    // The class fills the low byte of the flags word; going through an unsigned byte keeps a sign
    // from spreading into the higher bits. A non-empty imaginary part is what makes the array
    // complex.
    const std::uint32_t flags = static_cast<std::uint8_t>(cls) | (imagPart.empty() ? 0 : complexFlag);
    std::unique_ptr<Array> a(new Array(name, flags, dims));
    if (!type) {
        a->fault_ = "data type " + std::to_string(dataType) + " is not a numeric MAT-file type";
        return a;
    }
    std::uint64_t count = 0;
    a->fault_ = countValues(dims, type->bytes, count);
    if (!a->fault_.empty())
        return a;
    // Cannot overflow, as countValues has already checked this product. A 2 x 3 array of doubles
    // must bring exactly 48 bytes.
    const std::uint64_t expected = count * type->bytes;
    if (realPart.size() != expected) {
        a->fault_ = "the dimensions give " + std::to_string(expected) + " bytes of data, the real part has "
            + std::to_string(realPart.size());
        return a;
    }
    if (!imagPart.empty() && imagPart.size() != realPart.size()) {
        a->fault_ = "the imaginary part has " + std::to_string(imagPart.size()) + " bytes, the real part "
            + std::to_string(realPart.size());
        return a;
    }
    a->real_.emplace(dataType, realPart);
    if (!imagPart.empty())
        a->imag_.emplace(dataType, imagPart);
    return a;
}

std::unique_ptr<ZEVOMatArrayDataElement> ZEVOMatArrayDataElement::characterArray(const std::string& name,
                                                                                 const std::vector<std::int32_t>& dims,
                                                                                 const std::string& text)
{
    std::unique_ptr<Array> a(new Array(name, static_cast<std::uint32_t>(mxCHAR), dims));
    std::uint64_t count = 0;
    // One byte per value is the least a character can take. The text's real size is checked
    // separately below, as a character may need up to four.
    a->fault_ = countValues(dims, 1, count);
    if (!a->fault_.empty())
        return a;
    const auto characters = utf8Characters(text);
    if (!characters) {
        a->fault_ = "the text is not valid UTF-8";
        return a;
    }
    if (text.size() > Element::maxNumberOfBytes) {
        a->fault_ = "more than 4 GiB of data; one MAT-file element holds less";
        return a;
    }
    // Dimensions count code points, not bytes: "né" has three bytes but needs the dimensions 1 x
    // 2.
    if (*characters != count) {
        a->fault_ =
            "the dimensions give " + std::to_string(count) + " characters, the text has " + std::to_string(*characters);
        return a;
    }
    a->real_.emplace(Element::miUTF8, bytesOf(text));
    return a;
}

std::unique_ptr<ZEVOMatArrayDataElement> ZEVOMatArrayDataElement::characterVector(const std::string& name,
                                                                                  const std::string& text)
{
    // Invalid text counts as 0 characters here; characterArray examines the text before it
    // compares counts, so the fault names the encoding and not the dimensions.
    const auto characters = utf8Characters(text).value_or(0);
    // Clamped so that the column count cannot turn negative. A longer text then fails on its size
    // or on the count instead of being cut short.
    const auto columns =
        static_cast<std::int32_t>(std::min<std::uint64_t>(characters, std::numeric_limits<std::int32_t>::max()));
    return characterArray(name, {1, columns}, text);
}

// Mirrors the first three parts that appendTo writes: two 32-bit flag words (8 bytes), 4 bytes for
// each dimension, and the name, which is empty for a field. A change to one needs the same change
// in the other.
std::uint64_t ZEVOMatArrayDataElement::headerLength(bool asField) const
{
    return Element::encodedLength(8) + Element::encodedLength(4 * dims_.size())
        + Element::encodedLength(asField ? 0 : name_.size());
}

std::uint64_t ZEVOMatArrayDataElement::contentLength(bool asField) const
{
    std::uint64_t n = headerLength(asField);
    if (real_)
        n += real_->encodedLength();
    if (imag_)
        n += imag_->encodedLength();
    return n;
}

// Answers the first reason found, or an empty string when the array can be written. asField must
// match the later appendTo call, because it decides both the name limit and the encoded length.
std::string ZEVOMatArrayDataElement::firstFault(const std::string& path, bool asField) const
{
    std::string reason = fault_;
    if (reason.empty() && asField && name_.size() > ZEVOMatStructDataElement::maxFieldNameLength)
        reason = "the field name has " + std::to_string(name_.size()) + " bytes; a MAT-file field name holds at most "
            + std::to_string(ZEVOMatStructDataElement::maxFieldNameLength);
    // The length is stored in a 32-bit word, so a larger content would lose its upper bits in the
    // cast in appendTo.
    if (reason.empty() && contentLength(asField) > Element::maxNumberOfBytes)
        reason = "more than 4 GiB once encoded; one MAT-file element holds less";
    return reason.empty() ? reason : "array \"" + path + "\": " + reason;
}

void ZEVOMatArrayDataElement::appendTo(std::vector<std::byte>& out, bool asField) const
{
    // The MAT-file format fixes the order of the parts: flags, dimensions, name, real part,
    // imaginary part.
    Element::appendWord(out, Element::miMATRIX);
    Element::appendWord(out, static_cast<std::uint32_t>(contentLength(asField)));
    const std::uint32_t flags[2] = {flags_, 0};
    Element::append(out, Element::miUINT32, std::as_bytes(std::span(flags)));
    Element::append(out, Element::miINT32, std::as_bytes(std::span(dims_)));
    // A field writes an empty name element instead of leaving it out, since readers expect one at
    // this place.
    Element::append(out, Element::miINT8, asField ? std::span<const std::byte>() : bytesOf(name_));
    appendContent(out);
}

void ZEVOMatArrayDataElement::appendContent(std::vector<std::byte>& out) const
{
    if (real_)
        real_->appendTo(out);
    if (imag_)
        imag_->appendTo(out);
}
