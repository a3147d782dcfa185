// The tool window in a project archive: its keys in order, the selection
// written as channel indexes and read back, older archives, and the values
// an absent or foreign key gives.

#include "WindowFixture.h"

#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptingApplication.h"
#include "ZEVOCapturedChannelOutline.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

using namespace tsl::test;

namespace {

// Round-trips tool windows through keyed archives. A window is encoded under the key "tool",
// retired from the delegate's list, and decoded from the bytes into a new window whose state is
// compared with the old one. HandWrittenWindow takes the window's place on the encoding side, so
// that a test can choose exactly which keys the decoder meets. Restoring has two stages, decoding
// and then loading when the window is shown, and some tests stop between them.
class WindowArchive : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Four inputs and two outputs: in allChannels the inputs have indexes 0 to 3 and the
        // outputs 4 and 5. "Pair" below has only indexes 0 and 1, which the hand-written cases
        // rely on.
        plug("Archive", 4, 2);
        plug("Pair", 2, 0);
        makeController();
    }

    // Real windows pick this overload, hand-written records the one below. Both use the root key
    // "tool", which restore() must ask for.
    tsl::Data archive(const ZEVODataViewWinController& window)
    {
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("tool", &window);
        return archiver.encodedData();
    }
    tsl::Data archive(const tsl::Archivable& object)
    {
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("tool", &object);
        return archiver.encodedData();
    }

    // Decoded, known to the delegate, then loaded as the application shows
    // a restored tool.
    TestToolWindow* restore(const tsl::Data& data, bool show = true)
    {
        tsl::KeyedUnarchiver unarchiver(data);
        // The decoded object arrives owned, and adopt takes it over and gives back the plain
        // pointer the tests work with.
        TestToolWindow* window = adopt(unarchiver.decodeOwnedObject<TestToolWindow>("tool"));
        // With `show` false the window stays decoded but not loaded, the state in which a project
        // may be saved again before its tool was shown.
        if (show)
            window->showWindow(nullptr);
        return window;
    }

    // Takes a window out of the tool list, as a project load replaces the
    // tools.
    void retire(TestToolWindow* window)
    {
        // The window closes while the delegate still knows it; only then is it dropped from the
        // delegate's list.
        window->closeModule(&delegate);
        delegate.forget(window);
    }
};

// A window record written by hand, with the keys a test chooses.
struct HandWrittenWindow : tsl::Archivable {
    // Must be set before the record is archived, even if to a function that writes nothing:
    // calling an empty std::function throws.
    std::function<void(tsl::KeyedArchiver&)> write;
    // Under this class name the unarchiver builds a real TestToolWindow from the record, which is
    // why decode below has nothing to do.
    std::string archiveClassName() const override { return "TestToolWindow"; }
    void encode(tsl::KeyedArchiver& archiver) const override { write(archiver); }
    void decode(tsl::KeyedUnarchiver&) override {}
};

// The result keeps the order of selection. A channel that is not on the device gets the index one
// past the end, such as 6 on a device of six channels, so it shows up as a mismatch.
std::vector<std::uint32_t> indexesOf(const ZEVODataViewWinController& window, const ZEVODeviceChannelSetup& device)
{
    std::vector<std::uint32_t> indexes;
    const auto all = device.allChannels();
    for (ZEVODeviceChannel* channel : window.selectedChannels())
        indexes.push_back(std::uint32_t(std::find(all.begin(), all.end(), channel) - all.begin()));
    return indexes;
}

} // namespace

