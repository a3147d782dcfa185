#pragma once
// The window of the built-in tool "Room Analyzer". It holds one engine
// (ZEVORoomAnalyzer), takes an impulse response from a dual FFT analyzer's
// channel, an oscilloscope's captured store or an audio file, and shows
// the response, its squared form with decay curve and regression line, or
// one parameter over the bands, with an information text, a parameter
// table, controls in panels with a toolbar, its own export, and scripting
// ("roomAnalyzers"). One file per concern: Archive, Display, Sources,
// Controls, Export, Scripting, Toolbar. Main thread only; the engine runs
// synchronously there.

#include "FieldTable.h"
#include "ZEVOFieldControls.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVOPlotViewDelegate.h"
#include "ZEVOPlugInBase.h"
#include "ZEVORoomAnalyzerSettings.h"

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDial;
class QDockWidget;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolBar;
class QTreeView;
class ZEVOCapturedDataOutlineViewDataSource;
class ZEVOExtAudioFile;
class ZEVORoomAnalyzer;
class ZEVORoomParameterTableModel;
class ZEVOSegmentedControl;

class ZEVORoomAnalyzerWinController : public ZEVOPlugInBase, public ZEVOPlugInDataExport, public ZEVOPlotViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* kKindName = "Room Analyzer";
    static constexpr const char* kScriptKey = "roomAnalyzers";
    // Added to the archive: the source by identity (the window's name and
    // the channel's identifier), which a reordered project still finds.
    static constexpr const char* kSourceIdentityKey = "ZVORASourceIdentityKey";

    ZEVORoomAnalyzerWinController();
    explicit ZEVORoomAnalyzerWinController(const std::string& windowName);
    explicit ZEVORoomAnalyzerWinController(tsl::DecodeTag);
    ~ZEVORoomAnalyzerWinController() override;

    static const tsl::FieldTable<ZEVORoomAnalyzerWinController>& settingsTable();
    const ZEVORoomAnalyzerSettings& settings() const { return settings_; }
    ZEVORoomAnalyzer& engine() { return *roomAnalyzer_; }
    const ZEVORoomAnalyzer& engine() const { return *roomAnalyzer_; }

    // ZEVOPlugIn
    bool supportsDataExport() const override { return true; }
    bool hasSavePanelAccessoryView() const override { return true; }
    long isDataSourceInUse(const OVRAElement* item) const override;
    void updateDataSourceSelectionWithItem(OVRAElement* item) override;
    void projectOutlineChanged() override;
    void showWindow(QObject* sender) override;

    // ZEVOPlugInDataExport
    void exportData(QObject* sender) override;
    void setSavePanel(QFileDialog* panel) override;
    bool exportDataToFile(const std::string& path) override;
    bool exportDataToDirectory(const std::string& path) override;
    QWidget* savePanelAccessoryView() override;
    // "RoomAnalyzer.<type>" in the folder, whatever the panel shows.
    bool exportInto(const std::string& folder, const std::string& type);

    // Scripting: the container key is always "roomAnalyzers".
    void setContainer(tsl::ScriptableObject* container) override;
    void setContainer(tsl::ScriptableObject* container, const std::string& property) override;
    std::string scriptingClassName() const override { return "roomAnalyzer"; }

    // tsl::Archivable
    std::string archiveClassName() const override { return "ZEVORoomAnalyzerWinController"; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    // The display: plots the function, sets the ranges, places the cursors,
    // rewrites the information text and reloads the table.
    void updateDisplay(QObject* sender) override;
    void updateCursorState(ZEVOPlotView& view) override;
    void updateViewSelection(ZEVOPlotView& view) override;

    // ---- sources ---------------------------------------------------------
    // The last component of the loaded file's path, or "No File Loaded"
    // (and the response as it was) when the file cannot be opened.
    std::string loadIRFromAudioFile(const std::string& path);
    void selectSource(int segment);
    OVRAElement* oscopeDataSourceItem() const { return oscopeItem_; }
    OVRAElement* dfftDataSourceItem() const { return dfftItem_; }
    ZEVOExtAudioFile* loadedAudioFile() const { return loadedAudioFile_.get(); }
    const std::string& loadedAudioFilePath() const { return settings_.audioFilePath; }
    std::string impulseResponseName() const;
    // What the file panel offers: every extension libsndfile reads, in
    // both cases.
    static QStringList audioFileNameFilters();

    // ---- controls (what a user's change runs) -----------------------------
    void setFilterBandwidth(int bandwidth);
    void setFrequencyBandIndex(int index);
    void setDisplayFunction(const std::string& function);
    void setParameterTitle(const std::string& parameter);
    void setRegressionLineIndex(int index);
    void setEarlyTime(double seconds);
    bool setVerticalScaleIndex(int index);
    void setMaxDisplayValue(double top);
    // The circular slider moved to `position` (0 … 1 over a turn).
    void turnRangeTopSlider(double position);
    void setDataSelectionLeftEdgeTime(double seconds);
    void setDataSelectionRightEdgeTime(double seconds);
    void selectAll();
    void selectNone();
    void applyDecayLimits();
    void setCursorIndex(int cursor, std::int64_t index);
    std::int64_t cursorIndex(int cursor) const;
    // 10·log10 on "Squared IR", the sample on "IR", the band value on
    // "Parameters"; none outside the curve.
    std::optional<double> cursorValue(int cursor) const;

    // ---- what the controls show -------------------------------------------
    QComboBox* frequencyBandPopUp() const { return frequencyBandPopUp_; }
    QComboBox* verticalScalePopup() const { return verticalScalePopup_; }
    QComboBox* parametersPopUp() const { return parametersPopUp_; }
    QLineEdit* maxValueTextField() const { return maxValueTextField_; }
    QLineEdit* leftEdgeField() const { return dataSelectionLeftEdgeTextField_; }
    QLineEdit* rightEdgeField() const { return dataSelectionRightEdgeTextField_; }
    QLineEdit* earlyTimeField() const { return earlyTimeCutoffTextField_; }
    QDial* maxValueSlider() const { return maxValueSlider_; }
    QPlainTextEdit* infoTextView() const { return infoTextView_; }
    QTableView* parameterTable() const { return roomParameterTableView_; }
    ZEVORoomParameterTableModel* parameterTableModel() const { return tableModel_.get(); }
    ZEVOSegmentedControl* dataTypeSegControl() const { return dataTypeSegControl_; }
    ZEVOSegmentedControl* fileFormatSegControl() const { return fileFormatSegControl_; }
    QCheckBox* includeRawIRDataButton() const { return includeRawIRDataButton_; }
    QDockWidget* infoDrawer() const { return infoDrawer_; }
    QDockWidget* dataDrawer() const { return dataDrawer_; }
    QDockWidget* controlsDrawer() const { return controlsDrawer_; }
    QToolBar* toolbar() const { return toolbar_; }
    std::int64_t selectionStartIndex() const { return selectionStartIndex_; }
    std::int64_t selectionEndIndex() const { return selectionEndIndex_; }
    const std::string& infoString() const { return infoString_; }
    // The band's decimation factor, at least 1.
    std::int64_t decimationFactor() const;

    // ---- toolbar, panels and menus ------------------------------------------
    void setDrawerVisible(QDockWidget* drawer, bool visible);
    void toggleAllDrawers();
    // Answers whether the item is enabled (and checks the mode items).
    bool validateMenuItem(QAction* item);
    void setMouseCursorMode(int mode);
    int mouseCursorMode() const;
    // A mode item of the menus: its title picks the mode.
    void mouseCursorModeAction(QAction* item);
    static std::vector<std::string> toolbarDefaultItemIdentifiers();
    static std::vector<std::string> toolbarAllowedItemIdentifiers();
    // The user default that keeps the customised set for every room window.
    static std::string toolbarConfigurationKey();
    std::vector<std::string> toolbarItemIdentifiers() const;
    // The toolbar shown or hidden (closing the panels with it when the
    // user's default says so), a change of the project.
    void toggleToolbar();
    // The customising dialog; an accepted set is shown and kept.
    void runToolbarCustomizationPalette();
    // The zoom items: the directions by the item's shortcut.
    void zoomIn(QAction* sender);
    void zoomOut(QAction* sender);
    // One sample left or right for cursor 1 or 2; each marks the project changed.
    void cursorLeft();
    void cursorRight();
    void cursor2Left();
    void cursor2Right();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend struct ZEVORoomAnalyzerFields;
    void initialize();
    void buildWindow();
    QWidget* buildControls();
    QWidget* buildDataPanel();
    QWidget* buildAccessoryView();
    void buildToolbar();
    void fillToolbar(const std::vector<std::string>& identifiers);
    void buildMenus();
    void zoomBy(const QAction* sender, bool in);
    void stepCursor(std::size_t cursor, std::ptrdiff_t steps);
    void buildScripting();
    void bindControls();
    // The window's state into its controls, then the actions that follow.
    void applySettings();
    void markProjectChanged() const;

    // Display.
    void updateDisplayScale();
    void refreshInfoTextView();
    void relocateCursors(const std::string& key, std::size_t traces);
    void plotSquaredIR();
    // Everything the squared response's trace (the plot's first record on
    // "Squared IR") is made from. A redraw with an equal key keeps it.
    struct SquaredTraceKey {
        std::string band;
        bool normalize = false;
        std::int64_t bandwidth = 0;
        std::uint64_t responseRevision = 0;
        std::size_t length = 0;
        unsigned verticalAxisScale = 0;
        float dBMultiplier = 0.0f;
        float dBReference = 0.0f;
        unsigned plotType = 0;
        unsigned octaveScale = 0;
        bool operator==(const SquaredTraceKey&) const = default;
    };
    SquaredTraceKey squaredTraceKey() const;
    // Filters the response into its bands again; every trace made from the
    // earlier bands is out of date.
    void filterResponse();

    // Controls.
    void updateFrequencyBandPopUp();
    void updateVerticalScaleControls();
    void setVerticalScaleUnits(const std::string& units);
    void functionChanged();
    void storeCursorPositions(const std::string& key);
    void cursorFlagsChanged();
    void leftEdgeFollowsCursor();
    void rightEdgeFollowsCursor();
    double rangeTop() const;
    std::string currentUnitKey() const;
    double dictNumber(const tsl::Dictionary& d, const std::string& key) const;

    // Sources.
    void takeItem(OVRAElement* item);
    // The archived source, once an outline lists its window and channel;
    // until then the response stays empty rather than taking another one.
    void restoreSourceByIdentity();
    void takeAudioFile();
    void responseChanged();
    void updateAudioFileChannelPopUp(std::int64_t count);
    void openAudioFilePanel(const std::string& startFolder);

    // Export.
    void dataExportTypeChanged();
    void dataExportFormatChanged();
    std::string selectedFileType() const;

    ZEVORoomAnalyzerSettings settings_;
    ZEVOFieldControls<ZEVORoomAnalyzerWinController> fields_ {settingsTable(), *this};
    std::unique_ptr<ZEVORoomAnalyzer> roomAnalyzer_;
    ZEVONumericUnitFormatter valueFormatter_;
    std::unique_ptr<ZEVOExtAudioFile> loadedAudioFile_;
    OVRAElement* oscopeItem_ = nullptr;
    OVRAElement* dfftItem_ = nullptr;
    // The source named in a restored archive, until an outline shows it.
    std::string restoredSourceWindow_;
    std::string restoredSourceID_;
    std::int64_t selectionStartIndex_ = 0;
    std::int64_t selectionEndIndex_ = 0;
    bool needsCursorRelocation_ = false;
    // Counts the refilterings of the response.
    std::uint64_t responseRevision_ = 0;
    std::optional<SquaredTraceKey> squaredTraceKey_;
    std::string lastCursorPositionKey_;
    double prevRoundSliderValue_ = 0.0;
    std::string infoString_;
    bool loading_ = false;
    bool built_ = false;

    ZEVOPlotView* plot_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    // The toolbar's items by identifier, whether shown or not.
    std::map<std::string, QAction*> toolbarItems_;
    ZEVOSegmentedControl* mouseCursorModeControl_ = nullptr;
    QDockWidget* dataDrawer_ = nullptr;
    QDockWidget* infoDrawer_ = nullptr;
    QDockWidget* controlsDrawer_ = nullptr;
    QAction* dataDrawerItem_ = nullptr;
    QAction* infoDrawerItem_ = nullptr;
    QAction* controlsDrawerItem_ = nullptr;
    QPlainTextEdit* infoTextView_ = nullptr;
    QTableView* roomParameterTableView_ = nullptr;
    std::unique_ptr<ZEVORoomParameterTableModel> tableModel_;
    QLineEdit* impulseResponseNameTextField_ = nullptr;
    ZEVOSegmentedControl* filterBandwidthSegControl_ = nullptr;
    QLineEdit* earlyTimeCutoffTextField_ = nullptr;
    QComboBox* functionPopUp_ = nullptr;
    QComboBox* frequencyBandPopUp_ = nullptr;
    QLabel* frequencyBandLabel_ = nullptr;
    QCheckBox* normalizeButton_ = nullptr;
    QComboBox* regressionLinePopUp_ = nullptr;
    QComboBox* parametersPopUp_ = nullptr;
    QLabel* parametersLabel_ = nullptr;
    QComboBox* verticalScalePopup_ = nullptr;
    QLabel* verticalScaleUnitLabel_ = nullptr;
    QLabel* verticalScaleLabel_ = nullptr;
    QLineEdit* maxValueTextField_ = nullptr;
    QDial* maxValueSlider_ = nullptr;
    QLabel* maxValueLabel_ = nullptr;
    QCheckBox* autoscaleButton_ = nullptr;
    QCheckBox* drawCursor1Button_ = nullptr;
    QCheckBox* drawCursorBar1Button_ = nullptr;
    QCheckBox* peakTrackCursor1Button_ = nullptr;
    QCheckBox* drawCursor2Button_ = nullptr;
    QCheckBox* drawCursorBar2Button_ = nullptr;
    QCheckBox* peakTrackCursor2Button_ = nullptr;
    QLabel* leftEdgeLabel_ = nullptr;
    QLineEdit* dataSelectionLeftEdgeTextField_ = nullptr;
    QCheckBox* leftEdgeCursor1Button_ = nullptr;
    QLabel* rightEdgeLabel_ = nullptr;
    QLineEdit* dataSelectionRightEdgeTextField_ = nullptr;
    QCheckBox* rightEdgeCursor2Button_ = nullptr;
    QCheckBox* decayLimitsButton_ = nullptr;
    QPushButton* selectAllButton_ = nullptr;
    QPushButton* selectNoneButton_ = nullptr;
    ZEVOSegmentedControl* sourceControl_ = nullptr;
    QStackedWidget* sourceTabs_ = nullptr;
    QTreeView* dfftOutline_ = nullptr;
    QTreeView* oscopeOutline_ = nullptr;
    std::unique_ptr<ZEVOCapturedDataOutlineViewDataSource> dfftDataSource_;
    std::unique_ptr<ZEVOCapturedDataOutlineViewDataSource> oscopeDataSource_;
    QLabel* audioFileLabel_ = nullptr;
    QComboBox* audioFileChannelPopUp_ = nullptr;
    QPushButton* audioFileSelectButton_ = nullptr;
    QPointer<QWidget> savePanelAccessoryView_;
    ZEVOSegmentedControl* dataTypeSegControl_ = nullptr;
    ZEVOSegmentedControl* fileFormatSegControl_ = nullptr;
    QCheckBox* includeRawIRDataButton_ = nullptr;
    QPointer<QFileDialog> savePanel_;
};

// The kind, as the application registers it.
class ZEVORoomAnalyzerClass : public ZEVOPlugInClass {
public:
    std::string plugInPreferredName() const override { return ZEVORoomAnalyzerWinController::kKindName; }
    bool isLiveTool() const override { return false; }
    bool supportsDataExport() const override { return true; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return true; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override;
};
