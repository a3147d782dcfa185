// The control tables' edit rules without a window: a recording host over
// plain channels (as the time-domain tools have them), two live and one
// captured, and triggers on three device channels.

#include "ZEVOControlTablesController.h"
#include "ZEVOControlTablesHost.h"

#include "ZEVODataChannel.h"
#include "ZEVODataChannelTestSupport.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelTestOwner.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

using Table = ZEVOControlTablesController::Table;

// Drops the samples it is given. Only its address matters here: a device channel that lists it as
// a destination counts as feeding the window.
class Window : public ZEVODataDestination {
public:
    void setData(const float*, ZEVODeviceChannel*, int, int) override {}
};

// Answers the controller from public fields that a test sets beforehand, and records redraws, plot
// redraws and project changes for it to check afterwards. The first "live" entries of rows are the
// live channels and those after them the captured ones.
class RecordingHost : public ZEVOControlTablesHost {
public:
    std::uint32_t tableLiveCount() const override { return live; }
    std::uint32_t tableSourceCount() const override { return static_cast<std::uint32_t>(rows.size()); }
    ZEVODataChannel* tableRowChannel(std::size_t row) const override
    {
        return row < rows.size() ? rows[row].get() : nullptr;
    }
    // Dereferenced without a check, so the list has to exist before the controller asks for it;
    // SetUp creates it.
    ZEVOInputTriggerList& tableTriggers() const override { return *triggers; }
    std::vector<ZEVODeviceChannel*> tableDeviceChannels() const override { return device; }
    // Changes the row's source only. Moving the window from one input's destinations to another's
    // goes through the two destination calls below.
    void tableMoveChannelToSource(std::uint32_t row, ZEVODeviceChannel* channel) override
    {
        rows[row]->setSourceChannel(channel);
    }
    std::uint32_t tableDeviceChannelUseCount(const ZEVODeviceChannel* channel) const override
    {
        // Uses are the trigger list's own count plus one for each live row on the channel. With
        // both live rows on input 1, the rows add 2; a captured row is left out even if it has a
        // source.
        std::uint32_t uses = triggers->useCount(channel);
        for (std::uint32_t i = 0; i < live; ++i)
            uses += rows[i]->sourceChannel() == channel ? 1 : 0;
        return uses;
    }
    void tableAddDataDestination(ZEVODeviceChannel* channel) override { channel->addDataDestination(&window); }
    void tableRemoveDataDestination(ZEVODeviceChannel* channel) override { channel->removeDataDestination(&window); }
    // The empty overrides record nothing, so a call to them goes unnoticed by these tests.
    void tableRemoveChannel(std::size_t) override {}
    void tableRemoveTrigger(ZEVOInputTrigger*) override {}
    void tableTriggerNamesChanged() override {}
    bool tableToolIsRunning() const override { return running; }
    int tableVerticalScaleType() const override { return scaleType; }
    // Four titles make 0 to 3 the valid scale selections, which the refused edit to 4 relies on.
    std::vector<std::string> tableVerticalScaleTitles() const override { return {"1", "2", "5", "10"}; }
    std::uint64_t tableVerticalScaleSelection(const ZEVODataChannel* c) const override
    {
        return c->verticalScaleSelection();
    }
    void tableSetVerticalScaleSelection(ZEVODataChannel* c, std::uint64_t s) override
    {
        c->setVerticalScaleSelection(s);
    }
    // The row indexes a three-element array unchecked, so it must stay below 3. A test with more
    // rows has to enlarge the array as well.
    bool tableTraceDrawn(std::size_t row) const override { return drawn[row]; }
    void tableSetTraceDrawn(std::size_t row, bool on) override { drawn[row] = on; }
    std::vector<float> tableTraceColor(std::size_t) const override { return {1, 0, 0}; }
    void tableRedrawChannel(ZEVODataChannel* c) override { redrawn.insert(c); }
    void tableRedrawPlot() override { ++plotRedraws; }
    void tableUpdateVerticalAxis() override {}
    std::uint32_t tableChannelsPlotting() const override { return plotting; }
    void tableSetChannelsPlotting(std::uint32_t count) override { plotting = count; }
    void tableMarkProjectChanged() override { ++changes; }
    void tableReload() override {}

