#pragma once
// A tool window's archive as files in a folder of the test's own: the bytes
// of one encoded object, their XML as plistutil prints it, and the archive
// as an earlier release wrote it (tests/slm/rewrite_archive.py edits:
// "string OLD NEW" or "key OLD NEW").

#include "KeyedArchiver.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "Value.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tsl::test {

class ToolArchiveFiles {
public:
    template <class Object> static tsl::Data archive(const Object* object)
    {
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("tool", object);
        return archiver.encodedData();
    }

    std::string write(const tsl::Data& bytes, const std::string& name) const
    {
        const std::string path = dir_.path() + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    static tsl::Data read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return tsl::Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string xmlOf(const tsl::Data& bytes) const
    {
        const CommandResult r = runCommand("plistutil -i " + shellQuote(write(bytes, "tool.plist")) + " -f xml");
        EXPECT_EQ(r.exitCode, 0);
        return r.output;
    }

    tsl::Data rewritten(const tsl::Data& bytes, const std::vector<std::string>& edits) const
    {
        std::string arguments = shellQuote(write(bytes, "now.plist")) + " " + shellQuote(dir_.path() + "/then.plist");
        for (const std::string& e : edits)
            arguments += " " + shellQuote(e);
        const CommandResult r = runReferenceScript("tests/slm/rewrite_archive.py", arguments);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return read(dir_.path() + "/then.plist");
    }

    // The keys, each after the one before, in the record that holds
    // `record` (the first key of the record is the revision).
    static void expectKeysInOrder(const std::string& xml, const std::string& record,
                                  const std::vector<const char*>& keys)
    {
        const std::size_t at = xml.find("<key>" + record + "</key>");
        ASSERT_NE(at, std::string::npos) << record;
        const std::size_t start = xml.rfind("<dict>", xml.rfind("<key>ZEVOTeSlRevisionKey</key>", at));
        std::size_t last = start;
        for (const char* key : keys) {
            const std::size_t found = xml.find(std::string("<key>") + key + "</key>", start);
            ASSERT_NE(found, std::string::npos) << key;
            EXPECT_GT(found, last) << key << " out of order";
            last = found;
        }
    }

    const std::string& folder() const { return dir_.path(); }

private:
    TempDir dir_;
};

} // namespace tsl::test
