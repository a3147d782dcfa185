// The captured-data outline of a tool window: tools of its kind with their
// captured channels, ticks to the window, renames to the channel and the
// project outline, closed tools gone at the next reload; checked by
// QAbstractItemModelTester.

#include "WindowFixture.h"

#include "ZEVOCapturedChannelDataSource.h"
#include "ZEVOCapturedChannelOutline.h"

#include <QAbstractItemModelTester>
#include <QDockWidget>

#include <algorithm>

using namespace tsl::test;

namespace {

// A data source of a window's outline, loaded and watched by the tester.
struct Watched {
    // Members are initialised before this body runs, so the tester is already attached when
    // reloadData() fills the model and checks that first load too.
    explicit Watched(ZEVODataViewWinController* parent) : model(parent) { model.reloadData(); }
    ZEVOCapturedChannelDataSource model;
    // Declared after the model because it takes the model's address; it is also destroyed first.
    // Fatal makes a broken model rule abort the run instead of only logging it.
    QAbstractItemModelTester tester {&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

class CapturedOutline : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The device is plugged in before a test makes its windows, since windowWithCaptures
        // expects each new window to find a live channel.
        plug("Captures", 2, 0);
        makeController();
    }

    // A window with `captures` captured copies of its one live channel
    // (a new window takes the device's first channel).
    TestToolWindow* windowWithCaptures(const std::string& name, int captures)
    {
        TestToolWindow* window = makeWindow(name);
        EXPECT_EQ(window->numSelectedLiveSources(), 1u);
        for (int i = 0; i < captures; ++i)
            window->captureCurrentData(window);
        return window;
    }

    // Looks a column up by its identifier, so the tests do not depend on column order. An unknown
    // identifier gives the number of columns, one past the last.
    static int column(const ZEVOCapturedChannelDataSource& model, const std::string& id)
    {
        const auto& c = model.columns();
        return static_cast<int>(std::find(c.begin(), c.end(), id) - c.begin());
    }
};

} // namespace

TEST_F(CapturedOutline, ToolsWithTwoAndNoCapturesGiveTwoAndNoChildren)
{
    TestToolWindow* first = windowWithCaptures("First", 2);
    TestToolWindow* second = windowWithCaptures("Second", 0);
    // The model belongs to Second but lists both tools, its own window included.
    Watched watched(second);
    ZEVOCapturedChannelDataSource& model = watched.model;

    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.count(), 2u);
    EXPECT_EQ(model.objectAtIndex(0), first);
    // Two tools take indexes 0 and 1, so 2 is the first index past the end and gives null.
    EXPECT_EQ(model.objectAtIndex(2), nullptr);
    const QModelIndex a = model.index(0, 0);
    const QModelIndex b = model.index(1, 0);
    EXPECT_EQ(model.rowCount(a), 2);
    EXPECT_EQ(model.rowCount(b), 0);
    EXPECT_TRUE(model.hasChildren(a));
    EXPECT_TRUE(model.hasChildren(b)); // expandable, though empty
    EXPECT_FALSE(model.index(2, 0, a).isValid());

    const int label = column(model, "Label");
    const int select = column(model, "Select");
    EXPECT_EQ(model.data(model.index(0, label)).toString(), "First");
    // Row 1 under the first tool is its second capture, matching capturedDataStoreAtIndex(1).
    const QModelIndex capture = model.index(1, label, a);
    EXPECT_FALSE(model.hasChildren(capture));
    EXPECT_EQ(model.rowForIndex(capture).channel, first->capturedDataStoreAtIndex(1));
    EXPECT_EQ(model.data(capture).toString(), QString::fromStdString(first->capturedDataStoreAtIndex(1)->name()));

    // The rows the archive numbers are the outline's rows, in order.
    const auto rows = ZEVOCapturedChannelDataSource::capturedOutlineRows(&delegate.plugIns);
    // Four rows: First, its two captures, then Second with none. A tool's own row has a null
    // channel, and its captures follow it directly, which puts the second capture at rows[2].
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].tool, first);
    EXPECT_EQ(rows[0].channel, nullptr);
    EXPECT_EQ(rows[2].channel, first->capturedDataStoreAtIndex(1));
    EXPECT_EQ(rows[3].tool, second);

    // Tool rows: not selectable, not renamable, no check box.
    const Qt::ItemFlags toolFlags = model.flags(model.index(0, label));
    EXPECT_FALSE(toolFlags & Qt::ItemIsSelectable);
    EXPECT_FALSE(toolFlags & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, select)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.data(model.index(0, select), ZEVOCellVisibleRole).toBool());
    EXPECT_FALSE(model.data(model.index(0, select), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.setData(model.index(0, label), "Renamed"));
    EXPECT_EQ(first->moduleName(), "First");
    // Channel rows: selectable, with a check box.
    EXPECT_TRUE(model.flags(capture) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.data(model.index(0, select, a), ZEVOCellVisibleRole).toBool());
}

