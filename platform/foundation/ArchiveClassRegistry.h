#pragma once
// Process-wide table from archived class names to factories of empty
// objects. Plug-ins register their classes from static initialisers, so the
// registry is built on first use and every call takes its lock.

#include "Archivable.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace tsl {

class ArchiveClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Archivable>()>;

    static ArchiveClassRegistry& shared();

    // The first registration of a name wins; a second one answers false.
    bool registerClass(const std::string& name, Factory factory);
    bool isRegistered(const std::string& name) const;
    // nullptr for a name nobody registered.
    std::unique_ptr<Archivable> makeEmptyObject(const std::string& name) const;

private:
    ArchiveClassRegistry() = default;
    mutable std::mutex mutex_;
    std::map<std::string, Factory> factories_;
};

// static const tsl::ArchiveClassRegistration<MyClass> registration("MyClass");
template <class T> class ArchiveClassRegistration {
public:
    explicit ArchiveClassRegistration(const std::string& name)
    {
        ArchiveClassRegistry::shared().registerClass(name, []() -> std::unique_ptr<Archivable> {
            if constexpr (std::is_constructible_v<T, DecodeTag>)
                return std::make_unique<T>(decodeTag);
            else
                return std::make_unique<T>();
        });
    }
};

} // namespace tsl
