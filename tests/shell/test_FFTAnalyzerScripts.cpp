// An FFT analyzer driven only by tessaline-script through the real
// application: two tones played on the loopback, the distortion read at
// cursor 1 against its closed form.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QString>
#include <QThread>

#include <cmath>

using FFTAnalyzerScripts = ScriptedApplication;

TEST_F(FFTAnalyzerScripts, TheDistortionOfTwoPlayedTonesReadsAtCursorOne)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    const QString rate = QString::fromStdString(script({"get", "devices[1]", "nominalSampleRate"}).out).trimmed();
    ASSERT_GT(rate.toDouble(), 0.0) << rate.toStdString();
    // A fundamental and its second harmonic at 1 % of it; the newest
    // generator is the first of the list.
    for (const auto& [frequency, amplitude] : {std::pair {"1000", "0.5"}, std::pair {"2000", "0.005"}}) {
        ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
        for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QString(frequency)},
                                         std::pair {"amplitude", QString(amplitude)}})
            ASSERT_EQ(script({"set", "sineGenerators[1]", key, value}).status, 0) << key;
        ASSERT_EQ(script({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    }
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_EQ(script({"start", "FFTAnalyzers[1]"}).out, "true\n");
    for (const auto& [key, value] :
         {std::pair {"enableCursor1", "true"}, std::pair {"cursor1Frequency", "1000"}, std::pair {"cursor1Harmonics", "1"}}) {
        const ScriptAnswer a = script({"set", "FFTAnalyzers[1]", key, value});
        ASSERT_EQ(a.status, 0) << key << ": " << a.out;
    }
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "cursor1Frequency"}).out, "1000\n");

    // 20·log10(0.005 / 0.5), once the spectra of both tones are in.
    const double expected = 20.0 * std::log10(0.005 / 0.5);
    std::string thd;
    for (int i = 0; i < 100; ++i) {
        thd = script({"get", "FFTAnalyzers[1]", "THD"}).out;
        if (std::fabs(std::atof(thd.c_str() + thd.find_first_of("-0123456789")) - expected) < 0.1)
            break;
        QThread::msleep(200);
    }
    EXPECT_NEAR(std::atof(thd.c_str() + thd.find_first_of("-0123456789")), expected, 0.1) << thd;
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "true\n");

    // Cursor 1 follows the first channel's peak; the property answers the
    // channel itself.
    ASSERT_EQ(script({"set", "FFTAnalyzers[1]", "cursor1PeakTrack", "99"}).status, 0);
    const ScriptAnswer tracked = script({"get", "FFTAnalyzers[1]", "cursor1PeakTrack"});
    EXPECT_NE(tracked.out.find("dataChannels"), std::string::npos) << tracked.out;
    const ScriptAnswer refused = script({"set", "FFTAnalyzers[1]", "cursor1Index", "100000"});
    EXPECT_EQ(refused.out, "error -1708: Invalid value for cursor index.\n");
}
