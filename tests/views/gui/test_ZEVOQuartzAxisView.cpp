// The axis view as its owner drives it: types, label texts rebuilt when it
// draws, logarithmic and octave axes, the title and its try-lock, and the
// labels found in the drawn picture.
#include "ZEVOQuartzAxisView.h"

#include "ReadabilityCheck.h"
#include "TraceViewTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>

#include <thread>

using namespace viewtest;

namespace {

// Sets up axis views, paints them into an image and checks label slots, the title or lit pixels.
// New linear labels and titles are taken over while drawing, so tests call drawn() before
// expecting them. It resizes the view first because the available length decides which logarithmic
// labels fit. The last test instead shows each axis as a widget and has its texts checked for
// overlap and clipping.
QImage drawn(ZEVOQuartzAxisView& view, int width, int height)
{
    view.resize(width, height);
    // QImage leaves its pixels uninitialised, so any dark area counted later has to come from the
    // view's own background fill.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    view.drawRect(painter, QRectF(0, 0, width, height));
    return image;
}

// Gives a slot without a value a text of its own, distinct from the "0" that slots hold before
// their first labels.
std::string slot(const ZEVOQuartzAxisView& view, int i) { return view.axisValueString(i).value_or("<none>"); }

class AxisView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // White on black lets brightPixels() tell text from background with a single threshold.
        view.setTextColor(tsl::Color::deviceRGB(1, 1, 1));
        view.setTextBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    }
    ZEVOQuartzAxisView view;
};

// QRect's right and bottom are inclusive, so both loops use <=: a rectangle 40 wide at 0 covers
// columns 0 to 39.
int brightPixels(const QImage& image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) > 128 ? 1 : 0;
    return n;
}

} // namespace

TEST_F(AxisView, TypesAndTheirFirstTexts)
{
    EXPECT_EQ(view.axisType(), 2) << "a corner view until told";
    EXPECT_FALSE(view.axisValueString(0).has_value());
    view.setAxisType(0);
    EXPECT_EQ(view.axisTitleString(), "Title");
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(slot(view, i), "0");
    EXPECT_FALSE(view.axisValueString(11).has_value());
    // An unknown type is ignored and the horizontal type set before remains.
    view.setAxisType(3);
    EXPECT_EQ(view.axisType(), 0) << "3 is no axis type";
    // Precision: vertical 1; horizontal 0 when logarithmic.
    view.setLogScale(true);
    EXPECT_EQ(view.valueFormatter().precision(), 0);
    // The logarithmic flag is still set here, yet the vertical axis goes back to one decimal: the
    // type takes precedence.
    view.setAxisType(1);
    EXPECT_EQ(view.valueFormatter().precision(), 1);
}

TEST_F(AxisView, LinearLabelsAreRebuiltWhenTheViewDraws)
{
    view.setAxisType(0);
    view.setZoomLevel(1.0f, 0.0f);
    view.setMaxAxisValue(20000.0f, 0.0f);
    // Ten divisions span the range: (20000 - 0) / 10 = 2000.
    EXPECT_FLOAT_EQ(view.unitsPerDiv(), 2000.0f);
    view.setShouldDrawAxisValues(true);
    EXPECT_EQ(slot(view, 2), "0") << "not before the next draw";
    drawn(view, 600, 40);
    // Drawing clears the request once the labels are rebuilt.
    EXPECT_FALSE(view.shouldUpdateAxisValues());
    EXPECT_EQ(slot(view, 0), "0.0k");
    // Slot 2 stands two divisions from the start: 2 * 2000 = 4000, shown as 4.0k.
    EXPECT_EQ(slot(view, 2), "4.0k");
    EXPECT_EQ(slot(view, 10), "20.0k");
    EXPECT_EQ(slot(view, 1), "0") << "odd slots untouched";

    // Half the range at its far end: the visible part starts at 10000 of 20000, so slot 0 changes
    // from 0.0k to 10.0k.
    view.setZoomLevel(0.5f, 1.0f);
    drawn(view, 600, 40);
    EXPECT_EQ(slot(view, 0), "10.0k");

    ZEVOQuartzAxisView vertical;
    vertical.setAxisType(1);
    // Vertical slots count down from the maximum in steps of 2 / 10 = 0.2, so slot 5 is 1 - 5 *
    // 0.2 = 0.
    vertical.setMaxAxisValue(1.0f, -1.0f);
    vertical.setShouldDrawAxisValues(true);
    drawn(vertical, 60, 300);
    EXPECT_EQ(slot(vertical, 0), "1.0");
    EXPECT_EQ(slot(vertical, 5), "0.0");
    EXPECT_EQ(slot(vertical, 10), "-1.0");
}

