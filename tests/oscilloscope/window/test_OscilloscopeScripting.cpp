// The oscilloscope's script properties on the window itself: the cursor
// time and index with their bounds, a time that is no number, the values
// under a cursor, the bar channel and the trigger-all-channels box.

#include "OscilloscopeFixture.h"

#include "ScriptCommand.h"
#include "ScriptProperties.h"
#include "ZEVODataChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QCheckBox>
#include <QComboBox>

#include <cmath>
#include <limits>

using namespace oscopetest;

namespace {

// Reads and writes the window's properties by name, as a script would, with a command made current
// around the call to collect the error text. Tests can then check the value, the error and the
// window's own controls side by side.
class OscilloscopeScripting : public OscilloscopeFixture {
protected:
    void SetUp() override
    {
        // The base plugs in the loopback device, which makeScope then selects, so it must run
        // first.
        OscilloscopeFixture::SetUp();
        window = makeScope();
    }

    // The value, and the error the getter set ("" for none).
    std::pair<tsl::ScriptParameter, std::string> get(const std::string& name) const
    {
        tsl::ScriptCommand command("get");
        // Lives until the function returns, so that an error the getter raises is recorded in this
        // command.
        tsl::ScriptCommand::Execution current(command);
        const tsl::ScriptPropertyDefinition* p = window->scriptProperties().property(name);
        EXPECT_NE(p, nullptr) << name;
        // The braces matter: their items are evaluated from left to right, so the getter has run
        // before the error text is read.
        return {p ? p->get() : tsl::ScriptParameter(), command.errorString()};
    }
    // The error the setter set ("" for none).
    std::string set(const std::string& name, const tsl::Value& value)
    {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution current(command);
        const tsl::ScriptPropertyDefinition* p = window->scriptProperties().property(name);
        EXPECT_NE(p, nullptr) << name;
        if (p)
            p->set(tsl::ScriptParameter(value));
        // A setter may report success or this one error number; the tests themselves compare the
        // text.
        EXPECT_TRUE(command.errorNumber() == 0 || command.errorNumber() == -1708) << name;
        return command.errorString();
    }
    long long index() const { return get("cursor1Index").first.value().toInt(); }

    ZEVOOscilloscopeWinController* window = nullptr;
};

const std::string kInvalidIndex = "Invalid value for cursor index.";

} // namespace

TEST_F(OscilloscopeScripting, CursorTimesGoToTheNearestSampleWithinTheSweep)
{
    EXPECT_EQ(set("cursor1Time", tsl::Value(0.0015)), "");
    // 0.0015 s x 48000 samples/s = 72, and 72 / 48000 reads back as the same time.
    EXPECT_EQ(index(), 72) << "0.0015 s at 48 kHz";
    EXPECT_DOUBLE_EQ(get("cursor1Time").first.value().toDouble(), 0.0015);
    // The two ends differ: an index below 0 is moved to 0 without an error, while one past the
    // last sample is refused.
    EXPECT_EQ(set("cursor1Index", tsl::Value(-5LL)), "");
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(set("cursor1Time", tsl::Value(-1.0)), "") << "a time before the sweep is its start";
    EXPECT_EQ(index(), 0);

    const long long length = window->liveChannel(0)->displayBufferLength();
    EXPECT_EQ(set("cursor1Index", tsl::Value(length)), kInvalidIndex);
    EXPECT_EQ(set("cursor1Index", tsl::Value(length - 1)), "");
    // The cursor now rests on the last sample, not on 0, so a refused time that moved it to the
    // start would be noticed.
    EXPECT_EQ(index(), length - 1);
    // Past the sweep, no number, or more samples than an index holds: the
    // cursor stays.
    for (double bad : {static_cast<double>(length) / 48000.0, std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e300}) {
        // The first of these times is exactly one sample past the last index. Minus infinity is
        // refused too, although a finite negative time goes to the start.
        EXPECT_EQ(set("cursor1Time", tsl::Value(bad)), kInvalidIndex) << bad;
        EXPECT_EQ(index(), length - 1) << bad;
    }
    EXPECT_EQ(set("cursor2Time", tsl::Value(0.003)), "");
    // 0.003 s x 48000 samples/s = 144.
    EXPECT_EQ(get("cursor2Index").first.value().toInt(), 144);
}

