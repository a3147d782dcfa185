#pragma once
// The window in which the user edits one combined input channel: its two
// operands (hardware inputs of the same device), their gains and the
// operation that joins them. Every change goes into the channel at once;
// the device engine takes it from its next block. It neither marks the
// project changed nor tells the tools. A gain that is not a finite number
// is refused and the channel's gain shown again. Main thread.

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class ZEVOCustomDeviceChannel;

class ZEVOCustomChannelConfigurationController : public QWidget {
public:
    explicit ZEVOCustomChannelConfigurationController(QWidget* parent = nullptr);

    // Shows the window for the channel, replacing what it showed, and
    // brings it to the front; nothing for nullptr.
    void showWindowWithChannel(ZEVOCustomDeviceChannel* channel);
    ZEVOCustomDeviceChannel* customChannel() const { return channel_; }
    void setCustomChannel(ZEVOCustomDeviceChannel* channel) { channel_ = channel; }

    // Runs when the window closes: the device set-up window comes back.
    std::function<void()> windowWillClose;

    QComboBox* firstOperandPopUp() const { return operands_[0]; }
    QComboBox* secondOperandPopUp() const { return operands_[1]; }
    QLineEdit* firstGainField() const { return gains_[0]; }
    QLineEdit* secondGainField() const { return gains_[1]; }
    QComboBox* operationPopUp() const { return operation_; }

    // The control actions; nothing without a channel or for another sender.
    void gainTextFieldAction(QObject* sender);
    void chanIndexPopUpAction(QObject* sender);
    void operationPopUpAction(QObject* sender);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showGain(int which);
    void selectOperand(int which);
    void selectOperation();

    ZEVOCustomDeviceChannel* channel_ = nullptr;
    QComboBox* operands_[2] = {};
    QLineEdit* gains_[2] = {};
    QComboBox* operation_ = nullptr;
};
