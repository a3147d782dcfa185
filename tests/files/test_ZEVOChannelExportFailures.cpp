// Exports that cannot be written: each answers false, tells the user why in
// one alert, and leaves the disk as it was (no file, no temporary, an older
// file untouched).
#include "ChannelExportTestSupport.h"
#include "TempDir.h"

#include "ZEVOChannelExportWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using exporttest::FailureRecorder;
using tsl::test::TempDir;

namespace {

// A structure with nothing wrong in it, so that when a test adds one bad field, a refusal can only
// come from that field.
ZEVOExportStructure smallStructure()
{
    ZEVOExportStructure s;
    s.parameters.push_back(ZEVOExportField::text("ProjectName", "P"));
    s.data.push_back(ZEVOExportField::vector("Time", {0.0, 0.5}, ZEVOExportField::Kind::Single));
    return s;
}

} // namespace

// Each case runs one write under its own alert recorder, then checks the answer, the alert and the
// folder. The cases share one folder, so something left behind by one would also fail those after
// it.
TEST(ChannelExportFailures, BadTargetsAreRefusedAndTouchNothing)
{
    TempDir dir;
    ::mkdir((dir / "folder.mat").c_str(), 0755);
    ::mkdir((dir / "folder.txt").c_str(), 0755);
    mattest::writeFile(dir / "old.mat", "earlier export");
    // Taken once the two folders and the old file exist, as the state each case must leave.
    const std::set<std::string> before = exporttest::tree(dir.path());

    ZEVODataChannel channel;
    exporttest::fillChannel(channel, "Ch 1");
    ZEVOExportStructure longField = smallStructure();
    longField.data.push_back(ZEVOExportField::scalar(std::string(40, 'F'), 1.0));

    const struct Case {
        std::string what;
        // Held as a function so that the write runs inside the loop, once the recorder is in
        // place, and not while the table is built.
        std::function<bool()> write;
        std::string file; // named in the alert's title
        std::string message; // part of the alert's message
    } cases[] = {
        {"MAT-file over an existing folder", [&] { return channel.writeDataToFile(dir / "folder.mat"); }, "folder.mat",
         "Is a directory"},
        {"text file over an existing folder", [&] { return channel.writeDataToFile(dir / "folder.txt"); }, "folder.txt",
         "Is a directory"},
        {"MAT-file in a missing folder", [&] { return channel.writeDataToFile(dir / "missing/x.mat"); }, "x.mat",
         "No such file or directory"},
        {"text file in a missing folder", [&] { return channel.writeDataToFile(dir / "missing/x.txt"); }, "x.txt",
         "No such file or directory"},
        {"relative MAT path", [&] { return channel.writeDataToFile("relative.mat"); }, "relative.mat",
         "The path \"relative.mat\" is not absolute."},
        {"relative text path", [&] { return channel.writeDataToFile("relative.txt"); }, "relative.txt",
         "The path \"relative.txt\" is not absolute."},
        {"path ending in a slash", [&] { return channel.writeDataToFile(dir.path() + "/"); }, dir.path() + "/",
         "names a folder, not a file"},
        {"a 40-character field name over an older file",
         [&] { return ZEVOChannelExport::installed().writeMatFile(dir / "old.mat", "Header", longField); }, "old.mat",
         "the field name has 40 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so the count of one alert covers this write alone.
        FailureRecorder alerts;
        EXPECT_FALSE(c.write());
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].title, "The data could not be written to \"" + c.file + "\".");
        EXPECT_NE(alerts.alerts[0].message.find(c.message), std::string::npos) << alerts.alerts[0].message;
        EXPECT_EQ(alerts.alerts[0].button, "OK");
        EXPECT_EQ(exporttest::tree(dir.path()), before);
        // The tree comparison is joined by a look at the bytes, because an old file that was
        // overwritten would still be there under the same name.
        const std::vector<std::uint8_t> old = mattest::readFile(dir / "old.mat");
        EXPECT_EQ(std::string(old.begin(), old.end()), "earlier export");
    }
    // A relative path would resolve against the working directory, outside the temporary folder,
    // where the tree comparison cannot see it.
    EXPECT_FALSE(std::filesystem::exists("relative.mat"));
    EXPECT_FALSE(std::filesystem::exists("relative.txt"));
}

// Mode 0555 takes away the right to create files but still lets the folder be listed for the last
// check. Root ignores such modes, so the write runs in a child without root rights.
TEST(ChannelExportFailures, AnUnwritableFolderIsRefused)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0555);
    ZEVODataChannel channel;
    exporttest::fillChannel(channel, "Ch 1");
    for (const std::string file : {"x.mat", "x.txt"}) {
        SCOPED_TRACE(file);
        // The child reports through its exit status only.
        EXPECT_TRUE(exporttest::runWithoutRoot([&] {
            // Created inside the child, since alerts raised there would not reach a recorder in
            // the parent's memory.
            FailureRecorder alerts;
            return !channel.writeDataToFile(dir / file) && alerts.alerts.size() == 1
                && alerts.alerts[0].message.find("Permission denied") != std::string::npos;
        }));
        EXPECT_TRUE(mattest::listDir(dir.path()).empty());
    }
}

TEST(ChannelExportFailures, AWriteReplacesAnOlderFileWhole)
{
    TempDir dir;
    // Far longer than the new export, so writing over it in place without cutting it off would
    // leave a tail of 'o' and the last line would not match.
    mattest::writeFile(dir / "x.txt", std::string(100000, 'o'));
    ZEVODataChannel channel;
    exporttest::fillChannel(channel, "Ch 1");
    ASSERT_TRUE(channel.writeDataToFile(dir / "x.txt"));
    const std::vector<std::string> lines = exporttest::readLines(dir / "x.txt");
    ASSERT_FALSE(lines.empty());
    exporttest::expectHeaderLine(lines.front());
    EXPECT_EQ(lines.back(), "0.001875\t1.875");
    // The target is the only entry left, so no temporary file has stayed beside it.
    EXPECT_EQ(mattest::listDir(dir.path()), std::set<std::string> {"x.txt"});
}

// Both formats must answer false, and no file may appear, when the shared writer is null.
TEST(ChannelExportFailures, WithoutAnInstalledWriterNothingIsWritten)
{
    TempDir dir;
    ZEVODataChannel channel;
    exporttest::fillChannel(channel, "Ch 1");
    ZEVOChannelExportWriter* installed = ZEVOChannelExportWriter::shared();
    // The shared pointer outlives this test. The results are therefore kept in variables and the
    // writer is put back before anything is checked, so later tests find it installed.
    ZEVOChannelExportWriter::setShared(nullptr);
    const bool mat = channel.writeDataToFile(dir / "x.mat");
    const bool text = channel.writeDataToFile(dir / "x.txt");
    ZEVOChannelExportWriter::setShared(installed);
    EXPECT_FALSE(mat);
    EXPECT_FALSE(text);
    EXPECT_TRUE(mattest::listDir(dir.path()).empty());
}
