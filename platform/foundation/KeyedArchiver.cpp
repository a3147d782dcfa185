/*
 * Builds the archive in memory as libplist nodes: one dictionary for the top-level keys and a
 * table of object records that refer to one another by index. An encode call turns its argument
 * into a node and stores it in the dictionary of the innermost scope. Referring to a new object
 * runs its encode(), which calls back into the same archiver with that object's record as the
 * scope. encodedData() joins copies of both parts under one root, and writeToFile() saves the
 * result. Objects must stay alive and in place while encoding goes on, since their addresses
 * identify them.
 */
#include "KeyedArchiver.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "BinaryPlistWriter.h"
#include "PlistNode.h"
#include "Version.h"

#include <QSaveFile>
#include <QString>

#include <bit>
#include <unordered_map>

namespace tsl {

using detail::escapedKey;
using detail::PlistPtr;
using detail::validUtf8;

namespace {

// Returns a node tree the caller owns. The outermost value has depth 1, so the 5 in [[5]] has
// depth 3. KeyedUnarchiver counts the same way against the same limit.
PlistPtr toPlist(const Value& value, int depth)
{
    if (depth > kMaxValueDepth)
        throw ArchiveError("a value is nested too deeply to be archived");
    switch (value.type()) {
    case Value::Type::None: throw ArchiveError("an empty value cannot be archived inside an array or dictionary");
    case Value::Type::Bool: return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
    // The cast keeps all 64 bits and the reader casts back, so -1 passes through as 2^64-1.
    case Value::Type::Integer: return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value.toInt())));
    case Value::Type::Real: return PlistPtr(plist_new_real(value.toDouble()));
    case Value::Type::String: return PlistPtr(plist_new_string(validUtf8(*value.string()).c_str()));
    case Value::Type::Data: {
        const Data& d = *value.data();
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(d.data()), d.size()));
    }
    case Value::Type::Array: {
        PlistPtr node(plist_new_array());
        // Appending hands the item to the container, hence release(). If a later item throws, node
        // frees those already added.
        for (const Value& item : *value.array())
            plist_array_append_item(node.get(), toPlist(item, depth + 1).release());
        return node;
    }
    case Value::Type::Dictionary: {
        PlistPtr node(plist_new_dict());
        for (const auto& [k, item] : *value.dictionary())
            plist_dict_set_item(node.get(), validUtf8(k).c_str(), toPlist(item, depth + 1).release());
        return node;
    }
    }
    throw ArchiveError("unknown value type");
}

} // namespace

struct KeyedArchiver::Impl {
    KeyedArchiver* owner = nullptr;
    PlistPtr top {plist_new_dict()};
    // Index 0 is the null object, so that reference 0 means "none".
    std::vector<PlistPtr> records;
    // Object address to index in records, entered before the object's encode() runs.
    std::unordered_map<const Archivable*, std::uint64_t> ids;
    // Borrowed dictionaries being filled, innermost last. The top level stays at the front, so
    // back() has a target.
    std::vector<plist_t> scopes;
    bool incomplete = false;

    // The dictionary takes over the node. The key goes through escapedKey(), as it does when
    // KeyedUnarchiver looks it up.
    void set(const std::string& key, PlistPtr node)
    {
        plist_dict_set_item(scopes.back(), escapedKey(key).c_str(), node.release());
    }

    // Returns the object's index in records, encoding it on first sight. If A refers to B and B
    // back to A in a new archive, A gets 1, B gets 2, and B's reference finds 1 without encoding A
    // again.
    std::uint64_t reference(const Archivable* object)
    {
        if (!object)
            return 0;
        if (const auto it = ids.find(object); it != ids.end())
            return it->second;

        const std::string className = object->archiveClassName();
        if (!ArchiveClassRegistry::shared().isRegistered(className))
            throw ArchiveError("class '" + className + "' is not registered for archiving");
        // The top level counts as one scope, so exactly kMaxObjectDepth objects may be nested.
        if (static_cast<int>(scopes.size()) > kMaxObjectDepth)
            throw ArchiveError("objects are nested too deeply to be archived");

        const std::uint64_t id = records.size();
        // The id and an empty slot must exist before encode() runs: a cycle then ends at the id,
        // and nested objects take later slots.
        ids.emplace(object, id);
        records.emplace_back();
        PlistPtr record(plist_new_dict());
        plist_dict_set_item(record.get(), archive_format::kClassKey, plist_new_string(className.c_str()));
        scopes.push_back(record.get());
        try {
            object->encode(*owner);
        } catch (...) {
            // Restores the outer scope even if the caller swallows the exception. The slot stays
            // empty, so the archive can no longer be finished.
            scopes.pop_back();
            incomplete = true;
            throw;
        }
        scopes.pop_back();
        // Indexed afresh because nested objects may have made the vector reallocate.
        records[id] = std::move(record);
        return id;
    }
};

