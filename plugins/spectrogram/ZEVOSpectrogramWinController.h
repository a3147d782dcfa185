#pragma once
// The spectrogram window: the history of short-time spectra of one device
// channel (one live ZEVOSpectrogramDataChannel) or of a captured copy of
// it, as a flat colour map or a surface in a 3-D view, with a colour bar
// in the view's colour map; the shared FFT option controls; redraws paced
// to the rate of the draw-rate popup.
//
// Threads: setData() runs on the device's worker thread and hands the block
// to the live channel under a try-lock of the channel-update lock (a busy
// lock drops the block and counts it); every replacement or removal of the
// live channel holds that lock. The channel analyses there and reports each
// spectrum inside its display lock (dataIsReadyForDisplay); the paced
// redraw appends the new columns to the view under the drawing lock from
// that thread. The main thread's full redraw of a stopped window takes the
// channel's display lock before the drawing lock, in the worker's order,
// and no channel setter runs while the drawing lock is held.

#include "ZEVOFFTDisplayPacer.h"
#include "ZEVOFFTToolControlsAnswers.h"
#include "ZEVOFieldControls.h"
#include "ZEVOSingleLiveChannelWinController.h"
#include "ZEVOSpectrogramSettings.h"

#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class ZEVOFFTToolControls;
class ZEVOOpenGLBarMeterView;
class ZEVOOpenGLDataView3D;
class ZEVOQuartzAxisView;
class ZEVOSpectrogramDataChannel;

class ZEVOSpectrogramWinController : public ZEVOFFTToolControlsAnswers<ZEVOSingleLiveChannelWinController> {
    Q_OBJECT
    using WindowBase = ZEVOFFTToolControlsAnswers<ZEVOSingleLiveChannelWinController>;

public:
    static constexpr const char* kPlugInName = "Spectrogram";
    static constexpr const char* kArchiveClassName = "ZEVOSpectrogramWinController";
    static constexpr const char* kToolbarIdentifier = "Spectrogram Toolbar Identifier";
    // A restored window settles its run state and scales this long after
    // it has loaded.
    static constexpr int kFinishRestorationDelayMs = 500;

    // A script's window: "Spectrogram ASc<n>", n counting from 1.
    ZEVOSpectrogramWinController();
    explicit ZEVOSpectrogramWinController(const std::string& windowName);
    explicit ZEVOSpectrogramWinController(tsl::DecodeTag);
    ~ZEVOSpectrogramWinController() override;

    // ---- the shown channel ------------------------------------------------
    ZEVOSpectrogramDataChannel* liveSpectrogram() const;
    ZEVOSpectrogramDataChannel* shownSpectrogram() const;

    // ---- data path and display (ZEVOSpectrogramWinControllerDataPath.cpp) --
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override;
    void updateInstrumentChannel(ZEVODataChannel* channel) override;
    void incAveragingComplete() override;
    void startTool() override;
    void stopTool() override;
    void deviceParametersChanged() override;
    // Main thread, stopped: the view takes the shown channel's whole history.
    void refreshDisplay() override;
    // Paced redraws since the window was made.
    std::uint64_t drawnRedraws() const { return drawnRedraws_.load(std::memory_order_relaxed); }
    const ZEVOFFTDisplayPacer& pacer() const { return pacer_; }
    // The user default "AllowRealtimeSurfacePlots" as the window was made.
    bool allowsRealtimeSurface() const { return surfPref_; }

    // ---- the display controls' actions -----------------------------------
    void displayDataTypeSegControlAction();
    void verticalScaleTypePopupAction();
    void timeScalePopupAction();
    void floorValueTextFieldAction();
    void ceilingValueTextFieldAction();
    void autoscaleButtonAction();
    void colorSchemePopupAction();
    void showColorScaleButtonAction();
    void drawRatePopupAction();
    void surfaceTypeRadioButtonsAction();
    void drawSurfaceButtonAction();
    // From the window itself (a running window that may not draw 3-D), the
    // remembered mesh state is kept.
    void drawMeshButtonAction(QObject* sender);
    void meshTypeRadioButtonsAction();
    void draw3DAxesButtonAction();
    void reset3DViewButtonAction();
    // A restored window, half a second after it loaded: a running tool
    // restarts, and the popup, the frequency axis and the magnitude range
    // follow the live channel.
    void finishRestoration();

    // ---- controls and views (for scripts and tests) -----------------------
    ZEVOFFTToolControls* controls() const { return controls_; }
    ZEVOOpenGLDataView3D* surfaceView() const { return surfaceView_; }
    ZEVOOpenGLBarMeterView* barMeterView() const { return barMeterView_; }
    ZEVOQuartzAxisView* colorScaleAxisView() const { return colorScaleAxisView_; }
    QComboBox* verticalScaleTypePopup() const { return verticalScaleTypePopup_; }
    QComboBox* timeScalePopup() const { return timeScalePopup_; }
    QComboBox* colorSchemePopup() const { return colorSchemePopup_; }
    QComboBox* drawRatePopup() const { return drawRatePopup_; }
    QComboBox* meshTypePopup() const { return meshTypePopup_; }
    QLineEdit* floorValueTextField() const { return floorValueTextField_; }
    QLineEdit* ceilingValueTextField() const { return ceilingValueTextField_; }
    QPushButton* autoscaleButton() const { return autoscaleButton_; }
    QCheckBox* showColorScaleButton() const { return showColorScaleButton_; }
    QCheckBox* drawMeshButton() const { return drawMeshButton_; }
    QRadioButton* surfaceTypeRadioButton(int row) const { return row == 0 ? flatMapButton_ : surfaceButton_; }
    double floorValue() const { return settings_.floorValue; }
    double ceilingValue() const { return settings_.ceilingValue; }

