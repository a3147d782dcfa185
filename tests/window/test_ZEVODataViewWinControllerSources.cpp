// Which device a tool listens to, which of its channels are sources, the
// data channel kept for each, and what happens when devices come and go.

#include "WindowFixture.h"

#include "ZEVODeviceChannelDataSource.h"

#include <QComboBox>
#include <QTreeView>

using namespace tsl::test;

namespace {

// Adds one shared test body to the window fixture, for the two cases of a device pulled out under
// a running tool.
class WindowSources : public WindowFixture {
protected:
    // With emptyFallback a device without channels is plugged in for the window to land on.
    // sourcesAfter is the number of live sources expected once the window has moved.
    void pullOutRunningDevice(bool emptyFallback, std::uint32_t sourcesAfter);
};

// Each live data channel reads the live entry at its own index, and the
// window listens to every channel it reads.
void expectConsistent(const ZEVODataViewWinController& window)
{
    // A failed ASSERT leaves this helper but not the test that called it, so the checks after the
    // call still run.
    ASSERT_EQ(window.numSelectedDataSources(), window.selectedDataSources().size());
    // Keeps the index in the loop valid for the data channels. The window may hold more of them
    // than live sources, but not fewer.
    ASSERT_LE(window.numSelectedLiveSources(), window.dataChannelCount());
    for (std::uint32_t i = 0; i < window.numSelectedLiveSources(); ++i) {
        // The live entries stand at the front of the selected sources, so the first
        // numSelectedLiveSources() of them must all be device channels.
        auto* channel = dynamic_cast<ZEVODeviceChannel*>(window.selectedDataSources()[i]);
        ASSERT_NE(channel, nullptr) << i;
        EXPECT_EQ(window.dataChannelAtIndex(i)->sourceChannel(), channel) << i;
        EXPECT_TRUE(window.dataChannelAtIndex(i)->isLive());
        bool listening = false;
        channel->forEachDataDestination([&](ZEVODataDestination* d) {
            // The window is cast to its destination base before comparing, as the channel holds
            // destinations by that type. The flag is or-ed because the visit goes on after a
            // match.
            listening = listening || d == static_cast<const ZEVODataDestination*>(&window);
        });
        EXPECT_TRUE(listening) << i;
    }
}

bool listensTo(const ZEVODataViewWinController& window, const ZEVODeviceChannel* channel)
{
    // Asks the channel and not the window, so a registration left behind on a channel the window
    // has dropped is found too.
    bool listening = false;
    channel->forEachDataDestination([&](ZEVODataDestination* d) {
        listening = listening || d == static_cast<const ZEVODataDestination*>(&window);
    });
    return listening;
}

} // namespace

TEST_F(WindowSources, ANewToolListensToTheFirstChannelOfTheFirstDevice)
{
    makeController();
    TestToolWindow* window = makeWindow();
    ZEVODeviceChannelSetup* first = controller->getDeviceAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window->selectedDevice(), first);
    EXPECT_EQ(window->mMasterInputChannel(), first->masterInputChannel());
    ASSERT_EQ(window->numSelectedLiveSources(), 1u);
    // The second argument picks the side: true counts the inputs, false the outputs.
    EXPECT_EQ(window->selectedChannels().at(0), first->getChannelAtIndex(0, true));
    // The window makes its data channels through a call its subclass can replace, and here the
    // test window's own kind must come out.
    EXPECT_NE(dynamic_cast<RecordingDataChannel*>(window->dataChannel(0)), nullptr);
    EXPECT_EQ(window->dataChannel(0)->channelSampleRate(), first->nominalSampleRate());
    EXPECT_EQ(window->dataChannel(0)->containerProperty(), "dataChannels");
    expectConsistent(*window);

    // The outline shows the source ticked.
    ZEVODeviceChannelDataSource* outline = window->inputChannelViewDataSource();
    ASSERT_EQ(window->dataSourceOutlineView()->model(), outline);
    const QModelIndex tick = outline->indexForItem(first->getChannelAtIndex(0, true), outline->columnOf("Select"));
    EXPECT_EQ(outline->data(tick, Qt::CheckStateRole).toInt(), Qt::Checked);
    // The channel's row sits under its master channel, so the tick can be seen only if that parent
    // is open.
    EXPECT_TRUE(window->dataSourceOutlineView()->isExpanded(outline->indexForItem(first->masterInputChannel())));
}

