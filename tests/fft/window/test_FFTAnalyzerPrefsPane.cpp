// The FFT analyzer's preferences page: the factory settings it registers
// for the 18 keys, the values it refuses, the log-top field's SI prefixes,
// and a new window starting from what the page stored.

#include "FFTAnalyzerFixture.h"

#include "DefaultsStorage.h"
#include "FFTChannelProbe.h"
#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVODataChannel.h"
#include "ZEVOFFTAnalyzerPrefsPane.h"
#include "ZEVOFormattedNumber.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <memory>

using namespace tsl::test;
using namespace ffttest;

namespace {

class FFTAnalyzerPrefsPane : public FFTAnalyzerFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the device is plugged in and the pane is loaded, since
        // both build on it.
        FFTAnalyzerFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        pane = ZVOPreferencesPane::load<ZEVOFFTAnalyzerPrefsPane>();
    }
    void TearDown() override
    {
        // The base fixture is taken down while the pane still exists, then the pane goes, and the
        // storage is replaced last, when the pane no longer uses it.
        FFTAnalyzerFixture::TearDown();
        pane.reset();
        // The next test starts without this one's registrations.
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    }

    static void type(QLineEdit* field, const char* text)
    {
        // Setting the text from code does not emit editingFinished, the signal that a user's
        // Return or loss of focus would cause, so it is emitted by hand.
        field->setText(QString::fromUtf8(text));
        emit field->editingFinished();
    }
    static void choose(QComboBox* popup, const char* title)
    {
        const int index = popup->findText(QString::fromUtf8(title));
        // A fatal check inside a helper ends only the helper. If the title is missing the test is
        // marked as failed but continues with the pop-up unchanged.
        ASSERT_GE(index, 0) << title;
        // Selecting an index from code does not emit activated, which Qt reserves for a choice by
        // the user; hence the explicit signal after it.
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    static tsl::UserDefaults& defaults() { return tsl::UserDefaults::standard(); }

    ZEVODeviceChannelSetup* loop = nullptr;
    std::unique_ptr<ZEVOFFTAnalyzerPrefsPane> pane;
};

} // namespace

TEST_F(FFTAnalyzerPrefsPane, RegistersEveryKeyWithFactoryValuesTheWindowTakes)
{
    const char* keys[] = {
        "FFTDefaultFrequencySpanKey",     "FFTDefaultFrequencyResolutionKey", "FFTDefaultWindowTypeKey",
        "FFTDefaultAverageTypeKey",       "FFTDefaultFrequencyWeightingKey",  "FFTDefaultAveragesKey",
        "FFTDefaultOverlapKey",           "FFTDefaultGuardbandingKey",        "FFTDefaultAntialiasingKey",
        "FFTDefaultVerticalScaleTypeKey", "FFTDefaultVerticalLevelTypeKey",   "FFTDefaultHorizontalScaleTypeKey",
        "FFTDefaultAutoScaleTypeKey",     "FFTDefaultVerticalScaleLinKey",    "FFTDefaultVerticalScaleLogKey",
        "FFTDefaultMaxValueLogKey",       "FFTDefaultVerticalScaledBKey",     "FFTDefaultMaxValuedBKey"};
    // Nothing has been typed or chosen yet, so a value under a key can only come from the
    // registration.
    for (const char* key : keys)
        EXPECT_FALSE(defaults().objectForKey(key).isNone()) << key;
    // Equal minimum and maximum sizes give the page a fixed size.
    EXPECT_EQ(pane->minSize(), QSize(655, 380));
    EXPECT_EQ(pane->maxSize(), QSize(655, 380));
    EXPECT_THAT(readabilityProblemsWhenShown(pane->preferencesView()), ::testing::IsEmpty());

    // A new window starts from them: every stored title is an item of its
    // pop-ups, and the resolution gives it lines it takes.
    openAnalyzer(loop);
    ZEVOFFTToolControls* c = window->controls();
    const std::pair<const char*, QComboBox*> titled[] = {
        {"FFTDefaultWindowTypeKey", c->windowingPopup()},
        {"FFTDefaultAverageTypeKey", c->averagingPopup()},
        {"FFTDefaultFrequencyWeightingKey", c->frequencyWeightingPopup()},
        {"FFTDefaultVerticalScaleTypeKey", c->verticalScaleTypePopup()},
        {"FFTDefaultVerticalLevelTypeKey", c->levelTypePopup()},
        {"FFTDefaultHorizontalScaleTypeKey", c->horizontalScaleTypePopup()},
    };
    // These settings are stored as the title of the item, not as its index. A renamed item in the
    // window's pop-ups would no longer match the stored text, and this comparison would show it.
    for (const auto& [key, popup] : titled)
        EXPECT_EQ(popup->currentText().toStdString(), defaults().stringForKey(key)) << key;
    // The stored setting is a resolution in hertz, and the window turns it into a length: 48000 /
    // 10 = 4800.
    EXPECT_EQ(window->controls()->FFTLength(), 4800u) << "10 Hz at 48 kHz";
    EXPECT_EQ(base(window->liveChannel(0))->autoScale(), 2u);
}

