/*
 * Walks the object graph depth first from the root and throws at the first broken rule. run()
 * settles the trailer's widths, counts and table position, which the later reads depend on;
 * visit() then decodes one marker, checks the object and recurses through its references. It
 * returns a Summary of the subtree, and memo_ keeps that, so a shared object is walked once yet
 * counted again for each reference to it.
 */
#include "BinaryPlistCheck.h"

#include "ArchiveError.h"
#include "ArchiveFormat.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace tsl::detail {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

[[noreturn]] void fail(const std::string& what) { throw ArchiveError("damaged archive: " + what); }

// Highest byte first: 01 02 gives 258. The caller keeps n at 8 or below, or the top bytes are
// shifted out, and knows that n bytes are there.
std::uint64_t readBigEndian(const std::uint8_t* p, unsigned n)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The integer widths libplist reads for offsets and references; with any
// other width it would read other numbers than the ones checked here.
bool isReadableWidth(unsigned n) { return n == 1 || n == 2 || n == 3 || n == 4 || n == 8; }

class Checker {
public:
    Checker(const std::uint8_t* bytes, std::size_t length) : bytes_(bytes), length_(length) {}

    void run()
    {
        if (length_ < kHeaderSize + kTrailerSize)
            fail("the file is too short to hold a property list");
        if (std::memcmp(bytes_, "bplist00", kHeaderSize) != 0)
            fail("unknown binary property list version");

        const std::uint8_t* trailer = bytes_ + length_ - kTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        numObjects_ = readBigEndian(trailer + 8, 8);
        const std::uint64_t root = readBigEndian(trailer + 16, 8);
        tableOffset_ = readBigEndian(trailer + 24, 8);

        // Zero is refused too, so the divisions by either width further on are defined.
        if (!isReadableWidth(offsetSize_) || !isReadableWidth(refSize_))
            fail("invalid offset or reference size");
        if (numObjects_ == 0 || numObjects_ > std::numeric_limits<std::uint32_t>::max())
            fail("invalid object count");
        if (root >= numObjects_)
            fail("the root object is missing");
        // The position is compared with tableEnd before the subtraction, which would otherwise
        // wrap round. In a 100-byte file tableEnd is 68; a table at 60 with two-byte offsets has
        // room for 4 objects, and a count of 5 is refused.
        const std::uint64_t tableEnd = length_ - kTrailerSize;
        if (tableOffset_ < kHeaderSize || tableOffset_ > tableEnd
            || numObjects_ > (tableEnd - tableOffset_) / offsetSize_)
            fail("the offset table lies outside the file");

        // Every container stands for one node per reference once expanded;
        // a file without shared containers never expands beyond its length.
        maxNodes_ = 2 * static_cast<std::uint64_t>(length_) + 1024;
        const Summary s = visit(root, 1);
        if (s.nodes > maxNodes_)
            fail("the property list expands too far");
    }

private:
    // What a subtree becomes once sharing is undone: nodes counts repeated objects again, and
    // height is 1 for a value without children.
    struct Summary {
        std::uint64_t nodes = 0;
        int height = 0;
    };
    enum class Mark { InProgress, Done };
    struct Memo {
        Mark mark;
        Summary summary;
    };

    // index must be below numObjects_: run() tests the root and readRef() the others, and run()
    // has shown that a table of that many entries fits.
    std::uint64_t objectOffset(std::uint64_t index) const
    {
        return readBigEndian(bytes_ + tableOffset_ + index * offsetSize_, offsetSize_);
    }

    // Bytes [pos, pos + n) must lie before the offset table.
    void need(std::uint64_t pos, std::uint64_t n) const
    {
        // Subtracting instead of adding pos and n keeps a huge n from wrapping. With the table at
        // 100 and pos at 90, n may be 10 but not 11.
        if (pos > tableOffset_ || n > tableOffset_ - pos)
            fail("an object runs past the end of the data");
    }

