// The FFT analyzer's channel, trigger and display tables on a loopback
// device, edited through their models as the table views edit them: the
// sync buttons, the plotting count behind freezing, re-routing a channel
// or a trigger, and the cells that refuse what reads as no number.

#include "FFTAnalyzerFixture.h"

#include "FFTChannelProbe.h"
#include "ReadabilityCheck.h"
#include "ZEVOControlTableModel.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>

using namespace tsl::test;
using namespace ffttest;

namespace {

// Drives the three table models of one analyzer window through the data roles a table view uses,
// then checks either what the cells show or the channels and triggers behind them. A test starts
// with one live channel and one trigger and adds what it needs through the window's own actions.
// The helpers find a column by name, so a test doesn't depend on column order. An edit's bool
// result tells only whether the cell took it, so tests also read the state it should have changed
// or left alone.
class FFTAnalyzerTables : public FFTAnalyzerOnLoop {
protected:
    void SetUp() override
    {
        FFTAnalyzerOnLoop::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // missing model.
        ASSERT_NE(window->channelTableModel(), nullptr);
        // Every change of rows below is checked against the model contract.
        for (ZEVOControlTableModel* model :
             {window->channelTableModel(), window->triggerTableModel(), window->displayTableModel()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    // A column name the model doesn't know fails here, under its own name. Without this, a
    // misspelt column could pass for a refused edit in the tests that expect false.
    static QModelIndex cell(ZEVOControlTableModel* model, const char* column, int row)
    {
        const int c = model->columnOf(column);
        EXPECT_GE(c, 0) << column;
        return model->index(row, c);
    }
    static bool edit(ZEVOControlTableModel* model, const char* column, int row, const QVariant& value)
    {
        return model->setData(cell(model, column, row), value, Qt::EditRole);
    }
    // Check boxes go through the check state role, apart from the edit role that carries text,
    // numbers and menu indexes.
    static bool check(ZEVOControlTableModel* model, const char* column, int row, bool on)
    {
        return model->setData(cell(model, column, row), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // For a menu cell the display role gives the item's text and the edit role its index, so the
    // caller picks the role by what it compares.
    static QVariant shown(ZEVOControlTableModel* model, const char* column, int row, int role = Qt::DisplayRole)
    {
        return cell(model, column, row).data(role);
    }

    // Counts from 0 while the comments below count from 1: input(1) is the device's input 2.
    ZEVODeviceChannel* input(std::size_t i) const { return loop->allChannels().at(i); }
    ZEVODataChannel* live(std::size_t i) const { return base(window->liveChannel(i)); }

    // The testers have no parent, so this vector owns them, and they watch only while they live.
    // In Fatal mode a broken model contract aborts the whole test program instead of failing one
    // expectation.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

} // namespace

TEST_F(FFTAnalyzerTables, RowsFollowTheChannelsTriggersAndCapturedSources)
{
    ZEVOControlTableModel* channels = window->channelTableModel();
    ZEVOControlTableModel* triggers = window->triggerTableModel();
    ZEVOControlTableModel* display = window->displayTableModel();
    EXPECT_EQ(channels->rowCount(), 1);
    EXPECT_EQ(triggers->rowCount(), 1);
    window->addAnalyzerChannelAction();
    window->addInputTriggerAction();
    window->addInputTriggerAction();
    EXPECT_EQ(channels->rowCount(), 2);
    EXPECT_EQ(triggers->rowCount(), 3) << "more triggers than channels";
    // The capture is made first and then selected as a source by its item; the display row is
    // expected once both are done.
    window->captureCurrentData(nullptr);
    window->updateDataSourceSelectionWithItem(window->capturedDataStoreAtIndex(0));
    EXPECT_EQ(display->rowCount(), 3) << "two live rows and the captured one";
    // A captured source adds a display row but no channel row, as it has no input or trigger to
    // choose.
    EXPECT_EQ(channels->rowCount(), 2);

    // The names and menus as the pop-up cells show them.
    EXPECT_EQ(shown(channels, "Input", 0).toString().toStdString(), input(0)->label());
    EXPECT_EQ(shown(channels, "Channel Trigger", 0).toString(), QStringLiteral("Trigger 1"));
    EXPECT_EQ(shown(triggers, "Trigger Mode", 2).toString(), QStringLiteral("Free Run"));
    EXPECT_EQ(shown(triggers, "Trigger Name", 2).toString(), QStringLiteral("Trigger 3"));
    EXPECT_EQ(shown(display, "Channel", 2).toString().toStdString(), window->capturedDataStore(0)->label());
    // One menu item for each device channel, which lets the item's index stand for the channel's
    // place in allChannels().
    EXPECT_EQ(shown(triggers, "Source", 0, ZEVOControlTableModel::MenuItemsRole).toStringList().size(),
              static_cast<qsizetype>(loop->allChannels().size()));

    // The colour column: shown, neither selected nor edited.
    const QModelIndex colour = cell(display, "TraceColor", 0);
    EXPECT_TRUE(colour.data(Qt::EditRole).canConvert<QColor>());
    EXPECT_FALSE(display->flags(colour) & Qt::ItemIsSelectable);
    EXPECT_FALSE(display->flags(colour) & Qt::ItemIsEditable);

    // A delete cell acts when true is written to it. Row 1 lies between two others, so the rows
    // after it have to move up.
    EXPECT_TRUE(edit(triggers, "DeleteTrigger", 1, true));
    EXPECT_EQ(triggers->rowCount(), 2);
    EXPECT_TRUE(edit(channels, "DeleteChannel", 1, true));
    EXPECT_EQ(channels->rowCount(), 1);
    // Deleting a live channel takes its display row too: three rows become two, one live and the
    // captured one.
    EXPECT_EQ(display->rowCount(), 2);
}

TEST_F(FFTAnalyzerTables, SyncedTriggerEditsReachEveryTriggerButANameStaysOnItsRow)
{
    window->addInputTriggerAction();
    window->addInputTriggerAction();
    ZEVOControlTableModel* triggers = window->triggerTableModel();
    const ZEVOInputTriggerList& list = window->triggers();
    // While this is checked, an edit in one row is carried to the others. The edits below start
    // from different rows, so a change has to spread both upwards and downwards.
    window->syncTriggerTableColumnChangesButton()->setChecked(true);

    EXPECT_TRUE(edit(triggers, "Trigger Mode", 1, 2));
    EXPECT_TRUE(edit(triggers, "Slope", 2, 1));
    // The cell takes a unit prefix: "2m" reads as 2 times 0.001, the 0.002 expected of each
    // trigger below.
    EXPECT_TRUE(edit(triggers, "Threshold", 0, QStringLiteral("2m")));
    EXPECT_TRUE(check(triggers, "Trigger", 1, false));
    EXPECT_TRUE(edit(triggers, "Source", 0, 1));
    EXPECT_TRUE(edit(triggers, "Trigger Name", 1, QStringLiteral("Kick")));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.at(i)->triggerModeIdx(), 2u);
        EXPECT_EQ(list.at(i)->triggerSlope(), 1u);
        EXPECT_NEAR(list.at(i)->triggerThreshold(), 0.002, 1e-9);
        EXPECT_FALSE(list.at(i)->triggerTheData());
        EXPECT_EQ(list.at(i)->deviceChannel(), input(1));
    }
    EXPECT_EQ(list.at(0)->name(), "Trigger 1");
    EXPECT_EQ(list.at(1)->name(), "Kick");
    // The channels' trigger menu has to follow the rename. value(1) gives an empty string if the
    // list is too short, so that case fails the comparison instead of asserting.
    EXPECT_EQ(shown(window->channelTableModel(), "Channel Trigger", 0, ZEVOControlTableModel::MenuItemsRole)
                  .toStringList()
                  .value(1),
              QStringLiteral("Kick"));
    // The window still takes input 1's blocks for its live channel, and
    // input 2's for the triggers.
    EXPECT_GE(window->deviceChannelUseCount(input(0)), 1u);
    EXPECT_GE(input(1)->numDestinations(), 1u);

    window->syncTriggerTableColumnChangesButton()->setChecked(false);
    // All slopes stand at 1 from the synced edit, so writing 0 in row 0 tells a lone change from a
    // spread one.
    EXPECT_TRUE(edit(triggers, "Slope", 0, 0));
    EXPECT_EQ(list.at(0)->triggerSlope(), 0u);
    EXPECT_EQ(list.at(1)->triggerSlope(), 1u) << "without sync, the row's trigger only";
}

TEST_F(FFTAnalyzerTables, CellsRefuseWhatReadsAsNoNumberOrLiesOutsideTheirMenu)
{
    ZEVOControlTableModel* triggers = window->triggerTableModel();
    ZEVOControlTableModel* display = window->displayTableModel();
    ZEVOInputTrigger* trigger = window->triggers().at(0);
    // A starting value other than 0 matters: text that failed to convert and was stored as 0 would
    // show up at the end.
    ASSERT_TRUE(edit(triggers, "Threshold", 0, QStringLiteral("0.25")));
    // Automatic scaling locks the offset cell, so it has to be off before the offset is set;
    // otherwise the refusals below would prove nothing about the text.
    live(0)->setAutoScale(0);
    ASSERT_TRUE(edit(display, "Vert Offset Text", 0, QStringLiteral("20")));
    // Reads back what the cell stored, so the final comparison doesn't depend on how the text 20
    // is converted.
    const double offset = live(0)->verticalOffsetForText();

    // One edit that has to be refused, applied to row 0 of its table.
    struct Refused {
        ZEVOControlTableModel* model;
        const char* column;
        QVariant value;
    };
    // The texts hold no leading number: letters, nothing, a prefix before its digit, a unit alone.
    // The indexes fall outside their menus: Slope has items 0 and 1, so -1 is below it, and
    // Channel Trigger 1 is out of range because this window has one trigger, at index 0.
    const Refused refused[] = {
        {triggers, "Threshold", QStringLiteral("abc")},
        {triggers, "Threshold", QStringLiteral("")},
        {triggers, "Threshold", QStringLiteral("m5")},
        {display, "Vert Offset Text", QStringLiteral("abc")},
        {display, "Vert Offset Text", QStringLiteral(" dB")},
        {triggers, "Trigger Mode", 3},
        {triggers, "Slope", -1},
        {triggers, "Source", 99},
        {display, "AutoScale", 4},
        {window->channelTableModel(), "Input", 99},
        {window->channelTableModel(), "Channel Trigger", 1},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::string(r.column) + " " + r.value.toString().toStdString());
        EXPECT_FALSE(edit(r.model, r.column, 0, r.value));
    }
    // A false result alone could hide a value written before the refusal, so the state is compared
    // with what it was before the loop.
    EXPECT_NEAR(trigger->triggerThreshold(), 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(live(0)->verticalOffsetForText(), offset);
    EXPECT_EQ(trigger->triggerModeIdx(), 0u);
    EXPECT_EQ(live(0)->sourceChannel(), input(0));
}

TEST_F(FFTAnalyzerTables, VerticalCellsFollowTheScaleTypeAndAutomaticScaling)
{
    ZEVOControlTableModel* display = window->displayTableModel();
    ZEVOFFTToolControls* c = window->controls();
    // The action takes no argument, so the menu has to stand at the new type before it is called.
    const auto setScaleType = [c](int type) {
        c->verticalScaleTypePopup()->setCurrentIndex(type);
        c->verticalScaleTypePopupAction();
    };
    ASSERT_TRUE(edit(display, "AutoScale", 0, 0));

    setScaleType(2);
    ASSERT_TRUE(edit(display, "Vert Offset Text", 0, QStringLiteral("100")));
    EXPECT_EQ(shown(display, "Vert Offset Text", 0).toString().toStdString(), "100 dB" + live(0)->channelUnitLabel());
    input(0)->setChannelUnitLabel("Pa");
    // The unit label was changed on the input itself; this call tells the window to take it up.
    // The number stays at 100 and only the suffix changes, to dB SPL for Pa.
    window->deviceParametersChanged();
    EXPECT_EQ(shown(display, "Vert Offset Text", 0).toString(), QStringLiteral("100 dB SPL"));
    EXPECT_TRUE(display->flags(cell(display, "Vert Offset Text", 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(edit(display, "Vert Scale", 0, 8));
    EXPECT_EQ(shown(display, "Vert Scale", 0, Qt::EditRole).toInt(), 8);

    setScaleType(0);
    EXPECT_EQ(shown(display, "Vert Offset Text", 0).toString(), QString());
    EXPECT_FALSE(display->flags(cell(display, "Vert Offset Text", 0)) & Qt::ItemIsEditable);
    // Flags only keep a view from opening an editor. setData can be called without one, so the
    // model has to refuse by itself as well.
    EXPECT_FALSE(edit(display, "Vert Offset Text", 0, QStringLiteral("5")));

    // With automatic scaling, neither the step nor the top can be set.
    setScaleType(2);
    ASSERT_TRUE(edit(display, "AutoScale", 0, 2));
    EXPECT_EQ(live(0)->autoScale(), 2u);
    EXPECT_FALSE(display->flags(cell(display, "Vert Scale", 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(display->flags(cell(display, "Vert Offset Text", 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(edit(display, "Vert Scale", 0, 3));
    EXPECT_FALSE(edit(display, "Vert Offset Text", 0, QStringLiteral("5")));
}

TEST_F(FFTAnalyzerTables, FreezingEveryLiveRowThenThawingOneLeavesOnePlotting)
{
    window->addAnalyzerChannelAction();
    window->addAnalyzerChannelAction();
    window->captureCurrentData(nullptr);
    window->updateDataSourceSelectionWithItem(window->capturedDataStoreAtIndex(0));
    ZEVOControlTableModel* display = window->displayTableModel();
    ASSERT_EQ(display->rowCount(), 4);

    window->syncDisplayTableColumnChangesButton()->setChecked(true);
    EXPECT_TRUE(check(display, "Freeze", 1, true));
    // The one edit in row 1 freezes three live rows, so the count has to fall from 3 to 0, not to
    // 2.
    EXPECT_EQ(window->tableChannelsPlotting(), 0u);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(shown(display, "Freeze", row, Qt::CheckStateRole).toInt(), Qt::Checked) << row;
    EXPECT_EQ(shown(display, "Freeze", 3, Qt::CheckStateRole).toInt(), Qt::Unchecked) << "captured rows keep theirs";

    window->syncDisplayTableColumnChangesButton()->setChecked(false);
    EXPECT_TRUE(check(display, "Freeze", 2, false));
    EXPECT_EQ(window->tableChannelsPlotting(), 1u);
    // The edit is accepted but changes nothing. Counting each thaw instead of each change of state
    // would give 2 here.
    EXPECT_TRUE(check(display, "Freeze", 2, false)) << "thawing a thawed row";
    EXPECT_EQ(window->tableChannelsPlotting(), 1u);
    // Row 3 is the captured one. If its freeze were counted, the 1 left by row 2 would drop to 0.
    EXPECT_TRUE(check(display, "Freeze", 3, true));
    EXPECT_EQ(window->tableChannelsPlotting(), 1u) << "a captured row does not count";
    EXPECT_FALSE(live(0)->channelIsRunning());
    EXPECT_TRUE(live(2)->channelIsRunning());

    // Visibility reaches the plot's trace of the row.
    EXPECT_TRUE(check(display, "Visible", 1, false));
    // Sync is off by now, so hiding row 1 leaves the trace of row 0 drawn; traces are numbered
    // like the display rows.
    EXPECT_FALSE(window->traceView()->shouldDrawTrace(1));
    EXPECT_TRUE(window->traceView()->shouldDrawTrace(0));
}

TEST_F(FFTAnalyzerTables, ReRoutingKeepsEveryInputTheWindowStillUses)
{
    window->addAnalyzerChannelAction();
    ZEVOControlTableModel* channels = window->channelTableModel();
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    ASSERT_EQ(live(0)->sourceChannel(), input(0));
    // Both channels have to start on input 1: only then would dropping that input along with row 0
    // cut off row 1.
    ASSERT_EQ(live(1)->sourceChannel(), input(0));

    // Row 0 moves to input 2; row 1 still listens to input 1, and the
    // selected sources keep the row order.
    EXPECT_TRUE(edit(channels, "Input", 0, 1));
    EXPECT_EQ(live(0)->sourceChannel(), input(1));
    EXPECT_EQ(live(1)->sourceChannel(), input(0));
    EXPECT_EQ(window->selectedDataSources().at(0), input(1));
    EXPECT_EQ(window->selectedDataSources().at(1), input(0));
    EXPECT_EQ(shown(channels, "Input", 0, Qt::EditRole).toInt(), 1);
    EXPECT_GE(input(0)->numDestinations(), 1u);
    EXPECT_GE(input(1)->numDestinations(), 1u);

    // A channel moves from its trigger to another; the first keeps serving
    // the other channel.
    window->addInputTriggerAction();
    const ZEVOInputTriggerList& list = window->triggers();
    // Puts the second channel on the first trigger before the first channel leaves it, so that
    // trigger serves two and must keep one.
    window->tableTriggers().join(live(1), 0);
    ASSERT_EQ(live(0)->trigger(), list.at(0));
    EXPECT_TRUE(edit(channels, "Channel Trigger", 0, 1));
    EXPECT_EQ(live(0)->trigger(), list.at(1));
    EXPECT_EQ(live(0)->triggerIndex(), 1);
    EXPECT_EQ(live(1)->trigger(), list.at(0));
    const auto& served = list.at(0)->triggeringDestinations();
    // The channel's own pointer and the trigger's list are two sides of one join, and both have to
    // change. Counting also shows a channel listed twice, which a plain search would miss.
    EXPECT_EQ(std::count(served.begin(), served.end(), live(0)), 0);
    EXPECT_EQ(std::count(served.begin(), served.end(), live(1)), 1);

    // The trigger on input 1 moves to input 2: input 1 stays, row 1 uses it.
    EXPECT_TRUE(edit(window->triggerTableModel(), "Source", 0, 1));
    EXPECT_EQ(list.at(0)->deviceChannel(), input(1));
    EXPECT_GE(input(0)->numDestinations(), 1u);
}

TEST_F(FFTAnalyzerTables, APopUpCellEditsWithItsMenuAndEveryPageReads)
{
    window->addInputTriggerAction();
    ZEVOControlTableModel* triggers = window->triggerTableModel();
    auto* view = window->findChild<QTableView*>(QStringLiteral("triggeringTableView"));
    ASSERT_NE(view, nullptr);
    const QModelIndex slope = cell(triggers, "Slope", 1);
    // A new combo box with items stands at index 0, so the cell is set to 1 to show that the
    // editor really took its value from the model.
    ASSERT_TRUE(edit(triggers, "Slope", 1, 1));

    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(slope);
    // The editor is a child of the viewport but owned here. It is deleted at the end of the test
    // body, and a deleted widget leaves its parent, so it isn't deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), slope));
    auto* popup = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(popup, nullptr);
    delegate->setEditorData(popup, slope);
    EXPECT_EQ(popup->count(), 2);
    EXPECT_EQ(popup->currentIndex(), 1);
    popup->setCurrentIndex(0);
    // Choosing an item changes only the editor; this step writes the choice through the model to
    // the trigger of row 1.
    delegate->setModelData(popup, triggers, slope);
    EXPECT_EQ(window->triggers().at(1)->triggerSlope(), 0u);

    // Each page of the drawer reads at the window's default size.
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("controlsDrawerPages"));
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count(); ++page) {
        // A tab widget shows only its current page, so each page has to be brought forward before
        // the check can see its contents.
        pages->setCurrentIndex(page);
        EXPECT_THAT(readabilityProblemsWhenShown(window.get()), ::testing::IsEmpty())
            << pages->tabText(page).toStdString();
    }
}
