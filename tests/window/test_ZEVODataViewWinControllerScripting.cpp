// The export, grab, capture and print script commands of a tool window:
// where the files go, what the formats choose, and the errors.

#include "WindowFixture.h"

#include "ScriptCommand.h"
#include "ScriptProperties.h"

#include <QComboBox>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tsl::test;

namespace {

// Each test gets a fresh window and its own temporary folder, which QTemporaryDir removes when the
// fixture goes. Commands are handed straight to the window's handlers, so a test reads the return
// value, the error and the files written without a script running.
class WindowScripting : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        makeController();
        window = makeWindow();
        ASSERT_TRUE(folder.isValid());
        // The list is static and outlives a test, so paths left by an earlier one would break the
        // exact comparisons below.
        RecordingDataChannel::writtenPaths.clear();
    }

    // Joins with a slash and cleans nothing up: at("dir/..") keeps its trailing "..", which the
    // grab test needs to reach the handler as typed.
    std::string at(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // A command on the window with the window as direct parameter.
    std::unique_ptr<tsl::ScriptCommand> command(const char* name, tsl::ScriptableObject* object = nullptr)
    {
        // Without an object the command addresses the window, so this must run after SetUp has
        // made it. The caller keeps the command, since the handlers leave the result and the error
        // in it.
        auto c = std::make_unique<tsl::ScriptCommand>(name);
        c->setDirectParameter(tsl::ScriptParameter(object ? object : static_cast<tsl::ScriptableObject*>(window)));
        return c;
    }

    TestToolWindow* window = nullptr;
    QTemporaryDir folder;
};

// Values for the "Format" argument. The same code can act differently per command: kEPS makes grab
// write "eps", while export has no such type and writes "mat".
constexpr std::int64_t kText = 0x41547846;
constexpr std::int64_t kEPS = 0x46457073;
constexpr std::int64_t kTIFF = 0x46546966;

} // namespace

TEST_F(WindowScripting, ExportOfAToolWritesOneFilePerChannelIntoANewFolder)
{
    window->dataChannel(0)->setLabel("Ch: 1");
    window->captureCurrentData(window);
    // The captured store is exported beside the live channel, under its own label. Both ':' and
    // '/' become '-' in file names, so "Left/Right" cannot turn into a subfolder.
    window->capturedDataStore(0)->setLabel("Left/Right");

    auto c = command("export");
    // The extension picks the file type and is cut from the folder's name: "out.mat" makes the
    // folder "out" with .mat files in it.
    c->setArgument("ToDirectory", tsl::Value(at("out.mat")));
    EXPECT_TRUE(window->handleExportScriptCommand(*c));
    EXPECT_EQ(c->errorNumber(), 0);
    EXPECT_EQ(c->result().value(), tsl::Value(true));
    EXPECT_TRUE(QDir(QString::fromStdString(at("out"))).exists());
    // The order counts as well: the live channel comes first, then the captured data.
    EXPECT_EQ(RecordingDataChannel::writtenPaths,
              (std::vector<std::string> {at("out/Ch- 1.mat"), at("out/Left-Right.mat")}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(at("out/Ch- 1.mat"))));

    // The folder is there now: a second export is refused and writes nothing.
    RecordingDataChannel::writtenPaths.clear();
    auto again = command("export");
    again->setArgument("ToDirectory", tsl::Value(at("out.mat")));
    EXPECT_FALSE(window->handleExportScriptCommand(*again));
    // The same number is used for a relative path further down, so the text is what tells the two
    // errors apart.
    EXPECT_EQ(again->errorNumber(), -1708);
    EXPECT_EQ(again->errorString(),
              "The directory could not be created. Please make sure the directory does not already exist, and that "
              "its parent directory does.");
    EXPECT_TRUE(RecordingDataChannel::writtenPaths.empty());
}

