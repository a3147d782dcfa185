// The export script command, as every element answers it: the element that
// receives it plays no part; the direct parameter (a tool window or one data
// channel) is written under "ToDirectory".
#include "OVRAElement.h"

#include "FourCharCode.h"
#include "ScriptCommand.h"
#include "ZEVOExportFileNames.h"
#include "ZEVOExportableModule.h"
#include "ZVODataChannelCore.h"

#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace {

constexpr std::uint32_t kTextFormat = tsl::fourCharCode("ATxF");

const char* const kInvalidTarget = "The 'to' parameter was invalid.";
const char* const kRelativeTarget = "The 'to' parameter was not an absolute path.";
const char* const kDirectoryNotCreated = "The directory could not be created. Please make sure the directory does not "
                                         "already exist, and that its parent directory does.";
const char* const kUnknownObject = "An unknown object was passed in the direct parameter.";

bool fail(tsl::ScriptCommand& command, int number, const char* text)
{
    command.setScriptError(number, text);
    return false;
}

// Without trailing slashes, except for the root itself.
std::string trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string::size_type lastComponentStart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Where the last component's extension starts (its dot); npos when it has
// none. A leading dot starts no extension.
std::string::size_type extensionDot(const std::string& path)
{
    const auto start = lastComponentStart(path);
    const auto dot = path.rfind('.');
    return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// "txt" for the text format code, or, with no "Format" at all, for a path
// that ends in .txt; "mat" otherwise.
std::string extensionFor(const tsl::ScriptCommand& command, const std::string& path)
{
    if (command.argument("Format")) {
        const tsl::Value format = command.valueArgument("Format");
        std::optional<std::uint32_t> code;
        if (format.type() == tsl::Value::Type::Integer || format.type() == tsl::Value::Type::Real)
            code = static_cast<std::uint32_t>(format.toInt());
        else if (const std::string* text = format.string())
            code = tsl::fourCharCodeFromText(*text);
        return code == kTextFormat ? "txt" : "mat";
    }
    const auto dot = extensionDot(path);
    return dot != std::string::npos && equalsIgnoringCase(std::string_view(path).substr(dot + 1), "txt") ? "txt"
                                                                                                         : "mat";
}

bool exportModule(tsl::ScriptCommand& command, const ZEVOExportableModule& module, const std::string& directory,
                  const std::string& extension)
{
    if (::mkdir(directory.c_str(), 0777) != 0)
        return fail(command, tsl::kScriptErrorInvalidValue, kDirectoryNotCreated);
    const unsigned count = module.dataChannelCount();
    // A tool without channels has written nothing.
    return count > 0 && ZEVOExportFileNames::writeChannels(directory, extension, count, [&module](unsigned i) {
               return module.dataChannelAtIndex(i);
           });
}

} // namespace

bool OVRAElement::handleExportScriptCommand(tsl::ScriptCommand& command) const
{
    tsl::ScriptableObject* object = command.evaluatedDirectParameter();
    const tsl::Value target = command.valueArgument("ToDirectory");
    const std::string* given = target.string();
    if (!given)
        return fail(command, tsl::kScriptErrorMissingArgument, kInvalidTarget);
    if (given->find('\0') != std::string::npos)
        return fail(command, tsl::kScriptErrorInvalidValue, kInvalidTarget);
    if (given->empty() || given->front() != '/')
        return fail(command, tsl::kScriptErrorInvalidValue, kRelativeTarget);

    std::string path = trimmed(*given);
    const std::string extension = extensionFor(command, path);
    if (const auto dot = extensionDot(path); dot != std::string::npos)
        path.erase(dot);

    if (const auto* module = dynamic_cast<const ZEVOExportableModule*>(object))
        return exportModule(command, *module, path, extension);

    if (auto* channel = dynamic_cast<ZVODataChannelCore*>(object)) {
        const auto start = lastComponentStart(path);
        if (start == path.size())
            return fail(command, tsl::kScriptErrorInvalidValue, kInvalidTarget);
        // The file's own name only: the directory is taken as given.
        for (auto i = start; i < path.size(); ++i)
            if (path[i] == ':')
                path[i] = '-';
        return channel->writeDataToFile(path + "." + extension);
    }
    return fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
}
