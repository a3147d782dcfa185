#pragma once
// The help, feedback and support commands of the application menu. The
// local help is the help book "Tessaline Help" (TessalineHelp.html and
// TessalineHelp.pdf) in the application's resource folders; the feedback and
// support pages are the addresses under "FeedbackAddressKey" and
// "SupportAddressKey" in the user defaults. Every address goes to the desktop
// through QDesktopServices, and only a web page (http, https) or an existing
// local HTML or PDF document is handed on: a user default never starts a
// program. What cannot be opened is said in an alert. Main thread.

#include <QUrl>

#include <optional>
#include <string>
#include <vector>

class ZEVOAlertPresenter;

inline constexpr const char* ZEVOFeedbackAddressKey = "FeedbackAddressKey";
inline constexpr const char* ZEVOSupportAddressKey = "SupportAddressKey";
inline constexpr const char* ZEVOFeedbackAddress = "https://tessaline.example.org/feedback";
inline constexpr const char* ZEVOSupportAddress = "https://tessaline.example.org/support";
inline constexpr const char* ZEVOHelpBookFolder = "Tessaline Help";

class ZEVOHelpCommands {
public:
    ZEVOHelpCommands(ZEVOAlertPresenter& presenter, std::vector<std::string> resourceFolders);

    // The build tree's resource folder (when built with one), then the
    // installed one beside the program (../share/tessaline).
    static std::vector<std::string> standardResourceFolders();

    // Each answers whether an address went to the desktop.
    bool localHelp();
    bool localHelpPDF();
    bool sendFeedback();
    bool onlineSupport();

    // The help book's file with that extension ("html", "pdf") in the first
    // resource folder that has it.
    std::optional<std::string> helpFile(const std::string& extension) const;
    // The address when it is one that may be opened; otherwise why not.
    static std::optional<QUrl> openableAddress(const std::string& text, std::string* why = nullptr);

private:
    bool openHelp(const std::string& extension);
    bool openAddressFromDefaults(const char* key, const char* what);
    bool open(const QUrl& url, const std::string& what);
    void tell(const std::string& title, const std::string& message);

    ZEVOAlertPresenter& presenter_;
    std::vector<std::string> resourceFolders_;
};
