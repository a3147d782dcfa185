/*
 * Exercises saving and opening project files through the application delegate: the round trip of
 * tools and devices, damaged files, absent tool kinds, missing devices, failed saves and script
 * commands. A test launches a delegate, creates tools and saves them, often drops the delegate and
 * launches anew, then opens the file and checks the registry, the alerts, notices and panels the
 * presenter recorded, and the bytes on disk. Answers are queued on the presenter before the step
 * that asks for them. The defaults, the audio hardware and GhostTool's failure flag are shared by
 * the whole process, so the order of setting them, launching and dropping the delegate matters.
 */
#include "GhostTool.h"
#include "ShellFixture.h"

#include "ArchiveClassRegistry.h"
#include "AudioHardware.h"
#include "KeyedArchiver.h"
#include "ScriptErrors.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVODocumentCenterWinController.h"
#include "ZEVOProjectFile.h"
#include "ZEVOProjectWindow.h"
#include "ZEVORecentProjects.h"
#include "ZVOLiveModuleCore.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <cstring>

namespace {

// Lives for the whole run, so the ghost's class name is known even in a test that launches without
// the ghost kind. A test that needs an unknown class must therefore change the name inside the
// file.
const tsl::ArchiveClassRegistration<GhostTool> ghostRegistration(kGhostClass);

// A file that cannot be opened reads as an empty array, just like an empty file.
QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because the ASSERT macros need a void function. A failed assertion leaves only
// this helper; the calling test runs on.
void writeAll(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A binary property list made by plistutil from XML.
QByteArray binaryPlist(const QByteArray& xml)
{
    QProcess plistutil;
    plistutil.start(QStringLiteral("plistutil"),
                    {QStringLiteral("-f"), QStringLiteral("bin"), QStringLiteral("-o"), QStringLiteral("-")});
    plistutil.write(xml);
    // The input ends only when the channel is closed; without this plistutil would keep waiting
    // for more and the wait below would run out.
    plistutil.closeWriteChannel();
    EXPECT_TRUE(plistutil.waitForFinished(10000));
    const QByteArray out = plistutil.readAllStandardOutput();
    // Binary property lists begin with these bytes, so this catches a run that finished but
    // printed something else.
    EXPECT_TRUE(out.startsWith("bplist"));
    return out;
}

// The keys of the archive's top level, in file order, as plistutil (a reader
// we did not write) gives them.
QStringList topLevelKeys(const std::string& path)
{
    QProcess plistutil;
    plistutil.start(QStringLiteral("plistutil"),
                    {QStringLiteral("-i"), QString::fromStdString(path), QStringLiteral("-o"), QStringLiteral("-"),
                     QStringLiteral("-f"), QStringLiteral("xml")});
    EXPECT_TRUE(plistutil.waitForFinished(10000));
    EXPECT_EQ(plistutil.exitCode(), 0);
    QXmlStreamReader xml(plistutil.readAllStandardOutput());
    QStringList keys;
    // Counts the elements open at the current point, which tells keys of the top dictionary from
    // those nested deeper.
    int depth = 0;
    bool inTop = false;
    int topDepth = 0;
    QString lastKey;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("key")) {
                // readElementText also consumes the closing tag, so the end branch below never
                // sees it; the depth is taken back here instead.
                const QString key = xml.readElementText();
                --depth;
                // With plist at depth 1 and its dict at 2, the dictionary after "$top" opens at 3.
                // Its own keys return to depth 3 and are kept; those of a dictionary inside it
                // return to 4 and are skipped.
                if (inTop && depth == topDepth)
                    keys << key;
                // Remembered for the next dict element: a dictionary is known only by the key that
                // came before it.
                lastKey = key;
            } else if (xml.name() == QLatin1String("dict") && !inTop && lastKey == QLatin1String("$top")) {
                inTop = true;
                topDepth = depth;
            }
        } else if (xml.isEndElement()) {
            // Tested before the depth is lowered, so the closing tag still has the depth its
            // opening tag recorded in topDepth.
            if (inTop && depth == topDepth && xml.name() == QLatin1String("dict"))
                inTop = false;
            --depth;
        }
    }
    // A parse error also ends the loop, and would otherwise pass for a shorter list of keys.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return keys;
}

