// The tool window's part of a project file, and the replay of a restored
// selection when the window loads.

#include "ZEVODataViewWinController.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptingApplication.h"
#include "ZEVOArchivedGeometry.h"
#include "ZEVOCapturedChannelDataSource.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOPlugInHost.h"

#include <QComboBox>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// These strings are the format of the project file: encodeWindowKeys and decode meet only through
// them, so changing one makes decode miss that value in projects already saved.
const char* const kWindowTitleKey = "ZEVOWindowTitleKey";
const char* const kContentWidthKey = "ZEVOWindowContentWidthKey";
const char* const kContentHeightKey = "ZEVOWindowContentHeightKey";
const char* const kWindowFrameKey = "ZEVOWindowFrameKey";
const char* const kToolHiddenKey = "ZEVOToolHiddenKey";
const char* const kDataDrawerVisibleKey = "ZEVODataDrawerVisibleKey";
const char* const kInfoDrawerVisibleKey = "ZEVOInfoDrawerVisibleKey";
const char* const kControlsDrawerVisibleKey = "ZEVOControlsDrawerVisibleKey";
const char* const kToolbarVisibleKey = "ZEVOToolbarVisibleKey";
const char* const kDeviceUIDKey = "ZEVODeviceUIDKey";
const char* const kChannelSelectionsArrayKey = "ZEVOChannelSelectionsArrayKey";
const char* const kNumCapturedSelectedKey = "ZEVONumCaptrdChannelsSelectedKey";
const char* const kCapturedSelectionsIndexSetKey = "ZEVOCaptrdChannelSelectionsIndexSetKey";
const char* const kIsAnalyzerRunningKey = "ZEVOIsAnalyzerRunningKey";
const char* const kIsToolArmedKey = "ZEVOIsToolArmedKey";
const char* const kCursor1SelectionKey = "ZEVOCursor1HorzBarSelectionKey";
const char* const kCursor2SelectionKey = "ZEVOCursor2HorzBarSelectionKey";
const char* const kInfoWindowControllerKey = "ZEVOInfoWindowControllerKey";
const char* const kNumChannelsPlottingKey = "ZEVONumChannelsPlottingKey";
const char* const kNameKey = "OVRA_Element_Name_Key";
const char* const kUniqueIDKey = "OVRA_Element_Unique_ID_Key";
const char* const kContainerKey = "OVRA_Element_Container_Key";
const char* const kContainerPropertyKey = "OVRA_Element_Container_Property_Key";
// Read only: the selection of older archives.
const char* const kChannelSelectionsIndexSetKey = "ZEVOChannelSelectionsIndexSetKey";
// Says how many 32-bit words to take from kChannelSelectionsKey. wordsOf stops earlier when the
// data holds fewer.
const char* const kNumChannelsSelectedKey = "ZEVONumChannelsSelectedKey";
const char* const kChannelSelectionsKey = "ZEVOChannelSelectionsKey";
// Raw row numbers, counted by kNumCapturedSelectedKey. That count is still written, but it is read
// only when an archive has no index set of captured rows.
const char* const kCapturedSelectionsKey = "ZEVOCaptrdChannelSelectionsKey";

// Has to stay the same string that archiveClassName() returns.
const tsl::ArchiveClassRegistration<ZEVODataViewWinController> registration("ZEVODataViewWinController");

// Shared by all windows in the process and atomic, so two restored windows never draw the same
// number. fetch_add returns the old value, which makes the first name "Restored 1".
std::atomic<long> gRestoredCounter {1};

// count 32-bit words of data in the writer's byte order.
std::vector<std::uint32_t> wordsOf(const tsl::Data& data, std::int64_t count, bool swap)
{
    std::vector<std::uint32_t> words;
    // A negative count becomes 0, and the division drops a partial last word. A count of 5 with 14
    // bytes of data gives min(5, 14 / 4) = 3 words, so a wrong count cannot read past the end.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), data.size() / 4);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t word;
        // Copied bytewise because the data need not be aligned for a 32-bit read.
        std::memcpy(&word, data.data() + 4 * i, 4);
        words.push_back(swap ? __builtin_bswap32(word) : word);
    }
    return words;
}

} // namespace

