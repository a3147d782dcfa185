/*
 * Checks the text form of object specifiers in both directions: parsing into a chain of steps,
 * formatting back, and quoting names. The helpers state whether a text must parse or must fail,
 * and hand back the specifier or the error for closer checks. The tests cover the forms, exact and
 * random round trips, malformed input with its error, and the limits on steps and length.
 */
#include "ScriptSpecifierText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using tsl::ObjectSpecifier;
using tsl::ScriptError;
using tsl::ScriptSpecifierText;

namespace {

// Calling it is a check in itself, so some tests ignore the result. After a failure it returns a
// default specifier and the test goes on.
ObjectSpecifier parsed(const std::string& text)
{
    ScriptError error;
    const auto s = ScriptSpecifierText::parse(text, error);
    EXPECT_TRUE(s) << text << ": " << error.text;
    return s ? *s : ObjectSpecifier();
}

ScriptError parseError(const std::string& text)
{
    ScriptError error;
    EXPECT_FALSE(ScriptSpecifierText::parse(text, error)) << text;
    return error;
}

// Builds n nested steps, so 3 gives a[1].a[1].a[1]. The first step is written in any case, so 0
// gives the same text as 1.
std::string steps(std::size_t n)
{
    std::string text = "a[1]";
    for (std::size_t i = 1; i < n; ++i)
        text += ".a[1]";
    return text;
}

} // namespace

TEST(ScriptSpecifierText, ReadsEachFormIntoTheSpecifierItNames)
{
    const ObjectSpecifier first = parsed("FFTAnalyzers[1]");
    EXPECT_EQ(first.form(), ObjectSpecifier::Form::Index);
    EXPECT_EQ(first.key(), "FFTAnalyzers");
    // Positive numbers drop by one, so 12 becomes 11, while negative ones are kept because they
    // count from the end.
    EXPECT_EQ(first.index(), 0) << "scripts count from 1, specifiers from 0";
    EXPECT_TRUE(first.container()->isApplication());
    EXPECT_EQ(parsed("FFTAnalyzers[-1]").index(), -1) << "the last stays the last";
    EXPECT_EQ(parsed("FFTAnalyzers[12]").index(), 11);

    const ObjectSpecifier named = parsed("FFTAnalyzers[\"FFT Analyzer 2\"]");
    EXPECT_EQ(named.form(), ObjectSpecifier::Form::Name);
    EXPECT_EQ(named.name(), "FFT Analyzer 2");

    const ObjectSpecifier byID = parsed("FFTAnalyzers{id=\"ASDV-123-4\"}");
    EXPECT_EQ(byID.form(), ObjectSpecifier::Form::UniqueID);
    EXPECT_EQ(byID.uniqueID(), "ASDV-123-4");

    // The last step is the object itself and the steps before it form its container, a chain that
    // ends at the application.
    const ObjectSpecifier nested = parsed("devices{id=\"ASE-1-2\"}.inputChannels[2]");
    EXPECT_EQ(nested.key(), "inputChannels");
    EXPECT_EQ(nested.index(), 1);
    ASSERT_NE(nested.container(), nullptr);
    EXPECT_EQ(nested.container()->uniqueID(), "ASE-1-2");
    EXPECT_TRUE(nested.container()->container()->isApplication());

    EXPECT_TRUE(parsed("application").isApplication());
    EXPECT_EQ(parsed("application.devices[2]"), parsed("devices[2]"));
}

TEST(ScriptSpecifierText, WritesWhatItReads)
{
    // Each text is already in the form that formatting produces, so it must come back byte for
    // byte. Control characters are written as escapes, whereas the UTF-8 bytes of accented letters
    // stay as they are.
    const char* canonical[] = {
        "application",
        "FFTAnalyzers[1]",
        "FFTAnalyzers[-2]",
        "FFTAnalyzers[\"FFT Analyzer 2\"]",
        "FFTAnalyzers{id=\"ASDV-123-4\"}",
        "devices[1].inputChannels[2]",
        "devices{id=\"ASE-1-2\"}.inputChannels[\"Mic \\\"A\\\" \\\\ left\"]",
        "a[\"tab\\there\\nnew line\\r\\x01\\x7f\"]",
        "_x9[\"\xc3\xa9t\xc3\xa9\"].y[3]",
    };
    for (const char* text : canonical)
        EXPECT_EQ(ScriptSpecifierText::format(parsed(text)), text);
}