// Adds lookups and ready-made project files to the shell fixture. The lookups and
// writeTwoToolProject need a launched delegate; launchWithGhost and writeProjectWithMissingDevice
// set up their own.
class Project : public ShellFixture {
protected:
    // Gives null when no current device has the UID, so a test that goes on to use the result must
    // know the device is there.
    ZEVODeviceChannelSetup* deviceWithUID(const std::string& uid)
    {
        for (ZEVODeviceChannelSetup* d : delegate->devices())
            if (d->deviceUID() == uid)
                return d;
        return nullptr;
    }
    // Keeps the registry's order, so comparisons with the result check the order of the tools as
    // well as their names. The kind must be one for which the registry has an array.
    std::vector<std::string> names(const std::string& kind)
    {
        std::vector<std::string> out;
        for (ZEVOPlugIn* m : *registry().getModuleArrayForPlugIn(kind))
            out.push_back(m->moduleName());
        return out;
    }
    // Takes the place of launch() when the ghost kind is wanted: the kind has to be in the options
    // before they are moved into the delegate.
    void launchWithGhost()
    {
        tsl::UserDefaults::standard().setInteger(3, "OpenRecentProjectKey");
        ZEVOLaunchOptions options = shellTestOptions(presenter);
        addGhostKind(options);
        delegate = std::make_unique<ZEVOApplicationDelegate>(std::move(options));
        delegate->applicationWillFinishLaunching();
    }
    // A project of one live tool, whose device is gone once it is written.
    std::string writeProjectWithMissingDevice(const std::string& name)
    {
        // The device is added before the launch and removed only after the save, once the delegate
        // is gone. So the file lists GoneUID, while the next launch finds no such device. No
        // delegate is left on return; the caller must launch again.
        const tsl::AudioObjectID gone =
            tsl::AudioHardware::instance().addLoopbackDevice("Gone Device", "GoneUID", 2, 2);
        launch();
        create("Test Meter");
        const std::string file = path(name);
        EXPECT_TRUE(delegate->saveProjectFile(file));
        delegate.reset();
        tsl::AudioHardware::instance().removeLoopbackDevice(gone);
        return file;
    }
    // A project with a live tool on the loopback device and a hidden viewer.
    std::string writeTwoToolProject()
    {
        // The values set here, 7, the hidden state and "Mic A", are marks a test can look for
        // after opening the file. The delegate keeps running with this project open.
        ZEVOPlugIn* meter = create("Test Meter");
        asObject(meter)->setProperty("setting", 7);
        asObject(meter)->setProperty("deviceUID", QString::fromStdString(tsl::kLoopbackDeviceUID));
        ZEVOPlugIn* viewer = create("Test Viewer");
        viewer->setModuleHidden(true);
        deviceWithUID(tsl::kLoopbackDeviceUID)->inputChannels().at(0)->setLabel("Mic A");
        const std::string file = path("two.teslproj");
        EXPECT_TRUE(delegate->saveProjectFile(file));
        return file;
    }
};