TEST_F(WindowSources, TickingAChannelTwiceDropsItsDataChannel)
{
    // Two inputs and one output, so that a source can be taken from the middle of the list and
    // from both sides of the device.
    plug("Pair", 2, 1);
    makeController();
    TestToolWindow* window = makeWindow();
    window->setSelectedDevice(device("Pair"));
    ZEVODeviceChannel* in1 = device("Pair")->getChannelAtIndex(0, true);
    ZEVODeviceChannel* in2 = device("Pair")->getChannelAtIndex(1, true);
    ZEVODeviceChannel* out1 = device("Pair")->getChannelAtIndex(0, false);
    ZEVODeviceChannelDataSource* outline = window->inputChannelViewDataSource();
    const int select = outline->columnOf("Select");

    // Goes through the outline's model as a click on the check box would. The first input is
    // ticked already, from selecting the device.
    ASSERT_TRUE(outline->setData(outline->indexForItem(in2, select), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(outline->setData(outline->indexForItem(out1, select), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(window->selectedChannels(), (std::vector<ZEVODeviceChannel*> {in1, in2, out1}));
    expectConsistent(*window);

    // Unticking the middle source closes the gap: out1 moves from index 2 to index 1, and its data
    // channel must move with it. expectConsistent below catches a list where only one of the two
    // has shifted.
    ASSERT_TRUE(outline->setData(outline->indexForItem(in2, select), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(window->selectedChannels(), (std::vector<ZEVODeviceChannel*> {in1, out1}));
    EXPECT_EQ(window->dataChannelCount(), 2u);
    EXPECT_FALSE(listensTo(*window, in2));
    EXPECT_EQ(window->getDataChannelForSourceChannel(in2), nullptr);
    expectConsistent(*window);
    // One refresh for each of the three changes at least; selecting the device may ask for more.
    EXPECT_GE(delegate.count("refreshProjectOutlineView"), 3);
}

TEST_F(WindowSources, ChangingTheDeviceReplacesTheSourcesAndReselectingKeepsThem)
{
    plug("Alpha", 2, 0);
    plug("Beta", 1, 3);
    plug("Empty", 0, 0);
    makeController();
    TestToolWindow* window = makeWindow();
    window->setSelectedDevice(device("Alpha"));
    window->updateDataSourceSelectionWithItem(device("Alpha")->getChannelAtIndex(1, true));
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    // Held to compare addresses: an equal count alone would not show that the data channel was
    // thrown away and made again.
    const ZEVODataChannel* kept = window->dataChannel(0);

    // Runs the popup's action with its choice unchanged, as when the user picks the device that is
    // already selected.
    window->inputDevicePopupAction();
    EXPECT_EQ(window->numSelectedLiveSources(), 2u) << "the same device keeps its sources";
    EXPECT_EQ(window->dataChannel(0), kept);

    window->setSelectedDevice(device("Beta"));
    EXPECT_EQ(window->selectedChannels(),
              (std::vector<ZEVODeviceChannel*> {device("Beta")->getChannelAtIndex(0, true)}));
    // The old device is still there, so a registration left on its channel would go on feeding
    // this window.
    EXPECT_FALSE(listensTo(*window, device("Alpha")->getChannelAtIndex(0, true)));
    expectConsistent(*window);

    // Having no channels is a valid choice and must leave no source, no data channel and no
    // outline row from "Beta".
    window->setSelectedDevice(device("Empty"));
    EXPECT_EQ(window->numSelectedLiveSources(), 0u) << "a device without channels gives no source";
    EXPECT_EQ(window->inputChannelViewDataSource()->rowCount(), 0);
    EXPECT_EQ(window->dataChannelCount(), 0u);
}

TEST_F(WindowSources, DevicesOfTheSameNameAreToldApartInThePopup)
{
    // Both get the same name, so just their object IDs differ. The first keeps the plain name and
    // the second has its ID added.
    const tsl::AudioObjectID a = plug("Twin", 1, 1);
    const tsl::AudioObjectID b = plug("Twin", 1, 1);
    (void)a;
    makeController();
    TestToolWindow* window = makeWindow();
    QComboBox* popup = window->inputDevicePopup();
    ASSERT_EQ(popup->count(), int(controller->numAudioDevices()));
    char second[64];
    // The ID is in upper-case hex without padding: 43 would give "Twin 0x2B".
    std::snprintf(second, sizeof second, "Twin 0x%X", b);
    // findText matches the whole text by default, so "Twin" does not find the longer entry. The
    // two were plugged in last and end the list: with five devices they are at 3 and 4.
    EXPECT_EQ(popup->findText("Twin"), int(controller->numAudioDevices()) - 2);
    EXPECT_EQ(popup->findText(second), int(controller->numAudioDevices()) - 1);
}

TEST_F(WindowSources, ScriptsSetTheChannelsAndTheDevice)
{
    plug("Quad", 4, 0);
    makeController();
    TestToolWindow* window = makeWindow();
    ZEVODeviceChannelSetup* quad = device("Quad");
    window->setSelectedDevice(quad);
    // Given against the device's own order, to show that the window keeps the script's order and
    // does not sort.
    window->setSelectedChannels({quad->getChannelAtIndex(3, true), quad->getChannelAtIndex(1, true)});
    EXPECT_EQ(window->selectedChannels(),
              (std::vector<ZEVODeviceChannel*> {quad->getChannelAtIndex(3, true), quad->getChannelAtIndex(1, true)}));
    expectConsistent(*window);
    const auto available = window->availableDevices();
    EXPECT_EQ(available.size(), controller->numAudioDevices());
    EXPECT_EQ(window->getIndexOfDeviceWithUID(uid("Quad")), window->inputDevicePopup()->currentIndex());
    EXPECT_EQ(window->getIndexOfDeviceWithUID("no such device"), -1);
    // The device is in the popup, as the line with its index shows; it is left out of the output
    // search for its lack of outputs.
    EXPECT_EQ(window->getIndexOfOutputDeviceWithUID(uid("Quad")), -1) << "Quad has no outputs";
}

// A running tool on device "Gone", playing and listening, when the device
// is pulled out: the window follows the device list and keeps working.
void WindowSources::pullOutRunningDevice(bool emptyFallback, std::uint32_t sourcesAfter)
{
    // The ID is kept because the device is removed by it later, when its name no longer finds
    // anything.
    const tsl::AudioObjectID gone = plug("Gone", 2, 2);
    if (emptyFallback)
        plug("Empty", 0, 0);
    makeController();
    TestToolWindow* window = makeWindow();
    window->setSelectedDevice(device("Gone"));
    playSine(device("Gone"), 1);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->toggleAnalyzer(window->runAnalyzerToolbarItem());
    ASSERT_TRUE(device("Gone")->deviceIsRunning());
    // A running flag alone would not prove that data flows. The wait ends when the view has been
    // given data at least once, so the device is pulled out of a tool at work.
    ASSERT_TRUE(waitFor([&] { return window->view->setYDataCalls.load() > 0; }));

    tsl::AudioHardware::instance().removeLoopbackDevice(gone);
    // The removal reaches the controller through notifications, so they are flushed on each try
    // until the name is gone from its list.
    ASSERT_TRUE(waitFor([&] {
        tsl::AudioHardware::instance().flushNotifications();
        return device("Gone") == nullptr;
    }));
    // The window is told by notices of its own; its selection is read after these have been
    // delivered.
    deliverNotices();

    ZEVODeviceChannelSetup* now = window->selectedDevice();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, emptyFallback ? device("Empty") : controller->getDeviceAtIndex(0));
    // The master channel must follow the device. If it did not, the window would still point into
    // the one that has left.
    EXPECT_EQ(window->mMasterInputChannel(), now->masterInputChannel());
    EXPECT_EQ(window->numSelectedLiveSources(), sourcesAfter);
    expectConsistent(*window);
    EXPECT_TRUE(window->toolIsRunning()) << "paused for the change and running again";
    // Stops and starts once more on the new device. This has to work with no sources as well,
    // which is the case when "Empty" took over.
    window->toggleAnalyzer(window);
    EXPECT_FALSE(window->toolIsRunning());
    window->toggleAnalyzer(window);
    EXPECT_TRUE(window->toolIsRunning());
}

TEST_F(WindowSources, ADeviceThatLeavesLeavesTheToolWithoutSourceWhenTheNextHasNoChannels)
{
    // "Empty" takes over and has no channel to offer, so the count is 0 while the tool keeps
    // running.
    pullOutRunningDevice(true, 0);
}

// With no extra device plugged in, the window goes to index 0 and takes one source there, as a new
// window does.
TEST_F(WindowSources, ADeviceThatLeavesHandsOverToTheFirstDevice) { pullOutRunningDevice(false, 1); }