    std::vector<std::unique_ptr<ZEVODataChannel>> rows;
    std::uint32_t live = 2;
    std::unique_ptr<ZEVOInputTriggerList> triggers;
    std::vector<ZEVODeviceChannel*> device;
    Window window;
    bool running = true;
    int scaleType = 2;
    bool drawn[3] = {true, true, true};
    // A set, so a count of 1 means redrawn at least once since the last clear, not exactly once.
    std::set<const ZEVODataChannel*> redrawn;
    int plotRedraws = 0;
    std::uint32_t plotting = 2;
    int changes = 0;
};

class ControlTablesController : public ::testing::Test {
protected:
    void SetUp() override
    {
        chantest::useMemoryDefaults();
        // Channels are numbered from 1 but stored from 0: input 1 is host.device[0], and table
        // source index 1 means input 2.
        for (std::uint32_t i = 1; i <= 3; ++i)
            deviceChannels.push_back(std::make_unique<ZEVODeviceChannel>(&owner, 77, i, true));
        for (auto& c : deviceChannels)
            host.device.push_back(c.get());
        for (int i = 0; i < 3; ++i) {
            host.rows.push_back(std::make_unique<ZEVODataChannel>());
            host.rows.back()->setAutoScale(0);
        }
        // Both live rows share input 1, while row 2 gets no source and lies beyond the live count
        // of 2, which makes it the captured one.
        host.rows[0]->setSourceChannel(host.device[0]);
        host.rows[1]->setSourceChannel(host.device[0]);
        host.triggers = std::make_unique<ZEVOInputTriggerList>(&host.window);
        host.triggers->addInputTrigger(host.device, true);
        host.triggers->addInputTrigger(host.device, true);
        // Input 1 starts out feeding the window, as the trigger source test asserts before its
        // first edit.
        host.device[0]->addDataDestination(&host.window);
    }
    // Runs before the members are destroyed, so the triggers let go while the rows and device
    // channels still exist.
    void TearDown() override { host.triggers->detachAll(); }

    // Looks for the window by address among the channel's destinations; a channel with none gives
    // false.
    bool listens(const ZEVODeviceChannel* channel) const
    {
        for (std::uint32_t i = 0; i < channel->numDestinations(); ++i)
            if (channel->destinationAtIndex(i) == &host.window)
                return true;
        return false;
    }

    ZEVODeviceChannelTestOwner owner;
    // Declared before the host, so the channels outlive the raw pointers to them that the host and
    // its rows hold.
    std::vector<std::unique_ptr<ZEVODeviceChannel>> deviceChannels;
    RecordingHost host;
    ZEVOControlTablesController tables {host};
};

} // namespace

TEST_F(ControlTablesController, AnOffsetEditRedrawsWhatTheNextBlockWouldNotShow)
{
    // Row 0 runs freely, row 1 runs held by a trigger in mode 1, row 2 is
    // captured.
    host.triggers->join(host.rows[1].get(), 1);
    host.triggers->at(1)->setTriggerModeIdx(ZEVOInputTrigger::Normal);
    struct Case {
        std::size_t row;
        bool running;
        bool frozen;
        bool redrawn;
    };
    // The first and fourth cases have the same flags and differ only in the row, so the opposite
    // results come from the trigger that row 1 has joined.
    const Case cases[] = {
        {0, true, false, false}, // its next block shows it
        {0, true, true, true}, // frozen: no next block
        {0, false, false, true}, // tool stopped
        {1, true, false, true}, // the trigger holds the trace
        {2, true, false, true}, // captured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " running " << c.running << " frozen " << c.frozen);
        host.running = c.running;
        // The tool and freeze states are set before the edit, because the redraw is decided while
        // setValue runs.
        host.rows[c.row]->setFreezeDisplay(c.frozen);
        // Without this, row 0's redraw in the second case would still be in the set and hide a
        // missing one in the third.
        host.redrawn.clear();
        ASSERT_TRUE(tables.setValue(Table::Display, "Vert Offset Text", c.row, tsl::Value("-20")));
        // The offset has to be stored in every case, including the one where no redraw is asked
        // for.
        EXPECT_DOUBLE_EQ(host.rows[c.row]->verticalOffsetForText(), -20.0);
        EXPECT_EQ(host.redrawn.count(host.rows[c.row].get()), c.redrawn ? 1u : 0u);
        host.rows[c.row]->setFreezeDisplay(false);
    }

    // With sync every row takes the value and every channel is redrawn.
    tables.setSyncDisplay(true);
    // Running and unfrozen, row 0 was not redrawn in the first case above. With sync on, the same
    // state must give a redraw for it too, and "5k" is read as 5 x 1000.
    host.running = true;
    host.redrawn.clear();
    ASSERT_TRUE(tables.setValue(Table::Display, "Vert Offset Text", 0, tsl::Value("5k")));
    for (const auto& row : host.rows) {
        EXPECT_DOUBLE_EQ(row->verticalOffsetForText(), 5000.0);
        EXPECT_EQ(host.redrawn.count(row.get()), 1u);
    }
}

