/*
 * Calibrates one input and one output channel of an audio device through a single tap object that
 * measures the input and plays the tone. showWindowWithDeviceSetup takes the tap off the old
 * device, fills the controls for the new one and puts the tap on the chosen channels; a timer then
 * turns the tap's mean squares into displayed voltages. A new sensitivity is written to the device
 * setup, and changed() passes it on to the controller, the modules and the project. The device is
 * held as a bare pointer plus its UID, so methods reach it through device(), which checks that it
 * is still listed.
 */
#include "ZEVODeviceCalibrationWindowController.h"

#include "ZEVOCalibrationLevels.h"
#include "ZEVOCalibrationRefusal.h"
#include "ZEVOCalibrationTap.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupView.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOPlugInHost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// The controls of one direction and the channel the tap hangs on. The widgets belong to their Qt
// parents; channel is borrowed from the device, set by attach() and null again after detach().
struct ZEVODeviceCalibrationWindowController::Direction {
    QGroupBox* box = nullptr;
    QLineEdit* referenceField = nullptr; // typed reference (input) or measured level (output)
    QComboBox* channelPopUp = nullptr;
    QLineEdit* sensitivityField = nullptr;
    QLineEdit* levelField = nullptr;
    QPushButton* calibrateButton = nullptr;
    ZEVODeviceChannel* channel = nullptr;
};

ZEVODeviceCalibrationWindowController::ZEVODeviceCalibrationWindowController(
    ZEVODeviceSetupWindowController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window),
      controller_(controller),
      input_(std::make_unique<Direction>()),
      output_(std::make_unique<Direction>())
{
    // The tap's callback may run off the main thread, so it touches no widget itself: the queued
    // call runs showPeak() in this object's thread. With this as context, Qt drops calls still
    // waiting when the window is destroyed.
    tap_ = std::make_unique<ZEVOCalibrationTap>([this] {
        QMetaObject::invokeMethod(
            this, [this] { showPeak(); }, Qt::QueuedConnection);
    });
    formatter_.setStringBeforeSuffix(" ");
    formatter_.setPrecision(3);
    setObjectName(QStringLiteral("DeviceCalibration"));
    buildControls();
    displayTimer_ = new QTimer(this);
    displayTimer_->setInterval(kDisplayIntervalMs);
    connect(displayTimer_, &QTimer::timeout, this, &ZEVODeviceCalibrationWindowController::updateLevelDisplays);
}

ZEVODeviceCalibrationWindowController::~ZEVODeviceCalibrationWindowController()
{
    // The tap must be off its channels before the members are freed, because the channels hold a
    // plain pointer to it.
    displayTimer_->stop();
    detach();
}

