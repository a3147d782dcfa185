#pragma once
// Optional operations of a tool window that can give its display away as an
// image or on paper. The grab and print script commands look for them with
// dynamic_cast on the object they are given. Main thread.

#include <string>

class ZEVODisplayImageExport {
public:
    virtual ~ZEVODisplayImageExport() = default;
    // By the path's extension: "eps", "tif", anything else PDF. Answers
    // whether the file was written.
    virtual bool copyDisplayToFile(const std::string& path) = 0;
    // type "tif", "eps" or "pdf".
    virtual bool copyDisplayToClipboard(const std::string& type) = 0;
};

class ZEVODisplayPrinting {
public:
    virtual ~ZEVODisplayPrinting() = default;
    // Prints the display frame fitted to the page, through the print dialog
    // (window-modal) or at once. Answers whether printing could begin.
    virtual bool printDisplay(bool showPrintDialog) = 0;
};
