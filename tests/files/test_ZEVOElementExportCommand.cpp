// The export script command of model elements: its errors, the file names
// and extensions it chooses, and whole tool windows written into a new
// directory, with names that must not lead out of it.
#include "ChannelExportTestSupport.h"
#include "TempDir.h"

#include "FourCharCode.h"
#include "ScriptCommand.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using exporttest::ExportWindow;
using exporttest::PathRecordingChannel;
using tsl::ScriptCommand;
using tsl::test::TempDir;

namespace {

// The same message is expected in two situations: when the parent directory is missing and when
// the target directory exists already.
const std::string kDirectoryError = "The directory could not be created. Please make sure the directory does not "
                                    "already exist, and that its parent directory does.";

// The inputs of one export command. hasDirect tells a command without a direct parameter from one
// that carries a value, and an empty optional means the argument is not set.
struct Target {
    tsl::ScriptParameter direct;
    bool hasDirect = true;
    std::optional<tsl::Value> to;
    std::optional<tsl::Value> format;
};

// The answer and the error number are kept apart because they can disagree: a write that fails
// gives false with error 0.
struct Outcome {
    bool answer;
    int error;
    std::string text;
};

// Builds a command from the target, sends it and collects the result. Arguments that are absent
// are not set at all, so the handler meets a missing argument rather than an empty value.
Outcome run(const Target& t)
{
    ScriptCommand command("export");
    if (t.hasDirect)
        command.setDirectParameter(t.direct);
    if (t.to)
        command.setArgument("ToDirectory", *t.to);
    if (t.format)
        command.setArgument("Format", *t.format);
    // The receiver plays no part; any element will do.
    static const OVRAElement receiver;
    const bool answer = receiver.handleExportScriptCommand(command);
    return {answer, command.errorNumber(), command.errorString()};
}

} // namespace

// Each case breaks one input and leaves the others usable, so the error can be traced to it. A
// missing or non-text target gives -1715, an unusable path -1708 and an unusable direct parameter
// -1731.
TEST(ElementExportCommand, RefusesWhatItCannotExportBeforeTouchingTheDisk)
{
    TempDir dir;
    ExportWindow window;
    window.addChannel("Ch 1");
    OVRAElement notExportable;
    const std::string run1 = dir / "run";
    // The zero byte is appended as a string of length one because a plain literal would end there.
    // If the path were cut at that byte, the directory "run" would appear and the listing check
    // would fail.
    const struct Case {
        std::string what;
        Target target;
        int error;
        std::string text;
    } cases[] = {
        {"no target", {&window, true, std::nullopt, std::nullopt}, -1715, "The 'to' parameter was invalid."},
        {"a target that is no text",
         {&window, true, tsl::Value(42), std::nullopt},
         -1715,
         "The 'to' parameter was invalid."},
        {"a relative path",
         {&window, true, tsl::Value("run"), std::nullopt},
         -1708,
         "The 'to' parameter was not an absolute path."},
        {"an empty path",
         {&window, true, tsl::Value(""), std::nullopt},
         -1708,
         "The 'to' parameter was not an absolute path."},
        {"a path with a zero byte",
         {&window, true, tsl::Value(run1 + std::string(1, '\0') + "x"), std::nullopt},
         -1708,
         "The 'to' parameter was invalid."},
        {"an element that has no data",
         {&notExportable, true, tsl::Value(run1), std::nullopt},
         -1731,
         "An unknown object was passed in the direct parameter."},
        {"no direct parameter",
         {{}, false, tsl::Value(run1), std::nullopt},
         -1731,
         "An unknown object was passed in the direct parameter."},
        {"a plain value",
         {tsl::Value("Ch 1"), true, tsl::Value(run1), std::nullopt},
         -1731,
         "An unknown object was passed in the direct parameter."},
        {"a parent directory that does not exist",
         {&window, true, tsl::Value(dir / "missing/run"), std::nullopt},
         -1708,
         kDirectoryError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(c.target);
        EXPECT_FALSE(o.answer);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.text, c.text);
        // Checked after each case, so a stray file is reported under the case that wrote it.
        EXPECT_TRUE(mattest::listDir(dir.path()).empty());
    }
    // The relative path would be resolved against the working directory, which the listings of the
    // temporary directory do not cover.
    EXPECT_FALSE(std::filesystem::exists("run"));
}

