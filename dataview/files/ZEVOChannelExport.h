#pragma once
// The file writer behind every channel export (ZEVOChannelExportWriter).
// This library installs its one instance when the program starts, so every
// binary that links the data files can export; the model links no file
// format itself.
//
// A MAT-file holds one structure named after the file, with the fields
// "Parameters" and "Data" in this order, each a structure of the channel's
// fields. A text file is written as it comes, UTF-8. Both are written to a
// temporary file beside the target and renamed over it, so a failure leaves
// any earlier file as it was and nothing half-written. A failure is shown
// through the installed FailurePresenter (the application's alert), or on
// the console when there is none.
//
// Main thread.

#include "ZEVOChannelExportWriter.h"

#include <string>

class ZEVOMatFile;

class ZEVOChannelExport final : public ZEVOChannelExportWriter {
public:
    class FailurePresenter {
    public:
        virtual ~FailurePresenter() = default;
        // An informational alert with one button.
        virtual void showExportFailure(const std::string& title, const std::string& message,
                                       const std::string& buttonTitle) = 0;
    };

    // The instance this library installs.
    static ZEVOChannelExport& installed();
    // Not owned; nullptr sends failures to the console again.
    static void setFailurePresenter(FailurePresenter* presenter);

    // A valid MAT variable name from a file's name without folder and
    // extension: the prefix ("OV" for channels, "VX" for the room analyzer)
    // in front of a name whose first byte (as a signed char) is at most
    // '@'; blanks, '+', '\'', ';', '&', '.', '@' and '?' dropped; ':', '-',
    // '/' and '*' made '_'; every other character outside [A-Za-z0-9_] made
    // one '_'; the prefix in front again when the result does not begin with
    // a letter; at most 63 characters.
    static std::string getSanitizedMatStructName(const std::string& name, const std::string& prefix = "OV");
    // Writes a MAT-file made elsewhere as the channel exports write theirs:
    // to an absolute path, atomically, a failure shown through the
    // presenter. Answers whether it was written.
    static bool writeMatFileObject(const ZEVOMatFile& file, const std::string& path);
    // A file another writer failed to write, told as these exports tell
    // theirs (the presenter, or the console without one); answers false.
    static bool reportWriteFailure(const std::string& path, const std::string& reason);

    bool writeMatFile(const std::string& path, const std::string& headerLine,
                      const ZEVOExportStructure& structure) override;
    bool writeTextFile(const std::string& path, const std::string& text) override;

private:
    ZEVOChannelExport() = default;
};
