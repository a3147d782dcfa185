/*
 * Answers the shared cursor script properties by passing each request on to the analyzer window.
 * Requests for a control or the trace view load the window first, so a script gets real objects
 * even if the window was never opened. Questions about the running state and the channels go
 * straight to the window and do not load it. Nothing is cached, so each answer reflects the window
 * at the time of the call.
 */
#include "ZEVODualFFTCursorScripting.h"

#include "ZEVODualFFTWinController.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTScriptProperties.h"

#include <QComboBox>

namespace {

constexpr const char* kNoInputChannel = "The dual fft analyzer tool has no selected input channel.";

} // namespace

void ZEVODualFFTCursorScripting::addProperties(tsl::ScriptProperties& properties)
{
    // Without measurements the cursor values are an empty list, no error.
    ZEVOFFTScriptProperties::addCursors(properties, *this, kNoInputChannel, false);
}

// A script may ask before the window was shown: its controls come first.
ZEVOFFTToolControls* ZEVODualFFTCursorScripting::scriptOptionControls() const
{
    w_.ensureWindowLoaded();
    return w_.controls();
}

ZEVOOpenGLDataView* ZEVODualFFTCursorScripting::scriptTraceView() const
{
    w_.ensureWindowLoaded();
    return w_.traceView();
}

bool ZEVODualFFTCursorScripting::scriptToolIsRunning() const { return w_.toolIsRunning(); }

std::vector<ZEVOFFTDataChannel*> ZEVODualFFTCursorScripting::scriptLiveChannels() const { return w_.liveFFTChannels(); }

ZEVOFFTDataChannel* ZEVODualFFTCursorScripting::scriptDataChannel(std::size_t index) const
{
    // An index past the end gives null, and so does a channel that is not a ZEVOFFTDataChannel, so
    // callers must check the result.
    const auto& channels = w_.dataChannels();
    return index < channels.size() ? dynamic_cast<ZEVOFFTDataChannel*>(channels[index].get()) : nullptr;
}

QComboBox* ZEVODualFFTCursorScripting::harmonicCursorPopup(int cursor) const
{
    w_.ensureWindowLoaded();
    return w_.harmonicCursorPopup(cursor);
}

QComboBox* ZEVODualFFTCursorScripting::peakTrackPopup(int cursor) const
{
    w_.ensureWindowLoaded();
    return w_.peakTrackPopup(cursor);
}

QComboBox* ZEVODualFFTCursorScripting::horizontalCursorBarPopup(int cursor) const
{
    w_.ensureWindowLoaded();
    // Cursor 0 is the first bar; any other number gives the second.
    return cursor == 0 ? w_.horizontalCursorBarPopup1() : w_.horizontalCursorBarPopup2();
}

void ZEVODualFFTCursorScripting::horizontalCursorBarPopupAction(QObject* sender)
{
    w_.horizontalCursorBarPopupAction(sender);
}
