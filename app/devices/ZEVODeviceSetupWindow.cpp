/*
 * Shows the audio devices in a table and, below it, the clock, buffer, source, format, unit and
 * channel settings of the shown one. The controller holds the device list and the selection: a
 * click in the table goes to it, and the refresh comes back through updateDeviceInfo(), which
 * rereads the hardware. Actions write to the device or its setup object and mostly reread the
 * result, so the controls show what the device took. Controls are refilled with signals blocked or
 * through signals that fire for user input alone, so a refresh does not change the device. The
 * calibration and channel editing windows are made on first use and owned here.
 */
#include "ZEVODeviceSetupWindow.h"

#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "CAHALAudioStream.h"
#include "UIStrings.h"
#include "ZEVOButtonCell.h"
#include "ZEVOChannelCalibrationWinController.h"
#include "ZEVOCustomChannelConfigurationController.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceCalibrationWindowController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceFactoryCalibration.h"
#include "ZEVODeviceRateLists.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVODeviceTableModel.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOWindowAlertPresenter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Pane heights in pixels. They serve both as widget minimums and in constrainSplitPosition().
constexpr int kSplitTopMinimum = 78;
constexpr int kSplitBottomMinimum = 262;
// Milliseconds, used for the actual rate and for the state of the start button.
constexpr int kActualRateIntervalMs = 500;
// Milliseconds between a change of rate range or rate and the moment the nominal rate is read
// back.
constexpr int kRangeRefreshDelayMs = 50;
constexpr int kRateRefreshDelayMs = 20;

// Whole rates get no decimals and others get two: 44100 gives "44100" and 11025.5 gives
// "11025.50".
QString rateText(double rate) { return QString::number(rate, 'f', rate == std::floor(rate) ? 0 : 2); }

// Replaces the list of an editable combo box. clear() also empties the edit text, so the text is
// saved first and put back. The visible rows follow the number of items, at least 1 and at most
// kVisibleComboItems.
void fillCombo(QComboBox* combo, const QStringList& items)
{
    const QString text = combo->currentText();
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(items);
    combo->setMaxVisibleItems(std::min<int>(ZEVODeviceRateLists::kVisibleComboItems, std::max(1, int(items.size()))));
    combo->setEditText(text);
    combo->blockSignals(false);
}

} // namespace

// The upper limit is applied first and the top minimum last, so the table wins when both do not
// fit. With a height of 640 the limit is 640 - 262 = 378: 500 becomes 378 and 50 becomes 78. With
// a height of 300 the limit of 38 is itself raised to 78.
int ZEVODeviceSetupWindow::constrainSplitPosition(int proposed, int splitHeight)
{
    return std::max(std::min(proposed, splitHeight - kSplitBottomMinimum), kSplitTopMinimum);
}

ZEVODeviceSetupWindow::ZEVODeviceSetupWindow(ZEVODeviceSetupWindowController& controller)
    : QWidget(nullptr, Qt::Window),
      controller_(controller),
      tableModel_(std::make_unique<ZEVODeviceTableModel>(controller)),
      channelDataSource_(ZEVODeviceChannelDataSource::withDeviceWinController(this)),
      currentIOSection_(tsl::kAudioScopeInput)
{
    setWindowTitle(tr("Audio Devices"));
    setObjectName(QStringLiteral("AudioDevices"));
    buildControls();
    connectControls();

    // The window load: the first device is the shown one.
    controller_.setView(this);
    // Runs after setView() because the controller answers a selection by refreshing its view, and
    // after buildControls() because that refresh writes to the controls.
    selectDeviceRow(0);
    try {
        // The ID is tested first, so the hardware is not asked about device 0. If the query
        // throws, the window still opens, with the rate timer stopped.
        if (controller_.shownDeviceID() != 0 && tsl::CAHALAudioDevice(controller_.shownDeviceID()).IsRunning())
            startUpdatingActualSampleRate();
        else
            stopUpdatingActualSampleRate();
    } catch (const tsl::AudioHardwareError&) {
    }
    // Wide enough for every column of the channel outline.
    resize(sizeHint().expandedTo(QSize(900, 640)));
}

// The calibration windows go first, while the controller and this window are still whole: the
// device calibration's destructor asks the controller whether its device is still there. Stopping
// the rate update may write to its field once more, which works here because Qt deletes the child
// widgets after this body.
ZEVODeviceSetupWindow::~ZEVODeviceSetupWindow()
{
    channelCalibration_.reset();
    deviceCalibration_.reset();
    stopUpdatingActualSampleRate();
    // Unregisters this window so that the controller keeps no pointer to it; another view
    // registered in the meantime is left in place.
    if (controller_.view() == this)
        controller_.setView(nullptr);
}

