// The room analyzer driven by tessaline-script on a private bus: a stereo
// decay read from a file, its T30 against the decay it was made with, the
// band lists, the export read back by scipy, a grab into a folder with a
// colon in its name, a project saved and opened again, and the refusals of
// its properties.
#include "ScriptedApplication.h"

#include "ShellCommand.h"

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

// Adds to the scripted application what both tests need: a decay file with a known reverberation
// time, a parser for the lists a script prints, and the name by which scripts reach the analyzer
// under test.
class RoomAnalyzerScripting : public ScriptedApplication {
protected:
    // A 20 s stereo decay of T60 1.2 s at 48 kHz.
    std::string makeDecay() const
    {
        const std::string file = path("decay.wav");
        // The path is quoted because the arguments travel as one command line. The numbers after
        // it are the T60 in seconds, the length in seconds and the sample rate.
        const tsl::test::CommandResult made = tsl::test::runReferenceScript(
            "tests/room/room_reference.py", "noisydecay " + tsl::test::shellQuote(file) + " 1.2 20 48000");
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. A failed
        // script is therefore reported here, and the test goes on with the path.
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return file;
    }
    // Splits at commas and drops everything up to an opening brace. "{1.5, 2, 3}" gives "{1.5", "
    // 2" and " 3}"; stod skips the leading blank and stops at the closing brace, leaving 1.5, 2
    // and 3. An item without a number, as in "{}", makes stod throw, so pass only lists that hold
    // values.
    static std::vector<double> list(const std::string& text)
    {
        std::vector<double> values;
        std::string item;
        std::istringstream in(text);
        while (std::getline(in, item, ','))
            values.push_back(std::stod(item.find('{') != std::string::npos ? item.substr(item.find('{') + 1) : item));
        return values;
    }
    static const char* const kTool;
};

// Script indices start at 1, so this is the first analyzer a test makes.
const char* const RoomAnalyzerScripting::kTool = "roomAnalyzers[1]";

} // namespace

// Follows one analyzer through its working life. The settings made on the way are the ones looked
// for after the project is opened again, so changing a step in the middle can alter what the last
// lines must expect.
TEST_F(RoomAnalyzerScripting, ReadsADecayFromAFileExportsGrabsAndComesBackWithItsProject)
{
    const std::string decay = makeDecay();
    ok({"make", "roomAnalyzers"});
    ok({"set", kTool, "currentIRSource", QString::fromStdString(decay)});
    EXPECT_EQ(ok({"get", kTool, "hasIRSource"}), "true\n");
    EXPECT_EQ(ok({"get", kTool, "audioFileChannelCount"}), "2\n");
    EXPECT_EQ(ok({"get", kTool, "audioFileChannel"}), "1\n");
    // Channel 1 is what a new source starts with. Choosing 2 lets the check after reopening tell a
    // restored setting from a default.
    ok({"set", kTool, "audioFileChannel", "2"});
    EXPECT_EQ(ok({"get", kTool, "audioFileChannel"}), "2\n");

    // Fifteen parameters for the shown band, with T30 third. The tolerance of 0.036 is 3 % of the
    // 1.2 s the decay was made with, so 1.164 to 1.236 passes.
    const std::vector<double> values = list(ok({"get", kTool, "parameterValues"}));
    ASSERT_EQ(values.size(), 15u);
    EXPECT_NEAR(values[2], 1.2, 0.036) << "T30";

    // Bandwidth comes first: it sets how many bands there are, and the list then holds one T30 for
    // each of the 32.
    ok({"set", kTool, "octaveBandwidth", "OBTh"});
    ok({"set", kTool, "parameterAS", "T30"});
    EXPECT_EQ(list(ok({"get", kTool, "frequencyBandParameterValues"})).size(), 32u);
    // The two band properties are kept apart: choosing a third-octave band leaves the octave band
    // at OFBw.
    ok({"set", kTool, "thirdOctaveFrequencyBand", "O1k2"});
    EXPECT_EQ(ok({"get", kTool, "thirdOctaveFrequencyBand"}), "O1k2\n");
    EXPECT_EQ(ok({"get", kTool, "octaveFrequencyBand"}), "OFBw\n");

    // The test does not create this folder itself. The export is then read back by a separate
    // program, not by the application that wrote it.
    const std::string folder = path("x");
    EXPECT_EQ(ok({"export", kTool, "ToDirectory", QString::fromStdString(folder)}), "true\n");
    const tsl::test::CommandResult mat = tsl::test::runReferenceScript(
        "tests/room/room_reference.py", "loadmat " + tsl::test::shellQuote(folder + "/RoomAnalyzer.mat"));
    EXPECT_EQ(mat.exitCode, 0) << mat.output;
    EXPECT_NE(mat.output.find("struct"), std::string::npos) << mat.output;

    // Only the file's own name is changed: "room:1.tiff" is written as "room-1.tif", while the
    // colon in the folder's name stays. The folder must exist under exactly that name for the
    // check to find the file.
    std::filesystem::create_directories(path("a:b"));
    EXPECT_EQ(ok({"grab", kTool, "ToDirectory", QString::fromStdString(path("a:b/room:1.tiff"))}), "true\n");
    EXPECT_TRUE(std::filesystem::exists(path("a:b/room-1.tif")));

    const std::string project = path("room.teslproj");
    EXPECT_EQ(ok({"save project as", QString::fromStdString(project)}), "true\n");
    ok({"close project"});
    // With no analyzer left, the values read after opening can only come from the project file.
    EXPECT_EQ(ok({"count", "roomAnalyzers"}), "0\n");
    EXPECT_EQ(ok({"open project", QString::fromStdString(project)}), "true\n");
    EXPECT_EQ(ok({"get", kTool, "audioFileChannel"}), "2\n");
    EXPECT_EQ(ok({"get", kTool, "octaveBandwidth"}), "OBTh\n");
    EXPECT_EQ(ok({"get", kTool, "currentIRSource"}), decay + "\n");
}

