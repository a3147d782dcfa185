#pragma once
// Writes a graph of archivable objects and plain values as one binary
// property list. Each object is written once however often it is referenced,
// so shared references and cycles read back as they were written.
//
// Calls made outside any encode() go to the archive's top level; calls made
// inside an object's encode() go to that object. Keys are free-form.

#include "Archivable.h"
#include "ArchiveFormat.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tsl {

class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    void encodeBool(const std::string& key, bool value);
    void encodeInt32(const std::string& key, std::int32_t value);
    void encodeInt64(const std::string& key, std::int64_t value);
    void encodeFloat(const std::string& key, float value);
    void encodeDouble(const std::string& key, double value);
    void encodeString(const std::string& key, const std::string& value);
    void encodeData(const std::string& key, const tsl::Data& value);
    void encodeBytes(const std::string& key, const void* bytes, std::size_t length);
    // Any plain value, arrays and dictionaries nested; an empty value writes
    // nothing, so the key reads back as absent. Throws ArchiveError for an
    // empty value inside a container or nesting deeper than can be read.
    void encodeValue(const std::string& key, const tsl::Value& value);

    // nullptr writes nothing. Throws ArchiveError when the object's class is
    // not registered, since the archive could not be read back.
    void encodeObject(const std::string& key, const Archivable* object);
    // A reference to the archive's null record: the key is present and
    // decodes as nullptr.
    void encodeNullObject(const std::string& key);
    // nullptr elements read back as nullptr.
    void encodeObjectList(const std::string& key, const std::vector<const Archivable*>& objects);
    // Any range of raw or smart pointers to archivable objects.
    template <class Range> void encodeObjectArray(const std::string& key, const Range& objects)
    {
        std::vector<const Archivable*> list;
        for (const auto& object : objects)
            list.push_back(std::to_address(object));
        encodeObjectList(key, list);
    }

    // Raw blocks in host byte order; readers swap them when the archive's
    // byte-order value says so (KeyedUnarchiver::byteOrderSwapped).
    void encodeFloatBlock(const std::string& key, const float* values, std::size_t count);
    void encodeDoubleBlock(const std::string& key, const double* values, std::size_t count);
    // 1 on a little-endian host, 2 on a big-endian one.
    static std::int32_t hostByteOrder();
    void encodeHostByteOrder(const std::string& key = kHostByteOrderKey);
    // The application's version and build under kVersionKey and kRevisionKey.
    void encodeApplicationVersion();

    // The finished archive. Throws ArchiveError when an object's encode()
    // failed, since the archive would then be incomplete.
    tsl::Data encodedData() const;
    // Written to a temporary file beside path and renamed over it, so a
    // failed write leaves the previous file as it was. Throws ArchiveError.
    void writeToFile(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace tsl
