// The engine's export files, read back by readers we did not write:
// scipy.io.loadmat and matio for the MAT-file, python-soundfile for the
// audio file; the text report line by line.

#include "RoomTestSupport.h"
#include "TempDir.h"
#include "Version.h"
#include "WithoutRoot.h"
#include "ZEVOChannelExport.h"

#include <gtest/gtest.h>
#include <matio.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

namespace {

constexpr double kRate = 48000.0;

// Sunday, 27 December 2026, 23:05:09.
std::tm fixedTime()
{
    std::tm t {};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. Nothing here
    // normalises the struct, so the weekday is set by hand and has to agree with the date.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 27;
    t.tm_wday = 0;
    t.tm_hour = 23;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

// An empty part between two separators is kept, but a separator at the very end adds none:
// "a\n\nb\n" gives three parts. The line counts in the tests rest on this.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the tests an engine that has already analysed a 60 dB per second decay in octave bands,
// under a fixed clock so that the report's date line can be compared as text.
class ZEVORoomExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.setClock(fixedTime);
        roomtest::analyse(engine_, roomtest::exponentialDecay(1.0, kRate), kRate);
    }

    // "path class shape values" lines of room_reference.py loadmat.
    std::map<std::string, std::vector<std::string>> loadmat(const std::string& path)
    {
        // The path is quoted because some tests use names with spaces, parentheses and a hash
        // sign. Error output is merged into the normal output so that the failure message below
        // can show it.
        const auto run = tsl::test::runReferenceScript("tests/room/room_reference.py",
                                                       "loadmat " + tsl::test::shellQuote(path) + " 2>&1");
        // ASSERT_EQ needs a function that returns void, so a failed run is recorded here and the
        // map is still returned.
        EXPECT_EQ(run.exitCode, 0) << "scipy could not read " << path << ":\n" << run.output;
        // The first field becomes the key and the rest move down by one, so index 0 is the class,
        // 1 the shape and 2 the values, or the field names for a structure.
        std::map<std::string, std::vector<std::string>> out;
        for (const std::string& line : split(run.output, '\n')) {
            auto fields = split(line, '\t');
            if (!fields.empty())
                out[fields[0]] = std::vector<std::string>(fields.begin() + 1, fields.end());
        }
        return out;
    }

    ZEVORoomAnalyzer engine_;
    tsl::test::TempDir dir_ {"tessaline-room"};
};

// Sixteen columns, the band and fifteen parameters; the column numbers used on split rows below
// count along this line, for instance 9 for Ts and 13 for D50. The units stand here, so the cells
// hold bare numbers.
const std::string kHeading = "Frequency Band (Hz)\tT20 (s)\tT20 \xCE\xBE (\xE2\x80\xB0)\tT30 (s)\tT30 \xCE\xBE "
                             "(\xE2\x80\xB0)\tT60 (s)\tT60 \xCE\xBE (\xE2\x80\xB0)\tEDT (s)\tEDT \xCE\xBE "
                             "(\xE2\x80\xB0)\tTs (s)\tC50 (dB)\tC80 (dB)\tCte (dB)\tD50\tD80\tDte";

struct RecordingPresenter : ZEVOChannelExport::FailurePresenter {
    int shown = 0;
    void showExportFailure(const std::string&, const std::string&, const std::string&) override { ++shown; }
};

} // namespace