TEST_F(CapturedOutline, TicksGoToTheParentAndShowItsSelection)
{
    TestToolWindow* first = windowWithCaptures("First", 2);
    // The ticking window has no captures of its own, so the tick has to reach across to a capture
    // that First holds.
    TestToolWindow* second = windowWithCaptures("Second", 0);
    Watched watched(second);
    ZEVOCapturedChannelDataSource& model = watched.model;
    const int select = column(model, "Select");
    const QModelIndex tick = model.index(0, select, model.index(0, 0));
    EXPECT_EQ(model.data(tick, Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // The role matters: without it setData would be an edit of the cell's value. The tick is then
    // read back both from the window and through the model, so the two must agree.
    ASSERT_TRUE(model.setData(tick, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(second->isDataSourceInUse(first->capturedDataStoreAtIndex(0)));
    EXPECT_EQ(model.data(tick, Qt::CheckStateRole).toInt(), Qt::Checked);
    ASSERT_TRUE(model.setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(second->isDataSourceInUse(first->capturedDataStoreAtIndex(0)));

    // Without a parent nothing is shown or told.
    ZEVOCapturedChannelDataSource orphan(nullptr, second->plugInPreferredName());
    // The orphan still takes a tool name, and its rows are addressed as in the watched model. Its
    // tick reads as an invalid value rather than Unchecked, and setting it is refused.
    orphan.reloadData();
    const QModelIndex orphanTick = orphan.index(0, select, orphan.index(0, 0));
    EXPECT_FALSE(orphan.data(orphanTick, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(orphan.setData(orphanTick, Qt::Checked, Qt::CheckStateRole));
}

TEST_F(CapturedOutline, RenamesReachTheChannelAndTheProjectOutline)
{
    // The window is its own model's parent here, so it renames a capture of its own.
    TestToolWindow* first = windowWithCaptures("First", 1);
    Watched watched(first);
    ZEVOCapturedChannelDataSource& model = watched.model;
    const int label = column(model, "Label");
    const QModelIndex capture = model.index(0, label, model.index(0, 0));
    ASSERT_TRUE(model.flags(capture) & Qt::ItemIsEditable);
    // Counted before the rename because making the window and its capture may already have asked
    // for refreshes. The rename must then add exactly one.
    const int refreshes = delegate.count("refreshProjectOutlineView");
    ASSERT_TRUE(model.setData(capture, "Reference take"));
    EXPECT_EQ(first->capturedDataStoreAtIndex(0)->name(), "Reference take");
    EXPECT_EQ(model.data(capture).toString(), "Reference take");
    EXPECT_EQ(delegate.count("refreshProjectOutlineView"), refreshes + 1);

    // A channel that is live keeps its name.
    ZEVODataChannel* channel = first->capturedDataStore(0);
    // The channel changes without a reload, and the same index must at once lose its editable flag
    // and refuse the new name. The flag is therefore read from the channel when asked for, not
    // kept from the last load.
    channel->setIsLive(true);
    EXPECT_FALSE(model.flags(capture) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(capture, "Not this"));
    EXPECT_EQ(channel->name(), "Reference take");
    channel->setIsLive(false);
}

TEST_F(CapturedOutline, AClosedToolIsGoneAtTheNextReload)
{
    TestToolWindow* first = windowWithCaptures("First", 2);
    TestToolWindow* second = windowWithCaptures("Second", 1);
    Watched watched(second);
    ZEVOCapturedChannelDataSource& model = watched.model;
    ASSERT_EQ(model.rowCount(), 2);

    // The answer is set before the removal, so it is waiting when closing asks its question.
    presenter.answers = {1}; // "NO": close without saving
    model.delayedItemRemoval(first);
    // The closed window is out of the project from here on, so the test does not use first again.
    ASSERT_EQ(delegate.count("removeModule"), 1);
    // Until the reload the row is there but reads as empty, not as the
    // tool that went away.
    EXPECT_EQ(model.rowForIndex(model.index(0, 0)).tool, nullptr);
    EXPECT_FALSE(model.data(model.index(0, column(model, "Label"))).isValid());
    // The reload drops the stale row, and Second moves from row 1 to row 0 with its one capture
    // still under it.
    model.reloadData();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.objectAtIndex(0), second);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
}

TEST_F(CapturedOutline, SelectionChangesReachAnObservingParent)
{
    // A tool window that also takes selection notices and records which model each came from. The
    // inherited constructors let it be made from a window name like a plain TestToolWindow.
    struct ObservingWindow : TestToolWindow, ZEVOOutlineSelectionObserver {
        using TestToolWindow::TestToolWindow;
        void outlineViewSelectionDidChange(const QAbstractItemModel* outline) override { told.push_back(outline); }
        std::vector<const QAbstractItemModel*> told;
    };
    TestToolWindow* first = windowWithCaptures("First", 1);
    // The cast down holds because the object handed to adopt was made as an ObservingWindow.
    auto* observer = static_cast<ObservingWindow*>(adopt(std::make_unique<ObservingWindow>("Observer")));
    observer->showWindow(nullptr);
    ZEVOCapturedChannelOutline outline(observer);
    // The rows have to be loaded before indexForChannel can find the capture to select.
    outline.reloadData();
    outline.selectionModel()->select(outline.dataSource().indexForChannel(first->capturedDataStoreAtIndex(0)),
                                     QItemSelectionModel::Select);
    // One selection must give one notice. It carries the outline's data source, not the view, so
    // an observer compares it with dataSource().
    ASSERT_EQ(observer->told.size(), 1u);
    EXPECT_EQ(observer->told[0], &outline.dataSource());
}

TEST_F(CapturedOutline, EveryToolWindowShowsOneInItsSignalsDrawer)
{
    TestToolWindow* first = windowWithCaptures("First", 0);
    TestToolWindow* second = windowWithCaptures("Second", 0);
    // The window supplies this outline itself; the test does not build or load one. Both tools are
    // listed although neither has a capture yet.
    ZEVOCapturedChannelOutline* outline = second->capturedChannelOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(second->dataDrawer()->isAncestorOf(outline));
    EXPECT_EQ(outline->model()->rowCount(), 2);
    // A capture in a sibling shows up here once the project outline changes.
    first->captureCurrentData(first);
    // Second is told by hand that the project outline changed, and its outline must then show
    // First's new capture under row 0.
    second->projectOutlineChanged();
    EXPECT_EQ(outline->model()->rowCount(outline->model()->index(0, 0)), 1);
}
