// "Test Viewer": a test tool that is not live, with neither short name nor
// icon.

#include "ArchiveClassRegistry.h"
#include "TestToolWindow.h"

#include <QObject>

class TestViewerWindow : public TestToolWindow {
    Q_OBJECT
public:
    static constexpr Kind kind {"Test Viewer", "TestViewerWindow", false};
    explicit TestViewerWindow(const std::string& name = {}) : TestToolWindow(kind, name) {}
    explicit TestViewerWindow(tsl::DecodeTag) : TestToolWindow(kind, {}) {}
};

static const tsl::ArchiveClassRegistration<TestViewerWindow> registration("TestViewerWindow");

class TestViewerPlugIn : public QObject, public TestToolClass<TestViewerWindow> {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "TestViewer.json")
    Q_INTERFACES(ZEVOPlugInClass)
};

#include "TestViewerPlugIn.moc"
