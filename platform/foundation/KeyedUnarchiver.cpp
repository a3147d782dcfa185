/*
 * Reads an archive back by parsing the whole property list first and creating objects only when
 * something refers to them. A decode call looks its key up in the innermost scope, which is the
 * top level or the record of the object being decoded; an absent key gives the fallback or an
 * empty result, and a value of the wrong kind throws ArchiveError. Following a reference creates
 * the object, registers it and runs its decode(), which calls back into the same unarchiver. The
 * unarchiver owns each object until claimAll() hands it to an owner, and frees the unclaimed ones
 * when it is destroyed.
 */
#include "KeyedUnarchiver.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "BinaryPlistCheck.h"
#include "PlistNode.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace tsl {

using detail::escapedKey;
using detail::PlistPtr;

namespace {

// Words for error messages only; no decoding depends on them.
const char* typeName(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: return "boolean";
    case PLIST_UINT: return "integer";
    case PLIST_REAL: return "real number";
    case PLIST_STRING: return "text";
    case PLIST_ARRAY: return "array";
    case PLIST_DICT: return "dictionary";
    case PLIST_DATE: return "date";
    case PLIST_DATA: return "data block";
    case PLIST_UID: return "object reference";
    default: return "unknown value";
    }
}

// Only selects the error message for input that is not a binary property list. The bytes EF BB BF
// 0A 3C skip the three-byte UTF-8 mark and the line feed, then match '<'. Input of nothing but
// white space gives false.
bool startsWithXml(const std::uint8_t* bytes, std::size_t length)
{
    std::size_t i = 0;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        i = 3;
    while (i < length && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < length && bytes[i] == '<';
}

} // namespace

// Holds the parsed tree and the state of each object in it. The plist_t pointers here and in the
// scopes are borrowed from root, so they last only as long as it does.
struct KeyedUnarchiver::Impl {
    // Decoding is set before an object's decode() runs, which lets a cycle find the object instead
    // of creating it again.
    enum class State { NotDecoded, Decoding, Decoded };
    struct Entry {
        State state = State::NotDecoded;
        // Set from creation until claimAll() releases it, so a started entry with no owned pointer
        // has been claimed.
        std::unique_ptr<Archivable> owned;
        // Stays set after the object is claimed, when this entry no longer controls its lifetime.
        Archivable* object = nullptr;
        std::string className;
        // The object that claimed this one; 0 for none or the caller.
        std::size_t owner = 0;
    };
    struct Scope {
        plist_t dict;
        std::string className;
        std::size_t index; // 0 at the top level
    };

    PlistPtr root;
    plist_t objects = nullptr;
    // Parallel to the archive's object table and sized once in the constructor, so references to
    // entries stay valid during nested decoding. Entry 0 stands for the null object and is never
    // decoded.
    std::vector<Entry> entries;
    // Ids in the order the objects were made. An object comes before those that its own decode()
    // causes to be created.
    std::vector<std::size_t> creationOrder;
    // Lets claimAll() get from a pointer it is given back to the entry.
    std::unordered_map<const Archivable*, std::size_t> indexOf;
    std::vector<Scope> scopes;
    // A report beside the decoding, so noting one changes nothing read.
    mutable std::vector<RefusedValue> refused;

    ~Impl()
    {
        // Later objects may refer to earlier ones, so they go first.
        for (auto it = creationOrder.rbegin(); it != creationOrder.rend(); ++it)
            entries[*it].owned.reset();
    }

    // The top-level scope is the one pushed with an empty class name.
    std::string where() const
    {
        const Scope& s = scopes.back();
        return s.className.empty() ? "at the top level" : "in an object of class '" + s.className + "'";
    }

    // Being noreturn, it can end a switch or a check without a return value after it.
    [[noreturn]] void fail(const std::string& key, const std::string& what) const
    {
        throw ArchiveError("archive key '" + key + "' " + where() + ": " + what);
    }

