/*
 * Turns a value tree into bytes and back. encodeValue writes a four-byte header and lets put
 * append the tree recursively, each value as a tag byte followed by its content. decodeValue
 * checks the header and has a Reader walk the rest with a single cursor; the first read that fails
 * makes the whole decoding fail. Counts and lengths are varints, while integers and reals take
 * eight bytes, lowest byte first. put and Reader::value must change together.
 */
#include "ValueCoding.h"

#include <cstring>

namespace tsl {

namespace {

// "TSV" and the form's version.
constexpr std::uint8_t kMagic[3] = {'T', 'S', 'V'};
// Decoding accepts exactly this number, so a change to the layout needs a new one to keep older
// data from being misread.
constexpr std::uint8_t kVersion = 1;
// Limits the recursion when decoding, so that deeply nested input cannot exhaust the stack. The
// outermost value has depth 0.
constexpr int kMaxDepth = 200;

// These numbers are written into the data, from 0 for TNone to 7 for TDictionary. Reordering them
// or inserting one in the middle changes the meaning of stored bytes.
enum Tag : std::uint8_t { TNone, TBool, TInteger, TReal, TString, TData, TArray, TDictionary };

void putVarint(tsl::Data& out, std::uint64_t v)
{
    // Seven bits go into each byte, lowest group first, and a set high bit says that more follow.
    // 300 becomes 0xAC 0x02: its low seven bits are 0x2C, plus the 0x80 flag, then 300 >> 7 is 2.
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

void putU64(tsl::Data& out, std::uint64_t v)
{
    // Shifting instead of copying memory fixes the byte order whatever the machine's own is.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putBytes(tsl::Data& out, const void* p, std::size_t n)
{
    putVarint(out, n);
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

void put(tsl::Data& out, const Value& v)
{
    switch (v.type()) {
    case Value::Type::None: out.push_back(TNone); break;
    case Value::Type::Bool:
        out.push_back(TBool);
        out.push_back(v.toBool() ? 1 : 0);
        break;
    case Value::Type::Integer:
        out.push_back(TInteger);
        // A negative number wraps to its two's complement pattern, so -1 is written as eight 0xFF
        // bytes, and the cast in the reader turns it back.
        putU64(out, static_cast<std::uint64_t>(v.toInt()));
        break;
    case Value::Type::Real: {
        out.push_back(TReal);
        double d = v.toDouble();
        std::uint64_t bits;
        // Copies the bit pattern instead of converting the number, so negative zero and NaN
        // survive unchanged.
        std::memcpy(&bits, &d, sizeof bits);
        putU64(out, bits);
        break;
    }
    case Value::Type::String:
        out.push_back(TString);
        putBytes(out, v.string()->data(), v.string()->size());
        break;
    case Value::Type::Data:
        out.push_back(TData);
        putBytes(out, v.data()->data(), v.data()->size());
        break;
    case Value::Type::Array:
        out.push_back(TArray);
        putVarint(out, v.array()->size());
        for (const auto& e : *v.array())
            put(out, e);
        break;
    case Value::Type::Dictionary:
        out.push_back(TDictionary);
        putVarint(out, v.dictionary()->size());
        // The map yields its keys in sorted order, so the order in which entries were added does
        // not affect the bytes.
        for (const auto& [k, e] : *v.dictionary()) {
            putBytes(out, k.data(), k.size());
            put(out, e);
        }
        break;
    }
}

// Cursor over the encoded bytes, which it does not own; they must outlive it. Its readers check
// what is left before they advance, and answer false when the input is too short or malformed.
class Reader {
public:
    Reader(const std::uint8_t* p, const std::uint8_t* end) : p_(p), end_(end) {}

    bool atEnd() const { return p_ == end_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

    bool byte(std::uint8_t& b)
    {
        if (p_ == end_)
            return false;
        b = *p_++;
        return true;
    }

    bool varint(std::uint64_t& v)
    {
        v = 0;
        // Takes at most ten bytes, with shifts 0 to 63. If the tenth still announces another byte,
        // the number is refused, which also keeps the shift below 64.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b;
            if (!byte(b))
                return false;
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

    bool u64(std::uint64_t& v)
    {
        if (left() < 8)
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(*p_++) << (8 * i);
        return true;
    }

    template <class Out> bool bytes(Out& out)
    {
        std::uint64_t n;
        // The length comes from the data, so it is compared with what is left before any memory is
        // allocated or the cursor moves.
        if (!varint(n) || n > left())
            return false;
        out.assign(p_, p_ + n);
        p_ += n;
        return true;
    }

    bool value(Value& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        std::uint8_t tag;
        if (!byte(tag))
            return false;
        switch (tag) {
        case TNone: out = Value(); return true;
        case TBool: {
            std::uint8_t b;
            // Only 0 and 1 are valid here; any other byte means the data is not an encoding put
            // could have written.
            if (!byte(b) || b > 1)
                return false;
            out = Value(b == 1);
            return true;
        }
        case TInteger: {
            std::uint64_t u;
            if (!u64(u))
                return false;
            out = Value(static_cast<long long>(u));
            return true;
        }
        case TReal: {
            std::uint64_t u;
            if (!u64(u))
                return false;
            double d;
            std::memcpy(&d, &u, sizeof d);
            out = Value(d);
            return true;
        }
        case TString: {
            std::string s;
            if (!bytes(s))
                return false;
            out = Value(std::move(s));
            return true;
        }
        case TData: {
            tsl::Data d;
            if (!bytes(d))
                return false;
            out = Value(std::move(d));
            return true;
        }
        case TArray: {
            std::uint64_t n;
            // Every element takes at least one byte, which bounds the count.
            if (!varint(n) || n > left())
                return false;
            tsl::Array a;
            a.reserve(n);
            for (std::uint64_t i = 0; i < n; ++i) {
                // The element is decoded in place at the end of the array. On failure the local
                // array is dropped and out keeps its earlier value.
                a.emplace_back();
                if (!value(a.back(), depth + 1))
                    return false;
            }
            out = Value(std::move(a));
            return true;
        }
        case TDictionary: {
            std::uint64_t n;
            // An entry needs at least two bytes, one for the key's length and one for the value's
            // tag, so a count above the bytes left cannot be genuine.
            if (!varint(n) || n > left())
                return false;
            tsl::Dictionary d;
            for (std::uint64_t i = 0; i < n; ++i) {
                std::string key;
                Value v;
                if (!bytes(key) || !value(v, depth + 1))
                    return false;
                // A repeated key is an error, since the encoder writes from a map and cannot
                // produce one.
                if (!d.emplace(std::move(key), std::move(v)).second)
                    return false;
            }
            out = Value(std::move(d));
            return true;
        }
        default: return false;
        }
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

} // namespace

tsl::Data encodeValue(const Value& value)
{
    tsl::Data out(std::begin(kMagic), std::end(kMagic));
    out.push_back(kVersion);
    put(out, value);
    return out;
}

std::optional<Value> decodeValue(const tsl::Data& bytes)
{
    // The size test comes first, so that the header bytes compared after it exist.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 3) != 0 || bytes[3] != kVersion)
        return std::nullopt;
    Reader r(bytes.data() + 4, bytes.data() + bytes.size());
    Value v;
    // A valid value followed by further bytes is refused too.
    if (!r.value(v, 0) || !r.atEnd())
        return std::nullopt;
    return v;
}

} // namespace tsl
