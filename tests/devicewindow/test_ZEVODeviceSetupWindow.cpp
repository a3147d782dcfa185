/*
 * These tests operate the device set-up window as a user would, through its table, buttons, popups
 * and channel outline, and then check the device objects behind it. Devices are simulated loopback
 * devices that are plugged before the controller is made; the window is opened on that controller.
 * Changes made outside the window reach it as notices, so tests deliver pending notices or wait
 * before looking at a widget. Several tests remove a device or a channel while some window still
 * shows it, to make sure that no view keeps pointing at it. A second fixture builds on the first
 * and works on the outline with real mouse events at computed button positions.
 */
#include "ReadabilityCheck.h"
#include "WindowFixture.h"

#include "AudioHardware.h"
#include "UIStrings.h"
#include "ZEVOButtonCell.h"
#include "ZEVOChannelCalibrationWinController.h"
#include "ZEVOCustomChannelConfigurationController.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindow.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVODeviceTableModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using tsl::test::WindowFixture;

class DeviceSetupWindowTest : public WindowFixture {
protected:
    void TearDown() override
    {
        // The window refers to the controller, so it goes first. Tests that already reset it lose
        // nothing, as resetting an empty unique_ptr does nothing.
        window.reset();
        WindowFixture::TearDown();
    }

    // Needs a controller, so makeController or plugLoop has to come first. Notices are delivered
    // after show, so the window has settled by the time a test looks at it.
    ZEVODeviceSetupWindow* open()
    {
        window = std::make_unique<ZEVODeviceSetupWindow>(*controller);
        window->show();
        deliverNotices();
        return window.get();
    }
    template <typename W> W* child(const char* name) const
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        // A function that returns a value cannot use ASSERT, so a missing child is reported here
        // by name and null is still returned to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Gives the device's row in the controller's list, or -1 when no device has that identifier.
    // Rows shift as devices come and go, so it is looked up afresh for each use.
    int rowOf(const std::string& name) const
    {
        return ZEVODeviceSetupWindowController::hasDeviceWithUID(uid(name), controller->getDeviceList());
    }
    QModelIndex cell(int row, const char* column) const
    {
        // The cast is unchecked and holds only while the view uses the table model directly,
        // without a proxy model in between.
        auto* model = static_cast<ZEVODeviceTableModel*>(child<QTableView>("DeviceTable")->model());
        // Columns are found by key, so reordering them does not disturb the tests.
        return model->index(row, model->columnOf(column));
    }

    std::unique_ptr<ZEVODeviceSetupWindow> window;
};

TEST(DeviceSetupSplit, DividerLimits)
{
    struct Case {
        int proposed, height, expected;
    };
    // The divider stays at 78 or above and leaves at least 262 below it: in a height of 600 the
    // upper limit is 338. When the two limits conflict the lower one wins, as with height 339,
    // where 339 - 262 = 77 still yields 78.
    const Case cases[] {
        {200, 600, 200}, {10, 600, 78}, {500, 600, 338}, {338, 600, 338}, {200, 339, 78}, {100, 300, 78},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEVODeviceSetupWindow::constrainSplitPosition(c.proposed, c.height), c.expected)
            << c.proposed << " in " << c.height;
}

TEST(DeviceTableText, HardwareIdentifiersInCapitalHex)
{
    // The digits are not padded: 75 is 0x4B and zero is a single digit. The last case covers the
    // full 32 bits.
    for (const auto& [id, text] :
         {std::pair {75u, "0x4B"}, std::pair {0u, "0x0"}, std::pair {0xFFFFFFFFu, "0xFFFFFFFF"}})
        EXPECT_EQ(ZEVODeviceTableModel::idText(id).toStdString(), text);
}