    // Returns a borrowed node, or null when the key is absent. Only the innermost scope is
    // searched, so an object never sees the keys of the one that refers to it.
    plist_t lookup(const std::string& key) const
    {
        return plist_dict_get_item(scopes.back().dict, escapedKey(key).c_str());
    }

    // Copies a node and all it contains into a Value. Dates and object references have no plain
    // form and fail. The key serves only for error messages and stays that of the outermost value.
    Value toValue(plist_t node, const std::string& key, int depth = 1) const
    {
        if (depth > kMaxValueDepth)
            fail(key, "a value is nested too deeply");
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Undoes the archiver's cast to unsigned: 2^64-1 becomes -1 again.
            return Value(static_cast<long long>(u));
        }
        case PLIST_REAL: {
            double r = 0;
            plist_get_real_val(node, &r);
            return Value(r);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            // Built with an explicit length, and empty when libplist returns no pointer.
            return Value(std::string(s ? s : "", s ? length : 0));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            const auto* b = reinterpret_cast<const std::uint8_t*>(p);
            return Value(Data(b, b + (p ? length : 0)));
        }
        case PLIST_ARRAY: {
            Array out;
            const std::uint32_t n = plist_array_get_size(node);
            out.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i)
                out.push_back(toValue(plist_array_get_item(node, i), key, depth + 1));
            return Value(std::move(out));
        }
        case PLIST_DICT: {
            Dictionary out;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char* k = nullptr;
                plist_t item = nullptr;
                // libplist allocates the key and the iterator, and both must be freed here; the
                // item still belongs to the dictionary. A null item marks the end.
                plist_dict_next_item(node, iter, &k, &item);
                if (!item) {
                    std::free(k);
                    break;
                }
                // Keys inside a value are taken as they stand, because the archiver does not pass
                // them through escapedKey() either.
                std::string name = k ? k : "";
                std::free(k);
                try {
                    out[name] = toValue(item, key, depth + 1);
                } catch (...) {
                    // A nested value may throw, and the iterator is a raw allocation that nothing
                    // else would free.
                    std::free(iter);
                    throw;
                }
            }
            std::free(iter);
            return Value(std::move(out));
        }
        default: fail(key, std::string("holds a ") + typeName(node) + " where a plain value was expected");
        }
    }

    // Refuses integer nodes, so callers handle those first; sending them through double would lose
    // digits beyond 2^53.
    double number(plist_t node, const std::string& key) const
    {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN:
        case PLIST_REAL: return toValue(node, key).toDouble();
        default: fail(key, std::string("holds a ") + typeName(node) + ", not a number");
        }
    }

    // Integer nodes keep all 64 bits. Reals are accepted too and cut toward zero, so 2.9 gives 2
    // and -2.9 gives -2, while NaN and infinities fail.
    std::int64_t integer(plist_t node, const std::string& key) const
    {
        if (plist_get_node_type(node) == PLIST_UINT) {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return static_cast<std::int64_t>(u);
        }
        const double d = number(node, key);
        // 2^63 is exact as a double; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            fail(key, "the number does not fit in an integer");
        return static_cast<std::int64_t>(d);
    }

    // Returns a borrowed pointer into the tree. A null pointer always comes with length 0, so
    // callers may form p + length without a check of their own.
    const char* dataBytes(plist_t node, const std::string& key, std::uint64_t& length) const
    {
        if (plist_get_node_type(node) != PLIST_DATA)
            fail(key, std::string("holds a ") + typeName(node) + ", not a data block");
        const char* p = plist_get_data_ptr(node, &length);
        if (!p)
            length = 0;
        return p;
    }

    // Turns a reference into an object, creating and decoding it on first use. If object 1 refers
    // to 2 and 2 back to 1, the inner request for 1 returns a pointer to an object whose decode()
    // has not finished. A decode() may therefore store such a pointer but must not count on the
    // contents behind it.
    Archivable* resolve(std::uint64_t id, const std::string& key, KeyedUnarchiver& unarchiver)
    {
        if (id == 0)
            return nullptr;
        if (id >= entries.size())
            fail(key, "refers to object #" + std::to_string(id) + ", which the archive does not hold");
        Entry& entry = entries[id];
        if (entry.state != State::NotDecoded)
            return entry.object; // a shared reference, or a cycle back to an object being decoded

        // The record is checked before anything is created, so a damaged one leaves its entry
        // untouched.
        plist_t record = plist_array_get_item(objects, static_cast<std::uint32_t>(id));
        plist_t classNode = record && plist_get_node_type(record) == PLIST_DICT
            ? plist_dict_get_item(record, archive_format::kClassKey)
            : nullptr;
        if (!classNode || plist_get_node_type(classNode) != PLIST_STRING)
            fail(key, "refers to object #" + std::to_string(id) + ", which is damaged");
        const std::string className = toValue(classNode, key).toString();
        // The same comparison as in the archiver, with the top level counted as one scope.
        if (static_cast<int>(scopes.size()) > kMaxObjectDepth)
            fail(key, "objects are nested too deeply");

        std::unique_ptr<Archivable> object = ArchiveClassRegistry::shared().makeEmptyObject(className);
        if (!object)
            throw ArchiveError("the archive holds an object of unknown class '" + className + "'");

        // The entry must be complete before decode() runs: cycles look up the object and its
        // state, and claimAll() needs its index. Ownership is stored here too, so an exception
        // leaves the object for the destructor to free.
        entry.object = object.get();
        entry.owned = std::move(object);
        entry.className = className;
        entry.state = State::Decoding;
        // A freed object's address may come again: the newest holds it.
        indexOf[entry.object] = id;
        creationOrder.push_back(id);

        scopes.push_back({record, className, static_cast<std::size_t>(id)});
        try {
            entry.object->decode(unarchiver);
        } catch (...) {
            // Without this, later lookups would read from the failed object's record.
            scopes.pop_back();
            throw;
        }
        scopes.pop_back();
        entries[id].state = State::Decoded;
        return entries[id].object;
    }

    // An object decoded and claimed by an owner, who may have freed it.
    void refuseClaimed(std::uint64_t id, const std::string& key) const
    {
        // Null has no owner to conflict with, and resolve() reports an id out of range with its
        // own message.
        if (id == 0 || id >= entries.size())
            return;
        const Entry& entry = entries[id];
        if (entry.state != State::NotDecoded && !entry.owned)
            fail(key, "an object of class '" + entry.className + "' has more than one owner");
    }

    // Object references have their own node type, so a plain integer is never taken for one.
    std::uint64_t referenceId(plist_t node, const std::string& key) const
    {
        if (plist_get_node_type(node) != PLIST_UID)
            fail(key, std::string("holds a ") + typeName(node) + ", not an object");
        std::uint64_t id = 0;
        plist_get_uid_val(node, &id);
        return id;
    }
};