    // ---- ZEVOFFTToolControlsHost (the rest from ZEVOFFTToolControlsAnswers)
    void optionsDisplayChanged() override;
    void optionsMarkProjectChanged() override;

    // ---- archive and scripting (ZEVOSpectrogramWinControllerArchive.cpp) --
    using ZEVODataViewWinController::setContainer;
    // Scripts find the window in the application's "spectrograms".
    void setContainer(tsl::ScriptableObject* container) override;
    const ZEVOSpectrogramSettings& settings() const { return settings_; }
    static const tsl::FieldTable<ZEVOSpectrogramWinController>& settingsTable();
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;
    void updateDataChannels() override;
    void updateVerticalAxisView() override;
    void updateHorizontalAxisView() override;

private:
    // Readable at the default font: the history, its axes and the colour
    // bar above, the controls below.
    static constexpr QSize kDefaultSize {1000, 900};
    static constexpr QSize kPlotMinimumSize {360, 220};
    static constexpr int kVerticalAxisWidth = 84;
    static constexpr int kHorizontalAxisHeight = 44;
    static constexpr int kColorBarWidth = 28;

    void initializeSpectrogram();
    void buildPlotArea();
    void buildControls();
    QWidget* buildDisplayControls();
    void bindSettings();
    void fitPanelsToContents();
    // The steps of a new and of a restored window once the base has chosen
    // the device and the live channel.
    void setUpNewWindow();
    void setUpRestoredWindow();
    void showRestoredSpectralLines();
    // The display settings applied to the view, the bar and the channel.
    void applyDisplaySettings();
    // What the option controls show, noted in the settings value once the
    // window has loaded.
    void noteSettings();

    // ZEVOSingleLiveChannelWinController's steps.
    void showChannelInControls(ZVODataChannelCore* channel) override;
    void configureMadeLiveChannel(ZVODataChannelCore* channel) override;
    bool acceptsDecodedChannel(const ZVODataChannelCore& channel) const override;
    void sourceRefreshed() override;

    // Enables the options a captured channel cannot take.
    void updateUIForChannel(ZEVOSpectrogramDataChannel* channel);
    // The magnitude range of the shown channel into the value and the fields.
    void showChannelRange();
    void showRangeText();
    void applyRange(double floor, double ceiling);
    // Worker thread, inside the channel's display lock: the pending columns.
    void appendPendingColumns(ZEVOSpectrogramDataChannel* channel);
    // The view sized for the shown channel's columns and visible rows (its
    // picture cleared), and their places in it: the rows by frequency on
    // the frequency axis. Placing keeps the picture; under the drawing lock.
    void sizeViewForChannel(const ZEVOSpectrogramDataChannel* channel);
    void placeViewColumnsAndRows(const ZEVOSpectrogramDataChannel* channel);
    void updateColorBar();
    // Whether the running window must keep to the flat map.
    bool flatMapForced() const { return !surfPref_ && toolIsRunning(); }
    void showSegment(int segment);

    ZEVOSpectrogramSettings settings_;
    std::unique_ptr<ZEVOFieldControls<ZEVOSpectrogramWinController>> fields_;
    bool settingsShown_ = false;
    bool surfPref_ = true;
    // The live channel (by identifier) that has taken a new channel's options.
    std::string configuredChannel_;
    ZEVOFFTDisplayPacer pacer_;
    std::atomic<std::uint64_t> drawnRedraws_ {0};

    ZEVOFFTToolControls* controls_ = nullptr;
    ZEVOOpenGLDataView3D* surfaceView_ = nullptr;
    ZEVOOpenGLBarMeterView* barMeterView_ = nullptr;
    QWidget* colorBarColumn_ = nullptr;
    ZEVOQuartzAxisView* horizontalAxis_ = nullptr;
    ZEVOQuartzAxisView* verticalAxis_ = nullptr;
    ZEVOQuartzAxisView* colorScaleAxisView_ = nullptr;
    QWidget* controlsPanel_ = nullptr;
    QComboBox* verticalScaleTypePopup_ = nullptr;
    QComboBox* timeScalePopup_ = nullptr;
    QComboBox* colorSchemePopup_ = nullptr;
    QComboBox* drawRatePopup_ = nullptr;
    QComboBox* meshTypePopup_ = nullptr;
    QLineEdit* floorValueTextField_ = nullptr;
    QLineEdit* ceilingValueTextField_ = nullptr;
    QPushButton* autoscaleButton_ = nullptr;
    QCheckBox* showColorScaleButton_ = nullptr;
    QCheckBox* drawSurfaceButton_ = nullptr;
    QCheckBox* drawMeshButton_ = nullptr;
    QCheckBox* draw3DAxesButton_ = nullptr;
    QPushButton* reset3DViewButton_ = nullptr;
    QButtonGroup* surfaceTypeButtons_ = nullptr;
    QRadioButton* flatMapButton_ = nullptr;
    QRadioButton* surfaceButton_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    QToolButton* liveSegment_ = nullptr;
    QToolButton* capturedSegment_ = nullptr;
};
