// The dual-channel FFT analyzer tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVODualFFTAnalyzerPrefsPane.h"
#include "ZEVODualFFTWinController.h"

#include <QObject>

#include <memory>

static const tsl::ArchiveClassRegistration<ZEVODualFFTWinController>
    registration(ZEVODualFFTWinController::kArchiveClassName);

class ZEVODualFFTAnalyzerPlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "ZEVODualFFTAnalyzer.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVODualFFTWinController::kPlugInName; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<ZEVODualFFTWinController>(name);
    }
    bool hasPreferencesPane() const override { return true; }
    // Made once, when the application registers the tool: the defaults the
    // windows read are registered before any window opens.
    ZVOPreferencesPane* preferencesPane() override
    {
        if (!pane_)
            pane_ = ZVOPreferencesPane::load<ZEVODualFFTAnalyzerPrefsPane>();
        return pane_.get();
    }

private:
    std::unique_ptr<ZEVODualFFTAnalyzerPrefsPane> pane_;
};

#include "ZEVODualFFTAnalyzerPlugIn.moc"
