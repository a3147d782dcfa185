// The excitation options window against a parent that records what it is
// asked: limits snapped to the parent's bins and shown at their precision,
// the level in the output's unit or in dBFS, the level check box handing
// the level over, the selection applied, and its archive.

#include "ZEVOExcitationOptionsWinController.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODualFFTExcitationRules.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <vector>

namespace {

namespace rules = ZEVODualFFTExcitationRules;

// Bins of 10 Hz up to 24 kHz; two captured measurements, data channels 3 and 5.
class FakeParent : public ZEVOExcitationOptionsWinControllerDelegate {
public:
    // The bin width of 10 Hz has to agree with the 10.0 used in the other methods of this fake,
    // which convert between frequencies and bin indexes.
    double getFreqRes() const override { return 10.0; }
    double binFreqFromArbFreq(double f) const override { return rules::binFrequency(f, 10.0, 24000.0); }
    double getAutoLevelLimitFreq(bool isMax) const override { return 10.0 * limit[isMax ? 1 : 0]; }
    void setAutoLevelLimitFreq(double f, bool isMax) override
    {
        // Limits are kept as bin indexes, the minimum in slot 0 and the maximum in slot 1. A
        // request for 443 Hz is stored as 44 and read back as 440 Hz.
        limit[isMax ? 1 : 0] = rules::limitIndex(f, 10.0, 4800);
    }
    void excitationOptionsWindowClosed() override { ++closed; }
    void autoLevelWithMeasurementAtIndex(std::int32_t index) override { levelled.push_back(index); }
    ZEVODeviceChannel* excitationSignalDestination() const override { return output; }
    void setExcitationLevelLin(double lin) override { levels.push_back(lin); }
    void enableExcitationLevelControls(bool enable) override { enabled.push_back(enable); }
    void optionsMarkProjectChanged() override { ++changes; }
    std::vector<Item> sourceCorrectionMenu() const override
    {
        // The number beside a title is the data channel, not the position in the menu: position 2
        // is "Capture B" with channel 5. The gaps between the numbers make a mix-up of the two
        // visible.
        return {{"None", 0}, {"Capture A", 3}, {"Capture B", 5}};
    }

    // These are 10 Hz and 24000 Hz, the full range that a reset of the limits has to restore.
    std::int32_t limit[2] = {1, 2400};
    ZEVODeviceChannel* output = nullptr;
    // The calls are recorded in order, so a test can check the last one with back() or compare the
    // whole history.
    std::vector<std::int32_t> levelled;
    std::vector<double> levels;
    std::vector<bool> enabled;
    int closed = 0, changes = 0;
};

class ExcitationOptions : public testing::Test {
protected:
    // The parent is prepared but not attached. Each test attaches it with setParentController,
    // which lets one of them run without a parent.
    void SetUp() override
    {
        pascal.setChannelUnitLabel("Pa");
        pascal.setSensitivity(1.0);
        parent.output = &pascal;
    }
    void type(QLineEdit* field, const char* text)
    {
        // QLineEdit::setText does not emit editingFinished, so the matching action is called by
        // hand, as if the user had finished the entry. Any field other than the level field is
        // treated as a frequency limit.
        field->setText(QString::fromUtf8(text));
        if (field == options.excitationLevelTextField())
            options.excitationLevelTextFieldAction();
        else
            options.frequencyLimitAction(field);
    }

    // Members are destroyed in reverse order, so the options window goes first, while the parent
    // and the channel it points to still exist. Keep this order when adding members.
    ZEVODeviceChannel pascal {nullptr, 0, 0, false};
    FakeParent parent;
    ZEVOExcitationOptionsWinController options;
};

} // namespace

TEST_F(ExcitationOptions, WithoutAParentNothingIsShownOrApplied)
{
    options.updateFrequencyLimits();
    EXPECT_TRUE(options.minFrequencyTextField()->text().isEmpty());
    type(options.minFrequencyTextField(), "500");
    // The typed text is cleared again: without a parent there is no bin to snap it to, and the
    // field must not show a limit that was not applied.
    EXPECT_TRUE(options.minFrequencyTextField()->text().isEmpty());
    options.setMeasurementSelection(1);
    EXPECT_EQ(options.statusText(), ZEVOExcitationOptionsWinController::kNoPreEmphasis);
}

TEST_F(ExcitationOptions, LimitsSnapToTheParentsBinsAndKeepTheirOrder)
{
    options.setParentController(&parent);
    options.updateFrequencyLimits();
    // The decimals shrink as the value grows: three below 1000 Hz, two at 1000 Hz and one from
    // 10000 Hz.
    EXPECT_EQ(options.minFrequencyTextField()->text().toStdString(), "10.000 Hz");
    EXPECT_EQ(options.maxFrequencyTextField()->text().toStdString(), "24000.0 Hz");
    type(options.minFrequencyTextField(), "443");
    EXPECT_EQ(options.minFrequencyTextField()->text().toStdString(), "440.000 Hz");
    EXPECT_EQ(parent.limit[0], 44);
    type(options.maxFrequencyTextField(), "1000");
    EXPECT_EQ(options.maxFrequencyTextField()->text().toStdString(), "1000.00 Hz");
    // A minimum above the maximum takes the maximum.
    type(options.minFrequencyTextField(), "5000");
    EXPECT_EQ(options.minFrequencyTextField()->text().toStdString(), "1000.00 Hz");
    // The maximum is raised after the clamp so that both limits differ from their defaults before
    // the reset is tried.
    type(options.maxFrequencyTextField(), "10000");
    EXPECT_EQ(options.maxFrequencyTextField()->text().toStdString(), "10000.0 Hz");
    options.resetFrequencyLimits();
    EXPECT_EQ(parent.limit[0], 1);
    EXPECT_EQ(parent.limit[1], 2400);
}

