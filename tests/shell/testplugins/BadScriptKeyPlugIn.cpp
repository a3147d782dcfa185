// Metadata whose script key would not be one word of a specifier.
#include "MisdeclaredKind.h"

#include <QObject>

class BadScriptKeyPlugIn : public QObject, public MisdeclaredKind {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "BadScriptKey.json")
    Q_INTERFACES(ZEVOPlugInClass)
};

#include "BadScriptKeyPlugIn.moc"
