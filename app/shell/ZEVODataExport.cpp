/*
 * Captures the current data of armed live tools and writes tools' data to disk, for all tools, one
 * kind, one tool or one channel. The folder exports share one path: chooseFolder() runs the panel
 * and creates the chosen folder, then writeTool() or writeChannels() fills it, with a subfolder
 * per tool when several are exported. A single channel, or a tool without live input exported
 * alone, goes to one file instead. The format picked in a panel is kept in formatIndex_ and
 * offered again by later panels.
 */
#include "ZEVODataExport.h"

#include "UIStrings.h"
#include "ZEVOAlertPresenter.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVOExportFileNames.h"
#include "ZEVOPlugIn.h"
#include "ZEVOProjectWindow.h"
#include "ZEVOToolRegistry.h"
#include "ZVODataChannelCore.h"
#include "ZVOLiveModuleCore.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

const char* const kFolderMessage = "Name the folder in which to save the data files.";

// Gives null for a null tool, one without live input, one that is not armed, or one that is no
// ZVOLiveModuleCore, so callers need a single test.
ZVOLiveModuleCore* armedLiveTool(ZEVOPlugIn* tool)
{
    auto* live = tool && tool->isLiveTool() ? dynamic_cast<ZVOLiveModuleCore*>(tool) : nullptr;
    return live && live->isArmed() ? live : nullptr;
}

// The tool's own accessory view, when it offers one for the panel.
QWidget* ownAccessoryView(ZEVOPlugIn* tool)
{
    auto* own = tool ? dynamic_cast<ZEVOPlugInDataExport*>(tool) : nullptr;
    return own && tool->supportsDataExport() && tool->hasSavePanelAccessoryView() ? own->savePanelAccessoryView()
                                                                                  : nullptr;
}

void offerAccessoryView(ZEVOExportPanel& panel, ZEVOPlugIn* tool)
{
    if (QWidget* view = ownAccessoryView(tool)) {
        panel.accessoryView = view;
        auto* own = dynamic_cast<ZEVOPlugInDataExport*>(tool);
        // The callback keeps a bare pointer to the tool, so the tool has to stay alive for as long
        // as the panel may call it.
        panel.panelOpened = [own](QFileDialog* dialog) { own->setSavePanel(dialog); };
    }
}

} // namespace

ZEVODataExport::ZEVODataExport(ZEVOApplicationDelegate& delegate) : delegate_(delegate) {}

void ZEVODataExport::captureDataInModulesWithName(const std::string& kind)
{
    if (const std::vector<ZEVOPlugIn*>* modules = delegate_.registry().getModuleArrayForPlugIn(kind)) {
        // The loop walks a copy, so it stays valid even if a capture changes the registry's list.
        const std::vector<ZEVOPlugIn*> copy = *modules;
        for (ZEVOPlugIn* tool : copy)
            if (ZVOLiveModuleCore* live = armedLiveTool(tool))
                live->captureCurrentData(&delegate_);
    }
    delegate_.setProjectNeedsSave(true);
}

void ZEVODataExport::captureAllData()
{
    delegate_.registry().forEachModule([this](std::size_t, ZEVOPlugIn* tool) {
        if (ZVOLiveModuleCore* live = armedLiveTool(tool))
            live->captureCurrentData(&delegate_);
    });
    delegate_.setProjectNeedsSave(true);
}

// Creates just the last component of the path, so parents must be made first. A folder that
// already exists counts as a failure too, which keeps an export from mixing its files with older
// ones.
bool ZEVODataExport::makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // Read before anything else runs, because later calls may overwrite errno.
    const std::string reason = std::strerror(errno);
    ZEVOAlert alert;
    alert.style = ZEVOAlert::Style::Warning;
    alert.title = tsl::uiString("DataExportErrorTitle");
    alert.message = "The folder \"" + path + "\" could not be created: " + reason + ".";
    alert.buttons = {tsl::uiString("Close")};
    alert.window = &delegate_.projectWindow();
    delegate_.presenter().runAlert(alert);
    return false;
}

bool ZEVODataExport::chooseFolder(std::string& folder, ZEVOPlugIn* accessoryOwner)
{
    ZEVOExportPanel panel;
    panel.title = "Export Data";
    panel.message = kFolderMessage;
    panel.savingDir = true;
    panel.formatIndex = formatIndex_;
    panel.window = &delegate_.projectWindow();
    offerAccessoryView(panel, accessoryOwner);
    const std::optional<ZEVOExportChoice> choice = delegate_.presenter().runExportPanel(panel);
    if (!choice)
        return false;
    // When the panel carries a tool's own view, the remembered format is left as it was.
    if (!panel.accessoryView)
        formatIndex_ = choice->formatIndex;
    folder = choice->path;
    // Callers append "/" and a name, so trailing slashes go: "/data/run//" becomes "/data/run",
    // while a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return makeFolder(folder);
}

bool ZEVODataExport::writeChannels(ZEVOPlugIn* tool, const std::string& folder)
{
    auto* live = dynamic_cast<ZVOLiveModuleCore*>(tool);
    return live && ZEVOExportFileNames::writeChannels(folder, extension(), live->dataChannelCount(),
                                                      [live](unsigned i) { return live->dataChannelAtIndex(i); });
}

