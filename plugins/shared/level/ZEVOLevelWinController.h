#pragma once
// The window of a level tool (sound level meter, octave-band analyzer,
// dosimeter): exactly one live level channel at index 0 of the channels,
// fed by one device input under the channel-update lock, or one captured
// copy of such a channel shown in its place; a bar meter whose range is set
// by the vertical scale popup, the top field, a circular slider and
// autoscale; the device and live-channel popups; the live/captured switch.
//
// The single live channel, its source and the switch are the
// channel-neutral ZEVOSingleLiveChannelWinController's; this class types
// them to the level channel.
//
// Threads: setData() runs on the device's worker thread and hands the block
// to the live channel with the channel-update lock held; the channel then
// calls updateDisplay() there, still inside the lock. The tool computes
// its readings there and posts them to the main thread (no widget is
// touched off it). A redraw that the main thread asks for while the tool
// runs takes the lock too, so the two never draw or record at once.

#include "ZEVOLevelDisplayRules.h"
#include "ZEVOLevelSettings.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOSingleLiveChannelWinController.h"

#include <atomic>
#include <memory>
#include <mutex>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDial;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class ZEVOSLMDataChannel;

class ZEVOLevelWinController : public ZEVOSingleLiveChannelWinController, public ZEVOBarMeterWindow {
    Q_OBJECT
public:
    using ZEVOSingleLiveChannelWinController::ZEVOSingleLiveChannelWinController;
    ~ZEVOLevelWinController() override;

    // ---- the shown channel ------------------------------------------------
    ZEVOSLMDataChannel* liveLevelChannel() const;
    ZEVOSLMDataChannel* capturedChannel() const;
    // The live channel or the captured one, as the switch shows.
    ZEVOSLMDataChannel* shownChannel() const;

    // ---- operations every level window answers ----------------------------
    void removeCapturedDataChannel(ZEVOSLMDataChannel* channel) override;

    void displayDataTypeSegControlAction();
    void resetButtonAction();
    void verticalScalePopupAction();
    void maxValueTextFieldAction(QObject* sender);
    void maxValueSliderAction();
    void autoscaleButtonAction();
    void showGridButtonAction();
    void setBarColorType(const std::string& scheme);
    void setCustomBarColor(const tsl::Color& color);
    void startDisplayUpdateTimer();
    void stopDisplayUpdateTimer();
    bool hasDisplayUpdateTimer() const { return displayUpdateTimer_ != nullptr; }

    // The window's redraw of the shown channel from the main thread: while
    // the tool runs it waits for the worker's report to finish.
    void refreshDisplay() override;

    // ---- the range --------------------------------------------------------
    ZEVOLevelDisplayRules::Range range() const;
    std::uint32_t verticalScaleSelection() const { return verticalScaleSelection_.load(); }
    float scaleValue() const;
    // The autoscale button's state, for the worker's reports.
    bool autoscaleIsOn() const { return autoscaleOn_.load(std::memory_order_relaxed); }

    // The window's settings as a project holds them; before the window is
    // loaded, what the controls will show.
    const ZEVOLevelSettings& settings() const { return settings_; }

    // ---- controls (for scripts and tests) ---------------------------------
    ZEVOOpenGLBarMeterView* barMeterView() const { return barMeterView_; }
    QComboBox* verticalScalePopup() const { return verticalScalePopup_; }
    QLineEdit* maxValueTextField() const { return maxValueTextField_; }
    QDial* maxValueSlider() const { return maxValueSlider_; }
    QCheckBox* autoscaleButton() const { return autoscaleButton_; }
    QCheckBox* showGridButton() const { return showGridButton_; }
    QPushButton* resetButton() const { return resetButton_; }
    // 0 live, 1 captured.
    int displayDataTypeSelection() const;
    void setDisplayDataTypeSelection(int segment);
    void stopTool() override;

protected:
    ZEVOLevelSettings settings_;

