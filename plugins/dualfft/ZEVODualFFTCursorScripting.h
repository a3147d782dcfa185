#pragma once
// The dual-channel analyzer window as the host of the cursor script
// properties the FFT family shares (shown, horizontal bar, peak tracking,
// harmonics, index, frequency, values): each control is the window's, each
// action the window's own with the control as sender. Main thread only.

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
    QCheckBox* enableCursorCheckbox(int cursor) const override;
    QComboBox* harmonicCursorPopup(int cursor) const override;
    QComboBox* peakTrackPopup(int cursor) const override;
    QComboBox* horizontalCursorBarPopup(int cursor) const override;
    void EnableCursorCheckboxAction(QObject* sender) override;
    void harmonicCursorPopupAction(QObject* sender) override;
    void peakTrackPopupAction(QObject* sender) override;
    void horizontalCursorBarPopupAction(QObject* sender) override;

private:
    // The cursor (0 or 1) whose control sender is, by the given accessor.
    int cursorOf(QObject* sender, QComboBox* (ZEVODualFFTCursorScripting::*popup)(int) const) const;

    ZEVODualFFTWinController& w_;
};
