// The window's side of its plot: the mouse mode in step with the
// application's mode items, the pan bars' steps, zoom read from the menu
// items' shortcuts, cursor steps, the cursor-bar popups and the display
// settings the preferences window sends.

#include "WindowFixture.h"

#include "TracePlotWindow.h"

#include "ArchiveClassRegistry.h"
#include "ColorDefaults.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOSegmentedControl.h"

#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QScrollBar>
#include <QToolButton>

using namespace tsl::test;

namespace {

// The static object registers the class name before main runs, so the name is known by the time
// the restore test decodes a window of this class.
const tsl::ArchiveClassRegistration<TracePlotWindow> registration("TracePlotWindow");

// Tests here get a controller with the device "Plot" plugged in and may open several plot windows.
// The fixture owns the windows; tests hold plain pointers that stay valid until TearDown.
class WindowDisplay : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The device is plugged before the controller is made, so the controller starts with it
        // already present.
        plug("Plot", 2, 2);
        makeController();
    }
    void TearDown() override
    {
        // Windows are closed before they are destroyed, and both happen before the base fixture
        // takes its own parts down. Naming the delegate as the sender closes without the save
        // prompt. A window that a test has already closed gets a second closeModule here, so that
        // call must bear repeating.
        for (auto& window : windows_)
            window->closeModule(&delegate);
        windows_.clear();
        WindowFixture::TearDown();
    }
    TracePlotWindow* makePlotWindow(const std::string& name = "Plot")
    {
        return adoptPlotWindow(std::make_unique<TracePlotWindow>(name));
    }
    // Takes ownership of a window however it was made, new or decoded from an archive, then
    // registers it with the delegate and shows it.
    TracePlotWindow* adoptPlotWindow(std::unique_ptr<TracePlotWindow> made)
    {
        windows_.push_back(std::move(made));
        // The pointer is read back from the vector because made is empty after the move. Later
        // growth of the vector moves the unique_ptrs and not the windows, so pointers handed out
        // earlier stay good.
        TracePlotWindow* window = windows_.back().get();
        delegate.add(window);
        window->showWindow(nullptr);
        return window;
    }
    // Item texts in popup order, so that one comparison checks number, wording and order together.
    static QStringList titles(const QComboBox* popup)
    {
        QStringList result;
        for (int i = 0; i < popup->count(); ++i)
            result << popup->itemText(i);
        return result;
    }
    std::vector<std::unique_ptr<TracePlotWindow>> windows_;
};

} // namespace

