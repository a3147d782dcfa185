/*
 * Turns export structures into MAT-files and text into plain files, and reports what goes wrong.
 * Each public writer first checks the path, then builds or takes its content, writes it atomically
 * and answers true; every failure goes through reportFailure, which shows it and answers false.
 * MAT-files are written by ZEVOMatFile, text by writeAtomically here. The presenter pointer is the
 * state shared by all reports, and a static object registers the single instance during start-up.
 */
#include "ZEVOChannelExport.h"

#include "UIStrings.h"
#include "ZEVOMatDataElement.h"
#include "ZEVOMatFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<ZEVOChannelExport::FailurePresenter*> gPresenter {nullptr};

// MATLAB's longest variable name.
constexpr std::size_t kMaximumMatNameLength = 63;
// Structure names lose these characters and have these made '_'.
constexpr std::string_view kDropped = " +';&.@?";
constexpr std::string_view kUnderscored = ":-/*";

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isNameCharacter(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

std::string systemError(int code) { return std::error_code(code, std::generic_category()).message(); }

std::string lastComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Expects a path that pathFault has accepted, so a slash is present. "/a.mat" gives "/",
// "/x/a.mat" gives "/x".
std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file name without its extension; a leading dot starts no extension.
std::string stemOf(const std::string& fileName)
{
    // Only the last extension goes: "take.1.mat" gives "take.1", while ".mat" stays whole.
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

// Only absolute paths to a named file: a relative one would land wherever
// the program happens to run.
std::string pathFault(const std::string& path)
{
    // The system calls take the path as a C string and would stop at the zero byte, naming a
    // different file.
    if (path.find('\0') != std::string::npos)
        return "the path holds a zero byte";
    if (path.empty() || path.front() != '/')
        return "the path \"" + path + "\" is not absolute";
    if (lastComponent(path).empty())
        return "the path \"" + path + "\" names a folder, not a file";
    return {};
}

// Answers false in every case, so that callers can return its result directly. The reason is taken
// by value because its first letter is capitalised and a full stop added.
bool reportFailure(const std::string& path, std::string reason)
{
    const std::string file = lastComponent(path);
    const std::string title = "The data could not be written to \"" + (file.empty() ? path : file) + "\".";
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        if (reason.back() != '.')
            reason += '.';
    }
    if (ZEVOChannelExport::FailurePresenter* presenter = gPresenter.load())
        presenter->showExportFailure(title, reason, tsl::uiString("Okay"));
    else
        std::fprintf(stderr, "%s %s\n", title.c_str(), reason.c_str());
    return false;
}

// A view, not a copy: the vector must outlive the span. A temporary passed in the argument of a
// call lasts until that call has returned.
template <typename T> std::span<const std::byte> bytesOf(const std::vector<T>& values)
{
    return std::as_bytes(std::span<const T>(values));
}

template <typename T> std::vector<T> convert(const std::vector<double>& numbers)
{
    return {numbers.begin(), numbers.end()};
}

std::vector<std::uint32_t> toUInt32(const std::vector<double>& numbers)
{
    std::vector<std::uint32_t> out(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const double x = numbers[i];
        // Converting a double outside the target's range is undefined, so values are clamped
        // first. The negated comparison also catches NaN: NaN and -2 give 0, 3.9 gives 3, and 5e9
        // gives 4294967295.
        out[i] = !(x > 0.0)                                          ? 0u
            : x >= double(std::numeric_limits<std::uint32_t>::max()) ? std::numeric_limits<std::uint32_t>::max()
                                                                     : static_cast<std::uint32_t>(x);
    }
    return out;
}

void addField(ZEVOMatStructDataElement& s, const ZEVOExportField& field)
{
    using E = ZEVOMatDataElement;
    using Kind = ZEVOExportField::Kind;
    if (field.kind == Kind::Characters) {
        s.addCharacterVector(field.name, field.characters);
        return;
    }
    // An array too long for the format gets dimensions that do not match
    // its data, which the file refuses with the reason when it is written.
    const std::size_t rows = std::max<std::uint32_t>(field.rows, 1);
    const auto limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    const std::vector<std::int32_t> dims {static_cast<std::int32_t>(std::min(rows, limit)),
                                          static_cast<std::int32_t>(std::min(field.numbers.size() / rows, limit))};
    switch (field.kind) {
    case Kind::Double: s.addNumericArray(field.name, dims, bytesOf(field.numbers), {}, E::miDOUBLE); break;
    case Kind::Single:
        s.addNumericArray(field.name, dims, bytesOf(convert<float>(field.numbers)), {}, E::miSINGLE);
        break;
    case Kind::UInt32: s.addNumericArray(field.name, dims, bytesOf(toUInt32(field.numbers)), {}, E::miUINT32); break;
    case Kind::Characters: break;
    }
}

std::unique_ptr<ZEVOMatStructDataElement> makeStructure(const std::string& name,
                                                        const std::vector<ZEVOExportField>& fields)
{
    auto s = std::make_unique<ZEVOMatStructDataElement>(name);
    for (const ZEVOExportField& f : fields)
        addField(*s, f);
    return s;
}

// Two fields of one name make a structure that readers refuse or read
// with one of them lost; a name that is no identifier cannot be reached.
std::string subStructureFault(const ZEVOExportStructure& structure)
{
    // "Data" is reserved only when that structure is written; without it, a further structure may
    // take the name.
    std::vector<std::string> names {"Parameters"};
    if (structure.hasData)
        names.push_back("Data");
    for (const ZEVOExportSubStructure& sub : structure.further) {
        if (sub.name.empty() || !isAsciiLetter(sub.name.front())
            || !std::all_of(sub.name.begin(), sub.name.end(), isNameCharacter))
            return "the structure name \"" + sub.name + "\" is not a MAT-file name";
        if (std::find(names.begin(), names.end(), sub.name) != names.end())
            return "the structure name \"" + sub.name + "\" is used twice";
        names.push_back(sub.name);
    }
    return {};
}

bool writeAll(int fd, const std::string& data)
{
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // write may accept only part of the data, so the loop goes on from where it stopped. A
        // signal that interrupts it before any byte is written is no failure and is retried.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Need not be unique: writeAtomically draws another suffix when the name is already taken.
std::string randomSuffix()
{
    static std::mt19937_64 generator {std::random_device {}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += digits[generator() % 36];
    return suffix;
}

// A hidden temporary file beside the target (O_EXCL makes it ours alone),
// renamed over the target once complete.
bool writeAtomically(const std::string& path, const std::string& data, std::string* error)
{
    // The temporary file sits in the target's own folder, because rename cannot move a file
    // between file systems.
    const std::string dir = directoryOf(path);
    const std::string base = lastComponent(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Inside NAME_MAX whatever the target's length.
        temp = (dir == "/" ? "" : dir) + "/." + base.substr(0, 200) + "." + randomSuffix() + ".tmp";
        // Only a name collision is worth another attempt; any other error, such as a missing
        // folder, would come back each time. The name takes at most 214 bytes: 200 from the
        // target, 8 random and 6 fixed.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = "cannot create a file in \"" + dir + "\": " + systemError(errno);
        return false;
    }
    int code = 0;
    // The data is synced before the rename, so that after a crash the target's name does not lead
    // to contents that never reached the disk.
    if (!writeAll(fd, data) || ::fsync(fd) != 0)
        code = errno;
    // The descriptor is closed even after a failed write, but a close error is kept only when
    // there is no earlier one to report.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved before the message is built, since the string work may change errno.
        code = errno;
        *error = "cannot replace \"" + path + "\": " + systemError(code);
    } else if (code != 0) {
        *error = "cannot write \"" + path + "\": " + systemError(code);
    }
    if (code != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncs the folder so that the rename itself lasts through a crash. The new file is already in
    // place by now, so a failure here is not reported.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Installed before main(), in every binary that links this library.
const struct Installation {
    Installation() { ZEVOChannelExportWriter::setShared(&ZEVOChannelExport::installed()); }
} installation;

} // namespace

ZEVOChannelExport& ZEVOChannelExport::installed()
{
    // Constructed on first use, so the static Installation object can call this during start-up
    // whatever the order in which other files initialise.
    static ZEVOChannelExport writer;
    return writer;
}

void ZEVOChannelExport::setFailurePresenter(FailurePresenter* presenter) { gPresenter.store(presenter); }

bool ZEVOChannelExport::reportWriteFailure(const std::string& path, const std::string& reason)
{
    return reportFailure(path, reason);
}

std::string ZEVOChannelExport::getSanitizedMatStructName(const std::string& name, const std::string& prefix)
{
    std::string s = name;
    // As a signed char, a byte of 0x80 or more is negative, so a name that begins with a non-ASCII
    // letter gets the prefix too: "Über" becomes "OV_ber", "2nd take" becomes "OV2ndtake", and an
    // empty name becomes the prefix alone.
    if (s.empty() || static_cast<signed char>(s.front()) <= '@')
        s.insert(0, prefix);

    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i++];
        if (kDropped.find(c) != std::string_view::npos)
            continue;
        if (kUnderscored.find(c) != std::string_view::npos) {
            out += '_';
        } else if (isNameCharacter(c)) {
            out += c;
        } else {
            // One '_' for a whole UTF-8 character.
            out += '_';
            // A lead byte takes its continuation bytes (0x80 to 0xBF) with it. A continuation byte
            // without a lead gets a '_' of its own.
            if (static_cast<unsigned char>(c) >= 0xC0)
                while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
                    ++i;
        }
    }
    // Catches what the first test lets through: '[' lies above '@', so "[x]" arrives here as "_x_"
    // and becomes "OV_x_".
    if (out.empty() || !isAsciiLetter(out.front()))
        out.insert(0, prefix);
    // The cut comes after the prefix is in place, so the prefix counts towards the 63 characters.
    if (out.size() > kMaximumMatNameLength)
        out.resize(kMaximumMatNameLength);
    return out;
}

// The path and the structure names are checked before anything is built, so these faults are
// reported without touching the disk. The top structure's name comes from the file name: "/x/Left
// 1.mat" gives "Left1".
bool ZEVOChannelExport::writeMatFile(const std::string& path, const std::string& headerLine,
                                     const ZEVOExportStructure& structure)
{
    if (const std::string fault = pathFault(path); !fault.empty())
        return reportFailure(path, fault);
    if (const std::string fault = subStructureFault(structure); !fault.empty())
        return reportFailure(path, fault);
    ZEVOMatFile file;
    file.setDescriptiveText(headerLine);
    ZEVOMatStructDataElement* top =
        file.getNewStructureWithName(getSanitizedMatStructName(stemOf(lastComponent(path))));
    top->addStructure(makeStructure("Parameters", structure.parameters));
    if (structure.hasData)
        top->addStructure(makeStructure("Data", structure.data));
    for (const ZEVOExportSubStructure& sub : structure.further)
        top->addStructure(makeStructure(sub.name, sub.fields));
    std::string error;
    // The writer leaves its reason in error, which becomes the text shown to the user.
    if (!file.writeMatFile(path, ZEVOMatFile::AtomicWrite, &error))
        return reportFailure(path, error);
    return true;
}

bool ZEVOChannelExport::writeMatFileObject(const ZEVOMatFile& file, const std::string& path)
{
    if (const std::string fault = pathFault(path); !fault.empty())
        return reportFailure(path, fault);
    std::string error;
    if (!file.writeMatFile(path, ZEVOMatFile::AtomicWrite, &error))
        return reportFailure(path, error);
    return true;
}

bool ZEVOChannelExport::writeTextFile(const std::string& path, const std::string& text)
{
    if (const std::string fault = pathFault(path); !fault.empty())
        return reportFailure(path, fault);
    std::string error;
    if (!writeAtomically(path, text, &error))
        return reportFailure(path, error);
    return true;
}
