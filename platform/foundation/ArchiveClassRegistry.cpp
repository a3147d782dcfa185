/*
 * Keeps one factory per class name under a mutex, and makes an object by copying its factory out
 * of the table and calling the copy once the mutex is free.
 */
#include "ArchiveClassRegistry.h"

namespace tsl {

ArchiveClassRegistry& ArchiveClassRegistry::shared()
{
    static ArchiveClassRegistry registry;
    return registry;
}

bool ArchiveClassRegistry::registerClass(const std::string& name, Factory factory)
{
    // An empty factory would be stored without complaint and throw std::bad_function_call later,
    // in makeEmptyObject().
    if (name.empty() || !factory)
        return false;
    std::lock_guard lock(mutex_);
    return factories_.emplace(name, std::move(factory)).second;
}

bool ArchiveClassRegistry::isRegistered(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    return factories_.count(name) != 0;
}

std::unique_ptr<Archivable> ArchiveClassRegistry::makeEmptyObject(const std::string& name) const
{
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        const auto it = factories_.find(name);
        if (it == factories_.end())
            return nullptr;
        factory = it->second;
    }
    // Outside the lock: a constructor may itself register or look up classes.
    return factory();
}

} // namespace tsl