TEST_F(ZEVORoomExportTest, TextReport)
{
    engine_.setFilterBandwidth(1);
    engine_.computeFilteredIRs();
    engine_.computeRoomParameters();
    const std::string path = dir_ / "report.txt";
    ASSERT_TRUE(engine_.writeDataToFile(path));
    const auto lines = split(readAll(path), '\n');
    ASSERT_EQ(lines.size(), 6u + 1u + 4u + 31u);
    EXPECT_EQ(lines[0],
              "Created by " + tsl::applicationName() + ", version " + tsl::applicationVersion()
                  + ", on Sunday, December 27, 2026 at 11:05:09 PM.");
    EXPECT_EQ(lines[1], "Tool:\tRoom Analyzer");
    EXPECT_EQ(lines[2], "Sample Rate:\t48.000 kHz");
    EXPECT_EQ(lines[3], "Sample Period:\t20.833 \xC2\xB5s");
    EXPECT_EQ(lines[4], "Early Time Cutoff (te):\t30.0 ms");
    EXPECT_EQ(lines[5], "Filter Bandwidth:\tThird Octave");
    EXPECT_EQ(lines[6], kHeading);

    // The full bandwidth of a decay of 60 dB a second: every decay time 1 s,
    // Ts = 1/13.8155 s, D = 1 − exp(−13.8155·t), C = 10·log10(D / (1 − D)).
    const auto full = split(lines[7], '\t');
    ASSERT_EQ(full.size(), 16u);
    EXPECT_EQ(full[0], "Full Bandwidth");
    for (const int column : {1, 3, 5, 7})
        EXPECT_EQ(full[std::size_t(column)], "1.000") << column;
    EXPECT_EQ(full[9], "0.072");
    // At 80 ms D is 1 − exp(−1.105) = 0.669, so C80 is 10·log10(0.669 / 0.331) = 3.1 dB. At the 30
    // ms early limit D is 0.339, which makes Cte −2.9 dB.
    EXPECT_EQ(full[11], "3.1");
    EXPECT_EQ(full[12], "-2.9");
    EXPECT_EQ(full[13], "0.50");
    EXPECT_EQ(full[14], "0.67");
    EXPECT_EQ(full[15], "0.34");
    for (const auto& [row, label] : {std::pair {8, "Low"}, {9, "Mid"}, {10, "High"}}) {
        const auto cells = split(lines[std::size_t(row)], '\t');
        ASSERT_EQ(cells.size(), 16u);
        EXPECT_EQ(cells[0], label);
        EXPECT_EQ(cells[2], "N/A"); // no average of a nonlinearity
    }
    EXPECT_EQ(split(lines[11], '\t')[0], "20 ");
    EXPECT_EQ(split(lines[41], '\t')[0], "20 k");

    // Comma-separated for ".csv" only, with the header sentence quoted.
    ASSERT_TRUE(engine_.writeDataToFile(dir_ / "report.csv"));
    const auto csv = split(readAll(dir_ / "report.csv"), '\n');
    EXPECT_EQ(csv[0].front(), '"');
    EXPECT_EQ(csv[0].back(), '"');
    EXPECT_EQ(csv[1], "Tool:,Room Analyzer");
    EXPECT_EQ(split(csv[7], ',').size(), 16u);
    ASSERT_TRUE(engine_.writeDataToFile(dir_ / "report.CSV"));
    // The extension is compared with its case, so ".CSV" falls back to tabs, as does a name
    // without an extension.
    EXPECT_EQ(split(readAll(dir_ / "report.CSV"), '\n')[1], "Tool:\tRoom Analyzer");
    ASSERT_TRUE(engine_.writeDataToFile(dir_ / "report"));
    EXPECT_EQ(split(readAll(dir_ / "report"), '\n')[1], "Tool:\tRoom Analyzer");
}

TEST_F(ZEVORoomExportTest, TextReportWithTheResponseAndAtAnUnsupportedRate)
{
    engine_.setIncludeRawIRInDataExport(true);
    const auto lines = split(engine_.textReport("\t"), '\n');
    // Seven lines up to the heading, four summary rows and ten octave bands end at index 20; a
    // blank line and a column heading follow, then one line per sample from index 23.
    ASSERT_EQ(lines.size(), 7u + 4u + 10u + 2u + std::size_t(engine_.numberOfIRSamples()));
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], "Time\tImpulse Response");
    EXPECT_EQ(lines[23], "0\t1");
    // One sample on, at 1/48000 s, the amplitude is exp(−6.9078 / 48000) = 0.999856; amplitude
    // falls at half the exponent of the energy.
    EXPECT_EQ(lines[24], "2.08333e-05\t0.999856");

    // 50 kHz: only the full bandwidth; every band row reads N/A.
    ZEVORoomAnalyzer other;
    roomtest::analyse(other, roomtest::exponentialDecay(1.0, 50000), 50000);
    const auto rows = split(other.textReport("\t"), '\n');
    ASSERT_EQ(rows.size(), 7u + 4u + 10u);
    EXPECT_EQ(split(rows[7], '\t')[5], "1.000");
    for (std::size_t row = 8; row < rows.size(); ++row) {
        const auto cells = split(rows[row], '\t');
        ASSERT_EQ(cells.size(), 16u);
        for (std::size_t i = 1; i < cells.size(); ++i)
            EXPECT_EQ(cells[i], "N/A") << rows[row];
    }
}

