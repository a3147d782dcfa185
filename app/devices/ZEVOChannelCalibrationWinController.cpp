/*
 * Runs the calibration of one device channel from its controls. showWindowWithChannel attaches the
 * tap to the channel and starts the display timer; from then on the tap gathers levels, the timer
 * shows them, and calibrate turns the typed reference and the measured or generated RMS into a new
 * sensitivity. The device and channel pointers are not owned and may go stale, so the actions
 * first ask channel(), which checks them against the current device list. Changes of sensitivity
 * are passed on to the set-up window, the modules and the project.
 */
#include "ZEVOChannelCalibrationWinController.h"

#include "ZEVOCalibrationLevels.h"
#include "ZEVOCalibrationRefusal.h"
#include "ZEVOCalibrationTap.h"
#include "ZEVODeviceCalibrationWindowController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOPlugInHost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

bool isPascal(const std::string& unit) { return unit == "Pa"; }

// The leading number of a text ("94.0 dB SPL rms"), without prefixes.
std::optional<double> leadingNumber(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    // strtod stops at the first character that does not fit, so "94.0 dB SPL rms" gives 94; with
    // no number at all, end stays at the start. It also reads "inf" and "nan", which
    // typedReference sorts out.
    if (end == s.c_str())
        return std::nullopt;
    return value;
}

} // namespace

ZEVOChannelCalibrationWinController::ZEVOChannelCalibrationWinController(ZEVODeviceSetupWindowController& controller,
                                                                         QWidget* parent)
    : QWidget(parent, Qt::Window),
      controller_(controller)
{
    // The tap calls this on the worker thread, where widgets must not be touched. The queued call
    // moves the work to the window's thread, and with the window as its context it is dropped if
    // the window is destroyed first.
    tap_ = std::make_unique<ZEVOCalibrationTap>([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                const float peak = tap_->takePeak();
                peakBar_->setBarData(&peak, 0, 1, 1);
                peakBar_->requestDisplay();
            },
            Qt::QueuedConnection);
    });
    formatter_.setStringBeforeSuffix(" ");
    formatter_.setPrecision(3);
    setObjectName(QStringLiteral("ChannelCalibration"));
    setWindowTitle(tr("Channel Calibration"));
    buildControls();
    displayTimer_ = new QTimer(this);
    displayTimer_->setInterval(ZEVODeviceCalibrationWindowController::kDisplayIntervalMs);
    connect(displayTimer_, &QTimer::timeout, this, &ZEVOChannelCalibrationWinController::updateLevelDisplay);
}

ZEVOChannelCalibrationWinController::~ZEVOChannelCalibrationWinController()
{
    displayTimer_->stop();
    // The channel holds a plain pointer to the tap, so the tap must be taken off before the
    // members are destroyed.
    detach();
}

