// The oscilloscope's preferences page: the factory settings it registers,
// a stored value shown again, and new channels (only new ones) taking what
// the page stored.

#include "OscilloscopeFixture.h"

#include "DefaultsStorage.h"
#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVODataChannel.h"
#include "ZEVOOscilloscopeKeys.h"
#include "ZEVOOscilloscopePrefsPane.h"

#include <QComboBox>

#include <memory>

using namespace oscopetest;

namespace {

class OscilloscopePrefsPane : public OscilloscopeFixture {
protected:
    void TearDown() override
    {
        // The windows close first, then the page goes, and the settings storage is replaced last,
        // when neither is left to use it.
        OscilloscopeFixture::TearDown();
        pane.reset();
        // The next test starts without this one's registrations.
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    }
    // Picks an item as a user would. Qt sends activated only for user interaction, not for
    // setCurrentIndex, so the signal is emitted by hand. A missing title gives index -1 and ends
    // this helper with a failure, but not the calling test.
    static void choose(QComboBox* popup, const char* title)
    {
        const int index = popup->findText(QString::fromUtf8(title));
        ASSERT_GE(index, 0) << title;
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    static tsl::UserDefaults& user() { return tsl::UserDefaults::standard(); }

    std::unique_ptr<ZEVOOscilloscopePrefsPane> pane;
};

} // namespace

TEST_F(OscilloscopePrefsPane, RegistersItsPopUpsAndNewChannelsTakeWhatItStores)
{
    // This has to come before the page loads, to show that registering factory settings leaves a
    // stored value alone.
    user().setInteger(3, oscopedefaults::kVerticalScaleIndex); // stored before: it wins
    pane = ZVOPreferencesPane::load<ZEVOOscilloscopePrefsPane>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(user().stringForKey(oscopedefaults::kTimeScale), "5 ms/Div");
    EXPECT_EQ(user().stringForKey(oscopedefaults::kAutoScaleType),
              pane->autoscaleTypePopUp()->itemText(0).toStdString());
    EXPECT_EQ(user().integerForKey(oscopedefaults::kVerticalScaleIndex), 3);
    EXPECT_EQ(pane->verticalScalePopUp()->currentIndex(), 3);
    // These counts tie the pop-ups to the scale tables, whose last indexes are 27 and 13.
    EXPECT_EQ(pane->verticalScalePopUp()->count(), 28);
    EXPECT_EQ(pane->timeScalePopUp()->count(), 14);
    EXPECT_TRUE(tsl::test::readabilityProblemsWhenShown(pane->preferencesView()).empty());

    // The window is made after the page has loaded, so its first channel starts from the page's
    // values: "5 ms/Div" is time index 5 (0.1, 0.2, 0.5, 1, 2, 5 ms), and the vertical index is
    // the stored 3.
    ZEVOOscilloscopeWinController* w = makeScope();
    ZEVODataChannel* before = w->liveChannel(0);
    EXPECT_EQ(before->horizontalScaleSelection(), 5u);
    EXPECT_EQ(before->verticalScaleSelection(), 3u);
    choose(pane->timeScalePopUp(), "1 ms/Div");
    // The page has no channel and so no unit; "1 /Div" is the title at index 18.
    choose(pane->verticalScalePopUp(), "1 /Div");
    // The temporary bytes behind this pointer live until the call has returned.
    choose(pane->autoscaleTypePopUp(), pane->autoscaleTypePopUp()->itemText(1).toUtf8().constData());
    EXPECT_EQ(user().stringForKey(oscopedefaults::kTimeScale), "1 ms/Div");
    EXPECT_EQ(user().integerForKey(oscopedefaults::kVerticalScaleIndex), 18);

    ZEVODataChannel* added = w->addOscilloscopeChannel();
    ASSERT_NE(added, nullptr);
    // The time scale is stored as its title and the vertical scale as its index, yet both must
    // arrive in the channel as table indexes.
    EXPECT_EQ(added->horizontalScaleSelection(), 3u);
    EXPECT_EQ(added->verticalScaleSelection(), 18u);
    EXPECT_EQ(added->autoScale(), 1u);
    EXPECT_EQ(before->horizontalScaleSelection(), 5u) << "an existing channel keeps its settings";
    EXPECT_EQ(before->verticalScaleSelection(), 3u);
}