TEST_F(WindowScripting, ExportFormatAndExtension)
{
    struct Case {
        const char* to;
        // Empty means that the command carries no "Format" argument at all, which differs from
        // passing an unsupported one.
        std::optional<std::int64_t> format;
        const char* folder;
        const char* extension;
    };
    // The format beats the extension, and the extension is read without regard to case. "b.mat"
    // with kText gives b/Signal.txt. "c.txt" with kEPS gives c/Signal.mat: an unsupported format
    // falls back on MAT and does not return to the extension. A colon stays in the folder's name,
    // unlike in a label.
    const Case cases[] = {
        {"a.TXT", std::nullopt, "a", "txt"},
        {"b.mat", kText, "b", "txt"},
        {"c.txt", kEPS, "c", "mat"},
        {"d", std::nullopt, "d", "mat"},
        {"e:f.mat", std::nullopt, "e:f", "mat"},
    };
    window->dataChannel(0)->setLabel("Signal");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to);
        // Each row compares the whole list, so the paths of the row before have to go. The rows
        // also name different folders, because export refuses one that exists.
        RecordingDataChannel::writtenPaths.clear();
        auto c = command("export");
        c->setArgument("ToDirectory", tsl::Value(at(k.to)));
        if (k.format)
            c->setArgument("Format", tsl::Value(static_cast<long long>(*k.format)));
        EXPECT_TRUE(window->handleExportScriptCommand(*c));
        EXPECT_EQ(RecordingDataChannel::writtenPaths,
                  std::vector<std::string> {at(std::string(k.folder) + "/Signal." + k.extension)});
    }
}

