// "Test Meter": a live test tool with a short name and an icon.

#include "ArchiveClassRegistry.h"
#include "TestToolWindow.h"

#include <QObject>

class TestMeterWindow : public TestToolWindow {
    Q_OBJECT
public:
    static constexpr Kind kind {"Test Meter", "TestMeterWindow", true};
    explicit TestMeterWindow(const std::string& name = {}) : TestToolWindow(kind, name) {}
    explicit TestMeterWindow(tsl::DecodeTag) : TestToolWindow(kind, {}) {}
};

static const tsl::ArchiveClassRegistration<TestMeterWindow> registration("TestMeterWindow");

class TestMeterPlugIn : public QObject, public TestToolClass<TestMeterWindow> {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "TestMeter.json")
    Q_INTERFACES(ZEVOPlugInClass)
};

#include "TestMeterPlugIn.moc"