void ZEVODeviceCalibrationWindowController::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    // Both directions share one layout pass. The lambdas below capture input by value, as the loop
    // variable is gone by the time they run.
    for (bool input : {true, false}) {
        Direction& d = side(input);
        d.box = new QGroupBox(input ? tr("Input Calibration") : tr("Output Calibration"));
        auto* form = new QFormLayout(d.box);
        const QString prefix = input ? QStringLiteral("Input") : QStringLiteral("Output");
        d.channelPopUp = new QComboBox;
        d.channelPopUp->setObjectName(prefix + QStringLiteral("Channel"));
        d.referenceField = new QLineEdit;
        d.referenceField->setObjectName(prefix + QStringLiteral("Reference"));
        d.sensitivityField = new QLineEdit;
        d.sensitivityField->setObjectName(prefix + QStringLiteral("Sensitivity"));
        d.levelField = new QLineEdit;
        d.levelField->setObjectName(prefix + QStringLiteral("Level"));
        d.levelField->setReadOnly(true);
        d.calibrateButton = new QPushButton(input ? tr("Calibrate Input") : tr("Calibrate Output"));
        d.calibrateButton->setObjectName(prefix + QStringLiteral("Calibrate"));
        form->addRow(input ? tr("Input Channel:") : tr("Output Channel:"), d.channelPopUp);
        form->addRow(input ? tr("Calibrated Input Level:") : tr("Measured Output Level:"), d.referenceField);
        form->addRow(input ? tr("Device Input Sensitivity:") : tr("Device Output Sensitivity:"), d.sensitivityField);
        form->addRow(input ? tr("Current Input Level:") : tr("Current Output Level:"), d.levelField);
        if (input) {
            peakBar_ = new ZEVOOpenGLBarMeterView;
            peakBar_->setObjectName(QStringLiteral("InputPeak"));
            peakBar_->setDrawVerticalBars(false);
            peakBar_->setMinimumSize(240, 28);
            form->addRow(tr("Peak Input Level (FS):"), peakBar_);
        } else {
            peakSineField_ = new QLineEdit;
            peakSineField_->setObjectName(QStringLiteral("PeakSineOutput"));
            frequencyField_ = new QLineEdit(QStringLiteral("1000"));
            frequencyField_->setObjectName(QStringLiteral("SineFrequency"));
            startOutputButton_ = new QPushButton(tr("Start"));
            startOutputButton_->setObjectName(QStringLiteral("StartOutput"));
            // A checkable button reports its new state through toggled, which hands it straight to
            // setToneOn().
            startOutputButton_->setCheckable(true);
            form->addRow(tr("Peak Sinusoid Output (FS):"), peakSineField_);
            form->addRow(tr("Sinusoid Frequency (Hz):"), frequencyField_);
            form->addRow(QString(), startOutputButton_);
            // editingFinished comes on Return and on loss of focus, so a value is checked once it
            // is complete and not at each keystroke.
            connect(peakSineField_, &QLineEdit::editingFinished, this,
                    [this] { enterPeakSineOutput(peakSineField_->text()); });
            connect(frequencyField_, &QLineEdit::editingFinished, this,
                    [this] { enterSineFrequency(frequencyField_->text()); });
            connect(startOutputButton_, &QPushButton::toggled, this, &ZEVODeviceCalibrationWindowController::setToneOn);
        }
        form->addRow(QString(), d.calibrateButton);
        layout->addWidget(d.box);
        // activated fires for a choice by the user, not for setCurrentIndex() or clear(), so
        // updateChannelPopup() can refill the list without moving the tap.
        connect(d.channelPopUp, qOverload<int>(&QComboBox::activated), this, [this] { chooseChannels(); });
        connect(d.referenceField, &QLineEdit::editingFinished, this,
                [this, input] { enterReferenceLevel(input, side(input).referenceField->text()); });
        connect(d.sensitivityField, &QLineEdit::editingFinished, this,
                [this, input] { enterSensitivity(input, side(input).sensitivityField->text()); });
        connect(d.calibrateButton, &QPushButton::clicked, this, [this, input] { calibrate(input); });
    }
}

// Const, yet it hands out a mutable Direction: a const unique_ptr does not make what it points to
// const. Callers pass true for input.
ZEVODeviceCalibrationWindowController::Direction& ZEVODeviceCalibrationWindowController::side(bool input) const
{
    return input ? *input_ : *output_;
}

// Looks the stored UID up in the current device list and returns the pointer if the entry found is
// the same object. The stored pointer is compared but not dereferenced, so this works after the
// device object is gone. A device that came back under the same UID as a new object also gives
// nullptr.
ZEVODeviceChannelSetup* ZEVODeviceCalibrationWindowController::device() const
{
    if (!device_)
        return nullptr;
    const auto list = controller_.getDeviceList();
    const std::int32_t i = ZEVODeviceSetupWindowController::hasDeviceWithUID(deviceUID_, list);
    return i >= 0 && list[std::size_t(i)] == device_ ? device_ : nullptr;
}

// Also serves as a refresh: the setup window calls it again for a visible window when the shown
// device or its units change. The measured levels then start again from 0.
void ZEVODeviceCalibrationWindowController::showWindowWithDeviceSetup(ZEVODeviceChannelSetup* device)
{
    if (!device)
        return;
    // Must come before device_ changes: detach() finds the channels to release through the old
    // device.
    detach();
    device_ = device;
    deviceUID_ = device->deviceUID();
    setWindowTitle(QString::fromStdString(device->deviceName()) + QStringLiteral(" Calibration"));
    const double rate = device->nominalSampleRate();
    // A rate of 0 would make the period infinite, so the tap then keeps the period it had. At
    // 48000 Hz the period is 1/48000 s, about 20.8 microseconds.
    if (rate > 0)
        tap_->setSamplePeriod(1.0 / rate);
    for (bool input : {true, false}) {
        const bool has = (input ? device->numInputChannels() : device->numOutputChannels()) != 0;
        Direction& d = side(input);
        d.box->setEnabled(has);
        if (has) {
            updateDeviceSensitivity(input);
            // The pop-up has to be filled before attach() below, which picks the channel by the
            // pop-up's current index.
            updateChannelPopup(input);
            updateSignalLevelUI(input);
        }
    }
    attach();
    // Clears what was measured on the previous channels, so the first timer tick does not show an
    // old level with the new device's sensitivity.
    tap_->setInputMeanSquare(0.0f);
    tap_->setOutputMeanSquare(0.0f);
    output_->levelField->setText(QStringLiteral("0.0 Vrms"));
    // Starting a timer that already runs restarts its interval, so a repeated show does no harm.
    displayTimer_->start();
    setPeakBar(0.0f);
    if (!isVisible())
        show();
}

