// The spectrum of a sine played on a loopback device, exported as a MAT
// file by the live channel and read back with scipy: the file holds the
// displayed peak at the same line and level.

#include "FFTAnalyzerFixture.h"

#include "FFTChannelProbe.h"
#include "SpectrumMatReader.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinController.h"

#include "ZEVODataChannel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>

using namespace tsl::test;
using namespace ffttest;

namespace {

using FFTAnalyzerExport = FFTAnalyzerOnLoop;

} // namespace

TEST_F(FFTAnalyzerExport, ExportedSpectrumPeaksAtTheSineLineWithItsLevel)
{
    playSine(loop, 1);
    chooseSineOptions(true);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(window->toolIsRunning());
    ZEVOFFTDataChannel* channel = window->liveChannel(0);
    ASSERT_TRUE(waitFor([&] { return analysedBlockCount(channel) > 5 && window->drawnCycles() > 3; }));
    window->stopTool();
    ASSERT_FALSE(window->toolIsRunning());

    const double sensitivity = base(channel)->channelSensitivity();
    ASSERT_EQ(peakLine(channel), 25u);
    const double shown = lineAmplitude(channel, 25) / sensitivity;
    ASSERT_NEAR(20.0 * std::log10(shown / 0.5), 0.0, 0.05) << shown;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("spectrum.mat")).toStdString();
    ASSERT_TRUE(base(channel)->writeDataToFile(path));

    const MatPeak peak = readSpectrumPeak(path);
    ASSERT_TRUE(peak.error.empty()) << peak.error;
    EXPECT_EQ(peak.line, 25);
    EXPECT_NEAR(peak.frequency, 1000.0, 1e-3);
    // Decibels of the channel's units over its reference, as displayed.
    const double expected = 20.0 * std::log10(0.5 * sensitivity / base(channel)->dBReference());
    EXPECT_NEAR(peak.magnitude, expected, 0.05) << peak.units;
    EXPECT_EQ(peak.units.rfind("dB", 0), 0u) << peak.units;
}
