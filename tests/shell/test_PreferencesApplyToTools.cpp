// Apply reaches a real tool window: the FFT analyzer's trace view takes the
// widths and the decimation the Display page holds.

#include "ShellFixture.h"

#include "ZEVODataViewWinController.h"
#include "ZEVODisplayElementModel.h"
#include "ZEVODisplayPrefsPage.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOPreferencesWindowController.h"

#include <QComboBox>
#include <QLineEdit>

#include <filesystem>

using PreferencesApply = ShellFixture;

TEST_F(PreferencesApply, AnFFTAnalyzerWindowTakesTheAppliedSettings)
{
    if (!std::filesystem::exists(FFT_PLUGIN_PATH))
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    launch({std::filesystem::path(FFT_PLUGIN_PATH).parent_path().string()});
    auto* fft = dynamic_cast<ZEVODataViewWinController*>(create("FFT Analyzer"));
    ASSERT_NE(fft, nullptr);
    ASSERT_NE(fft->openGLDataView(), nullptr);

    ZEVODisplayPrefsPage& page = *delegate->preferencesWindow().displayPage();
    ZEVODisplayElementModel& table = *page.elementModel();
    using Column = ZEVODisplayElementModel;
    ASSERT_TRUE(table.setData(table.index(0, Column::ThicknessColumn), QStringLiteral("0.7"), Qt::EditRole));
    ASSERT_TRUE(table.setData(table.index(1, Column::ThicknessColumn), QStringLiteral("2.5"), Qt::EditRole));
    ASSERT_TRUE(table.setData(table.index(9, Column::ThicknessColumn), QStringLiteral("3.5"), Qt::EditRole));
    page.decimationPopup()->setCurrentIndex(0);
    emit page.decimationPopup()->activated(0);
    page.thresholdField()->setText(QStringLiteral("2.5"));
    emit page.thresholdField()->editingFinished();
    delegate->preferencesWindow().applyButtonAction();

    const ZEVOOpenGLDataView& view = *fft->openGLDataView();
    EXPECT_EQ(view.gridWidth(), 0.7f);
    EXPECT_EQ(view.cursorWidth(), 2.5f);
    EXPECT_EQ(view.traceWidth(), 3.5f);
    EXPECT_EQ(view.traceDecimationType(), 0u);
    EXPECT_EQ(view.decimationThreshold(), 2.5f);
}