// A tool's folder inside a kind's (or the chosen) folder: an armed live
// tool writes its channels; a tool without live input that exports itself
// writes what it writes. Other tools take no part and cost nothing.
bool ZEVODataExport::writeTool(ZEVOPlugIn* tool, const std::string& folder)
{
    if (armedLiveTool(tool))
        return makeFolder(folder) && writeChannels(tool, folder);
    // Taking no part answers true, so an unarmed live tool does not make the whole export count as
    // failed.
    if (tool->isLiveTool() || !tool->supportsDataExport())
        return true;
    auto* own = dynamic_cast<ZEVOPlugInDataExport*>(tool);
    return own && makeFolder(folder) && own->exportDataToDirectory(folder);
}

bool ZEVODataExport::exportAllData()
{
    std::string chosen;
    if (!chooseFolder(chosen, nullptr)) {
        delegate_.setProjectNeedsSave(true);
        return false;
    }
    bool written = true;
    ZEVOToolRegistry& registry = delegate_.registry();
    // One name object serves all kinds and a fresh one serves each kind's tools, so names need to
    // differ only within their own folder. With names that pass unchanged, tool "A" of kind "K"
    // lands in "/data/run/K/A".
    ZEVOExportFileNames kindNames;
    for (std::size_t k = 0; k < registry.kindCount(); ++k) {
        // Copied, because the alerts shown while exporting could let the list change; tools that
        // have left the registry since are skipped below before they are touched.
        const std::vector<ZEVOPlugIn*> modules = registry.kind(k).modules;
        if (modules.empty())
            continue;
        const std::string kindFolder = chosen + "/" + kindNames.uniqueFileName(registry.kind(k).name);
        if (!makeFolder(kindFolder)) {
            written = false;
            continue;
        }
        ZEVOExportFileNames toolNames;
        for (ZEVOPlugIn* tool : modules) {
            if (!registry.holdsModule(tool))
                continue;
            const std::string toolFolder = kindFolder + "/" + toolNames.uniqueFileName(tool->moduleName());
            // The tool is written before the earlier result is looked at, so one failure does not
            // stop the others, yet the final answer stays false.
            written = writeTool(tool, toolFolder) && written;
        }
    }
    delegate_.setProjectNeedsSave(true);
    return written;
}

bool ZEVODataExport::exportDataFromModulesWithName(const std::string& kind)
{
    const std::vector<ZEVOPlugIn*>* modules = delegate_.registry().getModuleArrayForPlugIn(kind);
    if (!modules)
        return false;
    // Taken before the panel runs; a tool closed in the meantime is recognised by holdsModule()
    // and its pointer is not followed. The first tool of the kind supplies the panel's accessory
    // view.
    const std::vector<ZEVOPlugIn*> copy = *modules;
    std::string chosen;
    if (!chooseFolder(chosen, copy.empty() ? nullptr : copy.front()))
        return false;
    bool written = true;
    ZEVOExportFileNames toolNames;
    for (ZEVOPlugIn* tool : copy) {
        if (!delegate_.registry().holdsModule(tool))
            continue;
        written = writeTool(tool, chosen + "/" + toolNames.uniqueFileName(tool->moduleName())) && written;
    }
    return written;
}

bool ZEVODataExport::exportDataFromModule(ZEVOPlugIn* tool)
{
    if (!tool)
        return false;
    std::string chosen;
    // Here the channels go directly into the chosen folder, without a subfolder for the tool, and
    // the tool need not be armed.
    if (tool->isLiveTool())
        return chooseFolder(chosen, tool) && writeChannels(tool, chosen);

    // A tool without live input writes one file of its own.
    auto* own = dynamic_cast<ZEVOPlugInDataExport*>(tool);
    // Checked before the panel opens: a tool that offers no accessory view is not exported this
    // way, and the user is asked nothing.
    if (!own || !ownAccessoryView(tool))
        return false;
    ZEVOExportPanel panel;
    panel.title = "Export Data";
    panel.savingDir = false;
    panel.fileName = "Untitled";
    panel.extensionShown = true;
    panel.window = &delegate_.projectWindow();
    offerAccessoryView(panel, tool);
    const std::optional<ZEVOExportChoice> choice = delegate_.presenter().runExportPanel(panel);
    return choice && own->exportDataToFile(choice->path);
}

bool ZEVODataExport::exportDataFromChannel(ZVODataChannelCore* channel)
{
    if (!channel)
        return false;
    ZEVOExportPanel panel;
    panel.title = "Export Data";
    panel.savingDir = false;
    panel.fileName = ZEVOExportFileNames::channelBaseName(*channel);
    panel.formatIndex = formatIndex_;
    panel.window = &delegate_.projectWindow();
    const std::optional<ZEVOExportChoice> choice = delegate_.presenter().runExportPanel(panel);
    if (!choice)
        return false;
    formatIndex_ = choice->formatIndex;
    // The panel's folder exists as chosen; only the file's own name is
    // made a safe component.
    std::string path = choice->path;
    // Splits folder from file name: in "/data/a.txt" the last slash is at 5, so start is 6 and
    // only "a.txt" goes through pathComponent(). Without a slash the whole text is the name; an
    // empty path or one ending in a slash has no name and is refused.
    const auto slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (start == path.size())
        return false;
    path = path.substr(0, start) + ZEVOExportFileNames::pathComponent(path.substr(start));
    return channel->writeDataToFile(path);
}
