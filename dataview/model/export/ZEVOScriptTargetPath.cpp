/*
 * Works on the path text alone and never asks the file system. The two extension functions trim
 * trailing slashes first and then share one dot search, so what one returns is exactly what the
 * other cuts off, along with its dot. namesFileInFolder looks at the path untrimmed, which is how
 * a trailing slash makes it answer false. exportExtension lets a "Format" argument decide whenever
 * there is one and reads the path only without it.
 */
#include "ZEVOScriptTargetPath.h"

#include "FourCharCode.h"
#include "ScriptCommand.h"

#include <optional>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint32_t kTextFormat = tsl::fourCharCode("ATxF");

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    // Both must end together, so "tx" and "txt2" do not match "txt".
    return i == a.size() && !b[i];
}

// Where the extension's dot is; npos when the last component has none. A
// leading dot (a hidden file's name) starts no extension.
std::string::size_type extensionDot(const std::string& path)
{
    const auto slash = path.rfind('/');
    const auto start = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    // A dot at or before the name's start belongs to a folder or a hidden file: in "a.b/c" the dot
    // is at 1 and the name starts at 4.
    if (dot == std::string::npos || dot <= start)
        return std::string::npos;
    const std::string::size_type length = path.size() - dot - 1;
    // "take.final" fails on its five letters, "run_1.0" on the leading digit.
    if (length == 0 || length > 4 || !isLetter(path[dot + 1]))
        return std::string::npos;
    for (auto i = dot + 1; i < path.size(); ++i)
        if (!isLetter(path[i]) && !isDigit(path[i]))
            return std::string::npos;
    return dot;
}

} // namespace

std::string ZEVOScriptTargetPath::trimmed(const std::string& path)
{
    std::string result = path;
    // The size test keeps "/" whole, reduces "//" to "/" and protects back() from an empty string.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string ZEVOScriptTargetPath::extension(const std::string& path)
{
    const std::string t = trimmed(path);
    const auto dot = extensionDot(t);
    return dot == std::string::npos ? std::string() : t.substr(dot + 1);
}

std::string ZEVOScriptTargetPath::withoutExtension(const std::string& path)
{
    const std::string t = trimmed(path);
    const auto dot = extensionDot(t);
    return dot == std::string::npos ? t : t.substr(0, dot);
}

bool ZEVOScriptTargetPath::namesFileInFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty() && name != "." && name != "..";
}

std::string ZEVOScriptTargetPath::exportExtension(const tsl::ScriptCommand& command, const std::string& path)
{
    if (command.argument("Format")) {
        const tsl::Value format = command.valueArgument("Format");
        std::optional<std::uint32_t> code;
        if (format.type() == tsl::Value::Type::Integer || format.type() == tsl::Value::Type::Real)
            code = static_cast<std::uint32_t>(format.toInt());
        else if (const std::string* text = format.string())
            code = tsl::fourCharCodeFromText(*text);
        // A "Format" of another type leaves the code unset, which compares unequal and gives "mat"
        // even for a path ending in .txt.
        return code == kTextFormat ? "txt" : "mat";
    }
    return equalsIgnoringCase(extension(path), "txt") ? "txt" : "mat";
}
