// The outline by which a tool picks one captured input among other tools'
// captures: rows over a shared tool list, ticks answered by the parent and
// read back after each tick, labels and the project mark, a click in a view
// on a tick box; checked by QAbstractItemModelTester.

#include "PlugInDouble.h"
#include "UnfedDataChannel.h"
#include "WindowTestSupport.h"

#include "OVRAElement.h"
#include "ZEVOCapturedDataOutlineViewDataSource.h"
#include "ZEVODeviceChannelDataSource.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace tsl::test;

namespace {

// Drives an outline data source with small doubles in place of real windows and captures. Tool
// serves both as a listed tool that owns Store captures and as the parent that decides which
// capture is its input. The fixture hands the outline a pointer to its tool vector and the parent
// `room`; a tick goes through setData to the parent, and the tick state is then read back through
// isDataSourceInUse. The vector must therefore be filled before the outline is built and outlive
// it.
class Store : public OVRAElement, public UnfedDataChannel {
public:
    explicit Store(std::string label) : label_(std::move(label)) {}
    std::string name() const override { return label_; }
    void setName(const std::string& name) override { label_ = name; }
    double channelPeriod() const override { return 1.0 / 48000.0; }
    double channelSampleRate() const override { return 48000.0; }
    void destroy() override {}
    void destroyCapturedData() override {}
    bool isLive() const override { return false; }
    std::string label() const override { return label_; }
    void setLabel(const std::string& label) override { label_ = label; }
    bool writeDataToFile(const std::string&) override { return false; }
    std::unique_ptr<ZVODataChannelCore> captureCopy() const override { return std::make_unique<Store>(label_); }

private:
    std::string label_;
};

// A tool with captures; as a parent it takes one input at a time: ticking
// another store replaces the input, ticking the input drops it.
class Tool : public PlugInDouble {
public:
    explicit Tool(std::string name, int captures = 0) : PlugInDouble("Scope", name)
    {
        // Names count from 1 while indexes count from 0, so the store at index 1 of "Scope 1" is
        // labelled "Scope 1 capture 2".
        for (int i = 1; i <= captures; ++i)
            stores.push_back(std::make_unique<Store>(name + " capture " + std::to_string(i)));
    }
    bool supportsDataExport() const override { return true; }
    bool supportsDataCapture() const override { return true; }
    unsigned numberOfCapturedDataStores() const override { return unsigned(stores.size()); }
    // An index at or past the end gives null instead of reading outside the vector.
    OVRAElement* capturedDataStoreAtIndex(unsigned index) const override
    {
        return index < stores.size() ? stores[index].get() : nullptr;
    }
    // The test for a null item comes first: with no input set, a null item would otherwise equal
    // the null `input` and count as in use.
    long isDataSourceInUse(const OVRAElement* item) const override { return item && item == input ? 1 : 0; }
    // The call is counted before the null test, so `selections` also shows calls that change
    // nothing, and a count of 0 proves that the parent was not asked at all.
    void updateDataSourceSelectionWithItem(OVRAElement* item) override
    {
        ++selections;
        if (item)
            input = item == input ? nullptr : item;
    }

