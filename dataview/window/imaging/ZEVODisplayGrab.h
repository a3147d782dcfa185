#pragma once
// The grab and print script commands of any window with a display: the
// direct parameter names the window (a ZEVODisplayImageExport), "ToDirectory"
// the file to write (despite its name) and "Format" 'FEps', 'FTif' or any
// other code for PDF. Both answer the command at once; a script never waits
// for a person. Main thread.

#include <string>

namespace tsl {
class ScriptCommand;
}

class ZEVODisplayPrinting;

namespace ZEVODisplayGrab {

// The file a grab to `path` writes: its extension chosen by the format (or,
// without one, by the path's own extension: "tif…" TIFF, "eps" EPS, anything
// else PDF), and every ':' of the file name turned into '-'. The folders
// along the path keep their names, so the file lands in the folder given.
std::string targetFile(const std::string& path, bool hasFormat, unsigned format);

// Sets the command's result (true when written or copied) or its error.
bool handleGrabScriptCommand(tsl::ScriptCommand& command);

// The print command: hasDisplay false gives -1708, a dialog asked for is
// refused, and a printer that does not begin is a failure.
bool handlePrintScriptCommand(tsl::ScriptCommand& command, ZEVODisplayPrinting* printing, bool hasDisplay);

} // namespace ZEVODisplayGrab
