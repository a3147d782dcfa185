/*
 * Copies the whole dictionary each way; load replaces the caller's values, and both always report
 * success.
 */
#include "DefaultsStorage.h"

namespace tsl {

bool MemoryDefaultsStorage::load(tsl::Dictionary& values, std::string&)
{
    values = stored_;
    return true;
}

bool MemoryDefaultsStorage::save(const tsl::Dictionary& values, std::string&)
{
    stored_ = values;
    ++saveCount_;
    return true;
}

} // namespace tsl
