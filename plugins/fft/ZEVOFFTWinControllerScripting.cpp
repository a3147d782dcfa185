// The window as scripts see it: an element of the application's
// "FFTAnalyzers", with the properties of its settings table and those the
// FFT family shares (lengths, cursors, measurements).

#include "ZEVOFFTWinController.h"

#include "ZEVOFFTDataChannel.h"
#include "ZEVOOpenGLDataView.h"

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
    return ZEVODataViewWinController::horizontalCursorBarPopup(cursor);
}

void ZEVOFFTWinController::horizontalCursorBarPopupAction(QObject* sender)
{
    for (int cursor = 0; cursor < 2; ++cursor)
        if (QComboBox* popup = horizontalCursorBarPopup(cursor); popup && sender == popup)
            traceView_->setHorzCursorBarIndex(popup->currentIndex() - 1, static_cast<std::uint32_t>(cursor));
}
