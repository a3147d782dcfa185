// The device set-up controller over loopback devices that the tests plug in
// and pull out: its three lists, lookups, start and stop, hot-plugging by
// unique identifier, rebinding a project's devices and its reactions to the
// hardware's notices, all handled on the main thread.

#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "CAHALAudioStream.h"
#include "CAHALAudioSystemObject.h"
#include "DeviceTestSupport.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LoopbackOnlyProcess.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupView.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZVOMainWindowControllerRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Stands in for the window and logs each call in order, with arguments folded into the text, so
// tests can count calls by comparing strings.
struct RecordingView : ZEVODeviceSetupView {
    std::vector<std::string> calls;
    void reloadDeviceTable() override { calls.push_back("reloadDeviceTable"); }
    void updateDeviceInfo() override { calls.push_back("updateDeviceInfo"); }
    void reloadAllChannelData() override { calls.push_back("reloadAllChannelData"); }
    void reloadChannelData(bool input) override { calls.push_back(input ? "reloadInputs" : "reloadOutputs"); }
    void updateIOBufferSizeControl() override { calls.push_back("updateIOBufferSizeControl"); }
    void startUpdatingActualSampleRate() override { calls.push_back("startUpdatingActualSampleRate"); }
    void stopUpdatingActualSampleRate() override { calls.push_back("stopUpdatingActualSampleRate"); }
    void updatePhysicalFormatList(std::uint32_t direction) override
    {
        // Any direction other than the input scope is logged as output.
        calls.push_back(direction == tsl::kAudioScopeInput ? "formats(inpt)" : "formats(outp)");
    }
    void updateDeviceIOButtonState() override { calls.push_back("updateDeviceIOButtonState"); }
    void setStartButtonTitle(const std::string& title) override { calls.push_back("title(" + title + ")"); }
    int count(const std::string& name) const { return int(std::count(calls.begin(), calls.end(), name)); }
};

// Holds what a controller needs around it but makes the controller only in make(), so a test can
// plug in devices or prepare a project first. The hardware is shared by the whole process, so
// TearDown has to unplug whatever the test added.
class SetupController : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tsl::test::useLoopbackOnlyProcess(); }
    void SetUp() override
    {
        devtest::setFreeRunning(false);
        // The serial lives as long as the process, so each test gets a new prefix (Setup1-,
        // Setup2- and so on) and no unique identifier comes back from an earlier test with its
        // saved configuration.
        static int serial = 0;
        prefix = "Setup" + std::to_string(++serial) + "-";
    }
    void TearDown() override
    {
        // The controller goes first, so the unplugging below is not handled by it. The last
        // delivery empties the queues while the test's objects still exist.
        controller.reset();
        for (tsl::AudioObjectID id : plugged) {
            // Tests unplug some devices themselves, and their identifiers stay in the list.
            if (tsl::AudioHardware::instance().exists(id))
                tsl::AudioHardware::instance().removeLoopbackDevice(id);
        }
        deliverNotices();
    }
    tsl::AudioObjectID plug(const std::string& name, std::uint32_t in, std::uint32_t out)
    {
        // The unique identifier is the prefix plus the name, while the device name has no prefix.
        // Plugging in the same name again after a removal therefore brings back the same device to
        // the controller.
        plugged.push_back(tsl::AudioHardware::instance().addLoopbackDevice(name, prefix + name, in, out));
        return plugged.back();
    }
    void deliverNotices()
    {
        // Notices travel in two steps: the flush passes them from the hardware to the main queue,
        // and runPending handles them there. Some tests call the two halves apart to look at the
        // state in between.
        tsl::AudioHardware::instance().flushNotifications();
        main.runPending();
    }
    void make()
    {
        controller = std::make_unique<ZEVODeviceSetupWindowController>();
        controller->setView(&view);
        // Notices of plugging in before the controller existed reach it too.
        deliverNotices();
    }
    std::int32_t rowOf(tsl::AudioObjectID id) const
    {
        // Other devices may stand in the list beside the test's own, so rows are looked up by
        // identifier and not assumed. A missing device gives -1.
        for (std::uint32_t i = 0; i < controller->numAudioDevices(); ++i)
            if (controller->getDeviceAtIndex(i)->deviceID() == id)
                return std::int32_t(i);
        return -1;
    }
    ZEVODeviceChannelSetup* byUID(const std::string& name) const
    {
        const auto list = controller->getDeviceList();
        const std::int32_t i = ZEVODeviceSetupWindowController::hasDeviceWithUID(prefix + name, list);
        // The pointer belongs to the controller and may go stale once the device leaves the lists,
        // so tests look it up again after a change. An absent device gives null.
        return i < 0 ? nullptr : list[i];
    }
    int calls(const std::string& name) const
    {
        return int(std::count(recorder.calls.begin(), recorder.calls.end(), name));
    }

    // Members are destroyed from the last to the first, so the controller goes before the view,
    // the recorder and the main queue it works with.
    tsl::ManualMainQueue main;
    tsl::test::ZVOMainWindowControllerRecorder recorder;
    RecordingView view;
    std::string prefix;
    std::vector<tsl::AudioObjectID> plugged;
    std::unique_ptr<ZEVODeviceSetupWindowController> controller;
};

