// What the tool's live inputs lost: counted by the devices' data paths,
// read here on the main thread for scripts and the info drawer.
#include "ZEVODataViewWinController.h"

#include "ZEVODataChannel.h"

#include <QPlainTextEdit>

ZEVODeviceLosses ZEVODataViewWinController::inputLosses() const
{
    ZEVODeviceLosses total;
    const std::size_t live = std::min<std::size_t>(numSelectedLiveSources_, dataChannels_.size());
    for (std::size_t i = 0; i < live; ++i)
        total += dataChannels_[i]->inputLosses();
    return total;
}

void ZEVODataViewWinController::refreshInputLossesInfo()
{
    const auto now = std::chrono::steady_clock::now();
    if (!infoTextView_ || now - lastLossCheck_ < std::chrono::seconds(1))
        return;
    lastLossCheck_ = now;
    const std::string line = inputLosses().infoLine();
    if (line == shownLossLine_)
        return;
    shownLossLine_ = line;
    std::string text = infoString_;
    if (!line.empty())
        text += (text.empty() ? "" : "\n") + line;
    infoTextView_->setPlainText(QString::fromStdString(text));
}
