/*
 * Edits a combined channel through two operand pop-ups, two gain fields and an operation pop-up.
 * showWindowWithChannel fills the controls from the channel; after that each control action writes
 * its value into the channel and then shows what the channel holds, so the channel and not the
 * widget is the reference. Operands and gains share the indexes 0 and 1 for first and second.
 */
#include "ZEVOCustomChannelConfigurationController.h"

#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannelOwner.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

ZEVOCustomChannelConfigurationController::ZEVOCustomChannelConfigurationController(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CustomChannelConfiguration"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Channel"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Gain"), this), 0, 1);
    for (int i = 0; i < 2; ++i) {
        operands_[i] = new QComboBox(this);
        operands_[i]->setMinimumContentsLength(12);
        gains_[i] = new QLineEdit(this);
        gains_[i]->setMinimumWidth(80);
        // activated reports user choices only, so refilling the pop-ups for another channel does
        // not write into it.
        connect(operands_[i], &QComboBox::activated, this, [this, i] { chanIndexPopUpAction(operands_[i]); });
        connect(gains_[i], &QLineEdit::editingFinished, this, [this, i] { gainTextFieldAction(gains_[i]); });
    }
    operation_ = new QComboBox(this);
    // The item texts are the very strings passed to setOperation and looked up by selectOperation,
    // so they must not be translated.
    operation_->addItems({QString::fromUtf8(ZEVOCustomDeviceChannel::kSum),
                          QString::fromUtf8(ZEVOCustomDeviceChannel::kDifference),
                          QString::fromUtf8(ZEVOCustomDeviceChannel::kProduct)});
    connect(operation_, &QComboBox::activated, this, [this] { operationPopUpAction(operation_); });
    grid->addWidget(operands_[0], 1, 0);
    grid->addWidget(gains_[0], 1, 1);
    grid->addWidget(operation_, 2, 0, Qt::AlignLeft);
    grid->addWidget(operands_[1], 3, 0);
    grid->addWidget(gains_[1], 3, 1);
}

void ZEVOCustomChannelConfigurationController::showWindowWithChannel(ZEVOCustomDeviceChannel* channel)
{
    if (!channel)
        return;
    // A plain pointer, which the control actions go on using; the channel must outlive that use or
    // be replaced through setCustomChannel.
    channel_ = channel;
    setWindowTitle(QStringLiteral("%1 Configuration").arg(QString::fromStdString(channel->name())));
    // The hardware inputs only: the device lists them before its combined
    // channels.
    QStringList names;
    if (ZEVODeviceChannelOwner* device = channel->parent()) {
        for (std::uint32_t i = 0; i < device->numInputChannels(); ++i) {
            ZEVODeviceChannel* input = device->getChannelAtIndex(i, true);
            // Stops instead of skipping, so that an item's position stays equal to its input
            // index, which chanIndexPopUpAction stores.
            if (!input || dynamic_cast<ZEVOCustomDeviceChannel*>(input))
                break;
            names << QString::fromStdString(input->name());
        }
    }
    for (int i = 0; i < 2; ++i) {
        operands_[i]->clear();
        operands_[i]->addItems(names);
        selectOperand(i);
        showGain(i);
    }
    selectOperation();
    if (isVisible()) {
        raise();
        activateWindow();
    } else {
        show();
    }
}

void ZEVOCustomChannelConfigurationController::showGain(int which)
{
    const float gain = which == 0 ? channel_->firstGain() : channel_->secondGain();
    // Seven significant digits hide the error of widening a float: 0.1f shows as 0.1, not
    // 0.1000000015.
    gains_[which]->setText(QLocale().toString(double(gain), 'g', 7));
}

void ZEVOCustomChannelConfigurationController::selectOperand(int which)
{
    // Kept in 64 bits for the comparison: narrowing to int first could turn a large index into one
    // that seems to fit.
    const std::uint64_t index = which == 0 ? channel_->firstChanIndex() : channel_->secondChanIndex();
    // An index past the inputs stays in the channel; the pop-up shows its first item.
    if (index < std::uint64_t(operands_[which]->count()))
        operands_[which]->setCurrentIndex(int(index));
    else if (operands_[which]->count() > 0)
        operands_[which]->setCurrentIndex(0);
}

void ZEVOCustomChannelConfigurationController::selectOperation()
{
    // An operation that is not in the list gives -1 and leaves the pop-up without a selection.
    operation_->setCurrentIndex(operation_->findText(QString::fromStdString(channel_->operation())));
}

void ZEVOCustomChannelConfigurationController::gainTextFieldAction(QObject* sender)
{
    const int which = sender == gains_[0] ? 0 : sender == gains_[1] ? 1 : -1;
    if (!channel_ || which < 0)
        return;
    bool ok = false;
    const QString text = gains_[which]->text().trimmed();
    // The user's locale is tried first, then the C locale, so "0.5" is also accepted where the
    // decimal sign is a comma.
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    // A gain the engine cannot compute with is refused.
    if (ok && std::isfinite(value) && std::isfinite(float(value))) {
        // The float test above matters for a gain such as 1e39, which is finite as a double but
        // overflows a float.
        if (which == 0)
            channel_->setFirstGain(float(value));
        else
            channel_->setSecondGain(float(value));
    }
    // Replaces a refused text with the gain still in force and puts an accepted one into the
    // standard form.
    showGain(which);
}

void ZEVOCustomChannelConfigurationController::chanIndexPopUpAction(QObject* sender)
{
    const int which = sender == operands_[0] ? 0 : sender == operands_[1] ? 1 : -1;
    if (!channel_ || which < 0 || operands_[which]->currentIndex() < 0)
        return;
    const auto index = std::uint64_t(operands_[which]->currentIndex());
    if (which == 0)
        channel_->setFirstChanIndex(index);
    else
        channel_->setSecondChanIndex(index);
    selectOperand(which);
}

void ZEVOCustomChannelConfigurationController::operationPopUpAction(QObject* sender)
{
    if (!channel_ || sender != operation_ || operation_->currentIndex() < 0)
        return;
    channel_->setOperation(operation_->currentText().toStdString());
    selectOperation();
}

void ZEVOCustomChannelConfigurationController::closeEvent(QCloseEvent* event)
{
    // The base class runs first, as the handler may be called only once the close is known to be
    // accepted. The handler is optional, and calling an empty std::function would throw.
    QWidget::closeEvent(event);
    if (event->isAccepted() && windowWillClose)
        windowWillClose();
}
