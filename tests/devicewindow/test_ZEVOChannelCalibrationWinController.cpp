/*
 * These tests drive the single-channel calibration window without audio hardware input: samples go
 * straight into the window's tap, and the results are read from the channel's sensitivities and
 * the window's text fields. An input channel is calibrated by dividing the measured RMS by the
 * typed reference, an output channel by dividing the RMS of the generated tone by it. Entries that
 * cannot serve as a divisor or a level must raise one alert and leave the channel as it was. Each
 * test plugs a loopback device, sets its units and channel unit, and only then opens the window on
 * the channel.
 */
#include "ReadabilityCheck.h"
#include "WindowFixture.h"

#include "ZEVOCalibrationTap.h"
#include "ZEVOChannelCalibrationWinController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using tsl::test::WindowFixture;

class ChannelCalibrationWindowTest : public WindowFixture {
protected:
    void TearDown() override
    {
        // The window was built on *controller, so it is destroyed before the base fixture tears
        // down.
        window.reset();
        WindowFixture::TearDown();
    }
    ZEVOChannelCalibrationWinController* open(ZEVODeviceChannel* channel)
    {
        // A second call replaces the window, so pointers obtained from an earlier open no longer
        // hold.
        window = std::make_unique<ZEVOChannelCalibrationWinController>(*controller);
        window->showWindowWithChannel(channel);
        return window.get();
    }
    // Returns null when no line edit has that object name; the tests use the result unchecked.
    QLineEdit* field(const char* name) const { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Feeds the input side a settled sine of that RMS, as the worker would.
    void feedSine(double rms)
    {
        // 4800 samples at 48 kHz hold exactly 100 periods of 1 kHz, so consecutive blocks join
        // without a phase jump and each has a mean square of rms squared.
        std::vector<float> block(4800);
        // Sixty blocks of 0.1 s make 6 s of signal, time for the running mean square to settle.
        for (int repeat = 0; repeat < 60; ++repeat) {
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = float(rms * M_SQRT2 * std::sin(2.0 * M_PI * 1000.0 * double(i) / 48000.0));
            window->tap().setData(block.data(), nullptr, int(block.size()), 1);
        }
    }

    std::unique_ptr<ZEVOChannelCalibrationWinController> window;
};

TEST_F(ChannelCalibrationWindowTest, MicrophoneChannelAgainstADecibelReference)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    loop->setUnitsByIndex(ZEVODeviceChannelSetup::kUnitsFullScale, "FS");
    ZEVODeviceChannel* mic = loop->getChannelAtIndex(0, true);
    mic->setChannelUnitLabel("Pa");
    open(mic);
    EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});
    EXPECT_EQ(window->windowTitle().toStdString(), "Channel Calibration");
    EXPECT_EQ(window->findChild<QGroupBox*>()->title().toStdString(), "Input Channel Calibration");
    EXPECT_EQ(field("Reference")->text().toStdString(), "94.0 dB SPL rms");
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("StartOutput"))->isVisible());

    // 93.98 dB SPL (1.00007 Pa) read as 0.0998 FS RMS: 0.0998 FS/Pa.
    window->enterReference(QStringLiteral("93.98 dB SPL rms"));
    EXPECT_EQ(field("Reference")->text().toStdString(), "93.98 dB SPL rms") << "no digit of the reference is lost";
    // The fed RMS is 0.0998 FS/Pa times the reference in pascals, so dividing it by that reference
    // must give 0.0998 again.
    feedSine(0.0998 * 1.0000690699539567);
    window->calibrate();
    EXPECT_NEAR(mic->sensitivities().at("Pa"), 0.0998, 2e-4);
    // Calibrating clears the measurement, which is why the sine is fed a second time before the
    // level is read.
    EXPECT_EQ(window->tap().inputMeanSquare(), 0.0f);

    // The level then reads the reference back.
    feedSine(0.0998 * 1.0000690699539567);
    window->updateLevelDisplay();
    // The level is shown with one decimal, so 93.98 dB appears as 94.0.
    EXPECT_EQ(field("Level")->text().toStdString(), "94.0 dB SPL rms");
    EXPECT_TRUE(presenter.alerts.empty());
}

TEST_F(ChannelCalibrationWindowTest, OutputChannelAgainstTheMeasuredTone)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    loop->setUnitsByIndex(ZEVODeviceChannelSetup::kUnitsFullScale, "FS");
    ZEVODeviceChannel* speaker = loop->getChannelAtIndex(1, false);
    speaker->setChannelUnitLabel("Pa");
    open(speaker);
    EXPECT_EQ(window->findChild<QGroupBox*>()->title().toStdString(), "Output Channel Calibration");
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("StartOutput"))->isVisible());
    window->enterReference(QStringLiteral("94.0"));
    // Nothing is fed to the tap: 94.0 without a unit is taken as dB SPL, which is 1.00237 Pa, and
    // 0.25 / sqrt(2) = 0.176777 FS divided by that gives 0.176358 FS/Pa.
    window->calibrate();
    // The tone of 0.25 FS peak measured as 94 dB SPL.
    EXPECT_NEAR(speaker->sensitivities().at("Pa"), 0.17635793914505785, 1e-6);
}

TEST_F(ChannelCalibrationWindowTest, UnusableValuesAreRefused)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    loop->setUnitsByIndex(ZEVODeviceChannelSetup::kUnitsFullScale, "FS");
    ZEVODeviceChannel* accelerometer = loop->getChannelAtIndex(0, true);
    accelerometer->setChannelUnitLabel("g");
    accelerometer->setSensitivity(0.5);
    open(accelerometer);
    for (const char* typed : {"0 grms", "-2 grms", "x"}) {
        // Alerts accumulate in the presenter, so clearing them ties the count of one to the single
        // entry that follows.
        presenter.alerts.clear();
        window->enterReference(QString::fromLatin1(typed));
        EXPECT_EQ(presenter.alerts.size(), 1u) << typed;
        presenter.alerts.clear();
        window->enterSensitivity(QString::fromLatin1(typed));
        EXPECT_EQ(presenter.alerts.size(), 1u) << typed;
        EXPECT_EQ(accelerometer->sensitivity(), 0.5) << typed;
    }
    // Nothing measured: the sensitivity stays.
    presenter.alerts.clear();
    // The reference itself is valid here, so only the lack of input can keep calibrate from
    // changing the 0.5.
    window->enterReference(QStringLiteral("1.0 grms"));
    window->calibrate();
    EXPECT_EQ(accelerometer->sensitivity(), 0.5);

    // A silent tone cannot calibrate an output.
    ZEVODeviceChannel* output = loop->getChannelAtIndex(0, false);
    output->setChannelUnitLabel("Pa");
    window->showWindowWithChannel(output);
    const double before = output->sensitivity();
    field("PeakSineOutput")->setText(QStringLiteral("0"));
    // setText does not send editingFinished, so the signal is emitted by hand to make the window
    // take the new amplitude.
    emit field("PeakSineOutput")->editingFinished();
    // Cleared after the edit, so the one alert counted below comes from calibrate.
    presenter.alerts.clear();
    window->calibrate();
    EXPECT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(output->sensitivity(), before);
}

} // namespace