KeyedArchiver::KeyedArchiver() : d_(std::make_unique<Impl>())
{
    d_->owner = this;
    d_->records.emplace_back(plist_new_string(archive_format::kNullObject));
    d_->scopes.push_back(d_->top.get());
}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeBool(const std::string& key, bool value)
{
    d_->set(key, PlistPtr(plist_new_bool(value ? 1 : 0)));
}

void KeyedArchiver::encodeInt32(const std::string& key, std::int32_t value) { encodeInt64(key, value); }

void KeyedArchiver::encodeInt64(const std::string& key, std::int64_t value)
{
    // Negative values are written as 8-byte integers, which every reader
    // takes as signed.
    d_->set(key, PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value))));
}

// Widening to double is exact, so decodeFloat() narrows back to the same value.
void KeyedArchiver::encodeFloat(const std::string& key, float value) { encodeDouble(key, value); }

void KeyedArchiver::encodeDouble(const std::string& key, double value)
{
    d_->set(key, PlistPtr(plist_new_real(value)));
}

void KeyedArchiver::encodeString(const std::string& key, const std::string& value)
{
    d_->set(key, PlistPtr(plist_new_string(validUtf8(value).c_str())));
}

void KeyedArchiver::encodeData(const std::string& key, const Data& value)
{
    encodeBytes(key, value.data(), value.size());
}

void KeyedArchiver::encodeBytes(const std::string& key, const void* bytes, std::size_t length)
{
    d_->set(key, PlistPtr(plist_new_data(static_cast<const char*>(bytes), length)));
}

void KeyedArchiver::encodeValue(const std::string& key, const Value& value)
{
    if (value.isNone())
        return;
    d_->set(key, toPlist(value, 1));
}

void KeyedArchiver::encodeObject(const std::string& key, const Archivable* object)
{
    if (!object)
        return;
    // The object is encoded first; by the time the key is set, its scope is gone and the reference
    // lands in the caller's dictionary.
    const std::uint64_t id = d_->reference(object);
    d_->set(key, PlistPtr(plist_new_uid(id)));
}

void KeyedArchiver::encodeNullObject(const std::string& key) { d_->set(key, PlistPtr(plist_new_uid(0))); }

void KeyedArchiver::encodeObjectList(const std::string& key, const std::vector<const Archivable*>& objects)
{
    // All objects are encoded before the array is built, so a failing one leaves no partial list
    // under the key. A null element becomes reference 0.
    std::vector<std::uint64_t> ids;
    ids.reserve(objects.size());
    for (const Archivable* object : objects)
        ids.push_back(d_->reference(object));
    PlistPtr node(plist_new_array());
    for (const std::uint64_t id : ids)
        plist_array_append_item(node.get(), plist_new_uid(id));
    d_->set(key, std::move(node));
}

void KeyedArchiver::encodeFloatBlock(const std::string& key, const float* values, std::size_t count)
{
    encodeBytes(key, values, count * sizeof(float));
}

void KeyedArchiver::encodeDoubleBlock(const std::string& key, const double* values, std::size_t count)
{
    encodeBytes(key, values, count * sizeof(double));
}

std::int32_t KeyedArchiver::hostByteOrder() { return std::endian::native == std::endian::little ? 1 : 2; }

void KeyedArchiver::encodeHostByteOrder(const std::string& key) { encodeInt32(key, hostByteOrder()); }

void KeyedArchiver::encodeApplicationVersion()
{
    encodeString(kVersionKey, applicationVersion());
    encodeString(kRevisionKey, applicationBuild());
}

// Works on copies, so it can be called again and encoding can go on afterwards.
Data KeyedArchiver::encodedData() const
{
    if (d_->incomplete)
        throw ArchiveError("the archive is incomplete: an object could not be encoded");

    PlistPtr root(plist_new_dict());
    plist_dict_set_item(root.get(), archive_format::kArchiverKey, plist_new_string(archive_format::kArchiverName));
    plist_dict_set_item(root.get(), archive_format::kVersionKey, plist_new_uint(archive_format::kVersion));
    plist_dict_set_item(root.get(), archive_format::kTopKey, plist_copy(d_->top.get()));
    PlistPtr objects(plist_new_array());
    for (const PlistPtr& record : d_->records) {
        // An empty slot here means the call came from within some object's encode().
        if (!record)
            throw ArchiveError("the archive is incomplete: an object is still being encoded");
        plist_array_append_item(objects.get(), plist_copy(record.get()));
    }
    plist_dict_set_item(root.get(), archive_format::kObjectsKey, objects.release());

    return detail::binaryPlist(root.get());
}

void KeyedArchiver::writeToFile(const std::string& path) const
{
    // Encoded before the file is opened, so an incomplete archive throws without touching the
    // disk.
    const Data bytes = encodedData();
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        throw ArchiveError("cannot write " + path + ": " + file.errorString().toStdString());
    const auto written = file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // A short write skips commit(), and QSaveFile then discards the temporary file.
    if (written != static_cast<qint64>(bytes.size()) || !file.commit())
        throw ArchiveError("cannot write " + path + ": " + file.errorString().toStdString());
}

} // namespace tsl
