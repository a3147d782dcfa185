#pragma once
// The one way the audio file layer reports a failure: every operation of
// AudioFileReader and AudioFileWriter either succeeds or throws this. It
// names the failing call (a libsndfile or libsamplerate function, or the
// system call that checked the path), that call's status (its error number,
// or errno for a system call) and what went wrong, in words.

#include <stdexcept>
#include <string>

namespace tsl {

enum class AudioFileErrorKind {
    NotFound, // no such file, or a folder on the way is missing
    PermissionDenied, // the file or its folder may not be read or written
    IsDirectory, // the path names a folder
    NotRegularFile, // a device, pipe or socket
    UnknownFormat, // libsndfile does not recognise the data
    Malformed, // recognised, but damaged or inconsistent
    UnsupportedEncoding, // recognised, but the encoding cannot be decoded
    UnsupportedFormat, // the container cannot hold what was asked for
    InvalidArgument, // a rate, channel count or length that makes no sense
    SystemError, // reading or writing failed (disk full, file too large)
    ConverterError, // the sample-rate converter failed
};

const char* audioFileErrorKindName(AudioFileErrorKind kind);

class AudioFileError : public std::runtime_error {
public:
    AudioFileError(AudioFileErrorKind kind, std::string call, int status, std::string detail);

    AudioFileErrorKind kind() const { return kind_; }
    const std::string& call() const { return call_; }
    int status() const { return status_; }
    const std::string& detail() const { return detail_; }

private:
    AudioFileErrorKind kind_;
    std::string call_;
    int status_;
    std::string detail_;
};

} // namespace tsl
