// The single-live-channel window with a channel that is no level channel:
// one live channel follows the live input popup, a live channel left without
// a source keeps its place among the sources with a stand-in, a block that
// meets the channel-update lock busy is dropped and counted when the tool
// asks for that, and a window without a live channel archives none.

#include "WindowFixture.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOSingleLiveChannelWinController.h"

#include <QComboBox>

#include <future>
#include <thread>

using namespace tsl::test;

namespace {

class OneSpectrumWindow : public ZEVOSingleLiveChannelWinController {
public:
    explicit OneSpectrumWindow(const std::string& name) : ZEVOSingleLiveChannelWinController(name)
    {
        setDataChannelClass<ZEVOFFTDataChannel>();
        setDropsBusyBlocks(true);
    }
    void refreshDisplay() override { ++refreshes; }
    ZEVOFFTDataChannel* live() const { return dynamic_cast<ZEVOFFTDataChannel*>(liveChannel()); }
    std::unique_lock<std::mutex> holdChannelUpdate() { return lockChannelUpdate(); }
    tsl::Data archivedChannels() const
    {
        tsl::KeyedArchiver archiver;
        encodeSingleLiveChannels(archiver);
        return archiver.encodedData();
    }

    int refreshes = 0;
    int made = 0;
    std::string shown;

protected:
    void awakeFromNib() override
    {
        setPlugInPreferredName("One Spectrum");
        setDataView(new RecordingTraceView);
        setupStandardWindow("OneSpectrumToolbar");
        makeLiveInputChannelPopup();
    }
    void showChannelInControls(ZVODataChannelCore* channel) override { shown = channel->label(); }
    void configureMadeLiveChannel(ZVODataChannelCore* channel) override
    {
        ++made;
        channel->setLabel("Spectrum");
        if (auto* fft = dynamic_cast<ZEVOFFTDataChannel*>(channel))
            fft->setFftLength(256);
    }
    bool acceptsDecodedChannel(const ZVODataChannelCore& channel) const override
    {
        return dynamic_cast<const ZEVOFFTDataChannel*>(&channel) != nullptr;
    }
};

class SingleLiveChannelWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Listed with the loop: a device with no channel at all.
        plug("Silent", 0, 0);
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = std::make_unique<OneSpectrumWindow>("Spectrum 1");
        delegate.add(window.get());
        window->showWindow(nullptr);
        window->setSelectedDevice(loop);
    }
    void TearDown() override
    {
        window->closeModule(&delegate);
        WindowFixture::TearDown();
    }

    bool listensTo(const ZEVODeviceChannel* channel) const
    {
        for (std::uint32_t i = 0; i < channel->numDestinations(); ++i)
            if (channel->destinationAtIndex(i) == window.get())
                return true;
        return false;
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    std::unique_ptr<OneSpectrumWindow> window;
};

} // namespace

TEST_F(SingleLiveChannelWindow, TheLiveInputPopupMovesTheOneChannel)
{
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    window->updateDataSourceSelectionWithItem(all[0]);
    ASSERT_NE(window->live(), nullptr);
    EXPECT_EQ(window->made, 1);
    EXPECT_EQ(window->shown, "Spectrum");
    EXPECT_EQ(window->isDataSourceInUse(all[0]), 1);

    QComboBox* popup = window->liveInputChannelPopup();
    ASSERT_NE(popup, nullptr);
    window->updateLiveInputChannelMenu();
    ASSERT_GE(popup->count(), 2);
    popup->setCurrentIndex(1);
    window->liveInputChannelPopupAction();
    EXPECT_EQ(window->made, 1) << "the channel moves, no second one is made";
    EXPECT_EQ(window->numSelectedLiveSources(), 1u);
    EXPECT_EQ(window->live()->sourceChannel(), all[1]);
    EXPECT_EQ(window->live()->label(), "Spectrum");
    EXPECT_EQ(window->isDataSourceInUse(all[1]), 1);
    EXPECT_EQ(window->isDataSourceInUse(all[0]), 0);
}

