#include "Version.h"

namespace tsl {
const std::string& applicationName()
{
    static const std::string name = "Tessaline";
    return name;
}
const std::string& applicationVersion()
{
    static const std::string version = TESSALINE_VERSION;
    return version;
}
const std::string& applicationBuild()
{
    static const std::string build = TESSALINE_BUILD;
    return build;
}
} // namespace tsl