TEST_F(Project, SaveThenOpenRestoresToolsAndDevices)
{
    launch();
    const std::string file = writeTwoToolProject();
    EXPECT_FALSE(delegate->projectNeedsSave());
    EXPECT_EQ(delegate->projectName(), "two");
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as written,
    // whether or not the window is modified.
    EXPECT_EQ(delegate->projectWindow().windowTitle(), QStringLiteral("two[*]"));

    // The lists are compared in order, so a key written in another place fails just as a missing
    // one does.
    EXPECT_EQ(topLevelKeys(file),
              (QStringList {"ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey", "ZEVOProjectDictionaryKey",
                            "ZEVOBundleNamesKey", "ZEVOBundleInstanceArraysKey", "ZEVODeviceListKey",
                            "ZEVOHostByteOrderKey", "ZEVOTeSlVersionKey", "ZEVOTeSlRevisionKey"}));

    // A new run with none of this run's device settings in its defaults.
    delegate.reset();
    // Swapped while no delegate exists. After this the label "Mic A" can come only from the
    // project file, which is what the check on the loopback device relies on.
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    launch();
    ASSERT_TRUE(delegate->loadProjectFile(file));
    EXPECT_TRUE(presenter->alerts.empty());

    EXPECT_EQ(names("Test Meter"), (std::vector<std::string> {"Test Meter"}));
    EXPECT_EQ(names("Test Viewer"), (std::vector<std::string> {"Test Viewer"}));
    ZEVOPlugIn* meter = registry().getModuleArrayForPlugIn("Test Meter")->front();
    ZEVOPlugIn* viewer = registry().getModuleArrayForPlugIn("Test Viewer")->front();
    EXPECT_EQ(asObject(meter)->property("setting").toInt(), 7);
    EXPECT_TRUE(dynamic_cast<QWidget*>(meter)->isVisible());
    EXPECT_TRUE(viewer->isModuleHidden());
    EXPECT_FALSE(dynamic_cast<QWidget*>(viewer)->isVisible());
    // Counts across all kinds: opening must bring back the two saved tools and nothing besides.
    EXPECT_EQ(registry().allModuleInstances().size(), 2u);

    ZEVODeviceChannelSetup* loopback = deviceWithUID(tsl::kLoopbackDeviceUID);
    ASSERT_NE(loopback, nullptr);
    EXPECT_EQ(loopback->inputChannels().at(0)->label(), "Mic A");
    EXPECT_EQ(dynamic_cast<ZVOLiveModuleCore*>(meter)->selectedDevice(), loopback);

    EXPECT_EQ(delegate->projectFilename(), file);
    EXPECT_FALSE(delegate->projectNeedsSave());
    EXPECT_EQ(ZEVORecentProjects(tsl::UserDefaults::standard()).paths().front(), file);
}

TEST_F(Project, TheWindowFrameTravelsInTheProjectDictionary)
{
    launch();
    delegate->projectWindow().setGeometry(40, 50, 700, 420);
    const std::string file = path("frame.teslproj");
    ASSERT_TRUE(delegate->saveProjectFile(file));
    // Moves the window away from the saved frame, so that the load has to change it back. Only the
    // size is compared afterwards, not the position.
    delegate->projectWindow().setGeometry(10, 10, 300, 200);
    ASSERT_TRUE(delegate->loadProjectFile(file));
    EXPECT_EQ(delegate->projectWindow().size(), QSize(700, 420));
}

TEST_F(Project, FrameBytesAreSwappedOnlyForAnotherByteOrder)
{
    const tsl::Data stored = ZEVOProjectFile::encodeFrame({1.5f, 2.0f, 640.0f, 480.0f});
    tsl::Data swapped = stored;
    // Reverses each group of four bytes, one float at a time. On a little-endian host 1.5f is
    // stored as 00 00 C0 3F and becomes 3F C0 00 00.
    for (std::size_t i = 0; i < swapped.size(); i += 4)
        std::reverse(swapped.begin() + long(i), swapped.begin() + long(i) + 4);
    const struct {
        std::int64_t order;
        // Refers to the two buffers above without copying them, so they must outlive the table.
        const tsl::Data& data;
    } cases[] = {{0, stored}, {1, stored}, {2, swapped}, {-1, swapped}};
    // Orders 0 and 1 take the bytes as stored, while 2 and -1 reverse them; all four must give the
    // same frame. The numbers are exact in a float, so plain equality will do.
    for (const auto& c : cases) {
        const auto frame = ZEVOProjectFile::decodeFrame(tsl::Value(c.data), c.order);
        ASSERT_TRUE(frame.has_value()) << c.order;
        EXPECT_EQ(*frame, (std::array<float, 4> {1.5f, 2.0f, 640.0f, 480.0f})) << c.order;
    }
    // Twelve bytes hold only three floats, and the next value is a string instead of data. Both
    // give an empty result rather than a partial frame.
    EXPECT_FALSE(ZEVOProjectFile::decodeFrame(tsl::Value(tsl::Data(12)), 1).has_value());
    EXPECT_FALSE(ZEVOProjectFile::decodeFrame(tsl::Value("frame"), 1).has_value());
}

