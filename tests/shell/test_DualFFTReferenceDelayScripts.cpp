// The dual FFT analyzer on a wire through the loopback, its measurement's
// reference delay set by tessaline-script to the round trip (the loopback's
// delay plus one I/O buffer): with the factory window and excitation (Hann,
// swept sine) the wire reads the unit ratio; the delay's refusals.

#include "DualFFTScriptedApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class DualFFTReferenceDelayScripts : public DualFFTScriptedApplication {
protected:
    DualFFTReferenceDelayScripts() { wire_ = true; }
};

const QString kMeasurement = QStringLiteral("dualFFTAnalyzers[1].dataChannels[1]");

} // namespace

TEST_F(DualFFTReferenceDelayScripts, TheRoundTripTakenOffLeavesAFlatWire)
{
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "dualFFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    const int buffer = std::atoi(script({"get", "devices[1]", "bufferSize"}).out.c_str());
    const double rate = std::atof(script({"get", "devices[1]", "nominalSampleRate"}).out.c_str());
    ASSERT_GT(buffer, 0);
    ASSERT_GT(rate, 0.0);
    EXPECT_EQ(get("dataWindow"), "HnWn\n") << "the factory window";
    EXPECT_EQ(get("excitation"), "LinS\n") << "the factory excitation, a swept sine";
    const int fftLength = std::atoi(get("fftLength").c_str());

    EXPECT_EQ(script({"get", kMeasurement, "referenceTimeDelay"}).out, "0\n");
    for (const QString& refused : {QStringLiteral("-0.001"), QString::number((fftLength + 1) / rate, 'g', 17)}) {
        const ScriptAnswer a = script({"set", kMeasurement, "referenceTimeDelay", refused});
        EXPECT_EQ(a.error, -1708) << a.out;
        EXPECT_EQ(script({"get", kMeasurement, "referenceTimeDelay"}).out, "0\n") << refused.toStdString();
    }
    const int roundTrip = kDelay + buffer;
    const ScriptAnswer set =
        script({"set", kMeasurement, "referenceTimeDelay", QString::number(roundTrip / rate, 'g', 17)});
    ASSERT_EQ(set.error, 0) << set.out;
    EXPECT_NEAR(std::atof(script({"get", kMeasurement, "referenceTimeDelay"}).out.c_str()) * rate, roundTrip, 1e-6);

    // Only what makes the run end by itself and plays the excitation.
    DualFFTScriptedApplication::set("excitationChannel", "1");
    DualFFTScriptedApplication::set("averagingType", "AvgL");
    DualFFTScriptedApplication::set("numberOfAverages", "4");
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_NO_FATAL_FAILURE(measureUntilStopped());
    const std::string mat = exportMat(kMeasurement, "wire");
    ASSERT_FALSE(mat.empty());
    const tsl::test::TransferCheck flat =
        tsl::test::runTransferReference("flat " + tsl::test::shellQuote(mat) + " 50 20000");
    ASSERT_EQ(flat.exitCode, 0) << flat.output;
    EXPECT_GT(flat.values.at("bins"), 100.0) << flat.output;
    EXPECT_LT(flat.values.at("deviation_dB"), 0.1) << flat.output;
}