void ZEVOChannelCalibrationWinController::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    box_ = new QGroupBox;
    auto* form = new QFormLayout(box_);
    channelPopUp_ = new QComboBox;
    channelPopUp_->setObjectName(QStringLiteral("Channel"));
    referenceField_ = new QLineEdit;
    referenceField_->setObjectName(QStringLiteral("Reference"));
    sensitivityField_ = new QLineEdit;
    sensitivityField_->setObjectName(QStringLiteral("Sensitivity"));
    levelField_ = new QLineEdit;
    levelField_->setObjectName(QStringLiteral("Level"));
    levelField_->setReadOnly(true);
    calibrateButton_ = new QPushButton(tr("Calibrate"));
    calibrateButton_->setObjectName(QStringLiteral("Calibrate"));
    referenceLabel_ = new QLabel;
    sensitivityLabel_ = new QLabel;
    levelLabel_ = new QLabel;
    peakLabel_ = new QLabel;
    peakBar_ = new ZEVOOpenGLBarMeterView;
    peakBar_->setObjectName(QStringLiteral("InputPeak"));
    peakBar_->setDrawVerticalBars(false);
    peakBar_->setMinimumSize(240, 28);
    form->addRow(tr("Channel:"), channelPopUp_);
    form->addRow(referenceLabel_, referenceField_);
    form->addRow(sensitivityLabel_, sensitivityField_);
    form->addRow(levelLabel_, levelField_);
    form->addRow(peakLabel_, peakBar_);

    toneControls_ = new QWidget;
    auto* tone = new QFormLayout(toneControls_);
    tone->setContentsMargins(0, 0, 0, 0);
    peakSineField_ = new QLineEdit(QString::number(ZEVOCalibrationTap::kStartAmplitude));
    peakSineField_->setObjectName(QStringLiteral("PeakSineOutput"));
    frequencyField_ = new QLineEdit(QString::number(ZEVOCalibrationTap::kStartFrequency));
    frequencyField_->setObjectName(QStringLiteral("SineFrequency"));
    startOutputButton_ = new QPushButton(tr("Start"));
    startOutputButton_->setObjectName(QStringLiteral("StartOutput"));
    startOutputButton_->setCheckable(true);
    tone->addRow(tr("Sinusoid Peak (FS):"), peakSineField_);
    tone->addRow(tr("Sinusoid Frequency (Hz):"), frequencyField_);
    tone->addRow(QString(), startOutputButton_);
    form->addRow(toneControls_);
    form->addRow(QString(), calibrateButton_);
    layout->addWidget(box_);

    // activated reports a user's choice only, so filling the pop-up and setting its index in
    // showWindowWithChannel does not switch channels.
    connect(channelPopUp_, qOverload<int>(&QComboBox::activated), this,
            &ZEVOChannelCalibrationWinController::chooseChannel);
    connect(referenceField_, &QLineEdit::editingFinished, this, [this] { enterReference(referenceField_->text()); });
    connect(sensitivityField_, &QLineEdit::editingFinished, this,
            [this] { enterSensitivity(sensitivityField_->text()); });
    connect(calibrateButton_, &QPushButton::clicked, this, &ZEVOChannelCalibrationWinController::calibrate);
    connect(startOutputButton_, &QPushButton::toggled, this, &ZEVOChannelCalibrationWinController::setToneOn);
    connect(peakSineField_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double peak = peakSineField_->text().toDouble(&ok);
        // Both ends are allowed: 0 gives a silent tone, which calibrate later turns down, and 1 is
        // a full scale peak. A refused value leaves the tap's amplitude as it was.
        if (ok && std::isfinite(peak) && peak >= 0.0 && peak <= 1.0)
            tap_->setAmplitude(peak);
        else
            refuse(tr("The peak output must lie between 0 and 1 full scale."));
    });
    connect(frequencyField_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double frequency = frequencyField_->text().toDouble(&ok);
        if (ok && ZEVOCalibrationLevels::isUsableLevel(frequency))
            tap_->setFrequency(frequency);
        else
            refuse(tr("The frequency must be a number above 0."));
    });
}

ZEVODeviceChannel* ZEVOChannelCalibrationWinController::channel() const
{
    if (!channel_)
        return nullptr;
    const auto list = controller_.getDeviceList();
    const std::int32_t i = ZEVODeviceSetupWindowController::hasDeviceWithUID(deviceUID_, list);
    // The UID alone is not enough: a device that left and came back may be a new object under the
    // same UID. Comparing the pointers catches that without touching the old object.
    if (i < 0 || list[std::size_t(i)] != device_)
        return nullptr;
    // The stored channel pointer is only compared here, not followed, so a channel that no longer
    // exists does no harm.
    for (ZEVODeviceChannel* c : list[std::size_t(i)]->allChannels())
        if (c == channel_)
            return channel_;
    return nullptr;
}