TEST_F(WindowArchive, KeysAreWrittenInTheirOrder)
{
    TestToolWindow* window = makeWindow("Keyed");
    QTemporaryDir folder;
    const QString file = folder.filePath("tool.plist");
    {
        // The inner block closes the file, and so flushes it, before the external program reads
        // it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const tsl::Data data = archive(*window);
        out.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
    }
    QProcess plistutil;
    // Needs the plistutil program on the search path. If it cannot be started, waitForFinished
    // returns false and the assertion below ends the test.
    plistutil.start("plistutil", {"-i", file, "-f", "xml"});
    ASSERT_TRUE(plistutil.waitForFinished(10000));
    const QString xml = QString::fromUtf8(plistutil.readAllStandardOutput());
    const char* keys[] = {"ZEVOHostByteOrderKey",
                          "ZEVOTeSlVersionKey",
                          "ZEVOTeSlRevisionKey",
                          "ZEVOWindowTitleKey",
                          "ZEVOWindowContentWidthKey",
                          "ZEVOWindowContentHeightKey",
                          "ZEVOWindowFrameKey",
                          "ZEVOToolHiddenKey",
                          "ZEVODataDrawerVisibleKey",
                          "ZEVOInfoDrawerVisibleKey",
                          "ZEVOControlsDrawerVisibleKey",
                          "ZEVOToolbarVisibleKey",
                          "ZEVODeviceUIDKey",
                          "ZEVOChannelSelectionsArrayKey",
                          "ZEVONumCaptrdChannelsSelectedKey",
                          "ZEVOCaptrdChannelSelectionsIndexSetKey",
                          "ZEVOIsAnalyzerRunningKey",
                          "ZEVOIsToolArmedKey",
                          "ZEVOCursor1HorzBarSelectionKey",
                          "ZEVOCursor2HorzBarSelectionKey",
                          "ZEVOInfoWindowControllerKey",
                          "ZEVONumChannelsPlottingKey",
                          "OVRA_Element_Name_Key",
                          "OVRA_Element_Unique_ID_Key",
                          "OVRA_Element_Container_Key",
                          "OVRA_Element_Container_Property_Key"};
    // Starts below any position, so the first key passes wherever it is found. Each search begins
    // at the top of the XML, so a key's first occurrence counts; other keys in between do not
    // disturb the check.
    qsizetype last = -1;
    for (const char* key : keys) {
        const qsizetype at = xml.indexOf(QString("<key>%1</key>").arg(key));
        ASSERT_GE(at, 0) << key;
        EXPECT_GT(at, last) << key << " out of order";
        last = at;
    }
    // The application container is the archive's null record, reference 0.
    const QRegularExpression nullContainer(
        R"(<key>OVRA_Element_Container_Key</key>\s*<dict>\s*<key>CF\$UID</key>\s*<integer>0</integer>)");
    EXPECT_TRUE(nullContainer.match(xml).hasMatch()) << xml.toStdString();
}