TEST_F(Project, BadFilesGiveAnAlertAndKeepTheCurrentProject)
{
    launch();
    const std::string good = writeTwoToolProject();
    const QByteArray goodBytes = readAll(good);
    // A third tool, left unsaved, makes the project differ from its file. A failed open that
    // replaced or reset the project would lose the second meter or the unsaved state.
    create("Test Meter");
    ASSERT_TRUE(delegate->projectNeedsSave());

    tsl::KeyedArchiver foreign;
    foreign.encodeString("SomethingElseKey", "not a project");
    const tsl::Data foreignBytes = foreign.encodedData();
    QByteArray damagedTool = goodBytes;
    // The new name has the same length, 15 characters. A binary property list finds its objects by
    // offset, so the file still reads as a project and only the class lookup goes wrong.
    damagedTool.replace("TestMeterWindow", "TestMeterWindoX");

    // The cases get further into the reading one by one: no bytes, half a file without the trailer
    // at its end, XML, a binary list that is no archive, an archive that is no project, and a
    // project with one unreadable tool. The reason is a piece of text the alert's message must
    // contain.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty.teslproj", QByteArray(), "empty"},
        {"truncated.teslproj", goodBytes.left(goodBytes.size() / 2), "damaged"},
        {"xml.teslproj", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", "XML"},
        {"other.teslproj",
         binaryPlist("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Name</key>"
                     "<string>x</string></dict></plist>"),
         "not an archive of this application"},
        {"foreign.teslproj",
         QByteArray(reinterpret_cast<const char*>(foreignBytes.data()), qsizetype(foreignBytes.size())),
         "not a project file"},
        {"damaged-tool.teslproj", damagedTool, "Test Meter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        writeAll(file, c.bytes);
        presenter->answer("OK");
        EXPECT_FALSE(delegate->loadProjectFile(file));
        ASSERT_EQ(presenter->alerts.size(), 1u);
        EXPECT_NE(presenter->alerts[0].title.find(c.name), std::string::npos) << presenter->alerts[0].title;
        EXPECT_NE(presenter->alerts[0].message.find(c.reason), std::string::npos) << presenter->alerts[0].message;
        // Emptied so that the next case can again expect exactly one alert.
        presenter->alerts.clear();

        EXPECT_EQ(delegate->projectFilename(), good);
        EXPECT_TRUE(delegate->projectNeedsSave());
        EXPECT_EQ(names("Test Meter"), (std::vector<std::string> {"Test Meter", "Test Meter 2"}));
        // A file that failed to open must not enter the recent projects ahead of the good one.
        EXPECT_EQ(ZEVORecentProjects(tsl::UserDefaults::standard()).paths().front(), good);
        // Opening must leave even a bad file untouched.
        EXPECT_EQ(readAll(file), c.bytes);
    }
    presenter->answer("OK");
    EXPECT_FALSE(delegate->loadProjectFile(path("absent.teslproj")));
    EXPECT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(readAll(good), goodBytes);
}

TEST_F(Project, AToolKindThatIsNotInstalledIsReportedAndTheRestRestored)
{
    // The ghost kind is present only for writing the file; the launch further down leaves it out.
    launchWithGhost();
    create("Test Meter");
    create(kGhostKind);
    const std::string file = path("ghost.teslproj");
    ASSERT_TRUE(delegate->saveProjectFile(file));
    QByteArray bytes = readAll(file);
    ASSERT_TRUE(bytes.contains(kGhostClass));
    // The ghost's class stays registered in this process, so leaving out the kind is not enough:
    // the name in the file must become one the archive does not know.
    bytes.replace(kGhostClass, kUnknownClass);
    writeAll(file, bytes);
    delegate.reset();

    launch();
    presenter->answer("OK");
    ASSERT_TRUE(delegate->loadProjectFile(file));
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].title, "Some Tools Missing");
    EXPECT_EQ(presenter->alerts[0].style, ZEVOAlert::Style::Critical);
    EXPECT_NE(presenter->alerts[0].message.find("The following tools may have been missed:\nGhost Tool\n"),
              std::string::npos)
        << presenter->alerts[0].message;
    EXPECT_EQ(names("Test Meter"), (std::vector<std::string> {"Test Meter"}));
    EXPECT_EQ(registry().allModuleInstances().size(), 1u);
    // The project in memory now lacks a tool that the file still has, so it counts as changed,
    // although the open itself succeeded.
    EXPECT_TRUE(delegate->projectNeedsSave());
    EXPECT_EQ(readAll(file), bytes);

    // A script's open loads the same without the alert and answers no error.
    tsl::ScriptCommand command("open project");
    tsl::ScriptCommand::Execution running(command);
    ASSERT_TRUE(delegate->loadProjectFile(file));
    // This is still the alert of the first open; the script's open added none.
    EXPECT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(command.errorNumber(), 0);
    // One meter, not two: a second open replaces the tools of the first.
    EXPECT_EQ(names("Test Meter"), (std::vector<std::string> {"Test Meter"}));
    EXPECT_TRUE(delegate->projectNeedsSave());
}

