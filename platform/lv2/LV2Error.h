#pragma once
// The one way the LV2 layer reports a failure: an operation of LV2World or
// LV2Instance either succeeds or throws this and has changed nothing. The
// message names the plug-in and, for a refused plug-in, what it lacks.

#include <stdexcept>
#include <string>

namespace tsl {

enum class LV2ErrorKind {
    UnknownPlugin, // no installed plug-in has that URI
    MissingFeature, // the plug-in requires a host feature or option we do not give
    UnsupportedPort, // a port of a type we cannot connect, and not optional
    InvalidArgument, // a rate, block length or index that makes no sense
    InstantiateFailed, // the plug-in's library did not load or refused to start
    UnknownPreset, // no preset of that URI for this plug-in
    BadState, // a saved state that cannot be read or belongs to another plug-in
    SaveFailed, // a preset could not be written
};

class LV2Error : public std::runtime_error {
public:
    LV2Error(LV2ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    LV2ErrorKind kind() const { return kind_; }

private:
    LV2ErrorKind kind_;
};

} // namespace tsl
