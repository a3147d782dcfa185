// The table cells and small controls: the composite cells' frames and hit
// areas with and without their embedded cell, the dial tracked in a real
// table, the colour swatch as drawn and edited, and the segmented control's
// fixed height.
#include "ZEVOColorCell.h"
#include "ZEVOIconTextCell.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOSliderTextCell.h"
#include "ZEVOSubtitleCell.h"
#include "ZEVOTableView.h"
#include "ZEVOTextCell.h"

#include <QApplication>
#include <QDial>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds by hand the style option a view would pass to its delegate, so that paint() can run on an
// image without any table.
QStyleOptionViewItem optionFor(const QRect& rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    // Neither selected nor focused, so no highlight can change the pixels that a test compares.
    option.state = QStyle::State_Enabled;
    return option;
}

TEST(SliderTextCell, FramesFollowTheRowHeight)
{
    ZEVOSliderTextCell cell;
    // Called for its side effect: the first call gives the cell its slider, and without it the
    // slider frame is null.
    cell.sliderCell();
    struct Case {
        QRectF frame;
        QRectF slider;
        // Left edge of the text. At height 20 that is 1 + 18 + 8 = 27; at height 17.5 the slider
        // is 15.5 high but 16 wide, so 1 + 16 + 8 = 25.
        qreal titleX;
    };
    // The slider is a square one in from the corner, as high as the row
    // less two (its width rounded up); the text starts 8 beyond it.
    const Case cases[] = {
        {{0, 0, 120, 20}, {1, 1, 18, 18}, 27},
        {{10, 40, 200, 20}, {11, 41, 18, 18}, 37},
        {{0, 0, 120, 17.5}, {1, 1, 16, 15.5}, 25},
        {{0, 0, 120, 30}, {1, 1, 28, 28}, 37},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell.sliderFrameForInteriorFrame(c.frame), c.slider) << c.frame.height();
        // The 12 is the text height, which the caller supplies. For the first row the top is 1 +
        // (18 - 12) / 2 = 4; for the 17.5 row it is 2.75, rounded down to 2.
        const QRectF title = cell.titleFrameForInteriorFrame(c.frame, 12);
        EXPECT_DOUBLE_EQ(title.x(), c.titleX);
        EXPECT_DOUBLE_EQ(title.right(), c.frame.right());
        EXPECT_DOUBLE_EQ(title.height(), 12);
        // Centred on the slider, its top rounded down.
        EXPECT_DOUBLE_EQ(title.y(), std::floor(c.slider.y() + (c.slider.height() - 12) / 2));
    }
}

// The same cell and points are measured before and after sliderCell(), so any difference comes
// from the embedded slider alone.
TEST(SliderTextCell, WithoutItsSliderItIsAPlainTextCell)
{
    ZEVOSliderTextCell cell;
    const QRectF frame(0, 0, 120, 20);
    EXPECT_FALSE(cell.hasSliderCell());
    EXPECT_TRUE(cell.sliderFrameForInteriorFrame(frame).isNull());
    // With no slider the title takes the whole frame, not the 12 high strip, so the point at x = 5
    // counts as text.
    EXPECT_EQ(cell.titleFrameForInteriorFrame(frame, 12), frame);
    EXPECT_EQ(cell.hitTestForPoint({5, 10}, frame), ZEVOCellHit::Text);

    cell.sliderCell();
    EXPECT_EQ(cell.hitTestForPoint({5, 10}, frame), ZEVOCellHit::Embedded);
    EXPECT_EQ(cell.hitTestForPoint({60, 10}, frame), ZEVOCellHit::Text);
    // Between the slider and the text, and below the text: nothing.
    EXPECT_EQ(cell.hitTestForPoint({22, 10}, frame), ZEVOCellHit::None);
}