TEST_F(SetupController, ListsEveryDeviceInHardwareOrderAndByDirection)
{
    plug("Both", 2, 2);
    plug("OutOnly", 0, 2);
    plug("InOnly", 2, 0);
    plug("None", 0, 0);
    make();
    const tsl::CAHALAudioSystemObject system;
    ASSERT_EQ(controller->numAudioDevices(), system.GetNumberAudioDevices());
    // The controller's order must match the system's index by index, because the rows and the
    // start methods use these positions.
    for (std::uint32_t i = 0; i < controller->numAudioDevices(); ++i)
        EXPECT_EQ(controller->getDeviceAtIndex(i)->deviceID(), system.GetAudioDeviceAtIndex(i)) << i;
    const auto& inputs = controller->getInputDeviceList();
    const auto& outputs = controller->getOutputDeviceList();
    const auto has = [](const ZEVODeviceSetupWindowController::DeviceList& l, ZEVODeviceChannelSetup* d) {
        return std::find(l.begin(), l.end(), d) != l.end();
    };
    EXPECT_TRUE(has(inputs, byUID("Both")) && has(outputs, byUID("Both")));
    EXPECT_TRUE(!has(inputs, byUID("OutOnly")) && has(outputs, byUID("OutOnly")));
    EXPECT_TRUE(has(inputs, byUID("InOnly")) && !has(outputs, byUID("InOnly")));
    EXPECT_TRUE(!has(inputs, byUID("None")) && !has(outputs, byUID("None")));
    // Without this check the line above would also pass if the device were missing altogether,
    // since a null pointer is in neither list.
    ASSERT_NE(byUID("None"), nullptr);
    EXPECT_EQ(controller->numAudioInputDevices(), inputs.size());

    const std::uint32_t n = controller->numAudioDevices();
    // An index equal to the count is the first one out of range, and each of the lookups answers
    // it with null.
    EXPECT_EQ(controller->getDeviceAtIndex(n), nullptr);
    EXPECT_EQ(controller->getInputDeviceAtIndex(controller->numAudioInputDevices()), nullptr);
    EXPECT_EQ(controller->getOutputDeviceAtIndex(controller->numAudioOutputDevices()), nullptr);
    EXPECT_EQ(controller->getMasterChannelForDeviceAtIndex(n), nullptr);
    EXPECT_EQ(controller->getMasterChannelForDeviceAtIndex(0), controller->getDeviceAtIndex(0)->masterInputChannel());
    EXPECT_EQ(controller->getInputDeviceAtIndex(0), inputs[0]);

    // The first device is shown; its master channels are the outline's roots.
    EXPECT_EQ(controller->selectedRow(), 0);
    EXPECT_EQ(controller->shownDevice(), controller->getDeviceAtIndex(0));
    EXPECT_EQ(controller->mMasterOutputChannel(), controller->getDeviceAtIndex(0)->masterOutputChannel());
}

