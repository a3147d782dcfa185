// The meter's window on loopback devices: its channel, range controls,
// read-out, sensitivity and calibration, and the live/captured switch.
#include "SLMWindowFixture.h"

#include "ReadabilityCheck.h"
#include "ScriptProperties.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOQuartzSLMView.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDial>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace tsl::test;

using SLMWindow = SLMWindowFixture;

TEST_F(SLMWindow, ANewMeterMeasuresTheDevicesFirstInputAndReads)
{
    ZEVOSLMDataChannel* live = window->liveLevelChannel();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->label(), "SLM");
    EXPECT_EQ(live->sourceChannel(), loop->getChannelAtIndex(0, true));
    EXPECT_EQ(window->selectedDataSources().size(), 1u);
    EXPECT_EQ(window->liveInputChannelPopup()->count(), 4) << "inputs, then outputs";
    EXPECT_EQ(window->verticalScaleSelection(), 13u);
    EXPECT_EQ(window->verticalScalePopup()->currentText(), QStringLiteral("20.0"));
    EXPECT_THAT(readabilityProblemsWhenShown(window), ::testing::IsEmpty());
    if (const char* shot = std::getenv("SLM_SHOT"))
        window->grab().save(QString::fromUtf8(shot));
    window->openDataDrawer();
    EXPECT_THAT(readabilityProblemsWhenShown(window), ::testing::IsEmpty()) << "with the signals";

    // The live-channel popup rebinds the same channel to another input.
    window->liveInputChannelPopup()->setCurrentIndex(1);
    window->liveInputChannelPopupAction();
    EXPECT_EQ(window->liveLevelChannel(), live);
    EXPECT_EQ(live->sourceChannel(), loop->getChannelAtIndex(1, true));
    EXPECT_FALSE(listens(loop->getChannelAtIndex(0, true), window));
    EXPECT_TRUE(listens(loop->getChannelAtIndex(1, true), window));
}

// A further live channel (a project's second meter channel) is named after
// the meter and the count of live channels, on the device's first input.
TEST_F(SLMWindow, AnAddedLiveChannelIsNamedAfterTheMeter)
{
    window->addAnalyzerChannelAction();
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    ASSERT_GE(window->dataChannels().size(), 2u);
    EXPECT_EQ(window->dataChannels()[1]->label(), "Sound Level Meter 2");
    EXPECT_EQ(window->liveLevelChannel()->label(), "SLM") << "the first keeps its own";
    EXPECT_EQ(window->selectedDataSources()[1], loop->getChannelAtIndex(0, true));
}

TEST_F(SLMWindow, TheRangeControlsMoveTheTopAndTheBottomFollowsTenDivisions)
{
    window->verticalScalePopup()->setCurrentIndex(9);
    window->verticalScalePopupAction();
    type(window->maxValueTextField(), "90");
    window->maxValueTextFieldAction(window->maxValueTextField());
    EXPECT_FLOAT_EQ(window->range().maxValue, 90.0f);
    EXPECT_FLOAT_EQ(window->range().minValue, -10.0f);
    EXPECT_EQ(window->barMeterMaxValueText()->text(), QStringLiteral("90.0 dB"));
    EXPECT_EQ(window->barMeterMinValueText()->text(), QStringLiteral("-10.0 dB"));
    // A top that is no number keeps the one before.
    type(window->maxValueTextField(), "abc");
    window->maxValueTextFieldAction(window->maxValueTextField());
    EXPECT_FLOAT_EQ(window->range().maxValue, 90.0f);

    // The slider from 0.9 to 0.1 goes forward across the wrap: +0.2 of a
    // division (2 dB at 10 dB a division); back again, −0.2.
    window->maxValueSlider()->setValue(900);
    const float before = window->range().maxValue;
    window->maxValueSlider()->setValue(100);
    EXPECT_NEAR(window->range().maxValue, before + 2.0f, 1e-3);
    window->maxValueSlider()->setValue(900);
    EXPECT_NEAR(window->range().maxValue, before, 1e-3);

    // Autoscale locks the range controls and follows the peak: 93.4 dB at
    // 10 dB a division gives 100; a peak that is no number changes nothing.
    window->autoscaleButton()->setChecked(true);
    window->autoscaleButtonAction();
    EXPECT_FALSE(window->verticalScalePopup()->isEnabled());
    EXPECT_FALSE(window->maxValueTextField()->isEnabled());
    EXPECT_FALSE(window->maxValueSlider()->isEnabled());
    ZEVOSLMDataChannel* live = window->liveLevelChannel();
    for (const auto& [peak, top] :
         {std::pair {93.4, 100.0f}, std::pair {90.0, 90.0f},
          std::pair {-std::numeric_limits<double>::infinity(), 90.0f}, std::pair {std::nan(""), 90.0f}}) {
        live->setSoundLevelPeak(peak);
        window->refreshDisplay();
        EXPECT_FLOAT_EQ(window->range().maxValue, top) << peak;
    }
    window->autoscaleButton()->setChecked(false);
    window->autoscaleButtonAction();
    EXPECT_TRUE(window->maxValueSlider()->isEnabled());
}

