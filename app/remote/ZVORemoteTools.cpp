/*
 * Defines the field table of each tool proxy and of the audio device, and the few places where a
 * proxy departs from the common behaviour. The constructors hand a table to the base class, which
 * builds the script properties from it. In the local role, refresh() resets measurements with
 * put(), which sends nothing, and fieldValue() computes the band labels and parameter names on
 * each read. In the remote role both leave the peer's values as they were stored.
 */
#include "ZVORemoteTools.h"

#include "ZEVORoomCalculator.h"
#include "ZVORemoteDiagnostics.h"

namespace {

using T = ZVORemoteFieldType;
using A = ZVORemoteFieldAccess;

// The tables have static storage because the proxies keep a view of them. A trailing true turns on
// the clamp in set(): here panType alone is held to its range, the others are stored as given.
constexpr ZVORemoteField kSigGenFields[] = {
    {"enabled", "enbl", T::Boolean, A::Sending},
    {"signalType", "styp", T::Integer, A::Sending},
    {"level", "slvl", T::Real, A::Sending},
    {"pan", "span", T::Real, A::Sending},
    {"noiseType", "ntyp", T::Integer, A::Sending},
    {"noiseFilterType", "nftp", T::Integer, A::Sending},
    {"sweepType", "swtp", T::Integer, A::Sending},
    {"sweepDuration", "swdr", T::Real, A::Sending},
    {"panType", "ptyp", T::Integer, A::Sending, true},
};

// The first eight are settings that a script may change and that are then sent. The last four are
// read-only to scripts and change through store(), put() or derivation.
constexpr ZVORemoteField kOctaveFields[] = {
    {"bandwidth", "BdWd", T::Integer, A::Sending, true},
    {"levelType", "LTyp", T::Integer, A::Sending},
    {"frequencyWeighting", "FrWt", T::Integer, A::Sending},
    {"timeWeighting", "TmWt", T::Integer, A::Sending},
    {"autoscale", "AScl", T::Integer, A::Sending},
    {"autoStop", "AStp", T::Boolean, A::Sending},
    {"runTime", "RnTm", T::Integer, A::Sending},
    {"percentile", "Pcnt", T::Integer, A::Sending},
    {"overallLevel", "OvLv", T::Real, A::ReadOnly},
    {"octaveLevels", "OcLv", T::Reals, A::ReadOnly},
    {"frequencyBands", "FrBd", T::Texts, A::ReadOnly},
    {"elapsedTime", "ElTm", T::Real, A::ReadOnly},
};

constexpr ZVORemoteField kDFFTFields[] = {
    {"xInput", "Xinc", T::Integer, A::Sending},
    {"yInput", "Yinc", T::Integer, A::Sending},
    {"measurementLength", "MsLn", T::Real, A::Sending},
    {"referenceDelay", "RFDl", T::Real, A::Sending},
    {"averageType", "AvTp", T::Integer, A::Sending},
    {"averageCount", "AvNm", T::Integer, A::Sending},
    {"excitationPresends", "ExPs", T::Integer, A::Sending},
};

// Codes such as BdWd and FrBd also occur in the octave table; that is no conflict, since a code is
// looked up in the proxy's own table. parameterValue is plain: a script can overwrite it here
// without a message to the peer.
constexpr ZVORemoteField kRoomFields[] = {
    {"bandwidth", "BdWd", T::Integer, A::Sending, true},
    {"IRSource", "IRsc", T::Integer, A::Sending, true},
    {"parameter", "RmPm", T::Text, A::Sending},
    {"parameterUnits", "RmPU", T::Text, A::ReadOnly},
    {"parameterValue", "RmPV", T::Real, A::Plain},
    {"earlyTime", "ETCt", T::Real, A::Sending},
    {"autoSetDecayLimits", "AuLm", T::Boolean, A::Sending},
    {"frequencyBands", "FrBd", T::Texts, A::ReadOnly},
    {"parameterValues", "PVls", T::Reals, A::ReadOnly},
    {"availableParameters", "RmPs", T::Texts, A::ReadOnly},
    {"allOverallValues", "aOVs", T::Reals, A::ReadOnly},
    {"allParameterValues", "aPVs", T::Reals, A::ReadOnly},
};

// No field is read-only: a script can set the plain ones too, but such a change stays in this
// proxy.
constexpr ZVORemoteField kAudioDeviceFields[] = {
    {"actualSampleRate", "dafs", T::Real, A::Plain},   {"preferredSampleRate", "dpfs", T::Real, A::Sending},
    {"unitLabel", "dunt", T::Text, A::Sending},        {"sensitivity", "dsns", T::Real, A::Sending},
    {"defaultSensitivity", "ddsn", T::Real, A::Plain}, {"isVolumeEditable", "dved", T::Boolean, A::Plain},
    {"volume", "dvol", T::Real, A::Sending},           {"inputPath", "dinp", T::Text, A::Plain},
    {"outputPath", "doup", T::Text, A::Plain},
};

// The cleared state of a list of levels or values: a script then reads one 0.0, not an empty list
// and not a missing value.
const std::vector<double> kSingleZero {0.0};

} // namespace

// A negative width counts as octave too. The labels without a k end in a space, which matters to
// anyone who compares them.
std::vector<std::string> ZVOBandLabels(long long bandwidth)
{
    if (bandwidth > 0)
        return {"20 ",    "25 ",  "31.5 ", "40 ",   "50 ",  "63 ",  "80 ",    "100 ",   "125 ",  "160 ", "200 ",
                "250 ",   "315 ", "400 ",  "500 ",  "630 ", "800 ", "1 k",    "1.25 k", "1.6 k", "2 k",  "2.5 k",
                "3.15 k", "4 k",  "5 k",   "6.3 k", "8 k",  "10 k", "12.5 k", "16 k",   "20 k"};
    return {"31.5 ", "63 ", "125 ", "250 ", "500 ", "1 k", "2 k", "4 k", "8 k", "16 k"};
}

