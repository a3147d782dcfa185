// The window as scripts see it: an element of the application's
// "FFTAnalyzers", with the properties of its settings table and those the
// FFT family shares (lengths, cursors, measurements).

#include "ZEVOFFTWinController.h"

#include "ZEVOFFTDataChannel.h"
#include <QComboBox>

void ZEVOFFTWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVODataViewWinController::setContainer(container, "FFTAnalyzers");
}

ZEVOFFTDataChannel* ZEVOFFTWinController::scriptDataChannel(std::size_t index) const
{
    return index < dataChannelCount() ? dataChannel<ZEVOFFTDataChannel>(static_cast<unsigned>(index)) : nullptr;
}

QComboBox* ZEVOFFTWinController::horizontalCursorBarPopup(int cursor) const
{
    return cursor == 0 ? horizontalCursorBarPopup1() : horizontalCursorBarPopup2();
}

void ZEVOFFTWinController::horizontalCursorBarPopupAction(QObject* sender)
{
    ZEVODataViewWinController::horizontalCursorBarPopupAction(sender);
}
