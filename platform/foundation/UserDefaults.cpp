/*
 * Keeps preferences in two maps, the user's values over the registered ones, and guards both with
 * one mutex per object. The typed readers fetch a copy through objectForKey and convert it after
 * the lock is released; the typed setters go through setObject, which marks the object dirty only
 * on a real change. The user map reaches the storage only through synchronizeLocked, called from
 * synchronize and from the destructor. One process-wide instance is created on demand and is also
 * flushed when the Qt application object goes away. Functions whose names end in Locked expect the
 * caller to hold the object's mutex.
 */
#include "UserDefaults.h"

#include "SettingsFileStorage.h"

#include <QCoreApplication>

#include <cctype>
#include <charconv>
#include <cstdio>

namespace tsl {

namespace {

// Guards the pointer below, not the values inside the object. Where both locks are needed, this
// one is taken first and the object's own mutex second; taking them the other way round could
// deadlock.
std::mutex gStandardMutex;
std::unique_ptr<UserDefaults> gStandard;

// Settings go to disk while the application object still exists: written
// later, from static teardown, the settings file layer is already gone.
void flushStandardDefaults()
{
    std::lock_guard lock(gStandardMutex);
    if (gStandard)
        gStandard->synchronize();
}

void report(const std::string& what) { std::fprintf(stderr, "Tessaline: user defaults: %s\n", what.c_str()); }

const char* skipSpace(const std::string& s)
{
    const char* p = s.c_str();
    // The cast matters: isspace is undefined for a negative char, which bytes above 127 can be.
    // The loop also ends at the terminating null, so an empty or blank string yields a pointer to
    // that null.
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Strings read as numbers by their leading text, as a settings text field
// stores them: "YES", "true", "1" are true; "12abc" is 12.
bool stringToBool(const std::string& s)
{
    const char* p = skipSpace(s);
    if (*p == 'Y' || *p == 'y' || *p == 'T' || *p == 't')
        return true;
    if (*p == '+' || *p == '-')
        ++p;
    // After an optional sign and leading zeros, a digit from 1 to 9 decides. "007" and "-1" are
    // true; "0", "0.5" and the empty string are false.
    while (*p == '0')
        ++p;
    return *p >= '1' && *p <= '9';
}

double stringToDouble(const std::string& s)
{
    const char* p = skipSpace(s);
    // from_chars does not accept a leading plus sign, so it is stepped over here. A minus sign is
    // left for from_chars to read.
    if (*p == '+')
        ++p;
    double d = 0.0;
    const char* end = s.c_str() + s.size();
    // Parsing does not depend on the locale, so the decimal separator is always a point. Text
    // after the number is ignored; no number at all, or one out of range, reads as 0.
    if (std::from_chars(p, end, d).ec != std::errc())
        return 0.0;
    return d;
}

std::int64_t stringToInteger(const std::string& s)
{
    const char* p = skipSpace(s);
    if (*p == '+')
        ++p;
    std::int64_t i = 0;
    const char* end = s.c_str() + s.size();
    // Stops at the first character that is not a digit, so "12.9" reads 12. A number beyond 64
    // bits gives 0, not the nearest limit.
    if (std::from_chars(p, end, i).ec != std::errc())
        return 0;
    return i;
}

} // namespace

UserDefaults::UserDefaults(std::unique_ptr<DefaultsStorage> storage) : storage_(std::move(storage))
{
    std::lock_guard lock(mutex_);
    loadLocked();
}

UserDefaults::~UserDefaults()
{
    std::lock_guard lock(mutex_);
    // A failed write here is reported but cannot be retried, as the values go away with the
    // object. Callers that need to know the outcome call synchronize first.
    synchronizeLocked();
}

UserDefaults& UserDefaults::standard()
{
    std::lock_guard lock(gStandardMutex);
    if (!gStandard) {
        gStandard =
            std::make_unique<UserDefaults>(std::make_unique<SettingsFileStorage>(SettingsFileStorage::defaultPath()));
        // Registered once, together with the creation of the instance. Qt runs the routine when
        // the application object is destroyed.
        qAddPostRoutine(&flushStandardDefaults);
    }
    return *gStandard;
}

void UserDefaults::useStorageForTesting(std::unique_ptr<DefaultsStorage> storage)
{
    std::lock_guard lock(gStandardMutex);
    // An existing object is kept and only its contents are replaced, so references already handed
    // out by standard() stay valid.
    if (!gStandard)
        gStandard = std::make_unique<UserDefaults>(std::move(storage));
    else
        gStandard->resetStorage(std::move(storage));
}

void UserDefaults::resetStorage(std::unique_ptr<DefaultsStorage> storage)
{
    std::lock_guard lock(mutex_);
    storage_ = std::move(storage);
    registered_.clear();
    // Cleared so that changes meant for the previous store are not written into the new one.
    dirty_ = false;
    loadLocked();
}

void UserDefaults::loadLocked()
{
    user_.clear();
    std::string error;
    // A failure only leads to a report: whatever load has put into user_ by then is kept, and
    // dirty_ is not set.
    if (!storage_->load(user_, error))
        report(error + "; using the default values where no setting could be read");
}

void UserDefaults::registerDefaults(const tsl::Dictionary& defaults)
{
    std::lock_guard lock(mutex_);
    // A later registration of the same key wins, and keys not in this call keep their earlier
    // value. The user's values and dirty_ are not touched.
    for (const auto& [key, value] : defaults)
        registered_[key] = value;
}

// The pointer leads into one of the maps, so it is good only while mutex_ is held. objectForKey
// therefore copies the value before it lets go of the lock.
const Value* UserDefaults::findLocked(const std::string& key) const
{
    if (auto it = user_.find(key); it != user_.end())
        return &it->second;
    if (auto it = registered_.find(key); it != registered_.end())
        return &it->second;
    return nullptr;
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const Value* v = findLocked(key);
    return v ? *v : Value();
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (const auto* s = v.string())
        return stringToBool(*s);
    return v.toBool();
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (const auto* s = v.string())
        return stringToInteger(*s);
    return v.toInt();
}

float UserDefaults::floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }

double UserDefaults::doubleForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (const auto* s = v.string())
        return stringToDouble(*s);
    return v.toDouble();
}

