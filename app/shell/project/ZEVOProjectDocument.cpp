/*
 * Moves a project between disk and the running application, working through the delegate's
 * windows, tool registry and device controller. Loading reads and decodes the file first; only
 * then does applyContents() close the current project and rebuild tools, devices and window
 * frames. Saving gathers the live state in writeTo(), then brings title, recent list and changed
 * flag up to date. The open commands go through promptToSave() first when there are unsaved
 * changes. The missing-devices report and the save panel after it run from timers, which check the
 * shared alive flag before they touch the document.
 */
#include "ZEVOProjectDocument.h"

#include "ArchiveError.h"
#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOAlertPresenter.h"
#include "ZEVOApplicationDefaults.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVOArchivedGeometry.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVODocumentCenterWinController.h"
#include "ZEVOProjectFile.h"
#include "ZEVOProjectWindow.h"
#include "ZEVORecentProjects.h"
#include "ZEVOScriptRequestPresenter.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOWindowPlacement.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

namespace {

std::string quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string fileNameOf(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

} // namespace

ZEVOProjectDocument::ZEVOProjectDocument(ZEVOApplicationDelegate& delegate)
    : delegate_(delegate),
      filename_(untitledFilename())
{
}

// Pending timer calls hold their own reference to this flag, so they can still read it after the
// document is destroyed and then leave this alone.
ZEVOProjectDocument::~ZEVOProjectDocument() { *alive_ = false; }

std::string ZEVOProjectDocument::projectFileExtension() { return ZEVOProjectFileExtension; }

std::string ZEVOProjectDocument::untitledFilename() { return "untitled." + projectFileExtension(); }

std::string ZEVOProjectDocument::projectName() const
{
    // Only the part after the last dot goes: "mix.v2.ext" gives "mix.v2".
    return QFileInfo(QString::fromStdString(filename_)).completeBaseName().toStdString();
}

// Flag and title bar mark change together here; writing needsSave_ directly would leave the window
// showing the wrong state.
void ZEVOProjectDocument::setProjectNeedsSave(bool needsSave)
{
    needsSave_ = needsSave;
    delegate_.projectWindow().setWindowModified(needsSave);
}

// Works from a fresh ZEVORecentProjects on the standard defaults, so it has to run after add() for
// the popup to show the new entry.
void ZEVOProjectDocument::refreshRecentProjects()
{
    delegate_.startWindow().updateRecentProjectsPopup(ZEVORecentProjects(tsl::UserDefaults::standard()).paths());
}

// Adds the full stop after the reason itself, so callers pass the reason without one. The promise
// in the message holds because the callers run before applyContents().
void ZEVOProjectDocument::alertUnreadable(const std::string& path, const std::string& reason)
{
    ZEVOAlert alert;
    alert.title = "The file " + quoted(fileNameOf(path)) + " could not be opened as a project.";
    alert.message = reason + ".\n\nThe current project has not been changed.";
    alert.buttons = {tsl::uiString("Okay")};
    delegate_.presenter().runAlert(alert);
}

bool ZEVOProjectDocument::loadProjectFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        alertUnreadable(path, file.errorString().toStdString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so a broken read shows only in error().
    // Without this test a cut-off file would go on to the decoder.
    if (file.error() != QFileDevice::NoError) {
        alertUnreadable(path, file.errorString().toStdString());
        return false;
    }
    const tsl::Data data(bytes.begin(), bytes.end());

    ZEVOToolRegistry& registry = delegate_.registry();
    // A list that comes with a name is looked up by that name; one without is judged by its
    // position. With 3 registered kinds, position 2 counts as registered and position 3 does not.
    const auto isRegistered = [&registry](const std::string* name, std::size_t position) {
        return name ? registry.indexOfKind(*name).has_value() : position < registry.kindCount();
    };
    ZEVOProjectContents contents;
    try {
        contents = ZEVOProjectFile::decode(data, isRegistered);
    } catch (const ZEVOProjectFileError& e) {
        alertUnreadable(path, e.what());
        return false;
    }
    // From here on the current project is replaced. Missing tools, missing devices and refused
    // values are reported but do not turn the result into false.
    applyContents(path, std::move(contents));
    return true;
}

void ZEVOProjectDocument::applyContents(const std::string& path, ZEVOProjectContents contents)
{
    ZEVOProjectWindow& window = delegate_.projectWindow();
    ZEVODeviceSetupWindowController* devices = delegate_.getDeviceSetupWinController();

    // Stays true until tools, devices and title are in place, so that code called in between can
    // tell a load from a user's change through isLoadingProjectFile().
    loading_ = true;
    // Acts on the tools and devices of the outgoing project, so it must come before any of the new
    // contents go in.
    closeProject();
    // Made absolute so that the recent entry and a later save in place do not depend on the
    // working directory. It also keeps a project on disk from looking untitled to
    // shouldSaveProjectAs().
    filename_ = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    ZEVORecentProjects(tsl::UserDefaults::standard()).add(filename_);
    refreshRecentProjects();

    dictionary_ = std::move(contents.dictionary);
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> missingDevices;
    // With the preference off, or without a device controller, nothing is restored and
    // missingDevices stays empty, so no report follows.
    if (devices && tsl::UserDefaults::standard().boolForKey(ZEVORestoreProjectDeviceInfoKey))
        missingDevices = devices->restoreDevices(std::move(contents.devices));
    // Destroys the setups that were not handed on; after the move it just leaves the vector in a
    // known state.
    contents.devices.clear();
    setProjectNeedsSave(false);

    const std::vector<std::string> missingTools = delegate_.registry().replaceAllModules(
        std::move(contents.instances), contents.bundleNames ? &*contents.bundleNames : nullptr);

    // A missing key or a value that is no frame leaves the window where it is. The size is fitted
    // first because the position is fitted for that size.
    if (const auto it = dictionary_.find(ZEVOMainWindowSizeKey); it != dictionary_.end())
        if (const auto stored = ZEVOProjectFile::decodeFrame(it->second, contents.byteOrder)) {
            const std::array<float, 4> frame = ZEVOArchivedGeometry::frame(*stored);
            const QSize size = ZEVOWindowPlacement::fittedSize(frame[2], frame[3]);
            window.move(ZEVOWindowPlacement::fittedPosition(frame[0], frame[1], size));
            // A stored width or height of 1 or less does not resize: a frame of {100, 80, 0, 0}
            // moves the window and keeps its size.
            if (frame[2] > 1 && frame[3] > 1)
                window.resize(size);
        }
    // Comes after the frame so that it has the last word. The frame was saved with the window
    // decorations included, while resize() takes the size without them, which is what these two
    // values hold.
    if (ZEVOArchivedGeometry::size(contents.contentWidth) > 0 && ZEVOArchivedGeometry::size(contents.contentHeight) > 0)
        window.resize(ZEVOWindowPlacement::fittedSize(contents.contentWidth, contents.contentHeight));

    if (devices)
        devices->restoreStreamFormats();
    delegate_.registry().showAllModules();
    if (devices)
        devices->reloadDeviceData();

    window.setProjectTitle(projectName());
    loading_ = false;
    delegate_.refreshProjectOutlineView();
    // What was just read is the project as saved.
    setProjectNeedsSave(false);

    // The reports follow the clearing of the changed flag because reportMissingTools() sets it
    // again: a project opened without some of its tools no longer matches its file.
    reportRefusedValues(contents.refusedValues);
    if (!missingTools.empty())
        reportMissingTools(missingTools);
    if (!missingDevices.empty())
        reportMissingDevices(missingDevices);
    else
        deviceListString_.clear();
}

void ZEVOProjectDocument::reportMissingTools(const std::vector<std::string>& names)
{
    // A script's open answers that the project loaded; the project, now
    // without those tools, is marked changed.
    if (ZEVOScriptRequestPresenter::scriptIsAsking()) {
        setProjectNeedsSave(true);
        return;
    }
    std::string list = "The following tools may have been missed:\n";
    for (const std::string& name : names)
        list += name + "\n";
    ZEVOAlert alert;
    alert.style = ZEVOAlert::Style::Critical;
    alert.title = "Some Tools Missing";
    alert.message = "Some tool information may not have been restored from the project file.\n" + list
        + "\nSaving the project with a different name may be helpful.";
    alert.buttons = {"OK"};
    delegate_.presenter().runAlert(alert);
    setProjectNeedsSave(true);
}

// Clears the old text first, so that a load without refusals leaves the report empty instead of
// showing the one before.
void ZEVOProjectDocument::reportRefusedValues(const std::vector<tsl::KeyedUnarchiver::RefusedValue>& refused)
{
    refusedValuesReport_.clear();
    if (refused.empty())
        return;
    refusedValuesReport_ = "These settings in the project file were out of range and keep their defaults:\n";
    // A key "gain" with owner "Meter" gives the line "gain (Meter)"; without an owner the key
    // stands alone.
    for (const auto& value : refused)
        refusedValuesReport_ += "\n" + value.key + (value.owner.empty() ? "" : " (" + value.owner + ")");
    // The project opened: a notice to read, which a script's open logs.
    ZEVOAlert notice;
    notice.style = ZEVOAlert::Style::Informational;
    notice.title = "Some Settings Were Not Restored";
    notice.message = refusedValuesReport_;
    notice.buttons = {"OK"};
    notice.window = &delegate_.projectWindow();
    delegate_.presenter().showNotice(notice);
}

// The text is kept in deviceListString_ because the sheet opens after the load has returned, when
// the list passed in here is gone.
void ZEVOProjectDocument::reportMissingDevices(const std::vector<std::unique_ptr<ZEVODeviceChannelSetup>>& missing)
{
    std::string text = "The following devices, which were identified in the project file, are missing from the "
                       "system:\n\nDevice Name\tDevice Unique ID\n";
    int number = 0;
    for (const auto& device : missing) {
        char line[32];
        // A 32-bit count has at most 10 digits, so with dot, space and terminator no more than 13
        // of the 32 bytes are used.
        std::snprintf(line, sizeof line, "%d. ", ++number);
        text += line + device->deviceName() + "\t" + device->deviceUID() + "\n";
    }
    text += "\nConfiguration information that had been saved in the project file for these devices cannot be "
            "restored. Would you like to save the project (with the system's current devices) to a new file?";
    deviceListString_ = text;
    // A script's load answers at once; nobody would be there for the sheet.
    if (ZEVOScriptRequestPresenter::scriptIsAsking())
        return;
    // The document is no QObject, so the delegate serves as the timer's context and Qt drops the
    // call if the delegate goes first. The captured copy of alive covers the document going first.
    QTimer::singleShot(kMissingDeviceSheetDelayMilliseconds, &delegate_, [this, alive = alive_] {
        if (*alive)
            delayedMissingDeviceSheet();
    });
}

void ZEVOProjectDocument::delayedMissingDeviceSheet()
{
    ZEVOAlert alert;
    alert.title = "Devices Missing";
    alert.message = deviceListString_;
    alert.buttons = {"Yes", "No"};
    alert.window = &delegate_.projectWindow();
    // The presenter answers with the index of the button, so 0 is "Yes".
    if (delegate_.presenter().runAlert(alert) != 0)
        return;
    // A null sender is not the delegate, so shouldSaveProjectAs() shows the save panel instead of
    // writing straight over the opened file, which still holds the missing devices' settings.
    QTimer::singleShot(kSaveAsDelayMilliseconds, &delegate_, [this, alive = alive_] {
        if (*alive)
            saveProjectAs(nullptr);
    });
}

// Collects everything into a snapshot and encodes it before the file is opened, so an encoding
// error leaves the disk untouched. The new frames go into dictionary_ even if the write then
// fails; entries not set here stay as the last load left them.
bool ZEVOProjectDocument::writeTo(const std::string& path, std::string& error)
{
    ZEVOProjectWindow& window = delegate_.projectWindow();
    // x() and y() of a window include its decorations, so they belong with the size from
    // frameGeometry() and not with width() and height().
    const QRect frame = window.frameGeometry();
    dictionary_[ZEVOMainWindowSizeKey] = ZEVOProjectFile::encodeFrame(
        {float(window.x()), float(window.y()), float(frame.width()), float(frame.height())});
    // Without a device window four zeros and "not visible" are stored, replacing what an earlier
    // load left under these keys.
    std::array<float, 4> deviceFrame {};
    bool deviceWindowVisible = false;
    if (ZEVODeviceWindow* deviceWindow = delegate_.deviceWindow()) {
        const QWidget* w = deviceWindow->widget();
        deviceFrame = {float(w->x()), float(w->y()), float(w->frameGeometry().width()),
                       float(w->frameGeometry().height())};
        deviceWindowVisible = w->isVisible();
    }
    dictionary_[ZEVODeviceSetupWindowSizeKey] = ZEVOProjectFile::encodeFrame(deviceFrame);
    dictionary_[ZEVODeviceSetupWindowVisibleKey] = deviceWindowVisible;

    ZEVOProjectSnapshot snapshot;
    snapshot.contentWidth = float(window.width());
    snapshot.contentHeight = float(window.height());
    snapshot.dictionary = dictionary_;
    const ZEVOToolRegistry& registry = delegate_.registry();
    // Names and module lists are filled in one pass, so index k means the same kind in both;
    // decode() pairs them by that index.
    for (std::size_t k = 0; k < registry.kindCount(); ++k) {
        snapshot.bundleNames.push_back(registry.kind(k).name);
        snapshot.instances.push_back(registry.kind(k).modules);
    }
    // The snapshot only borrows the device pointers, so the device list must not change before
    // encode() returns.
    if (ZEVODeviceSetupWindowController* devices = delegate_.getDeviceSetupWinController())
        for (ZEVODeviceChannelSetup* device : devices->getDeviceList())
            snapshot.devices.push_back(device);

    tsl::Data bytes;
    try {
        bytes = ZEVOProjectFile::encode(snapshot);
    } catch (const tsl::ArchiveError& e) {
        error = e.what();
        return false;
    }
    QSaveFile file(QString::fromStdString(path));
    // The test stops at the first failure, so commit() never runs after a short write. Until
    // commit() succeeds the data sits in a temporary file, and the project file already there
    // keeps its contents.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())
        || !file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

bool ZEVOProjectDocument::saveProjectFile(const std::string& path)
{
    filename_ = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    std::string error;
    const bool written = writeTo(filename_, error);
    if (written) {
        ZEVORecentProjects(tsl::UserDefaults::standard()).add(filename_);
        delegate_.projectWindow().setProjectTitle(projectName());
    } else {
        ZEVOAlert alert;
        alert.style = ZEVOAlert::Style::Informational;
        alert.title = "The project " + quoted(fileNameOf(filename_)) + " could not be saved.";
        alert.message = error
            + ".\n\nCheck that the folder exists and that you may write to it, or save the project "
              "under another name.";
        alert.buttons = {tsl::uiString("Okay")};
        delegate_.presenter().runAlert(alert);
    }
    refreshRecentProjects();
    // A failed write marks the project changed even if it was not before, so the next open asks
    // about saving.
    setProjectNeedsSave(!written);
    return written;
}

// Passing the delegate as the sender is the sign for saving in place; the sender received here is
// not used.
void ZEVOProjectDocument::saveProject(QObject*) { saveProjectAs(&delegate_); }

void ZEVOProjectDocument::saveProjectAs(QObject* sender) { shouldSaveProjectAs(sender); }

bool ZEVOProjectDocument::shouldSaveProjectAs(QObject* sender)
{
    // rfind() from position 0 tests for a prefix. Names set by a load or a save are absolute
    // paths, so only the name from untitledFilename() matches and leads to the panel.
    if (filename_.rfind("untitled", 0) != 0 && sender == &delegate_)
        return saveProjectFile(filename_);
    ZEVOFilePanel panel;
    panel.title = "Save Project";
    panel.extensions = {projectFileExtension()};
    const QFileInfo current(QString::fromStdString(filename_));
    // An untitled project has a relative name and so no folder of its own; the panel then starts
    // in the home folder.
    panel.directory = current.isAbsolute() ? current.absolutePath().toStdString() : QDir::homePath().toStdString();
    panel.fileName = projectName() + "." + projectFileExtension();
    panel.window = &delegate_.projectWindow();
    const std::optional<std::string> path = delegate_.presenter().runSavePanel(panel);
    // A cancelled panel and a failed write both answer false, which promptToSave() turns into
    // Cancel.
    return path && saveProjectFile(*path);
}

ZEVOProjectDocument::SaveAnswer ZEVOProjectDocument::promptToSave()
{
    ZEVOAlert alert;
    alert.title = tsl::uiString("ProjectNotSaved");
    alert.message = tsl::uiString("PromptToSaveProject");
    alert.buttons = {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")};
    alert.window = &delegate_.projectWindow();
    switch (delegate_.presenter().runAlert(alert)) {
    case 0: return shouldSaveProjectAs(&delegate_) ? SaveAnswer::Saved : SaveAnswer::Cancel;
    case 1: return SaveAnswer::DontSave;
    // Results other than the first two buttons stop the command that asked, so unsaved changes
    // stay in place.
    default: return SaveAnswer::Cancel;
    }
}

void ZEVOProjectDocument::resetToUntitled()
{
    filename_ = untitledFilename();
    delegate_.projectWindow().setProjectTitle("untitled");
    setProjectNeedsSave(false);
}

void ZEVOProjectDocument::newProject(QObject* sender)
{
    ZEVOProjectWindow& window = delegate_.projectWindow();
    const bool fromUser =
        sender == delegate_.startWindow().createProjectButton() || sender == window.newProjectAction();
    if (fromUser) {
        // close() returns false when the window refuses to close, and the current project then
        // stays. A hidden window is not asked.
        if (window.isVisible() && !window.close())
            return;
    } else {
        // Other senders get no prompt here and the changed flag is dropped, so a caller that wants
        // the question must ask it beforehand.
        closeProject();
        resetToUntitled();
    }
    window.show();
    window.raise();
    delegate_.hideMainWindow();
}

void ZEVOProjectDocument::openProject(QObject* sender)
{
    // Answering "NO" leaves needsSave_ set. If the panel is then cancelled or the file cannot be
    // loaded, the project is still marked changed.
    if (needsSave_ && promptToSave() == SaveAnswer::Cancel)
        return;
    ZEVOProjectWindow& window = delegate_.projectWindow();
    ZEVOFilePanel panel;
    panel.title = "Open Project";
    // As a sheet on the project window any file may be chosen; the load
    // tells a file that is not a project.
    if (window.isVisible())
        panel.window = &window;
    else
        panel.extensions = {projectFileExtension()};
    const QFileInfo current(QString::fromStdString(filename_));
    panel.directory = current.isAbsolute() ? current.absolutePath().toStdString() : QDir::homePath().toStdString();
    const std::optional<std::string> path = delegate_.presenter().runOpenPanel(panel);
    if (!path || !loadProjectFile(*path))
        return;
    if (sender == delegate_.startWindow().openProjectButton() || delegate_.startWindow().isVisible()) {
        window.show();
        delegate_.hideMainWindow();
    }
}

// False stands for a cancelled prompt as well as a failed load; the load has already shown its own
// alert.
bool ZEVOProjectDocument::applicationOpenFile(const std::string& path)
{
    if (needsSave_ && promptToSave() == SaveAnswer::Cancel)
        return false;
    if (!loadProjectFile(path))
        return false;
    delegate_.projectWindow().show();
    delegate_.hideMainWindow();
    return true;
}

// Neither asks nor saves, so prompting is the caller's part. File name and dictionary stay;
// resetToUntitled() or applyContents() sets the name afterwards.
void ZEVOProjectDocument::closeProject()
{
    if (!delegate_.runner().noToolsRunning())
        delegate_.startAllTools(&delegate_);
    if (ZEVODeviceSetupWindowController* devices = delegate_.getDeviceSetupWinController()) {
        devices->StopAllDevices();
        devices->RemoveListeners();
    }
    if (ZEVODeviceWindow* deviceWindow = delegate_.deviceWindow())
        deviceWindow->widget()->close();
    delegate_.registry().closeAllModules(&delegate_);
    delegate_.reloadProjectOutline();
    // Comes last so that changes marked while tools and devices close do not outlast the project.
    setProjectNeedsSave(false);
}
