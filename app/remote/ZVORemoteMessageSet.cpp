/*
 * Holds one parameter table per kind of proxy and the functions that read them to turn values into
 * text, text into values, and both into messages. A row fixes how a parameter is set, reported and
 * stored, so a change to a row changes all three without touching the functions. Outgoing values
 * pass through ZVOFormatValue, or are written as lists by the tool report; incoming single values
 * pass through ZVOReceiveValue. Apart from the constant tables there is no shared state.
 */
#include "ZVORemoteMessageSet.h"

#include "ZVORemoteFraming.h"

#include <algorithm>
#include <array>

namespace {

using F = ZVOValueForm;
using R = ZVOReceipt;

// Columns are code, property, setter form, report form and receipt, then the bounds where the
// receipt is Clamped. The setter and report forms may differ: "dpfs" is set with two decimals and
// reported with three. F::None as setter makes the parameter read-only for the peer's proxy.
constexpr ZVOParameterSpec kAudioDevice[] = {
    {"dafs", "actual sample rate", F::None, F::Number3, R::Number},
    {"dpfs", "preferred sample rate", F::Number2, F::Number3, R::Number},
    {"dunt", "unit label", F::Text, F::Text, R::Text},
    {"dsns", "sensitivity", F::Number3, F::Number3, R::Number},
    {"ddsn", "default sensitivity", F::None, F::Number3, R::Number},
    {"dved", "volume editable", F::None, F::Boolean, R::Boolean},
    {"dvol", "volume", F::Number2, F::Number3, R::Number},
    {"dinp", "input path", F::None, F::Text, R::Text},
    {"doup", "output path", F::None, F::Text, R::Text},
};

// Bounds are inclusive, so for "ptyp" a received 7 is stored as 1 and a received -3 as 0.
constexpr ZVOParameterSpec kSigGen[] = {
    {"enbl", "enabled", F::Boolean, F::Boolean, R::Boolean},
    {"styp", "signal type", F::Integer, F::Integer, R::Integer},
    {"slvl", "level", F::Number3, F::Number3, R::Number},
    {"span", "pan", F::Number1, F::Number1, R::Number},
    {"ntyp", "noise type", F::Integer, F::Integer, R::Integer},
    {"nftp", "noise filter type", F::Integer, F::Integer, R::Integer},
    {"swtp", "sweep type", F::Integer, F::Integer, R::Integer},
    {"ptyp", "pan type", F::Integer, F::Integer, R::Clamped, 0, 1},
    {"swdr", "sweep duration", F::Number3, F::Number3, R::Number},
};

// "ElTm" has neither setter nor report form, so it is never written by the functions below, yet a
// received value is still stored as a number.
constexpr ZVOParameterSpec kOctave[] = {
    {"BdWd", "bandwidth", F::Integer, F::Integer, R::Clamped, 0, 1},
    {"LTyp", "level type", F::Integer, F::Integer, R::Clamped, 0, 2},
    {"FrWt", "frequency weighting", F::Integer, F::Integer, R::Clamped, 0, 2},
    {"TmWt", "time weighting", F::Integer, F::Integer, R::Clamped, 0, 2},
    {"AScl", "autoscale", F::Integer, F::Integer, R::Clamped, 0, 3},
    {"AStp", "auto stop", F::Boolean, F::Boolean, R::Boolean},
    {"RnTm", "run time", F::Integer, F::Integer, R::Integer},
    {"Pcnt", "percentile", F::Integer, F::Integer, R::Integer},
    {"OvLv", "overall level", F::None, F::Number1, R::Number},
    {"OcLv", "band levels", F::None, F::NumberList, R::NumberList},
    {"FrBd", "band labels", F::None, F::StringList, R::StringList},
    {"ElTm", "elapsed time", F::None, F::None, R::Number},
};

// The NonNegative rows have no upper bound; a received -4 is stored as 0.
constexpr ZVOParameterSpec kDFFT[] = {
    {"Xinc", "X input", F::Integer, F::Integer, R::NonNegative},
    {"Yinc", "Y input", F::Integer, F::Integer, R::NonNegative},
    {"MsLn", "measurement length", F::Number2, F::Number2, R::Number},
    {"RFDl", "reference delay", F::Number3, F::Number3, R::Number},
    {"AvTp", "average type", F::Integer, F::Integer, R::Clamped, 0, 2},
    {"AvNm", "average count", F::Integer, F::Integer, R::NonNegative},
    {"ExPs", "excitation presends", F::Integer, F::Integer, R::NonNegative},
};

// "RmPV" has to keep the Number receipt: the message handler takes its value with
// std::get<double>, which throws for another type.
constexpr ZVOParameterSpec kRoom[] = {
    {"BdWd", "bandwidth", F::Integer, F::Integer, R::Clamped, 0, 1},
    {"IRsc", "impulse-response source", F::Integer, F::Integer, R::Clamped, 0, 2},
    {"RmPm", "selected room parameter", F::Text, F::Text, R::Text},
    {"RmPU", "units of the selected parameter", F::None, F::Text, R::Text},
    {"RmPV", "value of the selected parameter", F::None, F::Number3, R::Number},
    {"ETCt", "early time", F::Number3, F::Number3, R::Number},
    {"AuLm", "automatic decay limits", F::Boolean, F::Boolean, R::Boolean},
    {"FrBd", "band labels", F::None, F::StringList, R::StringList},
    {"PVls", "values of the selected parameter per band", F::None, F::NumberList, R::NumberList},
    {"RmPs", "available parameter names", F::None, F::StringList, R::StringList},
    {"aOVs", "all overall values", F::None, F::NumberList, R::NumberList},
    {"aPVs", "all parameter values", F::None, F::NumberList, R::NumberList},
};

// Rows must stay in the order of ZVOToolKind, because ZVOToolKindSpecFor uses the enumerator as
// index. The same order decides how tool names follow each other in the application report. A kind
// with an empty table gives a tool report with just its header fields.
const std::array<ZVOToolKindSpec, 8> kKinds {{
    {ZVOToolKind::AudioDevice, ZVOAudioDeviceProxyName, "", kAudioDevice},
    {ZVOToolKind::SigGen, "SigGen", "sgnm", kSigGen},
    {ZVOToolKind::Octave, "Octave", "ocnm", kOctave},
    {ZVOToolKind::DFFT, "DFFT", "dfnm", kDFFT},
    {ZVOToolKind::Room, "", "rmnm", kRoom},
    {ZVOToolKind::Meter, "", "mtnm", {}},
    {ZVOToolKind::Dosimeter, "", "dsnm", {}},
    {ZVOToolKind::Scope, "", "scnm", {}},
}};

// ZVOReceiveBoolean compares with the same "YES", so both spellings must change together.
const char* boolText(bool value) { return value ? "YES" : "NO"; }

// Numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2; a boolean gives 1 or 0. Text,
// lists and the empty value give nothing.
std::optional<long long> integerOf(const ZVOValue& value)
{
    if (const auto* i = std::get_if<long long>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value))
        return static_cast<long long>(*d);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    return std::nullopt;
}

