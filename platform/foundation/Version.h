#pragma once
// The application's version and build, written into every archive under
// "ZEVOTeSlVersionKey" and "ZEVOTeSlRevisionKey" (also by libraries and
// plug-ins: it is always the application's).

#include <string>

namespace tsl {
const std::string& applicationName();
const std::string& applicationVersion();
const std::string& applicationBuild();
} // namespace tsl