    // A low nibble of 15 says that the count follows as an integer object: 5F 10 20 is a text of
    // 32 characters. pos is left behind the count. The result may be any 64-bit number, so the
    // caller still has to hold it against the data.
    std::uint64_t readCount(std::uint64_t& pos, unsigned info) const
    {
        if (info != 0x0F)
            return info;
        need(pos, 1);
        const std::uint8_t marker = bytes_[pos++];
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3)
            fail("invalid length of an object");
        const unsigned n = 1u << (marker & 0x0F);
        need(pos, n);
        const std::uint64_t count = readBigEndian(bytes_ + pos, n);
        pos += n;
        return count;
    }

    // A leading half, D800 to DBFF, needs a trailing half, DC00 to DFFF, right after it, and the
    // extra step of i passes over both. D83D DE00 is accepted, DE00 alone is not. The caller has
    // made sure that the units lie within the data.
    void checkUtf16(std::uint64_t pos, std::uint64_t units) const
    {
        for (std::uint64_t i = 0; i < units; ++i) {
            const auto u = static_cast<std::uint16_t>(readBigEndian(bytes_ + pos + 2 * i, 2));
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 1 >= units)
                    fail("a text ends inside a character");
                const auto next = static_cast<std::uint16_t>(readBigEndian(bytes_ + pos + 2 * (i + 1), 2));
                if (next < 0xDC00 || next > 0xDFFF)
                    fail("a text holds an invalid character");
                ++i;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                fail("a text holds an invalid character");
            }
        }
    }

    // Looks at a key's marker before visit() has seen the object, hence its own test of the
    // offset; a bad offset counts as not being a text.
    bool isStringObject(std::uint64_t index) const
    {
        const std::uint64_t offset = objectOffset(index);
        if (offset < kHeaderSize || offset >= tableOffset_)
            return false;
        const unsigned type = bytes_[offset] >> 4;
        return type == 0x5 || type == 0x6;
    }

    // Only for a text that visit() has checked.
    bool holdsZeroCharacter(std::uint64_t index) const
    {
        std::uint64_t pos = objectOffset(index);
        const std::uint8_t marker = bytes_[pos++];
        const unsigned width = (marker >> 4) == 0x6 ? 2 : 1;
        const std::uint64_t units = readCount(pos, marker & 0x0F);
        for (std::uint64_t i = 0; i < units; ++i)
            if (readBigEndian(bytes_ + pos + width * i, width) == 0)
                return true;
        return false;
    }

    std::uint64_t readRef(std::uint64_t pos) const
    {
        const std::uint64_t ref = readBigEndian(bytes_ + pos, refSize_);
        if (ref >= numObjects_)
            fail("a reference points to a missing object");
        return ref;
    }

    Summary visit(std::uint64_t index, int depth)
    {
        if (depth > kMaxPlistDepth)
            fail("the property list is nested too deeply");
        if (const auto it = memo_.find(index); it != memo_.end()) {
            if (it->second.mark == Mark::InProgress)
                fail("an object contains itself");
            // The object may have been walked at a smaller depth before, so its stored height is
            // tried at this one: a subtree of height 3 met at depth 63 would reach level 65 and is
            // refused.
            if (depth + it->second.summary.height - 1 > kMaxPlistDepth)
                fail("the property list is nested too deeply");
            return it->second.summary;
        }

        const std::uint64_t offset = objectOffset(index);
        if (offset < kHeaderSize || offset >= tableOffset_)
            fail("an object offset lies outside the data");
        // Entered before the children are visited, so that a reference leading back here finds the
        // mark instead of recursing again.
        memo_[index] = Memo {Mark::InProgress, {}};

        std::uint64_t pos = offset;
        const std::uint8_t marker = bytes_[pos++];
        const unsigned type = marker >> 4;
        const unsigned info = marker & 0x0F;
        Summary s {1, 1};

        switch (type) {
        case 0x0: // false, true; null and fill are not written by libplist
            if (info != 0x8 && info != 0x9)
                fail("unsupported property list value");
            break;
        case 0x1: // integer of 2^info bytes
            if (info > 4)
                fail("invalid integer");
            need(pos, 1u << info);
            break;
        case 0x2: // real of 4 or 8 bytes
            if (info != 2 && info != 3)
                fail("invalid real number");
            need(pos, 1u << info);
            break;
        case 0x3: // date
            if (info != 3)
                fail("invalid date");
            need(pos, 8);
            break;
        case 0x4: // data
        case 0x5: // ASCII text
            need(pos, readCount(pos, info));
            break;
        case 0x6: { // UTF-16 text
            const std::uint64_t units = readCount(pos, info);
            if (units > (tableOffset_ - pos) / 2)
                fail("an object runs past the end of the data");
            checkUtf16(pos, units);
            break;
        }
        case 0x8: // object reference number of info + 1 bytes
            if (info > 3)
                fail("invalid object reference number");
            need(pos, info + 1);
            break;
        case 0xA: // array
        case 0xC: { // set
            const std::uint64_t count = readCount(pos, info);
            // count times refSize_ could wrap, so the space is divided instead: 9 bytes left and
            // two-byte references allow 4 entries.
            if (count > (tableOffset_ - pos) / refSize_)
                fail("an object runs past the end of the data");
            for (std::uint64_t i = 0; i < count; ++i)
                add(s, visit(readRef(pos + i * refSize_), depth + 1));
            break;
        }
        case 0xD: { // dictionary: all key references, then all value references
            const std::uint64_t count = readCount(pos, info);
            if (count > (tableOffset_ - pos) / refSize_ / 2)
                fail("an object runs past the end of the data");
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint64_t key = readRef(pos + i * refSize_);
                if (!isStringObject(key))
                    fail("a dictionary key is not a text");
                add(s, visit(key, depth + 1));
                // libplist aborts on a key that its C string would cut short.
                if (holdsZeroCharacter(key))
                    fail("a dictionary key holds a zero character");
                // Values start after all the keys: with 3 pairs and two-byte references the first
                // one is at pos + 6.
                add(s, visit(readRef(pos + (count + i) * refSize_), depth + 1));
            }
            break;
        }
        default: fail("unsupported property list object");
        }

        memo_[index] = Memo {Mark::Done, s};
        return s;
    }

    void add(Summary& parent, const Summary& child) const
    {
        parent.nodes += child.nodes;
        // Tested after each child, so the sum cannot run on to an overflow. Twelve nested arrays
        // that each name the next one twice, the last naming one number twice, come to 8191 nodes;
        // a file of 1000 bytes may have 3024.
        if (parent.nodes > maxNodes_)
            fail("the property list expands too far");
        if (child.height + 1 > parent.height)
            parent.height = child.height + 1;
    }

    const std::uint8_t* bytes_;
    std::size_t length_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t numObjects_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t maxNodes_ = 0;
    std::unordered_map<std::uint64_t, Memo> memo_;
};

} // namespace

void checkBinaryPlist(const std::uint8_t* bytes, std::size_t length) { Checker(bytes, length).run(); }

} // namespace tsl::detail