void ZEVOChannelCalibrationWinController::showWindowWithChannel(ZEVODeviceChannel* c)
{
    if (!c || !c->parent())
        return;
    // Must come before device_, deviceUID_ and input_ change, because detach finds the old channel
    // through them.
    detach();
    device_ = c->parent();
    deviceUID_ = device_->deviceUID();
    input_ = c->isInputChannel();
    const double rate = device_->nominalSampleRate();
    // A rate of 0 would make the period infinite; the tap then keeps the period it had. A rate of
    // 48000 gives 1/48000 s.
    if (rate > 0)
        tap_->setSamplePeriod(1.0 / rate);
    // Needs input_ to be set already, as it decides which side of the tap is connected.
    attach(c);
    updateCalibrationControls();
    channelPopUp_->clear();
    const std::uint32_t count = input_ ? device_->numInputChannels() : device_->numOutputChannels();
    // The items follow the channel order, because chooseChannel uses an item's position as the
    // channel index.
    for (std::uint32_t i = 0; i < count; ++i)
        if (ZEVODeviceChannel* each = device_->getChannelAtIndex(i, input_))
            channelPopUp_->addItem(QString::fromStdString(each->label()));
    channelPopUp_->setCurrentIndex(channelPopUp_->findText(QString::fromStdString(c->label())));
    updateSensitivityField();
    updateReferenceField(std::nullopt);
    // Without this the smoothing would carry on from the previous channel's level.
    tap_->setInputMeanSquare(0.0f);
    tap_->setOutputMeanSquare(0.0f);
    levelField_->setText(QStringLiteral("0.0 Vrms"));
    const float zero = 0.0f;
    peakBar_->setBarData(&zero, 0, 1, 1);
    displayTimer_->start();
    show();
    raise();
}

void ZEVOChannelCalibrationWinController::attach(ZEVODeviceChannel* c)
{
    channel_ = c;
    if (input_)
        c->addDataDestination(tap_.get());
    else
        c->addDataSource(tap_.get());
}

void ZEVOChannelCalibrationWinController::detach()
{
    // If the device has left, channel() returns nullptr and the old channel is not touched, just
    // forgotten. Both removals run whatever the direction, so this does not depend on input_.
    if (ZEVODeviceChannel* c = channel()) {
        c->removeDataDestination(tap_.get());
        c->removeDataSourceFirstInstance(tap_.get());
        c->waitForReaders();
    }
    channel_ = nullptr;
}

void ZEVOChannelCalibrationWinController::chooseChannel(int index)
{
    if (!channel() || index < 0)
        return;
    ZEVODeviceChannel* next = device_->getChannelAtIndex(std::uint32_t(index), input_);
    ZEVODeviceChannelOwner* owner = device_;
    detach();
    // Done while the tap is attached to no channel, so the tone starts from phase 0 on the next
    // one.
    tap_->resetPhase();
    device_ = owner;
    // With no channel at that index channel_ stays null after detach, and the other actions do
    // nothing.
    if (next)
        attach(next);
}

void ZEVOChannelCalibrationWinController::updateCalibrationControls()
{
    box_->setTitle(input_ ? tr("Input Channel Calibration") : tr("Output Channel Calibration"));
    peakLabel_->setText(tr("Peak Input Level (FS):"));
    referenceLabel_->setText(input_ ? tr("Calibrated Input Level:") : tr("Measured Output Level:"));
    sensitivityLabel_->setText(input_ ? tr("Input Channel Sensitivity:") : tr("Output Channel Sensitivity:"));
    levelLabel_->setText(input_ ? tr("Current Input Level:") : tr("Current Output Level:"));
    // The tone belongs to output channels and the peak bar to input channels, so one of the two is
    // shown at a time.
    toneControls_->setVisible(!input_);
    peakLabel_->setVisible(input_);
    peakBar_->setVisible(input_);
}

std::string ZEVOChannelCalibrationWinController::unitText() const
{
    // Follows channel_ and device_ unchecked: the caller must have a channel. A channel without a
    // unit of its own takes the device's.
    const std::string& unit = channel_->channelUnitLabel();
    return unit == "Default" || unit.empty() ? device_->deviceUnitLabel() : unit;
}

