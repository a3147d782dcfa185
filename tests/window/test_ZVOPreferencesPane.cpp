// A tool kind's preferences page: its defaults are registered once, from
// the values its controls are built with; a value the user stored wins over
// them and outlives a relaunch; the page goes with its pane.

#include "SettingsFileStorage.h"
#include "TempDir.h"
#include "UserDefaults.h"
#include "ZVOPrefPaneDefaults.h"
#include "ZVOPreferencesPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A page as a tool builds it: a popup stored by index, one by title, a check
// box and three number fields, each with its factory value.
class SamplePane : public ZVOPreferencesPane {
public:
    // The values set on the controls here are the factory values: registerAndShow later registers
    // them as defaults. Index 2 of the first popup is "5 kHz" and index 1 of the second is "Flat
    // Top".
    SamplePane()
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        span = new QComboBox;
        span->addItems({"1 kHz", "2 kHz", "5 kHz", "10 kHz"});
        span->setCurrentIndex(2);
        window = new QComboBox;
        window->addItems({"Hann", "Flat Top", "Blackman"});
        window->setCurrentIndex(1);
        grid = new QCheckBox("Draw grid");
        grid->setChecked(true);
        averages = new QLineEdit("16");
        resolution = new QLineEdit("2.5");
        overlap = new QLineEdit("66.7");
        // The list's type is spelled out because the controls are of three different classes, from
        // which no common element type can be deduced.
        for (QWidget* w : std::initializer_list<QWidget*> {span, window, grid, averages, resolution, overlap})
            layout->addWidget(w);
        // Before the page registers anything, the kind's keys read nothing.
        keysBeforeRegistration = tsl::UserDefaults::standard().objectForKey("SampleSpanKey").isNone();
        setPreferencesView(page);
        // The kind of binding decides what is stored: the item's index, its title, the check state
        // as 0 or 1, or a number of the type given.
        defaults.bindIndex(span, "SampleSpanKey");
        defaults.bindTitle(window, "SampleWindowKey");
        defaults.bindState(grid, "SampleGridKey");
        defaults.bindNumber(averages, "SampleAveragesKey", ZVOPrefPaneDefaults::Number::Integer);
        defaults.bindNumber(resolution, "SampleResolutionKey", ZVOPrefPaneDefaults::Number::Float);
        defaults.bindNumber(overlap, "SampleOverlapKey", ZVOPrefPaneDefaults::Number::Double);
    }

    // A virtual call made from the base class's constructor would not reach this override. It
    // therefore has to come from load, once the object is complete, and the counter shows how
    // often it did.
    void setUserDefaults() override
    {
        ++setUserDefaultsCalls;
        // Called after the constructor: every control exists.
        controlsExisted = preferencesView() && span && overlap;
        defaults.registerAndShow();
    }
    QSize minSize() const override { return {400, 300}; }
    QSize maxSize() const override { return {400, 300}; }

    ZVOPrefPaneDefaults defaults;
    QComboBox* span = nullptr;
    QComboBox* window = nullptr;
    QCheckBox* grid = nullptr;
    QLineEdit* averages = nullptr;
    QLineEdit* resolution = nullptr;
    QLineEdit* overlap = nullptr;
    int setUserDefaultsCalls = 0;
    bool controlsExisted = false;
    // True when the span key read nothing, despite the name. It holds for the first pane after a
    // relaunch only, since registrations made by that pane stay in place for the next.
    bool keysBeforeRegistration = false;
};

// setText does not emit editingFinished, so the signal is sent by hand, as if the user had pressed
// Return.
void enter(QLineEdit* field, const QString& text)
{
    field->setText(text);
    emit field->editingFinished();
}

class PreferencesPane : public ::testing::Test {
protected:
    void SetUp() override { relaunch(); }
    void TearDown() override
    {
        // Leaves the file storage before the temporary folder is removed along with the fixture,
        // and gives the next test an empty store.
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    }
    // A new process over the same settings file: what was synchronised is
    // read back, every registration is forgotten.
    void relaunch()
    {
        // Synchronising has to come first: values not yet written to the file would be lost with
        // the old storage.
        tsl::UserDefaults::standard().synchronize();
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::SettingsFileStorage>(dir / "Tessaline.conf"));
    }
    tsl::UserDefaults& defaults() { return tsl::UserDefaults::standard(); }

    tsl::test::TempDir dir;
};

} // namespace