TEST_F(WindowArchive, SelectionsPanelsAndRunningStateComeBack)
{
    ZEVODeviceChannelSetup* device = this->device("Archive");
    TestToolWindow* window = makeWindow("Saved");
    window->setSelectedDevice(device);
    const auto all = device->allChannels();
    // Channel 0 is already selected by the choice of the device, so adding 3 and 5 gives the
    // indexes 0, 3 and 5 expected further down.
    window->updateDataSourceSelectionWithItem(all[3]);
    window->updateDataSourceSelectionWithItem(all[5]); // the second output
    window->captureCurrentData(window);
    // Selecting a captured copy adds it to the sources but not to the channel index sets: it is
    // counted separately, as the single captured source checked below.
    window->updateDataSourceSelectionWithItem(window->capturedDataStore(1));
    window->closeInfoDrawer();
    window->openDataDrawer();
    window->setIsArmed(false);
    window->startTool();
    window->resize(640, 480);

    const tsl::Data data = archive(*window);
    ASSERT_EQ(window->channelSelectionsArray().size(), 2u);
    // The array opens with the group set, here {0}, and the channel indexes of that group follow
    // as a set of their own. Archiving the window fills this array, so it is read only after
    // archive().
    EXPECT_EQ(window->channelSelectionsArray()[0], (ZEVOIndexSet {0}));
    EXPECT_EQ(window->channelSelectionsArray()[1], (ZEVOIndexSet {0, 3, 5}));
    EXPECT_EQ(window->numCapturedChannelsSelected(), 1u);
    // Identifier and name are copied out before the window is retired, so the comparison does not
    // depend on the old object.
    const std::string uniqueID = window->uniqueID();
    const std::string storedName = window->storedName();
    retire(window);

    // Policy 0 would start the device along with the tool on a user's start. Setting it makes the
    // stopped device below meaningful: a restored running tool does not go through that policy.
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    TestToolWindow* restored = restore(data);
    EXPECT_TRUE(restored->restoredFromArchive());
    EXPECT_EQ(restored->moduleName(), "Saved");
    EXPECT_EQ(restored->uniqueID(), uniqueID);
    EXPECT_EQ(restored->storedName(), storedName);
    EXPECT_EQ(restored->selectedDevice(), device);
    EXPECT_EQ(indexesOf(*restored, *device), (std::vector<std::uint32_t> {0, 3, 5}));
    ASSERT_EQ(restored->numberOfCapturedDataStores(), 3u);
    ASSERT_EQ(restored->numSelectedCapturedSources(), 1u);
    // Captured sources come after the live ones, so the only captured source is the last of the
    // four.
    EXPECT_EQ(restored->selectedDataSources().back(), restored->capturedDataStore(1));
    EXPECT_FALSE(restored->infoDrawerIsVisible());
    EXPECT_TRUE(restored->dataDrawerIsVisible());
    EXPECT_FALSE(restored->isArmed());
    EXPECT_TRUE(restored->toolIsRunning()) << "a tool saved running starts when it loads";
    EXPECT_FALSE(device->deviceIsRunning()) << "without the device-start question";
    EXPECT_EQ(restored->containerProperty(), "testTools");
    EXPECT_EQ(restored->container(), nullptr);

    // The saved size is applied by this call, so the window's size is compared only afterwards.
    restored->refreshModuleWindowPosition();
    EXPECT_EQ(restored->size(), QSize(640, 480));
}

TEST_F(WindowArchive, AToolSavedBeforeItLoadedKeepsWhatItRead)
{
    ZEVODeviceChannelSetup* device = this->device("Archive");
    TestToolWindow* window = makeWindow();
    window->setSelectedDevice(device);
    window->updateDataSourceSelectionWithItem(device->allChannels()[2]);
    window->startTool();
    const tsl::Data first = archive(*window);
    retire(window);

    TestToolWindow* unloaded = restore(first, false);
    ASSERT_FALSE(unloaded->isWindowLoaded());
    // A device notice before the load must not make the window choose channels, or the selection
    // it has read but not yet applied could be replaced.
    unloaded->devicePropertiesChanged();
    EXPECT_EQ(unloaded->numSelectedLiveSources(), 0u) << "device notices wait for the load";
    // The live selection is still empty here, so this second archive has to repeat what was
    // decoded from the first. Writing the live state instead would lose channels 0 and 2.
    const tsl::Data second = archive(*unloaded);
    retire(unloaded);

    TestToolWindow* restored = restore(second);
    EXPECT_EQ(restored->selectedDevice(), device);
    EXPECT_EQ(indexesOf(*restored, *device), (std::vector<std::uint32_t> {0, 2}));
    EXPECT_TRUE(restored->toolIsRunning());
}

TEST_F(WindowArchive, AToolWithoutSourcesWritesAnEmptyGroupSet)
{
    TestToolWindow* window = makeWindow();
    window->removeChannelSelections();
    (void)archive(*window);
    // Only the group set is left, and it is empty; no index set follows it.
    ASSERT_EQ(window->channelSelectionsArray().size(), 1u);
    EXPECT_TRUE(window->channelSelectionsArray()[0].empty());
    const tsl::Data data = archive(*window);
    retire(window);
    // An empty stored selection differs from an absent one: an archive with no keys at all
    // restores with the first channel, as the last of the hand-written cases shows.
    EXPECT_EQ(restore(data)->numSelectedLiveSources(), 0u) << "saved without sources, restored without";
}