TEST_F(ZEVORoomExportTest, MatFileAsScipyAndMatioReadIt)
{
    engine_.setIncludeRawIRInDataExport(true);
    const std::string path = dir_ / "room 1.mat";
    ASSERT_TRUE(engine_.writeDataToFile(path));

    auto m = loadmat(path);
    ASSERT_TRUE(m.count("room1")) << "scipy read no structure room1";
    EXPECT_EQ(m["room1"][2], "Parameters,RoomParameters,IRData");
    EXPECT_EQ(m["room1.Parameters.Tool"][2], "Room Analyzer");
    EXPECT_EQ(m["room1.Parameters.SampleRate"], (std::vector<std::string> {"float64", "1x1", "48000.0"}));
    EXPECT_EQ(m["room1.Parameters.EarlyTimeCutoff"][0], "float32");
    EXPECT_EQ(m["room1.Parameters.FilterBandwidth"][2], "Octave");
    EXPECT_EQ(m["room1.RoomParameters"][2],
              "FullBandwidth,LowFrequency,MidFrequency,HighFrequency,CenterFrequency,T20,T20 \xCE\xBE,T30,T30 "
              "\xCE\xBE,T60,T60 \xCE\xBE,EDT,EDT \xCE\xBE,Ts,C50,C80,Cte,D50,D80,Dte");
    EXPECT_EQ(m["room1.RoomParameters.FullBandwidth"][2], m["room1.RoomParameters.LowFrequency"][2]);
    const auto centre = m["room1.RoomParameters.CenterFrequency"];
    ASSERT_EQ(centre.size(), 3u);
    EXPECT_EQ(centre[0], "float32");
    EXPECT_EQ(centre[1], "1x10");
    // The file holds single precision, and 31.3f widened to double is not 31.3, so the expected
    // value goes through float as well.
    EXPECT_EQ(std::stod(split(centre[2], ',')[0]), double(31.3f));
    EXPECT_EQ(std::stod(split(centre[2], ',')[9]), 16000.0);
    EXPECT_EQ(m["room1.RoomParameters.T30"][1], "1x10");
    EXPECT_EQ(m["room1.IRData.ImpulseResponse"][1], "1x" + std::to_string(engine_.numberOfIRSamples()));
    const double fullT30 = std::stod(m["room1.RoomParameters.FullBandwidth.T30"][2]);
    EXPECT_DOUBLE_EQ(fullT30, double(engine_.roomCalculationForKey("Full Bandwidth")->T30()));

    // matio walks the same nesting.
    mat_t* file = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
    ASSERT_NE(file, nullptr);
    matvar_t* top = Mat_VarRead(file, "room1");
    ASSERT_NE(top, nullptr);
    matvar_t* results = Mat_VarGetStructFieldByName(top, "RoomParameters", 0);
    ASSERT_NE(results, nullptr);
    matvar_t* band = Mat_VarGetStructFieldByName(results, "CenterFrequency", 0);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->data_type, MAT_T_SINGLE);
    EXPECT_EQ(static_cast<const float*>(band->data)[0], 31.3f);
    matvar_t* full = Mat_VarGetStructFieldByName(results, "FullBandwidth", 0);
    ASSERT_NE(full, nullptr);
    matvar_t* d50 = Mat_VarGetStructFieldByName(full, "D50", 0);
    ASSERT_NE(d50, nullptr);
    EXPECT_EQ(d50->data_type, MAT_T_DOUBLE);
    EXPECT_DOUBLE_EQ(*static_cast<const double*>(d50->data),
                     double(engine_.roomCalculationForKey("Full Bandwidth")->D50()));
    // The field lookups return pointers into the variable they search, so freeing the top one
    // releases them too; freeing a field as well would release it twice.
    Mat_VarFree(top);
    Mat_Close(file);
}

TEST_F(ZEVORoomExportTest, MatStructureNamesFromAwkwardFileNames)
{
    // In these names spaces and dots are dropped, other characters that a name cannot hold become
    // underscores, and VX goes in front when the result does not begin with a letter: "(a)#b"
    // turns into "_a__b" and then "VX_a__b". The two bytes of "é" give a single underscore.
    const std::pair<const char*, const char*> names[] = {
        {"1st room", "VX1stroom"}, {"a-b:c.d", "a_b_cd"}, {"(a)#b", "VX_a__b"}, {"\xC3\xA9", "VX_"}};
    for (const auto& [file, structure] : names) {
        const std::string path = dir_ / (std::string(file) + ".mat");
        ASSERT_TRUE(engine_.writeDataToMatFile(path)) << file;
        const auto m = loadmat(path);
        EXPECT_TRUE(m.count(structure)) << file << " should hold " << structure;
    }
    // MATLAB names end at 63 characters, so 70 are cut. The next call leaves the prefix out and
    // gets the default OV, where the engine's own export uses VX.
    EXPECT_EQ(ZEVOChannelExport::getSanitizedMatStructName(std::string(70, 'x'), "VX").size(), 63u);
    EXPECT_EQ(ZEVOChannelExport::getSanitizedMatStructName("1st room"), "OV1stroom");
}

