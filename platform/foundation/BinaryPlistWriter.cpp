/*
 * Turns the tree into a file in two passes. collect() walks it depth first and numbers the objects
 * by their index in objects_, with one number for equal scalars or texts; write() then encodes
 * them in that order, notes where each begins, and appends the offset table and the trailer. The
 * numbering has to be complete first because the width of a reference depends on the number of
 * objects. objects_ borrows the tree's nodes, so the tree must outlive the call.
 */
#include "BinaryPlistWriter.h"

#include "ArchiveError.h"

#include <bit>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tsl::detail {

namespace {

// The fewest big-endian bytes that hold a value; 3 is a valid width for
// references and offsets, but not for an integer object.
std::uint8_t neededBytes(std::uint64_t value)
{
    if (value < (1ull << 8))
        return 1;
    if (value < (1ull << 16))
        return 2;
    if (value < (1ull << 24))
        return 3;
    if (value < (1ull << 32))
        return 4;
    return 8;
}

// A width of 3 would come out as 0, so appendInteger() widens it to 4 before asking.
std::uint8_t log2Width(std::uint8_t width) { return width == 8 ? 3 : width == 4 ? 2 : width == 2 ? 1 : 0; }

void appendBigEndian(Data& out, std::uint64_t value, std::uint8_t width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// An integer's marker holds the logarithm of its width, a UID's (0x80) the width less one: 300
// becomes 11 01 2C or 81 01 2C. 65536 would fit 3 bytes but is written in 4, as 12 00 01 00 00 for
// an integer.
void appendInteger(Data& out, std::uint8_t marker, std::uint64_t value)
{
    std::uint8_t width = neededBytes(value);
    if (width == 3)
        width = 4;
    out.push_back(static_cast<std::uint8_t>(marker | (marker == 0x80 ? width - 1 : log2Width(width))));
    appendBigEndian(out, value, width);
}

// Writes what readCount() in the checker reads: 14 ASCII characters give the marker 5E, while 20
// give 5F 10 14, the nibble 15 announcing a separate integer.
void appendMarker(Data& out, std::uint8_t type, std::uint64_t count)
{
    out.push_back(static_cast<std::uint8_t>(type | (count < 15 ? count : 0xf)));
    if (count >= 15)
        appendInteger(out, 0x10, count);
}

// In four bytes when a float holds it exactly.
void appendReal(Data& out, double value)
{
    // 0.5 takes four bytes and 0.1 eight. A NaN equals nothing, so it goes to the eight-byte form
    // with its bits unchanged.
    if (value == static_cast<float>(value)) {
        out.push_back(0x22);
        appendBigEndian(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4);
    } else {
        out.push_back(0x23);
        appendBigEndian(out, std::bit_cast<std::uint64_t>(value), 8);
    }
}

bool isAscii(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Texts reach the writer as valid UTF-8 (see validUtf8).
std::vector<std::uint16_t> utf16(const char* text, std::size_t length)
{
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < length;) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 following bytes: E2 82 AC gives
        // 2, then 0x82, then 0x20AC.
        std::uint32_t point = extra == 0 ? c : c & (0x3f >> extra);
        for (std::size_t k = 1; k <= extra && i + k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += extra + 1;
        if (point >= 0x10000) {
            // Beyond 16 bits the point is split into two halves of 10 bits: 0x1F600 less 0x10000
            // is 0xF600, giving D83D and DE00.
            point -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xd800 + (point >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xdc00 + (point & 0x3ff)));
        } else {
            units.push_back(static_cast<std::uint16_t>(point));
        }
    }
    return units;
}

class Writer {
public:
    Data write(plist_t root)
    {
        collect(root);
        // Taken from the count, not the highest index: 256 objects already use two bytes.
        const std::uint8_t refWidth = neededBytes(objects_.size());
        Data out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const Object& object : objects_) {
            offsets.push_back(out.size());
            encode(out, object, refWidth);
        }
        const std::uint64_t tableOffset = out.size();
        // Objects start before the table, so a width that holds the table's offset holds theirs
        // too.
        const std::uint8_t offsetWidth = neededBytes(tableOffset);
        for (std::uint64_t offset : offsets)
            appendBigEndian(out, offset, offsetWidth);
        // These six bytes, two widths and three eight-byte numbers make the 32 bytes of the
        // trailer. The root number is 0 because collect() enters the root first.
        out.insert(out.end(), 6, 0);
        out.push_back(offsetWidth);
        out.push_back(refWidth);
        appendBigEndian(out, objects_.size(), 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        return out;
    }

private:
    struct Object {
        plist_t node = nullptr;
        std::string key; // a dictionary key's text; node is then null
        std::vector<std::uint64_t> children; // dictionaries: keys, then values
    };
    // A shared scalar or text: its type, its bits or its text.
    using Shared = std::tuple<int, std::uint64_t, std::string>;

