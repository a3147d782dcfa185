// A level tool on the base: its sound level channels sit in the one channel
// list beside their captures, are fed from the selected input, redraw the
// view when they report, and export as any channel does.

#include "WindowFixture.h"

#include "ScriptCommand.h"
#include "ZEVOSLMDataChannel.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

using namespace tsl::test;

namespace {

// The smallest tool that uses level channels: it names its channel class and supplies a view that
// counts its redraws.
class LevelWindow : public ZEVODataViewWinController {
public:
    explicit LevelWindow(const std::string& name) : ZEVODataViewWinController(name)
    {
        // The class is named in the constructor, ahead of any source selection, so that the
        // channels made for the sources are of this kind.
        setDataChannelClass<ZEVOSLMDataChannel>();
    }
    // Null until awakeFromNib has run, so it may be read only once the window has been set up.
    RecordingTraceView* view = nullptr;

protected:
    void awakeFromNib() override
    {
        setPlugInPreferredName("Level Test");
        view = new RecordingTraceView;
        // The view is handed over before the standard window is set up.
        setDataView(view);
        setupStandardWindow("LevelTestToolbar");
    }
};

class WindowLevelChannels : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = std::make_unique<LevelWindow>("Meter");
        delegate.add(window.get());
        window->showWindow(nullptr);
        // Choosing the device selects its first channel, which gives the test its one live source
        // to begin with.
        window->setSelectedDevice(loop);
    }
    void TearDown() override
    {
        // The window closes while the delegate and the rest of the base fixture still stand. The
        // object itself lives on until the fixture is destroyed.
        window->closeModule(&delegate);
        WindowFixture::TearDown();
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    std::unique_ptr<LevelWindow> window;
};

} // namespace

TEST_F(WindowLevelChannels, LevelChannelsShareTheChannelListWithTheirCaptures)
{
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    ASSERT_EQ(window->numSelectedLiveSources(), 1u);
    // The lookup by class gives the channel as its own type, while the plain dataChannel below
    // gives null for the same index because it looks for time-domain channels.
    auto* level = window->dataChannel<ZEVOSLMDataChannel>(0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->sourceChannel(), all[0]);
    EXPECT_EQ(level->viewController(), window.get());
    EXPECT_EQ(window->dataChannel(0), nullptr) << "not a time-domain channel";
    window->updateDataSourceSelectionWithItem(all[1]);
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    EXPECT_EQ(window->dataChannel<ZEVOSLMDataChannel>(1)->sourceChannel(), all[1]);

    playSine(loop, 1);
    controller->StartDeviceIO(window->inputDevicePopup()->currentIndex());
    // The count is taken before the tool starts, so that only later redraws can satisfy the second
    // wait.
    const int displaysBefore = window->view->displays.load();
    window->startTool();
    // The loopback's first blocks are silent; the sine follows.
    ASSERT_TRUE(waitFor([&] {
        // One copy of the readings serves both tests, so they speak of the same moment. Data being
        // available is not enough: a silent block could supply that, so the level must also have
        // risen above its reset value.
        const ZEVOSLMDataChannel::Readings now = level->readings();
        return now.dataAvailable && now.soundLevel > ZEVOSLMDataChannel::resetLevel;
    })) << "the input reaches the level channel";
    ASSERT_TRUE(waitFor([&] { return window->view->displays.load() > displaysBefore; })) << "its reports redraw";

    // Captured while the tool still runs. Two live channels give two captures, and with them the
    // list holds 2 + 2 = 4.
    window->captureCurrentData(nullptr);
    window->stopTool();
    ASSERT_EQ(window->numberOfCapturedDataStores(), 2u);
    auto* capture = window->capturedDataStore<ZEVOSLMDataChannel>(0);
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(capture->isLive());
    EXPECT_EQ(window->dataChannelCount(), 4u);

    window->updateDataSourceSelectionWithItem(capture);
    EXPECT_EQ(window->numSelectedCapturedSources(), 1u) << "a level capture is a source of its kind";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Labels become file names in the export, so each channel gets a different one.
    level->setLabel("Left");
    window->dataChannel<ZEVOSLMDataChannel>(1)->setLabel("Right");
    capture->setLabel("Kept");
    window->capturedDataStore<ZEVOSLMDataChannel>(1)->setLabel("Kept 2");
    tsl::ScriptCommand exportCommand("export");
    // The cast turns the window into its scriptable base before the parameter wraps the pointer.
    exportCommand.setDirectParameter(tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(window.get())));
    exportCommand.setArgument("ToDirectory", tsl::Value(folder.path().toStdString() + "/levels.txt"));
    EXPECT_TRUE(window->handleExportScriptCommand(exportCommand));
    // The name "levels.txt" becomes a folder "levels" with one text file per channel. "Kept 2" is
    // exported although only the first capture was selected, so the export does not depend on the
    // selection.
    for (const char* file : {"/levels/Left.txt", "/levels/Right.txt", "/levels/Kept.txt", "/levels/Kept 2.txt"})
        EXPECT_TRUE(QFile::exists(folder.path() + file)) << file;

    // A capture whose data are destroyed leaves the window's list.
    capture->destroyCapturedData();
    EXPECT_EQ(window->numberOfCapturedDataStores(), 1u);
    EXPECT_EQ(window->numSelectedCapturedSources(), 0u);
}