KeyedUnarchiver::KeyedUnarchiver(const Data& bytes) : KeyedUnarchiver(bytes.data(), bytes.size()) {}

// Checks run from cheap to costly, and each relies on the ones before it. The input is needed only
// during construction, since the parsed tree is what is kept.
KeyedUnarchiver::KeyedUnarchiver(const void* data, std::size_t length) : d_(std::make_unique<Impl>())
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || length == 0)
        throw ArchiveError("the archive is empty");
    // plist_from_bin() takes a 32-bit length, so a larger size would be cut by the cast below.
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw ArchiveError("the archive is too large");
    if (length < 6 || std::memcmp(bytes, "bplist", 6) != 0) {
        if (startsWithXml(bytes, length))
            throw ArchiveError("not an archive of this application: an XML document or property list");
        throw ArchiveError("not an archive of this application: not a binary property list");
    }
    // Must come before the parse, so that input it refuses never reaches plist_from_bin().
    detail::checkBinaryPlist(bytes, length);

    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(length), &root);
    // Ownership is taken at once, so the tree is freed if a later check throws.
    d_->root.reset(root);
    if (!root)
        throw ArchiveError("damaged archive: the property list cannot be read");

    const auto notOurs = [] { return ArchiveError("not an archive of this application"); };
    if (plist_get_node_type(root) != PLIST_DICT)
        throw notOurs();
    plist_t archiver = plist_dict_get_item(root, archive_format::kArchiverKey);
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING
        || plist_string_val_compare(archiver, archive_format::kArchiverName) != 0)
        throw notOurs();

    plist_t version = plist_dict_get_item(root, archive_format::kVersionKey);
    // Stays 0 when the version is absent or not an integer, so both cases fail the same test as a
    // stored 0. Versions from 1 to kVersion are accepted.
    std::uint64_t formatVersion = 0;
    if (version && plist_get_node_type(version) == PLIST_UINT)
        plist_get_uint_val(version, &formatVersion);
    if (formatVersion == 0)
        throw ArchiveError("damaged archive: no format version");
    if (formatVersion > static_cast<std::uint64_t>(archive_format::kVersion))
        throw ArchiveError("the archive was written by a newer version of the application (format "
                           + std::to_string(formatVersion) + ")");

    plist_t top = plist_dict_get_item(root, archive_format::kTopKey);
    plist_t objects = plist_dict_get_item(root, archive_format::kObjectsKey);
    if (!top || plist_get_node_type(top) != PLIST_DICT || !objects || plist_get_node_type(objects) != PLIST_ARRAY)
        throw ArchiveError("damaged archive: the top level or the object table is missing");
    d_->objects = objects;
    d_->entries.resize(plist_array_get_size(objects));
    // Opens the top-level scope, which stays at the bottom of the stack. Lookups depend on it.
    d_->scopes.push_back({top, {}, 0});
}

