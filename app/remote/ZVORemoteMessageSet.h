#pragma once
// What travels inside the remote-control frames: the application-level
// codes, the commands, each tool's parameter table with the text form of
// its setter, its report and how a received value is stored, and the two
// property reports. Every code is four ASCII characters, compared
// case-sensitively (only the refresh argument "all" is not).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Application-level codes ('g', 's', 'r').
inline constexpr std::string_view ZVOCodeName = "name";
inline constexpr std::string_view ZVOCodeTool = "tool";
inline constexpr std::string_view ZVOCodeRunning = "rnng";
inline constexpr std::string_view ZVOCodeConnected = "cnct";
// Commands ('c').
inline constexpr std::string_view ZVOCommandLaunch = "lnch";
inline constexpr std::string_view ZVOCommandRefresh = "rfrs";
inline constexpr std::string_view ZVOCommandStart = "strt";
inline constexpr std::string_view ZVOCommandStop = "stop";

inline constexpr std::string_view ZVOAudioDeviceProxyName = "AudioDevice";

// The kinds of proxy, in the order of the full report after the device.
enum class ZVOToolKind : std::uint8_t { AudioDevice, SigGen, Octave, DFFT, Room, Meter, Dosimeter, Scope };

enum class ZVOValueForm : std::uint8_t {
    None, // not sent in this form
    Integer,
    Number3,
    Number2,
    Number1,
    Boolean,
    Text,
    NumberList,
    StringList,
};

enum class ZVOReceipt : std::uint8_t {
    Number,
    Integer,
    Clamped, // an integer held to low..high
    NonNegative, // an integer, negative values stored as 0
    Boolean,
    Text,
    NumberList, // remote role only
    StringList, // remote role only
};

struct ZVOParameterSpec {
    std::string_view code;
    std::string_view property;
    ZVOValueForm setter;
    ZVOValueForm report;
    ZVOReceipt receipt;
    int low = 0;
    int high = 0;
};

struct ZVOToolKindSpec {
    ZVOToolKind kind;
    // The proxy's name until the peer names it ("AudioDevice", "SigGen",
    // "Octave", "DFFT"); empty for the tools the peer names.
    std::string_view defaultName;
    // The "aprp" code carrying the peer's name for it; empty for the device.
    std::string_view nameCode;
    std::span<const ZVOParameterSpec> parameters;
};

// A property's value: none, integer, number, boolean, text, or a list.
using ZVOValue =
    std::variant<std::monostate, long long, double, bool, std::string, std::vector<double>, std::vector<std::string>>;

const ZVOToolKindSpec& ZVOToolKindSpecFor(ZVOToolKind kind);
// All kinds, the device first, then the tools in report order.
std::span<const ZVOToolKindSpec> ZVOToolKindSpecs();
// The kind whose "aprp" name code this is.
const ZVOToolKindSpec* ZVOToolKindForNameCode(std::string_view code);
const ZVOParameterSpec* ZVOFindParameter(const ZVOToolKindSpec& kind, std::string_view code);

// A value in a text form; absent for none, for a list form, or for a value
// that does not fit the form.
std::optional<std::string> ZVOFormatValue(ZVOValueForm form, const ZVOValue& value);
// A received text as the parameter stores it (lists do not come this way).
ZVOValue ZVOReceiveValue(const ZVOParameterSpec& parameter, const std::string& text);
bool ZVOReceiveBoolean(const std::optional<std::string>& text);

// The 'S' message setting a parameter on the peer's proxy of that name;
// absent when the parameter has no setter.
std::optional<std::string> ZVOSetterMessage(std::string_view proxyName, const ZVOParameterSpec& parameter,
                                            const ZVOValue& value);

// The application-level report ('r' "aprp"): "name", "tool", "rnng", then
// the name of each tool present under its code, in report order. An absent
// value is written as an empty field, so the peer's pairs stay aligned.
struct ZVOApplicationReport {
    std::optional<std::string> name;
    std::optional<std::string> selectedTool;
    bool running = false;
    struct Tool {
        ZVOToolKind kind;
        std::string name;
    };
    std::vector<Tool> tools;
};
std::string ZVOBuildApplicationReport(const ZVOApplicationReport& report);

// A tool's report ('R', name, "tprp"): each reported parameter in table
// order, lists as code, count and elements; an absent value is an empty
// field (an absent list, a count of 0).
std::string ZVOBuildToolReport(std::string_view proxyName, const ZVOToolKindSpec& kind,
                               const std::function<ZVOValue(const ZVOParameterSpec&)>& valueOf);

// What 'c' "rfrs" with this value asks for.
struct ZVORefreshScope {
    enum class What { OneProxy, Full, ApplicationAndDevice };
    What what = What::ApplicationAndDevice;
    std::string proxyName; // for OneProxy
};
ZVORefreshScope ZVORefreshScopeFor(const std::optional<std::string>& value, const std::vector<std::string>& proxyNames);

// The companion applications a "lnch" may open: "<name>://vorlaneappctl".
bool ZVOIsCompanionApplication(const std::string& name);
