#pragma once
// The sound level meter window: one input measured with a frequency
// weighting (Flat, A, C), a time weighting (Fast, Slow, Impulse) and one of
// the levels Lp, Leq and Lx, shown as one bar with maximum and peak lines
// and as a large numeric read-out; the input's sensitivity typed or
// calibrated against a known level; the input recorded to an audio file
// and the readings to a measurement history while it runs.
//
// Threads: the channel's reports (updateDisplay) arrive on the device's
// worker thread inside the channel-update lock. There the window reads the
// channel once, appends the history row and posts the readings to the main
// thread, which draws them in the order they came. Recording and history
// are the recording level window's (ZEVORecordingLevelWinController).

#include "ZEVOFieldControls.h"
#include "ZEVORecordingLevelWinController.h"

#include <QSize>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
struct ZEVOLevelDefaultKeys;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ZEVOQuartzSLMView;

class ZEVOSLMWinController : public ZEVORecordingLevelWinController {
    Q_OBJECT
public:
    static constexpr const char* kPlugInName = "Sound Level Meter";
    static constexpr const char* kArchiveClassName = "ZEVOSLMWinController";
    static constexpr const char* kToolbarIdentifier = "SLM Toolbar Identifier";
    static constexpr const char* kLiveChannelLabel = "SLM";
    // Level types.
    enum : std::uint32_t { Lp = 0, Leq = 1, Lx = 2 };
    // Script codes of the level types.
    static constexpr std::uint32_t kLevelTypeLp = 0x534c4c70; // 'SLLp'
    static constexpr std::uint32_t kLevelTypeLeq = 0x534c6571; // 'SLeq'
    static constexpr std::uint32_t kLevelTypeLx = 0x534c4c78; // 'SLLx'

    // A script's window: "Sound Level Meter ASc<n>", n counting from 1.
    ZEVOSLMWinController();
    explicit ZEVOSLMWinController(const std::string& windowName);
    explicit ZEVOSLMWinController(tsl::DecodeTag);
    ~ZEVOSLMWinController() override;

    // ---- run state --------------------------------------------------------
    void startTool() override;
    void stopTool() override;
    void deviceParametersChanged() override;
    // The items of the window's menus: see the table of the meter's menu.
    bool validateMenuItem(QAction* item);
    // The meter's toolbar: the drawers, print, display preferences, start,
    // capture and export; no cursor modes or read-out, which it has not.
    std::vector<std::string> toolbarDefaultItemIdentifiers() const override;
    std::vector<std::string> toolbarAllowedItemIdentifiers() const override;
    // "Sound Level Meter <n>".
    std::string addedAnalyzerChannelLabel(std::uint32_t number) const override;

    // ---- display and measurement controls ---------------------------------
    // Worker thread (inside the channel-update lock) or main thread.
    void updateDisplay(ZEVOSLMDataChannel* channel) override;
    void timeWeightingPopupAction();
    void frequencyWeightingPopupAction(QObject* sender);
    void soundLevelTypeRadioButtonsAction();
    void percentileTextFieldAction();
    void setPercentileValue(std::int64_t percentile);
    std::int64_t percentileValue() const { return percentileValue_.load(); }
    std::uint32_t soundLevelType() const { return soundLevelType_.load(); }
    void updateChannelFromUI();
    void updateChannelSensitivityText();
    // False when the typed sensitivity was refused.
    bool channelSensitivityTextFieldAction(QObject* sender);
    bool calibrateButtonAction(QObject* sender);
    const std::string& unitLabeldB() const { return unitLabeldB_; }