TEST_F(SLMWindow, TheReadOutShowsTheChosenLevelAndTheBarItsPlaceInTheRange)
{
    ZEVOSLMDataChannel* live = window->liveLevelChannel();
    type(window->maxValueTextField(), "100");
    window->maxValueTextFieldAction(window->maxValueTextField());
    live->setSoundLevel(-3.0);
    live->setSoundLevelMax(105.47);
    live->setSoundLevelPeak(60.0);
    live->setEquivalentSoundLevel(40.0);
    window->refreshDisplay();
    ZEVOQuartzSLMView* text = window->slmTextView();
    EXPECT_EQ(text->soundLevelString(), "-3.0");
    EXPECT_EQ(*text->maxQuantityString(), "105.5");
    EXPECT_EQ(*text->peakQuantityString(), "60.0");
    EXPECT_TRUE(text->drawMaxValue());
    // Range 100 down to −100: −3 dB sits at 0.485.
    EXPECT_NEAR(window->barMeterView()->barValue(0), 0.485, 1e-5);
    EXPECT_TRUE(window->barMeterView()->drawMaxLines());

    // Leq hides the max line and drops the time weighting from the
    // description; the meter still shows the maximum.
    window->soundLevelTypeRadioButtons()->button(1)->setChecked(true);
    window->soundLevelTypeRadioButtonsAction();
    EXPECT_EQ(text->soundLevelString(), "40.0");
    EXPECT_FALSE(text->drawMaxValue());
    EXPECT_EQ(text->descriptionString(), "Leq (V), Flat") << "the device's unit for Default";
    EXPECT_FALSE(window->timeWeightingPopup()->isEnabled());
    EXPECT_TRUE(window->barMeterView()->drawMaxLines());

    // Lx with the window's percentile.
    window->soundLevelTypeRadioButtons()->button(2)->setChecked(true);
    window->soundLevelTypeRadioButtonsAction();
    window->setPercentileValue(150);
    EXPECT_EQ(window->percentileValue(), 100);
    window->setPercentileValue(-5);
    EXPECT_EQ(window->percentileValue(), 0);
    EXPECT_EQ(live->percentileValue(), 0);
    EXPECT_EQ(text->quantityString(), "L0 (V)");
}

