// The message set's tables, conversions, reports and refresh scopes.

#include "ZVORemoteFraming.h"
#include "ZVORemoteMessageSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace std::string_literals;

namespace {

// Looks up a table entry that a test relies on. It returns a reference, so a missing code cannot
// be passed on as null; the exception ends the test and names the code.
const ZVOParameterSpec& parameter(ZVOToolKind kind, std::string_view code)
{
    const ZVOParameterSpec* p = ZVOFindParameter(ZVOToolKindSpecFor(kind), code);
    if (!p)
        throw std::logic_error("no parameter " + std::string(code));
    return *p;
}

} // namespace

// Walks through each tool's table and checks the rules that the lookups and the framing depend on.
// A new parameter has to satisfy them all.
TEST(RemoteMessageSet, TablesAreConsistent)
{
    for (const ZVOToolKindSpec& kind : ZVOToolKindSpecs()) {
        // Compares addresses: the lookup must return the very entry of the table, not an equal
        // copy.
        EXPECT_EQ(&ZVOToolKindSpecFor(kind.kind), &kind);
        std::set<std::string_view> codes;
        for (const ZVOParameterSpec& p : kind.parameters) {
            EXPECT_EQ(p.code.size(), 4u) << p.code;
            // insert() returns false in second when the code is already there. The set is new for
            // each tool, so two tools may share a code, as Octave and Room do with FrBd.
            EXPECT_TRUE(codes.insert(p.code).second) << "twice: " << p.code;
            const bool numberList = p.receipt == ZVOReceipt::NumberList;
            const bool stringList = p.receipt == ZVOReceipt::StringList;
            // The framing knows the list codes by name: the two must agree.
            EXPECT_EQ(numberList, ZVOIsNumberListCode(p.code)) << p.code;
            EXPECT_EQ(stringList, ZVOIsStringListCode(p.code)) << p.code;
            // A list must be a list in both directions. If receipt and report differed, a value
            // sent out could not be taken back in the same form.
            EXPECT_EQ(numberList, p.report == ZVOValueForm::NumberList) << p.code;
            EXPECT_EQ(stringList, p.report == ZVOValueForm::StringList) << p.code;
            if (p.receipt == ZVOReceipt::Clamped) {
                EXPECT_LT(p.low, p.high) << p.code;
            }
        }
        // Tools without a name code are left out of this lookup, since there is nothing to find
        // them by.
        if (!kind.nameCode.empty()) {
            EXPECT_EQ(ZVOToolKindForNameCode(kind.nameCode), &kind);
        }
    }
    // name carries the application's own name in its report and must not be taken for a tool's.
    EXPECT_EQ(ZVOToolKindForNameCode("name"), nullptr);
}

