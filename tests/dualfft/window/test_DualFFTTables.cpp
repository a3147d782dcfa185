// The dual FFT window's tables on a loopback device: rows of live and
// captured measurements, routing edits with their dB reference, values
// beyond the present lists, the reference delay, offset texts and the
// display table's sync toggle.

#include "DualFFTFixture.h"

#include "ZEVOControlTableModel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTTables.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLDataView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>

using namespace tsl::test;

namespace {

using Table = ZEVOControlTablesController::Table;
constexpr Table kFunction = ZEVODualFFTTables::kFunctionTable;

// Each test starts from a freshly opened dual FFT window on a loopback device. The three pointers
// are borrowed: nothing in this class deletes them.
class DualFFTTables : public DualFFTFixture {
protected:
    // The base set-up has to run first, since the loopback device and the window are made with its
    // helpers. A failed ASSERT here keeps GoogleTest from running the test body, so the bodies use
    // loop, w and t without checking them again.
    void SetUp() override
    {
        DualFFTFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        w = open(loop);
        t = w->tables();
        ASSERT_NE(t, nullptr);
    }
    void setScaleType(int type)
    {
        // Setting the index from code does not emit QComboBox's activated signal, so the handler
        // is called directly afterwards. It has to come second in order to see the new index.
        w->controls()->verticalScaleTypePopup()->setCurrentIndex(type);
        w->verticalScaleTypePopupAction();
    }
    // A capture of the present measurements, shown after them.
    void captureAndShow()
    {
        w->captureCurrentData(w);
        // The newest channel is taken from the back of the list, so nothing may be added between
        // the capture and this line.
        auto* capture = dynamic_cast<OVRAElement*>(w->dataChannels().back().get());
        // An ASSERT in a helper returns from the helper and not from the test that called it. A
        // caller that depends on the capture has to check the result itself, for example by the
        // number of selected sources.
        ASSERT_NE(capture, nullptr);
        w->updateDataSourceSelectionWithItem(capture);
    }
    std::string text(Table table, const char* column, std::size_t row)
    {
        const tsl::Value v = t->value(table, column, row);
        return v.string() ? *v.string() : std::string("<none>");
    }
    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVODualFFTWinController* w = nullptr;
    ZEVODualFFTTables* t = nullptr;
};

} // namespace

TEST_F(DualFFTTables, LiveRowsThenCapturedOnesInTheirTables)
{
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    captureAndShow();
    ASSERT_EQ(w->numSelectedLiveSources(), 2u);
    ASSERT_EQ(w->selectedDataSources().size(), 3u);
    // The tester checks a model as soon as it is constructed, so a temporary per table is enough.
    // In Warning mode it logs inconsistencies as Qt warnings instead of reporting them as test
    // failures.
    for (Table table : {kFunction, Table::Display, Table::Triggers})
        QAbstractItemModelTester tester(t->model(table), QAbstractItemModelTester::FailureReportingMode::Warning);
    // The two live measurements have rows in all three tables. The capture adds a third row to the
    // display and trigger tables but none to the function table.
    EXPECT_EQ(t->model(kFunction)->rowCount(), 2);
    EXPECT_EQ(t->model(Table::Display)->rowCount(), 3);
    EXPECT_EQ(t->model(Table::Triggers)->rowCount(), 3);
    // The live sources take indexes 0 and 1, so the capture is at index 2, the same number as its
    // display row.
    const auto* captured = dynamic_cast<const ZEVODataChannel*>(w->selectedDataSources()[2]);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(text(Table::Display, "Channel", 2), captured->name());
    EXPECT_EQ(text(kFunction, "Channel", 0), w->measurement(0)->name()) << "the measurement's name, not its input's";
    ASSERT_TRUE(t->setValue(kFunction, "Channel", 1, tsl::Value("Speaker")));
    EXPECT_EQ(w->measurement(1)->name(), "Speaker");
    // The measurement at index 1 is found at item 2, one past its own index. A name missing from
    // the popup would give -1.
    EXPECT_EQ(w->peakTrackPopup(0)->findText("Speaker"), 2) << "the peak-track items follow";
    EXPECT_NE(captured, w->measurement(0));
    EXPECT_NE(captured, w->measurement(1));
    // Row 2 exists in the display table but lies past the function table's two rows. Reading it
    // has to give an empty value, not the capture's.
    EXPECT_TRUE(t->value(kFunction, "DUTOut", 2).isNone()) << "no third function row";
    // A window without triggers shows none in any row.
    EXPECT_TRUE(t->value(Table::Triggers, "Trigger", 0).isNone());
}

