#pragma once
// What the FFT family's script properties need of the tool window they
// describe: its option controls, its cursor popups with the horizontal
// bars' action, its channels and its trace view. A setter changes a control
// and then performs that control's own action, so a script does what a
// user would. Main thread only.

#include <cstddef>
#include <vector>

class QComboBox;
class QObject;
class ZEVOFFTDataChannel;
class ZEVOFFTToolControls;
class ZEVOOpenGLDataView;

class ZEVOFFTScriptingHost {
public:
    virtual ~ZEVOFFTScriptingHost() = default;

    virtual ZEVOFFTToolControls* scriptOptionControls() const = 0;
    virtual ZEVOOpenGLDataView* scriptTraceView() const = 0;
    virtual bool scriptToolIsRunning() const = 0;
    // The live channels, in window order.
    virtual std::vector<ZEVOFFTDataChannel*> scriptLiveChannels() const = 0;
    // Data channel index of the window (live, then captured); nullptr
    // beyond them.
    virtual ZEVOFFTDataChannel* scriptDataChannel(std::size_t index) const = 0;

    // Cursor popups, cursor 0 or 1; nullptr while the window has none.
    virtual QComboBox* harmonicCursorPopup(int cursor) const = 0;
    virtual QComboBox* peakTrackPopup(int cursor) const = 0;
    virtual QComboBox* horizontalCursorBarPopup(int cursor) const = 0;
    // The bars' action; the sender is the popup concerned.
    virtual void horizontalCursorBarPopupAction(QObject* sender) = 0;
};