// Unlike integerOf, this does not accept a boolean.
std::optional<double> numberOf(const ZVOValue& value)
{
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* i = std::get_if<long long>(&value))
        return static_cast<double>(*i);
    return std::nullopt;
}

// Folds only A to Z, independent of locale. The sizes are compared first, as std::equal would
// otherwise read past the end of a shorter b.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
           });
}

} // namespace

// Plain indexing without a range check, so the kind must be one of the enumerators.
const ZVOToolKindSpec& ZVOToolKindSpecFor(ZVOToolKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

std::span<const ZVOToolKindSpec> ZVOToolKindSpecs() { return kKinds; }

// The emptiness test keeps an empty code from matching a kind that has no name code.
const ZVOToolKindSpec* ZVOToolKindForNameCode(std::string_view code)
{
    for (const ZVOToolKindSpec& k : kKinds)
        if (!k.nameCode.empty() && k.nameCode == code)
            return &k;
    return nullptr;
}

// Searches a single kind's table only, because codes such as "FrBd" are shared between tables.
// Null means the kind has no such parameter.
const ZVOParameterSpec* ZVOFindParameter(const ZVOToolKindSpec& kind, std::string_view code)
{
    for (const ZVOParameterSpec& p : kind.parameters)
        if (p.code == code)
            return &p;
    return nullptr;
}

std::optional<std::string> ZVOFormatValue(ZVOValueForm form, const ZVOValue& value)
{
    switch (form) {
    case F::Integer:
        if (const auto i = integerOf(value))
            return std::to_string(*i);
        break;
    case F::Number3:
    case F::Number2:
    case F::Number1:
        // The three number forms differ only in the count of decimals passed on.
        if (const auto d = numberOf(value))
            return ZVOFormatNumber(*d, form == F::Number3 ? 3 : form == F::Number2 ? 2 : 1);
        break;
    case F::Boolean:
        if (const auto* b = std::get_if<bool>(&value))
            return boolText(*b);
        break;
    case F::Text:
        if (const auto* s = std::get_if<std::string>(&value))
            return *s;
        break;
    // Lists have no single text; ZVOBuildToolReport writes them itself.
    case F::None:
    case F::NumberList:
    case F::StringList: break;
    }
    return std::nullopt;
}

// The receipt alone decides the type stored: long long for the three integer receipts, double for
// Number, bool or string for the others. Code that later reads the value relies on this.
ZVOValue ZVOReceiveValue(const ZVOParameterSpec& parameter, const std::string& text)
{
    switch (parameter.receipt) {
    case R::Number: return ZVOLeadingDouble(text);
    case R::Integer: return static_cast<long long>(ZVOLeadingInteger32(text));
    case R::Clamped:
        // The pan type is read at 64 bits; at either width the clamp gives the same.
        return std::clamp(ZVOLeadingInteger64(text), static_cast<long long>(parameter.low),
                          static_cast<long long>(parameter.high));
    // Both arguments must be long long, or std::max could not deduce its type.
    case R::NonNegative: return std::max(0LL, static_cast<long long>(ZVOLeadingInteger32(text)));
    // Exact match: "yes" or "1" is stored as false.
    case R::Boolean: return text == "YES";
    case R::Text: return text;
    case R::NumberList:
    case R::StringList: break;
    }
    // Reached for the list receipts, which the message handler filters out beforehand.
    return std::monostate {};
}

bool ZVOReceiveBoolean(const std::optional<std::string>& text) { return text && *text == "YES"; }

std::optional<std::string> ZVOSetterMessage(std::string_view proxyName, const ZVOParameterSpec& parameter,
                                            const ZVOValue& value)
{
    // Without this check a read-only parameter would still be framed as a set message, only with
    // no text. A value that does not fit its setter form does take that path.
    if (parameter.setter == F::None)
        return std::nullopt;
    return ZVOFrameToolMessage(ZVOMsgSetForTool, proxyName, parameter.code, ZVOFormatValue(parameter.setter, value));
}

std::string ZVOBuildApplicationReport(const ZVOApplicationReport& report)
{
    ZVOMessageWriter w(ZVOMsgRsp);
    // The properties code leads, then "name" ahead of the tool names, since the receiver may
    // create its proxies on getting the name.
    w.addField(ZVOApplicationPropertiesCode);
    w.addParameter(ZVOCodeName, report.name.value_or(std::string()));
    w.addParameter(ZVOCodeTool, report.selectedTool.value_or(std::string()));
    w.addParameter(ZVOCodeRunning, boolText(report.running));
    // The outer loop runs over the kinds, so tools given as Room, SigGen are written as "sgnm",
    // then "rmnm".
    for (const ZVOToolKindSpec& kind : kKinds)
        for (const ZVOApplicationReport::Tool& tool : report.tools)
            if (tool.kind == kind.kind && !kind.nameCode.empty())
                w.addParameter(kind.nameCode, tool.name);
    return w.bytes();
}

std::string ZVOBuildToolReport(std::string_view proxyName, const ZVOToolKindSpec& kind,
                               const std::function<ZVOValue(const ZVOParameterSpec&)>& valueOf)
{
    ZVOMessageWriter w(ZVOMsgRspForTool);
    w.addField(proxyName);
    w.addField(ZVOToolPropertiesCode);
    for (const ZVOParameterSpec& p : kind.parameters) {
        // Skipped before valueOf is called, so the proxy is not asked for values that are not
        // reported.
        if (p.report == F::None)
            continue;
        const ZVOValue value = valueOf(p);
        if (p.report == F::NumberList) {
            // A value of another type than the table expects is written as an empty list, keeping
            // the fields that follow in place.
            const auto* list = std::get_if<std::vector<double>>(&value);
            w.addDoubleList(p.code, list ? *list : std::vector<double> {});
        } else if (p.report == F::StringList) {
            const auto* list = std::get_if<std::vector<std::string>>(&value);
            w.addStringList(p.code, list ? *list : std::vector<std::string> {});
        } else {
            w.addParameter(p.code, ZVOFormatValue(p.report, value).value_or(std::string()));
        }
    }
    return w.bytes();
}

// Names are tried first and exactly, so a proxy called "all" is refreshed alone. Otherwise "ALL"
// or "all" asks for everything, while a missing or unknown value keeps the default of application
// and device.
ZVORefreshScope ZVORefreshScopeFor(const std::optional<std::string>& value, const std::vector<std::string>& proxyNames)
{
    ZVORefreshScope scope;
    if (!value)
        return scope;
    if (std::find(proxyNames.begin(), proxyNames.end(), *value) != proxyNames.end()) {
        scope.what = ZVORefreshScope::What::OneProxy;
        scope.proxyName = *value;
    } else if (equalsIgnoringCase(*value, "all")) {
        scope.what = ZVORefreshScope::What::Full;
    }
    return scope;
}

// Exact, case-sensitive match, so "pelmora" is refused. This list is the only gate before launch()
// opens a URL.
bool ZVOIsCompanionApplication(const std::string& name) { return name == "Pelmora" || name == "Halvix"; }