TEST_F(DualFFTTables, RoutingEditsSetTheChannelsAndTheDecibelReference)
{
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    ASSERT_GE(all.size(), 4u);
    ZEVODualFFTDataChannel* m = w->measurement(0);
    all[1]->setChannelUnitLabel("Pa");
    all[0]->setChannelUnitLabel("Pa");
    all[2]->setChannelUnitLabel("V");
    // The unit labels were changed on the channels directly, so the window is told before the
    // routing edits whose dB reference depends on them.
    w->deviceParametersChanged();
    // The routing columns hold positions in allChannels(), so the value 2 stands for all[2].
    ASSERT_TRUE(t->setValue(kFunction, "Reference", 0, tsl::Value(2)));
    EXPECT_EQ(m->referenceChannel(), all[2]);
    ASSERT_TRUE(t->setValue(kFunction, "DUTOut", 0, tsl::Value(1)));
    EXPECT_EQ(m->sourceChannel(), all[1]);
    EXPECT_EQ(t->value(kFunction, "DUTOut", 0).toInt(), 1);
    EXPECT_EQ(t->value(kFunction, "Reference", 0).toInt(), 2);
    // Pascal over volt takes the standard 20 micropascal sound pressure reference, 2e-5. Once the
    // reference channel is in pascal too, the units cancel and the reference becomes 1.
    EXPECT_FLOAT_EQ(m->dBReference(), 2e-5f) << "Pa over V";
    ASSERT_TRUE(t->setValue(kFunction, "Reference", 0, tsl::Value(0)));
    EXPECT_FLOAT_EQ(m->dBReference(), 1.0f) << "Pa over Pa";

    // Values beyond the present lists change nothing.
    const auto items = static_cast<long long>(all.size());
    for (const char* column : {"DUTOut", "Reference", "Correction"})
        for (const tsl::Value& v : {tsl::Value(items), tsl::Value(-1), tsl::Value(99), tsl::Value("x")}) {
            // The isNumber() test comes before toInt(), so the text "x" is still tried on the
            // Correction column. Among the rejected values are the list size itself, one past the
            // last valid index, and 99, which assumes a device with fewer channels than that.
            if (std::string(column) == "Correction" && v.isNumber() && v.toInt() == -1)
                continue; // a negative correction means none
            EXPECT_FALSE(t->setValue(kFunction, column, 0, v)) << column;
        }
    // The expected channels are those of the last accepted edits, DUTOut 1 and Reference 0, so a
    // rejected value that was partly applied would show here.
    EXPECT_EQ(m->sourceChannel(), all[1]);
    EXPECT_EQ(m->referenceChannel(), all[0]);
    EXPECT_EQ(m->sourceCorrectionSelection(), 0u);
}

TEST_F(DualFFTTables, SyncedRoutingReachesEveryMeasurement)
{
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    // The toggle is set before the edit because it governs how that edit is spread. Row 1 is
    // edited, so measurement 0 can take the change only through the sync.
    t->syncFunctionTableColumnChangesButton()->setChecked(true);
    ASSERT_TRUE(t->setValue(kFunction, "DUTOut", 1, tsl::Value(1)));
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    EXPECT_EQ(w->measurement(0)->sourceChannel(), all[1]);
    EXPECT_EQ(w->measurement(1)->sourceChannel(), all[1]);
    EXPECT_EQ(w->numSelectedLiveSources(), 2u);
}

TEST_F(DualFFTTables, TheReferenceDelayIsLockedWhileRunningAndNeverNegative)
{
    ZEVODualFFTDataChannel* m = w->measurement(0);
    ASSERT_TRUE(t->isEditable(kFunction, "Ref Delay", 0));
    ASSERT_TRUE(t->setValue(kFunction, "Ref Delay", 0, tsl::Value("0.01")));
    // At 48 kHz, 0.01 s is 480 samples. The tolerance is one and a half sample periods, about 31
    // microseconds, which leaves room for rounding to a whole sample.
    EXPECT_NEAR(m->referenceTimeDelay(), 0.01, 1.5 / 48000) << "whole samples";
    EXPECT_EQ(text(kFunction, "Ref Delay", 0).back(), 's');
    // std::stod reads the leading number and stops at the unit. An 'm' in the text means
    // milliseconds, so a text such as "10.0 ms" gives 10 times 1e-3, or 0.01 s, and the check
    // holds for either unit.
    EXPECT_NEAR(std::stod(text(kFunction, "Ref Delay", 0))
                    * (text(kFunction, "Ref Delay", 0).find('m') != std::string::npos ? 1e-3 : 1.0),
                0.01, 1e-4);
    // A negative delay is accepted and stored as zero, whereas a text that is no number is refused
    // and makes setValue return false.
    ASSERT_TRUE(t->setValue(kFunction, "Ref Delay", 0, tsl::Value("-0.5")));
    EXPECT_EQ(m->referenceTimeDelay(), 0.0);
    EXPECT_FALSE(t->setValue(kFunction, "Ref Delay", 0, tsl::Value("soon")));

    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    w->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(w->toolIsRunning());
    EXPECT_FALSE(t->isEditable(kFunction, "Ref Delay", 0));
    // The edit is tried even though the cell is reported as locked, because setValue has to refuse
    // by itself and not rely on the view asking isEditable first.
    EXPECT_FALSE(t->setValue(kFunction, "Ref Delay", 0, tsl::Value("0.02")));
    EXPECT_EQ(m->referenceTimeDelay(), 0.0);
    // The same action is triggered again so that the run started above is not left on at the end
    // of the test.
    w->runAnalyzerToolbarItem()->trigger();
}

