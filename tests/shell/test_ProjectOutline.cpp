// The project outline's rows and action cells over fake kinds, tools and
// channels: what each cell shows, when it can be clicked and what a click
// asks of the tools and the application.
#include "OutlineDoubles.h"
#include "WindowTestSupport.h"

#include "ZEVOProjectViewDataSource.h"
#include "ZEVOToolRegistry.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace tsl::test;
using DS = ZEVOProjectViewDataSource;

namespace {

// Each test works on a data source built over a registry of three fake kinds and a host that
// records what it is asked. A test adds tools with create(), reads cells through the row helpers
// or clicks them, then compares the calls noted by the host and by the fake tools. Tools and
// channels show up as rows only after a reload, so a test that adds a channel to a tool directly
// has to reload the source itself.
class ProjectOutline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of registration gives the row numbers used throughout: Oscilloscope is kind
        // row 0, Viewer row 1 and Meter row 2.
        registry.addTool("Oscilloscope", &scopeKind, "", QIcon());
        registry.addTool("Viewer", &viewerKind, "", QIcon());
        registry.addTool("Meter", &meterKind, "", QIcon());
        source = std::make_unique<DS>(registry, host);
        // In Fatal mode a broken model rule, such as a wrong parent or row count, aborts the run
        // at the point where it happens, not at a later check.
        tester = std::make_unique<QAbstractItemModelTester>(source.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Makes a tool and reloads, so that its row exists on return. The cast gives null if the
    // registry's module is not an OutlineTool.
    OutlineTool* create(const std::string& kind)
    {
        auto* tool = dynamic_cast<OutlineTool*>(registry.createModule(kind));
        source->reload();
        return tool;
    }

    QModelIndex kindRow(int k, int column = 0) const { return source->index(k, column); }
    QModelIndex toolRow(int k, int t, int column = 0) const { return source->index(t, column, kindRow(k)); }
    // Only the last level takes the column. The parents stay at column 0, which is where children
    // hang in a Qt tree model.
    QModelIndex channelRow(int k, int t, int c, int column = 0) const
    {
        return source->index(c, column, toolRow(k, t));
    }
    static QString title(const QModelIndex& i) { return i.data().toString(); }
    // An invalid index yields an empty variant, which reads as false. A wrong row number therefore
    // looks the same as a hidden cell, and checked() behaves alike.
    static bool visible(const QModelIndex& i) { return i.data(ZEVOCellVisibleRole).toBool(); }
    static bool checked(const QModelIndex& i) { return i.data(Qt::CheckStateRole).toInt() == Qt::Checked; }

    // The flag is false for Viewer alone, the kind whose rows show no Start, Capture or Arm cell
    // in the tests below.
    OutlineKind scopeKind {"Oscilloscope", true};
    OutlineKind viewerKind {"Viewer", false};
    OutlineKind meterKind {"Meter", true};
    // Members are destroyed in reverse order: the tester goes before the source it watches, and
    // the source before the host, registry and kinds it was built over. Keep this order when
    // adding members.
    ZEVOToolRegistry registry;
    RecordingOutlineHost host;
    std::unique_ptr<DS> source;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Uses Meter because no tool of that kind is made here, so the cells that act on existing tools
// have to be hidden, disabled and not clickable.
TEST_F(ProjectOutline, AKindWithoutToolsShowsOnlyItsLabelIconAndAdd)
{
    ASSERT_EQ(source->rowCount(), 3);
    EXPECT_EQ(title(kindRow(2)), "Meter");
    EXPECT_EQ(kindRow(2).data(Qt::DecorationRole).userType(), QMetaType::QIcon);
    EXPECT_TRUE(visible(kindRow(2, DS::AddRemove)));
    EXPECT_EQ(kindRow(2, DS::AddRemove).data(ZEVOCellImageRole).toString(), "Add");
    EXPECT_EQ(title(kindRow(2, DS::AddRemove)), "");
    for (int column : {DS::Start, DS::Capture, DS::Export, DS::Hide}) {
        SCOPED_TRACE(DS::columnIdentifier(column));
        EXPECT_FALSE(visible(kindRow(2, column)));
        EXPECT_FALSE(source->isClickable(kindRow(2, column)));
        EXPECT_FALSE(kindRow(2, column).flags().testFlag(Qt::ItemIsEnabled));
    }
    EXPECT_FALSE(kindRow(2).flags().testFlag(Qt::ItemIsEditable));

    source->clickCell(kindRow(2, DS::AddRemove));
    EXPECT_EQ(host.calls, QStringList {"newTool:Meter"});
    // A kind the application refuses more tools of: no Add.
    host.allowAdding = false;
    // There is no reload after allowAdding changes, so the cell has to reflect the host's present
    // answer and not one kept from the last reload.
    EXPECT_FALSE(visible(kindRow(2, DS::AddRemove)));
    EXPECT_FALSE(source->isClickable(kindRow(2, DS::AddRemove)));
}

// Compares a kind with the flag set (row 0) and one without it (row 1) at all three levels, then
// changes the running state and reads the cells again.
TEST_F(ProjectOutline, CellsFollowTheToolsStateAndKind)
{
    OutlineTool* scope = create("Oscilloscope");
    OutlineTool* viewer = create("Viewer");
    // The second argument is true for a live channel and false for a captured one. Only the
    // captured one gets a remove cell.
    scope->addChannel("Left", true);
    scope->addChannel("Captured", false);
    source->reload();

    // The title is compared only for visible cells, so the empty titles in the hidden cases are
    // placeholders. For a visible Arm or AddRemove cell the empty title is a real expectation.
    struct Case {
        QModelIndex index;
        bool visible;
        QString title;
    };
    // The indexes are taken after the reload, and nothing reloads the source until the loop is
    // done with them.
    const Case cases[] = {
        {kindRow(0, DS::Start), true, "Start All"},
        {kindRow(0, DS::Capture), true, "Capture All"},
        {kindRow(0, DS::Export), true, "Export All..."},
        {kindRow(0, DS::Hide), true, "Hide All"},
        {kindRow(1, DS::Start), false, ""},
        {kindRow(1, DS::Capture), false, ""},
        {toolRow(0, 0, DS::Start), true, "Start"},
        {toolRow(0, 0, DS::Capture), true, "Capture"},
        {toolRow(0, 0, DS::Export), true, "Export..."},
        {toolRow(0, 0, DS::Hide), true, "Hide"},
        {toolRow(0, 0, DS::Arm), true, ""},
        {toolRow(1, 0, DS::Start), false, ""},
        {toolRow(1, 0, DS::Capture), false, ""},
        {toolRow(1, 0, DS::Export), true, "Export..."},
        {toolRow(1, 0, DS::Arm), false, ""},
        {channelRow(0, 0, 0, DS::AddRemove), false, ""},
        {channelRow(0, 0, 1, DS::AddRemove), true, ""},
        {channelRow(0, 0, 0, DS::Export), true, "Export..."},
        {channelRow(0, 0, 0, DS::Hide), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            (DS::columnIdentifier(c.index.column()) + (" " + title(c.index.siblingAtColumn(0)))).toStdString());
        EXPECT_EQ(visible(c.index), c.visible);
        if (c.visible) {
            EXPECT_EQ(title(c.index), c.title);
        }
    }
    EXPECT_EQ(title(toolRow(0, 0)), "Oscilloscope");
    EXPECT_EQ(title(channelRow(0, 0, 1)), "Captured");

    // Row heights by kind of row.
    EXPECT_EQ(kindRow(0).data(Qt::SizeHintRole).toSize().height(), 42);
    EXPECT_EQ(toolRow(0, 0).data(Qt::SizeHintRole).toSize().height(), 28);
    EXPECT_EQ(channelRow(0, 0, 0).data(Qt::SizeHintRole).toSize().height(), 20);
    // A tool that does not capture is not expanded onto channels.
    EXPECT_EQ(source->rowCount(toolRow(1, 0)), 0);
    EXPECT_EQ(source->rowCount(toolRow(0, 0)), 2);

    // A running tool and kind read "Stop"; the kind's start is the
    // application's answer for the kind.
    scope->running = true;
    host.running = {"Oscilloscope"};
    EXPECT_EQ(title(toolRow(0, 0, DS::Start)), "Stop");
    EXPECT_EQ(title(kindRow(0, DS::Start)), "Stop All");
    EXPECT_TRUE(checked(kindRow(0, DS::Start)));
    (void)viewer;
}

// One hidden tool out of two leaves the kind's cell at "Hide All" and unchecked; hiding the second
// turns it to "Show All" and checked.
TEST_F(ProjectOutline, TheKindsHideCellReadsShowAllOnlyWhenEveryToolIsHidden)
{
    OutlineTool* first = create("Oscilloscope");
    OutlineTool* second = create("Oscilloscope");
    second->hidden = true;
    EXPECT_EQ(title(kindRow(0, DS::Hide)), "Hide All");
    EXPECT_FALSE(checked(kindRow(0, DS::Hide)));
    EXPECT_EQ(title(toolRow(0, 1, DS::Hide)), "Show");
    first->hidden = true;
    EXPECT_EQ(title(kindRow(0, DS::Hide)), "Show All");
    EXPECT_TRUE(checked(kindRow(0, DS::Hide)));

    // A click on the kind's cell is passed to the host, while a click on a tool's cell acts on the
    // tool itself: first goes from hidden to shown.
    source->clickCell(kindRow(0, DS::Hide));
    EXPECT_EQ(host.calls, QStringList {"show:Oscilloscope"});
    source->clickCell(toolRow(0, 0, DS::Hide));
    EXPECT_FALSE(first->hidden);
}

// Start and Arm on a tool's row change the tool and then notify the host. Clicks on a kind's row
// and the exports are requests to the host.
TEST_F(ProjectOutline, StartArmCaptureAndExportReachTheirTargets)
{
    OutlineTool* scope = create("Oscilloscope");
    create("Viewer");
    source->clickCell(toolRow(0, 0, DS::Start));
    EXPECT_TRUE(scope->running);
    EXPECT_EQ(scope->calls, QStringList {"toggleAnalyzer:Temp"});
    source->clickCell(toolRow(0, 0, DS::Start));
    EXPECT_FALSE(scope->running);
    // Starting and stopping send the same notice, so two clicks count as two.
    EXPECT_EQ(host.count("notifyOfModuleStart"), 2);

    source->clickCell(kindRow(0, DS::Start));
    EXPECT_TRUE(host.calls.contains("startTools:Oscilloscope"));

    source->clickCell(toolRow(0, 0, DS::Arm));
    // A new fake tool is armed, so a single click disarms it.
    EXPECT_FALSE(scope->armed);
    EXPECT_EQ(host.count("notifyOfModuleArm"), 1);

    source->clickCell(toolRow(0, 0, DS::Capture));
    // The capture gives the tool its first channel, which becomes a row only after this reload.
    // The channel export below needs that row.
    source->reload();
    ASSERT_EQ(source->rowCount(toolRow(0, 0)), 1);
    source->clickCell(kindRow(0, DS::Capture));
    source->clickCell(kindRow(1, DS::Export));
    source->clickCell(toolRow(1, 0, DS::Export));
    source->clickCell(channelRow(0, 0, 0, DS::Export));
    // The host's list also holds the notices from the earlier clicks, so each request is looked up
    // without regard to order.
    for (const char* call :
         {"captureKind:Oscilloscope", "exportKind:Viewer", "exportTool:Viewer", "exportChannel:Capture"})
        EXPECT_TRUE(host.calls.contains(call)) << call;
}

// The second argument of clickCell tells whether the clicked row is the last one. If so, the close
// is put off and runs from the event loop.
TEST_F(ProjectOutline, TheToolOnTheLastRowIsClosedAMomentLaterAnyOtherAtOnce)
{
    OutlineTool* first = create("Oscilloscope");
    OutlineTool* last = create("Oscilloscope");
    source->clickCell(toolRow(0, 0, DS::AddRemove), false);
    EXPECT_EQ(first->calls, QStringList {"closeModule"});

    // The first tool only recorded its close and still has its row, so the other one is still at
    // index 1.
    source->clickCell(toolRow(0, 1, DS::AddRemove), true);
    EXPECT_TRUE(last->calls.isEmpty());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !last->calls.isEmpty(); }, 5000));
    // The clock starts after the click, so it reads slightly less than the full delay. The 5000
    // above is just an upper limit for a slow machine.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(last->calls, QStringList {"closeModule"});
}

