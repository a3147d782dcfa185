// The button cell in a table: which rows show a button, what a click is,
// and that the cell never opens an editor.
#include "ZEVOButtonCell.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a button delegate in a shown QTableView with simulated mouse and key events, and checks
// its size hints, its clicked signal and its painted pixels. The fixture builds a fresh four-row
// table for each test: rows 0 and 3 have a usable button, row 1 has none and row 2's item is
// disabled. Tests aim through button() and read the spy back through clickedRows().
constexpr int kShownRole = Qt::UserRole + 7;

class ButtonCellInTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setRowCount(4);
        model.setColumnCount(2);
        for (int r = 0; r < 4; ++r) {
            auto* item = new QStandardItem;
            item->setData(r != 1, kShownRole); // row 1 has no button
            model.setItem(r, 0, item);
            model.setItem(r, 1, new QStandardItem(QStringLiteral("row %1").arg(r)));
        }
        model.item(2, 0)->setEnabled(false); // row 2's is not enabled
        view.setModel(&model);
        view.setItemDelegateForColumn(0, &cell);
        // With every trigger on, the view itself asks for an editor at each chance, so a missing
        // editor is the cell's doing.
        view.setEditTriggers(QAbstractItemView::AllEditTriggers);
        // Takes the widths from the delegate's size hints, so the model and delegate must be set
        // by now.
        view.resizeColumnsToContents();
        view.resizeRowsToContents();
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // The rectangle is in viewport coordinates, as visualRect() gives them, so it serves both for
    // mouse events and for cutting pieces out of a grab.
    QRect button(int row) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualRect(model.index(row, 0));
        return cell.buttonRect(option);
    }
    std::vector<int> clickedRows() const
    {
        std::vector<int> rows;
        for (const QList<QVariant>& call : spy)
            rows.push_back(call.at(0).toModelIndex().row());
        return rows;
    }

    QStandardItemModel model;
    QTableView view;
    ZEVOButtonCell cell {QStringLiteral("Calibrate…"), kShownRole};
    // Declared after cell because it connects to that object's signal while being constructed.
    QSignalSpy spy {&cell, &ZEVOButtonCell::clicked};
};

TEST_F(ButtonCellInTable, TheRowAndColumnFitTheButton)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QSize hint = cell.sizeHint(option, model.index(0, 0));
    const QRect cellRect = view.visualRect(model.index(0, 0));
    EXPECT_GE(cellRect.width(), hint.width());
    EXPECT_GE(cellRect.height(), hint.height());
    EXPECT_GE(button(0).width(), option.fontMetrics.horizontalAdvance(cell.title()));
    EXPECT_TRUE(cellRect.contains(button(0)));
    const QSize empty = cell.sizeHint(option, model.index(1, 0));
    EXPECT_EQ(empty.height(), hint.height()) << "every row keeps the button's height";
    EXPECT_LT(empty.width(), button(0).width()) << "a row without a button does not widen the column";
    EXPECT_TRUE(cell.showsButton(model.index(0, 0)));
    EXPECT_FALSE(cell.showsButton(model.index(1, 0)));
    EXPECT_FALSE(cell.showsButton(model.index(2, 0)));
}

TEST_F(ButtonCellInTable, OnlyAPressAndReleaseOnOneShownButtonClicks)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button(0).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button(1).center()); // no button
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button(2).center()); // disabled
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, button(3).center());
    // Down on one, up on another.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button(0).center());
    // Row 3 has a usable button too, so only the press on row 0 can keep this release from
    // counting.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, button(3).center());
    // Beside the button, in its cell's margin.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(button(3).left() - 1, button(3).center().y()));
    // Shows that row 3 does take a plain left click, so its single entry below means the three
    // earlier tries there gave none.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button(3).center());
    EXPECT_EQ(clickedRows(), (std::vector<int> {0, 3}));
}

TEST_F(ButtonCellInTable, TheSpaceBarClicksTheCurrentCellAndNoEditorOpens)
{
    view.setCurrentIndex(model.index(3, 0));
    QTest::keyClick(&view, Qt::Key_Space);
    view.setCurrentIndex(model.index(1, 0));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(clickedRows(), (std::vector<int> {3}));

    // Comes after the click check, since a double click may add clicks of its own.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, button(3).center());
    view.edit(model.index(0, 0));
    QApplication::processEvents();
    // Item views parent their editors to the viewport, so an open one would be found here.
    EXPECT_EQ(view.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(ButtonCellInTable, ShownButtonsAreDrawnAndOthersLeaveTheCellEmpty)
{
    const QImage shown = view.viewport()->grab().toImage();
    // Top-to-top distance includes the grid line. Row 3 is reached as three steps, which needs
    // equal row heights: with a step of 30, its button lies 90 below row 0's.
    const int rowStep = view.visualRect(model.index(1, 0)).top() - view.visualRect(model.index(0, 0)).top();
    const QImage face = shown.copy(button(0));
    EXPECT_NE(face, shown.copy(button(0).translated(0, rowStep))) << "row 1 shows no button";
    EXPECT_EQ(face, shown.copy(button(0).translated(0, 3 * rowStep))) << "rows 0 and 3 show the same button";
}

} // namespace
