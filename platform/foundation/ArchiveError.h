#pragma once
// Raised by the keyed archiver and unarchiver for anything that cannot be
// written or read: a damaged or foreign file, an unknown class, a key of the
// wrong type. Callers catch it where they load or save.

#include <stdexcept>
#include <string>

namespace tsl {

class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace tsl