KeyedUnarchiver KeyedUnarchiver::fromFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ArchiveError("cannot read " + path + ": " + file.errorString().toStdString());
    // Tested before readAll(), so an oversized file is not loaded just to be refused.
    if (file.size() > static_cast<qint64>(std::numeric_limits<std::uint32_t>::max()))
        throw ArchiveError(path + " is too large to be an archive");
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own; a read error shows only here.
    if (file.error() != QFileDevice::NoError)
        throw ArchiveError("cannot read " + path + ": " + file.errorString().toStdString());
    return KeyedUnarchiver(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The state lives behind d_, so pointers to decoded objects survive a move. Assigning over an
// unarchiver destroys its old state, along with the objects nobody claimed.
KeyedUnarchiver::KeyedUnarchiver(KeyedUnarchiver&&) noexcept = default;
KeyedUnarchiver& KeyedUnarchiver::operator=(KeyedUnarchiver&&) noexcept = default;
KeyedUnarchiver::~KeyedUnarchiver() = default;

// Also true for a reference to the null object, which objectForKey() alone cannot tell from an
// absent key.
bool KeyedUnarchiver::containsKey(const std::string& key) const { return d_->lookup(key) != nullptr; }

bool KeyedUnarchiver::decodeBool(const std::string& key, bool fallback) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return fallback;
    // Integers need their own branch because number() refuses them. Any nonzero number counts as
    // true, and text fails.
    if (plist_get_node_type(node) == PLIST_UINT)
        return d_->integer(node, key) != 0;
    return d_->number(node, key) != 0.0;
}

std::int32_t KeyedUnarchiver::decodeInt32(const std::string& key, std::int32_t fallback) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return fallback;
    // Read at full width first, so 2147483648 is reported as an error instead of wrapping to a
    // negative number.
    const std::int64_t v = d_->integer(node, key);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        d_->fail(key, "the number " + std::to_string(v) + " does not fit in 32 bits");
    return static_cast<std::int32_t>(v);
}

std::int64_t KeyedUnarchiver::decodeInt64(const std::string& key, std::int64_t fallback) const
{
    plist_t node = d_->lookup(key);
    return node ? d_->integer(node, key) : fallback;
}

float KeyedUnarchiver::decodeFloat(const std::string& key, float fallback) const
{
    return static_cast<float>(decodeDouble(key, fallback));
}

