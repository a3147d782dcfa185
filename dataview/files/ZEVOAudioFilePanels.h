#pragma once
// What the recorder's create() needs of the window layer: a save panel and
// an informational alert. The recorder is plain C++; the application
// installs the Qt form of both at launch, and tests install a fake. Both
// run on the main thread.

#include <optional>
#include <string>

class ZEVOAudioFilePanels {
public:
    struct SaveRequest {
        std::string allowedFileType; // the only extension offered ("aif")
        std::string directory; // where the panel opens; empty: its default
        bool canCreateDirectories = true;
        bool canSelectHiddenExtension = true;
        bool extensionHidden = true;
    };

    virtual ~ZEVOAudioFilePanels() = default;

    // Runs the panel modally: the chosen path, with the allowed extension
    // appended when the user left it off, or nothing when cancelled.
    virtual std::optional<std::string> runSavePanel(const SaveRequest& request) = 0;
    virtual void showAlert(const std::string& title, const std::string& message, const std::string& button) = 0;
    // A report that something succeeded. Where nobody can read it (a script
    // command) it must not count as a failure, as an alert does; by default
    // it is the alert.
    virtual void showNotice(const std::string& title, const std::string& message, const std::string& button)
    {
        showAlert(title, message, button);
    }

    // Not owned; nullptr removes it. Without panels create() answers false.
    static void install(ZEVOAudioFilePanels* panels);
    static ZEVOAudioFilePanels* installed();
};