TEST_F(Project, AMissingDeviceIsReportedASecondLater)
{
    const std::string file = writeProjectWithMissingDevice("gone.teslproj");
    const QByteArray bytes = readAll(file);

    // Both rounds open the same file, each with its own launch, so the report has to appear afresh
    // every time.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        launch();
        ASSERT_TRUE(delegate->loadProjectFile(file));
        // The load itself returns without an alert; the report comes later from the event loop,
        // which is why the answer can still be queued after this line.
        EXPECT_TRUE(presenter->alerts.empty());
        presenter->answer(answer);
        if (std::string(answer) == "Yes")
            presenter->choose(path("saved-again.teslproj"));
        // Three seconds leave ample room for the delay of one second.
        ASSERT_TRUE(waitUntil([&] { return !presenter->alerts.empty(); }, 3000));
        EXPECT_EQ(presenter->alerts[0].title, "Devices Missing");
        EXPECT_EQ(presenter->alerts[0].buttons, (std::vector<std::string> {"Yes", "No"}));
        EXPECT_NE(presenter->alerts[0].message.find("are missing from the system:\n\nDevice Name\tDevice Unique ID\n"
                                                    "1. Gone Device\tGoneUID\n"),
                  std::string::npos);
        if (std::string(answer) == "Yes") {
            // The save panel opens, though the project has a file.
            ASSERT_TRUE(waitUntil([&] { return !presenter->panels.empty(); }, 3000));
            EXPECT_TRUE(presenter->panels[0].save);
            EXPECT_TRUE(QFile::exists(QString::fromStdString(path("saved-again.teslproj"))));
        } else {
            // Gives a panel that was opened by mistake time to show up before its absence is
            // checked.
            QTest::qWait(700);
            EXPECT_TRUE(presenter->panels.empty());
        }
        // Neither answer may touch the opened file; "Yes" saves to the other name the panel was
        // given.
        EXPECT_EQ(readAll(file), bytes);
        delegate.reset();
    }
}

TEST_F(Project, WithDeviceRestoringOffNoDeviceIsRebound)
{
    // Present while the project is written and removed before it is opened, so there would be a
    // missing device to report if restoring were on.
    const tsl::AudioObjectID gone = tsl::AudioHardware::instance().addLoopbackDevice("Gone Device", "GoneUID", 2, 2);
    launch();
    const std::string file = writeTwoToolProject();
    delegate.reset();
    tsl::AudioHardware::instance().removeLoopbackDevice(gone);
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());

    launch();
    // Must follow the change of storage, which would drop it, and come before the load it is meant
    // to influence.
    tsl::UserDefaults::standard().setString("NO", "RestoreProjectDeviceInfoKey");
    ASSERT_TRUE(delegate->loadProjectFile(file));
    EXPECT_NE(deviceWithUID(tsl::kLoopbackDeviceUID)->inputChannels().at(0)->label(), "Mic A");
    // Longer than the one second after which the missing-devices alert would appear.
    QTest::qWait(1300);
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(Project, AFailedSaveLeavesTheFileAsItWasAndTheProjectChanged)
{
    launchWithGhost();
    create(kGhostKind);
    const std::string file = path("kept.teslproj");
    ASSERT_TRUE(delegate->saveProjectFile(file));
    const QByteArray before = readAll(file);
    // Gives the failing save something new to write, so the file staying the same is a real
    // result.
    create("Test Meter");

    GhostTool::failEncoding = true;
    presenter->answer("OK");
    // EXPECT rather than ASSERT, so that the flag is reset on the next line even when this fails.
    // It is static and would otherwise make the ghost fail in later tests too.
    EXPECT_FALSE(delegate->saveProjectFile(file));
    GhostTool::failEncoding = false;
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].style, ZEVOAlert::Style::Informational);
    EXPECT_NE(presenter->alerts[0].message.find("the ghost cannot be written"), std::string::npos);
    // The failure comes while the tools are encoded, and the earlier file must survive it byte for
    // byte.
    EXPECT_EQ(readAll(file), before);
    EXPECT_TRUE(delegate->projectNeedsSave());

    presenter->answer("OK");
    // Here the encoding works and the missing folder stops the write; the project must stay marked
    // as changed all the same.
    EXPECT_FALSE(delegate->saveProjectFile(path("no/such/folder/x.teslproj")));
    EXPECT_TRUE(delegate->projectNeedsSave());
}