TEST_F(PreferencesPane, TheBaseIsEmptyWithZeroSizesAndKeepsWhatItIsNamed)
{
    auto pane = ZVOPreferencesPane::load<ZVOPreferencesPane>();
    EXPECT_EQ(pane->minSize(), QSize(0, 0));
    EXPECT_EQ(pane->maxSize(), QSize(0, 0));
    EXPECT_EQ(pane->preferencesView(), nullptr);

    std::string name = "Sound Level Meter";
    pane->setIdentifier(name);
    pane->setLabel(name);
    pane->setPaletteLabel(name);
    name = "changed";
    EXPECT_EQ(pane->identifier(), "Sound Level Meter") << "the pane keeps a copy";
    EXPECT_EQ(pane->label(), "Sound Level Meter");
    EXPECT_EQ(pane->paletteLabel(), "Sound Level Meter");
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    pane->setImage(QIcon(pixmap));
    EXPECT_FALSE(pane->image().isNull());
}

TEST_F(PreferencesPane, SetUserDefaultsRunsOnceAfterThePageIsBuilt)
{
    auto pane = ZVOPreferencesPane::load<SamplePane>();
    EXPECT_EQ(pane->setUserDefaultsCalls, 1);
    EXPECT_TRUE(pane->controlsExisted);
    EXPECT_TRUE(pane->keysBeforeRegistration);
    // Repeated calls are allowed. The guard is in the pane and not in the caller.
    pane->awakeFromNib();
    pane->awakeFromNib();
    EXPECT_EQ(pane->setUserDefaultsCalls, 1) << "a page registers its defaults only once";

    auto second = ZVOPreferencesPane::load<SamplePane>();
    EXPECT_EQ(second->setUserDefaultsCalls, 1) << "once per pane";
}

TEST_F(PreferencesPane, TheControlsFactoryValuesBecomeTheRegisteredDefaults)
{
    auto pane = ZVOPreferencesPane::load<SamplePane>();
    // The checks compare typed values and not their text: an integer for the popup index, a string
    // for the title. 66.7 has no exact float form, so a double key that went through float would
    // differ.
    EXPECT_EQ(defaults().objectForKey("SampleSpanKey"), tsl::Value(2));
    EXPECT_EQ(defaults().objectForKey("SampleWindowKey"), tsl::Value("Flat Top"));
    EXPECT_EQ(defaults().objectForKey("SampleGridKey"), tsl::Value(1));
    EXPECT_EQ(defaults().objectForKey("SampleAveragesKey"), tsl::Value(16));
    EXPECT_EQ(defaults().objectForKey("SampleResolutionKey"), tsl::Value(2.5f));
    EXPECT_EQ(defaults().objectForKey("SampleOverlapKey"), tsl::Value(66.7));
    EXPECT_EQ(pane->resolution->text(), "2.5");
    EXPECT_EQ(pane->overlap->text(), "66.7");

    // Registration writes nothing: a launch alone leaves the settings file as it was.
    relaunch();
    // The registered default is gone with the old store, so a value found here would have come
    // from the file.
    EXPECT_TRUE(defaults().objectForKey("SampleSpanKey").isNone());
}

