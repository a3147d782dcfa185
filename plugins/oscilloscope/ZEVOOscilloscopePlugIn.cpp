// The oscilloscope tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOOscilloscopePrefsPane.h"
#include "ZEVOOscilloscopeWinController.h"

#include <QObject>

#include <memory>

static const tsl::ArchiveClassRegistration<ZEVOOscilloscopeWinController>
    registration(ZEVOOscilloscopeWinController::kArchiveClassName);

class ZEVOOscilloscopePlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "ZEVOOscilloscope.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVOOscilloscopeWinController::kPlugInName; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<ZEVOOscilloscopeWinController>(name);
    }
    bool hasPreferencesPane() const override { return true; }
    // Made once, when the application registers the tool: the defaults the
    // windows read are registered before any window opens.
    ZVOPreferencesPane* preferencesPane() override
    {
        if (!pane_)
            pane_ = ZVOPreferencesPane::load<ZEVOOscilloscopePrefsPane>();
        return pane_.get();
    }

private:
    std::unique_ptr<ZEVOOscilloscopePrefsPane> pane_;
};

#include "ZEVOOscilloscopePlugIn.moc"
