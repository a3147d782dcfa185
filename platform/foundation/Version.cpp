/*
 * Supplies the application's name, version and build as strings fixed at compile time, and
 * compares dotted version numbers.
 */
#include "Version.h"

#include <sstream>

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
int compareVersions(const std::string& a, const std::string& b)
{
    std::istringstream x(a);
    std::istringstream y(b);
    for (;;) {
        // A component that is missing counts as 0, so "1.2" equals "1.2.0" and is below "1.2.1".
        // The loop ends at the first difference or once both strings have run out.
        long p = 0;
        long q = 0;
        const bool more = bool(x >> p);
        const bool others = bool(y >> q);
        if (!more && !others)
            return 0;
        if (p != q)
            return p < q ? -1 : 1;
        x.ignore(1, '.');
        y.ignore(1, '.');
    }
}
} // namespace tsl
