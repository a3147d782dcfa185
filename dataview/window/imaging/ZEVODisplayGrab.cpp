/*
 * Answers the grab and print script commands. A grab goes to a file when the command has a
 * ToDirectory argument and to the clipboard otherwise; for a file, targetFile() settles the name
 * and type. Both handlers check their arguments before they touch the display, and each way out
 * leaves a result on the command, with an error beside it when fail() refuses the request.
 */
#include "ZEVODisplayGrab.h"

#include "FourCharCodeLiteral.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptableObject.h"
#include "ZEVODisplayExport.h"
#include "ZEVOScriptTargetPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

const char* const kNotAbsolute = "The 'to' parameter was not an absolute path.";
const char* const kInvalidTarget = "The 'to' parameter was invalid.";
const char* const kUnknownObject = "An unknown object was passed in the direct parameter.";
const char* const kNoPrintImage = "The image data could not be created for printing.";
const char* const kNoPrintDialog = "A script cannot show the print dialog: it opens for a person only.";
const char* const kNotPrinted = "The display could not be printed: no printer took the page.";

constexpr unsigned kFormatEPS = tsl::fourCharCode("FEps");
constexpr unsigned kFormatTIFF = tsl::fourCharCode("FTif");

std::string lowercase(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool fail(tsl::ScriptCommand& command, int number, const char* text)
{
    command.setScriptError(number, text);
    command.setResult(tsl::Value(false));
    return false;
}

// Unknown codes fall through to PDF, and so does the 0 that callers pass when there is no Format
// argument.
std::string typeForFormat(unsigned format)
{
    if (format == kFormatEPS)
        return "eps";
    if (format == kFormatTIFF)
        return "tif";
    return "pdf";
}

} // namespace

std::string ZEVODisplayGrab::targetFile(const std::string& path, bool hasFormat, unsigned format)
{
    std::string type = typeForFormat(hasFormat ? format : 0);
    if (!hasFormat) {
        const std::string extension = lowercase(ZEVOScriptTargetPath::extension(path));
        // "tiff" is shortened to "tif" here, because ZEVODisplayImaging::copyDisplayToFile() knows
        // TIFF only by that spelling and would write a PDF.
        if (extension.compare(0, 3, "tif") == 0 && extension.size() >= 3)
            type = "tif";
        else if (extension == "eps")
            type = "eps";
    }
    std::filesystem::path file(ZEVOScriptTargetPath::withoutExtension(path));
    std::string name = file.filename().string();
    // Only the last component is changed: "/a:b/c:d.eps" with FTif becomes "/a:b/c-d.tif".
    std::replace(name.begin(), name.end(), ':', '-');
    return (file.parent_path() / (name + "." + type)).string();
}

bool ZEVODisplayGrab::handleGrabScriptCommand(tsl::ScriptCommand& command)
{
    const tsl::Value formatValue = command.valueArgument("Format");
    const bool hasFormat = formatValue.type() != tsl::Value::Type::None;
    const unsigned format = hasFormat ? static_cast<unsigned>(formatValue.toInt()) : 0;
    auto* display = dynamic_cast<ZEVODisplayImageExport*>(command.evaluatedDirectParameter());
    if (command.argument("ToDirectory")) {
        const tsl::Value value = command.valueArgument("ToDirectory");
        // A value that is no string becomes an empty path, which fails the absolute test below.
        const std::string path = value.string() ? *value.string() : std::string();
        if (!std::filesystem::path(path).is_absolute())
            return fail(command, tsl::kScriptErrorInvalidValue, kNotAbsolute);
        // A NUL byte would end the name early in C file calls.
        if (!ZEVOScriptTargetPath::namesFileInFolder(path) || path.find('\0') != std::string::npos)
            return fail(command, tsl::kScriptErrorInvalidValue, kInvalidTarget);
        // The path is judged before the object, so a command wrong in both gets the path's error.
        if (!display)
            return fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
        const bool written = display->copyDisplayToFile(targetFile(path, hasFormat, format));
        command.setResult(tsl::Value(written));
        return written;
    }
    if (!display)
        return fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
    const bool copied = display->copyDisplayToClipboard(typeForFormat(format));
    command.setResult(tsl::Value(copied));
    return copied;
}

bool ZEVODisplayGrab::handlePrintScriptCommand(tsl::ScriptCommand& command, ZEVODisplayPrinting* printing,
                                               bool hasDisplay)
{
    const bool showDialog = command.valueArgument("ShowPrintDialog").toBool();
    // Tested before the dialog request: with both at fault the script gets kNoPrintImage.
    if (!hasDisplay || !printing)
        return fail(command, tsl::kScriptErrorInvalidValue, kNoPrintImage);
    // A scripted request never waits for a person.
    if (showDialog)
        return fail(command, tsl::kScriptErrorInvalidValue, kNoPrintDialog);
    if (!printing->printDisplay(false))
        return fail(command, tsl::kScriptErrorFailed, kNotPrinted);
    command.setResult(tsl::Value(true));
    return true;
}