TEST_F(WindowScripting, ExportWritesTheChannelsOwnFiles)
{
    // A tool of plain time-domain channels, fed from the loopback for a
    // moment, exports MAT-files by default and text for ".txt".
    struct PlainWindow : ZEVODataViewWinController {
        using ZEVODataViewWinController::ZEVODataViewWinController;
    };
    // This window is built by hand instead of through makeWindow, so the test itself registers it
    // with the delegate, shows it and closes it at the end.
    auto plain = std::make_unique<PlainWindow>("Plain");
    delegate.add(plain.get());
    plain->showWindow(nullptr);
    ZEVODataChannel* channel = plain->dataChannel(0);
    ASSERT_NE(channel, nullptr);
    channel->setLabel("Ch: 1");
    // The popup's current index names the device the window listens to; input has to run on that
    // one for the channel to fill.
    controller->StartDeviceIO(plain->inputDevicePopup()->currentIndex());
    plain->startTool();
    // Starting the tool does not fill the channel at once. The wait lets real samples arrive, and
    // the tool is then stopped before either export reads them.
    ASSERT_TRUE(waitFor([&] { return channel->isReadyForDisplay(); }));
    plain->stopTool();

    auto mat = command("export", plain.get());
    mat->setArgument("ToDirectory", tsl::Value(at("out.mat")));
    EXPECT_TRUE(plain->handleExportScriptCommand(*mat));
    QFile file(QString::fromStdString(at("out/Ch- 1.mat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 128);
    // A Level 5 header is 128 bytes long and ends in a two-byte endian mark at offset 126, which
    // reads "IM" when written on a little-endian machine. The size check above asks for data after
    // the header.
    EXPECT_EQ(bytes.mid(126, 2), QByteArray("IM")) << "a Level 5 MAT-file header";

    auto text = command("export", plain.get());
    // A different folder name from the first export, as "out" exists by now and would be refused.
    text->setArgument("ToDirectory", tsl::Value(at("a.TXT")));
    EXPECT_TRUE(plain->handleExportScriptCommand(*text));
    QFile lines(QString::fromStdString(at("a/Ch- 1.txt")));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lines.readAll().contains("Time\tSignal"));
    // The delegate was given a plain pointer, so the window is closed with it while the unique_ptr
    // still keeps the window alive.
    plain->closeModule(&delegate);
}

TEST_F(WindowScripting, ExportOfOneChannelAndTheErrors)
{
    ZEVODataChannel* channel = window->dataChannel(0);
    // With a data channel as direct parameter the path names the file itself, and no folder is
    // made. The colon rule for file names then applies to it: "take:2.txt" is written as
    // "take-2.txt".
    auto one = command("export", channel);
    one->setArgument("ToDirectory", tsl::Value(at("take:2.txt")));
    EXPECT_TRUE(window->handleExportScriptCommand(*one));
    EXPECT_EQ(RecordingDataChannel::writtenPaths, std::vector<std::string> {at("take-2.txt")});

    auto missing = command("export");
    EXPECT_FALSE(window->handleExportScriptCommand(*missing));
    EXPECT_EQ(missing->errorNumber(), -1715);
    EXPECT_EQ(missing->errorString(), "The 'to' parameter was invalid.");

    // The path is checked before anything is created, so no "relative" folder may appear in the
    // working directory.
    auto relative = command("export");
    relative->setArgument("ToDirectory", tsl::Value("relative/out.mat"));
    EXPECT_FALSE(window->handleExportScriptCommand(*relative));
    EXPECT_EQ(relative->errorNumber(), -1708);
    EXPECT_EQ(relative->errorString(), "The 'to' parameter was not an absolute path.");
    EXPECT_FALSE(QDir("relative").exists());

    // A device channel is a scriptable object too, but not one that export can write, so it stands
    // for a wrong direct parameter.
    ZEVODeviceChannel* notExportable = window->selectedChannels().at(0);
    auto unknown = command("export", notExportable);
    unknown->setArgument("ToDirectory", tsl::Value(at("x.mat")));
    EXPECT_FALSE(window->handleExportScriptCommand(*unknown));
    EXPECT_EQ(unknown->errorNumber(), -1731);
    EXPECT_EQ(unknown->errorString(), "An unknown object was passed in the direct parameter.");

    // A tool without channels makes its folder and answers false.
    window->removeChannelSelections();
    auto empty = command("export");
    empty->setArgument("ToDirectory", tsl::Value(at("empty.mat")));
    EXPECT_FALSE(window->handleExportScriptCommand(*empty));
    // False without an error number: the folder is made before it turns out that there is nothing
    // to write, and a caller has to look at the result to notice.
    EXPECT_EQ(empty->errorNumber(), 0);
    EXPECT_TRUE(QDir(QString::fromStdString(at("empty"))).exists());
}

TEST_F(WindowScripting, GrabChoosesTheImageTypeByFormatOrExtension)
{
    struct Case {
        const char* to;
        std::optional<std::int64_t> format;
        const char* written;
    };
    // The format beats the extension here too, and the written name gets the chosen type's own
    // ending: "d.tif" with kEPS becomes "d.eps". "ps", no extension and the unknown format 12 end
    // in "pdf". The target is one file, so the colon in "d:e" turns into '-'.
    const Case cases[] = {
        {"d.tiff", std::nullopt, "d.tif"},
        {"d.ps", std::nullopt, "d.pdf"},
        {"d.EPS", std::nullopt, "d.eps"},
        {"d.tif", kEPS, "d.eps"},
        {"d.eps", kTIFF, "d.tif"},
        {"d:e", std::nullopt, "d-e.pdf"},
        {"d.pdf", 12, "d.pdf"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to);
        window->displayFiles.clear();
        auto c = command("grab");
        c->setArgument("ToDirectory", tsl::Value(at(k.to)));
        if (k.format)
            c->setArgument("Format", tsl::Value(static_cast<long long>(*k.format)));
        EXPECT_TRUE(window->handleGrabScriptCommand(*c));
        EXPECT_EQ(window->displayFiles, std::vector<std::string> {at(k.written)});
    }

    // Without "ToDirectory" the image goes to the clipboard. The format still picks the type, and
    // PDF is used when none is given, hence "tif" and then "pdf" in order of the calls.
    auto clipboard = command("grab");
    clipboard->setArgument("Format", tsl::Value(static_cast<long long>(kTIFF)));
    EXPECT_TRUE(window->handleGrabScriptCommand(*clipboard));
    auto plain = command("grab");
    EXPECT_TRUE(window->handleGrabScriptCommand(*plain));
    EXPECT_EQ(window->clipboardTypes, (std::vector<std::string> {"tif", "pdf"}));

    auto relative = command("grab");
    relative->setArgument("ToDirectory", tsl::Value("d.pdf"));
    EXPECT_FALSE(window->handleGrabScriptCommand(*relative));
    EXPECT_EQ(relative->errorNumber(), -1708);
    // A folder, or a name that puts the file beside or above its folder.
    window->displayFiles.clear();
    // None of these ends in a usable file name: "/" and "dir/" have nothing after the slash, and
    // "." and ".." name folders. Adding an ending to them would write somewhere the script did not
    // ask for.
    for (const std::string& outside : {std::string("/"), at("dir/"), at("dir/.."), at("dir/."), at("dir/../")}) {
        auto c = command("grab");
        c->setArgument("ToDirectory", tsl::Value(outside));
        EXPECT_FALSE(window->handleGrabScriptCommand(*c)) << outside;
        EXPECT_EQ(c->errorNumber(), -1708) << outside;
        EXPECT_EQ(c->errorString(), "The 'to' parameter was invalid.") << outside;
    }
    EXPECT_TRUE(window->displayFiles.empty());

    // Grab takes the tool window but not a single data channel, although export accepts one.
    auto channel = command("grab", window->dataChannel(0));
    channel->setArgument("ToDirectory", tsl::Value(at("c.pdf")));
    EXPECT_FALSE(window->handleGrabScriptCommand(*channel));
    EXPECT_EQ(channel->errorNumber(), -1731);
}

TEST_F(WindowScripting, CaptureCommandAndPrintWithoutADisplayFrame)
{
    auto capture = command("capture");
    window->handleCaptureScriptCommand(*capture);
    EXPECT_EQ(window->numberOfCapturedDataStores(), 1u);
    // The handler gives no answer to test, so the count shows the refusal: it stays at 1 when the
    // direct parameter is a data channel.
    auto notATool = command("capture", window->dataChannel(0));
    window->handleCaptureScriptCommand(*notATool);
    EXPECT_EQ(window->numberOfCapturedDataStores(), 1u);

    auto print = command("print");
    // Turns the dialog off, so that the command goes on to the missing image with nobody there to
    // answer.
    print->setArgument("ShowPrintDialog", tsl::Value(false));
    EXPECT_FALSE(window->handlePrintScriptCommand(*print));
    EXPECT_EQ(print->errorNumber(), -1708);
    EXPECT_EQ(print->errorString(), "The image data could not be created for printing.");
}

TEST_F(WindowScripting, TheWindowDeclaresItsCommandsPropertiesAndChannels)
{
    const tsl::ScriptProperties& p = window->scriptProperties();
    for (const char* name : {"start", "stop", "capture", "export", "grab", "print"})
        EXPECT_NE(p.command(name), nullptr) << name;
    const auto channels = window->scriptingElements("dataChannels");
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0], window->dataChannel(0));
    // The channel's specifier has to lead back to this window; the two are matched by their unique
    // IDs.
    EXPECT_EQ(channels[0]->objectSpecifier().container()->uniqueID(), window->uniqueID());

    // The properties act on the window itself: setting "running" starts the tool, it does not just
    // store a flag.
    p.property("running")->set(tsl::ScriptParameter(tsl::Value(true)));
    EXPECT_TRUE(window->toolIsRunning());
    p.property("armed")->set(tsl::ScriptParameter(tsl::Value(false)));
    EXPECT_FALSE(window->isArmed());
    EXPECT_EQ(p.property("selectedDevice")->get().object(), window->selectedDevice());
}
