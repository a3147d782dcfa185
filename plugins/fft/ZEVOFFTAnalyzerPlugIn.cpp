// The FFT analyzer tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOFFTAnalyzerPrefsPane.h"
#include "ZEVOFFTWinController.h"

#include <QObject>

#include <memory>

static const tsl::ArchiveClassRegistration<ZEVOFFTWinController> registration(ZEVOFFTWinController::kArchiveClassName);

class ZEVOFFTAnalyzerPlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "ZEVOFFTAnalyzer.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVOFFTWinController::kPlugInName; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<ZEVOFFTWinController>(name);
    }
    bool hasPreferencesPane() const override { return true; }
    // Made once, when the application registers the tool: the defaults the
    // windows read are registered before any window opens.
    ZVOPreferencesPane* preferencesPane() override
    {
        if (!pane_)
            pane_ = ZVOPreferencesPane::load<ZEVOFFTAnalyzerPrefsPane>();
        return pane_.get();
    }

private:
    std::unique_ptr<ZEVOFFTAnalyzerPrefsPane> pane_;
};

#include "ZEVOFFTAnalyzerPlugIn.moc"