// Takes the tap off both channels. The removals come first and the waits after them, so nobody can
// pick the tap up anew while a reader is being waited for; the channel pointers are cleared last
// because the waits need them. With the device gone the pointers are dropped without being used.
void ZEVODeviceCalibrationWindowController::detach()
{
    // Channels of a device that left went with it.
    if (device()) {
        if (input_->channel)
            input_->channel->removeDataDestination(tap_.get());
        if (output_->channel)
            output_->channel->removeDataSourceFirstInstance(tap_.get());
        for (ZEVODeviceChannel* channel : {input_->channel, output_->channel})
            if (channel)
                channel->waitForReaders();
    }
    input_->channel = output_->channel = nullptr;
}

void ZEVODeviceCalibrationWindowController::attach()
{
    ZEVODeviceChannelSetup* d = device();
    if (!d)
        return;
    // An empty pop-up has the index -1, which is raised to 0 before the cast; as an unsigned
    // number it would become 4294967295.
    input_->channel = d->getChannelAtIndex(std::uint32_t(std::max(0, input_->channelPopUp->currentIndex())), true);
    output_->channel = d->getChannelAtIndex(std::uint32_t(std::max(0, output_->channelPopUp->currentIndex())), false);
    if (input_->channel)
        input_->channel->addDataDestination(tap_.get());
    if (output_->channel)
        output_->channel->addDataSource(tap_.get());
}

// One handler for both pop-ups, so a change of either takes the tap off both channels and puts it
// back. The phase is reset in between, while the tap hangs on no channel.
void ZEVODeviceCalibrationWindowController::chooseChannels()
{
    detach();
    tap_->resetPhase();
    attach();
}

void ZEVODeviceCalibrationWindowController::updateChannelPopup(bool input)
{
    ZEVODeviceChannelSetup* d = device();
    QComboBox* popUp = side(input).channelPopUp;
    // Read before clear(), which sets the index to -1. The position carries over to the new list
    // where it exists: 5 stays 5 with eight channels and becomes 0 with two.
    const int selected = std::max(0, popUp->currentIndex());
    popUp->clear();
    if (!d)
        return;
    const std::uint32_t count = input ? d->numInputChannels() : d->numOutputChannels();
    for (std::uint32_t i = 0; i < count; ++i)
        popUp->addItem(QString::fromStdString(d->getChannelAtIndex(i, input)->label()));
    popUp->setCurrentIndex(selected < popUp->count() ? selected : 0);
}

// Rewrites the reference field from the level the device keeps, so it serves both to tidy an
// accepted entry and to replace a refused one.
void ZEVODeviceCalibrationWindowController::updateSignalLevelUI(bool input)
{
    ZEVODeviceChannelSetup* d = device();
    if (!d)
        return;
    const double level = d->calLevelForUnitsAtIndex(d->defaultUnitsPopupIndex(), input);
    side(input).referenceField->setText(QString::fromStdString(formatter_.formattedStringForValue(float(level)))
                                        + QStringLiteral("Vrms"));
    // The peak is a property of the tap's tone, not of the device, and so survives a change of
    // device.
    if (!input)
        peakSineField_->setText(QString::number(tap_->amplitude()));
}

