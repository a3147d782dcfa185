#pragma once
// User defaults in a settings (INI) file. Each top-level key is one entry
// whose value is the key's whole value tree in our own binary form, so types
// and arbitrary dictionary keys survive exactly; the entry names are
// percent-encoded, because the settings layer gives "/" a meaning of its own.

#include "DefaultsStorage.h"

#include <string>

namespace tsl {

class SettingsFileStorage : public DefaultsStorage {
public:
    explicit SettingsFileStorage(std::string path);

    // The user's settings file: <config dir>/Tessaline/Tessaline.conf.
    static std::string defaultPath();

    const std::string& path() const { return path_; }

    bool load(tsl::Dictionary& values, std::string& error) override;
    // A file that could not be read is kept beside the new one, with
    // ".corrupt" appended to its name, when it is first written again.
    bool save(const tsl::Dictionary& values, std::string& error) override;

private:
    std::string path_;
    bool unreadable_ = false;
};

} // namespace tsl