TEST_F(SLMWindow, SensitivityIsTypedOrCalibratedAndNonsenseIsRefused)
{
    ZEVODeviceChannel* input = loop->getChannelAtIndex(0, true);
    input->setChannelUnitLabel("Pa");
    input->setSensitivity(0.05);
    window->deviceParametersChanged();
    window->updateChannelSensitivityText();
    QLineEdit* field = window->channelInputSensitivityTextField();
    EXPECT_TRUE(field->isEnabled());
    for (const char* bad : {"0", "abc", "-1", "inf", "nan"}) {
        type(field, bad);
        EXPECT_FALSE(window->channelSensitivityTextFieldAction(field)) << bad;
        EXPECT_DOUBLE_EQ(input->sensitivity(), 0.05) << bad;
    }
    type(field, "0.02");
    EXPECT_TRUE(window->channelSensitivityTextFieldAction(field));
    EXPECT_NEAR(input->sensitivity(), 0.02, 1e-6);

    // The channel reads 90 dB; calibrating to 94 dB scales the sensitivity
    // by 10^(−0.2).
    input->setSensitivity(0.05);
    window->liveLevelChannel()->setSoundLevel(90.0);
    type(window->calibratedInputLevelTextField(), "94");
    EXPECT_TRUE(window->calibrateButtonAction(window->channelInputCalibrationButton()));
    EXPECT_NEAR(input->sensitivity(), 0.05 * std::pow(10.0, -0.2), 1e-9);
    // Without a signal (−∞ dB) or with a level that is no number nothing changes.
    const double calibrated = input->sensitivity();
    for (const auto& [level, typed] : {std::pair {-std::numeric_limits<double>::infinity(), "94"},
                                       std::pair {90.0, "abc"}, std::pair {90.0, "inf"}}) {
        window->liveLevelChannel()->setSoundLevel(level);
        type(window->calibratedInputLevelTextField(), typed);
        EXPECT_FALSE(window->calibrateButtonAction(window->channelInputCalibrationButton())) << typed;
        EXPECT_DOUBLE_EQ(input->sensitivity(), calibrated) << typed;
    }
    EXPECT_EQ(window->slmTextView()->dBReferenceString(), "dB Re 20 \xC2\xB5Pa");
    EXPECT_EQ(window->unitLabeldB(), "SPL");
}

TEST_F(SLMWindow, ACaptureShownHereIsLetGoWhenItsWindowCloses)
{
    ZEVOSLMWinController* other = open("Meter 2");
    window->liveLevelChannel()->setSoundLevel(77.0);
    window->captureCurrentData(nullptr);
    ASSERT_EQ(window->numberOfCapturedDataStores(), 1u);
    auto* capture = dynamic_cast<ZEVOSLMDataChannel*>(window->capturedDataStoreAtIndex(0));
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(capture->isLive());

    other->updateDataSourceSelectionWithItem(capture);
    EXPECT_EQ(other->capturedChannel(), capture);
    EXPECT_FALSE(other->inputChannelIsCurrent());
    // A script reads the live input alone, as of every tool, not the capture.
    const tsl::ScriptParameter selected = other->scriptProperties().property("selectedChannels")->get();
    EXPECT_EQ(selected.evaluatedObjects(), (std::vector<tsl::ScriptableObject*> {loop->allChannels()[0]}));
    EXPECT_EQ(other->slmTextView()->soundLevelString(), "77.0");
    EXPECT_FALSE(other->frequencyWeightingPopup()->isEnabled());
    EXPECT_EQ(other->displayDataTypeSelection(), 1);
    // Back to the live channel by the switch; the capture stays selected.
    other->setDisplayDataTypeSelection(0);
    other->displayDataTypeSegControlAction();
    EXPECT_TRUE(other->inputChannelIsCurrent());
    EXPECT_EQ(other->capturedChannel(), capture);
    EXPECT_EQ(other->isDataSourceInUse(capture), 1);

    // Closing the capture's window takes it out of this one too.
    window->closeModule(&delegate);
    EXPECT_EQ(other->capturedChannel(), nullptr);
    EXPECT_EQ(other->selectedDataSources().size(), 1u);
    other->setDisplayDataTypeSelection(1);
    other->displayDataTypeSegControlAction();
    EXPECT_TRUE(other->inputChannelIsCurrent());
    other->refreshDisplay();
}

TEST_F(SLMWindow, MenuItemsFollowTheMetersRunState)
{
    struct Case {
        const char* title;
        bool enabled;
        const char* after;
    };
    const Case cases[] = {
        {"Zoom In", false, "Zoom In"},          {"Cursor 1", false, "Cursor 1"},
        {"Toggle Info", false, "Toggle Info"},  {"Start", true, "Start Meter"},
        {"Stop Analyzer", true, "Start Meter"}, {"Start All", true, "Start All"},
        {"Stop All", true, "Stop All"},         {"Pan", false, "Pan"},
        {"3D Track", false, "3D Track"},        {"Export Data", true, "Export Data"},
    };
    for (const Case& c : cases) {
        QAction item(QString::fromLatin1(c.title));
        item.setCheckable(true);
        item.setChecked(true);
        EXPECT_EQ(window->validateMenuItem(&item), c.enabled) << c.title;
        EXPECT_EQ(item.text(), QString::fromLatin1(c.after)) << c.title;
        if (std::string(c.title) == "Pan" || std::string(c.title) == "3D Track") {
            EXPECT_FALSE(item.isChecked()) << c.title;
        }
    }
    startWithDevice(window);
    QAction start(QStringLiteral("Start"));
    window->validateMenuItem(&start);
    EXPECT_EQ(start.text(), QStringLiteral("Stop Meter"));
}