double KeyedUnarchiver::decodeDouble(const std::string& key, double fallback) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return fallback;
    // Integers beyond 2^53 may be rounded: 2^53+1 comes back as 2^53.
    if (plist_get_node_type(node) == PLIST_UINT)
        return static_cast<double>(d_->integer(node, key));
    return d_->number(node, key);
}

std::string KeyedUnarchiver::decodeString(const std::string& key, const std::string& fallback) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return fallback;
    // Checked here because toValue() accepts any plain kind and would not object to a number.
    if (plist_get_node_type(node) != PLIST_STRING)
        d_->fail(key, std::string("holds a ") + typeName(node) + ", not a text");
    return d_->toValue(node, key).toString();
}

Data KeyedUnarchiver::decodeData(const std::string& key, const Data& fallback) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return fallback;
    std::uint64_t length = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(d_->dataBytes(node, key, length));
    return Data(p, p + length);
}

Array KeyedUnarchiver::decodeArray(const std::string& key, const Array& fallback) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return fallback;
    if (plist_get_node_type(node) != PLIST_ARRAY)
        d_->fail(key, std::string("holds a ") + typeName(node) + ", not an array");
    // The type check above ensures that the value holds an array, which is then moved out of the
    // temporary instead of copied.
    return std::move(*d_->toValue(node, key).array());
}

Dictionary KeyedUnarchiver::decodeDictionary(const std::string& key, const Dictionary& fallback) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return fallback;
    if (plist_get_node_type(node) != PLIST_DICT)
        d_->fail(key, std::string("holds a ") + typeName(node) + ", not a dictionary");
    return std::move(*d_->toValue(node, key).dictionary());
}

// An absent key gives an empty value, which matches encodeValue() writing nothing for one.
Value KeyedUnarchiver::decodeValue(const std::string& key) const
{
    plist_t node = d_->lookup(key);
    return node ? d_->toValue(node, key) : Value();
}

// An absent key counts as 0. Both 0 and 1 give false and 2 gives true; the unsigned comparison
// makes negative numbers true as well.
bool KeyedUnarchiver::byteOrderSwapped(const std::string& byteOrderKey) const
{
    return static_cast<std::uint64_t>(decodeInt64(byteOrderKey, 0)) > 1;
}

// An absent key and an empty block both give an empty vector. A block of 12 bytes gives three
// values, and one of 10 bytes fails.
std::vector<float> KeyedUnarchiver::decodeFloatBlock(const std::string& key, bool swapBytes) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return {};
    std::uint64_t length = 0;
    const char* p = d_->dataBytes(node, key, length);
    if (length % sizeof(float) != 0)
        d_->fail(key, "holds " + std::to_string(length) + " bytes, not a whole number of 32-bit values");
    std::vector<float> out(length / sizeof(float));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Copied through an integer because the block may not be aligned for float, and so that
        // swapped bytes are never handled as a float. With swapBytes, 0x0000803F becomes
        // 0x3F800000, which is 1.0.
        std::uint32_t word;
        std::memcpy(&word, p + i * sizeof word, sizeof word);
        if (swapBytes)
            word = __builtin_bswap32(word);
        std::memcpy(&out[i], &word, sizeof word);
    }
    return out;
}

// Works like decodeFloatBlock() with 8-byte words, so 16 bytes give two values and 12 bytes fail.
std::vector<double> KeyedUnarchiver::decodeDoubleBlock(const std::string& key, bool swapBytes) const
{
    plist_t node = d_->lookup(key);
    if (!node)
        return {};
    std::uint64_t length = 0;
    const char* p = d_->dataBytes(node, key, length);
    if (length % sizeof(double) != 0)
        d_->fail(key, "holds " + std::to_string(length) + " bytes, not a whole number of 64-bit values");
    std::vector<double> out(length / sizeof(double));
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint64_t word;
        std::memcpy(&word, p + i * sizeof word, sizeof word);
        if (swapBytes)
            word = __builtin_bswap64(word);
        std::memcpy(&out[i], &word, sizeof word);
    }
    return out;
}

