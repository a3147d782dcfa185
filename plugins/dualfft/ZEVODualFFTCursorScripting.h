#pragma once
// The dual-channel analyzer window as the host of the cursor script
// properties the FFT family shares (horizontal bar, index, frequency,
// values) and of its peak-tracking fields' objects: each control is the
// window's, each action the window's own with the control as sender. Main
// thread only.

#include "ZEVOFFTScriptingHost.h"

class ZEVODualFFTWinController;
namespace tsl {
class ScriptProperties;
}

class ZEVODualFFTCursorScripting : public ZEVOFFTScriptingHost {
public:
    // The window must outlive the properties added.
    explicit ZEVODualFFTCursorScripting(ZEVODualFFTWinController& window) : w_(window) {}
    void addProperties(tsl::ScriptProperties& properties);

    ZEVOFFTToolControls* scriptOptionControls() const override;
    ZEVOOpenGLDataView* scriptTraceView() const override;
    bool scriptToolIsRunning() const override;
    std::vector<ZEVOFFTDataChannel*> scriptLiveChannels() const override;
    ZEVOFFTDataChannel* scriptDataChannel(std::size_t index) const override;
    QComboBox* harmonicCursorPopup(int cursor) const override;
    QComboBox* peakTrackPopup(int cursor) const override;
    QComboBox* horizontalCursorBarPopup(int cursor) const override;
    void horizontalCursorBarPopupAction(QObject* sender) override;

private:
    ZEVODualFFTWinController& w_;
};
