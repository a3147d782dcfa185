#pragma once
// The list of recently used project files, most recent first, kept in the
// user defaults (the desktop has no application-independent list that the
// start window could read back).

#include <string>
#include <vector>

namespace tsl {
class UserDefaults;
}

inline constexpr const char* ZEVORecentProjectsKey = "ZEVORecentProjectsKey";

class ZEVORecentProjects {
public:
    static constexpr std::size_t kMaximumCount = 10;

    explicit ZEVORecentProjects(tsl::UserDefaults& defaults) : defaults_(defaults) {}

    std::vector<std::string> paths() const;
    // Puts the path (made absolute) first, once, and drops the oldest beyond
    // kMaximumCount.
    void add(const std::string& path);

private:
    tsl::UserDefaults& defaults_;
};