TEST(SliderTextCell, NewSliderAndItsCopy)
{
    ZEVOSliderTextCell cell;
    QDial* dial = cell.sliderCell();
    EXPECT_EQ(cell.sliderCell(), dial);
    EXPECT_DOUBLE_EQ(cell.minValue(), -1.0);
    EXPECT_DOUBLE_EQ(cell.maxValue(), 1.0);
    EXPECT_DOUBLE_EQ(cell.doubleValue(), 0.0);
    EXPECT_TRUE(dial->wrapping());
    EXPECT_TRUE(dial->isEnabled());
    EXPECT_TRUE(dial->hasTracking());
    // The value 0 lies halfway through -1...1, so the dial's integer position must be the middle
    // of its own range.
    EXPECT_EQ(dial->value(), (dial->minimum() + dial->maximum()) / 2);

    // Only the minimum changes. The range becomes 0...1, which keeps 0.75 inside it and differs
    // from the defaults, so the copy must carry it over.
    cell.setMinValue(0.0);
    cell.setDoubleValue(0.75);
    const auto copy = cell.copy();
    ASSERT_TRUE(copy->hasSliderCell());
    // Each cell needs a dial of its own; with a shared one, setting 0.1 on the copy would also
    // turn the original.
    EXPECT_NE(copy->sliderCell(), dial);
    EXPECT_DOUBLE_EQ(copy->doubleValue(), 0.75);
    EXPECT_EQ(copy->sliderCell()->value(), dial->value());
    copy->setDoubleValue(0.1);
    EXPECT_DOUBLE_EQ(cell.doubleValue(), 0.75);
}

// One cell serves as delegate for all three rows and holds no row's value for long. The
// willDisplay callback loads the row's entry of values into the cell, and the action callback
// writes the turned value back to the entry of the row it is given.
class SliderInTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setRowCount(3);
        model.setColumnCount(1);
        // The model takes ownership of the items, so nothing deletes them here.
        for (int r = 0; r < 3; ++r)
            model.setItem(r, 0, new QStandardItem(QStringLiteral("row %1").arg(r)));
        view.setModel(&model);
        view.setItemDelegateForColumn(0, &cell);
        // Rows of 20 give the 18 point dial and the text start of 27 that the tests below count
        // on.
        view.verticalHeader()->setDefaultSectionSize(20);
        view.setColumnWidth(0, 200);
        view.resize(260, 120);
        cell.sliderCell();
        // With the range 0...1 a value reads as the part of a turn made clockwise from the bottom:
        // left is 0.25, top 0.5, right 0.75.
        cell.setMinValue(0.0);
        cell.setMaxValue(1.0);
        // The cast holds because the callback is installed on a ZEVOSliderTextCell; the row
        // indexes values, which has one entry for each of the three rows.
        cell.setWillDisplay([this](ZEVOCompositeTextCell& c, const QModelIndex& index) {
            static_cast<ZEVOSliderTextCell&>(c).setDoubleValue(values[index.row()]);
        });
        cell.setAction([this](ZEVOCompositeTextCell& c, const QModelIndex& index) {
            values[index.row()] = static_cast<ZEVOSliderTextCell&>(c).doubleValue();
            // Counted so that a test can show that a mouse move fired no further action.
            ++actions;
        });
        view.show();
        // A fatal failure in SetUp skips the test body, so no mouse event goes to a window that is
        // not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // In viewport coordinates, the same ones the simulated mouse events use.
    QRect rowRect(int row) const { return view.visualRect(model.index(row, 0)); }

    QStandardItemModel model;
    ZEVOTableView view;
    ZEVOSliderTextCell cell;
    double values[3] = {0.0, 0.0, 0.0};
    int actions = 0;
};

TEST_F(SliderInTable, ADragTurnsTheDialOfItsRowUntilTheMouseGoesUp)
{
    const QRect row = rowRect(1);
    // The offsets below hold for this height only, so another height ends the test here.
    ASSERT_EQ(row.height(), 20);
    const QRectF dial = cell.sliderFrameForInteriorFrame(row);
    EXPECT_EQ(dial, QRectF(row.x() + 1, row.y() + 1, 18, 18));
    const QPoint centre = dial.center().toPoint();
    // Left of the centre is a quarter turn from the bottom, the top half.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre + QPoint(-6, 0));
    EXPECT_NEAR(values[1], 0.25, 0.02);
    // The press must reach the pressed row's entry and leave its neighbour alone.
    EXPECT_EQ(values[0], 0.0);
    // Far outside the cell the dial still follows: straight up is half.
    QTest::mouseMove(view.viewport(), centre + QPoint(0, -200));
    // The row's centre is less than 200 below the viewport's top, so this point is above the
    // viewport: the press decides which dial turns, not the cell under the mouse.
    EXPECT_NEAR(values[1], 0.5, 0.02);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre + QPoint(6, 0));
    // The release position counts as well: it moves the value on from 0.5.
    EXPECT_NEAR(values[1], 0.75, 0.02);
    EXPECT_FALSE(cell.trackedIndex().isValid());
    // The later move goes to the bottom of the dial, a place that would change the value if
    // tracking were still on.
    const int before = actions;
    QTest::mouseMove(view.viewport(), centre + QPoint(0, 6));
    EXPECT_EQ(actions, before);
    // No widget is left in the row; the dial works through the delegate alone.
    EXPECT_FALSE(view.indexWidget(model.index(1, 0)));
}

