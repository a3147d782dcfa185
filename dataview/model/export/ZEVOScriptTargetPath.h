#pragma once
// The "ToDirectory" path of the export and grab commands: the last
// component's extension chooses the format and is then removed. Only a
// file type counts as an extension (one to four letters or digits, the
// first a letter), so that a folder named "run_1.0" or "take.final" keeps
// its whole name. Trailing slashes go, except for the root itself.

#include <string>

namespace tsl {
class ScriptCommand;
}

namespace ZEVOScriptTargetPath {

std::string trimmed(const std::string& path);
// The extension without its dot; empty when the last component has none.
std::string extension(const std::string& path);
std::string withoutExtension(const std::string& path);
// Whether the path names a file in its folder: it ends in a name, not in
// "/", and that name is neither "." nor "..", either of which would put
// the file beside or above the folder given.
bool namesFileInFolder(const std::string& path);
// The data files' extension of an export: "txt" for the text format code
// 'ATxF', or, without any "Format", for a path that ends in .txt; "mat"
// otherwise.
std::string exportExtension(const tsl::ScriptCommand& command, const std::string& path);

} // namespace ZEVOScriptTargetPath
