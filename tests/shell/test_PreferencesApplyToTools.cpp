// Apply reaches real tool windows: the FFT analyzer's trace view takes the
// widths and the decimation the Display page holds, and a tool's plot view
// the widths and colours.

#include "ShellFixture.h"

#include "DisplayPrefsDoubles.h"
#include "ZEVODisplayPrefsApply.h"

#include "ZEVODataViewWinController.h"
#include "ZEVODisplayElementModel.h"
#include "ZEVODisplayPrefsPage.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOPreferencesWindowController.h"

#include <QComboBox>
#include <QLineEdit>

#include <filesystem>

using PreferencesApply = ShellFixture;

namespace {

// Grid 0.7, cursors 2.5 and traces 3.5 wide on the Display page.
void setWidths(ZEVODisplayPrefsPage& page)
{
    // Three edits cover all the rows, because rows of a kind share a width: row 1 stands for both
    // cursors and row 9, Trace 7, for all sixteen traces. A failed ASSERT here leaves only this
    // helper, so the calling test carries on.
    ZEVODisplayElementModel& table = *page.elementModel();
    using Column = ZEVODisplayElementModel;
    ASSERT_TRUE(table.setData(table.index(0, Column::ThicknessColumn), QStringLiteral("0.7"), Qt::EditRole));
    ASSERT_TRUE(table.setData(table.index(1, Column::ThicknessColumn), QStringLiteral("2.5"), Qt::EditRole));
    ASSERT_TRUE(table.setData(table.index(9, Column::ThicknessColumn), QStringLiteral("3.5"), Qt::EditRole));
}

} // namespace

TEST_F(PreferencesApply, AnFFTAnalyzerWindowTakesTheAppliedSettings)
{
    if (!std::filesystem::exists(FFT_PLUGIN_PATH))
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    // The application is given the folder that holds the plug-in, so that the analyzer's kind is
    // known before create() asks for it.
    launch({std::filesystem::path(FFT_PLUGIN_PATH).parent_path().string()});
    // The cast yields null both when no tool was made and when it is of another type, so it is
    // asserted before use.
    auto* fft = dynamic_cast<ZEVODataViewWinController*>(create("FFT Analyzer"));
    ASSERT_NE(fft, nullptr);
    ASSERT_NE(fft->openGLDataView(), nullptr);

    ZEVODisplayPrefsPage& page = *delegate->preferencesWindow().displayPage();
    setWidths(page);
    page.decimationPopup()->setCurrentIndex(0);
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for a user's choice, so
    // the test emits it. The same holds for setText() and editingFinished() below.
    emit page.decimationPopup()->activated(0);
    page.thresholdField()->setText(QStringLiteral("2.5"));
    emit page.thresholdField()->editingFinished();
    delegate->preferencesWindow().applyButtonAction();

    const ZEVOOpenGLDataView& view = *fft->openGLDataView();
    // Exact comparison works because "0.7" and 0.7f round to the same float.
    EXPECT_EQ(view.gridWidth(), 0.7f);
    EXPECT_EQ(view.cursorWidth(), 2.5f);
    EXPECT_EQ(view.traceWidth(), 3.5f);
    EXPECT_EQ(view.traceDecimationType(), 0u);
    EXPECT_EQ(view.decimationThreshold(), 2.5f);
}

TEST_F(PreferencesApply, AToolWithARealPlotViewTakesTheAppliedSettings)
{
    launch();
    // The 3 is the number of traces the plot is made with, which the size check below relies on.
    DisplayDoubleKind kind {"Real Plot", DisplayDoubleKind::Make::RealPlot, 3};
    // Registered after launch, when the registry is there, and before create() looks the kind up
    // by name.
    registry().addTool("Real Plot", &kind, "", {});
    auto* tool = dynamic_cast<RealPlotTool*>(create("Real Plot"));
    ASSERT_NE(tool, nullptr);

    ZEVODisplayPrefsPage& page = *delegate->preferencesWindow().displayPage();
    setWidths(page);
    page.thresholdField()->setText(QStringLiteral("2.5"));
    emit page.thresholdField()->editingFinished();
    delegate->preferencesWindow().applyButtonAction();

    const ZEVODisplayPrefs& prefs = page.edited();
    // Takes the expected colour from the page's own settings and turns it into the RGBA form the
    // plot reports, so that both sides are compared in one format.
    const auto q = [&](std::size_t index) {
        const QColor c = ZEVODisplayPrefsApply::toQColor(prefs.colors[index]);
        return ZEVOOpenGLPlotBase::colorRGBA(c);
    };
    ZEVOLinePlot& plot = *tool->view.linePlot();
    EXPECT_EQ(plot.gridWidth(), 0.7f);
    EXPECT_EQ(plot.cursor(0).pathWidth(), 2.5f);
    EXPECT_EQ(plot.cursor(1).pathWidth(), 2.5f);
    ASSERT_EQ(plot.traceList().size(), 3u);
    // Trace colours start at index 3, after the grid and the two cursors, so traces 0, 1 and 2
    // take colours 3, 4 and 5.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plot.traceList()[i]->pathWidth(), 3.5f);
        EXPECT_EQ(ZEVOOpenGLPlotBase::colorRGBA(plot.traceList()[i]->pathColor()),
                  q(ZEVODisplayPrefsApply::plotTraceColorIndex(i)));
    }
    EXPECT_EQ(plot.traceDecimationThreshold(), 2.5);
    EXPECT_EQ(plot.backgroundColor(), q(ZEVODisplayPrefs::Background));
    EXPECT_EQ(plot.gridColor(), q(ZEVODisplayPrefs::Grid));
    // The plot and the view around it have separate backgrounds: the plot takes Background, the
    // view takes TextBackground.
    EXPECT_EQ(ZEVOOpenGLPlotBase::colorRGBA(tool->view.backgroundColor()), q(ZEVODisplayPrefs::TextBackground));
    EXPECT_EQ(ZEVOOpenGLPlotBase::colorRGBA(tool->view.verticalAxis()->textColor()), q(ZEVODisplayPrefs::Text));
    EXPECT_EQ(ZEVOOpenGLPlotBase::colorRGBA(tool->view.horizontalAxis()->textBackgroundColor()),
              q(ZEVODisplayPrefs::TextBackground));
}
