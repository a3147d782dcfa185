// The spectrogram tool kind: the plug-in's principal class.

#include "ArchiveClassRegistry.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVOSpectrogramWinController.h"

#include <QObject>

#include <memory>

// A static object, so the controller's archive class name is registered when the plug-in is
// loaded, before the host asks for a window.
static const tsl::ArchiveClassRegistration<ZEVOSpectrogramWinController>
    registration(ZEVOSpectrogramWinController::kArchiveClassName);

class ZEVOSpectrogramPlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "Spectrogram.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return ZEVOSpectrogramWinController::kPlugInName; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        // Each call makes a new window, which the caller owns through the returned pointer.
        return std::make_unique<ZEVOSpectrogramWinController>(name);
    }
};

#include "ZEVOSpectrogramPlugIn.moc"
