/*
 * Wraps the audio file reader and turns its errors into numeric statuses. The constructor opens
 * the file and records a failure in fileErr_, which getData() and resetToFirstDataFrame() check
 * before they touch the file. Read errors are printed but not recorded there, so a later read is
 * still tried.
 */
#include "ZEVOExtAudioFile.h"

#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

// The classic file-system statuses, and the audio file service's
// four-character ones for data it cannot use.
constexpr std::int32_t kFileNotFound = -43;
constexpr std::int32_t kPermissionDenied = -54;
constexpr std::int32_t kParameterError = -50;
constexpr std::int32_t kIOError = -36;
// Packs the first character into the highest byte: "typ?" gives 0x7479703F. The unsigned casts
// keep a negative char from spreading into the other bytes.
constexpr std::int32_t fourCC(const char (&c)[5])
{
    return std::int32_t(std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16
                        | std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3])));
}

void printLine(const char* format, std::int32_t status)
{
    std::printf(format, int(status));
    std::fflush(stdout);
}

} // namespace

ZEVOExtAudioFile::ZEVOExtAudioFile(const std::string& path)
    : file_(ZEVOAudioFile::initWithAudioFileURL(path)),
      fileName_(std::filesystem::path(path).filename().string()),
      fullPath_(path)
{
    if (!file_->isOpenForReading()) {
        // A failure without a recorded error still needs a status other than 0, since 0 means
        // open.
        fileErr_ = file_->lastError() ? statusFor(*file_->lastError()) : kParameterError;
        printLine("initWithAudioFileURL: ExtAudioFileOpenURL FAILED, Error = %d\n", fileErr_);
    }
}

std::int32_t ZEVOExtAudioFile::statusFor(const tsl::AudioFileError& error)
{
    using K = tsl::AudioFileErrorKind;
    switch (error.kind()) {
    case K::NotFound: return kFileNotFound;
    case K::PermissionDenied: return kPermissionDenied;
    case K::UnknownFormat: return fourCC("typ?");
    case K::Malformed: return fourCC("dta?");
    case K::UnsupportedEncoding:
    case K::UnsupportedFormat: return fourCC("fmt?");
    case K::InvalidArgument: return kParameterError;
    case K::SystemError: return kIOError;
    // These kinds have no status of their own and share the general one below.
    case K::IsDirectory:
    case K::NotRegularFile:
    case K::ConverterError: break;
    }
    return fourCC("wht?");
}

std::int64_t ZEVOExtAudioFile::getData(float* destination, std::uint32_t channel, std::int64_t frames,
                                       std::int64_t stride)
{
    // The upper bound keeps the narrowing to int below from changing the stride.
    if (fileErr_ != 0 || stride < 1 || stride > std::numeric_limits<int>::max())
        return 0;
    const std::int64_t got = file_->getData(destination, channel, frames, int(stride));
    if (const auto& error = file_->lastReadError())
        printLine("getDataForChannelWithLengthAndStride: ExtAudioFileRead FAILED, Error = %d\n", statusFor(*error));
    // Frames delivered before a read error still count.
    return got;
}

std::int32_t ZEVOExtAudioFile::resetToFirstDataFrame()
{
    // A failed open keeps reporting its first status.
    if (fileErr_ != 0)
        return fileErr_;
    return file_->resetToFirstDataFrame() ? 0 : kIOError;
}