TEST_F(SetupController, NoticesPostedWhileANewDeviceIsMadeSeeWholeLists)
{
    plug("Old", 1, 1);
    make();
    // Tools answer a channel's notices by reading the lists at once.
    std::vector<std::string> seen;
    int token = 0;
    // The null sender takes the notice from any channel. The observer walks the list while the new
    // device is being built, so an entry that is still null at that moment would fail on
    // deviceUID().
    tsl::NotificationCenter::defaultCenter().addObserver(
        &token, "ZEVODeviceChannelUnitLabelChanged", nullptr, [&](const tsl::Notification&) {
            for (ZEVODeviceChannelSetup* d : controller->getDeviceList())
                seen.push_back(d->deviceUID());
        });
    plug("New", 2, 2);
    deliverNotices();
    // The observer captures local variables and is keyed by the address of one, so it must be
    // removed before the test returns.
    tsl::NotificationCenter::defaultCenter().removeObserver(&token);
    // Shows that the observer did run during the plugging in; otherwise the test would prove
    // nothing about the lists.
    EXPECT_FALSE(seen.empty());
    EXPECT_NE(byUID("New"), nullptr);
    EXPECT_NE(byUID("Old"), nullptr);
}

TEST_F(SetupController, FindsTheFirstDeviceWithAUniqueIdentifier)
{
    plug("Twin", 1, 1);
    make();
    EXPECT_EQ(ZEVODeviceSetupWindowController::hasDeviceWithUID("x", {}), -1);
    ZEVODeviceChannelSetup* twin = byUID("Twin");
    ZEVODeviceChannelSetup* other = controller->getDeviceAtIndex(0);
    // Twin stands at 1 and 2, and the first match wins. The device at index 0 has to be a
    // different one for the answer to be 1.
    EXPECT_EQ(ZEVODeviceSetupWindowController::hasDeviceWithUID(prefix + "Twin", {other, twin, twin}), 1);
    EXPECT_EQ(ZEVODeviceSetupWindowController::hasDeviceWithUID("absent", {other, twin}), -1);
}

TEST_F(SetupController, AnUnpluggedDeviceLeavesTheListsAndComesBackWithItsConfiguration)
{
    const tsl::AudioObjectID a = plug("A", 2, 2);
    plug("B", 2, 2);
    make();
    ZEVODeviceChannelSetup* objectA = byUID("A");
    ZEVODeviceChannelSetup* objectB = byUID("B");
    objectA->setDeviceName("Renamed A");
    // The new name goes into the saved configuration, from which the device made on its return
    // reads it. Starting the device as well makes this the removal of a running one.
    ASSERT_TRUE(objectA->saveDefaultConfiguration());
    ASSERT_TRUE(objectA->StartIO());
    const std::uint32_t before = controller->numAudioDevices();

    tsl::AudioHardware::instance().removeLoopbackDevice(a);
    // Only the first half of the delivery: the notice now waits on the main queue, so the count
    // must not have changed yet.
    tsl::AudioHardware::instance().flushNotifications();
    EXPECT_EQ(controller->numAudioDevices(), before) << "handled on the main thread";
    // Cleared so that the single call counted below can only come from handling the removal.
    recorder.calls.clear();
    main.runPending();
    EXPECT_EQ(controller->numAudioDevices(), before - 1);
    EXPECT_EQ(byUID("A"), nullptr);
    // From here on the pointer to A is not used again; B's is compared to show that a removal does
    // not rebuild the list.
    EXPECT_EQ(byUID("B"), objectB) << "the other devices keep their objects";
    for (const auto* list : {&controller->getInputDeviceList(), &controller->getOutputDeviceList()})
        EXPECT_EQ(ZEVODeviceSetupWindowController::hasDeviceWithUID(prefix + "A", *list), -1);
    EXPECT_EQ(calls("notifyModulesOfDevicePropertiesChange"), 1);

    // The removal has already been handled, so this arrival makes a new object. The next test
    // leaves both notices waiting and gets the old object back.
    const tsl::AudioObjectID again = tsl::AudioHardware::instance().addLoopbackDevice("A", prefix + "A", 2, 2);
    plugged.push_back(again);
    deliverNotices();
    ZEVODeviceChannelSetup* back = byUID("A");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->deviceID(), again);
    EXPECT_EQ(back->deviceName(), "Renamed A") << "read from the saved configuration";
    EXPECT_FALSE(back->deviceIsRunning());
}

