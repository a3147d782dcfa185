#pragma once
// Reads an archive written by KeyedArchiver. The constructor checks the
// whole file; every fault, then and later, is an ArchiveError with a message
// that names the key and the class concerned. Nothing is ever read beyond
// the file, however damaged it is.
//
// Calls made outside any decode() read the archive's top level; calls made
// inside an object's decode() read that object.
//
// Ownership of decoded objects: the unarchiver owns every object it makes
// until one owner claims it with decodeOwnedObject() or
// decodeOwnedObjectArray(); an object can be claimed once. decodeObject()
// and decodeObjectArray() give plain, non-owning pointers (back references
// such as an element's container). Objects nobody claimed are destroyed with
// the unarchiver, so claim the roots of the graph before it goes away, and
// after an ArchiveError discard everything decoded from it.

#include "Archivable.h"
#include "ArchiveFormat.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tsl {

class KeyedUnarchiver {
public:
    explicit KeyedUnarchiver(const tsl::Data& bytes);
    KeyedUnarchiver(const void* bytes, std::size_t length);
    static KeyedUnarchiver fromFile(const std::string& path);
    KeyedUnarchiver(KeyedUnarchiver&&) noexcept;
    KeyedUnarchiver& operator=(KeyedUnarchiver&&) noexcept;
    ~KeyedUnarchiver();

    bool containsKey(const std::string& key) const;

    // An absent key gives the fallback; a key of another type throws.
    // Numbers convert among themselves; integers out of range throw.
    bool decodeBool(const std::string& key, bool fallback = false) const;
    std::int32_t decodeInt32(const std::string& key, std::int32_t fallback = 0) const;
    std::int64_t decodeInt64(const std::string& key, std::int64_t fallback = 0) const;
    float decodeFloat(const std::string& key, float fallback = 0.0f) const;
    double decodeDouble(const std::string& key, double fallback = 0.0) const;
    std::string decodeString(const std::string& key, const std::string& fallback = {}) const;
    tsl::Data decodeData(const std::string& key, const tsl::Data& fallback = {}) const;
    tsl::Array decodeArray(const std::string& key, const tsl::Array& fallback = {}) const;
    tsl::Dictionary decodeDictionary(const std::string& key, const tsl::Dictionary& fallback = {}) const;
    // Any plain value; an empty value when absent.
    tsl::Value decodeValue(const std::string& key) const;

    // nullptr when absent; throws when the object is not a T.
    template <class T> T* decodeObject(const std::string& key) { return checkedCast<T>(objectForKey(key), key); }
    template <class T> std::unique_ptr<T> decodeOwnedObject(const std::string& key)
    {
        static_assert(std::has_virtual_destructor_v<T>);
        T* object = checkedCast<T>(objectForKey(key, true), key);
        claimAll({dynamic_cast<Archivable*>(object)}, key);
        return std::unique_ptr<T>(object);
    }
    // An absent key gives an empty list; nullptr elements stay nullptr.
    template <class T> std::vector<T*> decodeObjectArray(const std::string& key)
    {
        std::vector<T*> out;
        for (Archivable* object : objectsForKey(key))
            out.push_back(checkedCast<T>(object, key));
        return out;
    }
    template <class T> std::vector<std::unique_ptr<T>> decodeOwnedObjectArray(const std::string& key)
    {
        static_assert(std::has_virtual_destructor_v<T>);
        std::vector<T*> objects;
        for (Archivable* object : objectsForKey(key, true))
            objects.push_back(checkedCast<T>(object, key));
        std::vector<Archivable*> all;
        for (T* object : objects)
            all.push_back(dynamic_cast<Archivable*>(object));
        claimAll(all, key);
        std::vector<std::unique_ptr<T>> out;
        out.reserve(objects.size());
        for (T* object : objects)
            out.emplace_back(object);
        return out;
    }

    // Whether raw blocks were written with the other byte order: the stored
    // byte-order value, compared unsigned, is greater than 1. An absent value
    // means no swap.
    bool byteOrderSwapped(const std::string& byteOrderKey = kHostByteOrderKey) const;
    // Raw blocks of 32-bit and 64-bit values, byte-swapped per value when
    // asked; empty when absent. A length that is not a whole number of
    // values throws.
    std::vector<float> decodeFloatBlock(const std::string& key, bool swapBytes) const;
    std::vector<double> decodeDoubleBlock(const std::string& key, bool swapBytes) const;

    // A stored value its owner refused (out of range, not finite), so the
    // owner kept its default: the key and the class being decoded (empty at
    // the top level). Each key of each class is kept once, in the order met,
    // for the report of an open.
    struct RefusedValue {
        std::string key;
        std::string owner;
        bool operator==(const RefusedValue&) const = default;
    };
    void noteRefusedValue(const std::string& key) const;
    const std::vector<RefusedValue>& refusedValues() const;

private:
    // forOwner: an object claimed already throws before it is touched, as
    // its owner may have freed it.
    Archivable* objectForKey(const std::string& key, bool forOwner = false);
    std::vector<Archivable*> objectsForKey(const std::string& key, bool forOwner = false);
    // All or nothing: throws, claiming none, when one is owned already.
    void claimAll(const std::vector<Archivable*>& objects, const std::string& key);
    [[noreturn]] void throwWrongKind(const Archivable& object, const std::string& key) const;

    template <class T> T* checkedCast(Archivable* object, const std::string& key) const
    {
        if (!object)
            return nullptr;
        T* cast = dynamic_cast<T*>(object);
        if (!cast)
            throwWrongKind(*object, key);
        return cast;
    }

    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace tsl
