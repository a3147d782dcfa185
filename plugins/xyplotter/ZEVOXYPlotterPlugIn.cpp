// The X-Y plotter tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOXYPlotterPrefsPane.h"
#include "ZEVOXYPlotterWinController.h"

#include <QObject>

#include <memory>

// Constructed when the plug-in library is loaded, which registers the window class under its
// archive name before any project asks for it.
static const tsl::ArchiveClassRegistration<ZEVOXYPlotterWinController>
    registration(ZEVOXYPlotterWinController::kArchiveClassName);

class ZEVOXYPlotterPlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "ZEVOXYPlotter.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVOXYPlotterWinController::kPlugInName; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        // Each call makes a new window, owned by the caller.
        return std::make_unique<ZEVOXYPlotterWinController>(name);
    }
    bool hasPreferencesPane() const override { return true; }
    ZVOPreferencesPane* preferencesPane() override
    {
        // The page is made on the first request and then reused. The plug-in keeps ownership, so
        // the returned pointer is valid only as long as the plug-in.
        if (!pane_)
            pane_ = ZVOPreferencesPane::load<ZEVOXYPlotterPrefsPane>();
        return pane_.get();
    }

private:
    std::unique_ptr<ZEVOXYPlotterPrefsPane> pane_;
};

#include "ZEVOXYPlotterPlugIn.moc"
