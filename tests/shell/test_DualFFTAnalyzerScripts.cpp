// The dual FFT analyzer driven only by tessaline-script through the real
// application: the loopback plays a band-pass FIR after a delay, the
// analyzer excites it on output 1 with its own signal, stops itself after
// its linear averages, and the exported transfer function is checked by
// scipy; a sine generator's tone on the same output is measured at its line.
// Then each excitation setter's refusals.

#include "DualFFTScriptedApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kLength = 8192;

using DualFFTAnalyzerScripts = DualFFTScriptedApplication;

} // namespace

TEST_F(DualFFTAnalyzerScripts, EachExcitationMeasuresTheLoopbacksFIR)
{
    struct Case {
        const char* excitation;
        const char* window;
        bool everyBin;
        double magnitude_dB, phase_deg, coherence;
    };
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "dualFFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    const int buffer = std::atoi(script({"get", "devices[1]", "bufferSize"}).out.c_str());
    ASSERT_GT(buffer, 0);
    set("excitationChannel", "1");
    set("fftLength", QString::number(kLength));
    ASSERT_EQ(get("fftLength"), std::to_string(kLength) + "\n");
    set("excitationPresends", "2");
    set("averagingType", "AvgL");
    set("numberOfAverages", "8");
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    // What output 1 plays is heard one I/O cycle later, after the delay.
    const int delay = kDelay + buffer;
    int run = 0;
    // Periodic excitations only: the MLS, one sample shorter than the block,
    // needs the I/O cycle taken off by the reference delay, which scripts
    // do not reach (the window's loopback test measures it so).
    for (const Case& c : {Case {"LogS", "UnWn", true, 0.1, 1.0, 0.999}, Case {"PnkP", "UnWn", true, 0.1, 1.0, 0.999}}) {
        SCOPED_TRACE(c.excitation);
        set("excitation", c.excitation);
        ASSERT_EQ(get("excitation"), std::string(c.excitation) + "\n");
        set("dataWindow", c.window);
        // The tool stops itself once its 8 averages are in.
        ASSERT_NO_FATAL_FAILURE(measureUntilStopped());
        const std::string mat = exportMat(QStringLiteral("dualFFTAnalyzers[1]"), "run" + std::to_string(++run));
        ASSERT_FALSE(mat.empty());
        tsl::test::expectWithin(tsl::test::checkTransfer(mat, delay, "mat"),
                                {c.everyBin, c.magnitude_dB, c.phase_deg, c.coherence, (delay + 31) % kLength});
    }
}

