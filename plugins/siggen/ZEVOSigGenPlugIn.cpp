// The signal generator tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOSigGenPrefsPane.h"
#include "ZEVOSigGenWinController.h"

#include <QObject>

// Registered during static initialization, when the plug-in is loaded, so the class name is known
// before an archive naming it is decoded.
static const tsl::ArchiveClassRegistration<ZEVOSigGenWinController>
    registration(ZEVOSigGenWinController::kArchiveClassName);

class ZEVOSigGenPlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "ZEVOSignalGenerator.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVOSigGenWinController::kPlugInName; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    // Each call makes a new window and hands its ownership to the caller; the plug-in keeps no
    // reference to it.
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<ZEVOSigGenWinController>(name);
    }
    bool hasPreferencesPane() const override { return true; }
    // Made when the application registers the tool, so "ZEVOSigGenPanType"
    // is registered before any generator window exists.
    ZVOPreferencesPane* preferencesPane() override
    {
        // Made on the first call and reused after that. The plug-in keeps ownership, so the
        // returned pointer is valid only while this object lives.
        if (!pane_)
            pane_ = ZVOPreferencesPane::load<ZEVOSigGenPrefsPane>();
        return pane_.get();
    }

private:
    std::unique_ptr<ZEVOSigGenPrefsPane> pane_;
};

#include "ZEVOSigGenPlugIn.moc"
