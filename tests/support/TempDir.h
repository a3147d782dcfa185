#pragma once
// A fresh folder under the system's temporary folder (mode 0755), removed
// with everything in it when the object goes, the rights of folders inside
// restored first so that a test that made one read-only leaves nothing.

#include <string>

namespace tsl::test {

class TempDir {
public:
    // Throws std::runtime_error when no folder can be made.
    explicit TempDir(const std::string& prefix = "tessaline-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace tsl::test
