// Metadata that names another kind than the plug-in's class.
#include "MisdeclaredKind.h"

#include <QObject>

class OtherKindPlugIn : public QObject, public MisdeclaredKind {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "OtherKind.json")
    Q_INTERFACES(ZEVOPlugInClass)
};

#include "OtherKindPlugIn.moc"