// Builds the widget tree and leaves the signals to connectControls(). Widgets made without a
// parent get one when their layout or splitter takes them in.
void ZEVODeviceSetupWindow::buildControls()
{
    deviceTable_ = new QTableView;
    deviceTable_->setObjectName(QStringLiteral("DeviceTable"));
    deviceTable_->setModel(tableModel_.get());
    deviceTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    deviceTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    deviceTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    deviceTable_->verticalHeader()->hide();
    deviceTable_->setMinimumHeight(kSplitTopMinimum);

    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("DeviceInfoBox"));
    auto* boxLayout = new QVBoxLayout(box);
    infoTitle_ = new QLabel;
    infoTitle_->setObjectName(QStringLiteral("DeviceInfoTitle"));
    QFont bold = infoTitle_->font();
    bold.setBold(true);
    infoTitle_->setFont(bold);
    boxLayout->addWidget(infoTitle_);

    auto* clock = new QFormLayout;
    rateRangesPopUp_ = new QComboBox;
    rateRangesPopUp_->setObjectName(QStringLiteral("RateRanges"));
    nominalRateComboBox_ = new QComboBox;
    nominalRateComboBox_->setObjectName(QStringLiteral("NominalRate"));
    nominalRateComboBox_->setEditable(true);
    // Typed text is not added to the list, so the list holds just what was read from the device.
    nominalRateComboBox_->setInsertPolicy(QComboBox::NoInsert);
    actualRateField_ = new QLineEdit;
    actualRateField_->setObjectName(QStringLiteral("ActualRate"));
    actualRateField_->setReadOnly(true);
    bufferSizeComboBox_ = new QComboBox;
    bufferSizeComboBox_->setObjectName(QStringLiteral("BufferSize"));
    bufferSizeComboBox_->setEditable(true);
    bufferSizeComboBox_->setInsertPolicy(QComboBox::NoInsert);
    bufferSizeRangeField_ = new QLabel;
    bufferSizeRangeField_->setObjectName(QStringLiteral("BufferSizeRange"));
    auto* bufferRow = new QHBoxLayout;
    bufferRow->addWidget(bufferSizeComboBox_, 1);
    bufferRow->addWidget(bufferSizeRangeField_);
    inputSourcePopUp_ = new QComboBox;
    inputSourcePopUp_->setObjectName(QStringLiteral("InputSource"));
    outputSourcePopUp_ = new QComboBox;
    outputSourcePopUp_->setObjectName(QStringLiteral("OutputSource"));
    streamFormatPopUp_ = new QComboBox;
    streamFormatPopUp_->setObjectName(QStringLiteral("StreamFormat"));
    clock->addRow(tr("Rate Range:"), rateRangesPopUp_);
    clock->addRow(tr("Sample Rate (Hz):"), nominalRateComboBox_);
    clock->addRow(tr("Actual Rate (Hz):"), actualRateField_);
    clock->addRow(tr("Buffer Size (frames):"), bufferRow);
    clock->addRow(tr("Input Source:"), inputSourcePopUp_);
    clock->addRow(tr("Output Source:"), outputSourcePopUp_);
    clock->addRow(tr("Stream Format:"), streamFormatPopUp_);

    auto* units = new QFormLayout;
    unitsPopUp_ = new QComboBox;
    unitsPopUp_->setObjectName(QStringLiteral("DeviceUnits"));
    // The positions matter: 0 and 1 are passed on as unit indexes by chooseDeviceUnits() and
    // matched again by updateDeviceUnitsUI().
    unitsPopUp_->addItems({QStringLiteral("FS"), QStringLiteral("V")});
    calibrateButton_ = new QPushButton(tr("Calibrate Device…"));
    calibrateButton_->setObjectName(QStringLiteral("CalibrateDevice"));
    auto* unitsRow = new QHBoxLayout;
    unitsRow->addWidget(unitsPopUp_);
    unitsRow->addWidget(calibrateButton_);
    unitsRow->addStretch();
    units->addRow(tr("Device Units:"), unitsRow);
    gainSlider_ = new QSlider(Qt::Horizontal);
    gainSlider_->setObjectName(QStringLiteral("ChannelGain"));
    // The slider stands for a volume from 0 to 1 in steps of 0.001. The code divides by maximum(),
    // so the range can change here alone.
    gainSlider_->setRange(0, 1000);
    gainSlider_->setMinimumWidth(160);
    units->addRow(tr("Channel Volume:"), gainSlider_);

    auto* settings = new QHBoxLayout;
    settings->addLayout(clock, 3);
    settings->addSpacing(16);
    settings->addLayout(units, 2);
    boxLayout->addLayout(settings);

    channelOutline_ = new QTreeView;
    channelOutline_->setObjectName(QStringLiteral("ChannelOutline"));
    // The columns have to be set before columnOf() is asked for the button columns below.
    channelDataSource_->setColumns({"Channel", "Label", "Units", "Sensitivity", "Calibrate", "Edit", "DeleteChannel",
                                    "Invert Polarity", "Volume", "VolumeText"});
    channelOutline_->setModel(channelDataSource_.get());
    for (const auto& [column, title] : {std::pair {"Calibrate", tr("Calibrate…")}, std::pair {"Edit", tr("Edit…")},
                                        std::pair {"DeleteChannel", tr("Delete")}}) {
        auto* cell = new ZEVOButtonCell(title, ZEVOCellVisibleRole, channelOutline_);
        cell->setObjectName(QString::fromLatin1(column) + QStringLiteral("Cell"));
        // A view does not take ownership of its delegates, so each cell has the outline as its
        // parent. outlineButtons_ keeps them for connectControls().
        channelOutline_->setItemDelegateForColumn(channelDataSource_->columnOf(column), cell);
        outlineButtons_.push_back(cell);
    }
    channelOutline_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    channelOutline_->setMinimumHeight(120);
    boxLayout->addWidget(channelOutline_, 1);

    auto* buttons = new QHBoxLayout;
    startButton_ = new QPushButton(QString::fromStdString(ZEVODeviceSetupWindowController::kStartDeviceIOTitle));
    startButton_->setObjectName(QStringLiteral("StartDeviceIO"));
    // Being checkable, the button sends its new state with clicked, and startButtonToggled() takes
    // that as start or stop.
    startButton_->setCheckable(true);
    addChannelButton_ = new QPushButton(tr("Add Computed Channel"));
    addChannelButton_->setObjectName(QStringLiteral("AddCustomChannel"));
    restoreCalButton_ = new QPushButton(tr("Restore Factory Calibration"));
    restoreCalButton_->setObjectName(QStringLiteral("RestoreCalibration"));
    saveDefaultsButton_ = new QPushButton(tr("Save as Device Default"));
    saveDefaultsButton_->setObjectName(QStringLiteral("SaveDefaults"));
    buttons->addWidget(startButton_);
    buttons->addWidget(addChannelButton_);
    buttons->addWidget(restoreCalButton_);
    buttons->addStretch();
    buttons->addWidget(saveDefaultsButton_);
    boxLayout->addLayout(buttons);
    box->setMinimumHeight(kSplitBottomMinimum);

    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setObjectName(QStringLiteral("DeviceSplit"));
    // Keeps a pane from being dragged to nothing; the splitterMoved handler enforces the minimum
    // heights.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(deviceTable_);
    splitter_->addWidget(box);
    // Extra height goes to the settings box, not to the table.
    splitter_->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_);

    // Created stopped: startUpdatingActualSampleRate() starts it. The I/O state timer, in
    // contrast, runs from here on, and its handler skips the work while the window is hidden.
    actualRateTimer_ = new QTimer(this);
    actualRateTimer_->setInterval(kActualRateIntervalMs);
    // Scripts and tools start and stop devices without telling this window.
    ioStateTimer_ = new QTimer(this);
    ioStateTimer_->setInterval(kActualRateIntervalMs);
    ioStateTimer_->start();
}