void ZEVOChannelCalibrationWinController::updateSensitivityField()
{
    ZEVODeviceChannel* c = channel();
    if (!c)
        return;
    const std::string& unit = c->channelUnitLabel();
    const std::string deviceUnit = device_->deviceUnitLabel();
    const auto number = [this](double v) { return formatter_.formattedStringForValue(float(v)); };
    std::string text;
    // The text depends on both units. With a device in V, a channel on "Default" shows V/FS and
    // one in Pa shows V/Pa. With a device in FS, a channel in Pa shows the inverse ratio, Pa/FS,
    // which enterSensitivity has to turn back.
    if (unit == "Default" || unit.empty())
        text = number(c->sensitivity()) + deviceUnit + "/FS";
    else if (unit == "FS")
        text = number(c->sensitivity()) + "FS/FS";
    else if (deviceUnit == "FS")
        text = number(c->sensitivityRelative2FS()) + unit + "/FS";
    else
        text = number(c->sensitivity()) + deviceUnit + "/" + unit;
    sensitivityField_->setText(QString::fromStdString(text));
    // A channel on the device's unit or in FS has no transducer unit to calibrate, so typing and
    // calibrating are switched off.
    const bool calibratable = !(unit == "Default" || unit.empty() || unit == "FS");
    sensitivityField_->setEnabled(calibratable);
    calibrateButton_->setEnabled(calibratable);
}

void ZEVOChannelCalibrationWinController::updateReferenceField(std::optional<double> value)
{
    // An empty value asks for the default reference: 94 dB SPL, which is about 1 Pa, for a channel
    // in pascal, and 1 of the channel's unit otherwise.
    if (!channel_)
        return;
    // A typed level keeps every digit: it is what the calibration uses.
    if (isPascal(channel_->channelUnitLabel()))
        referenceField_->setText((value ? QString::number(*value, 'g', 8) : QStringLiteral("94.0"))
                                 + QStringLiteral(" dB SPL rms"));
    else
        referenceField_->setText(QString::fromStdString(formatter_.formattedStringForValue(float(value.value_or(1.0)))
                                                        + unitText() + "rms"));
}

std::optional<double> ZEVOChannelCalibrationWinController::typedReference() const
{
    if (isPascal(channel_->channelUnitLabel())) {
        // Any finite number will do here, 0 and negatives included, since decibels are
        // logarithmic. The result is in pascal: 94 dB gives about 1 Pa. In other units the number
        // must itself pass isUsableLevel.
        const std::optional<double> dB = leadingNumber(referenceField_->text());
        if (!dB || !std::isfinite(*dB))
            return std::nullopt;
        return ZEVOCalibrationLevels::pascalFromSPL(*dB);
    }
    const double value = formatter_.valueForFormattedString(referenceField_->text().toStdString());
    return ZEVOCalibrationLevels::isUsableLevel(value) ? std::optional(value) : std::nullopt;
}

void ZEVOChannelCalibrationWinController::enterReference(const QString& text)
{
    if (!channel())
        return;
    // typedReference reads the field, not an argument, so the text has to be there first, also
    // when this is called directly.
    referenceField_->setText(text);
    if (!typedReference()) {
        refuse(tr("The reference level must be a number above 0."));
        updateReferenceField(std::nullopt);
        return;
    }
    // Writes the accepted value back with its unit: "94" becomes "94 dB SPL rms".
    updateReferenceField(isPascal(channel_->channelUnitLabel())
                             ? leadingNumber(text)
                             : std::optional(double(formatter_.valueForFormattedString(text.toStdString()))));
}

void ZEVOChannelCalibrationWinController::enterSensitivity(const QString& text)
{
    ZEVODeviceChannel* c = channel();
    if (!c)
        return;
    const double value = formatter_.valueForFormattedString(text.toStdString());
    if (!ZEVOCalibrationLevels::isUsableLevel(value)) {
        refuse(tr("The sensitivity must be a number above 0."));
    } else {
        // For a device in FS the field shows unit per FS, while the channel stores FS per unit.
        // Typing 20 for a channel in Pa means 20 Pa/FS and stores 0.05. isUsableLevel has passed
        // the value before the division.
        c->setSensitivity(device_->deviceUnitLabel() == "FS" ? 1.0 / value : value);
        // currentIndex is -1 with nothing selected, which would turn into a huge unsigned index.
        controller_.reloadChannelData(std::uint32_t(std::max(0, channelPopUp_->currentIndex())), input_);
        controller_.notifyModulesOfDeviceParametersChange();
        if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
            host->setProjectNeedsSave(true);
    }
    // Runs after a refusal too, so the field goes back to the channel's real sensitivity.
    updateSensitivityField();
}