TEST_F(ExcitationOptions, TheSelectionPreEmphasisesWithItsMeasurement)
{
    options.setParentController(&parent);
    options.updateMeasurementMenu();
    ASSERT_EQ(options.measurementSelectionPopUp()->count(), 3);
    options.setMeasurementSelection(2);
    // The menu position 2 is translated to data channel 5 before the parent is asked.
    EXPECT_EQ(parent.levelled.back(), 5);
    EXPECT_EQ(options.statusText(), "Capture B");
    // measurementSelection() does not count the "None" entry, so menu position 2 gives 1.
    EXPECT_EQ(options.measurementSelection(), 1);
    // Rebuilt, the menu keeps the title chosen.
    options.updateMeasurementMenu();
    EXPECT_EQ(options.measurementSelectionPopUp()->currentText().toStdString(), "Capture B");
    options.resetSelectedMeasurement();
    // Going back to no measurement reaches the parent as -1, not as the 0 that the "None" entry
    // carries in the menu.
    EXPECT_EQ(parent.levelled.back(), -1);
    EXPECT_EQ(options.statusText(), ZEVOExcitationOptionsWinController::kNoPreEmphasis);
}

TEST_F(ExcitationOptions, TheLevelIsInTheOutputsUnitWhileAMeasurementIsChosen)
{
    options.setParentController(&parent);
    options.updateMeasurementMenu();
    options.setMeasurementSelection(1);
    type(options.excitationLevelTextField(), "94");
    // 94 dB above 20 micropascals is 2e-5 times 10^(94/20), about 1.0024 Pa. With a sensitivity of
    // 1 the linear level is the same number.
    EXPECT_NEAR(parent.levels.back(), 1.0024, 1e-4);
    EXPECT_EQ(options.excitationLevelTextField()->text().toStdString(), "94.0 dB SPL");
    options.setMeasurementSelection(0);
    type(options.excitationLevelTextField(), "94");
    // Without a measurement the same entry is dB relative to full scale, so the level is
    // 10^(94/20), about 50118.7.
    EXPECT_NEAR(parent.levels.back(), 50118.7, 0.1);
    EXPECT_EQ(options.excitationLevelTextField()->text().toStdString(), "94.0 dBFS");
    // Another unit is dB re 1 of it.
    pascal.setChannelUnitLabel("V");
    pascal.setSensitivity(2.0);
    // The selection went back to "None" above, so a measurement is chosen again. Otherwise the
    // level would be shown in dBFS.
    options.setMeasurementSelection(1);
    // Sensitivity 2 (per volt) is 0.5 V at full scale.
    options.setExcitationLevelLin(0.25);
    // A linear level of 0.25 at 0.5 V full scale is 0.125 V, and 20 times log10 of 0.125 is about
    // -18.06.
    EXPECT_EQ(options.excitationLevelTextField()->text().toStdString(), "-18.1 dB V");
}

TEST_F(ExcitationOptions, TheCheckBoxTakesTheLevelOverAndClosingTellsTheParent)
{
    options.setParentController(&parent);
    options.setLevelCheckBoxState(1);
    // The state is inverted on its way to the parent: a checked box disables the parent's own
    // level controls, and clearing it enables them. Comparing the whole vector also catches extra
    // calls.
    EXPECT_EQ(parent.enabled, std::vector<bool> {false});
    options.setLevelCheckBoxState(0);
    EXPECT_EQ(parent.enabled, (std::vector<bool> {false, true}));
    options.show();
    options.close();
    EXPECT_EQ(parent.closed, 1);
}

TEST_F(ExcitationOptions, TheArchiveKeepsSelectionLimitsAndCheckBox)
{
    options.setParentController(&parent);
    options.updateMeasurementMenu();
    options.setMeasurementSelection(2);
    options.updateFrequencyLimits();
    type(options.minFrequencyTextField(), "100");
    type(options.maxFrequencyTextField(), "8000");
    options.restoreLevelCheckBoxState(1);
    tsl::KeyedArchiver archiver;
    const ZEVOExcitationOptionsState written = options.state();
    archiver.encodeObject("options", &written);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    const auto read = unarchiver.decodeOwnedObject<ZEVOExcitationOptionsState>("options");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->measurementSelectionIndex, 2);
    // The archive holds the limits in hertz, not as bin indexes, so they are converted to bins
    // when they are restored.
    EXPECT_DOUBLE_EQ(read->freqLimitMin, 100.0);
    EXPECT_DOUBLE_EQ(read->freqLimitMax, 8000.0);

    // A second parent with default limits and empty records shows that what follows comes from the
    // archive and not from the first window.
    FakeParent other;
    ZEVOExcitationOptionsWinController restored;
    restored.setParentController(&other);
    restored.restore(*read, 0.5);
    EXPECT_EQ(restored.measurementSelectionPopUp()->currentIndex(), 2);
    // Restoring does more than set the widgets: the parent is asked to level with channel 5, the
    // one behind menu position 2.
    EXPECT_EQ(other.levelled.back(), 5);
    // 100 Hz and 8000 Hz at 10 Hz per bin give indexes 10 and 800.
    EXPECT_EQ(other.limit[0], 10);
    EXPECT_EQ(other.limit[1], 800);
    EXPECT_EQ(restored.levelCheckBoxState(), 1);
    // The restored check box also hands the level over, and the parent hears of it exactly once.
    EXPECT_EQ(other.enabled, std::vector<bool> {false});
}