TEST_F(ZEVORoomExportTest, AudioFileAtFullScale)
{
    const std::string path = dir_ / "response.wav";
    ASSERT_TRUE(engine_.writeDataToFile(path));
    const auto run =
        tsl::test::runReferenceScript("tests/room/room_reference.py", "readaudio " + tsl::test::shellQuote(path));
    ASSERT_EQ(run.exitCode, 0);
    const auto lines = split(run.output, '\n');
    const auto info = split(lines[0], ' ');
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(info[0], "48000");
    EXPECT_EQ(info[1], "1");
    EXPECT_EQ(info[2], "PCM_24");
    EXPECT_EQ(info[3], std::to_string(engine_.numberOfIRSamples()));
    // A 24-bit sample moves in steps of 1/8388608, and the largest positive one lies a step below
    // 1, so full scale cannot read back as exactly 1.
    EXPECT_NEAR(std::stod(info[4]), 1.0, 2.0 / 8388608.0);
    const auto response = engine_.normalizedIRDataForKey("Full Bandwidth");
    for (std::size_t i = 0; i < 2000; i += 97)
        EXPECT_NEAR(std::stod(lines[i + 1]), response[i], 1.0 / 8388608.0) << i;
}

TEST_F(ZEVORoomExportTest, AnUnwritableTargetAnswersNoAndKeepsTheOldFile)
{
    for (const char* name : {"old.txt", "old.csv", "old.mat", "old.wav"})
        std::ofstream(dir_ / name) << "earlier contents";
    ::chmod(dir_.path().c_str(), 0555);
    RecordingPresenter presenter;
    ZEVOChannelExport::setFailurePresenter(&presenter);
    ZEVORoomAnalyzer& engine = engine_;
    const std::string dir = dir_.path();
    EXPECT_TRUE(tsl::test::runWithoutRoot([&] {
        bool allRefused = true;
        // The export call stands to the left of && so that it runs for each name even after one
        // was wrongly accepted; with six names the presenter must count six.
        for (const char* name : {"old.txt", "old.csv", "old.mat", "old.wav", "new.txt", "new.wav"})
            allRefused = !engine.writeDataToFile(dir + "/" + name) && allRefused;
        // Every format's failure is shown, the audio files' too.
        return allRefused && presenter.shown == 6;
    }));
    // The presenter is a local, so it is taken out before the test ends. The write permission
    // comes back so that the directory's files can be deleted.
    ZEVOChannelExport::setFailurePresenter(nullptr);
    ::chmod(dir_.path().c_str(), 0755);
    for (const char* name : {"old.txt", "old.csv", "old.mat", "old.wav"})
        EXPECT_EQ(readAll(dir_ / name), "earlier contents") << name;
    EXPECT_FALSE(std::ifstream(dir_ / "new.txt").good());
}

TEST_F(ZEVORoomExportTest, HtmlParameterTable)
{
    // With the early limit at 80 ms the Cte and Dte columns take the names C80 and D80, so those
    // headings appear twice and Cte is absent. The limit does not touch the filtered bands, so the
    // parameters alone are computed again.
    engine_.setTeCutoff(0.08f);
    engine_.computeRoomParameters();
    const std::string white = engine_.getHTMLParameterDataStringForColorScheme("White");
    const std::string dark = engine_.getHTMLParameterDataStringForColorScheme("Dark");
    EXPECT_EQ(white.rfind("<html>\t\t\t\t\t\t<head>\t\t\t\t\t\t\t<title></title>", 0), 0u);
    EXPECT_NE(white.find("\t\t\t\t\t\t\t\t\tcolor: rgb(28, 63, 148);"), std::string::npos);
    EXPECT_NE(dark.find("\t\t\t\t\t\t\t\t\tcolor: white;"), std::string::npos);
    EXPECT_NE(dark.find("/*margin: 10px;*/"), std::string::npos);
    const auto count = [](const std::string& text, const std::string& piece) {
        std::size_t n = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(white, "<th>C80<br>(dB)</th>"), 2u);
    EXPECT_EQ(count(white, "<th>D80</th>"), 2u);
    EXPECT_EQ(count(white, "<th>Cte"), 0u);
    EXPECT_NE(white.find("<tr><td>31.5 </td>"), std::string::npos);
    EXPECT_NE(white.find("<tr class='shaded'><td>63 </td>"), std::string::npos);
    EXPECT_NE(white.find("<tr class='shaded'><td>Low</td>"), std::string::npos);
    // Shaded rows match too, since the tag is left open: one heading row, four summary rows and
    // ten octave bands.
    EXPECT_EQ(count(white, "<tr"), 1u + 4u + 10u);
    EXPECT_TRUE(white.ends_with("</tbody>\t\t\t\t\t\t\t</table>\t\t\t\t\t\t</body>\t\t\t\t\t</html>"));
}
