// The octave-band channel's export read back by matio and scipy.io.loadmat:
// "Parameters" then "Data", the broadband levels as double 1 × 1, the band
// table as single 1 × N, and the text file's band rows line by line.

#include "ChannelExportTestSupport.h"
#include "TempDir.h"
#include "TestSignals.h"

#include "ZEVOOctaveDataChannel.h"

#include <gtest/gtest.h>

#include <fstream>

using exporttest::MatContent;
using tsl::test::TempDir;

namespace {

// Feeds the channel a 1000 Hz tone, so the band the tests look at has a signal in it. The
// bandwidth is chosen before the filters are configured, and the samples come after reset, so the
// levels read later belong to this tone.
void setUp(ZEVOOctaveDataChannel& c)
{
    c.setChannelUnitLabel("Pa");
    c.setChannelSensitivity(1.0);
    c.setDataBufferLength(4096);
    c.setChannelSampleRate(48000.0);
    c.setValidSampleRateSelection(2);
    c.setLabel("Mic");
    c.setDeviceName("Loopback");
    c.setBandwidth(ZEVOOctaveDataChannel::ThirdOctave);
    c.configureBandPassFilters();
    c.reset();
    const auto x = tsl::test::sine(1000.0, 48000.0, 0.5, 48000);
    // Steps by the 4096 samples given to setDataBufferLength and shortens the last block: 48000
    // samples make 11 full blocks (45056 samples) and one of 2944.
    for (size_t at = 0; at < x.size(); at += 4096)
        c.addData(x.data() + at, static_cast<int>(std::min<size_t>(4096, x.size() - at)), 1);
}

TEST(OctaveChannelExport, MatFileReadsBackWithMatioAndScipy)
{
    TempDir dir;
    ZEVOOctaveDataChannel c;
    setUp(c);
    const std::string path = dir / "bands.mat";
    ASSERT_TRUE(c.writeDataToFile(path));
    const MatContent readers[] = {exporttest::readWithMatio(path), exporttest::readWithScipy(path)};
    for (const MatContent& m : readers) {
        ASSERT_TRUE(m.error.empty()) << m.error;
        const exporttest::MatArray* top = m.array("bands");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->payload, "Parameters,Data");
        EXPECT_EQ(m.array("bands.Parameters.FilterBandwidth")->payload, "Third Octave");
        for (const char* name : {"OverallLevel", "OverallMaxLevel", "OverallPeakLevel", "OverallEquivalentLevel"}) {
            const exporttest::MatArray* a = m.array(std::string("bands.Data.") + name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->cls, "double") << name;
            EXPECT_EQ(a->dims, "1x1") << name;
        }
        // With the third-octave bandwidth chosen in setUp, N is 31 for each of these columns.
        for (const char* name : {"CenterFrequency", "Level", "MaxLevel", "PeakLevel", "EquivalentLevel"}) {
            const exporttest::MatArray* a = m.array(std::string("bands.Data.") + name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->cls, "single") << name;
            EXPECT_EQ(a->dims, "1x31") << name;
        }
        const std::vector<double> centres = m.numbers("bands.Data.CenterFrequency");
        const std::vector<double> leq = m.numbers("bands.Data.EquivalentLevel");
        ASSERT_EQ(leq.size(), 31u);
        EXPECT_EQ(centres[17], 1000.0);
        // The table is stored in single precision and read into doubles. Narrowing back loses
        // nothing, so an exact comparison with the channel's own value holds; the double level
        // below needs no cast.
        EXPECT_EQ(static_cast<float>(leq[17]), c.equivalentSoundLevelAtIndex(17));
        EXPECT_EQ(m.numbers("bands.Data.OverallEquivalentLevel")[0], c.equivalentSoundLevel());
    }
}

TEST(OctaveChannelExport, TextFileHasOneRowPerBand)
{
    TempDir dir;
    ZEVOOctaveDataChannel c;
    setUp(c);
    const std::string path = dir / "bands.txt";
    ASSERT_TRUE(c.writeDataToFile(path));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Finds the title row by its text, so the test does not depend on how many parameter lines
    // stand above it. The blank lines and band rows are then addressed relative to it.
    const auto titles = std::find(lines.begin(), lines.end(),
                                  "'Center Frequency'\t'Level'\t'Max Level'\t'Peak Level'\t'Equivalent Level':");
    ASSERT_NE(titles, lines.end());
    EXPECT_TRUE((titles - 1)->empty());
    EXPECT_TRUE((titles - 2)->empty());
    // The title row plus 31 bands, with nothing after them. It is an ASSERT because the loop below
    // reads as far as titles + 31.
    ASSERT_EQ(lines.end() - titles, 32);
    for (uint32_t b = 0; b < 31; ++b) {
        char row[160];
        // The centre frequency has one decimal and the levels three, so 1000 Hz must appear as
        // "1000.0".
        std::snprintf(row, sizeof row, "%1.1f\t%1.3f\t%1.3f\t%1.3f\t%1.3f", c.centreFrequencies()[b],
                      c.soundLevelAtIndex(b), c.soundLevelMaxAtIndex(b), c.soundLevelPeakAtIndex(b),
                      c.equivalentSoundLevelAtIndex(b));
        EXPECT_EQ(*(titles + 1 + b), row) << "band " << b;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Filter Bandwidth:\tThird Octave"), lines.end());
    // rfind with position 0 can match only at the start of the line, which makes this a prefix
    // test. The level after the tab is not compared.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("Overall Equivalent Level:\t", 0) == 0; }),
              lines.end());
}

} // namespace
