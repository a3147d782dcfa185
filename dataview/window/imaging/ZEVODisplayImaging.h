#pragma once
// A window's display frame given away: as PDF, EPS or TIFF data and files,
// on the clipboard, or on paper. Every form comes from one drawing of the
// frame into a QPainter (ZEVOBoxView): PDF by QPdfWriter at one unit per
// point, EPS as that PDF page converted (tsl::pdfPageToEps), TIFF as the
// same drawing in an image of one pixel per point. Any window can use it,
// a live tool's or one without live input; it holds no state of its own
// beyond the print settings all windows share. Main thread.

#include <QByteArray>

#include <memory>
#include <string>

class QPrinter;
class QWidget;

class ZEVODisplayImaging {
public:
    // The print settings every window shares: the printer (the page, and a
    // file when printing to one) and whether the display stands in the
    // middle of the page or at its top.
    struct PrintSettings;
    static PrintSettings& sharedPrintSettings();
    static QPrinter& sharedPrinter();

    // display: the frame that is exported (none: nothing can be made);
    // window: where the alerts and dialogs belong.
    ZEVODisplayImaging(QWidget* display, QWidget* window);

    // Empty when no image can be made (no frame, or one without area).
    QByteArray pdfData() const;
    QByteArray epsData() const;
    QByteArray tiffData() const;

    // By the path's extension, in any case: "eps" EPS, "tif" TIFF, anything
    // else (also "tiff") PDF; written atomically. A failure is shown by an
    // alert that does not wait (ZEVOWriteFailureAlert) and answers false.
    bool copyDisplayToFile(const std::string& path) const;
    // "tif" (any case) TIFF, anything else PDF. False when no image could
    // be made.
    bool copyDisplayToClipboard(const std::string& type) const;
    // The Edit menu's copy: always PDF.
    void copy() const { copyDisplayToClipboard("pdf"); }

    // The user's printing: the print dialog as a sheet on the window, the
    // display fitted to the page and at its top; without a frame the
    // "Print Error" alert.
    void printToolDisplay() const;
    // A script's: fitted, its vertical place left as the settings have it;
    // through the dialog (a sheet, answering at once) or printed at once.
    // Answers whether printing could begin.
    bool printDisplay(bool showDialog) const;
    // The page set-up sheet; its OK keeps the choice in the shared settings.
    void runPageLayout() const;

    // Paints the display fitted into the printer's page. False when the
    // printer could not begin.
    static bool paintOnPrinter(QWidget& display, QPrinter& printer, bool verticallyCentred);

private:
    void openPrintDialog() const;

    QWidget* display_;
    QWidget* window_;
};

struct ZEVODisplayImaging::PrintSettings {
    PrintSettings();
    ~PrintSettings();
    // At 72 dots per inch, so that one unit is one point as on screen.
    std::unique_ptr<QPrinter> printer;
    bool verticallyCentred = true;
};
