// The octave-band analyzer tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOOctaveRTAPrefsPane.h"
#include "ZEVOOctaveViewWinController.h"

#include <QObject>

static const tsl::ArchiveClassRegistration<ZEVOOctaveViewWinController>
    registration(ZEVOOctaveViewWinController::kArchiveClassName);

class ZEVOOctavePlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "ZEVOOctave.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVOOctaveViewWinController::kPlugInName; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<ZEVOOctaveViewWinController>(name);
    }
    bool hasPreferencesPane() const override { return true; }
    // Made once, when the application registers the tool, so the defaults
    // are registered before any analyzer exists.
    ZVOPreferencesPane* preferencesPane() override
    {
        if (!pane_)
            pane_ = ZVOPreferencesPane::load<ZEVOOctaveRTAPrefsPane>();
        return pane_.get();
    }

private:
    std::unique_ptr<ZEVOOctaveRTAPrefsPane> pane_;
};

#include "ZEVOOctavePlugIn.moc"
