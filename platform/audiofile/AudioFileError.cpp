/*
 * Turns a failure's parts into text: a fixed phrase for its kind, and one what() message built
 * from call, status and detail. The kind is not part of that message, so a caller who wants it
 * shown asks for its name separately.
 */
#include "AudioFileError.h"

namespace tsl {

const char* audioFileErrorKindName(AudioFileErrorKind kind)
{
    switch (kind) {
    case AudioFileErrorKind::NotFound: return "not found";
    case AudioFileErrorKind::PermissionDenied: return "permission denied";
    case AudioFileErrorKind::IsDirectory: return "is a folder";
    case AudioFileErrorKind::NotRegularFile: return "not a regular file";
    case AudioFileErrorKind::UnknownFormat: return "unknown format";
    case AudioFileErrorKind::Malformed: return "malformed file";
    case AudioFileErrorKind::UnsupportedEncoding: return "unsupported encoding";
    case AudioFileErrorKind::UnsupportedFormat: return "unsupported format";
    case AudioFileErrorKind::InvalidArgument: return "invalid argument";
    case AudioFileErrorKind::SystemError: return "system error";
    case AudioFileErrorKind::ConverterError: return "sample-rate converter error";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "unknown error";
}

namespace {

// For example, "open", 2 and "no such file" give "open failed, status 2: no such file".
std::string describe(const std::string& call, int status, const std::string& detail)
{
    return call + " failed, status " + std::to_string(status) + ": " + detail;
}

} // namespace

// The base class is initialised before the members, so describe() reads call and detail before
// they are moved from.
AudioFileError::AudioFileError(AudioFileErrorKind kind, std::string call, int status, std::string detail)
    : std::runtime_error(describe(call, status, detail)),
      kind_(kind),
      call_(std::move(call)),
      status_(status),
      detail_(std::move(detail))
{
}

} // namespace tsl
