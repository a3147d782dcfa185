#pragma once
// The application-wide user defaults: registered (never written) at every
// launch, so that a value the user never set reads as registered.

namespace tsl {
class UserDefaults;
}

inline constexpr const char* ZEVOOpenRecentProjectKey = "OpenRecentProjectKey";
inline constexpr const char* ZEVORestoreProjectDeviceInfoKey = "RestoreProjectDeviceInfoKey";
inline constexpr const char* ZEVOModuleStartDeviceKey = "ModuleStartDeviceKey";

class ZEVOApplicationDefaults {
public:
    static void registerDefaults(tsl::UserDefaults& defaults);
};
