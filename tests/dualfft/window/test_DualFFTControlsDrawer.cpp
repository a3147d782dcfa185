// The dual FFT window's controls drawer: it opens 200 high, the user sizes
// it between 200 and 1000, it spans the window's bottom edge, and the
// controls it cannot show whole scroll into view instead of being cut.

#include "DualFFTFixture.h"

#include "ReadabilityCheck.h"
#include "ZEVODeviceChannelSetup.h"

#include <QApplication>
#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <gmock/gmock.h>

using namespace tsl::test;

namespace {

class DualFFTControlsDrawer : public DualFFTFixture {
protected:
    void SetUp() override
    {
        DualFFTFixture::SetUp();
        ZEVODeviceChannelSetup* loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        w = open(loop);
        drawer = w->controlsDrawer();
        ASSERT_NE(drawer, nullptr);
        scroll = qobject_cast<QScrollArea*>(drawer->widget());
        ASSERT_NE(scroll, nullptr) << "the drawer's content scrolls";
    }
    // Sizes the drawer as a drag of its edge would, and lets it lay out.
    void dragDrawerTo(int height)
    {
        w->resizeDocks({drawer}, {height}, Qt::Vertical);
        QApplication::processEvents();
    }

    ZEVODualFFTWinController* w = nullptr;
    QDockWidget* drawer = nullptr;
    QScrollArea* scroll = nullptr;
};

} // namespace

TEST_F(DualFFTControlsDrawer, OpensAtItsContentSizeAndScrollsTheOptions)
{
    ASSERT_THAT(readabilityProblemsWhenShown(w), ::testing::IsEmpty());
    EXPECT_EQ(scroll->minimumSize(), QSize(320, 200));
    EXPECT_EQ(scroll->maximumHeight(), 1000);
    EXPECT_EQ(scroll->height(), 200);
    // The options are taller than that: they scroll, whole, in the drawer.
    auto* pages = w->findChild<QTabWidget*>(QStringLiteral("controlsDrawerPages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(scroll->isAncestorOf(pages));
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "only up and down at first";
    // Along the bottom edge the drawer spans the window, as the tools' do.
    EXPECT_GT(scroll->width(), w->width() / 2);
}

TEST_F(DualFFTControlsDrawer, TheUserSizesItBetweenItsLeastAndMostHeight)
{
    // Taller than it opens, as the test's screen allows.
    w->resize(w->width(), 940);
    ASSERT_THAT(readabilityProblemsWhenShown(w), ::testing::IsEmpty());
    dragDrawerTo(50);
    EXPECT_EQ(scroll->height(), 200);
    EXPECT_THAT(readabilityProblems(w), ::testing::IsEmpty());
    dragDrawerTo(450);
    EXPECT_THAT(scroll->height(), ::testing::AllOf(::testing::Gt(350), ::testing::Lt(550)));
    EXPECT_THAT(readabilityProblems(w), ::testing::IsEmpty());
    // As high as the window lets it, the plot keeping its least size.
    dragDrawerTo(2000);
    EXPECT_GT(scroll->height(), 550);
    EXPECT_THAT(readabilityProblems(w), ::testing::IsEmpty());
    // Only a window taller than the test's screen reaches the most, where
    // every option shows without scrolling.
    w->resize(w->width(), 1600);
    QApplication::processEvents();
    dragDrawerTo(2000);
    EXPECT_EQ(scroll->height(), 1000);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

TEST_F(DualFFTControlsDrawer, ANarrowWindowScrollsTheOptionsAcross)
{
    ASSERT_THAT(readabilityProblemsWhenShown(w), ::testing::IsEmpty());
    w->resize(w->minimumSizeHint().width(), w->height());
    QApplication::processEvents();
    ASSERT_LT(scroll->viewport()->width(), scroll->widget()->minimumSizeHint().width());
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_GE(scroll->widget()->width(), scroll->widget()->minimumSizeHint().width()) << "not squeezed";
    EXPECT_THAT(readabilityProblems(w), ::testing::IsEmpty());
}