TEST_F(SetupController, ADeviceThatReturnsUnderANewIdentifierKeepsItsObject)
{
    const tsl::AudioObjectID first = plug("Moving", 2, 2);
    make();
    ZEVODeviceChannelSetup* object = byUID("Moving");
    // Removal and return both happen before any notice is handled. The controller then finds the
    // same unique identifier under a new device number and moves the existing object to it.
    tsl::AudioHardware::instance().removeLoopbackDevice(first);
    const tsl::AudioObjectID second =
        tsl::AudioHardware::instance().addLoopbackDevice("Moving", prefix + "Moving", 2, 2);
    plugged.push_back(second);
    deliverNotices();
    ASSERT_EQ(byUID("Moving"), object);
    EXPECT_EQ(object->deviceID(), second);
    // The channels hold the device number too, so each of them has to follow the move.
    for (ZEVODeviceChannel* channel : object->allChannels())
        EXPECT_EQ(channel->deviceID(), second);
    // It runs on the new hardware.
    devtest::RecordingDestination in1;
    object->getChannelAtIndex(0, true)->addDataDestination(&in1);
    ASSERT_TRUE(object->StartIO());
    EXPECT_TRUE(devtest::waitFor([&] {
        // The destination is filled on another thread, so its record is read under its mutex.
        std::lock_guard<std::mutex> lock(in1.mutex);
        return !in1.calls.empty();
    }));
    // The order matters because the destination is a local: stop the devices, remove it from the
    // channel, then wait for a delivery already under way before it goes out of scope.
    controller->StopAllDevices();
    object->getChannelAtIndex(0, true)->removeDataDestination(&in1);
    // The worker may still be inside a delivery to it.
    object->getChannelAtIndex(0, true)->waitForReaders();
}

TEST_F(SetupController, KeepsTheSelectedRowWhenADeviceAheadOfItLeaves)
{
    const tsl::AudioObjectID a = plug("A", 1, 1);
    plug("B", 1, 1);
    make();
    // B was plugged in last and the list keeps hardware order, so it holds the last row.
    const std::int32_t last = std::int32_t(controller->numAudioDevices()) - 1;
    controller->selectRow(last);
    EXPECT_EQ(controller->shownDevice(), byUID("B"));
    tsl::AudioHardware::instance().removeLoopbackDevice(a);
    deliverNotices();
    // With three devices and row 2 selected, losing A leaves two; row 2 is then past the end and
    // becomes row 1, where B has moved.
    EXPECT_EQ(controller->selectedRow(), last - 1) << "a row past the end moves to the last row";
    EXPECT_EQ(controller->shownDevice(), byUID("B"));
    EXPECT_GE(view.count("reloadDeviceTable"), 1);
}

TEST_F(SetupController, StartsDevicesByIndexAndStopsThemAll)
{
    plug("Run", 2, 2);
    make();
    const std::int32_t row = rowOf(byUID("Run")->deviceID());
    controller->StartDeviceIO(row);
    EXPECT_TRUE(byUID("Run")->deviceIsRunning());
    EXPECT_EQ(view.count("updateDeviceIOButtonState"), 1);
    // One index below the range and one just past it, then the same past the end of the output
    // list: each call must return without touching a device.
    controller->StartDeviceIO(-1);
    controller->StartDeviceIO(std::int32_t(controller->numAudioDevices()));
    controller->StartOutputDeviceIO(std::int32_t(controller->numAudioOutputDevices()));
    // Input index 0 counts within the input list and may be another device than Run, so two
    // devices may be running when all are stopped.
    controller->StartInputDeviceIO(0);
    EXPECT_TRUE(controller->getInputDeviceAtIndex(0)->deviceIsRunning());
    controller->StopAllDevices();
    for (ZEVODeviceChannelSetup* d : controller->getDeviceList())
        EXPECT_FALSE(d->deviceIsRunning());
    // The button title is set once for the whole stop, not once for each device.
    EXPECT_EQ(view.count("title(Start Device IO)"), 1);
}

// Encodes and decodes a device, giving the caller a separate object in the state a device has when
// it is read from a project.
std::unique_ptr<ZEVODeviceChannelSetup> roundTrip(const ZEVODeviceChannelSetup& device)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("d", &device);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    return unarchiver.decodeOwnedObject<ZEVODeviceChannelSetup>("d");
}

