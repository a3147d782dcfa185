/*
 * Has armed live tools capture, or writes the tools' data to disk. The exports that ask the user
 * go through a panel first; writing then descends from writeAllInto (kinds) through writeTools and
 * writeTool to writeChannels. A failure travels up as false while the remaining tools and kinds
 * are still written. The format is not passed down but read from formatIndex_ by writeChannels, so
 * it has to be set before writing starts.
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

// Null for a null tool, one that is not live, one of another class and one not armed, so callers
// need a single test.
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
        // The cast needs no check, because ownAccessoryView gave a view only after the same cast
        // succeeded. The callback keeps this bare pointer, so the tool has to exist until the
        // panel has opened.
        auto* own = dynamic_cast<ZEVOPlugInDataExport*>(tool);
        panel.panelOpened = [own](QFileDialog* dialog) { own->setSavePanel(dialog); };
    }
}

} // namespace

ZEVODataExport::ZEVODataExport(ZEVOApplicationDelegate& delegate) : delegate_(delegate) {}

// With no kind given every index matches. The project is marked changed even when no tool was
// armed.
void ZEVODataExport::captureIn(std::optional<std::size_t> kind)
{
    delegate_.registry().forEachModule([this, kind](std::size_t k, ZEVOPlugIn* tool) {
        if (ZVOLiveModuleCore* live = armedLiveTool(tool); live && (!kind || *kind == k))
            live->captureCurrentData(&delegate_);
    });
    delegate_.setProjectNeedsSave(true);
}

void ZEVODataExport::captureDataInModulesWithName(const std::string& kind)
{
    // The empty index of an unknown name must not reach captureIn, where it would mean all kinds.
    // Such a name captures nothing but still marks the project changed.
    if (const std::optional<std::size_t> index = delegate_.registry().indexOfKind(kind))
        captureIn(index);
    else
        delegate_.setProjectNeedsSave(true);
}

void ZEVODataExport::captureAllData() { captureIn(std::nullopt); }

ZEVOExportPanel ZEVODataExport::panel(bool savingDir) const
{
    ZEVOExportPanel panel;
    panel.title = "Export Data";
    panel.savingDir = savingDir;
    panel.formatIndex = formatIndex_;
    panel.window = &delegate_.projectWindow();
    return panel;
}

bool ZEVODataExport::makeFolder(const std::string& path)
{
    // mkdir makes only the last component and fails on a path that already exists, so an existing
    // folder is reported like any other failure. The process's umask narrows the mode.
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // Read at once, before another call can overwrite errno.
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
    ZEVOExportPanel folderPanel = panel(true);
    folderPanel.message = kFolderMessage;
    offerAccessoryView(folderPanel, accessoryOwner);
    const std::optional<ZEVOExportChoice> choice = delegate_.presenter().runExportPanel(folderPanel);
    if (!choice)
        return false;
    // When the panel carried a tool's own view, the returned index is not taken over and the
    // remembered format stays.
    if (!folderPanel.accessoryView)
        formatIndex_ = choice->formatIndex;
    folder = choice->path;
    // Paths are joined with "/" later, so "/data/run//" is cut to "/data/run"; the size test keeps
    // a lone "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return makeFolder(folder);
}

// Does not ask whether the tool is armed: writeTool has tested that before, while
// exportDataFromModule writes the channels of an unarmed live tool too. Index 1 gives "mat", every
// other index "txt".
bool ZEVODataExport::writeChannels(ZEVOPlugIn* tool, const std::string& folder)
{
    auto* live = dynamic_cast<ZVOLiveModuleCore*>(tool);
    const char* extension = formatIndex_ == 1 ? "mat" : "txt";
    return live && ZEVOExportFileNames::writeChannels(folder, extension, live->dataChannelCount(), [live](unsigned i) {
               return live->dataChannelAtIndex(i);
           });
}

// A tool's folder inside a kind's (or the chosen) folder: an armed live
// tool writes its channels; a tool without live input that exports itself
// writes what it writes. Other tools take no part and cost nothing.
bool ZEVODataExport::writeTool(ZEVOPlugIn* tool, const std::string& folder)
{
    if (armedLiveTool(tool))
        return makeFolder(folder) && writeChannels(tool, folder);
    // True here means nothing went wrong, not that something was written; false would make the
    // whole export count as failed.
    if (tool->isLiveTool() || !tool->supportsDataExport())
        return true;
    auto* own = dynamic_cast<ZEVOPlugInDataExport*>(tool);
    // The interface is tested before the folder is made, so a tool without it fails without
    // leaving an empty folder behind.
    return own && makeFolder(folder) && own->exportDataToDirectory(folder);
}

bool ZEVODataExport::writeTools(const std::vector<ZEVOPlugIn*>& tools, const std::string& folder)
{
    // Falls from true to false and never back. In the loop writeTool stands left of the &&, so it
    // still runs after an earlier failure; the other way round, the first failure would skip all
    // later tools.
    bool written = true;
    // Lives as long as the loop, because it has to remember the names already given in this
    // folder: two tools named "Scope" become "Scope" and "Scope 2".
    ZEVOExportFileNames toolNames;
    for (ZEVOPlugIn* tool : tools) {
        // A tool that closed while an earlier one was written is gone.
        if (delegate_.registry().holdsModule(tool))
            written = writeTool(tool, folder + "/" + toolNames.uniqueFileName(tool->moduleName())) && written;
    }
    return written;
}

bool ZEVODataExport::exportAllData()
{
    std::string chosen;
    // A cancel or a folder that could not be made stops here, so nothing is written into an empty
    // or missing path.
    const bool written = chooseFolder(chosen, nullptr) && writeAllInto(chosen);
    delegate_.setProjectNeedsSave(true);
    return written;
}

bool ZEVODataExport::exportAllDataInto(const std::string& folder, bool matFiles)
{
    // The format is lent to the script's export and put back afterwards, so the next panel still
    // shows the user's last choice.
    const int chosenFormat = formatIndex_;
    formatIndex_ = matFiles ? 1 : 0;
    const bool written = writeAllInto(folder);
    formatIndex_ = chosenFormat;
    delegate_.setProjectNeedsSave(true);
    return written;
}

bool ZEVODataExport::writeAllInto(const std::string& folder)
{
    bool written = true;
    ZEVOToolRegistry& registry = delegate_.registry();
    ZEVOExportFileNames kindNames;
    for (std::size_t k = 0; k < registry.kindCount(); ++k) {
        // A copy, so that a tool closing during the writing cannot invalidate the list being
        // walked; writeTools checks each pointer against the registry before using it.
        const std::vector<ZEVOPlugIn*> modules = registry.kind(k).modules;
        if (modules.empty())
            continue;
        const std::string kindFolder = folder + "/" + kindNames.uniqueFileName(registry.kind(k).name);
        // Without its folder none of the kind's tools could be written, so the kind is skipped and
        // the next one tried.
        if (!makeFolder(kindFolder)) {
            written = false;
            continue;
        }
        written = writeTools(modules, kindFolder) && written;
    }
    return written;
}

bool ZEVODataExport::exportDataFromModulesWithName(const std::string& kind)
{
    const std::vector<ZEVOPlugIn*>* modules = delegate_.registry().getModuleArrayForPlugIn(kind);
    if (!modules)
        return false;
    // Copied before the panel opens, since the registry's array may change while the user is
    // choosing.
    const std::vector<ZEVOPlugIn*> copy = *modules;
    std::string chosen;
    // The first tool supplies the accessory view for all of them. With no tools the folder is
    // still asked for and made, and the export succeeds with nothing in it. The tools' folders lie
    // directly in the chosen one, with no level for the kind.
    return chooseFolder(chosen, copy.empty() ? nullptr : copy.front()) && writeTools(copy, chosen);
}

bool ZEVODataExport::exportDataFromModule(ZEVOPlugIn* tool)
{
    if (!tool)
        return false;
    std::string chosen;
    // A single live tool gets no folder of its own: its channel files go directly into the chosen
    // folder.
    if (tool->isLiveTool())
        return chooseFolder(chosen, tool) && writeChannels(tool, chosen);

    // A tool without live input writes one file of its own.
    auto* own = dynamic_cast<ZEVOPlugInDataExport*>(tool);
    // A tool that offers no accessory view is refused before any panel appears.
    if (!own || !ownAccessoryView(tool))
        return false;
    ZEVOExportPanel filePanel = panel(false);
    filePanel.fileName = "Untitled";
    offerAccessoryView(filePanel, tool);
    const std::optional<ZEVOExportChoice> choice = delegate_.presenter().runExportPanel(filePanel);
    return choice && own->exportDataToFile(choice->path);
}

bool ZEVODataExport::exportDataFromChannel(ZVODataChannelCore* channel)
{
    if (!channel)
        return false;
    ZEVOExportPanel filePanel = panel(false);
    filePanel.fileName = ZEVOExportFileNames::channelBaseName(*channel);
    const std::optional<ZEVOExportChoice> choice = delegate_.presenter().runExportPanel(filePanel);
    if (!choice)
        return false;
    // Only remembered for later panels; the channel is given nothing but the path.
    formatIndex_ = choice->formatIndex;
    // The panel's folder exists as chosen; only the file's own name is
    // made a safe component.
    std::string path = choice->path;
    const auto slash = path.rfind('/');
    // For "/home/u/Ch 1" the last slash is at 7, so the name starts at 8. With no slash the whole
    // text is the name. A start equal to the size means an empty path or one ending in a slash,
    // which names no file.
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (start == path.size())
        return false;
    path = path.substr(0, start) + ZEVOExportFileNames::pathComponent(path.substr(start));
    return channel->writeDataToFile(path);
}