    std::uint64_t collect(plist_t node)
    {
        const plist_type type = plist_get_node_type(node);
        if (type != PLIST_ARRAY && type != PLIST_DICT && type != PLIST_DATA) {
            const Shared id = sharedIdentity(node, type);
            if (const auto found = shared_.find(id); found != shared_.end())
                return found->second;
            shared_.emplace(id, objects_.size());
            objects_.push_back({node, {}, {}});
            return objects_.size() - 1;
        }
        const std::uint64_t index = objects_.size();
        objects_.push_back({node, {}, {}});
        // Gathered in a local vector and stored by index at the end: the recursion grows objects_
        // and may move its elements, which would leave a reference to this one dangling. The
        // container itself is already entered, so it comes before its contents.
        std::vector<std::uint64_t> children;
        if (type == PLIST_ARRAY) {
            for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i)
                children.push_back(collect(plist_array_get_item(node, i)));
        } else if (type == PLIST_DICT) {
            // Numbers are handed out key, value, key, value, but the record lists all keys first.
            // For {a: 1, b: 2} as the root, the dictionary is 0, the entries get 1 to 4, and
            // children becomes 1, 3, 2, 4.
            std::vector<std::uint64_t> values;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!key)
                    break;
                children.push_back(keyObject(key));
                std::free(key);
                values.push_back(collect(value));
            }
            std::free(it);
            children.insert(children.end(), values.begin(), values.end());
        }
        objects_[index].children = std::move(children);
        return index;
    }

    std::uint64_t keyObject(const char* key)
    {
        // PLIST_KEY keeps keys apart from string values: a key and a value of the same text are
        // two objects.
        const Shared id {PLIST_KEY, 0, key};
        if (const auto found = shared_.find(id); found != shared_.end())
            return found->second;
        shared_.emplace(id, objects_.size());
        objects_.push_back({nullptr, key, {}});
        return objects_.size() - 1;
    }

    static Shared sharedIdentity(plist_t node, plist_type type)
    {
        std::uint64_t bits = 0;
        switch (type) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            bits = b ? 1 : 0;
            break;
        }
        case PLIST_UINT: plist_get_uint_val(node, &bits); break;
        case PLIST_UID: plist_get_uid_val(node, &bits); break;
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            // Compared as bits, so 0.0 and -0.0 stay separate objects and a NaN can serve in a map
            // key.
            bits = std::bit_cast<std::uint64_t>(value);
            break;
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return {type, 0, std::string(text ? text : "", text ? length : 0)};
        }
        default: throw ArchiveError("a value of an unknown type cannot be archived");
        }
        return {type, bits, {}};
    }

    static void encodeText(Data& out, const char* text, std::size_t length)
    {
        if (isAscii(text, length)) {
            appendMarker(out, 0x50, length);
            out.insert(out.end(), text, text + length);
            return;
        }
        // One character outside ASCII puts the whole text into UTF-16, and the count is in units,
        // not bytes: U+00E9 alone is 61 00 E9.
        const std::vector<std::uint16_t> units = utf16(text, length);
        appendMarker(out, 0x60, units.size());
        for (std::uint16_t unit : units)
            appendBigEndian(out, unit, 2);
    }

    static void encode(Data& out, const Object& object, std::uint8_t refWidth)
    {
        if (!object.node) {
            encodeText(out, object.key.data(), object.key.size());
            return;
        }
        const plist_type type = plist_get_node_type(object.node);
        switch (type) {
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_UID: {
            const Shared id = sharedIdentity(object.node, type);
            if (type == PLIST_BOOLEAN)
                out.push_back(std::get<1>(id) ? 0x09 : 0x08);
            else
                appendInteger(out, type == PLIST_UINT ? 0x10 : 0x80,
                              type == PLIST_UID ? std::get<1>(id) & 0xffffffffu : std::get<1>(id));
            return;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(object.node, &value);
            appendReal(out, value);
            return;
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(object.node, &length);
            encodeText(out, text ? text : "", text ? length : 0);
            return;
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(object.node, &length);
            appendMarker(out, 0x40, length);
            if (bytes)
                out.insert(out.end(), bytes, bytes + length);
            return;
        }
        case PLIST_ARRAY:
        case PLIST_DICT:
            // children holds keys and values together, so a dictionary's count is half its size:
            // two pairs have four children and the marker D2.
            appendMarker(out, type == PLIST_ARRAY ? 0xa0 : 0xd0,
                         type == PLIST_ARRAY ? object.children.size() : object.children.size() / 2);
            for (std::uint64_t child : object.children)
                appendBigEndian(out, child, refWidth);
            return;
        default: throw ArchiveError("a value of an unknown type cannot be archived");
        }
    }

    std::vector<Object> objects_;
    std::map<Shared, std::uint64_t> shared_;
};

} // namespace

Data binaryPlist(plist_t root)
{
    if (!root)
        throw ArchiveError("the archive could not be serialised");
    // A new Writer each time, since nothing clears objects_ and shared_ after a write.
    return Writer().write(root);
}

} // namespace tsl::detail
