#pragma once
// The user's preferences: values the user (or the program on the user's
// behalf) has set, over a layer of registered defaults. A key reads the
// user's value when there is one, else the registered one, else none.
// Thread-safe; not for the real-time audio thread.

#include "DefaultsStorage.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tsl {

class UserDefaults {
public:
    // Reads the user's values from `storage` at once. A store that cannot be
    // read is reported on stderr and the registered values serve; the store
    // is not written again until a value is changed.
    explicit UserDefaults(std::unique_ptr<DefaultsStorage> storage);
    // Writes unsaved changes.
    ~UserDefaults();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process's defaults, over the user's settings file
    // (SettingsFileStorage::defaultPath()), opened on first use.
    static UserDefaults& standard();

    // Makes standard() start afresh over `storage`: the user's values are
    // read from it and every registration is forgotten. Unsaved changes of
    // the previous store are dropped. Called before the first standard(),
    // the user's settings file is never opened.
    static void useStorageForTesting(std::unique_ptr<DefaultsStorage> storage);

    // Adds or replaces registered values; they are never written to storage.
    void registerDefaults(const tsl::Dictionary& defaults);

    tsl::Value objectForKey(const std::string& key) const;

    // Typed readers: an absent value or one of an unrelated type reads as
    // 0 / false / empty. Numbers convert among themselves; a string reads
    // as a number or boolean by its leading text, so a registered "YES"
    // reads true and "12.5" reads 12.5.
    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::string stringForKey(const std::string& key) const;
    tsl::Data dataForKey(const std::string& key) const;
    tsl::Array arrayForKey(const std::string& key) const;
    tsl::Dictionary dictionaryForKey(const std::string& key) const;

    // Sets the user's value; a none value removes it, as removeObjectForKey.
    void setObject(const tsl::Value& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    // Removes the user's value, so the registered one reads again.
    void removeObjectForKey(const std::string& key);

    // Writes the user's values when any changed since the last write.
    // Answers false (and reports on stderr) when the store could not be
    // written; the changes stay pending.
    bool synchronize();

private:
    void resetStorage(std::unique_ptr<DefaultsStorage> storage);
    void loadLocked();
    bool synchronizeLocked();
    const tsl::Value* findLocked(const std::string& key) const;

    mutable std::mutex mutex_;
    std::unique_ptr<DefaultsStorage> storage_;
    tsl::Dictionary user_;
    tsl::Dictionary registered_;
    bool dirty_ = false;
};

} // namespace tsl
