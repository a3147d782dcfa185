#pragma once
// The project file (extension "teslproj"): one keyed archive holding the
// project window's size, the project dictionary, the registry's kind names,
// each kind's tool windows and every audio device. Root keys, in the order
// written:
//   "ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey" (floats),
//   "ZEVOProjectDictionaryKey" (dictionary), "ZEVOBundleNamesKey" (texts),
//   "ZEVOBundleInstanceArraysKey" (per kind, a ZEVOToolInstanceList),
//   "ZEVODeviceListKey" (device objects), "ZEVOHostByteOrderKey" (1),
//   "ZEVOTeSlVersionKey", "ZEVOTeSlRevisionKey" (texts).
// Reading checks all of it before anything of it is used.

#include "KeyedUnarchiver.h"
#include "Value.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOPlugIn.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tsl {
class Archivable;
}

inline constexpr const char* ZEVOProjectFileExtension = "teslproj";
inline constexpr const char* ZEVOWindowContentWidthKey = "ZEVOWindowContentWidthKey";
inline constexpr const char* ZEVOWindowContentHeightKey = "ZEVOWindowContentHeightKey";
inline constexpr const char* ZEVOProjectDictionaryKey = "ZEVOProjectDictionaryKey";
inline constexpr const char* ZEVOBundleNamesKey = "ZEVOBundleNamesKey";
inline constexpr const char* ZEVOBundleInstanceArraysKey = "ZEVOBundleInstanceArraysKey";
inline constexpr const char* ZEVODeviceListKey = "ZEVODeviceListKey";
// Entries of the project dictionary.
inline constexpr const char* ZEVOMainWindowSizeKey = "ZEVOMainWindowSizeKey";
inline constexpr const char* ZEVODeviceSetupWindowSizeKey = "ZEVODeviceSetupWindowSizeKey";
inline constexpr const char* ZEVODeviceSetupWindowVisibleKey = "ZEVODeviceSetupWindowVisibleKey";

// A file that is not a project, or a damaged one.
class ZEVOProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a save writes; nothing is owned.
struct ZEVOProjectSnapshot {
    float contentWidth = 0;
    float contentHeight = 0;
    tsl::Dictionary dictionary;
    std::vector<std::string> bundleNames;
    // Per kind, in the order of bundleNames.
    std::vector<std::vector<ZEVOPlugIn*>> instances;
    std::vector<const tsl::Archivable*> devices;
};

// What a read gives; the windows and devices are new, unshown and unbound.
struct ZEVOProjectContents {
    float contentWidth = 0;
    float contentHeight = 0;
    tsl::Dictionary dictionary;
    // Absent in older projects.
    std::optional<std::vector<std::string>> bundleNames;
    std::vector<std::vector<std::unique_ptr<ZEVOPlugIn>>> instances;
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> devices;
    std::int64_t byteOrder = 0;
    // Stored values their owners refused and replaced by their defaults.
    std::vector<tsl::KeyedUnarchiver::RefusedValue> refusedValues;
};

class ZEVOProjectFile {
public:
    // Throws tsl::ArchiveError when a window or device cannot be written.
    static tsl::Data encode(const ZEVOProjectSnapshot& snapshot);
    // Whether a saved list's kind is registered: a list of such a kind that
    // cannot be read makes the file damaged; one of another kind is a
    // missing tool. Position is the list's place, for files without names.
    using KindCheck = std::function<bool(const std::string* name, std::size_t position)>;
    // Throws ZEVOProjectFileError.
    static ZEVOProjectContents decode(const tsl::Data& bytes, const KindCheck& isRegistered);

    // A frame as four floats x, y, width, height, in this host's order, and
    // back, swapping each value when the file's byte order says so; nothing
    // for data of another length.
    static tsl::Data encodeFrame(const std::array<float, 4>& frame);
    static std::optional<std::array<float, 4>> decodeFrame(const tsl::Value& data, std::int64_t byteOrder);
};
