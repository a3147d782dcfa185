#pragma once
// What the FFT family's script properties need of the tool window they
// describe: its option controls, its cursor controls with their actions,
// its channels and its trace view. A setter changes a control and then
// performs that control's own action, so a script does what a user would.
// Main thread only.

#include <cstddef>
#include <vector>

class QCheckBox;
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

    // Cursor controls, cursor 0 or 1; nullptr while the window has none.
    virtual QCheckBox* enableCursorCheckbox(int cursor) const = 0;
    virtual QComboBox* harmonicCursorPopup(int cursor) const = 0;
    virtual QComboBox* peakTrackPopup(int cursor) const = 0;
    virtual QComboBox* horizontalCursorBarPopup(int cursor) const = 0;
    // The controls' actions; the sender is the control concerned.
    virtual void EnableCursorCheckboxAction(QObject* sender) = 0;
    virtual void harmonicCursorPopupAction(QObject* sender) = 0;
    virtual void peakTrackPopupAction(QObject* sender) = 0;
    virtual void horizontalCursorBarPopupAction(QObject* sender) = 0;
};