std::string ZEVODataViewWinController::archiveClassName() const { return "ZEVODataViewWinController"; }

// The position in the returned vector is the outline row number that goes into the archive.
// Entries without a channel therefore stay in as null, and callers test for null before using one.
std::vector<OVRAElement*> ZEVODataViewWinController::capturedOutlineRows() const
{
    std::vector<OVRAElement*> rows;
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    for (const auto& row : ZEVOCapturedChannelDataSource::capturedOutlineRows(
             application ? application->modulesOfKind(plugInPreferredName_) : nullptr))
        rows.push_back(row.channel);
    return rows;
}

void ZEVODataViewWinController::encode(tsl::KeyedArchiver& archiver) const { encodeWindowKeys(archiver, true); }

// Without selections it leaves out the info drawer flag, the live and captured selections and both
// cursor popups; the remaining keys are written in either case.
void ZEVODataViewWinController::encodeWindowKeys(tsl::KeyedArchiver& archiver, bool withSelections) const
{
    // The window frame below goes out as raw bytes in host order, and decode needs this record to
    // tell whether to swap them.
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    archiver.encodeString(kWindowTitleKey, moduleName_);
    archiver.encodeFloat(kContentWidthKey, static_cast<float>(width()));
    archiver.encodeFloat(kContentHeightKey, static_cast<float>(height()));
    // Refreshed from the widget on each save, even though the method is const. The array is
    // written as it lies in memory, four floats or 16 bytes, and decode ignores a shorter block.
    windowRect_ = {static_cast<float>(x()), static_cast<float>(y()), static_cast<float>(width()),
                   static_cast<float>(height())};
    archiver.encodeBytes(kWindowFrameKey, windowRect_.data(), sizeof windowRect_);
    archiver.encodeBool(kToolHiddenKey, hidden_);
    archiver.encodeBool(kDataDrawerVisibleKey, dataDrawerIsVisible_);
    if (withSelections)
        archiver.encodeBool(kInfoDrawerVisibleKey, infoDrawerIsVisible_);
    archiver.encodeBool(kControlsDrawerVisibleKey, controlsDrawerIsVisible_);
    // isHidden() tells only whether the toolbar itself was hidden, so it still counts as visible
    // while its window is not on screen.
    archiver.encodeBool(kToolbarVisibleKey, toolbar_ && !toolbar_->isHidden());

    // A restored window that has not loaded yet writes back what it read.
    const bool asRead = restoredFromArchive_ && !windowLoaded_;
    // selectedDevice() is not const, hence the cast.
    auto* self = const_cast<ZEVODataViewWinController*>(this);
    ZEVODeviceChannelSetup* device = asRead ? nullptr : self->selectedDevice();
    // Before loading, the UID from the archive is passed on untouched; afterwards it is that of
    // the selected device, or empty when none is selected.
    archiver.encodeString(kDeviceUIDKey, asRead ? deviceUID_ : device ? device->deviceUID() : std::string());

    if (withSelections)
        encodeSelections(archiver, device, asRead);
    // decode sets isAnalyzerRunning_ to false, so until the window loads only wasAnalyzerRunning_
    // knows the saved state.
    archiver.encodeBool(kIsAnalyzerRunningKey, asRead ? wasAnalyzerRunning_ : toolIsRunning());
    archiver.encodeBool(kIsToolArmedKey, isArmed_);
    if (withSelections) {
        // Item 0 of the popup is "Off", so 1 stands for the first source. Until the popups exist,
        // the index read from the archive is written back.
        archiver.encodeInt32(kCursor1SelectionKey,
                             horizontalCursorBarPopup1_ ? horizontalCursorBarPopup1_->currentIndex()
                                                        : horzCursor1Selection_);
        archiver.encodeInt32(kCursor2SelectionKey,
                             horizontalCursorBarPopup2_ ? horizontalCursorBarPopup2_->currentIndex()
                                                        : horzCursor2Selection_);
    }
    // The restored controller comes first: while it is held, it carries the settings read from the
    // project.
    archiver.encodeObject(kInfoWindowControllerKey,
                          restoredInfoSetupWinCtrl_ ? restoredInfoSetupWinCtrl_.get()
                                                    : infoSetupWindowController_.get());
    archiver.encodeInt32(kNumChannelsPlottingKey, static_cast<std::int32_t>(channelsPlotting_));
    archiver.encodeString(kNameKey, name_);
    archiver.encodeString(kUniqueIDKey, uniqueID_);
    // The application object is not archived: the null record stands for it.
    if (container_ && container_ != &tsl::ScriptingApplication::shared())
        archiver.encodeObject(kContainerKey, dynamic_cast<const tsl::Archivable*>(container_));
    else
        archiver.encodeNullObject(kContainerKey);
    archiver.encodeString(kContainerPropertyKey, containerProperty_);
}