TEST_F(WindowDisplay, MenuTitlesChooseTheModeAndTheControlSetsTheApplicationsItems)
{
    TracePlotWindow* window = makePlotWindow();
    ZEVOSegmentedControl* control = window->mouseCursorModeControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_EQ(window->trace->mouseCursorMode(), 0);

    // Titles are read by their first characters, as they stand.
    struct Case {
        const char* title;
        int mode;
    };
    // The order of the rows matters, since one window runs through them all. "Zoo" is too short to
    // be read as zoom and gives 0, while "Panorama" begins with "Pan" and gives 1. The second
    // "Pan" puts the mode at 1 again, so that the 1 expected for "3D Trackball" means the mode was
    // left as it was; a fall back to 0, as for "Nothing", would fail.
    const Case cases[] = {
        {"Pan Display", 1}, {"Zoom Display", 2}, {"Select Data", 0},  {"Zoom", 2},     {"Pan", 1},
        {"pan display", 1}, {"Panorama", 1},     {"Select", 0},       {"Selected", 0}, {"Nothing", 0},
        {"Zoo", 0},         {"Pan", 1},          {"3D Trackball", 1}, // a mode the control does not offer
    };
    for (const Case& c : cases) {
        QAction item(QString::fromLatin1(c.title));
        // The handler is called directly with a throwaway item, so the title is the only thing
        // that differs between the rows.
        window->mouseCursorModeAction(&item);
        EXPECT_EQ(control->selectedSegment(), c.mode) << c.title;
        EXPECT_EQ(window->trace->mouseCursorMode(), c.mode) << c.title;
    }

    // The control's own choice: exactly its item of the application's four
    // is on.
    control->segment(2)->click();
    EXPECT_EQ(window->trace->mouseCursorMode(), 2);
    // The index is the mode number: after a click on segment 2, item 2 is on and items 0, 1 and 3
    // are off.
    const bool zoomOn[4] = {false, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(delegate.modeItems[std::size_t(i)].isChecked(), zoomOn[i]) << i;
    control->segment(1)->click();
    EXPECT_TRUE(delegate.modeItems[1].isChecked());
    EXPECT_FALSE(delegate.modeItems[2].isChecked());
    // A menu item's choice leaves the application's items to the menu.
    QAction select("Select Data");
    // This item is not one of the delegate's four, so the window goes to mode 0 while the
    // delegate's item 1 keeps its check from the click before. The validation below starts from
    // that mismatch.
    window->mouseCursorModeAction(&select);
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_TRUE(delegate.modeItems[1].isChecked());

    // Validation checks the item of the window's mode.
    window->validateMenuItem(&delegate.modeItems[0]);
    window->validateMenuItem(&delegate.modeItems[1]);
    // The window is in mode 0, so validating turns item 0 on and takes the stale check off item 1.
    EXPECT_TRUE(delegate.modeItems[0].isChecked());
    EXPECT_FALSE(delegate.modeItems[1].isChecked());
}

TEST_F(WindowDisplay, TheApplicationsModeItemsActOnTheFrontWindowOnly)
{
    TracePlotWindow* back = makePlotWindow("Back");
    TracePlotWindow* front = makePlotWindow("Front");
    front->activateWindow();
    // Activation goes through the window system and may take effect later. Triggering the item
    // before the front window is active could send the mode to no window or to the other one.
    ASSERT_TRUE(waitFor([&] { return front->isActiveWindow(); }));
    delegate.modeItems[1].trigger();
    EXPECT_EQ(front->mouseCursorModeControl()->selectedSegment(), 1);
    EXPECT_EQ(front->trace->mouseCursorMode(), 1);
    // Both windows began in mode 0, so a 0 here means the item's action never reached the back
    // window.
    EXPECT_EQ(back->mouseCursorModeControl()->selectedSegment(), 0);
    EXPECT_EQ(back->trace->mouseCursorMode(), 0);
}

TEST_F(WindowDisplay, PanBarStepsStayWithinTheRange)
{
    TracePlotWindow* window = makePlotWindow();
    // With a quarter of each axis in view there is something left to pan over, and the bars are
    // shown.
    window->trace->setHorzZoomLevel(0.25f);
    window->trace->setVertZoomLevel(0.25f);
    ASSERT_TRUE(window->horizontalBar->isVisible());
    struct Case {
        double from;
        QAbstractSlider::SliderAction part;
        double to;
    };
    // Positions are shares of the bar's range. A single step is 0.01 and a page step 0.1, and a
    // step past an end stops there: 0.995 + 0.01 would be 1.005 and becomes 1.0, while 0.05 - 0.1
    // would be -0.05 and becomes 0.0.
    const Case cases[] = {
        {0.5, QAbstractSlider::SliderSingleStepAdd, 0.51}, {0.5, QAbstractSlider::SliderSingleStepSub, 0.49},
        {0.99, QAbstractSlider::SliderSingleStepAdd, 1.0}, {0.995, QAbstractSlider::SliderSingleStepAdd, 1.0},
        {0.01, QAbstractSlider::SliderSingleStepSub, 0.0}, {0.005, QAbstractSlider::SliderSingleStepSub, 0.0},
        {0.5, QAbstractSlider::SliderPageStepAdd, 0.6},    {0.5, QAbstractSlider::SliderPageStepSub, 0.4},
        {0.9, QAbstractSlider::SliderPageStepAdd, 1.0},    {0.95, QAbstractSlider::SliderPageStepAdd, 1.0},
        {0.1, QAbstractSlider::SliderPageStepSub, 0.0},    {0.05, QAbstractSlider::SliderPageStepSub, 0.0},
        {1.0, QAbstractSlider::SliderSingleStepAdd, 1.0},  {0.0, QAbstractSlider::SliderPageStepSub, 0.0},
        {0.42, QAbstractSlider::SliderToMinimum, 0.0},     {0.42, QAbstractSlider::SliderToMaximum, 1.0},
    };
    for (QScrollBar* bar : {window->horizontalBar, window->verticalBar}) {
        const int range = bar->maximum();
        for (const Case& c : cases) {
            // Bars hold whole numbers, so the share is rounded to the nearest unit instead of
            // being cut off, which could start a case one unit low.
            bar->setValue(int(std::lround(c.from * range)));
            bar->triggerAction(c.part);
            // The tolerance is half a bar unit, so only the nearest whole value passes. On a range
            // of 10000, 0.51 means 5100; 5101 would be off by 0.0001 against the allowed 0.00005.
            EXPECT_NEAR(bar->value() / double(range), c.to, 0.5 / range) << c.from << " part " << c.part;
        }
    }
    // The camera follows the bar: the axis views show the new offset.
    window->horizontalBar->setValue(0);
    // One page step up from 0 gives the offset 0.1; on the vertical bar below, one single step
    // down from the maximum gives 1.0 - 0.01 = 0.99.
    window->horizontalBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NEAR(window->horizontal->zoomOffset(), 0.1f, 1e-3f);
    window->verticalBar->setValue(window->verticalBar->maximum());
    window->verticalBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_NEAR(window->vertical->zoomOffset(), 0.99f, 1e-3f);
    // Only the window's own bars scroll its view.
    QScrollBar stranger(Qt::Horizontal);
    stranger.setRange(0, 10000);
    // The bar is set away from its start, so that a page step wrongly taken from the other bar
    // would change the value.
    window->horizontalBar->setValue(5000);
    window->scrollTheDataView(&stranger, QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(window->horizontalBar->value(), 5000);
}

TEST_F(WindowDisplay, ZoomItemsAreReadByTheirShortcut)
{
    TracePlotWindow* window = makePlotWindow();
    struct Case {
        QKeySequence shortcut;
        bool in;
        // The levels expected after one step, horizontal then vertical.
        float horizontal;
        float vertical;
    };
    // Each zoom step halves (in) or doubles (out) the visible share.
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), true, 0.5f, 1.0f},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), true, 0.5f, 0.5f},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Equal), true, 1.0f, 0.5f},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Plus), true, 1.0f, 0.5f},
        {QKeySequence(), true, 0.5f, 0.5f},
        {QKeySequence(Qt::CTRL | Qt::Key_Underscore), false, 1.0f, 0.5f},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), false, 1.0f, 1.0f},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus), false, 0.5f, 1.0f},
    };
    // Zooming in starts at 1.0 and zooming out at 0.5, so one step always has room and ends at 0.5
    // or 1.0. An axis still at its starting level was not zoomed. Ctrl with Plus or Underscore
    // zooms the horizontal axis alone, Ctrl with Equal or Minus both, and adding Alt the vertical
    // axis alone. An item without a shortcut zooms both.
    for (const Case& c : cases) {
        window->trace->setHorzZoomLevel(c.in ? 1.0f : 0.5f);
        window->trace->setVertZoomLevel(c.in ? 1.0f : 0.5f);
        // The title is the same for every row of a direction, so the choice of axis can come only
        // from the shortcut.
        QAction item(c.in ? "Zoom In" : "Zoom Out");
        item.setShortcut(c.shortcut);
        c.in ? window->zoomIn(&item) : window->zoomOut(&item);
        EXPECT_FLOAT_EQ(window->trace->horzZoomLevel(), c.horizontal) << c.shortcut.toString().toStdString();
        EXPECT_FLOAT_EQ(window->trace->vertZoomLevel(), c.vertical) << c.shortcut.toString().toStdString();
    }
}