TEST_F(SingleLiveChannelWindow, ABlockThatMeetsABusyChannelUpdateLockIsDroppedAndCounted)
{
    ZEVODeviceChannel* input = loop->allChannels()[0];
    window->updateDataSourceSelectionWithItem(input);
    ZEVOFFTDataChannel* live = window->live();
    ASSERT_NE(live, nullptr);
    window->startTool();
    ASSERT_TRUE(window->toolIsRunning());
    const std::vector<float> block(512, 0.25f);

    const std::uint64_t dropped = window->droppedBusyBlocks();
    {
        auto held = window->holdChannelUpdate();
        const std::uint64_t analysed = live->analysedBlockCount();
        auto fed = std::async(std::launch::async, [&] { window->setData(block.data(), input, 512, 1); });
        ASSERT_EQ(fed.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the block never waits";
        EXPECT_GT(window->droppedBusyBlocks(), dropped);
        EXPECT_EQ(live->analysedBlockCount(), analysed);
    }
    const std::uint64_t before = live->analysedBlockCount();
    window->setData(block.data(), input, 512, 1);
    EXPECT_GT(live->analysedBlockCount(), before);
    window->stopTool();
}

TEST_F(SingleLiveChannelWindow, AWindowWithoutALiveChannelArchivesNone)
{
    window->updateDataSourceSelectionWithItem(loop->allChannels()[0]);
    {
        const tsl::KeyedUnarchiver one(window->archivedChannels());
        EXPECT_TRUE(one.containsKey("ZEVOLiveAnalyzerChannelsKey"));
    }
    // A window that never had a device has no live channel to write.
    OneSpectrumWindow empty("Spectrum 2");
    ASSERT_EQ(empty.liveChannel(), nullptr);
    const tsl::KeyedUnarchiver none(empty.archivedChannels());
    EXPECT_TRUE(none.containsKey("ZEVOAnalyzerChannelsKey"));
    EXPECT_FALSE(none.containsKey("ZEVOLiveAnalyzerChannelsKey"));
}

// A device with no channel leaves the live channel without a source: its
// entry stays at the front, held by an empty channel nothing reads, so the
// shown capture stays the second entry and leaves the list when it is
// freed; a device with channels gives the live channel its first again.
TEST_F(SingleLiveChannelWindow, ALiveChannelWithoutASourceKeepsItsPlaceAheadOfTheShownCapture)
{
    ZEVODeviceChannel* input = loop->allChannels()[0];
    window->updateDataSourceSelectionWithItem(input);
    ASSERT_NE(window->live(), nullptr);
    window->startTool();
    const std::vector<float> block(512, 0.25f);
    for (int i = 0; i < 4; ++i)
        window->setData(block.data(), input, 512, 1);
    window->captureCurrentData(nullptr);
    ASSERT_EQ(window->dataChannels().size(), 2u) << "the live channel and its capture";
    auto* captured = dynamic_cast<ZEVOFFTDataChannel*>(window->dataChannels()[1].get());
    ASSERT_NE(captured, nullptr);
    window->updateDataSourceSelectionWithItem(captured);
    ASSERT_EQ(window->selectedDataSources(), (std::vector<OVRAElement*> {input, captured}));

    ZEVODeviceChannelSetup* silent = device("Silent");
    ASSERT_NE(silent, nullptr);
    window->setSelectedDevice(silent);
    ASSERT_NE(window->live(), nullptr);
    EXPECT_EQ(window->live()->sourceChannel(), nullptr);
    const auto& sources = window->selectedDataSources();
    ASSERT_EQ(sources.size(), 2u);
    auto* standIn = dynamic_cast<ZEVODeviceChannel*>(sources[0]);
    ASSERT_NE(standIn, nullptr) << "a device channel holds the live place";
    EXPECT_EQ(standIn->parent(), nullptr) << "of no device";
    EXPECT_EQ(standIn->numDestinations(), 0u) << "nothing listens to the stand-in";
    EXPECT_EQ(sources[1], captured);
    EXPECT_EQ(window->selectedChannels(), (std::vector<ZEVODeviceChannel*> {standIn}));

    // The capture freed by its owner leaves the list; the live place stays.
    window->removeCapturedDataChannel(captured);
    EXPECT_EQ(window->selectedDataSources(), (std::vector<OVRAElement*> {standIn}));

    window->setSelectedDevice(loop);
    EXPECT_EQ(window->live()->sourceChannel(), input);
    EXPECT_EQ(window->selectedDataSources(), (std::vector<OVRAElement*> {input}));
    EXPECT_TRUE(listensTo(input));
    window->stopTool();
}