    // ---- controls ---------------------------------------------------------
    ZEVOQuartzSLMView* slmTextView() const { return slmTextView_; }
    QComboBox* timeWeightingPopup() const { return timeWeightingPopup_; }
    QComboBox* frequencyWeightingPopup() const { return frequencyWeightingPopup_; }
    QButtonGroup* soundLevelTypeRadioButtons() const { return soundLevelTypeButtons_; }
    QLineEdit* percentileTextField() const { return percentileTextField_; }
    QLineEdit* calibratedInputLevelTextField() const { return calibratedInputLevelTextField_; }
    QLineEdit* channelInputSensitivityTextField() const { return channelInputSensitivityTextField_; }
    QPushButton* channelInputCalibrationButton() const { return channelInputCalibrationButton_; }
    QLabel* barMeterMaxValueText() const { return barMeterMaxValueText_; }
    QLabel* barMeterMinValueText() const { return barMeterMinValueText_; }
    // Reports drawn on the main thread since the window was made.
    std::uint64_t drawnReports() const { return drawnReports_.load(std::memory_order_relaxed); }

    // ---- archive and scripting ---------------------------------------------
    template <class Window>
    friend void addLevelWindowFields(tsl::FieldTable<Window>& table, const ZEVOLevelDefaultKeys& defaults);
    static const tsl::FieldTable<ZEVOSLMWinController>& settingsTable();
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    void setContainer(tsl::ScriptableObject* container) override;

    // What one report shows; built on the worker, drawn on the main thread.
    struct Readout {
        std::uint32_t levelType = Lp;
        float level = 0.0f;
        double max = 0.0;
        double peak = 0.0;
        std::string timer;
        bool clippedSinceReset = false;
        bool clipped = false;
        float bar = 0.0f;
        float maxBar = 0.0f;
        float peakBar = 0.0f;
        std::optional<float> autoscaleTop;
    };

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void updateDataChannels() override;
    void updateUIForChannel(ZEVOSLMDataChannel* channel) override;
    void displayShownChannel() override;
    void configureNewLiveChannel(ZEVOSLMDataChannel* channel) override;
    void sourceRefreshed() override { updateChannelSensitivityText(); }
    void rangeChanged() override;
    std::string historyHeader(const std::string& createdLine, const ZEVOSLMHistory::Channel& channel) const override;

private:
    static constexpr QSize kDefaultSize {660, 680};

    void initializeSLM();
    void buildWindow();
    QWidget* buildControls();
    void buildScripting();
    Readout readoutOf(ZEVOSLMDataChannel& channel);
    void drawReadout(const Readout& readout);
    // The settings value into the controls, then the actions that follow
    // from it; `s` is the value the window was loaded with.
    void restoreWindow(const ZEVOLevelSettings& s);
    void newWindow(const ZEVOLevelSettings& s);
    void setSoundLevelTypeButton(std::uint32_t tag);
    std::uint32_t checkedSoundLevelType() const;
    static std::string weightingText(std::uint32_t selection);
    static std::string timeText(std::uint32_t weighting, bool shortImpulse);

    ZEVOFieldControls<ZEVOSLMWinController> fields_ {settingsTable(), *this};
    std::atomic<std::uint64_t> drawnReports_ {0};

    // The level type and percentile as the worker's reports read them.
    std::atomic<std::uint32_t> soundLevelType_ {Lp};
    std::atomic<std::int64_t> percentileValue_ {90};
    std::string unitLabeldB_;

    QWidget* controlsPanel_ = nullptr;
    ZEVOQuartzSLMView* slmTextView_ = nullptr;
    QLabel* barMeterMaxValueText_ = nullptr;
    QLabel* barMeterMinValueText_ = nullptr;
    QComboBox* timeWeightingPopup_ = nullptr;
    QComboBox* frequencyWeightingPopup_ = nullptr;
    QButtonGroup* soundLevelTypeButtons_ = nullptr;
    QLineEdit* percentileTextField_ = nullptr;
    QLineEdit* calibratedInputLevelTextField_ = nullptr;
    QLineEdit* channelInputSensitivityTextField_ = nullptr;
    QPushButton* channelInputCalibrationButton_ = nullptr;
};
