/*
 * Pairs a factory with the window it makes. ZEVOUnavailableToolClass answers for a kind before a
 * window exists, and initWithWindowName() hands that kind on to a window that gives the same fixed
 * answers: not live, no export, no capture. The window saves the kind itself, so it can be decoded
 * without the factory.
 */
#pragma once
// The stand-in for a built-in tool kind whose window this build does not
// have yet: its windows can be made, named, saved in a project and closed,
// and say plainly that the tool is not available. They measure nothing and
// are never live.

#include "Archivable.h"
#include "ZEVOPlugIn.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;

// QWidget has to stay the first base, because Qt's meta-object compiler expects the QObject side
// first.
class ZEVOUnavailableToolWindow : public QWidget, public ZEVOPlugIn, public tsl::Archivable {
    Q_OBJECT
public:
    ZEVOUnavailableToolWindow(const std::string& kind, const std::string& name);
    // Leaves kind and name empty; decode() has to follow to fill them.
    explicit ZEVOUnavailableToolWindow(tsl::DecodeTag);
    ~ZEVOUnavailableToolWindow() override;

    // ZEVOPlugIn
    std::string plugInPreferredName() const override { return kind_; }
    std::string moduleName() const override { return name_; }
    void setModuleName(const std::string& name) override;
    // Makes ZEVOToolRunner pass over the window when it starts or stops tools and gathers devices.
    bool isLiveTool() const override { return false; }
    bool isModuleHidden() const override { return hidden_; }
    void setModuleHidden(bool hidden) override;
    void showWindow(QObject* sender) override;
    void closeModule(QObject* sender) override;
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    unsigned numberOfCapturedDataStores() const override { return 0; }
    // Null for whatever index is given, in keeping with the count of 0 above.
    OVRAElement* capturedDataStoreAtIndex(unsigned) const override { return nullptr; }
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    void synchWithPreferences() override {}

    // tsl::Archivable
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void updateTexts();

    std::string kind_;
    std::string name_;
    // decode() sets this flag without showing or hiding the window.
    bool hidden_ = false;
    // A child of the window, so Qt deletes it.
    QLabel* message_ = nullptr;
};

// One object stands for one kind, so the same class can serve several kinds by being created with
// different names.
class ZEVOUnavailableToolClass : public ZEVOPlugInClass {
public:
    explicit ZEVOUnavailableToolClass(std::string kind) : kind_(std::move(kind)) {}

    std::string plugInPreferredName() const override { return kind_; }
    bool isLiveTool() const override { return false; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override;

private:
    std::string kind_;
};