// Live channels are saved as a list of index sets, captured ones as a single set of outline row
// numbers. Both are built in members, which this const method overwrites on each save.
void ZEVODataViewWinController::encodeSelections(tsl::KeyedArchiver& archiver, ZEVODeviceChannelSetup* device,
                                                 bool asRead) const
{
    if (!asRead)
        channelSelectionsArray_ =
            selection_.archiveForm(device ? device->allChannels() : std::vector<ZEVODeviceChannel*> {});
    else if (channelSelectionsArray_.empty()) {
        channelSelectionsArray_.emplace_back();
    }
    std::vector<const tsl::Archivable*> sets;
    // The loop variable must stay a reference. The addresses stored are those of the elements in
    // channelSelectionsArray_, so that vector must not grow or shrink while the archiver still
    // uses them.
    for (const ZEVOIndexSet& set : channelSelectionsArray_)
        sets.push_back(&set);
    archiver.encodeObjectList(kChannelSelectionsArrayKey, sets);

    // A member, not a local: the archiver knows objects by address.
    ZEVOIndexSet& captured = capturedSelectionSet_;
    // Emptied first, or rows from an earlier save would remain in the set.
    captured = ZEVOIndexSet();
    if (asRead) {
        for (std::uint32_t row : capturedChannelSelections_)
            captured.addIndex(row);
    } else {
        const std::vector<OVRAElement*> rows = capturedOutlineRows();
        // Null rows are skipped but still counted, so the numbers fit the whole outline. With rows
        // {null, A, B} and only B in use, the set is {2} and the count 1.
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row] && isDataSourceInUse(rows[row]))
                captured.addIndex(static_cast<std::uint32_t>(row));
    }
    numCapturedChannelsSelected_ = static_cast<std::uint32_t>(captured.count());
    archiver.encodeInt32(kNumCapturedSelectedKey, static_cast<std::int32_t>(numCapturedChannelsSelected_));
    archiver.encodeObject(kCapturedSelectionsIndexSetKey, &captured);
}

