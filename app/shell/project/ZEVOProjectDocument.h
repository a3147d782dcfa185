#pragma once
// The project: its file name, its changed flag, the project dictionary kept
// from the last load, and the commands that read, write, open, create and
// close it.
//
// A project file is read and checked whole before anything of it is used:
// a file that cannot be read or is not a project gives an alert and leaves
// the current project as it was, file name and recent list included. Saving
// writes atomically. The save prompt before an open, a close or a quit
// offers "Cancel", and answering "YES" goes on only when the project was
// saved. Main thread.

#include "KeyedUnarchiver.h"
#include "Value.h"

#include <memory>
#include <string>
#include <vector>

class QObject;
class ZEVOApplicationDelegate;
class ZEVODeviceChannelSetup;
struct ZEVOProjectContents;

class ZEVOProjectDocument {
public:
    enum class SaveAnswer { Saved, DontSave, Cancel };

    // The delay of the missing-devices report after a load, and of the
    // save panel after its "Yes".
    static constexpr int kMissingDeviceSheetDelayMilliseconds = 1000;
    static constexpr int kSaveAsDelayMilliseconds = 500;

    explicit ZEVOProjectDocument(ZEVOApplicationDelegate& delegate);
    ~ZEVOProjectDocument();

    static std::string projectFileExtension();
    static std::string untitledFilename();
    const std::string& projectFilename() const { return filename_; }
    // The file name without folder and extension.
    std::string projectName() const;
    bool projectNeedsSave() const { return needsSave_; }
    void setProjectNeedsSave(bool needsSave);
    bool isLoadingProjectFile() const { return loading_; }
    const tsl::Dictionary& projectDictionary() const { return dictionary_; }
    // The text of the last missing-devices report; empty when none.
    const std::string& deviceListString() const { return deviceListString_; }
    // The last open's report of stored values that were refused and keep
    // their defaults; empty when every value was taken.
    const std::string& refusedValuesReport() const { return refusedValuesReport_; }

    bool loadProjectFile(const std::string& path);
    bool saveProjectFile(const std::string& path);
    void saveProject(QObject* sender);
    void saveProjectAs(QObject* sender);
    bool shouldSaveProjectAs(QObject* sender);
    void newProject(QObject* sender);
    void openProject(QObject* sender);
    bool applicationOpenFile(const std::string& path);
    void closeProject();
    // Back to an untitled, unchanged project.
    void resetToUntitled();

    // The "ProjectNotSaved" prompt with "YES", "NO" and "Cancel"; "YES"
    // saves (in place when the project has a file).
    SaveAnswer promptToSave();

private:
    void applyContents(const std::string& path, ZEVOProjectContents contents);
    void reportMissingTools(const std::vector<std::string>& names);
    void reportMissingDevices(const std::vector<std::unique_ptr<ZEVODeviceChannelSetup>>& missing);
    void reportRefusedValues(const std::vector<tsl::KeyedUnarchiver::RefusedValue>& refused);
    void delayedMissingDeviceSheet();
    void alertUnreadable(const std::string& path, const std::string& reason);
    bool writeTo(const std::string& path, std::string& error);
    void refreshRecentProjects();

    ZEVOApplicationDelegate& delegate_;
    std::string filename_;
    bool needsSave_ = false;
    bool loading_ = false;
    tsl::Dictionary dictionary_;
    std::string deviceListString_;
    std::string refusedValuesReport_;
    // Guards the delayed reports against a document that is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