std::string UserDefaults::stringForKey(const std::string& key) const { return objectForKey(key).toString(); }

tsl::Data UserDefaults::dataForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    return v.data() ? *v.data() : tsl::Data();
}

tsl::Array UserDefaults::arrayForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    return v.array() ? *v.array() : tsl::Array();
}

tsl::Dictionary UserDefaults::dictionaryForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    return v.dictionary() ? *v.dictionary() : tsl::Dictionary();
}

void UserDefaults::setObject(const Value& value, const std::string& key)
{
    // Handled before locking, because removeObjectForKey takes the same mutex, which is not
    // recursive.
    if (value.isNone()) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(mutex_);
    // try_emplace leaves an existing entry alone, so the old value can be compared first and an
    // equal one causes no write. The comparison includes the type: replacing integer 1 with real
    // 1.0 counts as a change. A value equal to the registered one is still stored as the user's
    // own.
    auto [it, inserted] = user_.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value)
            return;
        it->second = value;
    }
    dirty_ = true;
}

void UserDefaults::setBool(bool value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setInteger(std::int64_t value, const std::string& key)
{
    setObject(Value(static_cast<long long>(value)), key);
}
void UserDefaults::setFloat(float value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setDouble(double value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setString(const std::string& value, const std::string& key) { setObject(Value(value), key); }

void UserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard lock(mutex_);
    // Removing a key that has only a registered value erases nothing and so leaves nothing to
    // write.
    if (user_.erase(key))
        dirty_ = true;
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(mutex_);
    return synchronizeLocked();
}

bool UserDefaults::synchronizeLocked()
{
    if (!dirty_)
        return true;
    std::string error;
    // The whole user map is handed over, not just the changes, and the mutex stays held during the
    // write, so other callers wait for it. dirty_ is cleared only after success, which lets the
    // next call try again.
    if (!storage_->save(user_, error)) {
        report(error);
        return false;
    }
    dirty_ = false;
    return true;
}

} // namespace tsl
