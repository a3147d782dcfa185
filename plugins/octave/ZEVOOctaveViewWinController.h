#pragma once
// The octave-band analyzer window: the octave or third-octave band levels
// of one device input as bars (Lp, Leq or Lx of each band, with max-hold
// and peak-hold marks), the extended low bands shown or hidden, autoscale
// over every band, two band cursors that may follow the highest bar, and a
// read-out of the cursors' bands.
//
// Threads: the live channel reports (updateDisplay) on the device's worker
// thread inside the channel-update lock. There the window reads the bands
// once into a frame (bar values, marks, the autoscale choice, the highest
// bar) and posts the frame to the main thread, which applies it to the
// controls and the bar meter. The cursor read-out is rebuilt on the
// drawing thread under a try-lock of the info view and skipped while
// another rebuild runs.

#include "ZEVOFieldControls.h"
#include "ZEVOLevelWinController.h"
#include "ZEVOOctaveBarRules.h"

#include <QSize>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
struct ZEVOLevelDefaultKeys;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class ZEVOOctaveDataChannel;
class ZEVOQuartzAxisView;

class ZEVOOctaveViewWinController : public ZEVOLevelWinController {
    Q_OBJECT
public:
    static constexpr const char* kPlugInName = "Octave Band Analyzer";
    static constexpr const char* kArchiveClassName = "ZEVOOctaveViewWinController";
    static constexpr const char* kToolbarIdentifier = "Octave Band RTA Toolbar Identifier";
    static constexpr const char* kLiveChannelLabel = "Octave Analyzer";
    static constexpr std::uint32_t kMaxBands = 45;
    enum : std::uint32_t { Lp = 0, Leq = 1, Lx = 2 };
    static constexpr std::uint32_t kLevelTypeLp = 0x534c4c70; // 'SLLp'
    static constexpr std::uint32_t kLevelTypeLeq = 0x534c6571; // 'SLeq'
    static constexpr std::uint32_t kLevelTypeLx = 0x534c4c78; // 'SLLx'

    // A script's window: "Octave Analyzer ASc<n>", n counting from 1.
    ZEVOOctaveViewWinController();
    explicit ZEVOOctaveViewWinController(const std::string& windowName);
    explicit ZEVOOctaveViewWinController(tsl::DecodeTag);
    ~ZEVOOctaveViewWinController() override;

    ZEVOOctaveDataChannel* liveOctaveChannel() const;
    ZEVOOctaveDataChannel* shownOctaveChannel() const;

    // ---- run state --------------------------------------------------------
    // Refused, with a sheet, at a device rate no band filter is made for.
    void startTool() override;
    void stopTool() override;
    void deviceParametersChanged() override;
    // While the tool runs it stops, and the change goes on half a second
    // later (the device settles), then the tool starts again.
    void inputDevicePopupAction() override;
    bool validateMenuItem(QAction* item);
    std::vector<std::string> toolbarDefaultItemIdentifiers() const override;
    std::vector<std::string> toolbarAllowedItemIdentifiers() const override;

    // ---- display ----------------------------------------------------------
    // Worker thread (inside the channel-update lock) or main thread.
    void updateDisplay(ZEVOSLMDataChannel* channel) override;
    void updateCursorValuesAtIndex(const std::uint32_t* cursorIndexes, int count) override;
    bool enableCursorCheckboxAction(ZEVOOpenGLBarMeterView* view) override;
    void updateVerticalAxisView() override;
    void updateHorizontalAxisView() override;

    // ---- control actions --------------------------------------------------
    void bandwidthRadioButtonsAction();
    void showExtendedLFButtonAction();
    void soundLevelTypeRadioButtonsAction();
    void timeWeightingPopupAction();
    void frequencyWeightingPopupAction(QObject* sender);
    void percentileTextFieldAction();
    void setPercentileValue(std::int64_t percentile);
    void drawSecondaryLevelMaxButtonAction();
    void drawSecondaryLevelPeakButtonAction();
    void enableCursorCheckboxAction(QObject* sender);
    void horizontalBarCheckboxAction(QObject* sender);
    void peakTrackCheckboxAction();
    void cursorLeft();
    void cursorRight();
    void cursor2Left();
    void cursor2Right();
    void turnOffCursors();

    // ---- state --------------------------------------------------------------
    std::uint32_t bandwidth() const { return bandwidth_.load(); }
    bool extendedBandsShown() const { return extendedShown_.load(); }
    std::uint32_t soundLevelType() const { return soundLevelType_.load(); }
    std::int64_t percentileValue() const { return percentileValue_.load(); }
    std::uint32_t displayValueType() const { return settings_.soundLevelSubtype; }
    std::uint32_t numberOfBars() const;
    const std::string& unitLabeldB() const { return unitLabeldB_; }
    // Frames applied on the main thread since the window was made.
    std::uint64_t drawnFrames() const { return drawnFrames_.load(std::memory_order_relaxed); }