TEST_F(WindowArchive, HandWrittenArchives)
{
    struct Case {
        const char* what;
        // The device identifier is passed in because it is looked up while the test runs, after
        // the device was plugged.
        std::function<void(tsl::KeyedArchiver&, const std::string& pairUID)> keys;
        std::vector<std::uint32_t> channelIndexes; // of the device restored on
        bool pair; // restored on "Pair", else on device 0
        bool armed;
    };
    const Case cases[] = {
        {"indexes beyond the device are skipped",
         [](tsl::KeyedArchiver& a, const std::string& uid) {
             // Static, so that the pointers given to the archiver stay valid after the function
             // returns, up to the encodedData call that follows. "Pair" has channels 0 and 1, so
             // index 2 is skipped and 0 remains.
             static const ZEVOIndexSet groups {0}, indexes {0, 2};
             a.encodeString("ZEVODeviceUIDKey", uid);
             a.encodeObjectList("ZEVOChannelSelectionsArrayKey", {&groups, &indexes});
             a.encodeBool("ZEVOIsToolArmedKey", true);
         },
         {0},
         true,
         true},
        {"older rows of the outline, armed whatever was stored",
         [](tsl::KeyedArchiver& a, const std::string& uid) {
             // Older archives store outline rows, which are one higher than the channel index:
             // rows 2 and 1 give channels 1 and 0, in the stored order.
             const std::uint32_t rows[] = {2, 1};
             a.encodeString("ZEVODeviceUIDKey", uid);
             a.encodeInt32("ZEVONumChannelsSelectedKey", 2);
             a.encodeBytes("ZEVOChannelSelectionsKey", rows, sizeof rows);
             a.encodeBool("ZEVOIsToolArmedKey", false);
         },
         {1, 0},
         true,
         true},
        {"older rows counted beyond the data",
         [](tsl::KeyedArchiver& a, const std::string& uid) {
             const std::uint32_t rows[] = {2};
             a.encodeString("ZEVODeviceUIDKey", uid);
             // The count claims 40 rows while the bytes hold one. Reading is bounded by the data,
             // so only row 2 is taken, giving channel 1.
             a.encodeInt32("ZEVONumChannelsSelectedKey", 40);
             a.encodeBytes("ZEVOChannelSelectionsKey", rows, sizeof rows);
         },
         {1},
         true,
         true},
        {"an unknown device gives the first channel",
         [](tsl::KeyedArchiver& a, const std::string&) {
             // Index 1 belongs to the device that was not found. It is not carried over to device
             // 0, which starts with its channel 0 instead.
             static const ZEVOIndexSet groups {0}, indexes {1};
             a.encodeString("ZEVODeviceUIDKey", "not here");
             a.encodeObjectList("ZEVOChannelSelectionsArrayKey", {&groups, &indexes});
             a.encodeBool("ZEVOIsToolArmedKey", true);
         },
         {0},
         false,
         true},
        {"nothing at all", [](tsl::KeyedArchiver&, const std::string&) {}, {0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandWrittenWindow record;
        const std::string pairUID = uid("Pair");
        // Captures by reference, which is sound because the function runs inside the archive()
        // call on the next line, while `c` and `pairUID` still exist.
        record.write = [&](tsl::KeyedArchiver& a) { c.keys(a, pairUID); };
        TestToolWindow* window = restore(archive(record));
        ZEVODeviceChannelSetup* on = c.pair ? device("Pair") : controller->getDeviceAtIndex(0);
        EXPECT_EQ(window->selectedDevice(), on);
        EXPECT_EQ(indexesOf(*window, *on), c.channelIndexes);
        EXPECT_EQ(window->isArmed(), c.armed);
        retire(window);
    }
}

TEST_F(WindowArchive, FrameWordsAndNamesOfHandWrittenArchives)
{
    const float frame[] = {10.0f, 20.0f, 300.0f, 200.0f};
    // With 1 the words are written as they are in memory, with 2 they are byte-swapped; both must
    // decode to the same frame.
    for (int byteOrder : {1, 2}) {
        SCOPED_TRACE(byteOrder);
        HandWrittenWindow record;
        record.write = [&](tsl::KeyedArchiver& a) {
            a.encodeInt32("ZEVOHostByteOrderKey", byteOrder);
            std::uint32_t words[4];
            // The floats are swapped as integers: copying the bits avoids an aliasing cast and
            // keeps a swapped pattern from ever being handled as a float.
            std::memcpy(words, frame, sizeof words);
            if (byteOrder == 2)
                for (std::uint32_t& w : words)
                    w = __builtin_bswap32(w);
            a.encodeBytes("ZEVOWindowFrameKey", words, sizeof words);
        };
        // Not shown, because the frame, name and identifier are already in place after decoding.
        TestToolWindow* window = restore(archive(record), false);
        EXPECT_EQ(window->windowRect()[0], 10.0f);
        EXPECT_EQ(window->windowRect()[2], 300.0f);
        EXPECT_EQ(window->windowRect()[3], 200.0f);
        // No name, identifier or container in the archive: "Restored N", a
        // new identifier, the application object.
        EXPECT_EQ(window->storedName().rfind("Restored ", 0), 0u) << window->storedName();
        EXPECT_EQ(window->uniqueID().rfind("ASDV-", 0), 0u);
        EXPECT_EQ(window->container(), nullptr);
        retire(window);
    }

    // Without a frame the window keeps the size it was built with.
    HandWrittenWindow bare;
    bare.write = [](tsl::KeyedArchiver&) {};
    TestToolWindow* window = restore(archive(bare));
    const QSize built = window->size();
    // An absent frame reads as four zeros. The refresh that follows must not take them for a size,
    // or the window would collapse.
    EXPECT_EQ(window->windowRect(), (std::array<float, 4> {}));
    window->refreshModuleWindowPosition();
    EXPECT_EQ(window->size(), built);
}

TEST_F(WindowArchive, DamagedSelectionIsAnArchiveError)
{
    HandWrittenWindow record;
    // A string under a key that should hold a list: the decoder has to throw instead of treating
    // it as an absent selection.
    record.write = [](tsl::KeyedArchiver& a) { a.encodeString("ZEVOChannelSelectionsArrayKey", "not a list"); };
    const tsl::Data data = archive(record);
    tsl::KeyedUnarchiver unarchiver(data);
    EXPECT_THROW(unarchiver.decodeOwnedObject<TestToolWindow>("tool"), tsl::ArchiveError);
}

TEST_F(WindowArchive, ARestoredCapturedSelectionTicksTheSameOutlineRows)
{
    TestToolWindow* first = makeWindow("First");
    // One live channel is selected, so each capture adds one copy and the window ends up with
    // captures 0 and 1.
    first->captureCurrentData(first);
    first->captureCurrentData(first);
    TestToolWindow* second = makeWindow("Second");
    second->projectOutlineChanged();
    ZEVOCapturedChannelDataSource& outline = second->capturedChannelOutline()->dataSource();
    const QModelIndex tick = outline.index(1, 0, outline.index(0, 0)); // "Select" of the second capture
    ASSERT_TRUE(outline.setData(tick, Qt::Checked, Qt::CheckStateRole));
    const tsl::Data data = archive(*second);
    // Only the second window goes. The first stays in the tool list with its captures, which the
    // restored selection has to find again.
    retire(second);

    TestToolWindow* restored = restore(data);
    ZEVOCapturedChannelDataSource& again = restored->capturedChannelOutline()->dataSource();
    std::vector<int> ticked;
    const QModelIndex firstRow = again.index(0, 0);
    // Collects every ticked row instead of testing row 1 alone, so a tick on the wrong capture
    // also fails.
    for (int row = 0; row < again.rowCount(firstRow); ++row)
        if (again.data(again.index(row, 0, firstRow), Qt::CheckStateRole).toInt() == Qt::Checked)
            ticked.push_back(row);
    EXPECT_EQ(ticked, (std::vector<int> {1}));
    EXPECT_TRUE(restored->isDataSourceInUse(first->capturedDataStoreAtIndex(1)));
}