// Fills members and leaves the selection alone: replayRestoredSelection and
// selectRestoredCapturedRows apply it later from what is stored here. Several keys have fallbacks
// for older projects, so test for a key before relying on its value.
void ZEVODataViewWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    moduleName_ = unarchiver.decodeString(kWindowTitleKey);
    if (!moduleName_.empty())
        setWindowTitle(QString::fromStdString(moduleName_));

    // Zeroed first, so a frame block that is too short leaves four zeros for
    // ZEVOArchivedGeometry::frame to work on, not the rectangle from before.
    windowRect_ = {};
    const tsl::Data frame = unarchiver.decodeData(kWindowFrameKey);
    // Applies to the raw blocks: the frame here and the two word lists of older archives below.
    const bool swapped = unarchiver.byteOrderSwapped();
    if (frame.size() >= sizeof windowRect_) {
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint32_t word;
            std::memcpy(&word, frame.data() + 4 * i, 4);
            // Swapped as an integer, so no float ever holds reversed bytes. 1.0f is 0x3F800000;
            // from a writer of the other order it arrives as 0x0000803F, and the swap restores it.
            if (swapped)
                word = __builtin_bswap32(word);
            std::memcpy(&windowRect_[i], &word, 4);
        }
    }
    windowRect_ = ZEVOArchivedGeometry::frame(windowRect_);
    contentWidth_ = ZEVOArchivedGeometry::size(unarchiver.decodeFloat(kContentWidthKey));
    contentHeight_ = ZEVOArchivedGeometry::size(unarchiver.decodeFloat(kContentHeightKey));

    hidden_ = unarchiver.decodeBool(kToolHiddenKey);
    isArmed_ = unarchiver.decodeBool(kIsToolArmedKey);
    dataDrawerIsVisible_ = unarchiver.decodeBool(kDataDrawerVisibleKey);
    infoDrawerIsVisible_ = unarchiver.decodeBool(kInfoDrawerVisibleKey);
    controlsDrawerIsVisible_ = unarchiver.decodeBool(kControlsDrawerVisibleKey);
    toolbarIsVisible_ = unarchiver.decodeBool(kToolbarVisibleKey);

    deviceUID_ = unarchiver.decodeString(kDeviceUIDKey);

    // Both forms are cleared because only one is filled below, and replayRestoredSelection chooses
    // its path by whether the array is empty.
    channelSelectionsArray_.clear();
    channelSelections_.clear();
    if (unarchiver.containsKey(kChannelSelectionsArrayKey)) {
        // A null entry becomes an empty set, so the sets after it keep their positions.
        for (const ZEVOIndexSet* set : unarchiver.decodeObjectArray<ZEVOIndexSet>(kChannelSelectionsArrayKey))
            channelSelectionsArray_.push_back(set ? *set : ZEVOIndexSet());
        numChannelsSelected_ =
            channelSelectionsArray_.empty() ? 0 : static_cast<std::uint32_t>(channelSelectionsArray_.front().count());
    } else {
        // Older archives hold one list of outline rows, either as an index set or, failing that,
        // as raw words with a separate count.
        if (const ZEVOIndexSet* rows = unarchiver.decodeObject<ZEVOIndexSet>(kChannelSelectionsIndexSetKey)) {
            channelSelections_ = rows->indexes();
        } else {
            channelSelections_ = wordsOf(unarchiver.decodeData(kChannelSelectionsKey),
                                         unarchiver.decodeInt64(kNumChannelsSelectedKey), swapped);
        }
        numChannelsSelected_ = static_cast<std::uint32_t>(channelSelections_.size());
        // Overrides the armed flag read above, so it has to come after it: a project with the
        // older selection form always comes back armed.
        isArmed_ = true;
    }

    // Same two forms as the live rows, but here the index set is the current one and the raw words
    // are the fallback.
    if (const ZEVOIndexSet* rows = unarchiver.decodeObject<ZEVOIndexSet>(kCapturedSelectionsIndexSetKey)) {
        capturedChannelSelections_ = rows->indexes();
    } else {
        capturedChannelSelections_ = wordsOf(unarchiver.decodeData(kCapturedSelectionsKey),
                                             unarchiver.decodeInt64(kNumCapturedSelectedKey), swapped);
    }
    numCapturedChannelsSelected_ = static_cast<std::uint32_t>(capturedChannelSelections_.size());

    // The devices are looked up when the window loads: a project's devices
    // are rebound to the hardware only after the whole project is read.
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    deviceSetupController_ = application ? application->getDeviceSetupWinController() : nullptr;

    channelUpdate_ = false;
    // Nothing runs just because a project was read. The saved state goes to wasAnalyzerRunning_,
    // from where it can be written back.
    isAnalyzerRunning_ = false;
    wasAnalyzerRunning_ = unarchiver.decodeBool(kIsAnalyzerRunningKey);
    horzCursor1Selection_ = unarchiver.decodeInt32(kCursor1SelectionKey);
    horzCursor2Selection_ = unarchiver.decodeInt32(kCursor2SelectionKey);
    // Kept until the window loads; older projects have none.
    if (unarchiver.containsKey(kInfoWindowControllerKey))
        restoredInfoSetupWinCtrl_ = unarchiver.decodeOwnedObject<InfoOptionsWindowController>(kInfoWindowControllerKey);
    // Together with windowLoaded_ still false, this makes encodeWindowKeys write back the stored
    // values instead of asking controls that are not set up yet.
    restoredFromArchive_ = true;
    channelsPlotting_ = static_cast<std::uint32_t>(unarchiver.decodeInt64(kNumChannelsPlottingKey));

    if (unarchiver.containsKey(kNameKey)) {
        // An archived name is taken even if empty; only an archive without the key gets a numbered
        // one.
        name_ = unarchiver.decodeString(kNameKey);
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "Restored %ld", gRestoredCounter.fetch_add(1));
        name_ = text;
    }
    uniqueID_ = unarchiver.containsKey(kUniqueIDKey) ? unarchiver.decodeString(kUniqueIDKey) : calculateNewUniqueID();
    if (unarchiver.containsKey(kContainerKey)) {
        // The null record that stands for the application, and an object that is not scriptable,
        // both end up as a null container.
        auto* container = dynamic_cast<tsl::ScriptableObject*>(unarchiver.decodeObject<tsl::Archivable>(kContainerKey));
        setContainer(container, containerProperty_);
    } else {
        setContainer(nullptr, containerProperty_);
    }
    if (unarchiver.containsKey(kContainerPropertyKey))
        containerProperty_ = unarchiver.decodeString(kContainerPropertyKey);
    else
        setContainer(container_);
}

