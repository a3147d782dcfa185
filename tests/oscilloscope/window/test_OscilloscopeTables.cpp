// The oscilloscope's display table and axes: scales in the channel's unit,
// time scales of live rows only, offsets in units and seconds both ways,
// the trigger choice of a channel row, and the axes that follow.

#include "OscilloscopeFixture.h"

#include "ZEVOControlTableModel.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOOscilloscopeTables.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOSliderTextCell.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStringList>
#include <QTableView>

#include <vector>

using namespace oscopetest;

namespace {

using Table = ZEVOControlTablesController::Table;

class OscilloscopeTables : public OscilloscopeFixture {
protected:
    void SetUp() override
    {
        OscilloscopeFixture::SetUp();
        window = makeScope();
        ASSERT_NE(window->addOscilloscopeChannel(), nullptr);
        window->moveAnalyzerChannelToSource(1, loop->allChannels()[1]);
        for (std::size_t row : {0u, 1u})
            ASSERT_TRUE(edit(Table::Display, "AutoScale", row, tsl::Value(0LL)));
    }
    bool edit(Table table, const char* column, std::size_t row, const tsl::Value& value)
    {
        return window->controlTables().setValue(table, column, row, value);
    }
    ZEVOQuartzAxisView& vertical() const { return *window->verticalAxis(); }
    // The title a view takes when it next draws.
    static std::string title(ZEVOQuartzAxisView& axis)
    {
        axis.updateAxisTitleString();
        return axis.axisTitleString();
    }
    ZEVOQuartzAxisView& horizontal() const { return *window->horizontalAxis(); }

    ZEVOOscilloscopeWinController* window = nullptr;
};

} // namespace

TEST_F(OscilloscopeTables, VerticalScaleEighteenInVoltsSpansMinusFiveToFive)
{
    for (std::size_t row : {0u, 1u})
        ASSERT_TRUE(edit(Table::Display, "Vert Scale", row, tsl::Value(18LL)));
    ASSERT_EQ(window->liveChannel(0)->channelUnitLabel(), "V");
    EXPECT_FLOAT_EQ(vertical().maxAxisValue(), 5.0f);
    EXPECT_FLOAT_EQ(vertical().minAxisValue(), -5.0f);
    EXPECT_TRUE(vertical().shouldDrawAxisValues());
    EXPECT_EQ(title(vertical()), "Amplitude (V)");

    // Two scales: the range of the first visible trace, no values.
    ASSERT_TRUE(edit(Table::Display, "Vert Scale", 1, tsl::Value(15LL)));
    EXPECT_FALSE(vertical().shouldDrawAxisValues());
    EXPECT_FLOAT_EQ(vertical().maxAxisValue(), 5.0f);
    // The first trace hidden: the second sets the range.
    ASSERT_TRUE(edit(Table::Display, "Visible", 0, tsl::Value(false)));
    EXPECT_TRUE(vertical().shouldDrawAxisValues());
    EXPECT_FLOAT_EQ(vertical().maxAxisValue(), 0.5f);
    // All hidden: values hidden, range kept.
    ASSERT_TRUE(edit(Table::Display, "Visible", 1, tsl::Value(false)));
    EXPECT_FALSE(vertical().shouldDrawAxisValues());
    EXPECT_FALSE(horizontal().shouldDrawAxisValues());
    EXPECT_FLOAT_EQ(vertical().maxAxisValue(), 0.5f);
    // With automatic scaling the step is not edited by hand.
    ASSERT_TRUE(edit(Table::Display, "AutoScale", 0, tsl::Value(1LL)));
    EXPECT_FALSE(window->controlTables().isEditable(Table::Display, "Vert Scale", 0));
    EXPECT_FALSE(edit(Table::Display, "Vert Scale", 0, tsl::Value(3LL)));
}

TEST_F(OscilloscopeTables, TimeScaleThirteenSweepsTwentySecondsAndSyncReachesLiveRowsOnly)
{
    ZEVODataChannel* first = window->liveChannel(0);
    ZEVODataChannel* second = window->liveChannel(1);
    ASSERT_TRUE(edit(Table::Display, "Horz Scale", 0, tsl::Value(13LL)));
    EXPECT_DOUBLE_EQ(first->displayUpdateTime(), 20.0);
    EXPECT_EQ(first->displayBufferLength(), 20 * 48000 + 1);
    EXPECT_EQ(title(horizontal()), "Time (s)");
    EXPECT_FLOAT_EQ(horizontal().unitsPerDiv(), 2.0f);
    EXPECT_FALSE(horizontal().shouldDrawAxisValues()) << "the second trace sweeps otherwise";
    EXPECT_FALSE(edit(Table::Display, "Horz Scale", 0, tsl::Value(14LL))) << "past the table";

    window->controlTables().setSyncDisplay(true);
    ASSERT_TRUE(edit(Table::Display, "Horz Scale", 1, tsl::Value(3LL)));
    EXPECT_EQ(first->horizontalScaleSelection(), 3u);
    EXPECT_EQ(second->horizontalScaleSelection(), 3u);
    EXPECT_TRUE(horizontal().shouldDrawAxisValues());
    EXPECT_FLOAT_EQ(horizontal().unitsPerDiv(), 0.001f);
    EXPECT_FALSE(window->controlTables().isEditable(Table::Display, "Horz Scale", 2)) << "no captured row";
}