    std::vector<std::unique_ptr<Store>> stores;
    // Points at a store owned by another tool. It is only compared, not dereferenced, by this
    // class.
    const OVRAElement* input = nullptr;
    int selections = 0;
};

constexpr int kSelect = 0;
constexpr int kLabel = 1;

class CapturedDataOutline : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools = {&first, &second, &empty};
        outline = std::make_unique<ZEVOCapturedDataOutlineViewDataSource>(&tools, &room);
        // With Fatal, a breach of the item model contract ends the test program through qFatal, so
        // each test also checks the model's signals and indexes without asserting them itself.
        tester = std::make_unique<QAbstractItemModelTester>(outline.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Children hang below column 0 of their tool row, as is usual in Qt models, so the parent
    // index uses column 0 whichever column is asked for.
    QModelIndex storeRow(int tool, int store, int column) const
    {
        return outline->index(store, column, outline->index(tool, 0));
    }
    // An invalid variant converts to 0, which is Qt::Unchecked, so a row without a check state
    // also reads as not ticked. Tests that care about the difference look at the variant itself.
    bool ticked(int tool, int store) const
    {
        return storeRow(tool, store, kSelect).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // Passes Qt::Checked even when the store is already ticked, because the parent toggles: a
    // second tick on its input clears it.
    bool tick(int tool, int store) const
    {
        return outline->setData(storeRow(tool, store, kSelect), Qt::Checked, Qt::CheckStateRole);
    }

    TestDelegate application;
    Tool first {"Scope 1", 2};
    Tool second {"Scope 2", 1};
    Tool empty {"Scope 3"};
    Tool room {"Room"};
    std::vector<ZEVOPlugIn*> tools;
    std::unique_ptr<ZEVOCapturedDataOutlineViewDataSource> outline;
    // Declared last and so destroyed first: the tester goes before the model it watches, and the
    // model before the tool list and the tools it points at.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(CapturedDataOutline, ToolsInListOrderWithTheirStoresBelow)
{
    ASSERT_EQ(outline->rowCount(), 3);
    EXPECT_EQ(outline->count(), 3u);
    EXPECT_EQ(outline->objectAtIndex(1), &second);
    EXPECT_EQ(outline->objectAtIndex(3), nullptr);
    EXPECT_EQ(outline->index(0, kLabel).data().toString(), "Scope 1");
    EXPECT_EQ(outline->rowCount(outline->index(0, 0)), 2);
    EXPECT_EQ(storeRow(0, 1, kLabel).data().toString(), "Scope 1 capture 2");
    EXPECT_EQ(outline->rowForIndex(storeRow(1, 0, kLabel)).channel, second.stores[0].get());
    EXPECT_FALSE(storeRow(0, 2, kLabel).isValid());
    EXPECT_FALSE(outline->hasChildren(storeRow(0, 0, kLabel)));

    // A tool without captures expands to nothing; its tick box is neither
    // drawn nor clickable, and the row cannot be selected.
    const QModelIndex lone = outline->index(2, kSelect);
    EXPECT_TRUE(outline->hasChildren(outline->index(2, 0)));
    EXPECT_EQ(outline->rowCount(outline->index(2, 0)), 0);
    EXPECT_FALSE(lone.data(ZEVOCellVisibleRole).toBool());
    EXPECT_FALSE(lone.data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(lone.flags() & Qt::ItemIsUserCheckable);
    // The refusal has to happen before the parent is reached, which the selection count of 0 below
    // confirms.
    EXPECT_FALSE(outline->setData(lone, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(outline->index(2, kLabel).flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(room.selections, 0);

    // Store rows: drawn tick box, selectable, the label not edited in place.
    EXPECT_TRUE(storeRow(0, 0, kSelect).data(ZEVOCellVisibleRole).toBool());
    EXPECT_TRUE(storeRow(0, 0, kSelect).flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(storeRow(0, 0, kLabel).flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(storeRow(0, 0, kLabel).flags() & Qt::ItemIsEditable);
}

TEST_F(CapturedDataOutline, TickingASecondStoreOfASingleSourceParentClearsTheFirst)
{
    ASSERT_TRUE(tick(0, 1));
    EXPECT_EQ(room.input, first.stores[1].get());
    EXPECT_TRUE(ticked(0, 1));

    // The first tick's row is told to redraw, though another row was ticked.
    QSignalSpy changes(outline.get(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(tick(1, 0));
    EXPECT_EQ(room.input, second.stores[0].get());
    EXPECT_TRUE(ticked(1, 0));
    EXPECT_FALSE(ticked(0, 1));
    const QModelIndex cleared = storeRow(0, 1, kSelect);
    // The number and size of the signals are left open; one range that covers the cleared cell is
    // enough. Rows are only comparable below the same parent, hence the parent test before the row
    // and column bounds.
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&](const QList<QVariant>& change) {
        const auto from = change[0].toModelIndex();
        const auto to = change[1].toModelIndex();
        return from.parent() == cleared.parent() && from.row() <= cleared.row() && cleared.row() <= to.row()
            && from.column() <= kSelect && kSelect <= to.column();
    }));
    EXPECT_FALSE(ticked(0, 0));

    // Ticking the input again drops it.
    ASSERT_TRUE(tick(1, 0));
    EXPECT_FALSE(ticked(1, 0));
    // Three ticks reached the parent: the first set the input, the second replaced it, the third
    // dropped it.
    EXPECT_EQ(room.selections, 3);
}

TEST_F(CapturedDataOutline, TheMarksFollowTheParentInAView)
{
    QTreeView view;
    view.setModel(outline.get());
    // Rows inside a closed branch have no visual rectangle, so the tree is opened before the store
    // cells are located.
    view.expandAll();
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    for (const auto& [tool, store] : {std::pair {0, 0}, std::pair {1, 0}}) {
        const QModelIndex box = storeRow(tool, store, kSelect);
        const QRect rect = view.visualRect(box);
        ASSERT_TRUE(rect.isValid());
        // The check box sits at the cell's left, inside its indentation.
        const QStyleOptionViewItem option = [&] {
            QStyleOptionViewItem o;
            o.initFrom(&view);
            o.rect = rect;
            // Without this feature flag the style reserves no room for a check box, and the
            // rectangle asked for below would give no usable point to click.
            o.features |= QStyleOptionViewItem::HasCheckIndicator;
            return o;
        }();
        const QRect check = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
        // The click goes to the viewport, since visualRect and the rectangle derived from it are
        // in viewport coordinates.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, check.center());
    }
    EXPECT_EQ(room.input, second.stores[0].get());
    EXPECT_FALSE(ticked(0, 0));
    EXPECT_TRUE(ticked(1, 0));
    // The rows stay open: an unchanged tree is refreshed, not rebuilt.
    EXPECT_TRUE(view.isExpanded(outline->index(0, 0)));
    EXPECT_TRUE(view.isExpanded(outline->index(1, 0)));
}

TEST_F(CapturedDataOutline, WithoutAParentNothingIsMarkedOrTold)
{
    outline->setParent(nullptr);
    // No check state at all, as opposed to an unchecked one; ticked() could not tell these apart.
    EXPECT_FALSE(storeRow(0, 0, kSelect).data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(tick(0, 0));
    EXPECT_EQ(room.selections, 0);
    outline->setParent(&room);
    EXPECT_TRUE(tick(0, 0));
    EXPECT_TRUE(ticked(0, 0));
}

TEST_F(CapturedDataOutline, ALabelSetOnAStoreRelabelsItAndMarksTheProject)
{
    // Uses setData's default edit role, unlike a tick. The cell is not flagged editable, yet the
    // model accepts a label set by code.
    ASSERT_TRUE(outline->setData(storeRow(0, 0, kLabel), "Reference take"));
    EXPECT_EQ(first.stores[0]->label(), "Reference take");
    EXPECT_EQ(storeRow(0, 0, kLabel).data().toString(), "Reference take");
    EXPECT_TRUE(application.projectNeedsSave);

    // A tool row has no label to set.
    application.projectNeedsSave = false;
    // The mark was cleared just above, so a mark seen after this call could not be left over from
    // the store's label.
    EXPECT_FALSE(outline->setData(outline->index(0, kLabel), "Renamed"));
    EXPECT_EQ(first.moduleName(), "Scope 1");
    EXPECT_FALSE(application.projectNeedsSave);
}

TEST_F(CapturedDataOutline, ReloadingReadsTheSharedListAgain)
{
    second.stores.push_back(std::make_unique<Store>("late"));
    // Only the pointer leaves the list; the tool itself lives on in the fixture. The outline is
    // not told, so its row 0 still stands for the tool that has gone.
    tools.erase(tools.begin());
    // Until the reload, rows of tools gone from the list read as empty.
    EXPECT_FALSE(outline->index(0, kLabel).data().isValid());
    outline->reloadData();
    ASSERT_EQ(outline->rowCount(), 2);
    EXPECT_EQ(outline->index(0, kLabel).data().toString(), "Scope 2");
    // "Scope 2" now has its original capture and the one added before the reload, so both the list
    // and the stores were read anew.
    EXPECT_EQ(outline->rowCount(outline->index(0, 0)), 2);
    EXPECT_EQ(outline->count(), 2u);
}

} // namespace
