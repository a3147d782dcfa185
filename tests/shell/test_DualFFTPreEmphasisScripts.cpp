// The dual FFT analyzer by script on the loopback's band-pass FIR: a
// pre-emphasis built from a captured measurement of the white
// pseudo-random excitation flattens what the system gives back between
// the equalisation limits and leaves the transfer function where it was;
// and the cursor values of two measurements, in measurement order, are the
// values their exports hold at the cursor's line.

#include "DualFFTScriptedApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

using tsl::test::runTransferReference;
using tsl::test::shellQuote;

class DualFFTPreEmphasisScripts : public DualFFTScriptedApplication {
protected:
    // Output 1 excites the system with one period per 8192-point block,
    // unwindowed, with 2 pre-sent blocks and linear averages: every line
    // is exact. The device runs.
    static void setUpPeriodicMeasurement(const char* excitation, int averages)
    {
        set("excitationChannel", "1");
        set("fftLength", "8192");
        set("excitationPresends", "2");
        set("averagingType", "AvgL");
        set("numberOfAverages", QString::number(averages));
        set("dataWindow", "UnWn");
        set("excitation", excitation);
        ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    }
};

// Every input also hears a little noise, so that input 2, whose output
// stays silent, has a transfer function from output 1 of its own.
class DualFFTNoisyLoopbackScripts : public DualFFTPreEmphasisScripts {
protected:
    DualFFTNoisyLoopbackScripts() { noiseRMS_ = 1e-3; }
};

// A script's list of reals, "{a, b}" or "a, b"; an item that is no number
// ends the list.
std::vector<double> numbers(std::string list)
{
    std::replace_if(
        list.begin(), list.end(), [](char c) { return c == '{' || c == '}'; }, ' ');
    std::vector<double> values;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        const double value = std::strtod(item.c_str(), &end);
        if (end == item.c_str())
            break;
        values.push_back(value);
    }
    return values;
}

} // namespace

TEST_F(DualFFTPreEmphasisScripts, ACapturesInverseFlattensTheResponseBetweenTheLimits)
{
    // Where the FIR falls to about -20 dB on either side of its pass band.
    constexpr double kMinimum = 500.0, kMaximum = 11500.0;
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "dualFFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    ASSERT_NO_FATAL_FAILURE(setUpPeriodicMeasurement("WhtP", 8));
    ASSERT_NO_FATAL_FAILURE(measureUntilStopped());
    const std::string before = exportMat(QStringLiteral("dualFFTAnalyzers[1].dataChannels[1]"), "before");
    ASSERT_FALSE(before.empty());

    ASSERT_EQ(script({"capture", "dualFFTAnalyzers[1]"}).status, 0);
    ASSERT_EQ(script({"count", "dualFFTAnalyzers[1]", "dataChannels"}).out, "2\n");
    set("excitationCorrectionMinFreq", QString::number(kMinimum));
    set("excitationCorrectionMaxFreq", QString::number(kMaximum));
    // The limits go to the nearest lines.
    const double resolution = 48000.0 / 8192.0;
    EXPECT_NEAR(std::atof(get("excitationCorrectionMinFreq").c_str()), kMinimum, resolution);
    EXPECT_NEAR(std::atof(get("excitationCorrectionMaxFreq").c_str()), kMaximum, resolution);
    // The first entry of the correction list: the capture.
    set("excitationCorrectionChannel", "1");
    EXPECT_NE(get("excitationCorrectionChannel").find("dataChannels"), std::string::npos)
        << get("excitationCorrectionChannel");
    ASSERT_NO_FATAL_FAILURE(measureUntilStopped());
    const std::string after = exportMat(QStringLiteral("dualFFTAnalyzers[1].dataChannels[1]"), "after");
    ASSERT_FALSE(after.empty());

    ASSERT_NO_FATAL_FAILURE(tsl::test::expectFlattened(before, after, kMinimum, kMaximum));
}

TEST_F(DualFFTNoisyLoopbackScripts, CursorValuesAreEachMeasurementsValueAtTheCursorsLine)
{
    // Both measurements against output 1: input 1 hears it through the
    // FIR, input 2 only its noise, tens of dB lower.
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    set("selectedChannels", "{devices[1].inputChannels[1], devices[1].inputChannels[2]}");
    ASSERT_EQ(script({"count", "dualFFTAnalyzers[1]", "dataChannels"}).out, "2\n");
    set("enableCursor1", "true");
    ASSERT_NO_FATAL_FAILURE(setUpPeriodicMeasurement("PnkP", 4));
    ASSERT_NO_FATAL_FAILURE(measureUntilStopped());
    std::vector<std::string> exports;
    for (int m = 1; m <= 2; ++m) {
        exports.push_back(exportMat(QString("dualFFTAnalyzers[1].dataChannels[%1]").arg(m), "m" + std::to_string(m)));
        ASSERT_FALSE(exports.back().empty());
    }
    const double resolution = std::atof(get("frequencyResolutionAS").c_str());
    ASSERT_GT(resolution, 0.0);

    // A logarithmic axis counts its lines from 1: the value is still the
    // one at the line the cursor's frequency names.
    for (const char* scale : {"ScLn", "ScLg"}) {
        SCOPED_TRACE(scale);
        set("horizontalScaleType", scale);
        set("cursor1Frequency", "1000");
        const double frequency = std::atof(get("cursor1Frequency").c_str());
        const long line = std::lround(frequency / resolution);
        EXPECT_NEAR(frequency, 1000.0, resolution);
        const std::vector<double> values = numbers(get("cursor1Value"));
        ASSERT_EQ(values.size(), 2u) << get("cursor1Value");
        for (std::size_t m = 0; m < 2; ++m) {
            const auto exported = runTransferReference("bin " + shellQuote(exports[m]) + " " + std::to_string(line));
            ASSERT_EQ(exported.exitCode, 0) << exported.output;
            EXPECT_NEAR(exported.values.at("frequency"), frequency, 1e-3) << exported.output;
            EXPECT_NEAR(values[m], exported.values.at("tf1_dB"), 1e-3) << "measurement " << m + 1;
        }
        EXPECT_GT(values[0] - values[1], 20.0) << "the FIR, then the noise";
    }
}