TEST_F(WindowDisplay, CursorStepsMoveCursorOneAndMarkTheProject)
{
    TracePlotWindow* window = makePlotWindow();
    const std::vector<float> values(100, 0.5f);
    std::vector<float> x(100);
    // The x values run evenly from 0 to 2: the last point is 2 * 99 / 99 = 2.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 2.0f * float(i) / 99.0f;
    window->trace->setYData(values.data(), x.data(), 0, 100, 1);
    // The setter takes the point first and the cursor second, whereas cursorIndex below takes the
    // cursor first.
    window->trace->setCursorIndex(10, 0);
    window->trace->setCursorIndex(50, 1);
    window->trace->setDrawCursor(true, 0);
    // Cleared after the set-up, so that only the cursor steps can set it again.
    delegate.projectNeedsSave = false;
    window->cursorRight();
    window->cursorRight();
    window->cursorLeft();
    // Two steps right and one left from 10 give 10 + 2 - 1 = 11. The other cursor, at 50, must not
    // move.
    EXPECT_EQ(window->trace->cursorIndex(0, 0), 11);
    EXPECT_EQ(window->trace->cursorIndex(1, 0), 50);
    EXPECT_TRUE(delegate.projectNeedsSave);
}

TEST_F(WindowDisplay, CursorBarPopupsListTheSourcesAndKeepAChoiceWhileItNamesOne)
{
    TracePlotWindow* source = makePlotWindow("Source");
    source->captureCurrentData(source);
    ASSERT_EQ(source->numberOfCapturedDataStores(), 1u);
    // The capture belongs to the source window, which has to stay alive while the second window
    // lists it.
    OVRAElement* captured = source->capturedDataStoreAtIndex(0);

    TracePlotWindow* window = makePlotWindow("Cursor Bars");
    // This call toggles: an item that is not selected joins the sources, and the same call further
    // down takes it out again. The window already has one live source, so one more channel and the
    // capture make three.
    window->updateDataSourceSelectionWithItem(device("Plot")->getChannelAtIndex(1, true));
    window->updateDataSourceSelectionWithItem(captured);
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    ASSERT_EQ(window->numSelectedDataSources(), 3u);
    // "Off" comes first, then the live sources, then the capture. The capture is held as an
    // OVRAElement, so its label is reached through a cast.
    const QStringList expected {"Off", QString::fromStdString(window->dataChannel(0)->label()),
                                QString::fromStdString(window->dataChannel(1)->label()),
                                QString::fromStdString(dynamic_cast<ZVODataChannelCore*>(captured)->label())};
    EXPECT_EQ(titles(window->bar1), expected);
    EXPECT_EQ(titles(window->bar2), expected);

    // Choosing the last item: cursor 1's bar reads trace 2; "Off" none.
    window->bar1->setCurrentIndex(3);
    window->horizontalCursorBarPopupAction(window->bar1);
    EXPECT_TRUE(window->trace->drawsHorzCursorBar(0));
    // "Off" takes item 0, so a trace's number is its item's index less one: item 3 is trace 2, and
    // item 1 below is trace 0.
    EXPECT_EQ(window->trace->horzCursorBarIndex(0), 2u);
    EXPECT_FALSE(window->trace->drawsHorzCursorBar(1));
    window->bar2->setCurrentIndex(1);
    window->horizontalCursorBarPopupAction(window->bar2);
    EXPECT_EQ(window->trace->horzCursorBarIndex(1), 0u);
    window->bar2->setCurrentIndex(0);
    window->horizontalCursorBarPopupAction(window->bar2);
    EXPECT_FALSE(window->trace->drawsHorzCursorBar(1));
    // Another popup is not one of the window's.
    QComboBox stranger;
    stranger.addItems({"Off", "a"});
    // "Off" is chosen on purpose: if the window listened to this popup, a bar would go off, yet
    // cursor 1's bar must still be drawn.
    stranger.setCurrentIndex(0);
    window->horizontalCursorBarPopupAction(&stranger);
    EXPECT_TRUE(window->trace->drawsHorzCursorBar(0));

    // Rebuilding keeps choices that still name a source.
    window->bar2->setCurrentIndex(2);
    window->updateHorizontalCursorBarPopups();
    EXPECT_EQ(window->bar1->currentIndex(), 3);
    EXPECT_EQ(window->bar2->currentIndex(), 2);
    // Two sources leave: the last item is gone and its popup falls back
    // to "Off"; the other keeps its choice.
    window->updateDataSourceSelectionWithItem(captured);
    window->updateDataSourceSelectionWithItem(device("Plot")->getChannelAtIndex(1, true));
    ASSERT_EQ(window->numSelectedDataSources(), 1u);
    // "Off" and the one remaining source make two items, so the old index 3 names nothing and bar1
    // goes to 0.
    EXPECT_EQ(window->bar1->count(), 2);
    EXPECT_EQ(window->bar1->currentIndex(), 0);
    EXPECT_EQ(window->bar1->currentText(), "Off");
    // Item 1 names the source that is left, so the rebuild has to keep it even in the shortened
    // list.
    window->bar2->setCurrentIndex(1);
    window->updateHorizontalCursorBarPopups();
    EXPECT_EQ(window->bar2->currentIndex(), 1);
}