// Needs the models to be set already, because setModel() gives a view its selection model and a
// connection to an earlier one would be lost.
void ZEVODeviceSetupWindow::connectControls()
{
    connect(deviceTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionHandler(); });
    connect(tableModel_.get(), &ZEVODeviceTableModel::runningChanged, this, [this] { updateDeviceIOButtonState(); });
    // activated and textActivated fire for choices by the user, so refilling these lists does not
    // send their values back to the device.
    connect(rateRangesPopUp_, qOverload<int>(&QComboBox::activated), this, &ZEVODeviceSetupWindow::chooseRateRange);
    connect(nominalRateComboBox_, &QComboBox::textActivated, this, &ZEVODeviceSetupWindow::enterNominalRate);
    connect(bufferSizeComboBox_, &QComboBox::textActivated, this, &ZEVODeviceSetupWindow::enterBufferSize);
    connect(inputSourcePopUp_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { chooseDataSource(true, i); });
    connect(outputSourcePopUp_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { chooseDataSource(false, i); });
    connect(streamFormatPopUp_, qOverload<int>(&QComboBox::activated), this,
            &ZEVODeviceSetupWindow::chooseStreamFormat);
    connect(unitsPopUp_, qOverload<int>(&QComboBox::activated), this, &ZEVODeviceSetupWindow::chooseDeviceUnits);
    connect(calibrateButton_, &QPushButton::clicked, this, [this] { calibrateDeviceSensitivity(calibrateButton_); });
    // clicked and not toggled: updateDeviceIOButtonState() calls setChecked() to show the state,
    // and with toggled that would start or stop the device.
    connect(startButton_, &QPushButton::clicked, this, &ZEVODeviceSetupWindow::startButtonToggled);
    connect(addChannelButton_, &QPushButton::clicked, this, &ZEVODeviceSetupWindow::addCustomChannel);
    connect(restoreCalButton_, &QPushButton::clicked, this, &ZEVODeviceSetupWindow::restoreFactoryCalibration);
    connect(saveDefaultsButton_, &QPushButton::clicked, this, &ZEVODeviceSetupWindow::saveDeviceDefaults);
    // Every step of a drag sets the volume; showing a channel's volume sets
    // the slider with its signals blocked.
    connect(gainSlider_, &QSlider::valueChanged, this, &ZEVODeviceSetupWindow::setGainOfSelectedChannel);
    connect(channelOutline_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showSelectedChannelVolume(true); });
    connect(channelDataSource_.get(), &QAbstractItemModel::modelReset, this,
            [this] { showSelectedChannelVolume(true); });
    // Passing false marks this as a change of data and not of selection, so a drag of the slider
    // is not disturbed by it.
    connect(channelDataSource_.get(), &QAbstractItemModel::dataChanged, this,
            [this] { showSelectedChannelVolume(false); });
    // The outline's buttons act once the view has finished with the click:
    // a deleted channel's row goes with it.
    for (ZEVOButtonCell* cell : outlineButtons_)
        connect(
            cell, &ZEVOButtonCell::clicked, this,
            [this](const QModelIndex& index) {
                // Writing to a button's column is how the click reaches the data source. The
                // queued connection has copied the index, so its validity is tested when the call
                // runs.
                if (index.isValid())
                    channelDataSource_->setData(index, true, Qt::EditRole);
            },
            Qt::QueuedConnection);
    connect(actualRateTimer_, &QTimer::timeout, this, &ZEVODeviceSetupWindow::updateActualSampleRateItems);
    connect(ioStateTimer_, &QTimer::timeout, this, [this] {
        // A hidden window needs no current button, so the hardware is not queried for it twice a
        // second.
        if (isVisible())
            updateDeviceIOButtonState();
    });
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int position, int) {
        const int limited = constrainSplitPosition(position, splitter_->height());
        // Sizes are set again just when the drag went past a limit. The remainder is held at 0 or
        // above for a splitter lower than the top minimum: a height of 60 gives 78 and 0.
        if (limited != position)
            splitter_->setSizes({limited, std::max(0, splitter_->height() - limited)});
    });
}

// Selection --------------------------------------------------------------------