TEST_F(DualFFTAnalyzerScripts, ExcitationSettersRefuseWhatTheyCannotTake)
{
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    set("excitation", "PnkP");
    EXPECT_EQ(get("excitation"), "PnkP\n");
    EXPECT_EQ(refusal("excitation", "AvgL"), "error -1708: Invalid value for excitation signal.\n");
    EXPECT_EQ(get("excitation"), "PnkP\n");

    // Items "None", then the outputs by number.
    set("excitationChannel", "2");
    EXPECT_NE(get("excitationChannel").find("outputChannels"), std::string::npos) << get("excitationChannel");
    const int outputs = std::atoi(script({"count", "devices[1]", "outputChannels"}).out.c_str());
    ASSERT_GE(outputs, 2);
    for (const QString& beyond : {QString::number(outputs + 1), QStringLiteral("-1")})
        EXPECT_EQ(refusal("excitationChannel", beyond),
                  "error -1708: Invalid value for excitation channel (index exceeds the number of available "
                  "channels).\n")
            << beyond.toStdString();
    EXPECT_EQ(refusal("excitationChannel", "output"), "error -1708: Invalid value for excitation channel.\n");
    // An input channel is no output: ignored without an error.
    set("excitationChannel", "devices[1].inputChannels[1]");
    EXPECT_NE(get("excitationChannel").find("outputChannels"), std::string::npos);
    set("excitationChannel", "0");
    EXPECT_EQ(get("excitationChannel"), "0\n");

    set("excitationLevel", "-20");
    EXPECT_EQ(get("excitationLevel"), "-20\n");
    set("excitationPresends", "3");
    EXPECT_EQ(get("excitationPresends"), "3\n");
    EXPECT_EQ(refusal("averagingType", "Dwn2"), "error -1708: Invalid value for averaging type.\n");
    EXPECT_EQ(refusal("decimation", "AvgL"), "error -1708: Invalid value for decimation factor.\n");
    EXPECT_EQ(refusal("functionType", "Dwn2"), "error -1708: Invalid value for function type.\n");
    set("functionType", "ETC1");
    EXPECT_EQ(get("functionType"), "SIR1\n");

    // The pre-emphasis: none chosen, then a capture of another span.
    set("excitationCorrectionChannel", "0");
    EXPECT_EQ(get("excitationCorrectionChannel"), "0\n");
    EXPECT_EQ(refusal("excitationCorrectionChannel", "1"),
              "error -1708: Invalid value for correction measurement (index exceeds limits).\n");
    EXPECT_EQ(refusal("excitationCorrectionChannel", "loud"),
              "error -1708: Invalid value for correction measurement.\n");
    ASSERT_EQ(script({"capture", "{dualFFTAnalyzers[1], devices[1]}"}).status, 0);
    ASSERT_EQ(script({"count", "dualFFTAnalyzers[1]", "dataChannels"}).out, "2\n");
    set("decimation", "Dwn2");
    EXPECT_EQ(refusal("excitationCorrectionChannel", "dualFFTAnalyzers[1].dataChannels[2]"),
              "error -1708: Invalid value for correction measurement: The current measurement frequency span does not "
              "match the frequency span of the selected auto-leveling measurement.\n");
    set("excitationCorrectionLevelEnabled", "true");
    EXPECT_EQ(get("excitationCorrectionLevelEnabled"), "true\n");
    set("excitationCorrectionMinFreq", "443");
    const double min = std::atof(get("excitationCorrectionMinFreq").c_str());
    EXPECT_GT(min, 400.0);
    EXPECT_LE(min, 443.0 + 12.0);
}

TEST_F(DualFFTAnalyzerScripts, CursorPropertiesActAsTheirControlsAndRefuseTheRest)
{
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    set("fftLength", "4096");
    set("enableCursor1", "true");
    EXPECT_EQ(get("enableCursor1"), "true\n");
    EXPECT_EQ(get("enableCursor2"), "false\n");

    // Bars and peak tracks: "Off", then the one measurement.
    set("cursor1Bar", "5");
    EXPECT_NE(get("cursor1Bar").find("dataChannels"), std::string::npos) << get("cursor1Bar");
    for (const char* off : {"0", "-3"}) {
        set("cursor1Bar", off);
        EXPECT_EQ(get("cursor1Bar"), "0\n") << off;
    }
    set("cursor2PeakTrack", "dualFFTAnalyzers[1].dataChannels[1]");
    EXPECT_NE(get("cursor2PeakTrack").find("dataChannels"), std::string::npos) << get("cursor2PeakTrack");
    EXPECT_EQ(refusal("cursor1Bar", "loud"), "error -1708: Invalid type for horizontal cursor bar data source.\n");
    EXPECT_EQ(refusal("cursor2Bar", "loud"), "error -1708: Invalid value for horizontal cursor bar data source.\n");
    EXPECT_EQ(refusal("cursor2PeakTrack", "loud"), "error -1708: Invalid type for peak track data source.\n");
    EXPECT_NE(get("cursor2PeakTrack").find("dataChannels"), std::string::npos) << "kept";

    set("cursor1Harmonics", "3");
    EXPECT_EQ(get("cursor1Harmonics"), "3\n");
    EXPECT_EQ(refusal("cursor1Harmonics", "11"), "error -1708: Invalid value for cursor harmonics.\n");
    EXPECT_EQ(refusal("cursor1Harmonics", "-1"), "error -1708: Invalid value for cursor harmonics.\n");
    EXPECT_EQ(get("cursor1Harmonics"), "3\n");

    // Lines up to half the FFT length; a logarithmic axis counts from 1.
    set("horizontalScaleType", "ScLn");
    set("cursor1Index", "2048");
    EXPECT_EQ(get("cursor1Index"), "2048\n");
    EXPECT_EQ(refusal("cursor1Index", "2049"), "error -1708: Invalid value for cursor index.\n");
    EXPECT_EQ(get("cursor1Index"), "2048\n");
    set("horizontalScaleType", "ScLg");
    set("cursor1Index", "1");
    EXPECT_EQ(get("cursor1Index"), "1\n");
    EXPECT_EQ(refusal("cursor1Index", "2050"), "error -1708: Invalid value for cursor index.\n");
    set("cursor1Index", "2049");
    EXPECT_EQ(get("cursor1Index"), "2049\n");

    // Frequencies go to the nearest line.
    const double resolution = std::atof(get("frequencyResolutionAS").c_str());
    ASSERT_GT(resolution, 0.0);
    set("cursor2Frequency", QString::number(100.4 * resolution));
    EXPECT_EQ(get("cursor2Index"), "100\n");
    EXPECT_NEAR(std::atof(get("cursor2Frequency").c_str()), 100 * resolution, 1e-6 * resolution);

    // One value per live measurement.
    const std::string values = get("cursor1Value");
    EXPECT_EQ(std::count(values.begin(), values.end(), ','), 0) << values;
    EXPECT_NE(values.find_first_of("-0123456789"), std::string::npos) << values;
}

