/*
 * Turns each menu command into one address and hands it to the desktop. The help commands search
 * the resource folders for a file, the other two read a user default and pass it through
 * openableAddress; both ways meet in open, the one place that calls QDesktopServices. A failure is
 * told to the user where it occurs and comes back as false, so a caller need not report it again.
 */
#include "ZEVOHelpCommands.h"

#include "UserDefaults.h"
#include "ZEVOAlertPresenter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

ZEVOHelpCommands::ZEVOHelpCommands(ZEVOAlertPresenter& presenter, std::vector<std::string> resourceFolders)
    : presenter_(presenter),
      resourceFolders_(std::move(resourceFolders))
{
}

std::vector<std::string> ZEVOHelpCommands::standardResourceFolders()
{
    // The order matters: helpFile takes the first match, so a build folder wins over the installed
    // one.
    std::vector<std::string> folders;
#ifdef TESSALINE_RESOURCE_BUILD_DIR
    folders.emplace_back(TESSALINE_RESOURCE_BUILD_DIR);
#endif
    // cleanPath resolves the ".." in the text: a program in /usr/bin gives /usr/share/tessaline.
    folders.push_back(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessaline")).toStdString());
    return folders;
}

bool ZEVOHelpCommands::localHelp() { return openHelp("html"); }
bool ZEVOHelpCommands::localHelpPDF() { return openHelp("pdf"); }
bool ZEVOHelpCommands::sendFeedback() { return openAddressFromDefaults(ZEVOFeedbackAddressKey, "feedback page"); }
bool ZEVOHelpCommands::onlineSupport() { return openAddressFromDefaults(ZEVOSupportAddressKey, "support page"); }

// For "pdf" the file sought in each resource folder is "Tessaline Help/TessalineHelp.pdf".
std::optional<std::string> ZEVOHelpCommands::helpFile(const std::string& extension) const
{
    // The book's file is named after its folder, without the spaces.
    const QString name = QString::fromLatin1(ZEVOHelpBookFolder).remove(QLatin1Char(' ')) + QLatin1Char('.')
        + QString::fromStdString(extension);
    for (const std::string& folder : resourceFolders_) {
        const QFileInfo file(QDir(QString::fromStdString(folder)).filePath(QLatin1String(ZEVOHelpBookFolder))
                             + QLatin1Char('/') + name);
        // False for a missing file and for a directory, so a folder holding only the HTML book
        // does not end the search for the PDF.
        if (file.isFile())
            return file.absoluteFilePath().toStdString();
    }
    return std::nullopt;
}

bool ZEVOHelpCommands::openHelp(const std::string& extension)
{
    const std::optional<std::string> file = helpFile(extension);
    if (!file) {
        tell("The help is not installed",
             "Tessaline looked for the help book \"" + std::string(ZEVOHelpBookFolder) + "\" (" + extension
                 + ") in its resource folders and found none. Reinstalling Tessaline puts it back.");
        return false;
    }
    return open(QUrl::fromLocalFile(QString::fromStdString(*file)), "help");
}

// The reason is written only on a refusal, and the pointer may be null.
std::optional<QUrl> ZEVOHelpCommands::openableAddress(const std::string& text, std::string* why)
{
    // Surrounding blanks are dropped before parsing. A host name typed without a scheme has an
    // empty scheme and is refused further down.
    const QUrl url(QString::fromStdString(text).trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The host is required as well, so a bare "http:" does not pass.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    if (url.isValid() && url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        // Only the last suffix counts, in lower case: "Guide.PDF" passes this test, "guide.pdf.sh"
        // gives "sh" and fails.
        const QString suffix = file.suffix().toLower();
        // A document the desktop shows, never a program it would run.
        if (file.isFile() && !file.isExecutable()
            && (suffix == QLatin1String("html") || suffix == QLatin1String("htm") || suffix == QLatin1String("pdf")))
            return url;
        if (why)
            *why = "it is not a local HTML or PDF document";
        return std::nullopt;
    }
    if (why)
        *why = text.empty() ? "no address is set" : "only web pages (http, https) and local documents are opened";
    return std::nullopt;
}

bool ZEVOHelpCommands::openAddressFromDefaults(const char* key, const char* what)
{
    // Read anew at each command, so a changed default takes effect without a restart.
    const std::string text = tsl::UserDefaults::standard().stringForKey(key);
    std::string why;
    const std::optional<QUrl> url = openableAddress(text, &why);
    if (!url) {
        tell(std::string("The ") + what + " cannot be opened",
             "The address \"" + text + "\" (user default " + key + ") was not opened: " + why + ".");
        return false;
    }
    return open(*url, what);
}

// Does not check the address itself: callers pass a help file they found or an address
// openableAddress has accepted.
bool ZEVOHelpCommands::open(const QUrl& url, const std::string& what)
{
    // True says that the desktop took the request, not that the page was shown.
    if (QDesktopServices::openUrl(url))
        return true;
    tell("The " + what + " cannot be opened",
         "The desktop could not open " + url.toDisplayString().toStdString() + ".");
    return false;
}

void ZEVOHelpCommands::tell(const std::string& title, const std::string& message)
{
    ZEVOAlert alert;
    alert.style = ZEVOAlert::Style::Warning;
    alert.title = title;
    alert.message = message;
    alert.buttons = {"OK"};
    presenter_.runAlert(alert);
}