// With forOwner the object is only checked; ownership passes in claimAll().
Archivable* KeyedUnarchiver::objectForKey(const std::string& key, bool forOwner)
{
    plist_t node = d_->lookup(key);
    if (!node)
        return nullptr;
    const std::uint64_t id = d_->referenceId(node, key);
    // Must precede resolve(), which would hand out the stored pointer even if an earlier owner had
    // already freed the object.
    if (forOwner)
        d_->refuseClaimed(id, key);
    return d_->resolve(id, key, *this);
}

std::vector<Archivable*> KeyedUnarchiver::objectsForKey(const std::string& key, bool forOwner)
{
    plist_t node = d_->lookup(key);
    if (!node)
        return {};
    if (plist_get_node_type(node) != PLIST_ARRAY)
        d_->fail(key, std::string("holds a ") + typeName(node) + ", not an array of objects");
    // The array stays alive while its objects decode: records are never
    // changed after parsing.
    const std::uint32_t n = plist_array_get_size(node);
    // Every reference is read and checked before the first object is decoded, so a bad element
    // fails without creating any of them.
    std::vector<std::uint64_t> ids;
    ids.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        ids.push_back(d_->referenceId(plist_array_get_item(node, i), key));
        if (forOwner)
            d_->refuseClaimed(ids.back(), key);
    }
    std::vector<Archivable*> out;
    out.reserve(n);
    // Null references stay in the result as nullptr, so positions match the archived list.
    for (const std::uint64_t id : ids)
        out.push_back(d_->resolve(id, key, *this));
    return out;
}

// Passes ownership of objects from this unarchiver to the claimer. Nothing here frees them
// afterwards, so the caller must take charge of the pointers at once. Suppose 2, while decoding,
// refers to 1, and 1 claims 2: the owner of 2 is now 1. If 2 then claims 1, the walk goes from 2
// to 1, meets the object being claimed and fails.
void KeyedUnarchiver::claimAll(const std::vector<Archivable*>& objects, const std::string& key)
{
    // The claimer is the object being decoded, or the caller at the top.
    const std::size_t claimer = d_->scopes.back().index;
    std::vector<std::size_t> ids;
    for (Archivable* object : objects) {
        if (!object)
            continue;
        const std::size_t id = d_->indexOf.at(object);
        Impl::Entry& entry = d_->entries[id];
        bool repeated = false;
        // Nothing is released until the second loop, so an object listed twice still looks
        // unclaimed and has to be caught by its id.
        for (const std::size_t seen : ids)
            repeated = repeated || seen == id;
        if (!entry.owned || repeated)
            d_->fail(key, "an object of class '" + entry.className + "' has more than one owner");
        // An object may be claimed while it is still being decoded (a device
        // claims the channel that referred to it), but never by itself or by
        // anything it owns: that ownership cycle would never be freed.
        for (std::size_t p = claimer; p != 0; p = d_->entries[p].owner)
            if (p == id)
                d_->fail(key, "an object of class '" + entry.className + "' would own itself");
        ids.push_back(id);
    }
    // Reached only when every object has passed, so a failure above leaves all of them with the
    // unarchiver.
    for (const std::size_t id : ids) {
        d_->entries[id].owned.release();
        d_->entries[id].owner = claimer;
    }
}

void KeyedUnarchiver::throwWrongKind(const Archivable& object, const std::string& key) const
{
    d_->fail(key, "holds an object of class '" + object.archiveClassName() + "', which is not of the expected kind");
}

// Records a key and class name pair once, so the same key refused in a hundred objects of one
// class gives a single entry. Decoding carries on as before.
void KeyedUnarchiver::noteRefusedValue(const std::string& key) const
{
    RefusedValue value {key, d_->scopes.empty() ? std::string() : d_->scopes.back().className};
    if (std::find(d_->refused.begin(), d_->refused.end(), value) == d_->refused.end())
        d_->refused.push_back(std::move(value));
}

const std::vector<KeyedUnarchiver::RefusedValue>& KeyedUnarchiver::refusedValues() const { return d_->refused; }

} // namespace tsl