TEST_F(DualFFTTables, OffsetTextsFollowTheScaleAndUnits)
{
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    all[0]->setChannelUnitLabel("V");
    all[2]->setChannelUnitLabel("A");
    // With volts on all[0] as the source and amperes on the reference, the transfer function is in
    // V/A, which is ohms.
    ASSERT_TRUE(t->setValue(kFunction, "Reference", 0, tsl::Value(2)));
    w->deviceParametersChanged();
    ASSERT_EQ(w->functionSelection(), 0u);
    setScaleType(0);
    // Scale type 0 gives an empty text, not a missing value, and the cell is then both locked and
    // closed to setValue.
    EXPECT_EQ(text(Table::Display, "Vert Offset Text", 0), "");
    EXPECT_FALSE(t->isEditable(Table::Display, "Vert Offset Text", 0));
    EXPECT_FALSE(t->setValue(Table::Display, "Vert Offset Text", 0, tsl::Value("3")));
    setScaleType(2);
    const std::string dB = text(Table::Display, "Vert Offset Text", 0);
    // The suffix uses the ohm sign U+2126. The Greek capital omega U+03A9 looks the same but is a
    // different code point and would fail the comparison.
    EXPECT_TRUE(dB.ends_with("dB \u2126")) << dB;
    EXPECT_TRUE(t->isEditable(Table::Display, "Vert Offset Text", 0));
    ASSERT_TRUE(t->setValue(Table::Display, "Vert Offset Text", 0, tsl::Value("-20")));
    EXPECT_DOUBLE_EQ(w->measurement(0)->verticalOffsetForText(), -20.0);
    const std::string shown = text(Table::Display, "Vert Offset Text", 0);
    // The check fixes the start and the end of the text and leaves the number of decimals open.
    EXPECT_TRUE(shown.starts_with("-20") && shown.ends_with("dB \u2126")) << shown;
}

TEST_F(DualFFTTables, SyncedVisibilityHidesEveryTraceAtItsOwnRow)
{
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    captureAndShow();
    t->syncDisplayTableColumnChangesButton()->setChecked(true);
    // The middle row is edited, so the sync has to reach the row before it and the captured one
    // after it.
    ASSERT_TRUE(t->setValue(Table::Display, "Visible", 1, tsl::Value(false)));
    for (std::size_t row = 0; row < 3; ++row) {
        // The trace view is asked as well as the table, because the table could report a hidden
        // row while the view still drew the trace.
        EXPECT_FALSE(w->traceView()->shouldDrawTrace(static_cast<std::uint32_t>(row))) << row;
        EXPECT_FALSE(t->value(Table::Display, "Visible", row).toBool()) << row;
    }
}

TEST_F(DualFFTTables, TheOffsetDialWithoutASelectedRowChangesNothing)
{
    ZEVODualFFTDataChannel* m = w->measurement(0);
    const double before = m->verticalOffset();
    // Without a row the dial returns no text and the offset stays exactly as it was, hence the
    // plain equality below.
    EXPECT_FALSE(t->MaxdBSliderAction(std::nullopt, 0.7).has_value());
    EXPECT_EQ(m->verticalOffset(), before);
    // Scale type 2 is chosen first because type 0 has no offset text to return. The dial position
    // 0.7 then becomes the stored offset unscaled.
    setScaleType(2);
    const auto text = t->MaxdBSliderAction(0, 0.7);
    ASSERT_TRUE(text.has_value());
    EXPECT_DOUBLE_EQ(m->verticalOffset(), 0.7);
}

// Each function of a measurement keeps its own scale and autoscale mode:
// the columns show and set the shown function's, not the single fields of
// the spectrum channel it derives from.
TEST_F(DualFFTTables, TheScaleColumnsAreTheShownFunctions)
{
    ZEVODualFFTDataChannel* m = w->measurement(0);
    setScaleType(2);
    ASSERT_TRUE(t->setValue(Table::Display, "AutoScale", 0, tsl::Value(2)));
    EXPECT_EQ(m->autoScale(), 2u);
    EXPECT_EQ(t->value(Table::Display, "AutoScale", 0).toInt(-1), 2);
    // Autoscale mode 2 locks the manual scale column, and mode 0 opens it again for the edits
    // below.
    EXPECT_FALSE(t->isEditable(Table::Display, "Vert Scale", 0));
    ASSERT_TRUE(t->setValue(Table::Display, "AutoScale", 0, tsl::Value(0)));
    ASSERT_TRUE(t->isEditable(Table::Display, "Vert Scale", 0));
    // The scale is first changed on the measurement and read through the table, then changed
    // through the table and read from the measurement, which covers both directions.
    m->setCurrentVerticalScaleSelection(3);
    EXPECT_EQ(t->value(Table::Display, "Vert Scale", 0).toInt(-1), 3);
    ASSERT_TRUE(t->setValue(Table::Display, "Vert Scale", 0, tsl::Value(5)));
    EXPECT_EQ(m->currentVerticalScaleSelection(), 5u);
    EXPECT_EQ(t->value(Table::Display, "Vert Scale", 0).toInt(-1), 5);
}