TEST_F(FFTAnalyzerPrefsPane, TheLogTopReadsSIPrefixesAndShowsThemBack)
{
    struct Case {
        const char* typed;
        float stored;
        // nullptr: the formatter's own form, not checked here.
        const char* shown;
    };
    // Case matters, since m is a thousandth and M a million. A blank before the prefix is allowed,
    // and the letter u is read as the micro sign and shown back as one. A number typed without a
    // prefix may gain one: 0.5 is shown as 500.0m.
    const Case cases[] = {
        {"2m", 0.002f, "2.0m"},          {"2 m", 0.002f, "2.0m"}, {"3k", 3000.0f, "3.0k"}, {"1M", 1e6f, "1.0M"},
        {"1G", 1e9f, nullptr},           {"7p", 7e-12f, nullptr}, {"4n", 4e-9f, "4.0n"},   {"5u", 5e-6f, "5.0\u00b5"},
        {"5\u00b5", 5e-6f, "5.0\u00b5"}, {"0.5", 0.5f, "500.0m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(pane->maxValueLogTextField(), c.typed);
        EXPECT_FLOAT_EQ(defaults().floatForKey("FFTDefaultMaxValueLogKey"), c.stored);
        if (c.shown) {
            EXPECT_EQ(pane->maxValueLogTextField()->text(), QString::fromUtf8(c.shown));
        }
        // The tolerance is a thousandth of the expected value, because a fixed one would accept
        // anything for 7p. Text that cannot be read counts as 0 and fails, since every expected
        // value is above zero.
        EXPECT_NEAR(readFormattedNumber(pane->maxValueLogTextField()->text().toStdString()).value_or(0.0), c.stored,
                    c.stored * 1e-3)
            << "what is shown reads back";
    }
}

TEST_F(FFTAnalyzerPrefsPane, ValuesTheAnalyzerWouldNotTakeAreRefused)
{
    struct Case {
        QLineEdit* field;
        const char* key;
        const char* typed;
    };
    // A fraction of an average is refused rather than cut to 2, and an overlap of 100 is already
    // too much. In m2 the prefix comes before the number, so it does not read as one. As no entry
    // is accepted, each case starts from the same stored value as the one before.
    const Case cases[] = {
        {pane->frequencyResolutionTextField(), "FFTDefaultFrequencyResolutionKey", "0"},
        {pane->frequencyResolutionTextField(), "FFTDefaultFrequencyResolutionKey", "-5"},
        {pane->frequencyResolutionTextField(), "FFTDefaultFrequencyResolutionKey", "abc"},
        {pane->frequencyResolutionTextField(), "FFTDefaultFrequencyResolutionKey", "inf"},
        {pane->averagesTextField(), "FFTDefaultAveragesKey", "0"},
        {pane->averagesTextField(), "FFTDefaultAveragesKey", "2.5"},
        {pane->overlapTextField(), "FFTDefaultOverlapKey", "100"},
        {pane->overlapTextField(), "FFTDefaultOverlapKey", "-1"},
        {pane->maxValueLogTextField(), "FFTDefaultMaxValueLogKey", "0"},
        {pane->maxValueLogTextField(), "FFTDefaultMaxValueLogKey", "m2"},
        {pane->maxValuedBTextField(), "FFTDefaultMaxValuedBKey", "loud"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        // Both the stored value and the shown text are taken before typing, because a refusal has
        // to leave the first alone and restore the second.
        const tsl::Value before = defaults().objectForKey(c.key);
        const QString shown = c.field->text();
        type(c.field, c.typed);
        EXPECT_EQ(defaults().objectForKey(c.key), before);
        EXPECT_EQ(c.field->text(), shown) << "the stored value is shown again";
    }
    // Valid entries go through the same fields at the end. Without them, a page that refused
    // everything would pass the cases above.
    type(pane->frequencyResolutionTextField(), "2.5");
    EXPECT_FLOAT_EQ(defaults().floatForKey("FFTDefaultFrequencyResolutionKey"), 2.5f);
    type(pane->overlapTextField(), "75");
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("FFTDefaultOverlapKey"), 75.0);
}

TEST_F(FFTAnalyzerPrefsPane, ANewWindowStartsWithWhatThePaneStored)
{
    choose(pane->windowTypePopUp(), "Hann");
    // Chosen by position rather than by title, with the same two steps as the helper: set the
    // index, then emit the signal.
    pane->frequencySpanPopUp()->setCurrentIndex(1);
    emit pane->frequencySpanPopUp()->activated(1);
    choose(pane->averageTypePopUp(), "Exponential");
    type(pane->averagesTextField(), "8");
    choose(pane->verticalScaleTypePopUp(), "Logarithmic");
    choose(pane->autoscaleTypePopUp(), "Off");
    type(pane->maxValueLogTextField(), "2m");
    // Stored as well, but it must not become the top of the new channel, because the scale chosen
    // above is logarithmic.
    type(pane->maxValuedBTextField(), "90");
    pane->guardbandingButton()->click();
    EXPECT_EQ(defaults().integerForKey("FFTDefaultGuardbandingKey"), 1);

    // Opened only after all the entries, since the stored settings are what a new window starts
    // from.
    openAnalyzer(loop);
    ZEVOFFTToolControls* c = window->controls();
    EXPECT_EQ(c->windowingPopup()->currentText(), QStringLiteral("Hann"));
    EXPECT_EQ(c->frequencySpanPopup()->currentIndex(), 1);
    EXPECT_EQ(c->averagingPopup()->currentText(), QStringLiteral("Exponential"));
    EXPECT_EQ(c->numberOfAverages(), 8);
    EXPECT_TRUE(c->guardbanding());
    ZEVODataChannel* channel = base(window->liveChannel(0));
    // The title Off arrives in the channel as 0, where the factory setting gave 2.
    EXPECT_EQ(channel->autoScale(), 0u);
    // On the logarithmic scale the new channel's top is the log top.
    EXPECT_NEAR(channel->verticalOffsetForText(), 0.002, 1e-6);
}