TEST_F(WindowDisplay, ARestoredWindowChoosesItsCursorBarsAgain)
{
    TracePlotWindow* saved = makePlotWindow("Saved");
    saved->setSelectedDevice(device("Plot"));
    saved->updateDataSourceSelectionWithItem(device("Plot")->getChannelAtIndex(1, true));
    ASSERT_EQ(saved->numSelectedDataSources(), 2u);
    saved->bar1->setCurrentIndex(2);
    // An index of -1 means no item is current, which differs from "Off" at index 0. The restored
    // popup must show -1 again and not turn it into 0.
    saved->bar2->setCurrentIndex(-1);
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("tool", saved);
    const tsl::Data data = archiver.encodedData();
    // The window is encoded before it is closed, because closing drops its data channels and there
    // would be no sources left to save.
    saved->closeModule(&delegate);

    tsl::KeyedUnarchiver unarchiver(data);
    // The decoded window is handed over with its ownership, so TearDown closes it like the others.
    TracePlotWindow* restored = adoptPlotWindow(unarchiver.decodeOwnedObject<TracePlotWindow>("tool"));
    ASSERT_EQ(restored->numSelectedDataSources(), 2u);
    EXPECT_EQ(titles(restored->bar1).size(), 3);
    EXPECT_EQ(restored->bar1->currentIndex(), 2);
    EXPECT_EQ(restored->bar2->currentIndex(), -1);
    // The choices are applied to the view, not only shown.
    EXPECT_TRUE(restored->trace->drawsHorzCursorBar(0));
    // Item 2 is trace 1, counting past "Off".
    EXPECT_EQ(restored->trace->horzCursorBarIndex(0), 1u);
    EXPECT_FALSE(restored->trace->drawsHorzCursorBar(1));
}

