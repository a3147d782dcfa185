// The smallest complete live tool: one time-domain channel per selected
// input, shown as traces, with the base's start, capture, export and
// archive, and one setting of its own held as a value, declared once in a
// field table and bound to its check box. It reaches the base only through
// its tool API; the guide docs/WRITING_A_TOOL.md walks through it.

#include "ArchiveClassRegistry.h"
#include "FieldDefaults.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptFieldProperties.h"
#include "ZEVOBoxView.h"
#include "ZEVODataChannel.h"
#include "ZEVODataViewPlugInClass.h"
#include "ZEVODataViewWinController.h"
#include "ZEVOFieldControls.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QObject>

namespace {

constexpr const char* kKind = "Test Scope";
constexpr const char* kCapturedKey = "TestScopeCapturedChannelsKey";
constexpr const char* kFrozenKey = "TestScopeFrozenKey";

// The tool's settings: what the archive, scripts and its controls share.
struct TestScopeSettings {
    bool frozen = false;
};

class TestScopeWindow : public ZEVODataViewWinController {
public:
    // A script's window, the user's and the project's.
    TestScopeWindow() { setUp(); }
    explicit TestScopeWindow(const std::string& name) : ZEVODataViewWinController(name) { setUp(); }
    explicit TestScopeWindow(tsl::DecodeTag tag) : ZEVODataViewWinController(tag) { setUp(); }

    std::string archiveClassName() const override { return "TestScopeWindow"; }

    // One entry per setting: archive key, type, user default, script
    // property and the action a change runs.
    static const tsl::FieldTable<TestScopeWindow>& settingsTable()
    {
        static const tsl::FieldTable<TestScopeWindow> table = [] {
            tsl::FieldTable<TestScopeWindow> t;
            t.member(kFrozenKey, tsl::FieldType::Bool, &TestScopeWindow::settings_, &TestScopeSettings::frozen)
                .userDefault("TestScopeDefaultFrozenKey")
                .scripted(tsl::FieldScriptKind::Boolean, "frozen")
                .onChange([](TestScopeWindow& w) { w.applyFrozen(); });
            return t;
        }();
        return table;
    }

    // The base's keys, then the captured copies (live channels are made anew
    // from the archived selection when the window loads).
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        ZEVODataViewWinController::encode(archiver);
        std::vector<const tsl::Archivable*> captured;
        for (unsigned i = 0; i < numberOfCapturedDataStores(); ++i)
            captured.push_back(capturedDataStoreAtIndex(i));
        archiver.encodeObjectList(kCapturedKey, captured);
        settingsTable().encode(archiver, *this);
    }
    void decode(tsl::KeyedUnarchiver& unarchiver) override
    {
        ZEVODataViewWinController::decode(unarchiver);
        for (auto& channel : unarchiver.decodeOwnedObjectArray<ZEVODataChannel>(kCapturedKey)) {
            channel->setContainer(this, "dataChannels");
            adoptCapturedChannel(std::move(channel));
        }
        settingsTable().decode(unarchiver, *this);
    }

protected:
    void awakeFromNib() override
    {
        auto* frame = new ZEVOBoxView;
        auto* layout = new QGridLayout(frame);
        auto* trace = new ZEVOOpenGLDataView(frame);
        auto* horizontal = new ZEVOQuartzAxisView(frame);
        auto* vertical = new ZEVOQuartzAxisView(frame);
        horizontal->setAxisType(0);
        vertical->setAxisType(1);
        layout->addWidget(vertical, 0, 0);
        layout->addWidget(trace, 0, 1);
        layout->addWidget(horizontal, 1, 1);
        layout->setColumnStretch(1, 1);
        layout->setRowStretch(0, 1);
        setViewBorder(frame);
        setDataView(trace);
        setAxisViews(horizontal, vertical, nullptr);
        // The controls show the value once they exist; a click writes it.
        auto* frozen = new QCheckBox(QStringLiteral("Freeze traces"));
        frozen->setObjectName(QStringLiteral("frozenCheckbox"));
        setControlsView(frozen);
        fields_.checkBox(kFrozenKey, frozen);
        fields_.pushAll();
        // The signals drawer lists the inputs; ticking one adds its trace.
        setupStandardWindow("Test Scope Toolbar");
        openDataDrawer();
        resize(960, 640);
    }

    // New and removed inputs: each live trace draws.
    void updateDataChannels() override
    {
        std::uint32_t plotting = 0;
        for (std::size_t i = 0; ZVODataChannelCore* channel = liveDataChannel(i); ++i)
            plotting += channel->freezeDisplay() ? 0 : 1;
        setChannelsPlotting(plotting);
        applyFrozen();
        markProjectChanged();
    }

private:
    void setUp()
    {
        setPlugInPreferredName(kKind);
        setDataChannelClass<ZEVODataChannel>();
        // A project's value replaces the user's default when it is decoded.
        tsl::applyUserDefaults(settingsTable(), *this, defaults());
        tsl::addFieldProperties(scriptPropertiesToExtend(), settingsTable(), *this,
                                [this](const tsl::Field<TestScopeWindow>& f) { fields_.push(f.key); });
    }

    void applyFrozen()
    {
        for (unsigned i = 0; i < numSelectedLiveSources(); ++i)
            if (auto* channel = dataChannel<ZEVODataChannel>(i))
                channel->setFreezeDisplay(settings_.frozen);
        markProjectChanged();
    }

    TestScopeSettings settings_;
    ZEVOFieldControls<TestScopeWindow> fields_ {settingsTable(), *this};
};

const tsl::ArchiveClassRegistration<TestScopeWindow> registration("TestScopeWindow");

} // namespace

class TestScopePlugIn : public QObject, public ZEVODataViewPlugInClass {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "TestScope.json")
    Q_INTERFACES(ZEVOPlugInClass)
public:
    std::string plugInPreferredName() const override { return kKind; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<TestScopeWindow>(name);
    }
};

#include "TestScopePlugIn.moc"
