#pragma once
// Every alert and file panel of the application shell goes through one
// presenter, so that the dialogs can be replaced (tests answer them from a
// script). The calls return when the user has answered, but for a notice,
// which stays on screen until it is closed. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

struct ZEVOAlert {
    enum class Style { Informational, Warning, Critical };

    Style style = Style::Warning;
    std::string title;
    std::string message;
    // Titles in order; the first is the default button. At least one.
    std::vector<std::string> buttons;
    // The window the alert belongs to (a sheet on it); nullptr for an
    // application-wide alert.
    QWidget* window = nullptr;
};

struct ZEVOFilePanel {
    std::string title;
    // Extensions without the dot; empty: any file may be chosen.
    std::vector<std::string> extensions;
    // The folder and name the panel starts with.
    std::string directory;
    std::string fileName;
    QWidget* window = nullptr;
};

// The panel of a data export: it names a new folder for the files of
// several channels, or one channel's file. Its format pop-up (or a tool's
// own accessory view in its place) chooses the files' format: item 1
// MAT-files ("mat"), any other text files ("txt").
struct ZEVOExportPanel {
    std::string title;
    std::string message;
    // true while a folder is named; a file's extension follows the pop-up.
    bool savingDir = true;
    std::string fileName;
    int formatIndex = 1;
    // A tool's accessory view in place of the pop-up; it gets the panel's
    // dialog (when the panel is one) before the panel runs.
    QWidget* accessoryView = nullptr;
    std::function<void(QFileDialog*)> panelOpened;
    QWidget* window = nullptr;
};

struct ZEVOExportChoice {
    // The folder or file, the file with the format's extension.
    std::string path;
    int formatIndex = 1;
};

class ZEVOAlertPresenter {
public:
    virtual ~ZEVOAlertPresenter() = default;

    // The index of the chosen button; the last button when the alert was
    // dismissed without one (Escape, closing the dialog).
    virtual int runAlert(const ZEVOAlert& alert) = 0;
    // Shows the alert without waiting for it: a report nothing depends on.
    // Its buttons only close it.
    virtual void showNotice(const ZEVOAlert& alert) = 0;
    // The chosen path, with the first extension added when the name has
    // none; nothing when cancelled.
    virtual std::optional<std::string> runSavePanel(const ZEVOFilePanel& panel) = 0;
    virtual std::optional<std::string> runOpenPanel(const ZEVOFilePanel& panel) = 0;
    // Nothing when cancelled.
    virtual std::optional<ZEVOExportChoice> runExportPanel(const ZEVOExportPanel& panel) = 0;
};
