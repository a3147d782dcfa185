// The FFT analyzer tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOFFTWinController.h"

#include <QObject>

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
};

#include "ZEVOFFTAnalyzerPlugIn.moc"
