// Which part of an export's or a grab's "ToDirectory" is an extension: only
// a file type, so that folder names keep their dots.
#include "ZEVOScriptTargetPath.h"

#include "ScriptCommand.h"

#include <gtest/gtest.h>

// Both functions must cut at the same place: where a row expects no extension, the base is the
// whole path unchanged.
TEST(ZEVOScriptTargetPath, OnlyAFileTypeIsTakenAsTheExtension)
{
    struct Case {
        const char* given;
        const char* extension;
        const char* base;
    };
    // Letter case survives ("TIFF"), and a digit is allowed inside ("m4a"), yet "0", "19", "2b"
    // and the five-letter "final" stay part of the name. A trailing slash is dropped first, so
    // "/tmp/run.mat/" gives "mat" and "/tmp/run".
    const Case cases[] = {
        {"/tmp/run.mat", "mat", "/tmp/run"},
        {"/tmp/shot.TIFF", "TIFF", "/tmp/shot"},
        {"/tmp/shot.ps", "ps", "/tmp/shot"},
        {"/tmp/a:b.txt", "txt", "/tmp/a:b"},
        {"/tmp/x/run_1.0", "", "/tmp/x/run_1.0"},
        {"/tmp/x/take.final", "", "/tmp/x/take.final"},
        {"/tmp/x/2024.12.19", "", "/tmp/x/2024.12.19"},
        {"/tmp/x/v1.2b", "", "/tmp/x/v1.2b"},
        {"/tmp/x/run.", "", "/tmp/x/run."},
        {"/tmp/x/.hidden", "", "/tmp/x/.hidden"},
        {"/tmp/x.dir/run", "", "/tmp/x.dir/run"},
        {"/tmp/run.mat/", "mat", "/tmp/run"},
        {"/tmp/run.m4a", "m4a", "/tmp/run"},
        {"/", "", "/"},
    };
    for (const Case& c : cases) {
        // Names the failing path, since EXPECT_EQ carries on with the remaining rows.
        SCOPED_TRACE(c.given);
        EXPECT_EQ(ZEVOScriptTargetPath::extension(c.given), c.extension);
        EXPECT_EQ(ZEVOScriptTargetPath::withoutExtension(c.given), c.base);
    }
}

TEST(ZEVOScriptTargetPath, TheFormatOrATextExtensionChoosesTextFiles)
{
    tsl::ScriptCommand none("export");
    // Unlike extension(), the result is in lower case.
    EXPECT_EQ(ZEVOScriptTargetPath::exportExtension(none, "/tmp/a.TXT"), "txt");
    EXPECT_EQ(ZEVOScriptTargetPath::exportExtension(none, "/tmp/a.mat"), "mat");
    // The whole extension must match: "txt0" merely starts with "txt", so the default "mat"
    // applies.
    EXPECT_EQ(ZEVOScriptTargetPath::exportExtension(none, "/tmp/run_1.txt0"), "mat");

    tsl::ScriptCommand text("export");
    text.setArgument("Format", tsl::ScriptParameter(tsl::Value("ATxF")));
    // A text Format outranks the ".mat" in the path.
    EXPECT_EQ(ZEVOScriptTargetPath::exportExtension(text, "/tmp/a.mat"), "txt");
    // Format can also be an integer, and this one overrides ".txt" in the other direction.
    tsl::ScriptCommand other("export");
    other.setArgument("Format", tsl::ScriptParameter(tsl::Value(static_cast<long long>(0x4D415446))));
    EXPECT_EQ(ZEVOScriptTargetPath::exportExtension(other, "/tmp/a.txt"), "mat");
}