void ZEVOChannelCalibrationWinController::setToneOn(bool on)
{
    tap_->setToneOn(on);
    // setChecked emits toggled, which is connected to this method; the blocker prevents a second
    // run when the call does not come from the button.
    const QSignalBlocker block(startOutputButton_);
    startOutputButton_->setChecked(on);
    startOutputButton_->setText(on ? tr("Stop") : tr("Start"));
}

void ZEVOChannelCalibrationWinController::calibrate()
{
    ZEVODeviceChannel* c = channel();
    if (!c)
        return;
    const std::optional<double> reference = typedReference();
    // An input uses the RMS the tap has smoothed. An output uses the RMS computed from the
    // amplitude, as the user measures the real level outside: a peak of 0.25 gives about 0.177 FS.
    const double measuredRMS = input_ ? std::sqrt(double(tap_->inputMeanSquare())) : tap_->toneRMS();
    if (!reference) {
        refuse(tr("The reference level must be a number above 0."));
        return;
    }
    // A silent tone gives nothing to relate the typed level to, so the sensitivity is left alone.
    if (!input_ && measuredRMS <= 0.0) {
        refuse(tr("The tone's level is 0: set a peak output above 0."));
        return;
    }
    // The result may be empty; the channel then keeps its present sensitivity.
    if (const std::optional<double> sensitivity =
            ZEVOCalibrationLevels::channelSensitivity(device_->sensitivityForInput(input_), *reference, measuredRMS))
        c->setSensitivity(*sensitivity);
    updateSensitivityField();
    controller_.reloadChannelData(std::uint32_t(std::max(0, channelPopUp_->currentIndex())), input_);
    // The smoothed level starts again from 0, so the next reading does not carry on from the
    // average before this calibration.
    if (input_)
        tap_->setInputMeanSquare(0.0f);
    else
        tap_->setOutputMeanSquare(0.0f);
    controller_.notifyModulesOfDeviceParametersChange();
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->setProjectNeedsSave(true);
}

void ZEVOChannelCalibrationWinController::updateLevelDisplay()
{
    ZEVODeviceChannel* c = channel();
    if (!c) {
        // The device left while the window was open. Clearing channel_ makes later ticks return at
        // once and disables the controls a single time.
        if (channel_) {
            channel_ = nullptr;
            box_->setEnabled(false);
        }
        return;
    }
    const double meanSquare = input_ ? tap_->inputMeanSquare() : tap_->outputMeanSquare();
    // The root of the mean square is the RMS in full scale, and the sensitivity scales it to the
    // unit. A mean square of 0.04 is 0.2 FS; at 20 Pa/FS that is 4 Pa, shown as 106.0 dB SPL.
    const double level = c->sensitivityRelative2FS() * std::sqrt(meanSquare);
    if (isPascal(c->channelUnitLabel()))
        levelField_->setText(QString::number(ZEVOCalibrationLevels::splFromPascal(level), 'f', 1)
                             + QStringLiteral(" dB SPL rms"));
    else
        levelField_->setText(
            QString::fromStdString(formatter_.formattedStringForValue(float(level)) + unitText() + "rms"));
}

void ZEVOChannelCalibrationWinController::refuse(const QString& what) { ZEVORefuseCalibrationValue(this, what); }

void ZEVOChannelCalibrationWinController::closeEvent(QCloseEvent* event)
{
    // Closing stops the display and the tone but leaves the tap attached; the next
    // showWindowWithChannel or the destructor takes it off.
    displayTimer_->stop();
    setToneOn(false);
    QWidget::closeEvent(event);
}