TEST_F(ControlTablesController, ReadingVisibilityPutsThePlotInStepAndEditsMarkTheProject)
{
    // Changes the channel alone, so the channel says hidden while the host's plot still says
    // drawn. The read that follows has to settle the difference in the channel's favour.
    host.rows[1]->setDrawChannel(false);
    EXPECT_FALSE(tables.value(Table::Display, "Visible", 1).toBool());
    EXPECT_FALSE(host.drawn[1]);
    EXPECT_EQ(host.plotRedraws, 1);
    EXPECT_TRUE(tables.value(Table::Display, "Visible", 0).toBool());
    EXPECT_EQ(host.plotRedraws, 1) << "no redraw when the plot agrees";

    // The read above changed the plot, yet it must not count as an edit of the project.
    EXPECT_EQ(host.changes, 0);
    // Selection 3 is the last of the host's four titles and is accepted; 4 is one past the end, so
    // it returns false and leaves the change count at 1.
    EXPECT_TRUE(tables.setValue(Table::Display, "Vert Scale", 0, tsl::Value(3)));
    EXPECT_EQ(host.rows[0]->verticalScaleSelection(), 3u);
    EXPECT_FALSE(tables.setValue(Table::Display, "Vert Scale", 0, tsl::Value(4))) << "beyond the menu";
    EXPECT_EQ(host.changes, 1) << "a refused edit changes nothing";
    // An unknown column yields an empty value instead of failing.
    EXPECT_TRUE(tables.value(Table::Display, "Nonsense", 0).isNone());
    EXPECT_FALSE(tables.isEditable(Table::Display, "Vert Scale Label", 0));
    EXPECT_TRUE(tables.isEditable(Table::Display, "Vert Scale Type", 0));
    // SetUp adds two triggers, so the valid rows are 0 and 1.
    EXPECT_FALSE(tables.setValue(Table::Triggers, "Slope", 5, tsl::Value(1))) << "a row outside the list";
}

TEST_F(ControlTablesController, ATriggerSourceLeavesItsOldInputOnlyWhenNothingElseListens)
{
    // Both triggers and both live rows are on input 1.
    ASSERT_TRUE(listens(host.device[0]));
    // The value is an index into the device channels: 1 selects host.device[1], which is input 2.
    EXPECT_TRUE(tables.setValue(Table::Triggers, "Source", 0, tsl::Value(1)));
    EXPECT_EQ(host.triggers->at(0)->deviceChannel(), host.device[1]);
    EXPECT_EQ(host.triggers->at(0)->triggerSourceIdx(), 1u);
    EXPECT_TRUE(listens(host.device[1]));
    // The trigger's old input still has both live rows and the second trigger, so its use count
    // stays above zero and the window remains a destination.
    EXPECT_TRUE(listens(host.device[0])) << "the live rows and trigger 2 use it";

    // Nothing but trigger 1 on input 2: it leaves for input 3.
    EXPECT_TRUE(tables.setValue(Table::Triggers, "Source", 0, tsl::Value(2)));
    // No live row and no other trigger is on input 2, so its uses drop to zero when the trigger
    // moves on and the window is taken off it.
    EXPECT_FALSE(listens(host.device[1]));
    EXPECT_TRUE(listens(host.device[2]));
}