TEST_F(WindowDisplay, DisplaySettingsReachThePlotAndTheAxes)
{
    TracePlotWindow* window = makePlotWindow();
    const tsl::Color red = tsl::Color::deviceRGB(1.0, 0.0, 0.0);
    const tsl::Color green = tsl::Color::deviceRGB(0.0, 1.0, 0.0);
    const tsl::Color blue = tsl::Color::deviceRGB(0.0, 0.0, 1.0);
    window->setBackgroundColor(red);
    window->setGridColor(green);
    window->setSelectionColor(blue);
    // Each colour has a single full component, and each check reads that one. Were two setters
    // crossed, the component read would be 0.
    EXPECT_FLOAT_EQ(window->trace->backgroundColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(window->trace->gridColor()[1], 1.0f);
    EXPECT_FLOAT_EQ(window->trace->selectionColor()[2], 1.0f);

    window->setGridWidth(2.5f);
    window->setCursorWidth(3.0f);
    window->setTrWidth(1.5f);
    window->setTraceDecimationType(2);
    window->setTraceDecimationThreshold(4096.0f);
    // The three widths differ from one another, so a width that reached the wrong property would
    // show.
    EXPECT_FLOAT_EQ(window->trace->gridWidth(), 2.5f);
    EXPECT_FLOAT_EQ(window->trace->cursorWidth(), 3.0f);
    EXPECT_FLOAT_EQ(window->trace->traceWidth(), 1.5f);
    EXPECT_EQ(window->trace->traceDecimationType(), 2u);
    EXPECT_FLOAT_EQ(window->trace->decimationThreshold(), 4096.0f);

    const std::array<float, 4> orange {1.0f, 0.5f, 0.0f, 1.0f};
    window->setColor(orange, 3);
    // The colour is read back from the window and from the plot, as both have to know it. Its
    // components are exact in binary, so plain equality is enough.
    EXPECT_EQ(window->getColorForChannel(3)[1], 0.5f);
    EXPECT_EQ(window->trace->getColorForTrace(3)[0], 1.0f);

    // Text colour: both axes rebuild title and values; the background goes
    // to the corner too; the font to the two axes.
    window->horizontal->setShouldUpdateAxisValues(false);
    window->vertical->setShouldUpdateAxisTitleString(false);
    window->setTextColor(blue);
    EXPECT_TRUE(window->horizontal->shouldUpdateAxisValues());
    EXPECT_TRUE(window->vertical->shouldUpdateAxisTitleString());
    EXPECT_EQ(window->horizontal->textColor(), blue);
    EXPECT_EQ(window->vertical->textColor(), blue);
    window->setTextBackgroundColor(green);
    for (const ZEVOQuartzAxisView* axis : {window->horizontal, window->vertical, window->corner})
        EXPECT_EQ(axis->textBackgroundColor(), green);
    QFont font(QStringLiteral("DejaVu Sans"), 17);
    window->setFont(font);
    EXPECT_EQ(window->horizontal->font().pointSize(), 17);
    EXPECT_EQ(window->vertical->font().pointSize(), 17);
    // The corner takes the background colour but not the font, so its size must stay different
    // from 17.
    EXPECT_NE(window->corner->font().pointSize(), 17);

    window->openDisplayPrefs();
    EXPECT_EQ(delegate.count("openPreferencesWindowWithDisplay"), 1);
}