// Sensitivity can be edited and calibrated in volts alone. In full-scale units it is 1 by
// definition, so the field shows a fixed text and is disabled along with the calibrate button; the
// same happens when the device is gone.
void ZEVODeviceCalibrationWindowController::updateDeviceSensitivity(bool input)
{
    ZEVODeviceChannelSetup* d = device();
    Direction& s = side(input);
    const bool volts = d && d->defaultUnitsPopupIndex() == ZEVODeviceChannelSetup::kUnitsVolts;
    if (volts)
        s.sensitivityField->setText(QString::fromStdString(formatter_.formattedStringForValue(float(
                                        d->sensitivityForUnitsAtIndex(ZEVODeviceChannelSetup::kUnitsVolts, input))))
                                    + QStringLiteral("V/FS"));
    else
        s.sensitivityField->setText(QStringLiteral("1.0 FS/FS"));
    s.sensitivityField->setEnabled(volts);
    s.calibrateButton->setEnabled(volts);
}

// Stores the level in the device's current units. It leaves the sensitivity alone, so the modules
// are not notified: for the input the level takes effect at the next calibrate().
void ZEVODeviceCalibrationWindowController::enterReferenceLevel(bool input, const QString& text)
{
    ZEVODeviceChannelSetup* d = device();
    if (!d)
        return;
    const double level = formatter_.valueForFormattedString(text.toStdString());
    if (!ZEVOCalibrationLevels::isUsableLevel(level)) {
        refuse(tr("The reference level must be a number above 0."));
    } else {
        d->setCalLevel(level, d->defaultUnitsPopupIndex(), input);
        if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
            host->setProjectNeedsSave(true);
    }
    // Runs for accepted and refused text alike, so the field ends up showing the level the device
    // holds.
    updateSignalLevelUI(input);
}

void ZEVODeviceCalibrationWindowController::enterSensitivity(bool input, const QString& text)
{
    ZEVODeviceChannelSetup* d = device();
    if (!d)
        return;
    const double value = formatter_.valueForFormattedString(text.toStdString());
    if (!ZEVOCalibrationLevels::isUsableLevel(value)) {
        refuse(tr("The sensitivity must be a number above 0."));
        // Puts the old value back and returns before changed(), so a refused entry neither
        // notifies the modules nor marks the project.
        updateDeviceSensitivity(input);
        return;
    }
    d->setSensitivity(value, d->defaultUnitsPopupIndex(), input);
    updateDeviceSensitivity(input);
    changed(input);
}

// Accepts 0 to 1 with both ends: 0 gives a silent tone, 1.2 is refused. The text is read in the C
// locale, so 0.5 is a number and 0,5 is not.
void ZEVODeviceCalibrationWindowController::enterPeakSineOutput(const QString& text)
{
    bool ok = false;
    const double peak = text.toDouble(&ok);
    if (!ok || !std::isfinite(peak) || peak < 0.0 || peak > 1.0) {
        refuse(tr("The peak output must lie between 0 and 1 full scale."));
        peakSineField_->setText(QString::number(tap_->amplitude()));
        return;
    }
    tap_->setAmplitude(peak);
}

// Text that is refused does not reach the tap, which goes on with the frequency it had.
void ZEVODeviceCalibrationWindowController::enterSineFrequency(const QString& text)
{
    bool ok = false;
    const double frequency = text.toDouble(&ok);
    if (!ok || !ZEVOCalibrationLevels::isUsableLevel(frequency)) {
        refuse(tr("The frequency must be a number above 0."));
        return;
    }
    tap_->setFrequency(frequency);
}

// Called by the button's toggled signal and directly, as from closeEvent(). The blocker keeps
// setChecked() from sending toggled again and entering this method a second time.
void ZEVODeviceCalibrationWindowController::setToneOn(bool on)
{
    tap_->setToneOn(on);
    const QSignalBlocker block(startOutputButton_);
    startOutputButton_->setChecked(on);
    startOutputButton_->setText(on ? tr("Stop") : tr("Start"));
}

