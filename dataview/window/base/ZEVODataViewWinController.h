#pragma once
// The window every live tool derives from: its name and scripting identity,
// its window life (creation, restoration, hiding, closing with the save
// prompt), the choice of audio device and of sources with one analysis data
// channel per selected device channel, the sample path from the device's
// worker thread to those channels and back to the display, start, stop,
// capture and export with their script commands, its archive, the toolbar
// and the three side panels (signals left, information right, controls
// bottom), the menu bar, and the plot's mouse mode, cursors, zoom, pan bars
// and display settings.
//
// A tool subclass (docs/WRITING_A_TOOL.md) uses the tool API, declared
// first below, only; every field of the base is private:
// - in each constructor (new, scripting, DecodeTag) picks its data channel
//   class with setDataChannelClass<T>() (a time-domain or spectrum channel
//   or a level channel: the base holds every kind in one list);
// - in awakeFromNib() builds its controls, names its kind
//   (setPlugInPreferredName), installs its plot view (setDataView), its
//   display frame (setViewBorder) and controls (setControlsView), and calls
//   setupStandardWindow() (or the toolbar and panel set-ups one by one);
// - overrides the hooks it needs (updateDataChannels, setData,
//   dataIsReadyForDisplay, ...), and writes its own archive keys after
//   ZEVODataViewWinController::encode() and reads them after decode().
// The window loads (awakeFromNib, then windowDidLoad) when it is first shown
// or positioned, after construction and decoding are complete; a window
// decoded from a project looks its device up by unique identifier only
// then.
//
// Threads: everything runs on the main thread except setData() (the
// device's worker thread), dataIsReadyForDisplay() and
// updateInstrumentChannel() (the thread that analysed the block). The locks
// and their order are those of the lock helpers below.

#include "InfoOptionsWindowController.h"
#include "OVRAElement.h"
#include "ScriptProperties.h"
#include "ScriptableObject.h"
#include "ZEVODataChannel.h"
#include "ZEVODataChannelClient.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceChannelOutlineOwner.h"
#include "ZEVODisplayCommands.h"
#include "ZEVODisplayExport.h"
#include "ZEVODisplaySettingsClient.h"
#include "ZEVOExportableModule.h"
#include "ZEVOIndexSet.h"
#include "ZEVOLevelChannelClient.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVOPlugIn.h"
#include "ZEVOSourceSelection.h"
#include "ZEVOTraceViewWindow.h"
#include "ZVOLiveModuleCore.h"

#include <QIcon>
#include <QMainWindow>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QDockWidget;
class QFont;
class QLabel;
class QMenu;
class QScrollBar;
class QToolBar;
class QTreeView;
class ZEVODeviceChannel;
class ZEVOCapturedChannelOutline;
class ZEVODeviceChannelDataSource;
class ZEVODeviceChannelSetup;
class ZEVODeviceSetupWindowController;
class ZEVOInfoPanel;
struct ZEVOInfoRow;
class ZEVOOpenGLDataView;
class ZEVOQuartzAxisView;
class ZEVOTraceDisplay;
class ZEVOPlugInHost;
class ZEVOSegmentedControl;

namespace tsl {
struct Color;
class ScriptCommand;
class UserDefaults;
}