TEST_F(AxisView, LogarithmicLabelsFollowTheRoomAtEveryDraw)
{
    view.setAxisType(0);
    view.setLogScale(true);
    view.setMaxAxisValue(20000.0f, 20.0f);
    view.setShouldDrawAxisValues(true);
    drawn(view, 1000, 40);
    EXPECT_EQ(view.logFrequencyValues().size(), 9u);
    // With 1000 pixels the labels follow the 1-2-5 steps from the minimum of 20 up to 10k.
    const char* wide[9] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(slot(view, i), wide[i]) << i;
    // No setter is called in between: the narrower width alone cuts the list from nine to three,
    // now starting at 100.
    drawn(view, 200, 40);
    ASSERT_EQ(view.logFrequencyValues().size(), 3u);
    EXPECT_EQ(slot(view, 0), "100");
    EXPECT_FLOAT_EQ(view.smallestVisibleDecade(), 100.0f);

    // A minimum of 0 keeps the list of before.
    view.setMaxAxisValue(20000.0f, 0.0f);
    // The width again has room for nine labels, so a count of three shows that the list was not
    // rebuilt; a logarithmic scale has no position for 0.
    drawn(view, 1000, 40);
    EXPECT_EQ(view.logFrequencyValues().size(), 3u);
}

TEST_F(AxisView, OctaveBandNamesStayAsTheOwnerSetThem)
{
    view.setAxisType(0);
    view.setOctaveScale(1);
    const char* bands[10] = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    // The ten names occupy slots 5 to 14, clear of the lower slots.
    for (int k = 0; k < 10; ++k)
        view.setAxisValueString(5 + k, bands[k]);
    view.setAxisValueString(15, "ignored");
    // A range and a draw would rebuild the labels of a linear axis; with an octave scale the names
    // must survive both.
    view.setMaxAxisValue(10.0f, 0.0f);
    view.setShouldDrawAxisValues(true);
    drawn(view, 600, 40);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(slot(view, 5 + k), bands[k]);
}

TEST_F(AxisView, TitleChangesAreDroppedWhileTheLockIsBusy)
{
    view.setAxisType(0);
    view.setAxisTitleString("Frequency (Hz)");
    EXPECT_TRUE(view.shouldUpdateAxisTitleString());
    EXPECT_EQ(view.axisTitleString(), "Title") << "taken when the view draws";
    drawn(view, 400, 40);
    EXPECT_EQ(view.axisTitleString(), "Frequency (Hz)");

    std::mutex& lock = view.axisLock();
    lock.lock();
    // The attempt needs a second thread, because trying a std::mutex that the calling thread
    // already holds is undefined. Joining before the unlock guarantees that the setter met the
    // lock taken.
    std::thread other([&] { view.setAxisTitleString("Time (s)"); });
    other.join();
    lock.unlock();
    // Drawing with the lock free again shows that the title was dropped, not kept for later.
    drawn(view, 400, 40);
    EXPECT_EQ(view.axisTitleString(), "Frequency (Hz)") << "the change met the lock busy";
}