TEST_F(OscilloscopeScripting, CursorValuesListTheLiveChannelsAndNeedOne)
{
    ASSERT_NE(window->addOscilloscopeChannel(), nullptr);
    const auto [values, error] = get("cursor1Value");
    // The pointer is null when the value is no list, so it is asserted before being followed.
    ASSERT_NE(values.value().array(), nullptr);
    EXPECT_EQ(values.value().array()->size(), 2u);
    EXPECT_EQ(error, "");

    // Without any channel: the empty list and the error; the index setter
    // reports it too.
    while (ZEVODataChannel* channel = window->liveChannel(0))
        window->removeOscilloscopeChannel(channel);
    const auto [none, missing] = get("cursor2Value");
    ASSERT_NE(none.value().array(), nullptr);
    EXPECT_TRUE(none.value().array()->empty());
    EXPECT_EQ(missing, "The oscilloscope tool has no selected input channel.");
    EXPECT_EQ(set("cursor1Time", tsl::Value(0.001)), "The oscilloscope tool has no selected input channel.");
}

TEST_F(OscilloscopeScripting, BarChannelsAreChosenByPositionOrChannel)
{
    QComboBox* popup = window->horizontalCursorBarPopup1();
    ASSERT_NE(popup, nullptr);
    ASSERT_GE(popup->count(), 2) << "none, then the live channel";
    EXPECT_EQ(set("cursor1Bar", tsl::Value(1LL)), "");
    EXPECT_EQ(popup->currentIndex(), 1);
    // The getter gives the channel object when one is chosen, but the number 0 when the bar is set
    // to none.
    EXPECT_EQ(get("cursor1Bar").first.evaluatedObject(), window->liveChannel(0));
    EXPECT_EQ(set("cursor1Bar", tsl::Value(0LL)), "");
    EXPECT_EQ(popup->currentIndex(), 0);
    EXPECT_EQ(get("cursor1Bar").first.value().toInt(), 0);
    // The bar was just set to none, so the move to item 1 shows that 99 was acted on and not
    // ignored.
    EXPECT_EQ(set("cursor1Bar", tsl::Value(99LL)), "");
    EXPECT_EQ(popup->currentIndex(), 1) << "past the items: the first channel";
    // The two bars word their refusal of a string differently, so both texts are pinned.
    EXPECT_EQ(set("cursor1Bar", tsl::Value(std::string("Input"))),
              "Invalid type for horizontal cursor bar data source.");
    EXPECT_EQ(set("cursor2Bar", tsl::Value(std::string("Input"))),
              "Invalid value for horizontal cursor bar data source.");
}

TEST_F(OscilloscopeScripting, TriggerAllChannelsAndCursorsFollowTheirCheckBoxes)
{
    EXPECT_EQ(set("triggerAllChannels", tsl::Value(true)), "");
    EXPECT_TRUE(window->enableTriggeringCheckbox()->isChecked());
    // The box alone is not enough: the setting must also reach the triggers, both from a script
    // and from a click.
    EXPECT_TRUE(window->triggers().at(0)->triggerAllChannels());
    EXPECT_EQ(get("triggerAllChannels").first.value().toInt(), 1);
    window->enableTriggeringCheckbox()->click();
    EXPECT_FALSE(window->triggers().at(0)->triggerAllChannels());

    EXPECT_EQ(set("enableCursor2", tsl::Value(true)), "");
    EXPECT_TRUE(window->enableCursorCheckbox(1)->isChecked());
    EXPECT_TRUE(window->traceView()->shouldDrawCursor(1));
    // enableCursor2 maps to index 1; cursor index 0 must stay off.
    EXPECT_FALSE(window->traceView()->shouldDrawCursor(0));
}