ZVORemoteToolSigGen::ZVORemoteToolSigGen(ZVORemoteApp* app)
    : ZVORemoteTool(ZVOToolKind::SigGen, app, kSigGenFields, "remote signal generator")
{
}

ZVORemoteToolOctave::ZVORemoteToolOctave(ZVORemoteApp* app)
    : ZVORemoteTool(ZVOToolKind::Octave, app, kOctaveFields, "remote octave analyzer")
{
}

// Clears results and leaves the settings alone. It must use put(), as set() refuses these
// read-only codes.
void ZVORemoteToolOctave::refresh()
{
    if (!localRole())
        return;
    put("ElTm", 0.0);
    put("OvLv", 0.0);
    put("OcLv", kSingleZero);
}

ZVOValue ZVORemoteToolOctave::fieldValue(std::string_view code) const
{
    // The labels follow the current bandwidth on each read, so a stored FrBd is ignored in the
    // local role. integer() comes back through this method with BdWd, which falls to the base
    // class, so the recursion ends there. A bandwidth not yet set reads as 0 and gives the ten
    // octave labels.
    if (code == "FrBd" && localRole())
        return ZVOBandLabels(integer("BdWd"));
    return ZVORemoteTool::fieldValue(code);
}

ZVORemoteToolDFFT::ZVORemoteToolDFFT(ZVORemoteApp* app)
    : ZVORemoteTool(ZVOToolKind::DFFT, app, kDFFTFields, "remote dual FFT analyzer")
{
}

ZVORemoteToolRoomAnalyzer::ZVORemoteToolRoomAnalyzer(ZVORemoteApp* app)
    : ZVORemoteTool(ZVOToolKind::Room, app, kRoomFields, "remote room analyzer")
{
}

void ZVORemoteToolRoomAnalyzer::refresh()
{
    if (!localRole())
        return;
    put("RmPV", 0.0);
    // ETCt is a sending field; put() clears it without telling the peer.
    put("ETCt", 0.0);
    put("PVls", kSingleZero);
    put("aOVs", kSingleZero);
    put("aPVs", kSingleZero);
}

ZVOValue ZVORemoteToolRoomAnalyzer::fieldValue(std::string_view code) const
{
    // As in the octave proxy, derived answers take precedence over stored ones, and no put() is
    // needed to keep them current.
    if (localRole()) {
        if (code == "FrBd")
            return ZVOBandLabels(integer("BdWd"));
        if (code == "RmPs")
            return ZEVORoomCalculator::availableParameters();
    }
    return ZVORemoteTool::fieldValue(code);
}

// Reached through set() alone, after the value was stored and sent, so text() already gives the
// new name. Values from the peer arrive through store() and print nothing.
void ZVORemoteToolRoomAnalyzer::didSet(const ZVORemoteField& field)
{
    if (field.code == "RmPm")
        ZVORemoteSay("parameter = %s\n", text("RmPm"));
}

// An empty table means no script properties, and store() and set() then ignore every code. The
// dosimeter and the scope work the same way.
ZVORemoteToolMeter::ZVORemoteToolMeter(ZVORemoteApp* app) : ZVORemoteTool(ZVOToolKind::Meter, app, {}, "remote meter")
{
}

ZVORemoteToolDosimeter::ZVORemoteToolDosimeter(ZVORemoteApp* app)
    : ZVORemoteTool(ZVOToolKind::Dosimeter, app, {}, "remote dosimeter")
{
}

ZVORemoteToolScope::ZVORemoteToolScope(ZVORemoteApp* app) : ZVORemoteTool(ZVOToolKind::Scope, app, {}, "remote scope")
{
}

ZVORemoteAudioDevice::ZVORemoteAudioDevice(ZVORemoteApp* app)
    : ZVORemoteProxyElement(ZVOToolKind::AudioDevice, app, kAudioDeviceFields, "remote audio device")
{
}

void ZVORemoteAudioDevice::refresh()
{
    if (!localRole())
        return;
    put("dafs", 0.0);
    // dsns is a sending field, so set() would send the zero; put() keeps it local.
    put("dsns", 0.0);
}

std::unique_ptr<ZVORemoteTool> ZVOMakeRemoteTool(ZVOToolKind kind, ZVORemoteApp* app)
{
    // Without a default label, compilers can warn when a kind is added and not handled here.
    switch (kind) {
    case ZVOToolKind::SigGen: return std::make_unique<ZVORemoteToolSigGen>(app);
    case ZVOToolKind::Octave: return std::make_unique<ZVORemoteToolOctave>(app);
    case ZVOToolKind::DFFT: return std::make_unique<ZVORemoteToolDFFT>(app);
    case ZVOToolKind::Room: return std::make_unique<ZVORemoteToolRoomAnalyzer>(app);
    case ZVOToolKind::Meter: return std::make_unique<ZVORemoteToolMeter>(app);
    case ZVOToolKind::Dosimeter: return std::make_unique<ZVORemoteToolDosimeter>(app);
    case ZVOToolKind::Scope: return std::make_unique<ZVORemoteToolScope>(app);
    // The audio device proxy does not derive from ZVORemoteTool, so it cannot be returned; callers
    // must expect null for this kind.
    case ZVOToolKind::AudioDevice: break;
    }
    return nullptr;
}