TEST_F(SetupController, RebindsAProjectsDevicesAndReportsTheMissingOnesInOrder)
{
    const tsl::AudioObjectID a = plug("A", 2, 2);
    plug("B", 2, 2);
    const tsl::AudioObjectID gone1 = plug("Gone1", 1, 1);
    const tsl::AudioObjectID gone2 = plug("Gone2", 1, 1);
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> project;
    {
        // These three exist only to be encoded and end with the block, while the decoded copies
        // live on. The missing devices are placed around the present one, Gone2 ahead of Gone1, so
        // that the order of the report can be checked.
        ZEVODeviceChannelSetup g2(gone2), present(a), g1(gone1);
        present.setDeviceName("Project A");
        project.push_back(roundTrip(g2));
        project.push_back(roundTrip(present));
        project.push_back(roundTrip(g1));
    }
    // Both are unplugged before the controller is made, so it starts without them and has to
    // report them.
    tsl::AudioHardware::instance().removeLoopbackDevice(gone1);
    tsl::AudioHardware::instance().removeLoopbackDevice(gone2);
    deliverNotices();
    make();
    ZEVODeviceChannelSetup* b = byUID("B");
    const std::uint32_t count = controller->numAudioDevices();

    // An empty project reports nothing missing and leaves the present objects in place.
    EXPECT_TRUE(controller->restoreDevices({}).empty());
    EXPECT_EQ(byUID("B"), b);

    // The address is taken before the vector is moved from, since the project's object must
    // afterwards be found in the controller's list.
    ZEVODeviceChannelSetup* saved = project[1].get();
    const auto missing = controller->restoreDevices(std::move(project));
    ASSERT_EQ(missing.size(), 2u);
    // The missing devices come back as objects in the project's order, Gone2 first, with the
    // present device between them skipped.
    EXPECT_EQ(missing[0]->deviceUID(), prefix + "Gone2");
    EXPECT_EQ(missing[1]->deviceUID(), prefix + "Gone1");
    EXPECT_EQ(controller->numAudioDevices(), count);
    EXPECT_EQ(byUID("A"), saved) << "the project's object takes the present one's place";
    EXPECT_EQ(saved->deviceName(), "Project A");
    EXPECT_EQ(saved->deviceID(), a);
    EXPECT_EQ(byUID("B"), b);
    // Every listed device is checked, B included, though B was not part of the project.
    for (ZEVODeviceChannelSetup* d : controller->getDeviceList())
        EXPECT_TRUE(d->updateNotificationRequired());
    EXPECT_EQ(ZEVODeviceSetupWindowController::hasDeviceWithUID(prefix + "A", controller->getInputDeviceList()) >= 0,
              true);
}

TEST_F(SetupController, AppliesTheSavedStreamFormatChoices)
{
    const tsl::AudioObjectID id = plug("Formats", 2, 2);
    make();
    byUID("Formats")->setDeviceIOStreamFormatSelection(2); // 16-bit
    controller->restoreStreamFormats();
    // The result is read from the hardware's first input stream and not from the set-up object,
    // which shows that the choice reached the stream.
    const tsl::AudioObjectID stream = tsl::CAHALAudioDevice(id).GetStreamByIndex(true, 0);
    EXPECT_EQ(tsl::CAHALAudioStream(stream).GetCurrentPhysicalFormat().mBitsPerChannel, 16u);
    EXPECT_EQ(controller->selectedRow(), 0);
}

// Adds a device that is selected in the controller, because notices about a device that is not
// shown are ignored.
class SetupReactions : public SetupController {
protected:
    void SetUp() override
    {
        // The base set-up must come first, as it makes the prefix that plug() uses.
        SetupController::SetUp();
        shown = plug("Shown", 2, 2);
        make();
        controller->selectRow(rowOf(shown));
        ASSERT_EQ(controller->shownDeviceID(), shown);
        // Making the controller and selecting the row log calls of their own; clearing both
        // records lets the tests count from zero.
        view.calls.clear();
        recorder.calls.clear();
    }
    void notice(std::vector<tsl::AudioObjectPropertyAddress> addresses)
    {
        // Hands the addresses to the handler as one batch on the test's thread, without the
        // hardware or the main queue.
        controller->handleDevicePropertyNotice(shown, addresses);
    }
    tsl::AudioObjectID shown = 0;
};