    // The tool's steps.
    // Shows a channel's settings in the controls and read-outs.
    virtual void updateUIForChannel(ZEVOSLMDataChannel* channel) = 0;
    // Draws the shown channel; called with the channel-update lock held
    // while the tool runs, or on the main thread while it is stopped.
    virtual void displayShownChannel() = 0;
    // A new live channel was made: its label and first settings.
    virtual void configureNewLiveChannel(ZEVOSLMDataChannel* channel) = 0;
    // The range changed (the meter's labels).
    virtual void rangeChanged() {}
    // Whether a decoded channel is of the tool's own class.
    virtual bool isOwnDataChannelClass(const ZEVOSLMDataChannel& channel) const
    {
        (void)channel;
        return true;
    }

    // The selected device's nominal rate; 0 without a device.
    virtual double selectedDeviceRate();
    // The sheet that says the A and C weightings have no tables for the
    // device's rate.
    void showSampleRateNotSupported();
    // The meters' menu rules: zoom, cursors and the read-out's toggle
    // disabled, the modes of plots off and disabled, start and stop titled
    // for the run state (but "Start All" and "Stop All"), the rest enabled.
    bool validateMeterMenuItem(QAction* item, const QString& startTitle, const QString& stopTitle) const;
    // The meters' toolbar: the drawers, print, display preferences, start,
    // capture and export; no cursor modes or read-out, which they have not.
    static std::vector<std::string> meterToolbarDefaultItems();
    static std::vector<std::string> meterToolbarAllowedItems();
    // Builds the meter and the range controls; the tool lays them out.
    void buildLevelControls();
    // The display group's first three rows (scale, top and slider,
    // autoscale and grid); the tool adds its own from row 3.
    QGridLayout* newRangeLayout();
    // The percentile field's number clamped to 0…100 (`last` when the text
    // is none), written back and given to every level channel.
    std::int64_t applyPercentileText(QLineEdit* field, std::int64_t last);
    void windowWillClose() override;
    // The range from a top (the field's text is rewritten).
    void setMaxValue(float top);
    void setVerticalScaleSelection(std::uint32_t selection);
    // The range a loading window starts with: the settings value's scale
    // and top.
    void loadRange();
    // Bar colours from the shared keys, vertical bars, and the grid of the
    // settings value.
    void loadBarAppearance();
    void rebuildVerticalScaleMenu();
    ZEVONumberUnitFormatter& formatter() { return formatter_; }
    const ZEVONumberUnitFormatter& formatter() const { return formatter_; }

    // ---- the channels in an archive (ZEVOSingleLiveChannelWinController) ----
    void encodeLevelChannels(tsl::KeyedArchiver& archiver) const { encodeSingleLiveChannels(archiver); }
    void decodeLevelChannels(tsl::KeyedUnarchiver& unarchiver) { decodeSingleLiveChannels(unarchiver); }
    ZEVOSLMDataChannel* restoredInputChannel() const;
    void installRestoredInputChannel() { installRestoredLiveChannel(); }

private:
    // The neutral steps, typed to the level channel.
    void showChannelInControls(ZVODataChannelCore* channel) override;
    void configureMadeLiveChannel(ZVODataChannelCore* channel) override;
    bool acceptsDecodedChannel(const ZVODataChannelCore& channel) const override;

    std::atomic<bool> autoscaleOn_ {false};
    std::atomic<std::uint32_t> verticalScaleSelection_ {ZEVOLevelDisplayRules::kDefaultScaleSelection};
    mutable std::mutex rangeLock_;
    ZEVOLevelDisplayRules::Range range_;
    float prevRoundSliderValue_ = 0.0f;
    std::string barColorType_;
    std::optional<tsl::Color> customBarColor_;
    bool hasBarColorType_ = false;
    ZEVONumberUnitFormatter formatter_;

    ZEVOOpenGLBarMeterView* barMeterView_ = nullptr;
    QComboBox* verticalScalePopup_ = nullptr;
    QLineEdit* maxValueTextField_ = nullptr;
    QDial* maxValueSlider_ = nullptr;
    QCheckBox* autoscaleButton_ = nullptr;
    QCheckBox* showGridButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QToolButton* liveSegment_ = nullptr;
    QToolButton* capturedSegment_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    QTimer* displayUpdateTimer_ = nullptr;

protected:
    QToolButton* liveSegment() const { return liveSegment_; }
    QToolButton* capturedSegment() const { return capturedSegment_; }
};