namespace {

// Rows of the image's column `x`, from the top, until the meter's colours
// begin (anything brighter than the black background and not grey).
int firstColouredRow(const QImage& image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.saturation() > 120 && c.value() > 100)
            return y;
    }
    return -1;
}

} // namespace

TEST_F(SLMWindow, TheExportedDisplayShowsTheBarWhereTheLevelStands)
{
    // Top 100 dB, 10 dB a division: a level of 75 dB fills three quarters.
    window->verticalScalePopup()->setCurrentIndex(9);
    window->verticalScalePopupAction();
    type(window->maxValueTextField(), "100");
    window->maxValueTextFieldAction(window->maxValueTextField());
    window->liveLevelChannel()->setSoundLevel(75.0);
    window->liveLevelChannel()->setSoundLevelMax(75.0);
    window->liveLevelChannel()->setSoundLevelPeak(75.0);
    window->refreshDisplay();
    window->barMeterView()->setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    ASSERT_NEAR(window->barMeterView()->barValue(0), 0.75, 1e-6);

    TempDir dir;
    for (const char* name : {"meter.pdf", "meter.tif"}) {
        const std::string path = dir.path() + "/" + name;
        ASSERT_TRUE(window->copyDisplayToFile(path)) << name;
        std::string png = path;
        if (std::string(name).find(".pdf") != std::string::npos) {
            const CommandResult r = runCommand("pdftoppm -png -r 144 -singlefile " + shellQuote(path) + " "
                                               + shellQuote(dir.path() + "/page"));
            ASSERT_EQ(r.exitCode, 0) << r.output;
            png = dir.path() + "/page.png";
        }
        const QImage image = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << name;
        // The meter's column: the one whose colours reach highest; its bar
        // then spans three quarters of the meter's height below that.
        int best = image.height();
        int column = -1;
        for (int x = 0; x < image.width(); x += 2) {
            const int y = firstColouredRow(image, x);
            if (y >= 0 && y < best) {
                best = y;
                column = x;
            }
        }
        ASSERT_GE(column, 0) << name << ": no bar in the picture";
        int bottom = best;
        while (bottom + 1 < image.height() && image.pixelColor(column, bottom + 1).saturation() > 120)
            ++bottom;
        const double barHeight = bottom - best + 1;
        // Blue at the foot, green at the half, yellow near the top.
        EXPECT_GT(image.pixelColor(column, bottom - 1).blue(), 150) << name;
        EXPECT_GT(image.pixelColor(column, int(bottom - barHeight * 0.5 / 0.75)).green(), 150) << name;
        EXPECT_GT(barHeight, 20.0) << name;
    }
}

// The meter's own toolbar: drawers, print, display preferences and the
// three actions; no cursor modes or read-out drawer, which it has not.
TEST_F(SLMWindow, ItsToolbarHoldsTheMetersItems)
{
    using W = ZEVOSLMWinController;
    const std::vector<std::string> defaults = {W::kDataDrawerItem,  W::kControlsDrawerItem, W::kSeparatorItem,
                                               W::kPrintItem,       W::kDisplayPrefsItem,   W::kStartAnalyzerItem,
                                               W::kCaptureDataItem, W::kExportDataItem,     W::kFlexibleSpaceItem};
    EXPECT_EQ(window->toolbarDefaultItemIdentifiers(), defaults);
    EXPECT_EQ(window->toolbarItemIdentifiers(), defaults) << "a new toolbar shows them";
    EXPECT_EQ(
        window->toolbarAllowedItemIdentifiers(),
        (std::vector<std::string> {W::kDataDrawerItem, W::kControlsDrawerItem, W::kPrintItem, W::kStartAnalyzerItem,
                                   W::kCaptureDataItem, W::kExportDataItem, W::kCustomizeItem, W::kDisplayPrefsItem,
                                   W::kFlexibleSpaceItem, W::kSpaceItem, W::kSeparatorItem}));
}