TEST_F(OscilloscopeTables, OffsetsReadBackInUnitsAndSecondsBothWays)
{
    ZEVODataChannel* first = window->liveChannel(0);
    ASSERT_TRUE(edit(Table::Display, "Vert Scale", 0, tsl::Value(18LL)));
    for (double units : {2.0, -1.5}) {
        ASSERT_TRUE(edit(Table::Display, "Vert Offset Text", 0, tsl::Value(units)));
        EXPECT_NEAR(first->verticalOffsetForText(), units, 1e-6) << units;
    }
    EXPECT_EQ(window->controlTables().value(Table::Display, "Vert Offset Text", 0).toString(), "-1.500V");
    ASSERT_TRUE(edit(Table::Display, "Vert Offset Text", 0, tsl::Value(std::string("500m"))));
    EXPECT_NEAR(first->verticalOffsetForText(), 0.5, 1e-6);
    EXPECT_FALSE(edit(Table::Display, "Vert Offset Text", 0, tsl::Value(std::string("lots"))));
    EXPECT_NEAR(first->verticalOffsetForText(), 0.5, 1e-6);

    // 1 ms a division: half the 481-sample sweep either way, in seconds.
    ASSERT_TRUE(edit(Table::Display, "Horz Scale", 0, tsl::Value(3LL)));
    for (double seconds : {0.002, -0.003, 0.0}) {
        ASSERT_TRUE(edit(Table::Display, "Horz Offset Text", 0, tsl::Value(seconds)));
        EXPECT_NEAR(first->horizontalOffsetForText(), seconds, 1.0 / 48000) << seconds;
    }
    // The dial moves the offset, and with the sync box every row's.
    window->controlTables().setSyncDisplay(true);
    const auto text = window->controlTables().vertOffsetSliderAction(0, 0.25);
    ASSERT_TRUE(text.has_value());
    EXPECT_NEAR(window->liveChannel(1)->verticalOffsetForText(), first->verticalOffsetForText(), 1e-6);
    EXPECT_EQ(*text, window->controlTables().value(Table::Display, "Vert Offset Text", 0).toString());
}

TEST_F(OscilloscopeTables, AChannelRowMovesItsChannelToAnotherTrigger)
{
    ZEVOInputTrigger* second = window->addInputTriggerAction();
    ASSERT_TRUE(edit(Table::Channels, "Channel Trigger", 1, tsl::Value(1LL)));
    EXPECT_EQ(window->liveChannel(1)->trigger(), second);
    EXPECT_EQ(second->triggeringDestinations().size(), 1u);
    ASSERT_TRUE(edit(Table::Channels, "Channel Trigger", 0, tsl::Value(1LL)));
    EXPECT_TRUE(window->triggers().at(0)->triggeringDestinations().empty()) << "left its old trigger";
    EXPECT_FALSE(edit(Table::Channels, "Channel Trigger", 0, tsl::Value(2LL)));
    window->controlTables().setValue(Table::Channels, "DeleteChannel", 1, tsl::Value(true));
    ASSERT_EQ(window->numSelectedLiveSources(), 1u);
    EXPECT_EQ(second->triggeringDestinations().size(), 1u) << "the deleted channel left its trigger";
    EXPECT_EQ(second->triggeringDestinations().front(), window->liveChannel(0));
}

