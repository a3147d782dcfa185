// Structure names made from file names: the documented examples and
// replacements, then the rules that keep every result a valid MAT variable
// name whatever the file is called.
#include "ZEVOChannelExport.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace {

bool isValidMatName(const std::string& name)
{
    static const std::regex valid("[A-Za-z][A-Za-z0-9_]{0,62}");
    return std::regex_match(name, valid);
}

} // namespace

TEST(ChannelExportNames, FileNamesBecomeStructureNames)
{
    const struct {
        std::string file, structure;
    } cases[] = {
        {"2nd take", "OV2ndtake"},
        {"left-ch:1", "left_ch_1"},
        {"A&B@C?", "ABC"},
        // "OV" before a first byte up to '@': digits, blanks, punctuation,
        // non-ASCII, the empty name.
        {"", "OV"},
        {" x", "OVx"},
        {"@home", "OVhome"},
        {"#1", "OV_1"},
        {"\xC3\x84rger", "OV_rger"},
        // The documented removals and underscores.
        {"a+b'c;d&e.f@g?h i", "abcdefghi"},
        {"p-q:r/s*t", "p_q_r_s_t"},
        // Anything else outside [A-Za-z0-9_] is one '_' per character, and a
        // name that still does not begin with a letter gets "OV".
        {"Kanal \xC3\x84 \xE2\x80\x93 \xC2\xB5Pa \xF0\x9F\x8E\xA4", "Kanal___Pa_"},
        {"a(b)=c%d\te", "a_b__c_d_e"},
        {"_private", "OV_private"},
        {"[x]", "OV_x_"},
        {"~", "OV_"},
        {"`q", "OV_q"},
        {"Z", "Z"},
        // MATLAB's 63 characters at most.
        {std::string(70, 'x'), std::string(63, 'x')},
        {"9" + std::string(70, 'y'), "OV9" + std::string(60, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = ZEVOChannelExport::getSanitizedMatStructName(c.file);
        EXPECT_EQ(name, c.structure);
        EXPECT_TRUE(isValidMatName(name)) << name;
    }
}

TEST(ChannelExportNames, AnyBytesGiveAValidVariableName)
{
    std::mt19937 generator(20260105);
    std::uniform_int_distribution<int> length(0, 80), byte(0, 255);
    for (int i = 0; i < 2000; ++i) {
        std::string file(static_cast<std::size_t>(length(generator)), '\0');
        for (char& c : file)
            c = static_cast<char>(byte(generator));
        const std::string name = ZEVOChannelExport::getSanitizedMatStructName(file);
        ASSERT_TRUE(isValidMatName(name)) << "from " << testing::PrintToString(file) << ": " << name;
    }
}
