/*
 * Builds the whole file image in memory, then hands it to the file system. The add calls only
 * collect arrays; writeMatFile has assemble check them, sum their encoded lengths and append
 * header and arrays to one buffer, which then goes to one of two writers. Both writers use POSIX
 * calls and report through fail. Later calls may overwrite errno, so they save it before closing
 * or removing anything.
 */
#include "ZEVOMatFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string systemError(int code) { return std::error_code(code, std::generic_category()).message(); }

bool fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

// A single write may take only part of the data, so the loop goes on from the first byte not yet
// taken. When this returns false, errno still belongs to the failed write and callers read it at
// once.
bool writeAll(int fd, std::span<const std::byte> data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data = data.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// A fresh name beside the target; O_EXCL makes each one ours alone.
std::string temporaryName(const std::string& dir, const std::string& base)
{
    static std::atomic<std::uint64_t> counter {0};
    // Clock, process id and an atomic counter are mixed so that threads or processes asking at the
    // same instant are unlikely to get the same name.
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
        ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i, x /= 36)
        suffix += digits[x % 36];
    // Keep the name inside NAME_MAX whatever the target's length.
    return dir + "/." + base.substr(0, 200) + "." + suffix + ".tmp";
}

bool writeAtomically(const std::string& path, std::span<const std::byte> data, std::string* error)
{
    const auto slash = path.rfind('/');
    // "out.mat" gives ".", "/out.mat" gives "/" and "a/out.mat" gives "a".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    std::string temp;
    int fd = -1;
    // Only a name already taken is worth another try; any other error would meet the next name
    // too, so it ends the loop.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporaryName(dir == "/" ? "" : dir, base);
        // 0666 so the umask decides, as for any new file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(error, "cannot create a file in \"" + dir + "\": " + systemError(errno));

    // Holds the first error, so a later failure of close cannot hide the cause. The data is synced
    // before the rename; otherwise a crash could leave the target's name on incomplete contents.
    int code = 0;
    if (!writeAll(fd, data) || ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code != 0) {
        ::unlink(temp.c_str());
        return fail(error, "cannot write \"" + path + "\": " + systemError(code));
    }
    // The temporary lies in the target's own directory because rename cannot move a file across
    // file systems.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(temp.c_str());
        return fail(error, "cannot replace \"" + path + "\": " + systemError(code));
    }
    // Make the rename itself durable; the file is in place either way.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool writeInPlace(const std::string& path, std::span<const std::byte> data, std::string* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, "cannot open \"" + path + "\": " + systemError(errno));
    int code = writeAll(fd, data) ? 0 : errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code != 0)
        return fail(error, "cannot write \"" + path + "\": " + systemError(code));
    return true;
}

} // namespace

ZEVOMatFile::ZEVOMatFile() { setDescriptiveText({}); }

ZEVOMatFile::~ZEVOMatFile() = default;

void ZEVOMatFile::setDescriptiveText(const std::string& text)
{
    descriptiveText_ = text;
    fileHeader_.fill(std::byte {0});
    std::memcpy(fileHeader_.data(), text.data(), std::min(text.size(), headerTextSize));
    // The text "ab" becomes 'a', 'b' and two blanks. Bytes after the fourth stay zero where the
    // text ends early.
    for (std::size_t i = 0; i < 4; ++i)
        if (fileHeader_[i] == std::byte {0})
            fileHeader_[i] = std::byte {' '};
    const std::uint16_t version = 0x0100;
    // Stored in host order, so a big-endian host writes 'M' 'I' instead, and readers tell the byte
    // order from that.
    const std::uint16_t endian = 0x4D49; // 'I' 'M' in little-endian order
    std::memcpy(fileHeader_.data() + 124, &version, 2);
    std::memcpy(fileHeader_.data() + 126, &endian, 2);
}

ZEVOMatStructDataElement* ZEVOMatFile::getNewStructureWithName(const std::string& name)
{
    auto s = std::make_unique<ZEVOMatStructDataElement>(name);
    // The pointer stays good when the vector grows, since only the owning pointers move, not the
    // structure itself.
    ZEVOMatStructDataElement* p = s.get();
    matDataElements_.push_back(std::move(s));
    return p;
}

void ZEVOMatFile::addNumericArray(const std::string& name, const std::vector<std::int32_t>& dims,
                                  std::span<const std::byte> realPart, std::span<const std::byte> imagPart,
                                  std::uint32_t dataType)
{
    matDataElements_.push_back(ZEVOMatArrayDataElement::numericArray(name, dims, realPart, imagPart, dataType));
}

void ZEVOMatFile::addCharacterArray(const std::string& name, const std::vector<std::int32_t>& dims,
                                    const std::string& text)
{
    matDataElements_.push_back(ZEVOMatArrayDataElement::characterArray(name, dims, text));
}

std::string ZEVOMatFile::assemble(std::vector<std::byte>& out) const
{
    std::uint64_t size = headerSize;
    for (const auto& e : matDataElements_) {
        // Each array is checked before its length is counted, and all of them before out is
        // touched.
        std::string fault = e->firstFault(e->name(), false);
        if (!fault.empty())
            return fault;
        size += e->encodedLength(false);
    }
    out.clear();
    out.reserve(size);
    out.insert(out.end(), fileHeader_.begin(), fileHeader_.end());
    for (const auto& e : matDataElements_)
        e->appendTo(out, false);
    return {};
}

bool ZEVOMatFile::writeMatFile(const std::string& path, unsigned options, std::string* error) const
{
    std::vector<std::byte> data;
    // Assembling comes before any file is opened, so a faulty array leaves an existing target
    // untouched in both modes.
    if (std::string fault = assemble(data); !fault.empty())
        return fail(error, "cannot write \"" + path + "\": " + fault);
    return (options & AtomicWrite) ? writeAtomically(path, data, error) : writeInPlace(path, data, error);
}