void ZEVODeviceSetupWindow::selectDeviceRow(int row)
{
    // A row outside the table is not an error: the handler then works with the selection as it is,
    // which also covers the empty table at start.
    if (row < 0 || row >= tableModel_->rowCount()) {
        selectionHandler();
        return;
    }
    const QModelIndex index = tableModel_->index(row, 0);
    // Selecting a selected row sends no selectionChanged, so the handler is called directly to get
    // a refresh all the same. Otherwise the signal calls it.
    if (deviceTable_->selectionModel()->isRowSelected(row, {}))
        selectionHandler();
    else
        deviceTable_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Carries the table's selection to the controller. It is the counterpart of reloadDeviceTable(),
// which carries the controller's row back with signals blocked.
void ZEVODeviceSetupWindow::selectionHandler()
{
    const QModelIndexList rows = deviceTable_->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    // An empty selection while devices exist says nothing about which one to show, so the
    // controller keeps its choice. With no devices at all it is still told row 0, so that it can
    // refresh the window.
    if (row < 0 && controller_.numAudioDevices() > 0)
        return;
    // The controller makes it the shown device and refreshes this window.
    controller_.selectRow(row < 0 ? 0 : row);
}

// Can have a side effect: when devices exist but none is selected, it selects the first, and that
// may refresh the window. updateDeviceInfo() copes with such a nested request. The result is
// nullptr when no row is selected afterwards.
ZEVODeviceChannelSetup* ZEVODeviceSetupWindow::selectedDevice()
{
    // The controller keeps the selection; the table only shows it.
    if (controller_.selectedRow() < 0 && controller_.numAudioDevices() > 0)
        selectDeviceRow(0);
    const std::int32_t row = controller_.selectedRow();
    return row < 0 ? nullptr : controller_.getDeviceAtIndex(static_cast<std::uint32_t>(row));
}

// A model reset collapses the tree, so this has to follow a reload of the channel data. Masters
// that are not in the model or have no channels below them are skipped.
void ZEVODeviceSetupWindow::expandMasterItems()
{
    for (ZEVODeviceChannel* master : {mMasterOutputChannel(), mMasterInputChannel()}) {
        const QModelIndex index = channelDataSource_->indexForItem(master);
        if (index.isValid() && channelDataSource_->rowCount(index) > 0)
            channelOutline_->expand(index);
    }
}

// The window refresh -----------------------------------------------------------

void ZEVODeviceSetupWindow::updateDeviceInfo()
{
    // A refresh asked for during one (the selection moved meanwhile) runs
    // after it, so the window ends showing the shown device.
    if (refreshing_) {
        // Leaves a mark for the outer call and returns, so refreshes do not run inside one
        // another.
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    // At most three passes. A request made during the third is dropped, which ends the loop even
    // if each refresh asks for another.
    for (int pass = 0; pass < 3; ++pass) {
        // Cleared before the pass so that a request made during it is noticed afterwards.
        refreshAgain_ = false;
        refreshDeviceInfo();
        if (!refreshAgain_)
            break;
    }
    refreshing_ = false;
}

// Has three cases: a live device gets a full refresh, a dead one gets its controls disabled by the
// update methods, and with no device just the title and two buttons change.
void ZEVODeviceSetupWindow::refreshDeviceInfo()
{
    const tsl::AudioObjectID id = controller_.shownDeviceID();
    QString name;
    try {
        if (id != 0)
            name = QString::fromStdString(tsl::CAHALAudioDevice(id).CopyName());
    } catch (const tsl::AudioHardwareError&) {
        // The hardware could not give the name, so the one kept in the setup object is shown.
        if (ZEVODeviceChannelSetup* device = controller_.shownDevice())
            name = QString::fromStdString(device->deviceName());
    }
    infoTitle_->setText(name.isEmpty() ? tr("No Device") : name + QStringLiteral(" Setup"));
    addChannelButton_->setEnabled(id != 0);
    // Hidden first and shown again below for a device that supports it, so it does not linger from
    // the previous device or after a failed query.
    restoreCalButton_->hide();

    if (!controller_.mDeviceIsDead() && id != 0) {
        try {
            const tsl::CAHALAudioDevice device(id);
            std::uint32_t minimum = 0, maximum = 0;
            device.GetIOBufferSizeRange(minimum, maximum);
            // The title starts at 64 frames or more: a range of 14 to 4096 is shown from 64, while
            // one starting at 128 keeps its 128.
            bufferSizeRangeField_->setText(
                QString::fromStdString(ZEVODeviceRateLists::bufferSizeRangeTitle(std::max(minimum, 64u), maximum)));
            // Inputs decide when a device has both directions. currentIOSection_ then selects the
            // stream whose formats are listed.
            if (device.GetTotalNumberChannels(true) != 0) {
                currentIOSection_ = tsl::kAudioScopeInput;
            } else {
                if (device.GetTotalNumberChannels(false) != 0)
                    currentIOSection_ = tsl::kAudioScopeOutput;
                // A device without inputs cannot get computed channels, so the button enabled
                // above is switched off again.
                addChannelButton_->setEnabled(false);
            }
            updateSampleRateRangesPopUp();
            updateNominalSampleRateComboBox();
            updateActualSampleRateItems();
            updateIOBufferSizeControl();
            updatePhysicalFormatList(currentIOSection_);
            updateCurrentSourcePopUp(true);
            updateCurrentSourcePopUp(false);
            updateDeviceIOButtonState();
            updateDeviceUnitsUI();
            // Follows the other updates so that the table and its selected row match the device
            // now shown.
            reloadDeviceTable();
            if (ZEVODeviceChannelSetup* shown = controller_.shownDevice())
                restoreCalButton_->setVisible(shown->supportsFactoryCalibration());
        } catch (const tsl::AudioHardwareError&) {
            // The controls refreshed so far keep their new state.
        }
        // Outside the try block, so a visible calibration window moves to the shown device even
        // when part of the refresh failed.
        followWithCalibrationWindow();
    } else if (controller_.mDeviceIsDead()) {
        addChannelButton_->setEnabled(false);
        // These methods test for a dead device themselves and disable their control, leaving its
        // old content readable.
        updateSampleRateRangesPopUp();
        updateNominalSampleRateComboBox();
        updateIOBufferSizeControl();
        updateCurrentStreamFormatUI();
        updateCurrentSourcePopUp(true);
        updateCurrentSourcePopUp(false);
    }
}

void ZEVODeviceSetupWindow::updateSampleRateRangesPopUp()
{
    if (controller_.mDeviceIsDead()) {
        rateRangesPopUp_->setEnabled(false);
        return;
    }
    const tsl::AudioObjectID id = controller_.shownDeviceID();
    // Filling the list changes its current index, so signals stay blocked until the work is done.
    // Each return after this point has to unblock them.
    rateRangesPopUp_->blockSignals(true);
    rateRangesPopUp_->clear();
    if (id == 0) {
        rateRangesPopUp_->setEnabled(false);
        rateRangesPopUp_->blockSignals(false);
        return;
    }
    try {
        const tsl::CAHALAudioDevice device(id);
        const double rate = device.GetNominalSampleRate();
        const std::vector<tsl::AudioValueRange> ranges = device.GetAvailableNominalSampleRateRanges();
        for (const tsl::AudioValueRange& range : ranges)
            rateRangesPopUp_->addItem(QString::fromStdString(ZEVODeviceRateLists::rateRangeTitle(range)));
        const int holding = ZEVODeviceRateLists::rangeIndexHoldingRate(ranges, rate);
        // If no range holds the current rate, the last chosen index stays in use.
        if (holding >= 0)
            currentRateRangeIndex_ = holding;
        // The remembered index may come from a device with more ranges: 3 with two ranges becomes
        // 1. With no ranges the result is -1, which selects nothing.
        rateRangesPopUp_->setCurrentIndex(std::min(currentRateRangeIndex_, int(ranges.size()) - 1));
        // A choice only helps when there is one to make.
        rateRangesPopUp_->setEnabled(ranges.size() > 1);
    } catch (const tsl::AudioHardwareError&) {
    }
    rateRangesPopUp_->blockSignals(false);
}

void ZEVODeviceSetupWindow::updateNominalSampleRateComboBox()
{
    if (controller_.mDeviceIsDead()) {
        nominalRateComboBox_->setEnabled(false);
        return;
    }
    const tsl::AudioObjectID id = controller_.shownDeviceID();
    double rate = 0;
    // A single 0 is the list for no device. After a failed query the list is empty instead, and
    // the text below shows the rate read so far, which is 0.
    std::vector<double> list {0};
    if (id != 0) {
        try {
            const tsl::CAHALAudioDevice device(id);
            list = ZEVODeviceRateLists::nominalRateList(device.GetAvailableNominalSampleRateRanges());
            rate = device.GetNominalSampleRate();
        } catch (const tsl::AudioHardwareError&) {
            list.clear();
        }
    }
    QStringList items;
    for (double r : list)
        items << rateText(r);
    fillCombo(nominalRateComboBox_, items);
    nominalRateComboBox_->setEnabled(true);
    // Has to follow fillCombo(), which puts the old text back; the rate read from the device
    // replaces it.
    nominalRateComboBox_->setEditText(rateText(rate));
}

// Called by the timer and by the full refresh. A failed reading leaves the last rate on display,
// so the field does not flicker when a query fails now and then.
void ZEVODeviceSetupWindow::updateActualSampleRateItems()
{
    if (controller_.mDeviceIsDead())
        return;
    const tsl::AudioObjectID id = controller_.shownDeviceID();
    if (id == 0) {
        actualRateField_->clear();
        return;
    }
    try {
        actualRateField_->setText(QString::number(tsl::CAHALAudioDevice(id).GetActualSampleRate(), 'f', 2));
    } catch (const tsl::AudioHardwareError&) {
    }
}

// Works as updateNominalSampleRateComboBox() does: 0 stands for no device, a failure empties the
// list, and the size in use is written last over the text that fillCombo() kept.
void ZEVODeviceSetupWindow::updateIOBufferSizeControl()
{
    if (controller_.mDeviceIsDead()) {
        bufferSizeComboBox_->setEnabled(false);
        return;
    }
    const tsl::AudioObjectID id = controller_.shownDeviceID();
    std::uint32_t frames = 0;
    std::vector<std::uint32_t> list {0};
    if (id != 0) {
        try {
            const tsl::CAHALAudioDevice device(id);
            std::uint32_t minimum = 0, maximum = 0;
            device.GetIOBufferSizeRange(minimum, maximum);
            // Takes the device's own minimum, not the one raised to 64 for the title.
            list = ZEVODeviceRateLists::bufferSizeList(minimum, maximum);
            frames = device.GetIOBufferSize();
        } catch (const tsl::AudioHardwareError&) {
            list.clear();
        }
    }
    QStringList items;
    for (std::uint32_t size : list)
        items << QString::number(size);
    fillCombo(bufferSizeComboBox_, items);
    bufferSizeComboBox_->setEnabled(true);
    bufferSizeComboBox_->setEditText(QString::number(frames));
}

void ZEVODeviceSetupWindow::updatePhysicalFormatList(std::uint32_t direction)
{
    // The device's format list must be renewed before the pop-up is rebuilt from it. The pop-up is
    // updated in either case, so without a device it ends up empty and disabled.
    if (ZEVODeviceChannelSetup* device = controller_.shownDevice())
        device->UpdatePhysicalFormatList(direction);
    updateCurrentStreamFormatUI();
}

void ZEVODeviceSetupWindow::updateCurrentStreamFormatUI()
{
    if (controller_.mDeviceIsDead()) {
        streamFormatPopUp_->setEnabled(false);
        return;
    }
    // Uses the direction that refreshDeviceInfo() settled on, so an output device lists the
    // formats of its output stream.
    const tsl::AudioObjectID stream = currentIOSection_ == tsl::kAudioScopeInput ? controller_.currentInputStream()
                                                                                 : controller_.currentOutputStream();
    ZEVODeviceChannelSetup* device = controller_.shownDevice();
    streamFormatPopUp_->blockSignals(true);
    streamFormatPopUp_->clear();
    if (stream == 0 || !device) {
        streamFormatPopUp_->setEnabled(false);
        streamFormatPopUp_->blockSignals(false);
        return;
    }
    // The items keep the order of physicalFormats(), because chooseStreamFormat() uses the item's
    // position as an index into that list.
    for (const tsl::CAStreamBasicDescription& format : device->physicalFormats())
        streamFormatPopUp_->addItem(
            QString::fromStdString(tsl::CAStreamBasicDescription::GetSimpleName(format, false)));
    try {
        const std::string current = tsl::CAStreamBasicDescription::GetSimpleName(
            tsl::CAHALAudioStream(stream).GetCurrentPhysicalFormat(), false);
        // Formats are matched by their simple name. If two share a name the first is selected, and
        // a name that is not listed gives -1 and a blank pop-up.
        streamFormatPopUp_->setCurrentIndex(streamFormatPopUp_->findText(QString::fromStdString(current)));
    } catch (const tsl::AudioHardwareError&) {
        streamFormatPopUp_->setCurrentIndex(-1);
    }
    streamFormatPopUp_->setEnabled(true);
    streamFormatPopUp_->blockSignals(false);
}

void ZEVODeviceSetupWindow::updateCurrentSourcePopUp(bool input)
{
    QComboBox* popUp = input ? inputSourcePopUp_ : outputSourcePopUp_;
    if (controller_.mDeviceIsDead()) {
        popUp->setEnabled(false);
        return;
    }
    const std::uint32_t scope = input ? tsl::kAudioScopeInput : tsl::kAudioScopeOutput;
    const tsl::AudioObjectID id = controller_.shownDeviceID();
    popUp->blockSignals(true);
    try {
        const tsl::CAHALAudioDevice device(id);
        // The ID is tested before the query, so device 0 is not asked about its sources.
        if (id == 0 || !device.HasDataSourceControl(scope, 0)) {
            popUp->clear();
            popUp->setEnabled(false);
        } else {
            // Read before the list is cleared, so a failure at this point leaves the old items in
            // place.
            const std::vector<std::uint32_t> sources = device.GetAvailableDataSources(scope, 0);
            popUp->clear();
            // Each item carries its source ID as data, so the current source is found by ID and
            // not by name. An ID that is not listed gives -1 and no selection.
            for (std::uint32_t source : sources)
                popUp->addItem(QString::fromStdString(device.CopyDataSourceNameForID(scope, 0, source)), source);
            popUp->setCurrentIndex(popUp->findData(device.GetCurrentDataSourceID(scope, 0)));
            // A source that can be read but not set is still shown, in a disabled pop-up.
            popUp->setEnabled(device.DataSourceControlIsSettable(scope, 0));
        }
    } catch (const tsl::AudioHardwareError&) {
    }
    popUp->blockSignals(false);
}

// Rereads the hardware, so the button follows starts and stops made elsewhere. setChecked() sends
// no clicked, and the device is therefore not touched.
void ZEVODeviceSetupWindow::updateDeviceIOButtonState()
{
    bool running = false;
    try {
        if (controller_.shownDeviceID() != 0)
            running = tsl::CAHALAudioDevice(controller_.shownDeviceID()).IsRunning();
    } catch (const tsl::AudioHardwareError&) {
        // The state is unknown, so the button keeps the one it shows.
        return;
    }
    startButton_->setChecked(running);
    setStartButtonTitle(running ? ZEVODeviceSetupWindowController::kStopDeviceIOTitle
                                : ZEVODeviceSetupWindowController::kStartDeviceIOTitle);
}

void ZEVODeviceSetupWindow::setStartButtonTitle(const std::string& title)
{
    startButton_->setText(QString::fromStdString(title));
}

// Units can be chosen for a device with voltage inputs; others are held at FS. The calibrate
// button is hidden first and comes back just for volts, so the early return needs no further
// clean-up.
void ZEVODeviceSetupWindow::updateDeviceUnitsUI()
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    const bool voltage = device && device->deviceInputTransducerType() == "Voltage";
    unitsPopUp_->setEnabled(voltage);
    calibrateButton_->hide();
    if (!voltage) {
        unitsPopUp_->setCurrentIndex(0);
        calibrateButton_->setEnabled(false);
        return;
    }
    const std::uint32_t index = device->defaultUnitsPopupIndex();
    // The pop-up has two items. A larger unit index has no item here and is shown as no selection.
    unitsPopUp_->setCurrentIndex(index <= 1 ? int(index) : -1);
    calibrateButton_->setEnabled(index == ZEVODeviceChannelSetup::kUnitsVolts);
    calibrateButton_->setVisible(index == ZEVODeviceChannelSetup::kUnitsVolts);
}

// Actions ----------------------------------------------------------------------

void ZEVODeviceSetupWindow::chooseRateRange(int index)
{
    const tsl::AudioObjectID id = controller_.shownDeviceID();
    if (id != 0 && index >= 0) {
        try {
            const tsl::CAHALAudioDevice device(id);
            const tsl::AudioValueRange range = device.GetAvailableNominalSampleRateRangeByIndex(std::uint32_t(index));
            // An empty result means that there is no rate to set, and the device then keeps its
            // own.
            if (const std::optional<double> rate =
                    ZEVODeviceRateLists::rateForChosenRange(range, device.GetNominalSampleRate()))
                device.SetNominalSampleRate(*rate);
            // Remembered after the device has accepted the change; if a call above throws, the
            // earlier index stays.
            currentRateRangeIndex_ = index;
        } catch (const tsl::AudioHardwareError&) {
        }
    }
    // Read back after a delay and not at once. With this as context, Qt does not run the call if
    // the window is destroyed first.
    QTimer::singleShot(kRangeRefreshDelayMs, this, &ZEVODeviceSetupWindow::updateNominalSampleRateComboBox);
    markProjectChanged();
}

// Text that is not a number changes nothing on the device, and the delayed refresh writes the
// current rate over it.
void ZEVODeviceSetupWindow::enterNominalRate(const QString& text)
{
    bool ok = false;
    const double rate = text.toDouble(&ok);
    if (ok && controller_.shownDeviceID() != 0) {
        try {
            tsl::CAHALAudioDevice(controller_.shownDeviceID()).SetNominalSampleRate(rate);
        } catch (const tsl::AudioHardwareError&) {
            // The refresh shows the rate the device kept.
        }
    }
    QTimer::singleShot(kRateRefreshDelayMs, this, &ZEVODeviceSetupWindow::updateNominalSampleRateComboBox);
    markProjectChanged();
}

// The control is reread straight after the change, so if the device did not take the requested
// size, the one in use appears.
void ZEVODeviceSetupWindow::enterBufferSize(const QString& text)
{
    if (ZEVODeviceChannelSetup* device = selectedDevice())
        device->setDeviceIOBufferSize(ZEVODeviceRateLists::parseBufferSize(text.toStdString()));
    updateIOBufferSizeControl();
    markProjectChanged();
}

void ZEVODeviceSetupWindow::chooseDataSource(bool input, int position)
{
    if (ZEVODeviceChannelSetup* device = selectedDevice()) {
        // Passes the position in the pop-up and not the source ID stored with the item.
        if (input)
            device->setDeviceInputSourceSelection(position);
        else
            device->setDeviceOutputSourceSelection(position);
    }
    markProjectChanged();
}

// Sets the format on the stream and then records the choice in the device setup. The order
// matters: if the stream refuses by throwing, the record is skipped and the pop-up goes back to
// the format in use.
void ZEVODeviceSetupWindow::chooseStreamFormat(int index)
{
    ZEVODeviceChannelSetup* shown = controller_.shownDevice();
    if (!shown)
        return;
    markProjectChanged();
    const tsl::AudioObjectID stream =
        shown->numDeviceInputChannels() != 0 ? controller_.currentInputStream() : controller_.currentOutputStream();
    const auto& formats = shown->physicalFormats();
    try {
        // Position -1 stands for no selection, and stream 0 for no stream; the hardware is left
        // alone for both.
        if (index != -1 && index < int(formats.size()) && stream != 0)
            tsl::CAHALAudioStream(stream).SetCurrentPhysicalFormat(formats[std::size_t(index)]);
        if (ZEVODeviceChannelSetup* device = selectedDevice())
            device->setDeviceIOStreamFormatSelection(index);
    } catch (const tsl::AudioHardwareError&) {
        updateCurrentStreamFormatUI();
    }
}

// Applies the unit, then updates all that shows it: the channel rows, a visible calibration window
// and the modules. The calibrate button is available for volts, as in updateDeviceUnitsUI().
void ZEVODeviceSetupWindow::chooseDeviceUnits(int item)
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    if (device && (item == 0 || item == 1)) {
        device->setUnitsByIndex(std::uint32_t(item), item == 1 ? "V" : "FS");
        calibrateButton_->setEnabled(item == 1);
        calibrateButton_->setVisible(item == 1);
    }
    channelDataSource_->reloadData();
    // Reloading has collapsed the tree, so the masters are opened again.
    expandMasterItems();
    followWithCalibrationWindow();
    notifyModulesOfDeviceParametersChange();
    markProjectChanged();
}