TEST_F(SliderInTable, TextIsEditedBesideTheDial)
{
    const QRect row = rowRect(2);
    view.edit(model.index(2, 0));
    // Lets pending events run before the editor's geometry is read.
    QApplication::processEvents();
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor starts where the text does, 1 + 18 + 8 from the row's left, so it leaves the dial
    // uncovered.
    EXPECT_EQ(editor->geometry().left(), row.x() + 27);
    EXPECT_LE(editor->geometry().right(), row.right());
}

// The side is the shorter edge less one, here 15, centred on the longer edge: (40 - 15) / 2 =
// 12.5. The half points put a one point outline on whole pixels.
TEST(ColorCell, SwatchIsASquareAboutTheMiddle)
{
    // A wide cell: the square moves right; a tall one: it moves down.
    EXPECT_EQ(ZEVOColorCell::swatchFrame({0, 0, 40, 16}), QRectF(12.5, 0.5, 15, 15));
    EXPECT_EQ(ZEVOColorCell::swatchFrame({0, 0, 16, 40}), QRectF(0.5, 12.5, 15, 15));
    EXPECT_EQ(ZEVOColorCell::swatchFrame({10, 20, 16, 16}), QRectF(10.5, 20.5, 15, 15));
    // The fill lies 1.5 inside the swatch on every side: 12.5 + 1.5 = 14 and 15 - 3 = 12.
    EXPECT_EQ(ZEVOColorCell::fillFrame({0, 0, 40, 16}), QRectF(14, 2, 12, 12));
}

TEST(ColorCell, PaintsOutlineAndFill)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QColor(Qt::red), Qt::EditRole);
    ZEVOColorCell cell;
    QImage image(40, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        cell.paint(&painter, optionFor({0, 0, 40, 16}), model.index(0, 0));
    }
    const auto colourAt = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(colourAt(20, 8), QColor(Qt::red));
    EXPECT_EQ(colourAt(15, 3), QColor(Qt::red));
    EXPECT_EQ(colourAt(5, 8), QColor(Qt::white));
    EXPECT_EQ(colourAt(34, 8), QColor(Qt::white));
    // The outline: one black column at each side of the square, and black
    // along its top; nothing black outside x 12...28.
    int left = -1, right = -1;
    // Scans the middle row for the first and last black column. If there is none, left stays -1
    // and the range check below fails.
    for (int x = 0; x < 40; ++x)
        if (colourAt(x, 8) == QColor(Qt::black)) {
            if (left < 0)
                left = x;
            right = x;
        }
    // The sides are drawn at 12.5 and 27.5, and the pixel next to each is accepted too.
    EXPECT_GE(left, 12);
    EXPECT_LE(left, 13);
    EXPECT_GE(right, 27);
    EXPECT_LE(right, 28);
    bool topBlack = colourAt(20, 0) == QColor(Qt::black) || colourAt(20, 1) == QColor(Qt::black);
    EXPECT_TRUE(topBlack);
}

