#pragma once
// The host's one URI-to-number map (LV2's urid:map and urid:unmap), shared
// by every instance of a world. Numbers start at 1 and never change; unmap
// answers the text for as long as the map lives. Plug-ins may call it from
// any thread (not meant for their audio thread), so it locks.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tsl {

class LV2URIMap {
public:
    std::uint32_t map(std::string_view uri);
    // nullptr for 0 or a number never handed out.
    const char* unmap(std::uint32_t id) const;

private:
    mutable std::mutex mutex_;
    std::deque<std::string> uris_; // index id - 1; a deque keeps the texts in place
    std::unordered_map<std::string_view, std::uint32_t> ids_;
};

} // namespace tsl