TEST_F(DualFFTAnalyzerScripts, AToneFromASineGeneratorMeasuresTheFIRAtItsFrequency)
{
    // The window's own excitation plays on output 1 too: the reference is
    // what the output plays, tone and excitation, and the tone rules its line.
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "dualFFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    const QString rate = QString::fromStdString(script({"get", "devices[1]", "nominalSampleRate"}).out).trimmed();
    ASSERT_GT(rate.toDouble(), 0.0) << rate.toStdString();
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QStringLiteral("1000")},
                                     std::pair {"amplitude", QStringLiteral("0.5")}})
        ASSERT_EQ(script({"set", "sineGenerators[1]", key, value}).status, 0) << key;
    ASSERT_EQ(script({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_EQ(script({"start", "dualFFTAnalyzers[1]"}).out, "true\n");
    // What is played in one I/O cycle is heard from the next on: the
    // system measured is the FIR after the loopback's delay and one buffer.
    const int buffer = std::atoi(script({"get", "devices[1]", "bufferSize"}).out.c_str());
    ASSERT_GT(buffer, 0);

    // Exported again until the averages hold the steady tone.
    tsl::test::TransferCheck checked;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
        QThread::msleep(1000);
        const std::string mat = exportMat("dualFFTAnalyzers[1]", "tone" + std::to_string(round));
        ASSERT_FALSE(mat.empty());
        checked = tsl::test::checkToneTransfer(mat, 1000.0, kDelay + buffer, "mat");
        ASSERT_EQ(checked.exitCode, 0) << checked.output;
        if (checked.values.at("magnitude_dB") < 0.05 && checked.values.at("phase_deg") < 0.5)
            break;
    }
    ASSERT_FALSE(checked.values.empty());
    EXPECT_LT(checked.values.at("magnitude_dB"), 0.05) << checked.output;
    EXPECT_LT(checked.values.at("phase_deg"), 0.5) << checked.output;
}

// Each setting is one property of `describe`; the scale types and the
// excitation, which follow what the window shows, are set and refused
// through the client.
TEST_F(DualFFTAnalyzerScripts, DescribeListsEachSettingOnceAndTheShownScalesAreSet)
{
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    expectEachPropertyOnce("dualFFTAnalyzers[1]",
                           {"functionType", "IRWindow", "averagingType", "numberOfAverages", "excitationPresends",
                            "verticalScaleType", "horizontalScaleType", "excitation", "excitationChannel", "fftLength",
                            "enableCursor1"});
    const ScriptChange changes[] = {
        {"verticalScaleType", "ScLg", "", "ScLg\n"},
        {"verticalScaleType", "ScdB", "", "ScdB\n"},
        {"verticalScaleType", "SwUp", "error -1708: Invalid value for vertical scale type.\n", "ScdB\n"},
        {"horizontalScaleType", "ScLg", "", "ScLg\n"},
        {"horizontalScaleType", "ScdB", "error -1708: Invalid value for horizontal scale type.\n", "ScLg\n"},
        {"excitation", "WhtN", "", "WhtN\n"},
        {"excitation", "LogS", "", "LogS\n"},
        {"excitation", "ScLn", "error -1708: Invalid value for excitation signal.\n", "LogS\n"},
    };
    expectChanges("dualFFTAnalyzers[1]", changes);
}