TEST_F(AxisView, LabelsAndTitleAppearInThePicture)
{
    view.setAxisType(0);
    view.setMaxAxisValue(10.0f, 0.0f);
    view.setShouldDrawAxisValues(true);
    view.setAxisTitleString("Time (ms)");
    // At a height of 44 the halves are 22 each, which the rectangles below rely on.
    const QImage horizontal = drawn(view, 600, 44);
    keepImage(horizontal, "axis-horizontal");
    // Labels sit in the upper half, the title centred in the lower half.
    EXPECT_GT(brightPixels(horizontal, QRect(0, 0, 40, 22)), 5) << "label 0 at the left";
    EXPECT_GT(brightPixels(horizontal, QRect(540, 0, 60, 22)), 5) << "label 10 at the right";
    EXPECT_GT(brightPixels(horizontal, QRect(250, 22, 100, 22)), 10) << "the title";
    EXPECT_EQ(brightPixels(horizontal, QRect(0, 30, 150, 14)), 0) << "nothing else below the labels";

    ZEVOQuartzAxisView vertical;
    vertical.setTextColor(tsl::Color::deviceRGB(1, 1, 1));
    vertical.setTextBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    vertical.setAxisType(1);
    vertical.setMaxAxisValue(1.0f, -1.0f);
    vertical.setShouldDrawAxisValues(true);
    vertical.setAxisTitleString("Amplitude (V)");
    const QImage left = drawn(vertical, 70, 400);
    keepImage(left, "axis-vertical");
    // The turned title along the left edge, labels right-aligned at the right.
    EXPECT_GT(brightPixels(left, QRect(0, 120, 26, 160)), 20);
    EXPECT_GT(brightPixels(left, QRect(40, 0, 30, 400)), 20);

    // The corner view only fills its area.
    ZEVOQuartzAxisView corner;
    corner.setTextBackgroundColor(tsl::Color::deviceRGB(0, 0, 1));
    const QImage filled = drawn(corner, 20, 20);
    // The mask removes the top byte, which Format_RGB32 keeps at 0xFF, leaving pure blue to
    // compare.
    EXPECT_EQ(filled.pixel(10, 10) & 0xFFFFFF, 0x0000FFu);
}

// At the thickness the tool windows give their axes and along any length
// their plots take, no label covers another or the title, and none leaves the
// view: linear decibels with a minus sign on every label, a symmetric
// range, linear and logarithmic frequencies and octave-band names.
TEST_F(AxisView, NoTextCoversOtherTextOrLeavesTheAxis)
{
    // Type 1 is the vertical axis and 0 the horizontal one; the type also decides below which
    // dimension is varied.
    struct Case {
        const char* name;
        int type;
        float maxValue, minValue;
        bool log;
        int octaveScale;
        const char* title;
    };
    const Case cases[] = {
        {"decibels", 1, 0.0f, -100.0f, false, 0, "Magnitude (dBV/FS)"},
        {"volts", 1, 1.0f, -1.0f, false, 0, "Amplitude (V)"},
        {"millivolts", 1, 0.25f, -0.25f, false, 0, "Impulse Response (V/FS)"},
        {"linear frequency", 0, 24000.0f, 0.0f, false, 0, "Frequency (Hz)"},
        {"logarithmic frequency", 0, 20000.0f, 10.0f, true, 0, "Frequency (Hz)"},
        {"third-octave bands", 0, 10.0f, 0.0f, false, 2, "Frequency (Hz)"},
    };
    const char* bands[10] = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    // These fill the other places fixThickness() expects, so one axis at a time can be examined.
    ZEVOQuartzAxisView vertical, horizontal, corner;
    for (const Case& c : cases) {
        // A new view for each case keeps band names, scale and title of one case out of the next.
        ZEVOQuartzAxisView axis;
        axis.setAxisType(c.type);
        axis.setLogScale(c.log);
        axis.setOctaveScale(c.octaveScale);
        // The second condition skips the loop for cases without an octave scale, whose labels come
        // from the range.
        for (int k = 0; k < 10 && c.octaveScale; ++k)
            axis.setAxisValueString(5 + k, bands[k]);
        axis.setAxisValuesType(1);
        axis.setZoomLevel(1.0f, 0.0f);
        axis.setMaxAxisValue(c.maxValue, c.minValue);
        axis.setShouldDrawAxisValues(true);
        axis.setAxisTitleString(c.title);
        // The thickness the FFT window asks for.
        ZEVOQuartzAxisView::fixThickness(c.type == 1 ? axis : vertical, c.type == 0 ? axis : horizontal, corner, 84,
                                         44);
        // From the plots' least size (320 x 200) up.
        for (const int length :
             c.type == 1 ? std::vector<int> {200, 420, 700, 900} : std::vector<int> {320, 420, 900, 1200}) {
            // Only the length along the axis varies; the thickness stays as fixThickness() set it.
            if (c.type == 1)
                axis.setFixedHeight(length);
            else
                axis.setFixedWidth(length);
            // Requests new labels for the changed length before the view is shown.
            axis.setShouldUpdateAxisValues(true);
            EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(&axis), ::testing::IsEmpty())
                << c.name << " " << length;
            // An axis that drew no text would pass the check above, so at least three texts are
            // required.
            EXPECT_GE(axis.drawnText().items.size(), 3u) << c.name << " " << length;
            axis.hide();
        }
    }
}
