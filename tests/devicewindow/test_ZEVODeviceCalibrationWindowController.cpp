/*
 * These tests calibrate a whole device rather than one channel, with a loopback device that feeds
 * the window's tone back to its own input. The tone passes through the tap with a known gain, so
 * the mean squares on both sides can be computed in advance and compared with what the tap
 * measures. Calibration then stores a sensitivity per unit and direction in the device setup:
 * reference level divided by RMS. The remaining tests cover refused entries, a full-scale device
 * with nothing to calibrate, and a device that is removed while the window shows it. Level
 * readings arrive while audio runs, so the tests process events until a condition holds instead of
 * checking at once.
 */
#include "ConditionWait.h"
#include "ReadabilityCheck.h"
#include "WindowFixture.h"

#include "AudioHardware.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVOCalibrationTap.h"
#include "ZEVODeviceCalibrationWindowController.h"
#include "ZEVODeviceChannelSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using tsl::test::WindowFixture;

// Polls done while handling the main thread's events, which the window needs for its own updates.
// The default limit is two minutes, so a slow machine does not fail a test that merely needs
// longer to settle.
bool runUntil(const std::function<bool()>& done, int milliseconds = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met during the last round of events still
    // counts as success.
    return done();
}

// The tolerance scales with expected, which must be positive: for zero only an exact match passes,
// and for a negative value nothing does.
bool near(double value, double expected, double relative) { return std::fabs(value - expected) <= relative * expected; }

class DeviceCalibrationWindowTest : public WindowFixture {
protected:
    void TearDown() override
    {
        window.reset();
        // The gain lives in the shared user defaults and outlasts the test, so it goes back to 1.0
        // or later tests would loop at half level.
        tsl::UserDefaults::standard().setDouble(1.0, tsl::kLoopbackGainKey);
        WindowFixture::TearDown();
    }
    ZEVODeviceCalibrationWindowController* open(ZEVODeviceChannelSetup* on)
    {
        window = std::make_unique<ZEVODeviceCalibrationWindowController>(*controller);
        window->showWindowWithDeviceSetup(on);
        return window.get();
    }
    QLineEdit* field(const char* name) const { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    std::unique_ptr<ZEVODeviceCalibrationWindowController> window;
};

TEST_F(DeviceCalibrationWindowTest, LoopedToneCalibratesInputAndOutput)
{
    // A gain other than 1 makes the input's mean square a quarter of the output's, so mixing up
    // the two sides cannot pass unnoticed.
    constexpr double kGain = 0.5;
    constexpr double kAmplitude = ZEVOCalibrationTap::kStartAmplitude;
    tsl::UserDefaults::standard().setBool(true, tsl::kLoopbackFreeRunningKey);
    tsl::UserDefaults::standard().setDouble(kGain, tsl::kLoopbackGainKey);
    ZEVODeviceChannelSetup* loop = plugLoop();
    loop->setUnitsByIndex(ZEVODeviceChannelSetup::kUnitsVolts, "V");
    open(loop);
    EXPECT_EQ(window->windowTitle().toStdString(), "Loop Calibration");
    EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});

    window->setToneOn(true);
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("StartOutput"))->text().toStdString(), "Stop");
    // The test starts the device's IO itself after switching the tone on; the tap needs running
    // blocks before it has anything to measure.
    ASSERT_TRUE(loop->StartIO());
    // Loop gain g: the input hears (A g)^2 / 2, the tap itself plays A^2 / 2.
    const double inputMS = kAmplitude * kGain * kAmplitude * kGain / 2.0;
    const double outputMS = kAmplitude * kAmplitude / 2.0;
    // Both averages build up over time, so each is awaited until it lies within 1 % of its
    // computed value.
    ASSERT_TRUE(runUntil([&] {
        return near(window->tap().inputMeanSquare(), inputMS, 0.01)
            && near(window->tap().outputMeanSquare(), outputMS, 0.01);
    })) << window->tap().inputMeanSquare()
        << " " << window->tap().outputMeanSquare();
    // The result is not used here, because the next line makes the check; this only gives the
    // window up to 5 s to refresh its level text by itself.
    runUntil([&] { return field("InputLevel")->text().endsWith(QStringLiteral("Vrms")); }, 5000);
    EXPECT_TRUE(field("InputLevel")->text().endsWith(QStringLiteral("Vrms")));
    // The peak bar follows the input's block peak on the main thread.
    EXPECT_TRUE(runUntil([&] { return near(window->shownPeak(), kAmplitude * kGain, 0.05); })) << window->shownPeak();

    window->enterReferenceLevel(true, QStringLiteral("1.0"));
    // Waits for a settled measurement again after the entry, since calibrate divides by whatever
    // the tap holds at that moment.
    ASSERT_TRUE(runUntil([&] { return near(window->tap().inputMeanSquare(), inputMS, 0.01); }));
    // Stopped, so no block refills the mean square before it is read back.
    loop->StopIO();
    window->calibrate(true);
    // The sensitivity is the 1.0 V reference over the measured RMS. A 1 % error in the mean square
    // is only about 0.5 % in its root, so the 1 % tolerance leaves room.
    EXPECT_NEAR(loop->sensitivityForUnitsAtIndex(ZEVODeviceChannelSetup::kUnitsVolts, true), 1.0 / std::sqrt(inputMS),
                0.01 / std::sqrt(inputMS));
    EXPECT_EQ(window->tap().inputMeanSquare(), 0.0f) << "the mean square starts again";

    // setText sends no editingFinished, so calibrate(false) has to work from the field's text as
    // it stands.
    window->findChild<QLineEdit*>(QStringLiteral("OutputReference"))->setText(QStringLiteral("1.414"));
    window->calibrate(false);
    // The output side follows from the tone's amplitude, not from the input: 1.414 V divided by
    // the tone's RMS, which is its peak over sqrt(2).
    EXPECT_NEAR(loop->sensitivityForUnitsAtIndex(ZEVODeviceChannelSetup::kUnitsVolts, false),
                1.414 / (kAmplitude * M_SQRT1_2), 1e-3);
    EXPECT_TRUE(presenter.alerts.empty());
    window->setToneOn(false);
}