// Destroys the tool between the click and its deferred close, which must then neither touch the
// tool nor refresh the outline.
TEST_F(ProjectOutline, ADeferredCloseOfAToolThatIsGoneAsksNothing)
{
    create("Oscilloscope");
    source->clickCell(toolRow(0, 0, DS::AddRemove), true);
    // The QPointer turns null when the tool is destroyed. It also keeps the tool reachable for
    // deleteModule once removeModule has taken it out of the list.
    QPointer<QObject> tool = dynamic_cast<QObject*>(registry.kind(0).modules[0]);
    registry.removeModule(registry.kind(0).modules[0]);
    registry.deleteModule(dynamic_cast<ZEVOPlugIn*>(tool.data()));
    ASSERT_TRUE(tool.isNull());
    // Counted after the removal, so that only a refresh from the pending close could raise it. The
    // wait that follows runs the event loop to give that close its turn.
    const int refreshes = host.count("refresh");
    QTest::qWait(250);
    EXPECT_EQ(host.count("refresh"), refreshes);
}

// Answer 2 keeps the channel, 1 drops it, and 0 saves the project before dropping it. The outline
// is refreshed in all three cases.
TEST_F(ProjectOutline, DeletingChannelsAsksOnlyForCapturedOnes)
{
    OutlineTool* scope = create("Oscilloscope");
    scope->addChannel("Live", true);
    scope->addChannel("Kept", false);
    scope->addChannel("Dropped", false);
    scope->addChannel("Saved", false);
    source->reload();
    tsl::test::ScriptedPresenter presenter;

    // A live channel: no cell, nothing asked.
    source->clickCell(channelRow(0, 0, 0, DS::AddRemove));
    EXPECT_TRUE(presenter.alerts.empty());

    struct Case {
        int answer;
        const char* label;
        bool kept;
        QStringList calls;
    };
    const Case cases[] = {
        {2, "Kept", true, {"refresh"}},
        {1, "Dropped", false, {"notifyOfCapturedDataRemoval", "refresh"}},
        {0, "Saved", false, {"saveProject", "saved", "notifyOfCapturedDataRemoval", "refresh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        source->reload();
        int row = -1;
        // Rows are found by label because deletions shift them: "Saved" starts at row 3 and is at
        // row 2 once "Dropped" is gone.
        for (int r = 0; r < source->rowCount(toolRow(0, 0)); ++r)
            if (title(channelRow(0, 0, r)) == c.label)
                row = r;
        ASSERT_GE(row, 0);
        // Cleared so that the comparison covers this click alone, including the order: the save
        // has to come before the removal notice.
        host.calls.clear();
        presenter.answers = {c.answer};
        source->clickCell(channelRow(0, 0, row, DS::AddRemove));
        ASSERT_FALSE(presenter.alerts.empty());
        EXPECT_EQ(presenter.alerts.back().title, "Captured data may be lost.");
        EXPECT_EQ(presenter.alerts.back().buttons.size(), 3u);
        EXPECT_EQ(host.calls, c.calls);
        const bool present = std::any_of(scope->channels.begin(), scope->channels.end(),
                                         [&](const auto& ch) { return ch->label() == c.label; });
        EXPECT_EQ(present, c.kept);
    }
}

// A kind refuses a new name, while tools and channels take one. Renaming a captured channel only
// refreshes the outline; renaming a live one is announced as a change of device parameters.
TEST_F(ProjectOutline, RenamingToolsAndChannels)
{
    OutlineTool* scope = create("Oscilloscope");
    scope->addChannel("Left", true);
    scope->addChannel("Copy", false);
    source->reload();
    EXPECT_FALSE(source->setData(kindRow(0), "Renamed kind"));
    EXPECT_TRUE(source->setData(toolRow(0, 0), "Bench scope"));
    EXPECT_EQ(scope->moduleName(), "Bench scope");

    host.calls.clear();
    EXPECT_TRUE(source->setData(channelRow(0, 0, 1), "Reference"));
    EXPECT_EQ(scope->channels[1]->label(), "Reference");
    EXPECT_EQ(host.calls, QStringList {"refresh"});

    host.calls.clear();
    EXPECT_TRUE(source->setData(channelRow(0, 0, 0), "Mic"));
    EXPECT_EQ(host.calls, QStringList {"notifyOfDeviceParametersChange"});
}

} // namespace
