// The dual FFT analyzer's preferences page: the factory values it shows and
// registers for the 21 keys, which a new window starts from; the values it
// refuses; the log top's SI prefixes; and defaults that reach new windows
// only.

#include "DualFFTFixture.h"

#include "DefaultsStorage.h"
#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVODualFFTAnalyzerPrefsPane.h"
#include "ZEVODualFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <memory>

using namespace tsl::test;

namespace {

// Edits the preferences page as a user would and follows each value from the control into the
// defaults store, back to the control, and on into windows opened later. Loading the page
// registers the factory values, so it must happen before a test reads them or opens a window that
// should start from them. The store lives in memory and is replaced around each test. The helpers
// set a control and then send the signal that a user's entry would send, which is what makes the
// page store the value.
class DualFFTPrefsPane : public DualFFTFixture {
protected:
    void SetUp() override
    {
        // Put in place before the fixture or the page touches the defaults, so that nothing a test
        // stores reaches the user's real settings or depends on them.
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        DualFFTFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        pane = ZVOPreferencesPane::load<ZEVODualFFTAnalyzerPrefsPane>();
    }
    void TearDown() override
    {
        // The fixture is torn down while the page and its store still exist; the page goes next
        // and the store is replaced last, so neither loses the defaults while in use.
        DualFFTFixture::TearDown();
        pane.reset();
        // The next test starts without this one's registrations.
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    }