// The argument is the button's state after the click, that is, what the user asked for and not yet
// what the device does.
void ZEVODeviceSetupWindow::startButtonToggled(bool on)
{
    if (ZEVODeviceChannelSetup* device = selectedDevice()) {
        if (on)
            device->StartIO();
        else
            device->StopIO();
    }
    // The button shows what the device did: a start that failed leaves it off.
    updateDeviceIOButtonState();
    // The table shows the running state too and is reloaded with it.
    reloadDeviceTable();
    markProjectChanged();
}

// The modules learn of the new channel before the outline is rebuilt.
void ZEVODeviceSetupWindow::addCustomChannel()
{
    if (ZEVODeviceChannelSetup* device = selectedDevice())
        device->addCustomDeviceChannel();
    notifyModulesOfDeviceParametersChange();
    reloadAllChannelData();
}

// After the removal the pointer must not be used, since the channel may be gone. The reload also
// closes the editor window if it was showing this channel.
void ZEVODeviceSetupWindow::removeInputChannel(ZEVODeviceChannel* channel)
{
    if (ZEVODeviceChannelSetup* device = selectedDevice())
        device->removeCustomDeviceChannel(channel);
    notifyModulesOfDeviceParametersChange();
    reloadAllChannelData();
}

// Does nothing unless there is a device, a calibration service and support for it in the device.
// The same support test decides whether the button is visible.
void ZEVODeviceSetupWindow::restoreFactoryCalibration()
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    ZEVODeviceFactoryCalibration* calibration = ZEVODeviceFactoryCalibration::shared();
    if (device && calibration && device->supportsFactoryCalibration())
        calibration->restoreFactoryCalibration(*device);
}