TEST_F(DeviceCalibrationWindowTest, UnusableValuesAreRefusedWithAMessage)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    loop->setUnitsByIndex(ZEVODeviceChannelSetup::kUnitsVolts, "V");
    // The stored values 1.0, 2.0 and 3.0 all differ, so a write to the wrong quantity or direction
    // shows up in the checks.
    loop->setCalLevel(1.0, ZEVODeviceChannelSetup::kUnitsVolts, true);
    loop->setSensitivity(2.0, ZEVODeviceChannelSetup::kUnitsVolts, true);
    loop->setSensitivity(3.0, ZEVODeviceChannelSetup::kUnitsVolts, false);
    open(loop);

    // Zero, negative numbers and text that is no number are refused by both entry methods, each
    // with one alert and the stored value intact.
    for (const char* typed : {"0", "-1", "abc", ""}) {
        presenter.alerts.clear();
        window->enterReferenceLevel(true, QString::fromLatin1(typed));
        EXPECT_EQ(presenter.alerts.size(), 1u) << typed;
        EXPECT_EQ(loop->calLevelForUnitsAtIndex(ZEVODeviceChannelSetup::kUnitsVolts, true), 1.0) << typed;
        presenter.alerts.clear();
        window->enterSensitivity(true, QString::fromLatin1(typed));
        EXPECT_EQ(presenter.alerts.size(), 1u) << typed;
        EXPECT_EQ(loop->sensitivityForUnitsAtIndex(ZEVODeviceChannelSetup::kUnitsVolts, true), 2.0) << typed;
    }

    // A silent tone cannot calibrate the output.
    presenter.alerts.clear();
    // Alerts are not cleared between this entry and calibrate, so the two together may raise
    // exactly one message.
    window->enterPeakSineOutput(QStringLiteral("0"));
    field("OutputReference")->setText(QStringLiteral("1.0"));
    window->calibrate(false);
    EXPECT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(loop->sensitivityForUnitsAtIndex(ZEVODeviceChannelSetup::kUnitsVolts, false), 3.0);
    // Nothing measured yet: the input keeps its sensitivity, silently.
    presenter.alerts.clear();
    // IO was never started in this test, so the tap has no input to divide by.
    window->calibrate(true);
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(loop->sensitivityForUnitsAtIndex(ZEVODeviceChannelSetup::kUnitsVolts, true), 2.0);
}

TEST_F(DeviceCalibrationWindowTest, FullScaleDeviceCannotCalibrate)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    loop->setUnitsByIndex(ZEVODeviceChannelSetup::kUnitsFullScale, "FS");
    open(loop);
    // In full-scale units the ratio is fixed at 1.0, so both the field and the calibrate button
    // are disabled.
    EXPECT_EQ(field("InputSensitivity")->text().toStdString(), "1.0 FS/FS");
    EXPECT_FALSE(field("InputSensitivity")->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("InputCalibrate"))->isEnabled());
}

TEST_F(DeviceCalibrationWindowTest, DeviceThatLeavesDetachesTheWindow)
{
    const tsl::AudioObjectID id = plug("Gone", 2, 2);
    makeController();
    ZEVODeviceChannelSetup* gone = device("Gone");
    open(gone);
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
    // Removal reaches the controller as a notice. From here on the pointer gone must not be used.
    deliverNotices();
    // A level update after the removal must cope with having no device to read.
    window->updateLevelDisplays();
    EXPECT_EQ(window->device(), nullptr);
    // Every action is harmless now, and another device can be shown.
    window->calibrate(true);
    window->chooseChannels();
    window->enterReferenceLevel(true, QStringLiteral("1.0"));
    // This device is plugged with the controller already running, so it becomes known through the
    // delivered notices and not through makeController.
    plug("Next", 1, 1);
    deliverNotices();
    ZEVODeviceChannelSetup* next = device("Next");
    ASSERT_NE(next, nullptr);
    window->showWindowWithDeviceSetup(next);
    EXPECT_EQ(window->device(), next);
    EXPECT_EQ(window->windowTitle().toStdString(), "Next Calibration");
}

} // namespace
