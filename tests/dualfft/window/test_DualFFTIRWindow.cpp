// The impulse-response window's edges on a loopback measurement of 4096
// points at 48 kHz: typed times become whole samples within the record,
// select-all and remove, the cursors' buttons, and a dragged selection
// that lies before the present window.

#include "DualFFTFixture.h"

#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTIRWindowControls.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLDataView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace tsl::test;

namespace {

// Tests how the impulse-response window's two edges follow typed times, buttons, cursors and a
// dragged selection. SetUp opens a window on the loopback and fixes the block at 4096 points, so
// valid edges run from sample 0 to 4095. The tests then act through the window controller and
// compare the measurement's edge indices, in places also with the trace view's selection.
class DualFFTIRWindow : public DualFFTFixture {
protected:
    void SetUp() override
    {
        DualFFTFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        ASSERT_EQ(loop->nominalSampleRate(), 48000.0);
        w = open(loop);
        // The control takes a number of spectral lines, so the FFT length is converted first. The
        // assertion on the length below guards the 4095 limit that the tests count on.
        w->controls()->setSpectralLinesText(std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(4096, false)));
        w->spectralLinesComboBoxAction();
        ASSERT_EQ(w->FFTLength(), 4096);
        m = w->measurement(0);
        c = w->IRWindowControls();
    }
    // The impulse response of H1, whose x values are times.
    void showImpulseResponse()
    {
        w->functionPopup()->setCurrentIndex(10);
        w->functionPopupAction();
    }
    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVODualFFTWinController* w = nullptr;
    ZEVODualFFTDataChannel* m = nullptr;
    ZEVODualFFTIRWindowControls* c = nullptr;
};

} // namespace

TEST_F(DualFFTIRWindow, TypedTimesBecomeSamplesWithinTheRecord)
{
    EXPECT_FALSE(c->rightEdgeTextField()->text().isEmpty()) << "the fields show the edges from the start";
    w->setIRWindowLeftEdgeTime(0.01);
    EXPECT_EQ(m->windowLeftEdgeIndex(), 480);
    EXPECT_EQ(w->traceView()->selectionStartIndex(), 480);
    EXPECT_NEAR(w->IRWindowLeftEdgeTime(), 0.01, 1e-6);
    // One second would be sample 48000, far past the record, so the edge stops at 4095, about 85.3
    // ms.
    w->setIRWindowRightEdgeTime(1.0);
    EXPECT_EQ(m->windowRightEdgeIndex(), 4095);
    EXPECT_EQ(w->traceView()->selectionEndIndex(), 4095);
    EXPECT_NEAR(w->IRWindowRightEdgeTime(), 4095 / 48000.0, 1e-6);
    // Removing and selecting all both give the full response; they differ in the view, where
    // removing leaves the selection's end at 0 and selecting all puts it at 4095.
    w->removeIRWindowButtonAction();
    EXPECT_EQ(m->windowLeftEdgeIndex(), 0);
    EXPECT_EQ(m->windowRightEdgeIndex(), 4095);
    EXPECT_EQ(w->traceView()->selectionEndIndex(), 0) << "no selection drawn";
    EXPECT_TRUE(m->useFullIR());
    // Narrows the window to end at sample 960, so that selecting all has something to widen.
    w->setIRWindowRightEdgeTime(0.02);
    w->selectAllIRWindowButtonAction();
    EXPECT_EQ(w->traceView()->selectionEndIndex(), 4095);
    EXPECT_TRUE(m->useFullIR());
}

TEST_F(DualFFTIRWindow, ADragBeforeTheWindowMovesItsLeftEdgeFirst)
{
    showImpulseResponse();
    w->setIRWindowLeftEdgeTime(1000 / 48000.0);
    w->setIRWindowRightEdgeTime(2000 / 48000.0);
    ASSERT_EQ(m->windowLeftEdgeIndex(), 1000);
    ASSERT_EQ(m->windowRightEdgeIndex(), 2000);
    // Both new edges lie below the present left edge of 1000. Moving the right edge to 500 first
    // would put it before the left one.
    w->traceView()->setSelectionStartIndex(100);
    w->traceView()->setSelectionEndIndex(500);
    w->applyViewSelection();
    EXPECT_EQ(m->windowLeftEdgeIndex(), 100);
    EXPECT_EQ(m->windowRightEdgeIndex(), 500);
    // And one after it its right edge first.
    w->traceView()->setSelectionStartIndex(3000);
    // Now the window is 100 to 500, so a left edge moved to 3000 first would pass the right one.
    w->traceView()->setSelectionEndIndex(3500);
    w->applyViewSelection();
    EXPECT_EQ(m->windowLeftEdgeIndex(), 3000);
    EXPECT_EQ(m->windowRightEdgeIndex(), 3500);
}

TEST_F(DualFFTIRWindow, TheCursorButtonsTakeTheCursorsOnceEnabled)
{
    showImpulseResponse();
    EXPECT_FALSE(c->leftEdgeCursor1Button()->isEnabled());
    w->enableCursorCheckbox(0)->setChecked(true);
    w->enableCursorCheckbox(1)->setChecked(true);
    w->EnableCursorCheckboxAction(w->enableCursorCheckbox(0));
    ASSERT_TRUE(c->leftEdgeCursor1Button()->isEnabled());
    // Starts from the full record, so that 200 and 900 both lie inside the window.
    w->selectAllIRWindowButtonAction();
    // Cursor indices count from 0: index 0 belongs to the Cursor1 button, index 1 to Cursor2.
    w->traceView()->setCursorIndex(200, 0);
    w->traceView()->setCursorIndex(900, 1);
    c->leftEdgeCursor1Button()->setChecked(true);
    w->setIRWindowLeftEdgeCursor1ButtonAction();
    EXPECT_EQ(m->windowLeftEdgeIndex(), 200);
    c->rightEdgeCursor2Button()->setChecked(true);
    w->setIRWindowRightEdgeCursor2ButtonAction();
    EXPECT_EQ(m->windowRightEdgeIndex(), 900);
}