void ZEVODeviceSetupWindow::saveDeviceDefaults()
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    // A successful save is silent; what follows is the warning for one that failed.
    if (!device || device->saveDefaultConfiguration())
        return;
    ZEVOWindowAlert alert;
    alert.style = ZEVOWindowAlert::Style::Warning;
    alert.title = tsl::uiString("DeviceUserPrefsNotSaved");
    alert.message = alert.title;
    alert.buttons = {tsl::uiString("Okay")};
    alert.window = this;
    ZEVOWindowAlertPresenter::shared().runAlert(alert);
}

// Prefers the selected row and falls back on the current index, which can exist without a
// selection. Callers have to test the result for nullptr.
ZEVODeviceChannel* ZEVODeviceSetupWindow::selectedOutlineChannel() const
{
    const QModelIndexList rows = channelOutline_->selectionModel()->selectedRows();
    return channelDataSource_->itemForIndex(rows.isEmpty() ? channelOutline_->currentIndex() : rows.first());
}

// Brings the slider in line with the selected channel. Pass true for a change of selection or a
// reset, which must win even during a drag, and false for a mere change of data.
void ZEVODeviceSetupWindow::showSelectedChannelVolume(bool selectionChanged)
{
    // A drag in progress is not taken back by the notices of its own steps.
    if (!selectionChanged && gainSlider_->isSliderDown())
        return;
    ZEVODeviceChannel* channel = selectedOutlineChannel();
    const bool settable = channel && channel->isVolumeEditable();
    gainSlider_->setEnabled(settable);
    // Without the blocker setValue() would call setGainOfSelectedChannel() and write the rounded
    // value back to the channel.
    const QSignalBlocker block(gainSlider_);
    // Without a control of its own a channel plays at full level: 0 dB.
    const float volume = settable ? std::clamp(channel->channelVolume(), 0.0f, 1.0f) : 1.0f;
    // A volume of 0.5 puts the slider at 500; a channel without an editable volume shows 1000 on a
    // disabled slider.
    gainSlider_->setValue(int(std::lround(volume * float(gainSlider_->maximum()))));
}

