// The sound level meter tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOSLMPrefsPane.h"
#include "ZEVOSLMWinController.h"

#include <QObject>

static const tsl::ArchiveClassRegistration<ZEVOSLMWinController> registration(ZEVOSLMWinController::kArchiveClassName);

class ZEVOSLMPlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "ZEVOSLM.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVOSLMWinController::kPlugInName; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<ZEVOSLMWinController>(name);
    }
    bool hasPreferencesPane() const override { return true; }
    // Made once, when the application registers the tool, so the defaults
    // are registered before any meter exists.
    ZVOPreferencesPane* preferencesPane() override
    {
        if (!pane_)
            pane_ = ZVOPreferencesPane::load<ZEVOSLMPrefsPane>();
        return pane_.get();
    }

private:
    std::unique_ptr<ZEVOSLMPrefsPane> pane_;
};

#include "ZEVOSLMPlugIn.moc"