TEST_F(Project, SaveAsksForANameOnlyForAnUntitledProject)
{
    launch();
    create("Test Viewer");
    presenter->choose(path("named.teslproj"));
    delegate->saveProject(nullptr);
    ASSERT_EQ(presenter->panels.size(), 1u);
    EXPECT_EQ(presenter->panels[0].panel.extensions, (std::vector<std::string> {"teslproj"}));
    EXPECT_EQ(delegate->projectFilename(), path("named.teslproj"));

    create("Test Viewer");
    delegate->saveProject(nullptr);
    // Still the one panel from before: the project has a file name by now, so it is written there
    // without asking.
    EXPECT_EQ(presenter->panels.size(), 1u);
    EXPECT_FALSE(delegate->projectNeedsSave());

    // A tool window that asks to save before it closes learns whether it
    // was saved.
    create("Test Viewer");
    EXPECT_TRUE(delegate->saveProjectForClosingModule(nullptr));
    EXPECT_EQ(presenter->panels.size(), 1u);

    // Save As always asks; a cancelled panel saves nothing.
    presenter->choose(std::nullopt);
    delegate->saveProjectAs(nullptr);
    EXPECT_EQ(presenter->panels.size(), 2u);

    // Drops the file name, so the save below has to ask again. The project was saved just before
    // and the cancelled panel changed nothing.
    delegate->newProject(nullptr);
    create("Test Viewer");
    presenter->choose(std::nullopt);
    // The cancelled panel must come back as false, which tells the closing tool that its project
    // was not saved.
    EXPECT_FALSE(delegate->saveProjectForClosingModule(nullptr));
    EXPECT_TRUE(delegate->projectNeedsSave());
}

} // namespace

// While a script command runs nobody answers: the alerts and panels of the
// project become the command's error at once, and no sheet follows later.
TEST_F(Project, UnderAScriptCommandNoAlertPanelOrSheetOpens)
{
    const std::string file = writeProjectWithMissingDevice("scripted.teslproj");
    launch();

    {
        tsl::ScriptCommand command("open project");
        // The command counts as running for as long as this object lives. Each command has its own
        // block, so one ends before the next begins and its error is not mixed with another's.
        tsl::ScriptCommand::Execution running(command);
        ASSERT_TRUE(delegate->loadProjectFile(file));
        // A missing device is no failure of the open, so the script gets no error for it.
        EXPECT_EQ(command.errorNumber(), 0);
    }
    {
        tsl::ScriptCommand command("save project as");
        tsl::ScriptCommand::Execution running(command);
        EXPECT_FALSE(delegate->saveProjectFile(path("no/such/folder/x.teslproj")));
        EXPECT_EQ(command.errorNumber(), tsl::kScriptErrorFailed);
        EXPECT_NE(command.errorString().find("could not be saved"), std::string::npos) << command.errorString();
    }
    {
        tsl::ScriptCommand command("open project");
        tsl::ScriptCommand::Execution running(command);
        EXPECT_FALSE(delegate->loadProjectFile(path("nothing.teslproj")));
        EXPECT_EQ(command.errorNumber(), tsl::kScriptErrorFailed);
    }
    {
        // Done before the command starts. It leaves an untitled project, for which a save would
        // need a name from a panel; with nobody to ask, the answer is an error.
        delegate->newProject(nullptr);
        tsl::ScriptCommand command("save project");
        tsl::ScriptCommand::Execution running(command);
        EXPECT_FALSE(delegate->shouldSaveProjectAs(delegate.get()));
        EXPECT_EQ(command.errorNumber(), tsl::kScriptErrorFailed);
    }
    // The missing-devices sheet would come a second after the load.
    QTest::qWait(1500);
    // Checked once at the end, this covers all four commands as well as the late sheet. No answers
    // were queued for the presenter in this test.
    EXPECT_TRUE(presenter->alerts.empty());
    EXPECT_TRUE(presenter->panels.empty());
}