// The reverse of the mapping in showSelectedChannelVolume(): a slider value of 250 becomes a
// volume of 0.25.
void ZEVODeviceSetupWindow::setGainOfSelectedChannel(int sliderValue)
{
    ZEVODeviceChannel* channel = selectedOutlineChannel();
    if (!channel || !channel->isVolumeEditable())
        return;
    // Raised before the volume is written, so the flag already stands if the write brings back a
    // notice of the change.
    controller_.setVolumeChangedInternally(true);
    channel->setChannelVolume(float(sliderValue) / float(gainSlider_->maximum()));
    channelDataSource_->reloadItem(channel);
    markProjectChanged();
}

// Made on first use and kept, so the tone settings of its tap last from one showing to the next.
// It has no Qt parent: the unique_ptr is its sole owner.
ZEVODeviceCalibrationWindowController& ZEVODeviceSetupWindow::deviceCalibrationWindow()
{
    if (!deviceCalibration_)
        deviceCalibration_ = std::make_unique<ZEVODeviceCalibrationWindowController>(controller_);
    return *deviceCalibration_;
}

void ZEVODeviceSetupWindow::calibrateDeviceSensitivity(QObject*)
{
    if (ZEVODeviceChannelSetup* device = selectedDevice())
        deviceCalibrationWindow().showWindowWithDeviceSetup(device);
}