TEST(ScriptSpecifierText, AnyNameSurvivesTheRoundTrip)
{
    // A fixed seed repeats the same names on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Zero and bytes above 127 are left out. Quotes, backslashes and control characters are in
    // range, and a length of 0 also tries the empty name.
    std::uniform_int_distribution<int> byte(1, 127), length(0, 12);
    for (int i = 0; i < 500; ++i) {
        std::string name;
        for (int n = length(random); n > 0; --n)
            name += static_cast<char>(byte(random));
        // Uses the same name as unique ID and as name, so both the brace and the bracket form have
        // to quote it.
        const ObjectSpecifier s = ObjectSpecifier::byName(
            "device", ObjectSpecifier::byUniqueID("application", {}, "devices", name), "inputChannels", name);
        const ObjectSpecifier back = parsed(ScriptSpecifierText::format(s));
        EXPECT_EQ(back.name(), name);
        EXPECT_EQ(back.container()->uniqueID(), name);
        EXPECT_EQ(ScriptSpecifierText::unquoted(ScriptSpecifierText::quoted(name)), name);
    }
}

TEST(ScriptSpecifierText, RefusesMalformedTextWithAReason)
{
    // Spaces and letter case count. An escape for a printable character such as \x41 is refused
    // although \x01 is accepted, and a hex escape needs two digits. The long index does not fit in
    // 64 bits.
    const char* malformed[] = {
        "",
        "[1]",
        "FFTAnalyzers",
        "FFTAnalyzers[",
        "FFTAnalyzers[1",
        "FFTAnalyzers[x]",
        "FFTAnalyzers[1.5]",
        "FFTAnalyzers[+1]",
        "FFTAnalyzers[\"open]",
        "FFTAnalyzers[\"a\"",
        "FFTAnalyzers{name=\"a\"}",
        "FFTAnalyzers{id=a}",
        "FFTAnalyzers[1].",
        "FFTAnalyzers[1]x",
        "FFTAnalyzers[1]..devices[1]",
        "FFTAnalyzers [1]",
        " FFTAnalyzers[1]",
        "1abc[1]",
        "a-b[1]",
        "a[99999999999999999999]",
        "a[\"\\q\"]",
        "a[\"\\x41\"]",
        "a[\"\\x0\"]",
        "a[\"raw\nnewline\"]",
        "application.",
        "Application",
    };
    for (const char* text : malformed) {
        const ScriptError error = parseError(text);
        EXPECT_EQ(error.number, tsl::kScriptErrorInvalidValue) << text;
        EXPECT_NE(error.text.find("Invalid value for object specifier"), std::string::npos) << error.text;
    }
    for (const char* literal : {"", "\"", "\"a", "a\"", "\"a\"b", "\"\\q\""})
        EXPECT_FALSE(ScriptSpecifierText::unquoted(literal)) << literal;
    // Zero is well formed but has its own error. Lowered by one like other indexes, it would
    // become -1 and mean the last element.
    const ScriptError zero = parseError("devices[2].inputChannels[0]");
    EXPECT_EQ(zero.number, tsl::kScriptErrorInvalidIndex);
    EXPECT_NE(zero.text.find("count from 1"), std::string::npos) << zero.text;
}

TEST(ScriptSpecifierText, CapsDepthAndLength)
{
    // The limit itself is still accepted, and one step more is refused.
    parsed(steps(ScriptSpecifierText::kMaxSteps));
    EXPECT_NE(parseError(steps(ScriptSpecifierText::kMaxSteps + 1)).text.find("steps"), std::string::npos);

    // The letter, brackets and quotes take 5 characters, so this text is exactly as long as
    // allowed.
    const std::string longest = "a[\"" + std::string(ScriptSpecifierText::kMaxLength - 5, 'x') + "\"]";
    ASSERT_EQ(longest.size(), ScriptSpecifierText::kMaxLength);
    parsed(longest);
    const ScriptError tooLong = parseError("a[\"" + std::string(ScriptSpecifierText::kMaxLength, 'x') + "\"]");
    EXPECT_NE(tooLong.text.find("longer than"), std::string::npos);
    EXPECT_LT(parseError(std::string(3000, '[')).text.size(), 400u) << "messages quote a bounded part of the input";
}