// Runs each text through its parameter's receipt rule. Text that is no number gives zero, and
// nothing is rejected here.
TEST(RemoteMessageSet, ReceivedValuesAreConvertedAndClamped)
{
    using K = ZVOToolKind;
    struct Case {
        ZVOToolKind kind;
        const char* code;
        const char* text;
        ZVOValue stored;
    };
    // ptyp is held between 0 and 1, so 5 gives 1 and -3 gives 0; 99999999999, too large for 32
    // bits, still ends at 1. styp has its fraction cut off, 12.9 to 12, but keeps a negative -2.
    const Case cases[] = {
        {K::SigGen, "ptyp", "5", 1LL},
        {K::SigGen, "ptyp", "-3", 0LL},
        {K::SigGen, "ptyp", "99999999999", 1LL},
        {K::Octave, "AScl", "7", 3LL},
        {K::Octave, "LTyp", "2", 2LL},
        {K::DFFT, "AvTp", "-1", 0LL},
        {K::DFFT, "Xinc", "-4", 0LL},
        {K::DFFT, "Xinc", "abc", 0LL},
        {K::DFFT, "AvNm", "16", 16LL},
        {K::SigGen, "styp", "12.9", 12LL},
        {K::SigGen, "styp", "-2", -2LL},
        {K::SigGen, "enbl", "YES", true},
        {K::SigGen, "enbl", "Yes", false},
        {K::SigGen, "enbl", "1", false},
        {K::SigGen, "slvl", "0.5", 0.5},
        {K::SigGen, "slvl", "0.50000", 0.5},
        {K::DFFT, "MsLn", "x", 0.0},
        {K::Room, "RmPV", "12.3456", 12.3456},
        {K::Room, "IRsc", "4", 2LL},
        {K::AudioDevice, "dunt", "Pa", "Pa"s},
        {K::AudioDevice, "dved", "NO", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVOReceiveValue(parameter(c.kind, c.code), c.text), c.stored) << c.code << " " << c.text;
}

// Each parameter has its own number of decimals, and some have no setter message at all.
TEST(RemoteMessageSet, SettersUseTheirOwnForms)
{
    using K = ZVOToolKind;
    // An octal escape takes at most three digits, so \000 is the separator and the 0.500 after it
    // stays text.
    EXPECT_EQ(ZVOSetterMessage("SigGen", parameter(K::SigGen, "slvl"), 0.5), "SSigGen\0slvl\0000.500\0"s);
    // One decimal for span: -0.26 is rounded to -0.3. The minus sign cannot belong to an octal
    // escape, so a plain \0 is enough here.
    EXPECT_EQ(ZVOSetterMessage("SigGen", parameter(K::SigGen, "span"), -0.26), "SSigGen\0span\0-0.3\0"s);
    EXPECT_EQ(ZVOSetterMessage("SigGen", parameter(K::SigGen, "ptyp"), 5LL),
              "SSigGen\0ptyp\0"
              "5\0"s)
        << "the value given to the setter, not clamped";
    EXPECT_EQ(ZVOSetterMessage("SigGen", parameter(K::SigGen, "enbl"), true), "SSigGen\0enbl\0YES\0"s);
    EXPECT_EQ(ZVOSetterMessage("AudioDevice", parameter(K::AudioDevice, "dpfs"), 48000.0),
              "SAudioDevice\0dpfs\0"
              "48000.00\0"s);
    EXPECT_EQ(ZVOSetterMessage("Room 1", parameter(K::Room, "RmPm"), "T30"s), "SRoom 1\0RmPm\0T30\0"s);
    // No setter message exists for dafs, nor for the list OcLv below; the caller gets nullopt
    // instead of a message to send.
    EXPECT_EQ(ZVOSetterMessage("AudioDevice", parameter(K::AudioDevice, "dafs"), 48000.0), std::nullopt);
    EXPECT_EQ(ZVOSetterMessage("Octave", parameter(K::Octave, "OcLv"), std::vector<double> {1.0}), std::nullopt);
}

// Builds the report and parses it again, because a peer reads it as pairs: one field too few would
// shift every code and value after it.
TEST(RemoteMessageSet, ApplicationReportKeepsItsPairsAligned)
{
    ZVOApplicationReport report;
    report.name = "Tessaline";
    report.running = true;
    // Given out of order: the report has its own.
    report.tools = {{ZVOToolKind::Scope, "Scope 1"}, {ZVOToolKind::DFFT, "DFFT"}, {ZVOToolKind::SigGen, "SigGen"}};
    const std::string bytes = ZVOBuildApplicationReport(report);
    EXPECT_EQ(bytes, "raprp\0name\0Tessaline\0tool\0\0rnng\0YES\0sgnm\0SigGen\0dfnm\0DFFT\0scnm\0Scope 1\0"s);

    // The absent tool is an empty field: the peer still pairs rnng with YES.
    const auto parsed = ZVOParseMessage(bytes.data(), bytes.size());
    // name, tool, rnng and the three tool names make six pairs. The leading raprp is not one of
    // them.
    ASSERT_EQ(parsed.size(), 6u);
    EXPECT_EQ(parsed[1].code, "tool");
    EXPECT_EQ(parsed[1].value, "");
    EXPECT_EQ(parsed[2].code, "rnng");
    EXPECT_EQ(parsed[2].value, "YES");
    EXPECT_EQ(parsed[5].code, "scnm");
    EXPECT_EQ(parsed[5].value, "Scope 1");
}

TEST(RemoteMessageSet, ToolReportFollowsItsTable)
{
    // Stands in for a tool's current values. An empty ZVOValue means that there is none, and the
    // report must then still write the code with an empty field.
    const auto values = [](const ZVOParameterSpec& p) -> ZVOValue {
        const std::string code(p.code);
        if (code == "BdWd")
            return 1LL;
        if (code == "AStp")
            return true;
        if (code == "OvLv")
            return 81.26;
        if (code == "OcLv")
            return std::vector<double> {60.0, 61.5};
        if (code == "FrBd")
            return std::vector<std::string> {"Full Bandwidth", "1 k"};
        // A value is offered on purpose, so that its absence from the report comes from the table
        // and not from a missing value.
        if (code == "ElTm")
            return 12.0;
        return {};
    };
    // The fields follow the table's order, each in its own form: 81.26 becomes 81.3, and the list
    // of 60 and 61.5 becomes its count 2, then 60.000 and 61.500.
    const std::string octave = ZVOBuildToolReport("Octave", ZVOToolKindSpecFor(ZVOToolKind::Octave), values);
    EXPECT_EQ(octave,
              "ROctave\0tprp\0BdWd\0"
              "1\0LTyp\0\0FrWt\0\0TmWt\0\0AScl\0\0AStp\0YES\0RnTm\0\0Pcnt\0\0"
              "OvLv\0"
              "81.3\0OcLv\0"
              "2\0"
              "60.000\0"
              "61.500\0FrBd\0"
              "2\0Full Bandwidth\0"
              "1 k\0"s)
        << "absent values are empty fields; the elapsed time is never reported";

    // Nothing in the Meter's table is reported, so only the head remains.
    EXPECT_EQ(ZVOBuildToolReport("Meter 1", ZVOToolKindSpecFor(ZVOToolKind::Meter), values), "RMeter 1\0tprp\0"s);

    // A report that outgrows a message is cut within it.
    const auto many = [](const ZVOParameterSpec& p) -> ZVOValue {
        // 2000 names of 14 letters, each with its zero byte, come to 30000 bytes, more than one
        // message holds.
        if (p.code == "FrBd")
            return std::vector<std::string>(2000, "Full Bandwidth");
        return {};
    };
    const std::string cut = ZVOBuildToolReport("Room 1", ZVOToolKindSpecFor(ZVOToolKind::Room), many);
    EXPECT_EQ(cut.size(), ZVOMessageCapacity);
    // The cut keeps a zero byte at the end, so the last field is still closed for whoever parses
    // it.
    EXPECT_EQ(cut.back(), '\0');
}

TEST(RemoteMessageSet, RefreshScopes)
{
    using W = ZVORefreshScope::What;
    const std::vector<std::string> names {"AudioDevice", "SigGen", "Room 1"};
    struct Case {
        std::optional<std::string> value;
        W what;
    };
    // ALL is matched in any case but only as the whole word, so alles does not count. Proxy names
    // are compared exactly: siggen is unknown and falls back to the application and the device,
    // like a missing or empty value.
    const Case cases[] = {
        {"ALL", W::Full},
        {"all", W::Full},
        {"aLl", W::Full},
        {std::nullopt, W::ApplicationAndDevice},
        {"", W::ApplicationAndDevice},
        {"SigGen", W::OneProxy},
        {"Room 1", W::OneProxy},
        {"siggen", W::ApplicationAndDevice},
        {"alles", W::ApplicationAndDevice},
    };
    for (const Case& c : cases) {
        const ZVORefreshScope scope = ZVORefreshScopeFor(c.value, names);
        EXPECT_EQ(scope.what, c.what) << c.value.value_or("(none)");
        // proxyName is compared only for this scope. Each such case in the table has a value, so
        // reading it here cannot fail.
        if (c.what == W::OneProxy) {
            EXPECT_EQ(scope.proxyName, *c.value);
        }
    }
}