TEST_F(PreferencesPane, UserValuesAreWrittenAtOnceSurviveARelaunchAndWin)
{
    {
        auto pane = ZVOPreferencesPane::load<SamplePane>();
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // signal is sent by hand. The check box needs no such help, as click() emits its own
        // signals.
        pane->span->setCurrentIndex(0);
        emit pane->span->activated(0);
        pane->window->setCurrentIndex(2);
        emit pane->window->activated(2);
        pane->grid->click();
        enter(pane->averages, "64");
        // The blanks around the number are dropped, and the field is rewritten from the stored
        // value as "0.1".
        enter(pane->resolution, " 0.1 ");
        enter(pane->overlap, "50");
        EXPECT_EQ(defaults().integerForKey("SampleSpanKey"), 0) << "each change writes its key at once";
        EXPECT_EQ(defaults().stringForKey("SampleWindowKey"), "Blackman");
        EXPECT_EQ(defaults().integerForKey("SampleGridKey"), 0);
        EXPECT_EQ(defaults().integerForKey("SampleAveragesKey"), 64);
        EXPECT_EQ(defaults().floatForKey("SampleResolutionKey"), 0.1f);
        EXPECT_EQ(pane->resolution->text(), "0.1") << "the field shows the stored value back";
    }
    relaunch();

    auto pane = ZVOPreferencesPane::load<SamplePane>();
    EXPECT_EQ(pane->span->currentIndex(), 0) << "the stored value wins over the control's factory value";
    EXPECT_EQ(pane->window->currentText(), "Blackman");
    EXPECT_FALSE(pane->grid->isChecked());
    EXPECT_EQ(pane->averages->text(), "64");
    EXPECT_EQ(pane->resolution->text(), "0.1");
    EXPECT_EQ(pane->overlap->text(), "50");

    // The factory values are still registered beneath the user's.
    defaults().removeObjectForKey("SampleSpanKey");
    // Removing the user's 0 uncovers the registered 2. Had the stored value been registered as the
    // default, 0 would remain.
    EXPECT_EQ(defaults().integerForKey("SampleSpanKey"), 2);
}

TEST_F(PreferencesPane, StoredValuesThePageCannotShowAndBadEntriesAreRefused)
{
    // The values are stored before the page loads. The popup has 4 items, so index 9 is out of
    // range, "Kaiser" is not among the titles, and the last is no number.
    defaults().setInteger(9, "SampleSpanKey");
    defaults().setString("Kaiser", "SampleWindowKey");
    defaults().setString("not a number", "SampleOverlapKey");
    auto pane = ZVOPreferencesPane::load<SamplePane>();
    EXPECT_EQ(pane->span->currentIndex(), 2) << "no such item: the factory selection stays";
    EXPECT_EQ(pane->window->currentText(), "Flat Top");
    EXPECT_EQ(pane->overlap->text(), "66.7");

    // Entries that are no finite number leave the stored value and show it again.
    for (const char* text : {"", "abc", "12abc", "inf", "nan", "1e999"}) {
        SCOPED_TRACE(text);
        // The whole text must be a number, so "12abc" is refused in spite of its leading digits.
        // "1e999" is too large for a double and counts as not finite.
        enter(pane->resolution, QString::fromLatin1(text));
        EXPECT_EQ(defaults().floatForKey("SampleResolutionKey"), 2.5f);
        EXPECT_EQ(pane->resolution->text(), "2.5");
    }
    // The entry is rounded and not cut off: 12.6 becomes 13, where cutting would give 12.
    enter(pane->averages, "12.6");
    EXPECT_EQ(defaults().objectForKey("SampleAveragesKey"), tsl::Value(13)) << "an integer key stores a whole number";
    EXPECT_EQ(pane->averages->text(), "13");
}

TEST_F(PreferencesPane, ThePageGoesWithItsPaneAndAFreedPageIsForgotten)
{
    auto pane = ZVOPreferencesPane::load<SamplePane>();
    QPointer<QWidget> page = pane->preferencesView();
    QWidget window;
    // The window is now the page's parent, yet the pane must still delete the page. A deleted
    // QWidget leaves its parent's list, so the window does not delete it a second time.
    page->setParent(&window);
    pane.reset();
    EXPECT_TRUE(page.isNull()) << "the page's controls call into its pane";

    auto other = ZVOPreferencesPane::load<SamplePane>();
    {
        // This window dies at the end of the block and deletes its child, the page. The pane has
        // to notice, or its own destructor would delete the page again.
        QWidget shortLived;
        other->preferencesView()->setParent(&shortLived);
    }
    EXPECT_EQ(other->preferencesView(), nullptr) << "a window that freed the page leaves no dangling view";
}