// Finds the sensitivity from a reference level and a level in full scale. The input takes the
// stored reference and the measured mean square; the output takes the voltage typed from an
// external meter and the tone's own RMS. An empty result means that no sensitivity could be
// computed, and the device then keeps its old one.
void ZEVODeviceCalibrationWindowController::calibrate(bool input)
{
    ZEVODeviceChannelSetup* d = device();
    if (!d)
        return;
    const std::uint32_t units = d->defaultUnitsPopupIndex();
    std::optional<double> sensitivity;
    if (input) {
        sensitivity =
            ZEVOCalibrationLevels::inputSensitivity(d->calLevelForUnitsAtIndex(units, true), tap_->inputMeanSquare());
        // A mean square of 0 means that no signal has arrived, so the message blaming the
        // reference level would be misleading and is left out.
        if (!sensitivity && tap_->inputMeanSquare() > 0.0f)
            refuse(tr("The reference level must be a number above 0."));
    } else {
        // Parsed from the field here and not taken from the device's stored level as for the
        // input.
        const double measured = formatter_.valueForFormattedString(output_->referenceField->text().toStdString());
        sensitivity = ZEVOCalibrationLevels::outputSensitivity(measured, tap_->toneRMS());
        // With a tone above 0 the typed level is the part at fault; otherwise the tone itself is
        // too low to divide by.
        if (!sensitivity)
            refuse(tap_->toneRMS() > 0.0 ? tr("The measured output level must be a number above 0.")
                                         : tr("The tone's level is 0: set a peak output above 0."));
    }
    if (sensitivity) {
        d->setSensitivity(*sensitivity, units, input);
        updateDeviceSensitivity(input);
    }
    // Starts the measurement afresh after the attempt.
    if (input)
        tap_->setInputMeanSquare(0.0f);
    else
        tap_->setOutputMeanSquare(0.0f);
    changed(input);
}

// The common tail of enterSensitivity() and calibrate(): reloads the channel chosen in the pop-up,
// then tells the modules, then marks the project if there is a host to hold one.
void ZEVODeviceCalibrationWindowController::changed(bool input)
{
    controller_.reloadChannelData(std::uint32_t(std::max(0, side(input).channelPopUp->currentIndex())), input);
    controller_.notifyModulesOfDeviceParametersChange();
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->setProjectNeedsSave(true);
}

void ZEVODeviceCalibrationWindowController::updateLevelDisplays()
{
    ZEVODeviceChannelSetup* d = device();
    if (!d) {
        // The device left: nothing is attached any more, the window stays.
        if (device_) {
            // Clearing device_ makes this branch run once; later ticks return at once. The channel
            // pointers are dropped without detach(), since the channels left with the device. The
            // boxes come back when the window is next shown for a device.
            device_ = nullptr;
            input_->channel = output_->channel = nullptr;
            input_->box->setEnabled(false);
            output_->box->setEnabled(false);
            setWindowTitle(tr("Device Calibration"));
        }
        return;
    }
    const std::uint32_t units = d->defaultUnitsPopupIndex();
    const auto volts = [this](double value) {
        return QString::fromStdString(formatter_.formattedStringForValue(float(value))) + QStringLiteral("Vrms");
    };
    // The tap keeps mean squares, so the root comes first: a mean square of 0.25 is 0.5 of full
    // scale, and at 2 V/FS the field shows 1 Vrms.
    input_->levelField->setText(
        volts(d->sensitivityForUnitsAtIndex(units, true) * std::sqrt(double(tap_->inputMeanSquare()))));
    // Without a tone the output shows a plain 0 instead of whatever mean square was left over.
    if (tap_->toneOn())
        output_->levelField->setText(
            volts(d->sensitivityForUnitsAtIndex(units, false) * std::sqrt(double(tap_->outputMeanSquare()))));
    else
        output_->levelField->setText(QStringLiteral("0.0 Vrms"));
}

// Reached through the queued call set up in the constructor, so it may touch the meter.
void ZEVODeviceCalibrationWindowController::showPeak() { setPeakBar(tap_->takePeak()); }

void ZEVODeviceCalibrationWindowController::setPeakBar(float peak)
{
    peakBar_->setBarData(&peak, 0, 1, 1);
    peakBar_->requestDisplay();
}

// Reads the value back from the meter, so it includes the 0 set when a device is shown.
float ZEVODeviceCalibrationWindowController::shownPeak() const { return peakBar_->barValue(0); }

void ZEVODeviceCalibrationWindowController::refuse(const QString& what) { ZEVORefuseCalibrationValue(this, what); }

// Closing silences the tone, which would otherwise go on playing with no window to stop it. The
// tap stays on its channels until the next show, channel choice or destruction.
void ZEVODeviceCalibrationWindowController::closeEvent(QCloseEvent* event)
{
    displayTimer_->stop();
    setToneOn(false);
    QWidget::closeEvent(event);
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        if (ZEVODeviceSetupWindowController* setup = host->getDeviceSetupWinController())
            if (setup->view())
                if (auto* window = dynamic_cast<QWidget*>(setup->view()))
                    window->show();
}