// One scale column, a menu per row: each row offers its steps in its own
// channel's unit, and the cell shows the chosen one so.
TEST_F(OscilloscopeTables, EachRowsScaleMenuIsTitledInItsChannelsUnit)
{
    loop->allChannels()[1]->setChannelUnitLabel("Pa");
    window->liveChannel(1)->synchronizeWithSourceChannel();
    ASSERT_TRUE(edit(Table::Display, "Vert Scale", 0, tsl::Value(16LL)));
    ASSERT_TRUE(edit(Table::Display, "Vert Scale", 1, tsl::Value(21LL)));
    ZEVOControlTableModel& model = *window->displayTableModel();
    const int column = model.columnOf("Vert Scale");
    ASSERT_GE(column, 0);
    struct Row {
        int row;
        const char* step0;
        const char* step18;
        const char* shown;
    };
    for (const Row& r : {Row {0, "1 µV/Div", "1 V/Div", "200 mV/Div"}, Row {1, "1 µPa/Div", "1 Pa/Div", "10 Pa/Div"}}) {
        const QModelIndex cell = model.index(r.row, column);
        const QStringList items = model.data(cell, ZEVOControlTableModel::MenuItemsRole).toStringList();
        ASSERT_EQ(items.size(), 28) << r.row;
        EXPECT_EQ(items.front().toStdString(), r.step0) << r.row;
        EXPECT_EQ(items[18].toStdString(), r.step18) << r.row;
        EXPECT_EQ(model.data(cell, Qt::DisplayRole).toString().toStdString(), r.shown) << r.row;
    }
    // The indexes stay the column's: choosing item 18 of the second row is
    // step 18.
    ASSERT_TRUE(model.setData(model.index(1, column), 18, Qt::EditRole));
    EXPECT_EQ(window->liveChannel(1)->verticalScaleSelection(), 18u);
}

// The delay dial turns from -1 to 1, its top (either end) the middle: a
// position p ≥ 0 stands for the offset p − 1, one below 0 for p + 1, and
// the shown part of the 481-sample sweep starts at sample (offset + 1) ·
// 240, read back as that sample less 240, in seconds.
TEST_F(OscilloscopeTables, TheDelayDialMovesTheSweepAndWithSyncEveryRow)
{
    ZEVODataChannel* first = window->liveChannel(0);
    ZEVODataChannel* second = window->liveChannel(1);
    window->controlTables().setSyncDisplay(true);
    ASSERT_TRUE(edit(Table::Display, "Horz Scale", 0, tsl::Value(3LL)));
    ASSERT_EQ(first->displayBufferLength(), 481);
    struct Turn {
        double position;
        int start;
    };
    for (const Turn& t : {Turn {0.5, 120}, Turn {-0.5, 360}, Turn {-1.0, 240}, Turn {0.0, 0}}) {
        const auto text = window->controlTables().horzOffsetSliderAction(0, t.position);
        ASSERT_TRUE(text.has_value()) << t.position;
        EXPECT_NEAR(first->horizontalOffset(), t.position, 1e-9) << "the dial shows where it was set";
        const double seconds = (t.start - 240) / 48000.0;
        EXPECT_NEAR(first->horizontalOffsetForText(), seconds, 1e-9) << t.position;
        EXPECT_NEAR(second->horizontalOffsetForText(), seconds, 1.0 / 48000) << t.position;
        EXPECT_EQ(*text, window->controlTables().value(Table::Display, "Horz Offset Text", 0).toString());
        EXPECT_EQ(text->back(), 's');
    }
    EXPECT_FALSE(window->controlTables().horzOffsetSliderAction(5, 0.5).has_value()) << "no such row";

    // The display table carries the dial over one whole turn.
    auto* view = window->findChild<QTableView*>(QStringLiteral("displayControlsTableView"));
    ASSERT_NE(view, nullptr);
    auto* dial = dynamic_cast<ZEVOSliderTextCell*>(
        view->itemDelegateForColumn(window->displayTableModel()->columnOf("Horz Offset Text")));
    ASSERT_NE(dial, nullptr);
    EXPECT_DOUBLE_EQ(dial->minValue(), -1.0);
    EXPECT_DOUBLE_EQ(dial->maxValue(), 1.0);
}

TEST_F(OscilloscopeTables, TheCursor2ButtonsStepCursor2BySamples)
{
    ZEVOOpenGLDataView* view = window->traceView();
    // A sweep on the screen: cursors step within its samples.
    const std::vector<float> sweep(481, 0.0f);
    if (view->numberOfTraces() == 0)
        view->addTraceData(sweep.data(), static_cast<std::uint32_t>(sweep.size()), 1);
    for (int cursor : {0, 1})
        window->enableCursorCheckbox(cursor)->click();
    ASSERT_TRUE(view->shouldDrawCursor(1));
    view->setCursorIndex(10, 0);
    view->setCursorIndex(20, 1);
    auto* left = window->findChild<QPushButton*>(QStringLiteral("cursor2LeftButton"));
    auto* right = window->findChild<QPushButton*>(QStringLiteral("cursor2RightButton"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    right->click();
    EXPECT_EQ(view->cursorIndex(1, 0), 21);
    left->click();
    left->click();
    left->click();
    EXPECT_EQ(view->cursorIndex(1, 0), 18);
    EXPECT_EQ(view->cursorIndex(0, 0), 10) << "cursor 1 stays";
}