TEST(ElementExportCommand, AChannelIsWrittenUnderThePathWithTheChosenExtension)
{
    const std::uint32_t text = tsl::fourCharCode("ATxF");
    const std::uint32_t eps = tsl::fourCharCode("FEps");
    // A given format wins over the extension in the path, so "/tmp/a.mat" with the text code
    // becomes "/tmp/a.txt". Without a format, "txt" in either case selects text and the other
    // paths get ".mat". Just the last extension is replaced, a trailing slash is dropped, and the
    // leading dot of ".hidden" does not start an extension.
    const struct Case {
        std::string to;
        std::optional<tsl::Value> format;
        std::string written;
    } cases[] = {
        {"/tmp/a.mat", tsl::Value(text), "/tmp/a.txt"},
        {"/tmp/a.TXT", std::nullopt, "/tmp/a.txt"},
        {"/tmp/a.txt", tsl::Value(eps), "/tmp/a.mat"},
        {"/tmp/a.txt", tsl::Value("ATxF"), "/tmp/a.txt"}, // the code given as its text
        {"/tmp/a", std::nullopt, "/tmp/a.mat"},
        {"/tmp/a.b.c", std::nullopt, "/tmp/a.b.mat"},
        {"/tmp/a/", std::nullopt, "/tmp/a.mat"},
        {"/tmp/.hidden", std::nullopt, "/tmp/.hidden.mat"},
        // ':' is replaced in the file's name; the directory stays as given.
        {"/tmp/left:1.txt", std::nullopt, "/tmp/left-1.txt"},
        {"/tmp/x:y/left:1", std::nullopt, "/tmp/x:y/left-1.mat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // A new channel for each case, so that paths holds this command's single write and nothing
        // earlier.
        PathRecordingChannel channel("Ch");
        const Outcome o = run({&channel, true, tsl::Value(c.to), c.format});
        EXPECT_TRUE(o.answer);
        EXPECT_EQ(o.error, 0);
        EXPECT_EQ(channel.paths, std::vector<std::string> {c.written});
    }

    // The channel's answer is the command's; a failed write reports itself.
    PathRecordingChannel failing("Ch", false);
    const Outcome o = run({&failing, true, tsl::Value("/tmp/a.mat"), std::nullopt});
    EXPECT_FALSE(o.answer);
    EXPECT_EQ(o.error, 0);

    // The root directory leaves no file name to write to, so the command must fail with an error
    // before the channel is asked to write.
    PathRecordingChannel root("Ch");
    const Outcome atRoot = run({&root, true, tsl::Value("/"), std::nullopt});
    EXPECT_FALSE(atRoot.answer);
    EXPECT_EQ(atRoot.error, -1708);
    EXPECT_TRUE(root.paths.empty());
}

// The labels are chosen to be awkward as file names: a path upwards, a separator, a leading dot, a
// duplicate, an empty text and a zero byte. One export must turn them into distinct files inside
// the new directory.
TEST(ElementExportCommand, AWindowIsWrittenIntoANewDirectoryAndNowhereElse)
{
    TempDir sandbox;
    exporttest::FailureRecorder alerts;
    ExportWindow window;
    for (const char* label : {"Ch 1: Left", "../x", "a/b", ".hidden", "Ch 1: Left", ""})
        window.addChannel(label);
    // Built in pieces, because a string made from one literal would stop at the zero byte.
    std::string nul = "n";
    nul += '\0';
    nul += "ul";
    window.addChannel(nul);

    const std::string run1 = sandbox / "run";
    // The extension is taken off the directory's name, so "run.mat" creates "run".
    const Outcome first = run({&window, true, tsl::Value(run1 + ".mat"), std::nullopt});
    EXPECT_TRUE(first.answer);
    EXPECT_EQ(first.error, 0);
    // In the order of the channels, since the loop below pairs files[i] with window.channels[i].
    // Separators, colons, leading dots and the zero byte become hyphens, so "../x" turns into
    // "---x"; the repeated label gets " 2", and the empty one becomes "-".
    const std::vector<std::string> files {"Ch 1- Left.mat",   "---x.mat", "a-b.mat", "-hidden.mat",
                                          "Ch 1- Left 2.mat", "-.mat",    "n-ul.mat"};
    std::set<std::string> expected {"run"};
    for (const std::string& f : files)
        expected.insert("run/" + f);
    // Compares the whole tree of the sandbox, so a file that landed beside "run" instead of inside
    // it would show up.
    EXPECT_EQ(exporttest::tree(sandbox.path()), expected);
    EXPECT_TRUE(alerts.alerts.empty());

    // Each file holds its own channel, read back by both readers.
    std::vector<std::string> paths;
    for (const std::string& f : files)
        paths.push_back(run1 + "/" + f);
    const auto scipy = exporttest::readWithScipy(paths);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // Taking off the four characters of ".mat" leaves the name from which the top structure's
        // name is derived.
        const std::string top = ZEVOChannelExport::getSanitizedMatStructName(files[i].substr(0, files[i].size() - 4));
        const std::string label = window.channels[i]->label();
        // numpy's character arrays drop zero characters.
        std::string labelWithoutNul = label;
        std::erase(labelWithoutNul, '\0');
        for (const auto& [m, expectedLabel] : {std::pair {exporttest::readWithMatio(paths[i]), label},
                                               std::pair {scipy.at(paths[i]), labelWithoutNul}}) {
            ASSERT_EQ(m.error, "");
            ASSERT_FALSE(m.arrays.empty());
            EXPECT_EQ(m.arrays[0].name, top);
            const exporttest::MatArray* a = m.array(top + ".Parameters.ChannelLabel");
            ASSERT_NE(a, nullptr);
            // Both readers must report the full length, zero byte included: the label of
            // "n-ul.mat" is 1x4 even where the text from scipy has three characters. The empty
            // label gives 1x0.
            EXPECT_EQ(a->cls + " " + a->dims, "char 1x" + std::to_string(label.size()));
            EXPECT_EQ(a->payload, exporttest::escaped(expectedLabel));
        }
    }

    // The directory exists now: a second export fails and changes nothing.
    const Outcome second = run({&window, true, tsl::Value(run1), std::nullopt});
    EXPECT_FALSE(second.answer);
    EXPECT_EQ(second.error, -1708);
    EXPECT_EQ(second.text, kDirectoryError);
    EXPECT_EQ(exporttest::tree(sandbox.path()), expected);

    // Text files on request.
    const Outcome text = run({&window, true, tsl::Value(sandbox / "text"), tsl::Value(tsl::fourCharCode("ATxF"))});
    EXPECT_TRUE(text.answer);
    EXPECT_EQ(mattest::listDir(sandbox / "text").count("Ch 1- Left.txt"), 1u);
    // Index 7 follows the header line, three project and module lines, an empty line and two
    // device lines. The label inside the file keeps its slash although the file is named "a-b".
    EXPECT_EQ(exporttest::readLines(sandbox / "text/a-b.txt")[7], "Channel Label:\ta/b");
}