// Sends requests that must fail, first to an analyzer without a source, then to one with a stereo
// file, because the same property is refused for different reasons in the two situations.
TEST_F(RoomAnalyzerScripting, RefusesWhatItCannotDoWithItsOwnMessage)
{
    ok({"make", "roomAnalyzers"});
    // One request and the text its answer must contain. The message is searched for within the
    // answer, so a row may give only its beginning. The value is ignored for "get".
    struct Refusal {
        const char* verb;
        const char* property;
        const char* value;
        const char* message;
    };
    // Before any source.
    const Refusal withoutSource[] = {
        {"set", "currentIRSource", "/no/such/file.wav", "The specified audio file does not exist."},
        {"set", "currentIRSource", "3", "The room analyzer tool could not set the current IR source."},
        {"set", "audioFileChannel", "2",
         "The audio file channel cannot be set. First, set the IR source property to a valid audio file path."},
        {"get", "parameterValues", "",
         "The room analyzer tool failed to get the current parameter values. Make sure the has IR source property "
         "is true."},
        {"get", "frequencyBandParameterValues", "",
         "The room analyzer tool failed to get the frequency band parameter values. Make sure the has IR source "
         "property is true."},
        {"get", "cursor1Value", "", "The room analyzer tool failed to return a cursor value."},
        {"set", "thirdOctaveFrequencyBand", "O1k2",
         "The tool is currently configured with whole octave bandwidth. Use the 'octave band' property instead."},
        {"set", "octaveFrequencyBand", "O1k2", "Invalid value for octave band."},
        {"set", "curve", "Rl20", "Invalid value for curve."},
        {"set", "regressionLineAS", "SqIR", "Invalid value for regression line."},
        {"set", "verticalScale", "0.1002", "Invalid value for vertical scale."},
        {"set", "verticalScale", "0.11", "Invalid value for vertical scale."},
        {"set", "octaveBandwidth", "SqIR", "Invalid value for filter bandwidth."},
        {"set", "parameterAS", "T99",
         "The room analyzer tool failed to set the current parameter. Make sure the parameter property is set with "
         "a value from the available parameters property."},
    };
    // Wrapping "get" in a std::string compares the text; two char pointers would compare
    // addresses. A refusal needs all three signs: a failing exit status, error -1708 and the
    // tool's own message.
    const auto expectRefusal = [](const Refusal& r) {
        const ScriptAnswer a = r.verb == std::string("get") ? script({"get", kTool, r.property})
                                                            : script({"set", kTool, r.property, r.value});
        EXPECT_NE(a.status, 0) << r.property << " " << r.value;
        EXPECT_EQ(a.error, -1708) << r.property << ": " << a.out;
        EXPECT_NE(a.out.find(r.message), std::string::npos) << r.property << ": " << a.out;
    };
    for (const Refusal& r : withoutSource)
        expectRefusal(r);
    // The refused sources above, a missing file and a bare number, must not have left anything
    // behind.
    EXPECT_EQ(ok({"get", kTool, "hasIRSource"}), "false\n");
    EXPECT_EQ(ok({"get", kTool, "audioFileChannelCount"}), "0\n");
    // A value close enough to an allowed scale is taken and moved onto it: 0.10005 reads back as
    // 0.1, while 0.1002 was refused above.
    ok({"set", kTool, "verticalScale", "0.10005"});
    EXPECT_NEAR(std::stod(ok({"get", kTool, "verticalScale"})), 0.1, 1e-6);

    // With a stereo file and third octaves.
    ok({"set", kTool, "currentIRSource", QString::fromStdString(makeDecay())});
    // This turns the band refusals round: under whole octaves the third-octave property was
    // refused, now the octave property is.
    ok({"set", kTool, "octaveBandwidth", "OBTh"});
    // The file has two channels, so 3 and 0 are the nearest numbers outside the valid range on
    // either side.
    const Refusal withFile[] = {
        {"set", "audioFileChannel", "3",
         "The channel number was invalid. Please set the channel to a number from 1 to the audio file channel count "
         "property value."},
        {"set", "audioFileChannel", "0", "The channel number was invalid."},
        {"set", "octaveFrequencyBand", "O 1k",
         "The tool is currently configured with third-octave bandwidth. Use the 'third octave band' property "
         "instead."},
        {"set", "thirdOctaveFrequencyBand", "O 32", "Invalid value for third octave band."},
    };
    for (const Refusal& r : withFile)
        expectRefusal(r);
    EXPECT_EQ(ok({"get", kTool, "audioFileChannel"}), "1\n") << "a refused channel changes nothing";
}
