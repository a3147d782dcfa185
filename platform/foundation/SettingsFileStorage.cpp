/*
 * Stores a dictionary of settings as an INI file through QSettings, with each key escaped into an
 * entry name and each value encoded to bytes. load() reverses this and, when the file or one of
 * its entries cannot be read, fails and sets unreadable_. The next save() on the same object then
 * copies the old file aside before replacing its contents. Files that failed to parse are also
 * remembered in a process-wide map under its own mutex, which load() consults and a successful
 * save() clears for its path.
 */
#include "SettingsFileStorage.h"

#include "ValueCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <map>
#include <mutex>

namespace tsl {

namespace {

bool plainKeyChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '-';
}

// Entry names keep letters, digits and "_.-"; every other byte becomes %XX.
// The empty key, which the settings layer cannot hold, is a lone "%".
QString entryName(const std::string& key)
{
    if (key.empty())
        return QStringLiteral("%");
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (plainKeyChar(c)) {
            out += static_cast<char>(c);
        } else {
            // A slash (0x2F) becomes "%2F", which keeps QSettings from taking it as a group
            // separator. A percent sign becomes "%25", so no other key can produce the lone "%" of
            // the empty key.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower-case digits are refused too, as entryName() writes upper case only.
    return -1;
}

bool keyFromEntryName(const QString& name, std::string& key)
{
    if (name == QStringLiteral("%")) {
        key.clear();
        return true;
    }
    const QByteArray latin = name.toLatin1();
    // toLatin1() loses characters outside Latin-1, so a name that does not survive the round trip
    // is refused instead of giving a wrong key.
    if (latin.isEmpty() || QString::fromLatin1(latin) != name)
        return false;
    key.clear();
    for (qsizetype i = 0; i < latin.size(); ++i) {
        const char c = latin[i];
        if (c == '%') {
            // Both digits must be present: in "a%4" i is 1 and the size 3, so 3 >= 3 refuses it,
            // while "a%41" passes and gives "aA".
            if (i + 2 >= latin.size())
                return false;
            const int hi = hexDigit(latin[i + 1]), lo = hexDigit(latin[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            key += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (plainKeyChar(static_cast<unsigned char>(c))) {
            key += c;
        } else {
            return false;
        }
    }
    return true;
}

// The settings layer keeps what it parsed of a file for as long as the file
// does not change, and reports a parse failure only the first time; so files
// found unreadable are remembered by size and time until they change.
struct FileStamp {
    qint64 size;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
};
std::mutex gUnreadableMutex;
std::map<std::string, FileStamp> gUnreadable;

} // namespace

SettingsFileStorage::SettingsFileStorage(std::string path) : path_(std::move(path)) {}

std::string SettingsFileStorage::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (dir + QStringLiteral("/Tessaline/Tessaline.conf")).toStdString();
}

bool SettingsFileStorage::load(tsl::Dictionary& values, std::string& error)
{
    values.clear();
    unreadable_ = false;
    const QString path = QString::fromStdString(path_);
    // A missing file is no error: it loads as empty settings.
    if (!QFileInfo::exists(path))
        return true;
    const QFileInfo info(path);
    const FileStamp stamp {info.size(), info.lastModified()};
    QSettings settings(path, QSettings::IniFormat);
    const QStringList names = settings.allKeys();
    {
        std::lock_guard lock(gUnreadableMutex);
        if (settings.status() != QSettings::NoError) {
            gUnreadable[path_] = stamp;
        } else if (auto it = gUnreadable.find(path_); it != gUnreadable.end()) {
            // The same size and time as when parsing failed means the same bad content, although
            // QSettings now reports no error. Without this check the file would pass as readable.
            if (it->second == stamp)
                unreadable_ = true;
            else
                gUnreadable.erase(it);
        }
    }
    if (settings.status() != QSettings::NoError || unreadable_) {
        error = "cannot read the settings file " + path_
            + (settings.status() == QSettings::AccessError ? " (access denied)" : " (it is not a settings file)");
        unreadable_ = true;
        return false;
    }
    std::string bad;
    for (const QString& name : names) {
        std::string key;
        std::optional<Value> value;
        if (keyFromEntryName(name, key)) {
            const QVariant v = settings.value(name);
            // save() writes byte arrays only, so an entry of another type leaves value empty and
            // is listed as unreadable.
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                value = decodeValue(tsl::Data(b.begin(), b.end()));
            }
        }
        if (value)
            values[key] = std::move(*value);
        else
            bad += (bad.empty() ? "" : ", ") + name.toStdString();
    }
    if (!bad.empty()) {
        // The entries that could be read stay in values even though the call fails.
        error = "unreadable entries in the settings file " + path_ + ": " + bad;
        unreadable_ = true;
        return false;
    }
    return true;
}

bool SettingsFileStorage::save(const tsl::Dictionary& values, std::string& error)
{
    const QString path = QString::fromStdString(path_);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (unreadable_) {
        const QString kept = path + QStringLiteral(".corrupt");
        // QFile::copy() does not overwrite an existing file, so an earlier kept copy has to go
        // first.
        QFile::remove(kept);
        if (!QFile::copy(path, kept)) {
            // Nothing has been written yet and unreadable_ stays set, so a later save() tries the
            // copy again.
            error = "cannot keep the unreadable settings file as " + kept.toStdString();
            return false;
        }
        unreadable_ = false;
    }
    QSettings settings(path, QSettings::IniFormat);
    // The file is replaced as a whole: without this, keys no longer in values would survive from
    // the old file.
    settings.clear();
    for (const auto& [key, value] : values) {
        const tsl::Data d = encodeValue(value);
        settings.setValue(entryName(key),
                          QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size())));
    }
    // Writes now instead of when settings is destroyed, so that the status below covers the write.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        error = "cannot write the settings file " + path_;
        return false;
    }
    std::lock_guard lock(gUnreadableMutex);
    // The file has new content, so a stamp remembered for the old one must not count against it.
    gUnreadable.erase(path_);
    return true;
}

} // namespace tsl
