// The export script command, as every element answers it: the element that
// receives it plays no part; the direct parameter (a tool window or one data
// channel) is written under "ToDirectory".
#include "OVRAElement.h"

#include "ScriptCommand.h"
#include "ZEVOExportFileNames.h"
#include "ZEVOExportableModule.h"
#include "ZEVOScriptTargetPath.h"
#include "ZVODataChannelCore.h"

#include <string>

#include <sys/stat.h>

namespace {

const char* const kInvalidTarget = "The 'to' parameter was invalid.";
const char* const kRelativeTarget = "The 'to' parameter was not an absolute path.";
const char* const kDirectoryNotCreated = "The directory could not be created. Please make sure the directory does not "
                                         "already exist, and that its parent directory does.";
const char* const kUnknownObject = "An unknown object was passed in the direct parameter.";

// Answers false itself, so that a refusal is a single return statement.
bool fail(tsl::ScriptCommand& command, int number, const char* text)
{
    command.setScriptError(number, text);
    return false;
}

// For "/a/b" this is 3, the index of "b"; for "/a/" it equals the length, which means that the
// name is empty.
std::string::size_type lastComponentStart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool exportModule(tsl::ScriptCommand& command, const ZEVOExportableModule& module, const std::string& directory,
                  const std::string& extension)
{
    // mkdir makes one level only and fails when the path exists, so an export never mixes its
    // files into an older folder. The process's umask narrows the mode.
    if (::mkdir(directory.c_str(), 0777) != 0)
        return fail(command, tsl::kScriptErrorInvalidValue, kDirectoryNotCreated);
    const unsigned count = module.dataChannelCount();
    // A tool without channels has written nothing.
    return count > 0 && ZEVOExportFileNames::writeChannels(directory, extension, count, [&module](unsigned i) {
               // Capturing module by reference is enough, because writeChannels calls the function
               // only before it returns.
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
    // A std::string can carry a zero byte, but mkdir reads a C string and would stop there,
    // creating a shorter path than the one given.
    if (given->find('\0') != std::string::npos)
        return fail(command, tsl::kScriptErrorInvalidValue, kInvalidTarget);
    // The empty test comes first because front() needs at least one character.
    if (given->empty() || given->front() != '/')
        return fail(command, tsl::kScriptErrorInvalidValue, kRelativeTarget);

    const std::string extension = ZEVOScriptTargetPath::exportExtension(command, *given);
    std::string path = ZEVOScriptTargetPath::withoutExtension(*given);

    // For a tool the path becomes a new directory and the extension goes to each channel's file
    // inside it. A null object fails both casts and ends at the unknown-object error.
    if (const auto* module = dynamic_cast<const ZEVOExportableModule*>(object))
        return exportModule(command, *module, path, extension);

    if (auto* channel = dynamic_cast<ZVODataChannelCore*>(object)) {
        const auto start = lastComponentStart(path);
        // Without a name after the last slash, the file would be called by its extension alone.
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
