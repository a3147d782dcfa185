// The centred text cell: its frame, and clicks outside the frame that hit
// nothing while those inside it edit.
#include "ZEVOPITextCell.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the cell's frame arithmetic on its own first, then the same frame at work in a shown
// table. The second test asks the delegate for its frame and aims its double clicks by that, so it
// does not depend on the font's height.
TEST(ZEVOPITextCell, TheFrameIsInsetAndCentredAtTheNaturalHeight)
{
    struct Case {
        QRectF interior;
        qreal natural;
        QRectF frame;
    };
    // The frame loses 2 at either side and its top is rounded down: 0 + 15 - 8.5 = 6.5 becomes 6
    // in the first case.
    const Case cases[] = {
        {QRectF(0, 0, 100, 30), 17, QRectF(2, 6, 96, 17)},
        {QRectF(10, 40, 60, 31), 17, QRectF(12, 47, 56, 17)}, // 40 + 15.5 - 8.5
        {QRectF(0, 0, 50, 12), 17, QRectF(2, -3, 46, 17)}, // taller than the cell: floor(-2.5)
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEVOPITextCell::titleFrameForInteriorFrame(c.interior, c.natural), c.frame) << c.interior.y();
}

TEST(ZEVOPITextCell, AClickAboveTheTextHitsNothingOneOnItEdits)
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Trace 1")));
    QTableView view;
    view.setModel(&model);
    // The view does not take ownership of a delegate, so the parent given here is what deletes it.
    auto* cell = new ZEVOPITextCell(&view);
    view.setItemDelegate(cell);
    view.setEditTriggers(QAbstractItemView::DoubleClicked);
    view.verticalHeader()->setDefaultSectionSize(40);
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QRect rect = view.visualRect(model.index(0, 0));
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = rect;
    const QRectF frame = cell->titleFrame(option, model.index(0, 0));
    // Guards the next click: it lands 1 below the row's top and must lie above the frame.
    ASSERT_GT(frame.top(), rect.top() + 2);

    const QPoint above(rect.center().x(), rect.top() + 1);
    // Searches anew at each call, since the editor exists only after a successful double click.
    const auto editor = [&view] { return view.viewport()->findChild<QLineEdit*>(); };
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, above);
    EXPECT_EQ(editor(), nullptr);

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, frame.center().toPoint());
    ASSERT_NE(editor(), nullptr);
    // The editor stands in the frame.
    EXPECT_EQ(editor()->geometry(), frame.toAlignedRect());
}

} // namespace