TEST_F(DeviceSetupWindowTest, OpensReadableOnTheFirstDevice)
{
    plug("Loop", 2, 2);
    makeController();
    open();
    EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});
    EXPECT_EQ(controller->selectedRow(), 0);
    const std::string firstName = controller->getDeviceAtIndex(0)->deviceName();
    EXPECT_EQ(child<QLabel>("DeviceInfoTitle")->text().toStdString(), firstName + " Setup");
    const QModelIndex id = cell(rowOf("Loop"), "ID");
    // Device ids are given out at run time, so the expected text is computed from the device in
    // the same row.
    EXPECT_EQ(id.data().toString(),
              ZEVODeviceTableModel::idText(controller->getDeviceAtIndex(std::uint32_t(id.row()))->deviceID()));
    EXPECT_EQ(child<QPushButton>("StartDeviceIO")->text().toStdString(), "Start Device IO");
    EXPECT_FALSE(child<QComboBox>("NominalRate")->currentText().isEmpty());
}

TEST_F(DeviceSetupWindowTest, TableEditsActOnTheirOwnRow)
{
    plug("Shown", 2, 2);
    plug("Other", 2, 2);
    makeController();
    open();
    // One device is shown while the edits go to the other, so an edit that acted on the selection
    // instead of its own row would change the wrong device.
    window->selectDeviceRow(rowOf("Shown"));
    ASSERT_EQ(controller->shownDevice(), device("Shown"));
    auto* model = child<QTableView>("DeviceTable")->model();

    // Forgets the calls made while the window opened, so the count below belongs to the rename
    // alone.
    delegate.calls.clear();
    ASSERT_TRUE(model->setData(cell(rowOf("Other"), "Name"), QStringLiteral("Renamed"), Qt::EditRole));
    EXPECT_EQ(device("Other")->deviceName(), "Renamed");
    EXPECT_EQ(device("Shown")->deviceName(), "Shown");
    EXPECT_EQ(delegate.count("notifyModulesOfDeviceParametersChange"), 1);

    // The check box is edited through the check-state role, and setting it starts the device.
    ASSERT_TRUE(model->setData(cell(rowOf("Other"), "StartStop"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(device("Other")->deviceIsRunning());
    EXPECT_FALSE(device("Shown")->deviceIsRunning());
    EXPECT_EQ(cell(rowOf("Other"), "StartStop").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The button shows the shown device, which still is idle.
    EXPECT_FALSE(child<QPushButton>("StartDeviceIO")->isChecked());
    EXPECT_EQ(child<QPushButton>("StartDeviceIO")->text().toStdString(), "Start Device IO");
    EXPECT_TRUE(delegate.projectNeedsSave);

    ASSERT_TRUE(model->setData(cell(rowOf("Other"), "StartStop"), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(device("Other")->deviceIsRunning());
    // The channel count is read-only, so the model turns the edit down by returning false.
    EXPECT_FALSE(model->setData(cell(rowOf("Other"), "Inputs"), QStringLiteral("9"), Qt::EditRole));
}

TEST_F(DeviceSetupWindowTest, StartButtonShowsWhatTheDeviceDid)
{
    plug("Loop", 2, 2);
    // With no channels in either direction this device cannot start, which the last part of the
    // test relies on.
    plug("Silent", 0, 0);
    makeController();
    open();
    auto* button = child<QPushButton>("StartDeviceIO");

    window->selectDeviceRow(rowOf("Loop"));
    button->click();
    EXPECT_TRUE(device("Loop")->deviceIsRunning());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text().toStdString(), "Stop Device IO");
    button->click();
    EXPECT_FALSE(device("Loop")->deviceIsRunning());
    EXPECT_EQ(button->text().toStdString(), "Start Device IO");

    // Started and stopped elsewhere (a script, a tool): the button follows.
    ASSERT_TRUE(device("Loop")->StartIO());
    // Nothing tells the window directly about this start, so the test waits for the button to
    // catch up.
    EXPECT_TRUE(tsl::test::waitFor([&] { return button->text().toStdString() == "Stop Device IO"; }));
    EXPECT_TRUE(button->isChecked());
    ASSERT_TRUE(device("Loop")->StopIO());
    EXPECT_TRUE(tsl::test::waitFor([&] { return button->text().toStdString() == "Start Device IO"; }));

    // A device without channels refuses to start: the button stays off.
    window->selectDeviceRow(rowOf("Silent"));
    // A click toggles a checkable button by itself, so after the failed start the window has to
    // put it back to match the device.
    button->click();
    EXPECT_FALSE(device("Silent")->deviceIsRunning());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text().toStdString(), "Start Device IO");
}

TEST_F(DeviceSetupWindowTest, OutputOnlyDeviceTakesTheOutputDirection)
{
    plug("Speaker", 0, 2);
    makeController();
    open();
    window->selectDeviceRow(rowOf("Speaker"));
    // Combined channels are made from inputs, so a device with outputs only cannot add one.
    EXPECT_FALSE(child<QPushButton>("AddCustomChannel")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("StreamFormat")->isEnabled());
    EXPECT_GT(child<QComboBox>("StreamFormat")->count(), 0) << "formats of the output stream";

    // The first row is expected to hold another device, one that has inputs, so the button must
    // come back with the selection.
    window->selectDeviceRow(0);
    EXPECT_TRUE(child<QPushButton>("AddCustomChannel")->isEnabled());
}

TEST_F(DeviceSetupWindowTest, UnitsPopupAndCalibrateButton)
{
    // No makeController follows: plugLoop has to leave a controller in place, because open
    // dereferences it.
    ZEVODeviceChannelSetup* loop = plugLoop();
    open();
    window->selectDeviceRow(rowOf("Loop"));
    // The units popup depends on this transducer type, so the test first makes sure of its
    // starting point.
    ASSERT_EQ(loop->deviceInputTransducerType(), "Voltage");
    auto* units = child<QComboBox>("DeviceUnits");
    auto* calibrate = child<QPushButton>("CalibrateDevice");
    EXPECT_TRUE(units->isEnabled());

    // Popup entry 1 is volts and entry 0 is full scale. Calibration is offered for volts only,
    // since a full-scale device has no ratio to determine.
    window->chooseDeviceUnits(1);
    EXPECT_EQ(loop->defaultUnitsPopupIndex(), ZEVODeviceChannelSetup::kUnitsVolts);
    EXPECT_EQ(loop->deviceUnitLabel(), "V");
    EXPECT_TRUE(calibrate->isVisible());
    EXPECT_TRUE(calibrate->isEnabled());
    window->chooseDeviceUnits(0);
    EXPECT_EQ(loop->deviceUnitLabel(), "FS");
    EXPECT_FALSE(calibrate->isVisible());

    // A transducer of another kind keeps full scale and no calibration.
    loop->setDeviceInputTransducerType("Microphone");
    // The type was changed on the device itself, so the window is told to refresh its controls.
    window->updateDeviceUnitsUI();
    EXPECT_FALSE(units->isEnabled());
    EXPECT_EQ(units->currentIndex(), 0);
    EXPECT_FALSE(calibrate->isVisible());
}

TEST_F(DeviceSetupWindowTest, FailedSaveShowsTheAlert)
{
    const tsl::AudioObjectID anonymous = tsl::AudioHardware::instance().addLoopbackDevice("Anonymous", "", 2, 2);
    makeController();
    open();
    const auto list = controller->getDeviceList();
    int row = -1;
    // The row is found by device id, because rowOf goes by an identifier derived from the name and
    // this device was registered without plug.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->deviceID() == anonymous)
            row = int(i);
    ASSERT_GE(row, 0);
    window->selectDeviceRow(row);
    child<QPushButton>("SaveDefaults")->click();
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].title, tsl::uiString("DeviceUserPrefsNotSaved"));
    EXPECT_EQ(presenter.alerts[0].message, tsl::uiString("DeviceUserPrefsNotSaved"));
    EXPECT_EQ(presenter.alerts[0].buttons, std::vector<std::string> {tsl::uiString("Okay")});

    window->selectDeviceRow(0);
    child<QPushButton>("SaveDefaults")->click();
    // The count stays at the one alert from before, so the second save raised none.
    EXPECT_EQ(presenter.alerts.size(), 1u) << "a device with an identifier saves";
    // The window goes before the controller it refers to, and both before the device they know.
    // The device was added directly, so the test removes it itself.
    window.reset();
    controller.reset();
    tsl::AudioHardware::instance().removeLoopbackDevice(anonymous);
}

TEST_F(DeviceSetupWindowTest, DeviceThatLeavesLeavesTheWindowUsable)
{
    plug("Keep", 2, 2);
    const tsl::AudioObjectID gone = plug("Gone", 2, 2);
    makeController();
    open();
    // The device about to leave is the selected one, so the window holds it at the moment of
    // removal.
    window->selectDeviceRow(rowOf("Gone"));
    tsl::AudioHardware::instance().removeLoopbackDevice(gone);
    deliverNotices();
    // From here on the row is gone and rowOf reports -1, so selecting must work from the new list.
    EXPECT_EQ(rowOf("Gone"), -1);

    window->selectDeviceRow(rowOf("Keep"));
    EXPECT_EQ(controller->shownDevice(), device("Keep"));
    EXPECT_EQ(child<QLabel>("DeviceInfoTitle")->text().toStdString(), "Keep Setup");
    child<QPushButton>("StartDeviceIO")->click();
    EXPECT_TRUE(device("Keep")->deviceIsRunning());
    EXPECT_EQ(child<QPushButton>("StartDeviceIO")->text().toStdString(), "Stop Device IO");
}

TEST_F(DeviceSetupWindowTest, DeviceUnpluggedWhileAProjectLoads)
{
    plug("Keep", 2, 2);
    const tsl::AudioObjectID gone = plug("Gone", 2, 2);
    makeController();
    open();
    window->selectDeviceRow(rowOf("Gone"));
    // The device leaves between the rebinding and the formats; its notice
    // comes after both.
    const auto missing = controller->restoreDevices({});
    // An empty project names no devices, so none can be missing.
    EXPECT_TRUE(missing.empty());
    tsl::AudioHardware::instance().removeLoopbackDevice(gone);
    // The device is already gone but its notice is still pending, so the controller restores
    // formats while its list may still contain it.
    controller->restoreStreamFormats();
    deliverNotices();
    EXPECT_EQ(rowOf("Gone"), -1);
    // After the notice some row must be selected again and the title must match that device. Which
    // device takes over is left open.
    ASSERT_GE(controller->selectedRow(), 0);
    EXPECT_NE(controller->shownDevice(), nullptr);
    const QString title = child<QLabel>("DeviceInfoTitle")->text();
    EXPECT_EQ(title.toStdString(), controller->shownDevice()->deviceName() + " Setup");
    window->selectDeviceRow(rowOf("Keep"));
    EXPECT_EQ(child<QLabel>("DeviceInfoTitle")->text().toStdString(), "Keep Setup");
}

TEST_F(DeviceSetupWindowTest, TypedBufferSizeReachesTheSelectedDevice)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    open();
    window->selectDeviceRow(rowOf("Loop"));
    // The typed text carries a thousands separator; the device must get 1024 and the popup shows
    // the number without the comma.
    window->enterBufferSize(QStringLiteral("1,024"));
    EXPECT_EQ(loop->deviceIOBufferSize(), 1024u);
    EXPECT_EQ(child<QComboBox>("BufferSize")->currentText().toStdString(), "1024");
}

} // namespace

