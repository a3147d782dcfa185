#pragma once
// The application's version and build, written into every archive under
// "ZEVOTeSlVersionKey" and "ZEVOTeSlRevisionKey" (also by libraries and
// plug-ins: it is always the application's).

#include <string>

namespace tsl {
const std::string& applicationName();
const std::string& applicationVersion();
const std::string& applicationBuild();
// Dotted versions compared number by number ("1.10" is above "1.9"):
// negative, 0 or positive.
int compareVersions(const std::string& a, const std::string& b);
} // namespace tsl