constexpr std::uint32_t kIn = tsl::kAudioScopeInput;
constexpr std::uint32_t kOut = tsl::kAudioScopeOutput;
constexpr std::uint32_t kGlobal = tsl::kAudioScopeGlobal;

TEST_F(SetupReactions, ReactsToEachKindOfNoticeOnce)
{
    // The two numbers are exact counts for one batch. The last field names one more view call
    // expected exactly once, or is null when there is none to check.
    struct Case {
        const char* what;
        std::vector<tsl::AudioObjectPropertyAddress> addresses;
        int deviceInfo;
        int properties;
        const char* other;
    };
    // Repeated or related addresses in one batch share a single update: three rate changes refresh
    // the device information once, and name and maker notify the tools once. For rates the first
    // address decides, so element 1 followed by element 0 gives no update at all. The running
    // notice leads to the stop call because the shown device was never started.
    const std::vector<Case> cases {
        {"changed twice",
         {{tsl::kAudioSelectorDeviceHasChanged, kGlobal, 0}, {tsl::kAudioSelectorDeviceHasChanged, kGlobal, 0}},
         1,
         1,
         nullptr},
        {"name and maker share one",
         {{tsl::kAudioSelectorName, kGlobal, 0}, {tsl::kAudioSelectorManufacturer, kGlobal, 0}},
         1,
         1,
         nullptr},
        {"three rates",
         {{tsl::kAudioSelectorNominalSampleRate, kGlobal, 0},
          {tsl::kAudioSelectorNominalSampleRate, kGlobal, 0},
          {tsl::kAudioSelectorNominalSampleRate, kGlobal, 0}},
         1,
         0,
         nullptr},
        {"first rate not of element 0",
         {{tsl::kAudioSelectorNominalSampleRate, kGlobal, 1}, {tsl::kAudioSelectorNominalSampleRate, kGlobal, 0}},
         0,
         0,
         nullptr},
        {"rate ranges", {{tsl::kAudioSelectorAvailableNominalSampleRates, kGlobal, 0}}, 1, 0, nullptr},
        {"buffer size",
         {{tsl::kAudioSelectorBufferFrameSize, kGlobal, 0}, {tsl::kAudioSelectorBufferFrameSize, kGlobal, 0}},
         0,
         1,
         "updateIOBufferSizeControl"},
        {"buffer size range", {{tsl::kAudioSelectorBufferFrameSizeRange, kGlobal, 0}}, 1, 1, nullptr},
        {"stream layout",
         {{tsl::kAudioSelectorStreamConfiguration, kIn, 0}, {tsl::kAudioSelectorStreamConfiguration, kOut, 0}},
         1,
         1,
         nullptr},
        {"streams and variable sizes share one",
         {{tsl::kAudioSelectorStreams, kGlobal, 0}, {tsl::kAudioSelectorVariableBufferFrameSize, kGlobal, 0}},
         1,
         0,
         nullptr},
        {"running",
         {{tsl::kAudioSelectorIsRunning, kGlobal, 0}, {tsl::kAudioSelectorIsRunning, kGlobal, 0}},
         0,
         0,
         "stopUpdatingActualSampleRate"},
        {"unknown", {{tsl::kAudioSelectorDataSource, kIn, 0}}, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        view.calls.clear();
        recorder.calls.clear();
        notice(c.addresses);
        EXPECT_EQ(view.count("updateDeviceInfo"), c.deviceInfo) << c.what;
        EXPECT_EQ(calls("notifyModulesOfDevicePropertiesChange"), c.properties) << c.what;
        if (c.other) {
            EXPECT_EQ(view.count(c.other), 1) << c.what;
        }
    }
    // A notice of a device that is not the shown one changes nothing.
    view.calls.clear();
    // An identifier that is not the shown device's; the same selector made one update in the first
    // case above.
    controller->handleDevicePropertyNotice(shown + 1000, {{tsl::kAudioSelectorDeviceHasChanged, kGlobal, 0}});
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(SetupReactions, TheWindowsOwnVolumeChangeDoesNotReloadTheOutline)
{
    // The flag covers a single notice: the first batch uses it up without a reload, so the second
    // one reloads both the input and the output side.
    controller->setVolumeChangedInternally(true);
    notice({{tsl::kAudioSelectorVolumeScalar, kIn, 1}});
    EXPECT_EQ(view.count("reloadInputs"), 0);
    EXPECT_FALSE(controller->volumeChangedInternally());
    notice({{tsl::kAudioSelectorVolumeScalar, kIn, 1}, {tsl::kAudioSelectorVolumeScalar, kOut, 2}});
    EXPECT_EQ(view.count("reloadInputs"), 1);
    EXPECT_EQ(view.count("reloadOutputs"), 1);
}

TEST_F(SetupReactions, ADeadDeviceStopsTheListenersUntilAnotherIsShown)
{
    // The device is still plugged in, so the notice alone sets the flag.
    notice({{tsl::kAudioSelectorIsAlive, kGlobal, 0}});
    EXPECT_TRUE(controller->mDeviceIsDead());
    EXPECT_EQ(view.count("updateDeviceInfo"), 1);
    // The flag describes the shown device, so it is cleared when another row is selected.
    controller->selectRow(0);
    EXPECT_FALSE(controller->mDeviceIsDead()) << "another device is alive";
}

TEST_F(SetupReactions, HardwareNoticesAreHandledOnTheMainThread)
{
    // Here the change starts at the hardware and passes through the main queue, unlike the batches
    // handed over by notice(). The view hears nothing until the queue runs.
    tsl::CAHALAudioDevice(shown).SetIOBufferSize(128);
    tsl::AudioHardware::instance().flushNotifications();
    EXPECT_EQ(view.count("updateIOBufferSizeControl"), 0);
    main.runPending();
    EXPECT_EQ(view.count("updateIOBufferSizeControl"), 1);

    const tsl::AudioObjectID stream = tsl::CAHALAudioDevice(shown).GetStreamByIndex(true, 0);
    const auto formats = tsl::CAHALAudioStream(stream).GetAvailablePhysicalFormats();
    tsl::CAStreamBasicDescription sixteen;
    // The loop does not stop at a match, so the last 16-bit format in the list is the one used.
    for (const auto& f : formats)
        if (f.mFormat.mBitsPerChannel == 16)
            sixteen = f.mFormat;
    sixteen.mSampleRate = 0;
    tsl::CAHALAudioStream(stream).SetCurrentPhysicalFormat(sixteen);
    deliverNotices();
    EXPECT_EQ(view.count("formats(inpt)"), 1);

    // Channel parameter notifications reach the tools through the delegate.
    recorder.calls.clear();
    // No delivery of notices is needed: the name change reaches the recorder before setName
    // returns.
    byUID("Shown")->getChannelAtIndex(0, true)->setName("Renamed");
    EXPECT_EQ(calls("notifyModulesOfDeviceParametersChange"), 1);
}

TEST_F(SetupReactions, StreamFormatNoticesRefreshTheInputListOnce)
{
    // The two input addresses together make one refresh and the output address adds none. The
    // second batch has only an output address, so the count stays at 1.
    controller->handleStreamFormatNotice({{tsl::kAudioSelectorVirtualFormat, kOut, 0},
                                          {tsl::kAudioSelectorPhysicalFormat, kIn, 0},
                                          {tsl::kAudioSelectorAvailablePhysicalFormats, kIn, 0}});
    EXPECT_EQ(view.count("formats(inpt)"), 1);
    EXPECT_EQ(view.count("formats(outp)"), 0);
    controller->handleStreamFormatNotice({{tsl::kAudioSelectorVirtualFormat, kOut, 0}});
    EXPECT_EQ(view.count("formats(inpt)"), 1);
}

TEST_F(SetupReactions, NoticesQueuedForAControllerThatIsGoneAreDropped)
{
    tsl::CAHALAudioDevice(shown).SetIOBufferSize(256);
    // After the flush the notice waits on the main queue, and the controller is destroyed before
    // it runs. The queued work must notice this and do nothing; the view outlives the controller,
    // so a stray call would show in its record.
    tsl::AudioHardware::instance().flushNotifications();
    controller.reset();
    main.runPending();
    EXPECT_EQ(view.count("updateIOBufferSizeControl"), 0);
}

} // namespace
