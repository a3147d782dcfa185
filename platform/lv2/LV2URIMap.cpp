/*
 * Hands out numbers for URIs, each one the text's position in the list plus one, which lets
 * unmap() index directly.
 */
#include "LV2URIMap.h"

namespace tsl {

std::uint32_t LV2URIMap::map(std::string_view uri)
{
    std::lock_guard lock(mutex_);
    if (auto it = ids_.find(uri); it != ids_.end())
        return it->second;
    const std::string& stored = uris_.emplace_back(uri);
    const auto id = std::uint32_t(uris_.size());
    // The key views the stored text, since the caller's may vanish.
    ids_.emplace(stored, id);
    return id;
}

const char* LV2URIMap::unmap(std::uint32_t id) const
{
    std::lock_guard lock(mutex_);
    if (id == 0 || id > uris_.size())
        return nullptr;
    return uris_[id - 1].c_str();
}

} // namespace tsl
