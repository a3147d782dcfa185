#pragma once
// Optional service of the application delegate: saving the project with an
// answer. A tool window that closes after its "save first?" prompt closes
// only when the save succeeded; without this service it still asks the
// delegate to save (saveProject) but stays open, since it cannot tell.
// Main thread.

class QObject;

class ZEVOProjectSaving {
public:
    virtual ~ZEVOProjectSaving() = default;
    // Saves the project, asking for a file when it has none. Answers false
    // when the user cancelled or the file could not be written.
    virtual bool saveProjectForClosingModule(QObject* sender) = 0;
};