    // ---- controls -------------------------------------------------------------
    QComboBox* timeWeightingPopup() const { return timeWeightingPopup_; }
    QComboBox* frequencyWeightingPopup() const { return frequencyWeightingPopup_; }
    QButtonGroup* bandwidthRadioButtons() const { return bandwidthRadioButtons_; }
    QButtonGroup* soundLevelTypeRadioButtons() const { return soundLevelTypeRadioButtons_; }
    QLineEdit* percentileTextField() const { return percentileTextField_; }
    QCheckBox* drawSecondaryLevelMaxButton() const { return drawSecondaryLevelMaxButton_; }
    QCheckBox* drawSecondaryLevelPeakButton() const { return drawSecondaryLevelPeakButton_; }
    QCheckBox* showExtendedLFButton() const { return showExtendedLFButton_; }
    QCheckBox* enableCursorCheckbox(int cursor) const
    {
        return cursor == 0 ? enableCursor1Checkbox_ : enableCursor2Checkbox_;
    }
    QCheckBox* horizontalBarCheckbox(int cursor) const
    {
        return cursor == 0 ? horizontalBarCheckbox1_ : horizontalBarCheckbox2_;
    }
    QCheckBox* peakTrackCheckbox(int cursor) const { return cursor == 0 ? peakTrackCheckbox1_ : peakTrackCheckbox2_; }
    ZEVOQuartzAxisView* horizontalAxis() const { return horizontalAxis_; }
    ZEVOQuartzAxisView* verticalAxis() const { return verticalAxis_; }

    // ---- cursors (script properties) -----------------------------------------
    std::uint32_t cursorIndex(int cursor) const;
    void setCursorIndex(int cursor, std::int64_t index);
    double cursorFrequency(int cursor) const;
    void setCursorFrequency(int cursor, double frequency);
    // The level of the cursor's band in the shown channel; none without a
    // live source or channel.
    std::optional<double> cursorValue(int cursor) const;

    // ---- archive and scripting -------------------------------------------------
    template <class Window>
    friend void addLevelWindowFields(tsl::FieldTable<Window>& table, const ZEVOLevelDefaultKeys& defaults);
    static const tsl::FieldTable<ZEVOOctaveViewWinController>& settingsTable();
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    void setContainer(tsl::ScriptableObject* container) override;

    // What one report shows; built where the channel reports, applied on
    // the main thread.
    struct Frame {
        std::vector<float> bars;
        std::vector<float> maxMarks;
        std::vector<float> peakMarks;
        std::uint32_t peakTrackBar = 0;
        std::optional<ZEVOOctaveBarRules::Scale> autoscale;
    };

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;
    void updateDataChannels() override;
    void updateUIForChannel(ZEVOSLMDataChannel* channel) override;
    void displayShownChannel() override;
    void configureNewLiveChannel(ZEVOSLMDataChannel* channel) override;
    bool isOwnDataChannelClass(const ZEVOSLMDataChannel& channel) const override;

private:
    static constexpr QSize kDefaultSize {960, 560};
    static constexpr int kInfoDrawerWidth = 260;

    void initializeOctave();
    void buildWindow();
    QWidget* buildControls();
    void buildScripting();
    // The settings value into the controls, then the actions that follow
    // from it; `s` is the value the window was loaded with.
    void restoreWindow(const ZEVOLevelSettings& s);
    void newWindow(const ZEVOLevelSettings& s);
    Frame frameOf(ZEVOOctaveDataChannel& channel);
    void applyFrame(const Frame& frame);
    // The bar count, axis scale and window bandwidth of the selected cell.
    void applyBandLayout();
    void setBarCount(std::uint32_t count);
    void setSoundLevelTypeButton(std::uint32_t tag);
    void setBandwidthButton(std::uint32_t tag);
    std::uint32_t checkedSoundLevelType() const;
    void showSampleRateSheet();
    void continueDeviceChange();

    ZEVOFieldControls<ZEVOOctaveViewWinController> fields_ {settingsTable(), *this};
    // What the worker's frames read, published from the settings value.
    std::atomic<std::uint32_t> soundLevelType_ {Lp};
    std::atomic<std::int64_t> percentileValue_ {90};
    std::atomic<std::uint32_t> bandwidth_ {0};
    std::atomic<bool> extendedShown_ {false};
    std::atomic<bool> drawSecondaryLevelMax_ {false};
    std::atomic<bool> drawSecondaryLevelPeak_ {false};
    std::atomic<bool> peakTrack_[2] {false, false};
    std::atomic<std::uint64_t> drawnFrames_ {0};
    std::string unitLabeldB_;
    bool deviceChangePending_ = false;
    // The archived channel's bank is kept while the window restores it.
    bool restoring_ = false;

    QWidget* controlsPanel_ = nullptr;
    ZEVOQuartzAxisView* horizontalAxis_ = nullptr;
    ZEVOQuartzAxisView* verticalAxis_ = nullptr;
    QComboBox* timeWeightingPopup_ = nullptr;
    QComboBox* frequencyWeightingPopup_ = nullptr;
    QLineEdit* percentileTextField_ = nullptr;
    QLabel* percentileTextFieldLabel_ = nullptr;
    QButtonGroup* bandwidthRadioButtons_ = nullptr;
    QButtonGroup* soundLevelTypeRadioButtons_ = nullptr;
    QCheckBox* drawSecondaryLevelMaxButton_ = nullptr;
    QCheckBox* drawSecondaryLevelPeakButton_ = nullptr;
    QCheckBox* showExtendedLFButton_ = nullptr;
    QCheckBox* enableCursor1Checkbox_ = nullptr;
    QCheckBox* enableCursor2Checkbox_ = nullptr;
    QCheckBox* horizontalBarCheckbox1_ = nullptr;
    QCheckBox* horizontalBarCheckbox2_ = nullptr;
    QCheckBox* peakTrackCheckbox1_ = nullptr;
    QCheckBox* peakTrackCheckbox2_ = nullptr;
};
