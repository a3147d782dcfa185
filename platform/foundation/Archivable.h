#pragma once
// An object that can be written into a keyed archive and read back.
//
// Reading is two-phase: the class registry makes an empty object (through a
// constructor taking DecodeTag when the class has one, so that nothing a new
// object would consume, such as identifiers, is used up), the unarchiver
// enters it in its table, and only then runs decode(). An object that refers
// back to one still being decoded (a channel naming its device) therefore
// gets the same, already existing object.

#include <string>

namespace tsl {

class KeyedArchiver;
class KeyedUnarchiver;

struct DecodeTag {
    explicit DecodeTag() = default;
};
inline constexpr DecodeTag decodeTag {};

class Archivable {
public:
    virtual ~Archivable() = default;

    // The name the class is registered under (ArchiveClassRegistry).
    virtual std::string archiveClassName() const = 0;
    virtual void encode(KeyedArchiver& archiver) const = 0;
    virtual void decode(KeyedUnarchiver& unarchiver) = 0;
};

} // namespace tsl
