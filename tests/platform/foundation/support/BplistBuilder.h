#pragma once
// Builds binary property lists byte by byte, independently of libplist, so
// tests can hand the unarchiver exactly the damaged or foreign file they
// mean. Object references are plain indexes and may point forward.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class BplistBuilder {
public:
    using Ref = std::uint32_t;
    using Bytes = std::vector<std::uint8_t>;

    Ref boolean(bool b) { return add({static_cast<std::uint8_t>(b ? 0x09 : 0x08)}); }
    Ref integer(std::int64_t v)
    {
        Bytes o {0x13};
        appendBigEndian(o, static_cast<std::uint64_t>(v), 8);
        return add(o);
    }
    Ref real(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        Bytes o {0x23};
        appendBigEndian(o, bits, 8);
        return add(o);
    }
    Ref string(const std::string& ascii)
    {
        Bytes o = header(0x50, ascii.size());
        o.insert(o.end(), ascii.begin(), ascii.end());
        return add(o);
    }
    Ref data(const Bytes& bytes)
    {
        Bytes o = header(0x40, bytes.size());
        o.insert(o.end(), bytes.begin(), bytes.end());
        return add(o);
    }
    Ref uid(std::uint32_t v)
    {
        Bytes o {0x83};
        appendBigEndian(o, v, 4);
        return add(o);
    }
    Ref array(const std::vector<Ref>& items)
    {
        Bytes o = header(0xA0, items.size());
        for (Ref r : items)
            appendBigEndian(o, r, 4);
        return add(o);
    }
    Ref dict(const std::vector<std::pair<std::string, Ref>>& entries)
    {
        std::vector<Ref> keys;
        for (const auto& e : entries)
            keys.push_back(string(e.first));
        Bytes o = header(0xD0, entries.size());
        for (Ref k : keys)
            appendBigEndian(o, k, 4);
        for (const auto& e : entries)
            appendBigEndian(o, e.second, 4);
        return add(o);
    }
    // An object given byte for byte, marker included.
    Ref raw(const Bytes& object) { return add(object); }
    // The index the next object will get, for forward references.
    Ref next() const { return static_cast<Ref>(objects_.size()); }

    Bytes build(Ref root) const
    {
        Bytes out {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const Bytes& o : objects_) {
            offsets.push_back(out.size());
            out.insert(out.end(), o.begin(), o.end());
        }
        const std::uint64_t table = out.size();
        for (std::uint64_t off : offsets)
            appendBigEndian(out, off, 8);
        out.insert(out.end(), 6, 0);
        out.push_back(8); // offset size
        out.push_back(4); // reference size
        appendBigEndian(out, objects_.size(), 8);
        appendBigEndian(out, root, 8);
        appendBigEndian(out, table, 8);
        return out;
    }

    // A frame as the archiver writes it, around the given top level and
    // object records (index 0, the null object, is added here).
    Ref archive(Ref top, const std::vector<Ref>& records, std::int64_t version = 1)
    {
        std::vector<Ref> objects {string("$null")};
        objects.insert(objects.end(), records.begin(), records.end());
        return dict({{"$archiver", string("TessalineKeyedArchiver")},
                     {"$version", integer(version)},
                     {"$top", top},
                     {"$objects", array(objects)}});
    }

private:
    static void appendBigEndian(Bytes& b, std::uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static Bytes header(std::uint8_t type, std::size_t count)
    {
        if (count < 15)
            return {static_cast<std::uint8_t>(type | count)};
        Bytes o {static_cast<std::uint8_t>(type | 0x0F), 0x13};
        appendBigEndian(o, count, 8);
        return o;
    }
    Ref add(Bytes o)
    {
        objects_.push_back(std::move(o));
        return static_cast<Ref>(objects_.size() - 1);
    }

    std::vector<Bytes> objects_;
};
