#pragma once
// The noise dosimeter window: one live input measured A-weighted and Slow
// by a ZEVODosimeterDataChannel, its dose shown as one bar (100 % fills it)
// and as the read-out of dose, TWA, elapsed time and what the input lost;
// the criterion level, threshold and exchange rate of the live channel
// chosen from popups; a captured dose channel of the project shown in its
// place; the input recorded and the readings written to a measurement
// history (ZEVORecordingLevelWinController). The weighting tables exist for
// six rates only: a device more than 0.1 % off them cannot be measured, and
// starting is refused.
//
// Threads: the channel's reports (updateDisplay) arrive on the device's
// worker thread inside the channel-update lock; the window reads the
// channel there, appends the history row and posts the readings to the main
// thread, which draws them in the order they came.

#include "ZEVORecordingLevelWinController.h"

#include <QSize>

#include <atomic>
#include <string>
#include <vector>

class QComboBox;
class QWidget;
class ZEVODosimeterDataChannel;
class ZEVOQuartzDosimeterView;

class ZEVODosimeterWinController : public ZEVORecordingLevelWinController {
    Q_OBJECT
public:
    static constexpr const char* kPlugInName = "Noise Dosimeter";
    static constexpr const char* kArchiveClassName = "ZEVODosimeterWinController";
    static constexpr const char* kToolbarIdentifier = "Dosimeter Toolbar Identifier";
    static constexpr const char* kLiveChannelLabel = "Dosimeter";

    // A script's window: "Noise Dosimeter ASc<n>", n counting from 1.
    ZEVODosimeterWinController();
    explicit ZEVODosimeterWinController(const std::string& windowName);
    explicit ZEVODosimeterWinController(tsl::DecodeTag);
    ~ZEVODosimeterWinController() override;

    ZEVODosimeterDataChannel* liveDoseChannel() const;

    // ---- run state --------------------------------------------------------
    // Refused while the rate is unsupported: a script's start fails at once
    // with the reason, a user's meets the sheet. A start continues the dose.
    void startTool() override;
    // The read-out then shows the dose of every block measured, not only of
    // those up to the last report.
    void stopTool() override;
    void deviceParametersChanged() override;
    bool sampleRateSupported() const { return sampleRateSupported_; }
    bool validateMenuItem(QAction* item) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers() const override;
    std::vector<std::string> toolbarAllowedItemIdentifiers() const override;

    // ---- display and dose controls ----------------------------------------
    // Worker thread (inside the channel-update lock) or main thread.
    void updateDisplay(ZEVOSLMDataChannel* channel) override;
    void criterionLevelPopupAction();
    void thresholdLevelPopupAction();
    void exchangeRatePopupAction();
    // The popup's value as the live channel takes it.
    static double popupValue(const QComboBox* popup);
    // Selects the item titled "%1.0f" of value; false when there is none.
    static bool selectPopupValue(QComboBox* popup, double value);

    // ---- controls ---------------------------------------------------------
    ZEVOQuartzDosimeterView* dosimeterTextView() const { return dosimeterTextView_; }
    QComboBox* criterionLevelPopup() const { return criterionLevelPopup_; }
    QComboBox* thresholdLevelPopup() const { return thresholdLevelPopup_; }
    QComboBox* exchangeRatePopup() const { return exchangeRatePopup_; }
    std::uint64_t drawnReports() const { return drawnReports_.load(std::memory_order_relaxed); }

    // ---- archive and scripting ---------------------------------------------
    static const tsl::FieldTable<ZEVODosimeterWinController>& settingsTable();
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    void setContainer(tsl::ScriptableObject* container) override;

    // What one report shows; built on the worker, drawn on the main thread.
    struct Readout {
        float dose = 0.0f;
        float timeWeightedAverage = 0.0f;
        std::string timer;
    };

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void updateDataChannels() override;
    void updateUIForChannel(ZEVOSLMDataChannel* channel) override;
    void displayShownChannel() override;
    void configureNewLiveChannel(ZEVOSLMDataChannel* channel) override;
    bool isOwnDataChannelClass(const ZEVOSLMDataChannel& channel) const override;
    // The channel's lines, the weighting, the rule in whole decibels and the
    // columns: time, elapsed time, dose, TWA.
    std::string historyHeader(const std::string& createdLine, const ZEVOSLMHistory::Channel& channel) const override;

private:
    // Wide enough for the read-out beside the bar, high enough for the
    // dose figures and the lines below them.
    static constexpr QSize kDefaultSize {620, 560};

    void initializeDosimeter();
    void buildWindow();
    QWidget* buildControls();
    void buildScripting();
    void restoreWindow(const ZEVOLevelSettings& s);
    void newWindow(const ZEVOLevelSettings& s);
    void applyDoseSettingsTo(ZEVODosimeterDataChannel& channel) const;
    void drawReadout(const Readout& readout);
    // A script's value for a popup: one of its titles, or nothing changes.
    void setPopupByScript(QComboBox* popup, double value, void (ZEVODosimeterWinController::*action)());

    bool sampleRateSupported_ = false;
    bool loading_ = false;
    std::atomic<std::uint64_t> drawnReports_ {0};

    QWidget* controlsPanel_ = nullptr;
    ZEVOQuartzDosimeterView* dosimeterTextView_ = nullptr;
    QComboBox* criterionLevelPopup_ = nullptr;
    QComboBox* thresholdLevelPopup_ = nullptr;
    QComboBox* exchangeRatePopup_ = nullptr;
};