// Replaying a restored selection -------------------------------------------------

void ZEVODataViewWinController::replayRestoredSelection()
{
    // A negative index means the saved device is not present. The popup then keeps its current
    // choice, and the default selection below replaces the saved one.
    const std::int32_t index = getIndexOfDeviceWithUID(deviceUID_);
    const bool found = index >= 0;
    if (found && inputDevicePopup_)
        inputDevicePopup_->setCurrentIndex(index);
    ZEVODeviceChannelSetup* device = selectedDevice();
    setMMasterInputChannel(device ? device->masterInputChannel() : nullptr);
    setMMasterOutputChannel(device ? device->masterOutputChannel() : nullptr);
    // Must precede the row lookups below, which address the outline by row number.
    reloadDeviceOutline();

    if (!channelSelectionsArray_.empty() && found) {
        // Tools without the outline list their channels by group.
        const bool byGroup = dataSourceOutlineView_ == nullptr;
        for (ZEVODeviceChannel* channel : ZEVOSourceSelection::archivedChannels(
                 channelSelectionsArray_, device->allChannels(), device->numInputChannels(), byGroup)) {
            if (!byGroup) {
                updateDataSourceSelectionWithItem(channel);
                continue;
            }
            // addAnalyzerChannelAction may add nothing, so the count is compared. If it rises from
            // 2 to 3, the new source is number 2 and is moved to the saved channel; without the
            // check, an earlier source would be moved instead.
            const std::uint32_t before = numSelectedLiveSources();
            addAnalyzerChannelAction();
            if (numSelectedLiveSources() != before)
                moveAnalyzerChannelToSource(numSelectedLiveSources() - 1, channel);
        }
    } else {
        if (dataSourceOutlineView_) {
            if (found && !channelSelections_.empty()) {
                for (std::uint32_t row : channelSelections_)
                    updateDataSourceSelectionWithItem(deviceOutlineItemAtRow(row));
            } else if (deviceOutlineRowCount() >= 2) {
                // Nothing to replay, so row 1 is taken as the default; it exists only if the
                // outline has at least two rows.
                updateDataSourceSelectionWithItem(deviceOutlineItemAtRow(1));
            }
        } else {
            // Without an outline the old row numbers cannot be looked up, so only their count is
            // restored: three saved rows give three added channels, none gives one.
            const std::size_t times = found && !channelSelections_.empty() ? channelSelections_.size() : 1;
            for (std::size_t i = 0; i < times; ++i)
                addAnalyzerChannelAction();
        }
        // Rows of the older form are used up here; later saves build their sets from the live
        // selection.
        channelSelections_.clear();
        numChannelsSelected_ = 0;
    }
}

// The outline may differ from the one that was saved. Row numbers past its end, rows without a
// channel and channels already in use are skipped: saved rows 1 and 4 against an outline of three
// rows leave only row 1.
void ZEVODataViewWinController::selectRestoredCapturedRows()
{
    const std::vector<OVRAElement*> rows = capturedOutlineRows();
    for (std::uint32_t row : capturedChannelSelections_) {
        if (row < rows.size() && rows[row] && !isDataSourceInUse(rows[row]))
            updateDataSourceSelectionWithItem(rows[row]);
    }
}