TEST(ElementExportCommand, AWindowAnswersTrueOnlyWhenEveryChannelWasWritten)
{
    // The case with the first write failing rules out an answer taken from the last channel alone.
    // A window without channels counts as a failure.
    const struct Case {
        std::string what;
        std::vector<bool> answers;
        bool expected;
    } cases[] = {
        {"all written", {true, true}, true},
        {"the first failed, the last did not", {false, true}, false},
        {"the last failed", {true, false}, false},
        {"no channels", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir sandbox;
        ExportWindow window;
        // The window owns the channels. These plain pointers are for reading the recorded paths
        // and are valid as long as the window lives.
        std::vector<PathRecordingChannel*> channels;
        for (bool answer : c.answers) {
            auto channel = std::make_unique<PathRecordingChannel>("Ch " + std::to_string(channels.size() + 1), answer);
            // The pointer is taken before the move, which leaves the unique_ptr empty.
            channels.push_back(channel.get());
            window.channels.push_back(std::move(channel));
        }
        const Outcome o = run({&window, true, tsl::Value(sandbox / "run.txt"), std::nullopt});
        EXPECT_EQ(o.answer, c.expected);
        EXPECT_EQ(o.error, 0);
        // The directory is created in each case, even when a write fails or there are no channels.
        EXPECT_TRUE(std::filesystem::is_directory(sandbox / "run"));
        // Each channel must have been asked exactly once, so a failure of the first must not keep
        // the second from being written. The ".txt" of the target reappears on each file.
        for (std::size_t i = 0; i < channels.size(); ++i)
            EXPECT_EQ(channels[i]->paths,
                      std::vector<std::string> {sandbox / ("run/Ch " + std::to_string(i + 1) + ".txt")});
    }
}