TEST(ColorCell, DoubleClickStoresTheChosenColourAndACancelNothing)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QColor(Qt::blue), Qt::EditRole);
    model.setData(model.index(1, 0), QColor(Qt::green), Qt::EditRole);
    model.item(1, 0)->setEditable(false);
    ZEVOTableView view;
    view.setModel(&model);
    ZEVOColorCell cell;
    view.setItemDelegate(&cell);
    // The chooser's reply, captured by reference so that the test can change it between clicks; an
    // empty optional means cancel.
    std::optional<QColor> answer = QColor(Qt::yellow);
    QColor offered;
    int asked = 0;
    // Answers at once and records the colour it was offered, so no dialog has to be operated.
    cell.setChooser([&](const QColor& current, QWidget*) {
        offered = current;
        ++asked;
        return answer;
    });
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPoint first = view.visualRect(model.index(0, 0)).center();
    // A user's double click begins with a single one.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first);
    // One question for the click and double click together: the single click must not open the
    // chooser.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, QColor(Qt::blue));
    EXPECT_EQ(qvariant_cast<QColor>(model.data(model.index(0, 0), Qt::EditRole)), QColor(Qt::yellow));

    answer.reset();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(asked, 2);
    // Still yellow from the first answer: a cancel writes nothing to the model.
    EXPECT_EQ(qvariant_cast<QColor>(model.data(model.index(0, 0), Qt::EditRole)), QColor(Qt::yellow));

    // A colour the table keeps read-only is not offered for a change.
    const QPoint second = view.visualRect(model.index(1, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(asked, 2);
}

TEST(TextCells, OwnFramesInsideTheRow)
{
    ZEVOTextCell text;
    // The title is inset 2 at each side and centred by height: (30 - 14) / 2 = 8. In the next case
    // 3.5 is rounded down to 3.
    EXPECT_EQ(text.titleFrameForInteriorFrame({0, 0, 100, 30}, 14), QRectF(2, 8, 96, 14));
    EXPECT_EQ(text.titleFrameForInteriorFrame({0, 0, 100, 21}, 14), QRectF(2, 3, 96, 14));
    EXPECT_EQ(text.hitTestForPoint({50, 2}, {0, 0, 100, 30}, 14), ZEVOCellHit::None);
    EXPECT_EQ(text.hitTestForPoint({50, 15}, {0, 0, 100, 30}, 14), ZEVOCellHit::Text);

    ZEVOSubtitleCell subtitle;
    EXPECT_EQ(subtitle.titleFrameForInteriorFrame({0, 10.5, 100, 40}, 15), QRectF(2, 12, 96, 15));
    // The subtitle starts where the title ends, at 12 + 15 = 27.
    EXPECT_EQ(subtitle.subtitleFrameForInteriorFrame({0, 10.5, 100, 40}, 15, 11), QRectF(2, 27, 96, 11));

    ZEVOIconTextCell icon;
    EXPECT_TRUE(icon.imageFrameForInteriorFrame({0, 0, 100, 20}).isNull());
    icon.imageCell();
    EXPECT_EQ(icon.imageFrameForInteriorFrame({0, 0, 100, 20}), QRectF(1, 1, 18, 18));
    // The same layout as the slider cell: 1 + 18 + 8.
    EXPECT_DOUBLE_EQ(icon.titleFrameForInteriorFrame({0, 0, 100, 20}, 12).x(), 27);
}

TEST(SegmentedControl, FixedHeightAndOneSelection)
{
    ZEVOSegmentedControl control;
    control.setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        control.setLabel(QStringLiteral("S%1").arg(i), i);
    control.resize(240, 60);
    // The requested height of 60 is overruled, while the width is taken as asked.
    EXPECT_EQ(control.height(), ZEVOSegmentedControl::kHeight);
    EXPECT_EQ(control.width(), 240);
    EXPECT_EQ(control.selectedSegment(), -1);

    // Neither a segment nor the -1 of no selection, so a signal that was not sent would show.
    int chosen = -2;
    QObject::connect(&control, &ZEVOSegmentedControl::segmentSelected, [&](int s) { chosen = s; });
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    QTest::mouseClick(control.segment(2), Qt::LeftButton);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(control.selectedSegment(), 2);
    control.setSelectedSegment(0);
    EXPECT_EQ(control.selectedSegment(), 0);
    EXPECT_FALSE(control.segment(2)->isChecked());
    control.setSelectedSegment(7);
    // An index outside 0...2 clears the selection instead of keeping segment 0.
    EXPECT_EQ(control.selectedSegment(), -1);
    control.setSegmentCount(2);
    // Shrinking keeps the labels of the segments that remain; asking past the new count gives an
    // empty text.
    EXPECT_EQ(control.labelForSegment(1), QStringLiteral("S1"));
    EXPECT_EQ(control.labelForSegment(2), QString());
}

} // namespace