class ZEVODataViewWinController : public QMainWindow,
                                  public ZEVOPlugIn,
                                  public ZVOLiveModuleCore,
                                  public ZEVOExportableModule,
                                  public ZEVODataChannelClient,
                                  public ZEVOLevelChannelClient,
                                  public ZEVODataDestination,
                                  public ZEVODeviceChannelOutlineOwner,
                                  public ZEVOProjectOutlineClient,
                                  public ZEVOCapturedDataClient,
                                  public ZEVOScriptingContainment,
                                  public ZEVOTraceViewWindow,
                                  public ZEVOTraceViewPrinting,
                                  public ZEVODisplayImageExport,
                                  public ZEVODisplayPrinting,
                                  public ZEVODisplayCommands,
                                  public ZEVODisplaySettingsClient,
                                  public tsl::ScriptableObject,
                                  public tsl::ScriptPropertyOwner,
                                  public InfoOptionsParent,
                                  public tsl::Archivable {
    Q_OBJECT
public:
    // ==== The tool API ===================================================
    // What a tool subclass, and the helpers of its own plug-in, may call or
    // override, and nothing else of the base: docs/WRITING_A_TOOL.md lists
    // every member of it and tests/toolapi/check_tool_api.py keeps the two
    // and the tools' calls in step. The application and the base's
    // collaborators call the public part too; the protected part is the
    // tools' alone. The constructors and the destructor are every
    // subclass's and stand with the application's interface.

    // Toolbar item identifiers.
    static constexpr const char* kInfoDrawerItem = "Info Drawer Item Identifier";
    static constexpr const char* kDataDrawerItem = "Data Drawer Item Identifier";
    static constexpr const char* kControlsDrawerItem = "Controls Drawer Item Identifier";
    static constexpr const char* kDisplayPrefsItem = "Display Prefs Item Identifier";
    static constexpr const char* kStartAnalyzerItem = "Start Analyzer Item Identifier";
    static constexpr const char* kCaptureDataItem = "Capture Data Item Identifier";
    static constexpr const char* kExportDataItem = "Export Data Item Identifier";
    static constexpr const char* kMouseCursorModeItem = "Mouse Cursor Mode Item Identifier";
    // The items every toolbar may hold beside the tool's own.
    static constexpr const char* kPrintItem = "Print Item Identifier";
    static constexpr const char* kCustomizeItem = "Customize Item Identifier";
    static constexpr const char* kFlexibleSpaceItem = "Flexible Space Item Identifier";
    static constexpr const char* kSpaceItem = "Space Item Identifier";
    static constexpr const char* kSeparatorItem = "Separator Item Identifier";

    // ---- window life ----------------------------------------------------
    // Builds the window (awakeFromNib, windowDidLoad) once.
    void ensureWindowLoaded();
    bool isWindowLoaded() const { return windowLoaded_; }

    // ---- ZEVOPlugIn -------------------------------------------------------
    std::string moduleName() const override { return moduleName_; }
    void setModuleHidden(bool hidden) override;
    bool supportsDataExport() const override { return true; }
    bool supportsDataCapture() const override { return true; }
    unsigned numberOfCapturedDataStores() const override;
    OVRAElement* capturedDataStoreAtIndex(unsigned index) const override;
    long isDataSourceInUse(const OVRAElement* item) const override;
    void updateDataSourceSelectionWithItem(OVRAElement* item) override;
    void synchWithPreferences() override {}

    // ---- ZVOLiveModuleCore --------------------------------------------
    bool toolIsRunning() const override { return isAnalyzerRunning_.load(); }
    // The base forms: reset the live channels and mark running, or mark
    // stopped; both retitle the start item. Neither tells the application.
    void startTool() override;
    void stopTool() override;
    ZEVODeviceChannelSetup* selectedDevice() override;
    void captureCurrentData(QObject* sender) override;
    unsigned dataChannelCount() const override { return static_cast<unsigned>(dataChannels().size()); }
    // The channel, or captured copy, as the tool's class; nullptr out of
    // range or for another class.
    template <class T = ZEVODataChannel> T* dataChannel(unsigned index) const
    {
        return dynamic_cast<T*>(dataChannelAtIndex(index));
    }
    template <class T = ZEVODataChannel> T* capturedDataStore(unsigned index) const
    {
        return dynamic_cast<T*>(capturedDataStoreAtIndex(index));
    }
    void devicePropertiesChanged() override;
    void deviceParametersChanged() override;
    // The user's start and stop (toolbar item, menu item) or the window's
    // own (after a restore): see "ModuleStartDeviceKey".
    void toggleAnalyzer(QObject* sender) override;

    // ---- ZEVODataChannelClient -----------------------------------------
    // The base form hands a live channel's display data to the plot view
    // and asks for a redraw on the main thread, at most displayRefreshRate()
    // times a second.
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override;
    void updateInstrumentChannel(ZEVODataChannel* channel) override;
    void incAveragingComplete() override {}
    void removeCapturedDataChannel(ZEVODataChannel* channel) override;

    // ---- ZEVOLevelChannelClient -----------------------------------------
    // Any thread: the plot view takes new data and redraws on the main
    // thread, paced as dataIsReadyForDisplay().
    void updateDisplay(ZEVOSLMDataChannel* channel) override;
    void removeCapturedDataChannel(ZEVOSLMDataChannel* channel) override;

    // ---- sample path ----------------------------------------------------
    // Worker thread: while running, each live data channel whose source is
    // channel appends the block.
    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override;

    // ---- device choice ----------------------------------------------------
    ZEVODeviceChannel* mMasterOutputChannel() const override { return selection_.masterOutputChannel(); }
    // -1 when no device of the list has that identifier.
    std::int32_t getIndexOfDeviceWithUID(const std::string& uid) const;
    std::int32_t getIndexOfOutputDeviceWithUID(const std::string& uid) const;
    // Input-capable devices (true) or output-capable ones (false).
    std::uint32_t numAudioDevices(bool input) const;
    std::uint32_t numAudioDevices() const override;
    // The selected device's master input channel, whatever the index.
    ZEVODeviceChannel* getMasterChannelForDeviceAtIndex(std::uint32_t index) const override;
    void setHideDeviceSelection(bool hide);
    virtual void inputDevicePopupAction();
    QComboBox* inputDevicePopup() const { return inputDevicePopup_; }
    QComboBox* outputDevicePopup() const { return outputDevicePopup_; }

    // ---- sources and data channels --------------------------------------
    const std::vector<std::unique_ptr<ZVODataChannelCore>>& dataChannels() const { return selection_.channels(); }
    const std::vector<OVRAElement*>& selectedDataSources() const { return selection_.sources(); }
    std::uint32_t numSelectedLiveSources() const { return selection_.liveCount(); }
    std::uint32_t numSelectedDataSources() const { return selection_.sourceCount(); }
    void removeChannelSelections();
    // A script's route (attach) or unroute of a device channel into this
    // tool ("route tool FromChannel channel"): true when the tool now reads
    // (no longer reads) the channel, as its own source selection gives;
    // otherwise the running command's error says why and nothing changed.
    virtual bool routeSourceByScript(ZEVODeviceChannel* channel, bool attach);
    // The window stays a destination of a device channel while this is
    // above 0: the data channels fed by it and the tool's other uses.
    std::uint32_t deviceChannelUseCount(const ZEVODeviceChannel* channel) const;
    // Analyser channels: added by a button, then given a source.
    void addAnalyzerChannelAction();
    // The label of the live channel added as the number-th ("Analyzer %u").
    virtual std::string addedAnalyzerChannelLabel(std::uint32_t number) const;
    void removeAnalyzerChannel(ZVODataChannelCore* channel);
    // The live channel at position takes channel as its source.
    void moveAnalyzerChannelToSource(std::uint32_t position, ZEVODeviceChannel* channel);
    // The captured data of this kind's tools, in the signals drawer.
    ZEVOCapturedChannelOutline* capturedChannelOutline() const { return capturedChannelOutline_; }

    // ---- application notices -------------------------------------------
    void projectOutlineChanged() override;
    void capturedDataWasRemoved(OVRAElement* capturedData) override;

    // ---- display ---------------------------------------------------------
    // Hands the channel's display data to the plot view: a live channel as
    // the trace of its index, a selected captured source as the trace of
    // its place among the selected sources.
    void redrawChannel(ZEVODataChannel* channel);

    // ---- mouse mode, cursors, zoom and scrolling ------------------------
    // Cursor 1 one step left or right.
    void cursorLeft();
    void cursorRight();
    // Each popup of the horizontal bars of cursor 1 and 2 lists "Off", the
    // live channels and the selected captured sources, and keeps its choice
    // while it still names a source.
    void updateHorizontalCursorBarPopups();
    // The cursor's horizontal bar reads the chosen trace ("Off": none).
    void horizontalCursorBarPopupAction(QObject* sender);
    QComboBox* horizontalCursorBarPopup1() const { return horizontalCursorBarPopup1_; }
    QComboBox* horizontalCursorBarPopup2() const { return horizontalCursorBarPopup2_; }

    // ---- display settings --------------------------------------------------
    // The preferences window sends these to every tool after a change and
    // then setNeedsDisplayZVO(true). The base sets the plot view and the
    // axis views; tools with views of their own override them.
    virtual void setBackgroundColor(const tsl::Color& color);
    virtual void setSelectionColor(const tsl::Color& color);
    virtual void setGridColor(const tsl::Color& color);
    // Of the axis views' labels; both axes rebuild title and values.
    virtual void setTextColor(const tsl::Color& color);
    virtual void setTextBackgroundColor(const tsl::Color& color);
    // The axis views' font (not the window's own).
    virtual void setFont(const QFont& font);
    virtual void setGridWidth(float width);
    virtual void setCursorWidth(float width);
    virtual void setTrWidth(float width);
    virtual void setTraceDecimationType(std::uint32_t type);
    virtual void setTraceDecimationThreshold(float threshold);
    // For the bar-meter tools.
    virtual void setBarColorType(const std::string& type) { (void)type; }
    virtual void setCustomBarColor(const tsl::Color& color) { (void)color; }

    // ---- panels and toolbar ---------------------------------------------
    void openDataDrawer();
    QDockWidget* infoDrawer() const { return infoDrawer_; }
    // The information panel's rows.
    ZEVOInfoPanel* infoPanel() const { return infoTextView_; }

    // ---- read-out options ---------------------------------------------
    // The window's read-out options; the read-out reads them under the
    // info-view lock, which their ticks take too.
    InfoOptionsWindowController& infoSetupWindowController() { return *infoSetupWindowController_; }
    const InfoOptionsWindowController& infoSetupWindowController() const { return *infoSetupWindowController_; }
    // A tick changed: a tool that redraws on request (ZEVODisplayClient)
    // redraws, which rebuilds its read-out.
    void infoOptionsChanged() override;
    // A new toolbar shows the default items; the customise dialog offers
    // the allowed ones. Tools with items of their own add them.
    virtual std::vector<std::string> toolbarDefaultItemIdentifiers() const;
    virtual std::vector<std::string> toolbarAllowedItemIdentifiers() const;
    // Menu items: a "Start ..." or "Stop ..." item (not "... All") is
    // retitled by the running state; a "3D Track" item is off and disabled;
    // the mode items are checked by the mode; printing, page set-up and
    // copying need a window that offers them, cursor steps a trace view.
    // Answers whether the item is enabled.
    virtual bool validateMenuItem(QAction* item);

    // ---- scripting --------------------------------------------------------
    // Subclasses override it to give their container key too.
    virtual void setContainer(tsl::ScriptableObject* container);
    void setContainer(tsl::ScriptableObject* container, const std::string& property) override;

    // ---- archive ----------------------------------------------------------
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    bool restoredFromArchive() const { return restoredFromArchive_; }
    // Adds the info panel's "Lost input:" row when anything was lost; tools
    // call it where they hand their rows to the panel. Main thread.
    void appendInputLossesRow(std::vector<ZEVOInfoRow>& rows) const;

protected:
    // ---- device choice ----------------------------------------------------
    void setMMasterOutputChannel(ZEVODeviceChannel* channel) { selection_.setMasterOutputChannel(channel); }
    void updateDeviceProperties(bool input);
    void updateDeviceParameters(bool input);

    // ---- sources and data channels --------------------------------------
    void addNewDataChannel(OVRAElement* source);
    void removeDataChannelForSourceChannel(OVRAElement* source);
    // Whether a live data channel of the tool reads channel.
    virtual bool readsSourceChannel(const ZEVODeviceChannel* channel) const;
    // Whether channel is one of the selected device's channels; otherwise
    // the running command's error says so.
    bool isRoutableByScript(const ZEVODeviceChannel* channel) const;
    void removeSelectedDataSourceForAnalyzer(ZVODataChannelCore* channel);

    // ---- display ---------------------------------------------------------
    bool channelUpdate() const { return channelUpdate_.load(); }
    void setChannelUpdate(bool update) { channelUpdate_.store(update); }

    // ---- the tool's window alone -------------------------------------------
    // The base's archive keys in their order; without the selections, the
    // info panel's state and the cursor bars' choices for a tool that has
    // none of them (it writes its own keys after these).
    void encodeWindowKeys(tsl::KeyedArchiver& archiver, bool withSelections) const;
    // A tool adds the properties of its own settings to the window's.
    tsl::ScriptProperties& scriptPropertiesToExtend() { return scriptProperties_; }
    // The data channel class made for each live source: a ZEVODataChannel
    // made from (ZEVODataChannelClient*, index) or a level channel made from
    // (ZEVOLevelChannelClient*).
    template <class T> void setDataChannelClass()
    {
        selection_.setChannelClass(
            [this](std::uint32_t index) {
                std::unique_ptr<T> channel;
                if constexpr (std::is_constructible_v<T, ZEVODataChannelClient*, std::uint32_t>)
                    channel = std::make_unique<T>(static_cast<ZEVODataChannelClient*>(this), index);
                else
                    channel = std::make_unique<T>(static_cast<ZEVOLevelChannelClient*>(this));
                channel->setContainer(this, "dataChannels");
                return std::unique_ptr<ZVODataChannelCore>(std::move(channel));
            },
            [](const OVRAElement* item) { return dynamic_cast<const T*>(item) != nullptr; });
    }
    // A captured channel of this tool kind.
    bool isCapturedSource(const OVRAElement* item) const { return selection_.isCaptured(item); }
    void setPlugInPreferredName(const std::string& name) { plugInPreferredName_ = name; }
    // The device choice, the sources and the channels, read only: changes
    // go through the operations above, which keep them in step.
    const ZEVOSourceSelection& sourceSelection() const { return selection_; }
    // Live channel index; nullptr beyond the live channels.
    ZVODataChannelCore* liveDataChannel(std::size_t index) const { return selection_.liveChannel(index); }
    // The selected device's channels, inputs then outputs (none without a
    // device).
    std::vector<ZEVODeviceChannel*> selectedDeviceChannels() const;
    // Whether a restored window was saved running; the base's load starts
    // it again while this holds. A tool that restarts it itself clears it.
    bool restoredRunning() const { return wasAnalyzerRunning_; }
    void setRestoredRunning(bool running) { wasAnalyzerRunning_ = running; }
    // The unique identifier of the device a restored window was saved with.
    const std::string& restoredDeviceUID() const { return deviceUID_; }
    // A live channel decoded by the tool takes the place and source of the
    // one the base made; the base's is answered, for the tool to destroy.
    std::unique_ptr<ZVODataChannelCore> replaceLiveChannel(std::size_t index,
                                                           std::unique_ptr<ZVODataChannelCore> channel);
    // A captured copy decoded by the tool.
    void adoptCapturedChannel(std::unique_ptr<ZVODataChannelCore> channel);
    void resetLiveChannelBuffers() { selection_.resetLiveBuffers(); }
    // The device choice moved to another device: the base starts the
    // selection over on the new device's first channel.
    virtual void selectedDeviceChanged();
    // Live channel i leaves its source for channel i of the selected device
    // (its first when it has fewer); the channels keep their settings and
    // their places.
    void rebindLiveChannelsByPosition();
    // Live channels whose source is no channel of the selected device go;
    // the later ones move up.
    void dropLiveChannelsOffSelectedDevice();
    // Uses of a device channel beside the data channels (triggers), so that
    // the window stays its destination while they last.
    virtual std::uint32_t otherDeviceChannelUses(const ZEVODeviceChannel* channel) const
    {
        (void)channel;
        return 0;
    }
    // The live channels that are not frozen; archived for the tool.
    std::uint32_t channelsPlotting() const { return channelsPlotting_; }
    void setChannelsPlotting(std::uint32_t count) { channelsPlotting_ = count; }
    // Locks, in this order and never the other way: the data path (held by
    // setData() while it walks the live channels, and by every change of the
    // channel list), then a channel's buffer lock, then drawing (held while
    // the plot view's traces change). The main thread never takes drawing and
    // then another, and never waits for the worker while it holds the data
    // path. The channel-update lock guards the single live channel of the
    // level tools; the info-view lock the information text (the worker
    // takes it with try and skips a busy rebuild).
    std::unique_lock<std::mutex> lockDataPath() { return selection_.lockDataPath(); }
    std::unique_lock<std::mutex> tryLockDataPath() { return selection_.tryLockDataPath(); }
    std::unique_lock<std::recursive_mutex> lockDrawing() { return std::unique_lock(drawingLock_); }
    std::unique_lock<std::mutex> lockChannelUpdate() { return std::unique_lock(channelUpdateLock_); }
    // Owns the lock only when it was free.
    std::unique_lock<std::mutex> tryLockChannelUpdate()
    {
        return std::unique_lock(channelUpdateLock_, std::try_to_lock);
    }
    std::unique_lock<std::mutex> lockInfoView() { return std::unique_lock(infoViewLock_); }
    // Owns the lock only when it was free.
    std::unique_lock<std::mutex> tryLockInfoView() { return std::unique_lock(infoViewLock_, std::try_to_lock); }
    // Any thread: the read-out text goes to the information panel on the
    // main thread, without waiting; the inputs' losses follow it there.
    void postInfoText(std::string text);
    // The application as tools reach it; nullptr without one (tests).
    static ZEVOPlugInHost* host();
    // Marks the project changed.
    static void markProjectChanged();
    // The user defaults the tool's options start from.
    static tsl::UserDefaults& defaults();
    // Hooks, empty in the base.
    virtual void awakeFromNib() {}
    // Called after the channel list changed.
    virtual void updateDataChannels() {}
    virtual void updateHorizontalAxisView() {}
    virtual void updateVerticalAxisView() {}
    // The window's load: see the class comment. Subclasses that override it
    // call the base.
    virtual void windowDidLoad();
    // The user closes the window: asks whether to save the project first.
    virtual bool windowShouldClose();
    virtual void windowWillClose();
    // The mouse mode of the tool's mode control (0 select, 1 pan, 2 zoom,
    // 3 three-dimensional track); -1 while none is chosen.
    virtual int mouseCursorMode() const;
    // A tool without a select mode (no cursors to move): the mode control
    // offers pan and zoom only, starting in pan, its toolbar item says so,
    // and the "Select" menu item is off and disabled. After setDataView().
    void usePanZoomModeControl();
    // Views the tool installs (the window takes them as child widgets).
    // A data view is a ZEVOOpenGLDataView or implements ZEVOTraceDisplay.
    void setDataView(QWidget* view);
    // Any may be nullptr.
    void setAxisViews(ZEVOQuartzAxisView* horizontal, ZEVOQuartzAxisView* vertical, ZEVOQuartzAxisView* corner);
    // The pan bars of the trace view; their moves place its camera.
    void setScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    // The output device choice of a tool that drives outputs; its choices
    // run outputDevicePopupAction().
    void setOutputDevicePopup(QComboBox* popup);
    void setViewBorder(QWidget* border);
    QWidget* viewBorder() const { return viewBorder_; }
    void setControlsView(QWidget* controls);
    // A tool whose controls outgrow the base's fixed panel of 320 × 200
    // gives its controls drawer content sizes of its own, before the
    // drawer is set up: it opens `initial` high, the user sizes it between
    // the heights of `minimum` and `maximum`, along the window's edge it
    // spans the window down to `minimum`'s width, and controls that do not
    // fit scroll.
    void setControlsDrawerContentSizes(QSize initial, QSize minimum, QSize maximum);
    // The least window width at which such a drawer shows its controls'
    // whole width, scrolling them only up and down; 0 without one.
    int controlsDrawerFullWidth() const;
    // Without a device outline the tool lists its sources itself; the
    // restored selection then goes to analyser channels.
    void removeDataSourceOutlineView();
    // The toolbar with the standard items, then the three panels, then the
    // stored frame of a restored window.
    void setupStandardWindow(const std::string& toolbarIdentifier);
    void setupToolbarWithIdentifier(const std::string& identifier);
    // A template item for the toolbar, kept under its identifier; its
    // palette label is its icon text. A menu becomes the item's drop-down.
    QAction* addToolbarItem(const std::string& identifier, const std::string& label, const std::string& paletteLabel,
                            const std::string& toolTip, std::function<void()> action, const QIcon& icon = QIcon(),
                            QMenu* menu = nullptr);
    // The popups that choose the traces of the cursors' horizontal bars;
    // their choices run horizontalCursorBarPopupAction().
    void setHorizontalCursorBarPopups(QComboBox* cursor1, QComboBox* cursor2);
    void setupInfoDrawer();
    void setupDataDrawer();
    void setupControlsDrawer();
    // ==== End of the tool API ============================================

public:
    // ---- the application's and the collaborators' interface -----------
    // The user default under which hiding the toolbar from the View menu
    // closes the three panels too.
    static constexpr const char* kCloseAllDrawersWithToolbarKey = "CloseAllDrawersWithToolbarKey";
    // Script argument codes.
    static constexpr std::uint32_t kFormatText = 0x41547846; // 'ATxF'
    static constexpr std::uint32_t kFormatEPS = 0x46457073; // 'FEps'
    static constexpr std::uint32_t kFormatTIFF = 0x46546966; // 'FTif'
    // The user default that decides what starting a tool does to a stopped
    // device: 0 start it, 2 ask, anything else leave it.
    static constexpr const char* kModuleStartDeviceKey = "ModuleStartDeviceKey";

    // A tool made by a script: "Untitled N" for its name.
    ZEVODataViewWinController();
    // A tool the user added, named windowName.
    explicit ZEVODataViewWinController(const std::string& windowName);
    // An empty window for the unarchiver; decode() gives it its state.
    explicit ZEVODataViewWinController(tsl::DecodeTag);
    ~ZEVODataViewWinController() override;
    // "ASDV-<process id>-<n>", n counting from 1 over the process.
    static std::string calculateNewUniqueID();

    // ---- window life ----------------------------------------------------
    QWidget* viewWindow() { return this; }

    // ---- ZEVOPlugIn -------------------------------------------------------
    std::string plugInPreferredName() const override { return plugInPreferredName_; }
    void setModuleName(const std::string& name) override;
    bool isLiveTool() const override { return true; }
    bool isModuleHidden() const override { return hidden_; }
    void showWindow(QObject* sender) override;
    void closeModule(QObject* sender) override;
    bool hasSavePanelAccessoryView() const override { return false; }
    void setModuleShouldClose(bool shouldClose) { moduleShouldClose_ = shouldClose; }

    // ---- ZVOLiveModuleCore --------------------------------------------
    bool isArmed() const override { return isArmed_; }
    void setIsArmed(bool armed) override { isArmed_ = armed; }
    // Sends toggleAnalyzer() with the window when the state differs.
    void setToolIsRunning(bool running);
    ZVODataChannelCore* dataChannelAtIndex(unsigned index) const override;
    void refreshModuleWindowPosition() override;
    // Asks the application to export this tool's data.
    void exportData(QObject* sender);

    // ---- device choice ----------------------------------------------------
    ZEVODeviceChannel* mMasterInputChannel() const override { return selection_.masterInputChannel(); }
    void setMMasterInputChannel(ZEVODeviceChannel* channel) { selection_.setMasterInputChannel(channel); }
    ZEVODeviceChannelSetup* currentIODevice() const { return currentIODevice_; }
    void setCurrentIODevice(ZEVODeviceChannelSetup* device) { currentIODevice_ = device; }
    // Scripting: selects the device with the same unique identifier.
    void setSelectedDevice(ZEVODeviceChannelSetup* device);
    std::vector<ZEVODeviceChannelSetup*> availableDevices() const;
    std::int32_t getIndexOfInputDeviceWithUID(const std::string& uid) const;
    bool hideDeviceSelection() const { return hideDeviceSelection_; }
    void updateDeviceListPopup(bool input);
    void outputDevicePopupAction();

    // ---- sources and data channels --------------------------------------
    std::uint32_t numSelectedCapturedSources() const { return selection_.capturedCount(); }
    void resetChannelSelection();
    std::vector<ZEVODeviceChannel*> selectedChannels() const;
    // Each object through updateDataSourceSelectionWithItem(), after the
    // live selection is dropped.
    void setSelectedChannels(const std::vector<tsl::ScriptableObject*>& channels);
    ZVODataChannelCore* getDataChannelForSourceChannel(const ZEVODeviceChannel* channel) const;
    // The item at a row of the device outline with every master expanded:
    // each master row followed by its channels. nullptr beyond the end.
    ZEVODeviceChannel* deviceOutlineItemAtRow(std::uint32_t row) const;
    std::uint32_t deviceOutlineRowCount() const;
    ZEVODeviceChannelDataSource* inputChannelViewDataSource() const { return inputChannelViewDataSource_.get(); }
    QTreeView* dataSourceOutlineView() const { return dataSourceOutlineView_; }

    // ---- display ---------------------------------------------------------
    void setNeedsDisplayZVO(bool flag);
    ZEVOTraceDisplay* dataView() const { return dataView_; }
    // The trace view when the tool installed one of the views library.
    ZEVOOpenGLDataView* openGLDataView() const { return openGLDataView_; }
    // The view's zoom or camera changed: the scroll bar shows the visible
    // part and the axis view follows; a zoom of 1 hides the bar.
    void updateHorzScrollBar(double offset, double zoom) override;
    void updateVertScrollBar(double offset, double zoom) override;
    double displayRefreshRate() const { return displayRefreshRate_; }
    void setDisplayRefreshRate(double perSecond);

    // ---- mouse mode, cursors, zoom and scrolling ------------------------
    // The action of the mode control, of its toolbar item and of the
    // application's mode menu items. A menu item names its mode by the
    // start of its title ("Select", "Pan", "Zoom", "3D Track"; other titles
    // leave the control as it is); the control's own choice puts exactly
    // its item of the application's four on. The plot view then takes the
    // control's mode.
    void mouseCursorModeAction(QObject* sender);
    ZEVOSegmentedControl* mouseCursorModeControl() const { return mouseCursorModeControl_; }
    // The action of both pan bars for the part that was hit (a
    // QAbstractSlider::SliderAction): an arrow moves by 0.01, the slot
    // beside the knob by 0.1, within 0...1; then the plot view's camera
    // follows the bar. Other senders are ignored.
    void scrollTheDataView(QObject* sender, int part);
    // Menu actions, read by their shortcut: with Alt the plot zooms
    // vertically only; otherwise horizontally, and vertically too unless
    // the key is "+" or "_".
    void zoomIn(QAction* sender);
    void zoomOut(QAction* sender);

    // ---- display settings --------------------------------------------------
    // Trace colours (r, g, b, a) of the plot view.
    void setColor(const std::array<float, 4>& color, std::uint32_t channel);
    std::array<float, 4> getColorForChannel(std::uint32_t channel) const;
    // The plot view's cursor colours and its traces' preference colours, and
    // a redraw, as the preferences window's Apply ends.
    void setCursorColor(const tsl::Color& color, std::uint32_t cursor) override;
    void setPrefColor(const tsl::Color& color, std::uint32_t trace) override;
    void setNeedsDisplayFST(bool needsDisplay) override { setNeedsDisplayZVO(needsDisplay); }
    // The application's preferences on their display page.
    void openDisplayPrefs();

    // ---- display images and printing -------------------------------------
    // The display frame (setViewBorder) as a file, on the clipboard or on
    // paper, through ZEVODisplayImaging; without a frame nothing can be
    // made and each answers false.
    bool copyDisplayToFile(const std::string& path) override;
    bool copyDisplayToClipboard(const std::string& type) override;
    bool printDisplay(bool showPrintDialog) override;
    // The trace view's print request, the toolbar's print item and the
    // menus: the print dialog as a sheet.
    void print(QObject* sender) override;
    void printToolDisplay(QObject* sender) override;
    void runPageLayout(QObject* sender) override;
    // Edit > Copy: the display as PDF.
    void copy(QObject* sender) override;

    // ---- panels and toolbar ---------------------------------------------
    bool infoDrawerIsVisible() const { return infoDrawerIsVisible_; }
    bool dataDrawerIsVisible() const { return dataDrawerIsVisible_; }
    bool controlsDrawerIsVisible() const { return controlsDrawerIsVisible_; }
    void setInfoDrawerIsVisible(bool visible);
    void setDataDrawerIsVisible(bool visible);
    void setControlsDrawerIsVisible(bool visible);
    void openInfoDrawer();
    void closeInfoDrawer();
    void toggleInfoDrawer();
    void closeDataDrawer();
    void toggleDataDrawer();
    void openControlsDrawer();
    void closeControlsDrawer();
    void toggleControlsDrawer();
    void toggleAllDrawers();

    // ---- read-out options ---------------------------------------------
    // The info drawer's options button: on shows the options window ("<title>
    // Info"), off closes it. Other senders are ignored.
    QAbstractButton* openInfoSetupButton() const { return openInfoSetupButton_; }
    void showInfoSetupWindow(QObject* sender);
    void infoWindowClosed() override;
    QDockWidget* dataDrawer() const { return dataDrawer_; }
    QDockWidget* controlsDrawer() const { return controlsDrawer_; }
    QToolBar* toolbar() const { return toolbar_; }
    // The template item of an identifier; nullptr when there is none.
    QAction* toolbarItem(const std::string& identifier) const;
    // The item the toolbar shows for an identifier: the start item and the
    // three panel items are made once and kept, others are fresh copies of
    // their template; an unknown identifier gives an empty item.
    QAction* toolbarItemForIdentifier(const std::string& identifier, bool willBeInsertedIntoToolbar);
    // The toolbar's items now, spaces and separators included.
    std::vector<std::string> toolbarItemIdentifiers() const;
    // Shows those items and keeps them for every window of this toolbar
    // identifier.
    void setToolbarItemIdentifiers(const std::vector<std::string>& identifiers);
    // An item enters the toolbar: the print item is wired to printing.
    void toolbarWillAddItem(QAction* item);
    bool validateToolbarItem(const QAction* item) const;
    // The customise dialog, modal to the window.
    void runToolbarCustomizationPalette();
    // The View menu's toolbar item was chosen: shows or hides the toolbar;
    // hiding it closes the panels too when "CloseAllDrawersWithToolbarKey"
    // is on.
    void toolbarToggled(QAction* menuItem);
    // The toolbar's and panels' context menu: customise, hide the toolbar.
    QMenu* createPopupMenu() override;
    QAction* runAnalyzerToolbarItem() const { return runAnalyzerToolbarItem_; }

    // ---- scripting --------------------------------------------------------
    // The scripting name is the module name.
    std::string name() const { return moduleName_; }
    void setName(const std::string& name);
    // The name kept for the archive ("Untitled N", "Restored N" or the
    // archived one).
    const std::string& storedName() const { return name_; }
    const std::string& uniqueID() const { return uniqueID_; }
    void setUniqueID(const std::string& uniqueID);
    // nullptr is the application object.
    tsl::ScriptableObject* container() const { return container_; }
    const std::string& containerProperty() const { return containerProperty_; }
    std::string scriptingClassName() const override { return "dataViewWindow"; }
    tsl::ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override { return name(); }
    std::string scriptingUniqueID() const override { return uniqueID_; }
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override;
    const tsl::ScriptProperties& scriptProperties() const override { return scriptProperties_; }
    // Script commands: "start", "stop", "capture", "export", "grab",
    // "print". Each sets the command's result or its error. Export writes
    // the direct parameter (a tool window or one data channel) as every
    // element's export command does.
    void handleStartScriptCommand(tsl::ScriptCommand& command);
    void handleStopScriptCommand(tsl::ScriptCommand& command);
    void handleCaptureScriptCommand(tsl::ScriptCommand& command);
    bool handleExportScriptCommand(tsl::ScriptCommand& command);
    bool handleGrabScriptCommand(tsl::ScriptCommand& command);
    bool handlePrintScriptCommand(tsl::ScriptCommand& command);

    // ---- archive ----------------------------------------------------------
    // What the inputs of the live data channels lost since they were bound
    // (the scripting properties "lostFrames" and "overruns"). Main thread.
    ZEVODeviceLosses inputLosses() const;
    const std::array<float, 4>& windowRect() const { return windowRect_; }
    const std::vector<ZEVOIndexSet>& channelSelectionsArray() const { return channelSelectionsArray_; }
    std::uint32_t numCapturedChannelsSelected() const { return numCapturedChannelsSelected_; }

private:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void initialize();
    void buildWindow();
    void buildScripting();
    void setDrawerOpen(QDockWidget* drawer, bool& flag, QAction* item, bool open, const char* closeTip,
                       const char* openTip);
    void expandDeviceOutline();
    void reloadDeviceOutline();
    void reduceTracesToSources();
    void redrawAfterSelectionChange();
    void replayRestoredSelection();
    void encodeSelections(tsl::KeyedArchiver& archiver, ZEVODeviceChannelSetup* device, bool asRead) const;
    void selectRestoredCapturedRows();
    // Tool rows and captured channel rows of the tools of this kind, as the
    // captured-data outline lists them.
    std::vector<OVRAElement*> capturedOutlineRows() const;
    void startDeviceOfInputPopup();
    void notifyApplicationOfStart();
    // Detaches the window from every device channel it listens to and waits
    // until no delivery is inside it.
    void detachFromSources();
    bool selectedDeviceIsListed() const;
    void requestDisplay();
    void performDisplay();
    void retitleStartItem();
    void buildMouseCursorModeControl();
    // The control's segments are the modes from firstMode (0 select, 1 pan)
    // to zoom; segment 0 is chosen.
    void offerMouseCursorModes(int firstMode);
    void buildMenus();
    void zoomBy(const QAction* sender, bool in);
    // The application's four mode menu items; none without an application.
    static std::array<QAction*, 4> applicationModeItems();
    void fillToolbar(const std::vector<std::string>& identifiers);
    std::string toolbarConfigurationKey() const;
    void detachDataView();
    QWidget* buildInfoDrawerContent();
    // At load: the archived options' type, rows and ticks into the window's.
    void applyRestoredInfoOptions();

    ZEVODeviceSetupWindowController* deviceSetupController_ = nullptr;
    std::string plugInPreferredName_ = "Data View";
    ZEVODeviceChannelSetup* currentIODevice_ = nullptr;
    std::unique_ptr<ZEVODeviceChannelDataSource> inputChannelViewDataSource_;
    ZEVOCapturedChannelOutline* capturedChannelOutline_ = nullptr;
    ZEVOSourceSelection selection_ {this};
    std::string deviceUID_;
    // Outline rows of an archive in the older form, until replayed.
    std::vector<std::uint32_t> channelSelections_;
    std::uint32_t numChannelsSelected_ = 0;
    // Rebuilt by every write.
    mutable std::vector<ZEVOIndexSet> channelSelectionsArray_;
    std::vector<std::uint32_t> capturedChannelSelections_;
    mutable ZEVOIndexSet capturedSelectionSet_;
    mutable std::uint32_t numCapturedChannelsSelected_ = 0;
    // Set on the main thread, read by the analyses' display notices.
    std::atomic<std::uint32_t> channelsPlotting_ {0};
    std::vector<std::unique_ptr<ZEVODataChannel>> restoredDataChannels_;
    std::atomic<bool> channelUpdate_ {false};
    bool hideDeviceSelection_ = false;

    std::recursive_mutex drawingLock_;
    std::mutex infoViewLock_;
    std::mutex channelUpdateLock_;

    std::atomic<bool> isAnalyzerRunning_ {false};
    bool wasAnalyzerRunning_ = false;
    bool isArmed_ = true;
    QAction* runAnalyzerToolbarItem_ = nullptr;
    QAction* openInfoDrawerToolbarItem_ = nullptr;
    QAction* openDataDrawerToolbarItem_ = nullptr;
    QAction* openControlsDrawerToolbarItem_ = nullptr;
    std::map<std::string, QAction*> toolbarItems_;
    bool restoredFromArchive_ = false;
    std::string infoString_;
    ZEVONumberUnitFormatter valueFormatter_;

    QLabel* deviceSelectionText_ = nullptr;
    QComboBox* inputDevicePopup_ = nullptr;
    QComboBox* outputDevicePopup_ = nullptr;
    QTreeView* dataSourceOutlineView_ = nullptr;
    ZEVOTraceDisplay* dataView_ = nullptr;
    QWidget* dataViewWidget_ = nullptr;
    ZEVOOpenGLDataView* openGLDataView_ = nullptr;
    std::unique_ptr<ZEVOTraceDisplay> openGLTraceDisplay_;
    ZEVOQuartzAxisView* horizontalAxisView_ = nullptr;
    ZEVOQuartzAxisView* verticalAxisView_ = nullptr;
    ZEVOQuartzAxisView* cornerAxisView_ = nullptr;
    QScrollBar* horizontalScrollBar_ = nullptr;
    QScrollBar* verticalScrollBar_ = nullptr;
    QWidget* viewBorder_ = nullptr;
    QDockWidget* dataDrawer_ = nullptr;
    bool dataDrawerIsVisible_ = false;
    QDockWidget* infoDrawer_ = nullptr;
    bool infoDrawerIsVisible_ = true;
    ZEVOInfoPanel* infoTextView_ = nullptr;
    std::unique_ptr<InfoOptionsWindowController> infoSetupWindowController_;
    std::unique_ptr<InfoOptionsWindowController> restoredInfoSetupWinCtrl_;
    QAbstractButton* openInfoSetupButton_ = nullptr;
    QDockWidget* controlsDrawer_ = nullptr;
    bool controlsDrawerIsVisible_ = true;
    QWidget* controlsView_ = nullptr;
    struct DrawerContentSizes {
        QSize initial, minimum, maximum;
    };
    std::optional<DrawerContentSizes> controlsDrawerSizes_;
    ZEVOSegmentedControl* mouseCursorModeControl_ = nullptr;
    // The mode of the control's segment 0.
    int firstMouseCursorMode_ = 0;
    QComboBox* horizontalCursorBarPopup1_ = nullptr;
    QComboBox* horizontalCursorBarPopup2_ = nullptr;
    std::int32_t horzCursor1Selection_ = 0;
    std::int32_t horzCursor2Selection_ = 0;
    QToolBar* toolbar_ = nullptr;
    bool toolbarIsVisible_ = true;
    // x, y, width, height.
    mutable std::array<float, 4> windowRect_ {};
    float contentWidth_ = 0.0f;
    float contentHeight_ = 0.0f;
    std::string moduleName_;
    bool hidden_ = false;
    bool moduleShouldClose_ = false;

    tsl::ScriptableObject* container_ = nullptr;
    std::string containerProperty_;
    std::string uniqueID_;
    std::string name_;

    bool windowLoaded_ = false;
    bool closed_ = false;
    bool closingWithoutPrompt_ = false;
    double displayRefreshRate_ = 30.0;
    std::atomic<bool> displayScheduled_ {false};
    std::chrono::steady_clock::time_point lastDisplay_ {};
    tsl::ScriptProperties scriptProperties_;
};
