/*
 * Stands between the reader and writer and libsndfile. The path checks use system calls first, so
 * that a missing file, a folder or a refused permission is reported with its errno; failures
 * inside libsndfile are turned into the same error type by lastError(). The remaining functions
 * translate format codes, describe() for files being read and writeFormatCode() for files being
 * made.
 */
#include "SndfileSupport.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsl::sndfile {

namespace {

AudioFileErrorKind kindForErrno(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR: return AudioFileErrorKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return AudioFileErrorKind::PermissionDenied;
    case EISDIR: return AudioFileErrorKind::IsDirectory;
    default: return AudioFileErrorKind::SystemError;
    }
}

// The error number arrives as a value taken at the failing call, because building the message
// could change errno.
AudioFileError systemError(const char* call, int e, const std::string& path)
{
    return AudioFileError(kindForErrno(e), call, e, "\"" + path + "\": " + std::strerror(e));
}

void checkPathArgument(const std::string& path)
{
    if (path.empty())
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "open", EINVAL, "no file name given");
}

// stat() has succeeded by now and left no error number, so the codes given here are chosen to fit
// the finding.
void checkKind(const struct stat& st, const std::string& path)
{
    if (S_ISDIR(st.st_mode))
        throw AudioFileError(AudioFileErrorKind::IsDirectory, "stat", EISDIR, "\"" + path + "\" is a folder");
    if (!S_ISREG(st.st_mode))
        throw AudioFileError(AudioFileErrorKind::NotRegularFile, "stat", EINVAL,
                             "\"" + path + "\" is not a regular file");
}

} // namespace

void checkReadablePath(const std::string& path)
{
    checkPathArgument(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw systemError("stat", errno, path);
    // Checked before the open below, since opening a named pipe for reading would block until
    // something opens it for writing.
    checkKind(st, path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw systemError("open", errno, path);
    ::close(fd);
}

bool prepareWritablePath(const std::string& path)
{
    checkPathArgument(path);
    struct stat st {};
    // A failing stat() is ignored: a missing file is the usual case, and other obstacles show up
    // in the open that follows.
    if (::stat(path.c_str(), &st) == 0)
        checkKind(st, path);
    // O_EXCL makes creation and the test for an existing file one step, so `created` is true only
    // if this very call made the file. The mode 0666 is narrowed by the process's umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST)
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw systemError("open", errno, path);
    ::close(fd);
    return created;
}

AudioFileError lastError(SNDFILE* file, const std::string& call, const std::string& path)
{
    const int code = sf_error(file);
    // The starting value covers libsndfile's many specific codes outside the three cases below,
    // such as those for a broken header.
    AudioFileErrorKind kind = AudioFileErrorKind::Malformed;
    switch (code) {
    case SF_ERR_UNRECOGNISED_FORMAT: kind = AudioFileErrorKind::UnknownFormat; break;
    case SF_ERR_SYSTEM: kind = AudioFileErrorKind::SystemError; break;
    case SF_ERR_UNSUPPORTED_ENCODING: kind = AudioFileErrorKind::UnsupportedEncoding; break;
    default: break;
    }
    return AudioFileError(kind, call, code, "\"" + path + "\": " + sf_strerror(file));
}

namespace {

AudioFileType typeFromCode(int major)
{
    switch (major) {
    case SF_FORMAT_AIFF: return AudioFileType::AIFF;
    case SF_FORMAT_CAF: return AudioFileType::CAF;
    case SF_FORMAT_WAV:
    // Both WAVE variants become one type; typeName still carries libsndfile's own name for the
    // container.
    case SF_FORMAT_WAVEX: return AudioFileType::WAVE;
    case SF_FORMAT_SD2: return AudioFileType::SD2;
    default: return AudioFileType::Other;
    }
}

AudioSampleFormat sampleFormatFromCode(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    // Signed and unsigned 8-bit share one value, as the difference vanishes once samples are read
    // as float.
    case SF_FORMAT_PCM_U8: return AudioSampleFormat::PCM8;
    case SF_FORMAT_PCM_16: return AudioSampleFormat::PCM16;
    case SF_FORMAT_PCM_24: return AudioSampleFormat::PCM24;
    case SF_FORMAT_PCM_32: return AudioSampleFormat::PCM32;
    case SF_FORMAT_FLOAT: return AudioSampleFormat::Float32;
    case SF_FORMAT_DOUBLE: return AudioSampleFormat::Float64;
    default: return AudioSampleFormat::Other;
    }
}

std::string formatName(SNDFILE* file, int format, int command)
{
    SF_FORMAT_INFO fi {};
    fi.format = format;
    // An unknown code yields an empty name and not an error, so a file can be described without
    // one.
    if (sf_command(file, command, &fi, sizeof fi) != 0 || !fi.name)
        return {};
    return fi.name;
}

} // namespace

AudioFileInfo describe(SNDFILE* file, const SF_INFO& info)
{
    AudioFileInfo d;
    // One integer packs container, encoding and byte order. For 0x010002 the type mask leaves
    // 0x010000 (WAV) and the subtype mask leaves 0x0002 (16-bit PCM); the byte order is not kept.
    d.type = typeFromCode(info.format & SF_FORMAT_TYPEMASK);
    d.sampleFormat = sampleFormatFromCode(info.format & SF_FORMAT_SUBMASK);
    d.typeName = formatName(file, info.format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO);
    d.sampleFormatName = formatName(file, info.format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
    d.sampleRate = info.samplerate;
    d.channels = info.channels;
    d.frames = info.frames;
    return d;
}

int writeFormatCode(AudioFileType type, AudioSampleFormat sampleFormat)
{
    // AIFF and SD2 are big-endian by their nature and WAVE little-endian;
    // CAF may be either and is written big-endian.
    int major = 0;
    // SF_ENDIAN_FILE adds no bits and leaves the byte order to the container's default.
    int endian = SF_ENDIAN_FILE;
    switch (type) {
    case AudioFileType::AIFF: major = SF_FORMAT_AIFF; break;
    case AudioFileType::CAF:
        major = SF_FORMAT_CAF;
        endian = SF_ENDIAN_BIG;
        break;
    case AudioFileType::SD2: major = SF_FORMAT_SD2; break;
    case AudioFileType::WAVE: major = SF_FORMAT_WAV; break;
    // No valid code is 0, so the writer's constructor can take it as a refusal.
    case AudioFileType::Other: return 0;
    }
    int subtype = 0;
    switch (sampleFormat) {
    case AudioSampleFormat::PCM8: subtype = type == AudioFileType::WAVE ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8; break;
    case AudioSampleFormat::PCM16: subtype = SF_FORMAT_PCM_16; break;
    case AudioSampleFormat::PCM24: subtype = SF_FORMAT_PCM_24; break;
    case AudioSampleFormat::PCM32: subtype = SF_FORMAT_PCM_32; break;
    case AudioSampleFormat::Float32: subtype = SF_FORMAT_FLOAT; break;
    case AudioSampleFormat::Float64: subtype = SF_FORMAT_DOUBLE; break;
    case AudioSampleFormat::Other: return 0;
    }
    // The parts occupy separate bits, so OR joins them: CAF with 32-bit float gives 0x180000 |
    // 0x0006 | 0x20000000 = 0x20180006.
    return major | subtype | endian;
}

} // namespace tsl::sndfile