namespace {

// The outline's Edit column opens one combined-channel window for every
// combined channel; it lets go of a channel that is removed or leaves with
// its device, and closing it brings the set-up window back.
TEST_F(DeviceSetupWindowTest, EditOpensTheCombinedChannelWindowUntilItsChannelGoes)
{
    const tsl::AudioObjectID gone = plug("Combined", 2, 2);
    makeController();
    open();
    window->selectDeviceRow(rowOf("Combined"));
    ZEVODeviceChannelSetup* setup = device("Combined");
    ZEVOCustomDeviceChannel* first = setup->addCustomDeviceChannel();
    ZEVOCustomDeviceChannel* second = setup->addCustomDeviceChannel();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // The editor is created on first use, so null here proves that the call opened nothing.
    window->editInputChannel(setup->inputChannels().front());
    EXPECT_EQ(window->channelConfigurationWindow(), nullptr) << "a hardware input has nothing to configure";

    window->editInputChannel(first);
    ZEVOCustomChannelConfigurationController* editor = window->channelConfigurationWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->customChannel(), first);
    window->editInputChannel(second);
    // The same pointer comes back, so the test may keep editor through the closing and reopening
    // below.
    EXPECT_EQ(window->channelConfigurationWindow(), editor) << "one window, showing the last channel";
    EXPECT_EQ(editor->customChannel(), second);