// Shows the window again for the selected device, which moves it to that device and its units. A
// window that is closed or was not made yet stays that way.
void ZEVODeviceSetupWindow::followWithCalibrationWindow()
{
    if (deviceCalibration_ && deviceCalibration_->isVisible())
        calibrateDeviceSensitivity(nullptr);
}

ZEVOChannelCalibrationWinController& ZEVODeviceSetupWindow::channelCalibrationWindow()
{
    if (!channelCalibration_)
        channelCalibration_ = std::make_unique<ZEVOChannelCalibrationWinController>(controller_);
    return *channelCalibration_;
}

void ZEVODeviceSetupWindow::CalibrateChannelSensitivity(ZEVODeviceChannel* channel)
{
    channelCalibrationWindow().showWindowWithChannel(channel);
}

// Tests the pointer itself and does not go through channelCalibrationWindow(), which would create
// the window.
bool ZEVODeviceSetupWindow::channelCalibrationWindowIsVisible() const
{
    return channelCalibration_ && channelCalibration_->isVisible();
}

void ZEVODeviceSetupWindow::editInputChannel(ZEVODeviceChannel* channel)
{
    // Only combined channels have settings of their own to edit.
    auto* combined = dynamic_cast<ZEVOCustomDeviceChannel*>(channel);
    if (!combined)
        return;
    if (!channelConfiguration_) {
        channelConfiguration_ = std::make_unique<ZEVOCustomChannelConfigurationController>();
        // Closing the editor brings this window back to the front. The callback is set once, as
        // the editor is kept for later channels.
        channelConfiguration_->windowWillClose = [this] {
            show();
            raise();
            activateWindow();
        };
    }
    channelConfiguration_->showWindowWithChannel(combined);
}

// View interface -----------------------------------------------------------------

void ZEVODeviceSetupWindow::reloadDeviceTable()
{
    // Comes first so that the editor lets go of a channel whose device has left.
    forgetGoneCombinedChannel();
    tableModel_->reload();
    // Reloading the model can lose the selection, so it is taken from the controller again. The
    // blocker keeps this from reaching selectionHandler(), which would start another refresh and
    // with it another reload.
    if (controller_.selectedRow() >= 0 && controller_.selectedRow() < tableModel_->rowCount()) {
        const QSignalBlocker block(deviceTable_->selectionModel());
        deviceTable_->selectRow(controller_.selectedRow());
    }
}

// Rebuilds the whole outline, both directions at once. The editor is checked first, as the reload
// may follow the removal of its channel.
void ZEVODeviceSetupWindow::reloadAllChannelData()
{
    forgetGoneCombinedChannel();
    channelDataSource_->reloadData();
    expandMasterItems();
}

// Searches the inputs of all devices, since the edited channel need not belong to the selected
// one. The pointer is compared and not dereferenced, as the channel may already be deleted.
void ZEVODeviceSetupWindow::forgetGoneCombinedChannel()
{
    if (!channelConfiguration_ || !channelConfiguration_->customChannel())
        return;
    const ZEVODeviceChannel* shown = channelConfiguration_->customChannel();
    for (std::uint32_t i = 0; i < controller_.numAudioDevices(); ++i) {
        if (const ZEVODeviceChannelSetup* device = controller_.getDeviceAtIndex(i)) {
            const std::vector<ZEVODeviceChannel*> inputs = device->inputChannels();
            if (std::find(inputs.begin(), inputs.end(), shown) != inputs.end())
                return;
        }
    }
    // Its channel was removed or left with its device: nothing to edit.
    channelConfiguration_->setCustomChannel(nullptr);
    channelConfiguration_->hide();
}

// The direction is ignored because the outline is rebuilt as a whole.
void ZEVODeviceSetupWindow::reloadChannelData(bool) { reloadAllChannelData(); }

// A running timer is left alone; starting it again would put off its next tick.
void ZEVODeviceSetupWindow::startUpdatingActualSampleRate()
{
    if (!actualRateTimer_->isActive())
        actualRateTimer_->start();
}

void ZEVODeviceSetupWindow::stopUpdatingActualSampleRate()
{
    if (actualRateTimer_->isActive()) {
        actualRateTimer_->stop();
        // One last reading, so the field shows the rate at the moment of stopping and not one up
        // to half a second old.
        updateActualSampleRateItems();
    }
}

// These forward to the controller, so the window keeps no copy of the masters or the device count
// that could go stale.
ZEVODeviceChannel* ZEVODeviceSetupWindow::mMasterInputChannel() const { return controller_.mMasterInputChannel(); }
ZEVODeviceChannel* ZEVODeviceSetupWindow::mMasterOutputChannel() const { return controller_.mMasterOutputChannel(); }
std::uint32_t ZEVODeviceSetupWindow::numAudioDevices() const { return controller_.numAudioDevices(); }
ZEVODeviceChannel* ZEVODeviceSetupWindow::getMasterChannelForDeviceAtIndex(std::uint32_t index) const
{
    return controller_.getMasterChannelForDeviceAtIndex(index);
}

void ZEVODeviceSetupWindow::notifyModulesOfDeviceParametersChange()
{
    controller_.notifyModulesOfDeviceParametersChange();
}

void ZEVODeviceSetupWindow::setVolumeChangedInternally(bool changed)
{
    controller_.setVolumeChangedInternally(changed);
}

// Without a host there is no project to save, and the call does nothing.
void ZEVODeviceSetupWindow::markProjectChanged()
{
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->setProjectNeedsSave(true);
}

// Polling the actual rate ends with the window on screen. The I/O state timer goes on, but its
// handler does nothing while the window is hidden.
void ZEVODeviceSetupWindow::closeEvent(QCloseEvent* event)
{
    stopUpdatingActualSampleRate();
    QWidget::closeEvent(event);
}