namespace {

// Kept at file level because a Qt message handler is a plain function and cannot carry state of
// its own.
QStringList gLogged;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { gLogged << text; }

// Counts matches that do not overlap: "aa" occurs twice in "aaaa", at 0 and 2. The part must not
// be empty, or the search would never move on.
int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

// Two stored values out of range, in two windows of one kind: the project
// opens with their defaults, and one report names each key once: a notice
// for a user's open, the log for a script's, which answers without a panel.
TEST_F(Project, RefusedValuesKeepTheirDefaultsAndAreNamedOnceInTheOpensReport)
{
    launch();
    create("Room Analyzer");
    create("Room Analyzer");
    const std::string saved = path("room.teslproj");
    ASSERT_TRUE(delegate->saveProjectFile(saved));
    const std::string mutant = path("room-mutant.teslproj");
    QProcess python;
    // Writes a copy of the saved project in which both windows carry the same two bad values. The
    // script insists on finding exactly two such objects, and a failed assertion shows up as a
    // nonzero exit code. Key sorting is turned off because plistlib would otherwise reorder the
    // keys.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, sys\n"
                                 "p = plistlib.load(open(sys.argv[1], 'rb'), dict_type=dict)\n"
                                 "n = 0\n"
                                 "for o in p['$objects']:\n"
                                 "    if isinstance(o, dict) and 'ZVORADataSourceKey' in o:\n"
                                 "        o['ZVORADataSourceKey'] = 7\n"
                                 "        o['ZVORAAudioChannelKey'] = -3\n"
                                 "        n += 1\n"
                                 "assert n == 2, n\n"
                                 "plistlib.dump(p, open(sys.argv[2], 'wb'), fmt=plistlib.FMT_BINARY, "
                                 "sort_keys=False)\n"),
                  QString::fromStdString(saved), QString::fromStdString(mutant)});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    ASSERT_TRUE(delegate->loadProjectFile(mutant));
    ASSERT_EQ(registry().getModuleArrayForPlugIn("Room Analyzer")->size(), 2u);
    ASSERT_EQ(presenter->notices.size(), 1u);
    EXPECT_TRUE(presenter->alerts.empty()) << "the report waits for nobody";
    const std::string& shown = presenter->notices.front().message;
    // Both windows refused this key, so a report made per window would name it twice.
    EXPECT_EQ(occurrences(shown, "ZVORADataSourceKey"), 1) << shown;
    EXPECT_EQ(occurrences(shown, "ZVORAAudioChannelKey"), 1) << shown;
    EXPECT_EQ(shown, delegate->refusedValuesReport());
    // Saved again, the defaults are what the file holds: nothing to report.
    ASSERT_TRUE(delegate->saveProjectFile(saved));
    ASSERT_TRUE(delegate->loadProjectFile(saved));
    EXPECT_EQ(presenter->notices.size(), 1u);
    // The report belongs to the latest open; a load without refusals leaves it empty.
    EXPECT_TRUE(delegate->refusedValuesReport().empty());

    gLogged.clear();
    // Installed only around the script's open, so the log holds messages from that open alone; the
    // previous handler is put back afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    {
        tsl::ScriptCommand command("open project");
        tsl::ScriptCommand::Execution running(command);
        ASSERT_TRUE(delegate->loadProjectFile(mutant));
        EXPECT_EQ(command.errorNumber(), 0) << "the open succeeded";
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(presenter->notices.size(), 1u) << "no panel for a script";
    // Joined into one text so that a key named in two separate messages is counted twice.
    const std::string logged = gLogged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(occurrences(logged, "ZVORADataSourceKey"), 1) << logged;
    EXPECT_EQ(occurrences(logged, "ZVORAAudioChannelKey"), 1) << logged;
}