    static void type(QLineEdit* field, const char* text)
    {
        // Setting the text from code does not send editingFinished, so the signal is sent by hand;
        // without it the page would never see the entry.
        field->setText(QString::fromUtf8(text));
        emit field->editingFinished();
    }
    static void choose(QComboBox* popup, int index)
    {
        // As with the text fields, changing the index from code sends no activated signal, and the
        // index has to be in place before the signal goes out.
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    static tsl::UserDefaults& defaults() { return tsl::UserDefaults::standard(); }

    ZEVODeviceChannelSetup* loop = nullptr;
    std::unique_ptr<ZEVODualFFTAnalyzerPrefsPane> pane;
};

} // namespace

TEST_F(DualFFTPrefsPane, ControlsShowTheFactoryValuesANewWindowStartsWith)
{
    // What each control shows, read back through its own key's type.
    const std::pair<const char*, QString> shown[] = {
        {"DualFFTDefaultFrequencySpanKey", pane->frequencySpanPopUp()->currentText()},
        {"DualFFTDefaultFrequencyResolutionKey", pane->frequencyResolutionTextField()->text()},
        {"DualFFTDefaultWindowTypeKey", pane->windowTypePopUp()->currentText()},
        {"DualFFTDefaultAverageTypeKey", pane->averageTypePopUp()->currentText()},
        {"DualFFTDefaultAveragesKey", pane->averagesTextField()->text()},
        {"DualFFTDefaultOverlapKey", pane->overlapTextField()->text()},
        {"DualFFTDefaultHorizontalScaleTypeKey", pane->horizontalScaleTypePopUp()->currentText()},
        {"DualFFTDefaultAutoScaleTypeKey", pane->autoscaleTypePopUp()->currentText()},
        {"DualFFTDefaultMaxValueLogKey", pane->maxValueLogTextField()->text()},
        {"DualFFTDefaultMaxValuedBKey", pane->maxValuedBTextField()->text()},
        {"DualFFTDefaultExcitationPresendsKey", pane->excitationPresendsTextField()->text()},
        {"DualFFTDefaultExcitationLevelKey", pane->excitationLevelTextField()->text()},
    };
    // Paired with the table above by position, not by key: a new entry has to go to the same place
    // in both, or the texts of different keys are compared.
    const std::pair<const char*, QString> expected[] = {
        {"DualFFTDefaultFrequencySpanKey", "Full span"},
        {"DualFFTDefaultFrequencyResolutionKey", "5.859375"},
        {"DualFFTDefaultWindowTypeKey", "Hann"},
        {"DualFFTDefaultAverageTypeKey", "Linear"},
        {"DualFFTDefaultAveragesKey", "16"},
        {"DualFFTDefaultOverlapKey", "0"},
        {"DualFFTDefaultHorizontalScaleTypeKey", "Logarithmic"},
        {"DualFFTDefaultAutoScaleTypeKey", "Off"},
        {"DualFFTDefaultMaxValueLogKey", "10.0"},
        {"DualFFTDefaultMaxValuedBKey", "20"},
        {"DualFFTDefaultExcitationPresendsKey", "1"},
        {"DualFFTDefaultExcitationLevelKey", "-10"},
    };
    for (std::size_t i = 0; i < std::size(shown); ++i)
        EXPECT_EQ(shown[i].second, expected[i].second) << shown[i].first;
    // These popups are checked by index instead of title; the title is printed only when a check
    // fails.
    const std::pair<QComboBox*, int> indices[] = {
        {pane->verticalScaleLinPopUp(), 0},    {pane->verticalScaleLogPopUp(), 0},
        {pane->verticalScaledBPopUp(), 6},     {pane->excitationOutputChannelPopUp(), 1},
        {pane->excitationTypePopUp(), 0},      {pane->excitationFrequencyWeightingPopUp(), 0},
        {pane->excitationSweepTypePopUp(), 0},
    };
    for (const auto& [popup, index] : indices)
        EXPECT_EQ(popup->currentIndex(), index) << popup->currentText().toStdString();
    EXPECT_FALSE(pane->guardbandingButton()->isChecked());
    EXPECT_TRUE(pane->antialiasingButton()->isChecked());

    // Registered with the factory table's values and types.
    for (const ZEVODualFFTOptionRules::DefaultEntry& entry : ZEVODualFFTOptionRules::factoryDefaults()) {
        // Comparing whole values takes in the type as well as the number, so each default must be
        // registered in the form the factory table gives it.
        const tsl::Value stored = defaults().objectForKey(entry.key);
        EXPECT_EQ(stored, entry.value) << entry.key;
    }
    // Equal minimum and maximum sizes mean that the page cannot be resized, so all its texts have
    // to be readable at this one size.
    EXPECT_EQ(pane->minSize(), QSize(655, 477));
    EXPECT_EQ(pane->maxSize(), QSize(655, 477));
    EXPECT_THAT(readabilityProblemsWhenShown(pane->preferencesView()), ::testing::IsEmpty());

    // Opened after the page has registered its values, so the controls compared below come from
    // the same defaults that the page shows.
    ZEVODualFFTWinController* w = open(loop);
    ZEVOFFTToolControls* c = w->controls();
    EXPECT_EQ(c->frequencySpanPopup()->currentIndex(), 0);
    EXPECT_EQ(c->windowingPopup()->currentText(), pane->windowTypePopUp()->currentText());
    EXPECT_EQ(c->averagingPopup()->currentText(), pane->averageTypePopUp()->currentText());
    EXPECT_EQ(c->horizontalScaleTypePopup()->currentText(), pane->horizontalScaleTypePopUp()->currentText());
    EXPECT_EQ(c->numberOfAverages(), 16);
    // The length is the sample rate over the resolution: 48000 / 5.859375 = 8192, a power of two.
    EXPECT_EQ(w->FFTLength(), 8192) << "5.859375 Hz at 48 kHz";
    ASSERT_NE(w->measurement(0), nullptr);
    EXPECT_EQ(w->measurement(0)->dataBufferLength(), 8192u) << "the first measurement takes the window's length";
    // Mode 0 is the first title in the autoscale list, the Off that the page shows.
    EXPECT_EQ(w->measurement(0)->autoScale(), 0u);
    EXPECT_EQ(w->measurement(0)->verticalScaledBSelection(), 6u);
}

TEST_F(DualFFTPrefsPane, TheLogTopReadsSIPrefixesAndShowsThemAtOneDecimal)
{
    struct Case {
        const char* typed;
        float stored;
        const char* shown;
    };
    for (const Case c : {Case {"2k", 2000.0f, "2.0k"}, Case {"2 k", 2000.0f, "2.0k"}, Case {"0.5", 0.5f, "500.0m"},
                         Case {"3m", 0.003f, "3.0m"}}) {
        SCOPED_TRACE(c.typed);
        // One entry has to do two things: store the plain number and rewrite the field. Typing 0.5
        // stores 0.5 and shows 500.0m, since values below one are shown in thousandths.
        type(pane->maxValueLogTextField(), c.typed);
        // A float comparison with tolerance, as 3m becomes 0.003, which binary floating point
        // cannot hold exactly.
        EXPECT_FLOAT_EQ(defaults().floatForKey("DualFFTDefaultMaxValueLogKey"), c.stored);
        EXPECT_EQ(pane->maxValueLogTextField()->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(DualFFTPrefsPane, ValuesTheAnalyzerWouldNotTakeAreRefused)
{
    struct Case {
        QLineEdit* field;
        const char* key;
        const char* typed;
    };
    // The values lie on or past the edge of what each setting can mean: an overlap of 100 percent
    // would never advance to new samples, and a logarithmic axis cannot end at 0. Infinity and NaN
    // can be read as numbers, so a check for valid digits alone would not stop them; 1.5 is a
    // number, but not a whole count of presends.
    const Case cases[] = {
        {pane->frequencyResolutionTextField(), "DualFFTDefaultFrequencyResolutionKey", "0"},
        {pane->frequencyResolutionTextField(), "DualFFTDefaultFrequencyResolutionKey", "-5"},
        {pane->frequencyResolutionTextField(), "DualFFTDefaultFrequencyResolutionKey", "inf"},
        {pane->frequencyResolutionTextField(), "DualFFTDefaultFrequencyResolutionKey", "nan"},
        {pane->frequencyResolutionTextField(), "DualFFTDefaultFrequencyResolutionKey", "fine"},
        {pane->averagesTextField(), "DualFFTDefaultAveragesKey", "0"},
        {pane->overlapTextField(), "DualFFTDefaultOverlapKey", "100"},
        {pane->excitationPresendsTextField(), "DualFFTDefaultExcitationPresendsKey", "-1"},
        {pane->excitationPresendsTextField(), "DualFFTDefaultExcitationPresendsKey", "1.5"},
        {pane->maxValueLogTextField(), "DualFFTDefaultMaxValueLogKey", "0"},
        {pane->excitationLevelTextField(), "DualFFTDefaultExcitationLevelKey", "loud"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        // Value and text are taken anew for each case, so the check is that nothing changed,
        // whatever the factory value is.
        const tsl::Value before = defaults().objectForKey(c.key);
        const QString shown = c.field->text();
        type(c.field, c.typed);
        EXPECT_EQ(defaults().objectForKey(c.key), before);
        // The field must not keep the refused text, or the page would show a value that is not
        // stored.
        EXPECT_EQ(c.field->text(), shown) << "the stored value is shown again";
    }
    // Valid entries in the same fields must still go through, here a fraction and a negative
    // level; otherwise a page that refused everything would pass.
    type(pane->frequencyResolutionTextField(), "2.5");
    EXPECT_FLOAT_EQ(defaults().floatForKey("DualFFTDefaultFrequencyResolutionKey"), 2.5f);
    type(pane->excitationLevelTextField(), "-20.5");
    EXPECT_FLOAT_EQ(defaults().floatForKey("DualFFTDefaultExcitationLevelKey"), -20.5f);
}

TEST_F(DualFFTPrefsPane, ChangedDefaultsReachTheNextWindowOnly)
{
    // Opened before any change, so it holds the factory values: 16 averages and span 0.
    ZEVODualFFTWinController* before = open(loop, "Dual FFT 1");
    choose(pane->frequencySpanPopUp(), 2);
    // Looked up by title because this default is stored as its title, while the span is stored as
    // an index.
    choose(pane->autoscaleTypePopUp(), pane->autoscaleTypePopUp()->findText(QStringLiteral("Increase")));
    type(pane->averagesTextField(), "4");
    // A click toggles the box. Guardbanding is off at the factory setting, so one click turns it
    // on and stores 1.
    pane->guardbandingButton()->click();
    EXPECT_EQ(defaults().integerForKey("DualFFTDefaultFrequencySpanKey"), 2);
    EXPECT_EQ(defaults().stringForKey("DualFFTDefaultAutoScaleTypeKey"), "Increase");
    EXPECT_EQ(defaults().integerForKey("DualFFTDefaultGuardbandingKey"), 1);

    // The open window copied its values when it was made, so a changed default must not alter a
    // measurement setup already in use.
    EXPECT_EQ(before->controls()->frequencySpanPopup()->currentIndex(), 0);
    EXPECT_EQ(before->controls()->numberOfAverages(), 16);
    EXPECT_EQ(before->measurement(0)->autoScale(), 0u);

    // The same page edits must show in full here, which tells a window that ignores the defaults
    // from one that is merely left alone.
    ZEVODualFFTWinController* after = open(loop, "Dual FFT 2");
    EXPECT_EQ(after->controls()->frequencySpanPopup()->currentIndex(), 2);
    EXPECT_EQ(after->controls()->numberOfAverages(), 4);
    EXPECT_TRUE(after->controls()->guardbanding());
    // The autoscale mode is the title's place in the list, not only off/on.
    EXPECT_EQ(after->measurement(0)->autoScale(), 2u);
}