    // Hidden by hand, because otherwise the window would be visible anyway and the check after
    // close would prove nothing.
    window->hide();
    editor->close();
    EXPECT_TRUE(window->isVisible()) << "closing brings the set-up window back";

    window->editInputChannel(second);
    // The editor is showing this very channel, so it must drop its pointer before anyone uses it
    // again.
    window->removeInputChannel(second);
    EXPECT_EQ(editor->customChannel(), nullptr);
    EXPECT_FALSE(editor->isVisible());

    window->editInputChannel(first);
    // Here the channel goes indirectly, together with its device, so the editor has to learn of it
    // through the delivered notices.
    tsl::AudioHardware::instance().removeLoopbackDevice(gone);
    deliverNotices();
    EXPECT_EQ(editor->customChannel(), nullptr) << "its device left";
    EXPECT_FALSE(editor->isVisible());
}

} // namespace

namespace {

// Opens the window on a device with two inputs and keeps its outline and model at hand, so that
// tests can address a cell by channel and column key and click the button drawn there.
class DeviceOutlineTest : public DeviceSetupWindowTest {
protected:
    // The order matters: the device is plugged before the controller is made, and the window is
    // opened before its outline can be found.
    void SetUp() override
    {
        DeviceSetupWindowTest::SetUp();
        plug("Outline", 2, 2);
        makeController();
        open();
        window->selectDeviceRow(rowOf("Outline"));
        setup = device("Outline");
        outline = child<QTreeView>("ChannelOutline");
        model = static_cast<ZEVODeviceChannelDataSource*>(outline->model());
    }
    QModelIndex cellOf(const ZEVODeviceChannel* channel, const char* column) const
    {
        return model->indexForItem(channel, model->columnOf(column));
    }
    // Null when the column's delegate is of another kind. The test checks this once per column,
    // while buttonRect relies on it.
    ZEVOButtonCell* buttonCell(const char* column) const
    {
        return qobject_cast<ZEVOButtonCell*>(outline->itemDelegateForColumn(model->columnOf(column)));
    }
    // Where the column's button is drawn on the channel's row.
    QRect buttonRect(const ZEVODeviceChannel* channel, const char* column) const
    {
        // Rebuilds the option a view hands to its delegate, so the rectangle is the one used for
        // drawing. It is in viewport coordinates, which is also what the mouse events need.
        QStyleOptionViewItem option;
        option.initFrom(outline);
        option.rect = outline->visualRect(cellOf(channel, column));
        return buttonCell(column)->buttonRect(option);
    }
    void clickButton(const ZEVODeviceChannel* channel, const char* column)
    {
        // Scrolling comes first because the button's rectangle depends on the scroll position; a
        // cell outside the viewport could not be clicked.
        outline->scrollTo(cellOf(channel, column));
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, buttonRect(channel, column).center());
        // Lets pending work triggered by the click finish before the test looks at the result.
        deliverNotices();
    }
    void selectChannel(const ZEVODeviceChannel* channel)
    {
        // Replaces any earlier selection with the whole row and also makes it the current one.
        outline->selectionModel()->setCurrentIndex(cellOf(channel, "Channel"),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // These three are borrowed: the device setup belongs to the controller's side, the outline and
    // its model to the window. None may be used after either is gone.
    ZEVODeviceChannelSetup* setup = nullptr;
    QTreeView* outline = nullptr;
    ZEVODeviceChannelDataSource* model = nullptr;
};

// Calibrate on every channel, Edit and Delete on combined channels only, are
// buttons drawn in their cells, wide enough for their titles, and act when
// clicked; an empty cell takes no click.
TEST_F(DeviceOutlineTest, CalibrateEditAndDeleteAreButtonsThatAct)
{
    window->addCustomChannel();
    // Two hardware inputs plus the new combined channel, which is appended, so front is hardware
    // and back is combined.
    ASSERT_EQ(setup->inputChannels().size(), 3u);
    ZEVODeviceChannel* input = setup->inputChannels().front();
    ZEVODeviceChannel* combined = setup->inputChannels().back();
    // Rows under a collapsed parent have no visible rectangle, so the tree is opened and given
    // time to lay itself out.
    outline->expandAll();
    tsl::test::pump(std::chrono::milliseconds(50));

    // Taken once after the layout settled, so the rectangles computed below match the pixels in
    // the image.
    const QImage shown = outline->viewport()->grab().toImage();
    struct Case {
        const char* column;
        const ZEVODeviceChannel* emptyRow; // a row whose cell in the column holds no button
    };
    for (const Case& c :
         {Case {"Calibrate", setup->masterInputChannel()}, Case {"Edit", input}, Case {"DeleteChannel", input}}) {
        SCOPED_TRACE(c.column);
        ASSERT_NE(buttonCell(c.column), nullptr);
        EXPECT_FALSE(cellOf(c.emptyRow, c.column).data(ZEVOCellVisibleRole).toBool());
        const QRect button = buttonRect(combined, c.column);
        ASSERT_FALSE(button.isEmpty());
        QStyleOptionViewItem option;
        option.initFrom(outline);
        // A column narrower than the delegate's size hint would cut off the title.
        EXPECT_GE(outline->visualRect(cellOf(combined, c.column)).width(),
                  buttonCell(c.column)->sizeHint(option, cellOf(combined, c.column)).width())
            << "the column fits its button's title";
        // The button's face differs from the same place on a row without one.
        const int down = outline->visualRect(cellOf(c.emptyRow, c.column)).top()
            - outline->visualRect(cellOf(combined, c.column)).top();
        // The shift stays in the same column and may go up or down: with the empty row at 20 and
        // the combined one at 60 it is -40. Equal pixels would mean that no button was painted.
        EXPECT_NE(shown.copy(button), shown.copy(button.translated(0, down)));
    }

    // The visible header and the column key differ: the display role says Delete, while the user
    // role carries the key that columnOf looks up.
    EXPECT_EQ(model->headerData(model->columnOf("DeleteChannel"), Qt::Horizontal).toString(), QStringLiteral("Delete"));
    EXPECT_EQ(model->headerData(model->columnOf("DeleteChannel"), Qt::Horizontal, Qt::UserRole).toString(),
              QStringLiteral("DeleteChannel"));

    // The click lands where the button would be drawn if the cell had one.
    clickButton(input, "Edit");
    EXPECT_EQ(window->channelConfigurationWindow(), nullptr) << "a hardware input's empty Edit cell does nothing";

    clickButton(input, "Calibrate");
    EXPECT_TRUE(window->channelCalibrationWindow().isVisible());
    EXPECT_EQ(window->channelCalibrationWindow().channel(), input);
    window->channelCalibrationWindow().close();

    clickButton(combined, "Edit");
    ASSERT_NE(window->channelConfigurationWindow(), nullptr);
    EXPECT_EQ(window->channelConfigurationWindow()->customChannel(), combined);
    window->channelConfigurationWindow()->close();

    // A press on one button and a release on another is no click.
    QTest::mousePress(outline->viewport(), Qt::LeftButton, {}, buttonRect(combined, "DeleteChannel").center());
    QTest::mouseRelease(outline->viewport(), Qt::LeftButton, {}, buttonRect(combined, "Edit").center());
    deliverNotices();
    // Still three channels: the release over Edit must not trigger the Delete that was pressed.
    EXPECT_EQ(setup->inputChannels().size(), 3u);

    clickButton(combined, "DeleteChannel");
    EXPECT_EQ(setup->inputChannels().size(), 2u);
    // The pointer now stands for a channel that has left the outline, so the lookup must give an
    // invalid index.
    EXPECT_FALSE(model->indexForItem(combined).isValid());
}

// The slider shows the volume of the channel selected in the outline, sets
// it at every step of a drag, and is disabled for a channel without a
// settable volume.
TEST_F(DeviceOutlineTest, VolumeSliderFollowsTheSelectionAndActsWhileDragged)
{
    auto* slider = child<QSlider>("ChannelGain");
    ZEVODeviceChannel* first = setup->getChannelAtIndex(0, true);
    ZEVODeviceChannel* second = setup->getChannelAtIndex(1, true);
    first->setChannelVolume(0.25f);
    second->setChannelVolume(0.8f);
    // The volumes were set on the channels directly, so the window is asked to read them again.
    window->reloadAllChannelData();

    selectChannel(first);
    EXPECT_TRUE(slider->isEnabled());
    // The slider counts in thousandths of the volume: 0.25 is position 250 and 0.8 is 800.
    EXPECT_EQ(slider->value(), 250);
    selectChannel(second);
    EXPECT_EQ(slider->value(), 800);
    // Moving the slider for a new selection changes its value too. If that were written back to
    // the channel just left, it would now read 0.8.
    EXPECT_NEAR(first->channelVolume(), 0.25f, 1e-6) << "showing a volume sets none";

    // Marks the slider as held, so the positions set below act like steps of a drag rather than
    // finished changes.
    slider->setSliderDown(true);
    for (int position : {700, 600, 450}) {
        slider->setSliderPosition(position);
        EXPECT_NEAR(second->channelVolume(), position / 1000.0f, 1e-6) << "while the slider is held";
        // The value follows the position at once only with tracking on; without it, it would
        // change on release alone.
        EXPECT_EQ(slider->value(), position);
    }
    slider->setSliderDown(false);
    EXPECT_NEAR(second->channelVolume(), 0.45f, 1e-6);
    EXPECT_EQ(cellOf(second, "VolumeText").data().toString(),
              QStringLiteral("%1 dB").arg(double(second->channelVolumedB()), 0, 'f', 1));

    // A volume typed into the outline moves the slider of its selected row.
    ASSERT_TRUE(model->setData(cellOf(second, "VolumeText"), QStringLiteral("-20"), Qt::EditRole));
    // The expected position comes from the channel's own volume after the edit, so the test
    // assumes nothing about how -20 dB maps onto the volume range.
    EXPECT_EQ(slider->value(), int(std::lround(second->channelVolume() * 1000.0f)));

    window->addCustomChannel();
    // The combined channel was appended last, so it is at the back of the inputs.
    selectChannel(setup->inputChannels().back());
    EXPECT_FALSE(slider->isEnabled()) << "a combined channel has no hardware volume";
    EXPECT_EQ(slider->value(), slider->maximum()) << "without a control of its own it plays at 0 dB";
}

} // namespace
