/*
 * Maps the owner's tree of device channels onto Qt model indexes and turns cell edits into calls
 * on the channels. The factories fix the list's flags and its root; topLevelItems() and
 * childrenOf() then work out the rows, and each index carries a raw channel pointer that
 * itemForIndex() casts back. Parents are not stored, so parentOf() searches down from the top.
 * data(), flags() and setData() pick their branch by the identifier in columns_ and share
 * isCellVisible() and isEditable(). Most edits run through afterEdit(), which informs the owner
 * before the view is refreshed. Indexes kept across a change of channels may dangle, so reset the
 * model first.
 */
#include "ZEVODeviceChannelDataSource.h"

#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelOutlineOwner.h"
#include "ZEVOPlugInHost.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// These strings must match the identifiers given to setColumns(): comparison is exact, and a
// column with another name gets a header but empty cells.
const std::string kSelect = "Select";
const std::string kChannel = "Channel";
const std::string kLabel = "Label";
const std::string kUnits = "Units";
const std::string kSensitivity = "Sensitivity";
const std::string kCalibrate = "Calibrate";
const std::string kEdit = "Edit";
const std::string kDeleteChannel = "DeleteChannel";
const std::string kInvertPolarity = "Invert Polarity";
const std::string kVolume = "Volume";
const std::string kVolumeText = "VolumeText";

bool isCombined(const ZEVODeviceChannel& channel)
{
    // The pointer form of the cast gives nullptr for a plain channel, where a reference cast would
    // throw.
    return dynamic_cast<const ZEVOCustomDeviceChannel*>(&channel) != nullptr;
}

// The leading number of a text field, as its float value reads it ("-6.0 dB"
// gives -6), whatever the locale; 0 without one.
float leadingFloat(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars() accepts neither leading blanks nor a plus sign, so both are stepped over first:
    // " +3.5 dB" is read from the 3 and stops at the blank, giving 3.5.
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    if (first != last && *first == '+')
        ++first;
    float value = 0.0f;
    const auto result = std::from_chars(first, last, value);
    // A number too large for a float sets an error code as well, and so also gives 0.
    return result.ec == std::errc() ? value : 0.0f;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// Until setColumns() is called the model has the one column "Channel". root_ stays nullptr unless
// a factory sets it afterwards.
ZEVODeviceChannelDataSource::ZEVODeviceChannelDataSource(ZEVODeviceChannelOutlineOwner* owner, bool simple, bool input,
                                                         bool singleDevice)
    : owner_(owner),
      isSimple_(simple),
      isInput_(input),
      isSingleDevice_(singleDevice),
      columns_ {kChannel}
{
    // The same formatter writes the sensitivity texts and reads the typed ones, so a change to its
    // settings affects both directions.
    valueFormatter_.setPrecision(3);
    valueFormatter_.setStringBeforeSuffix(" ");
}

ZEVODeviceChannelDataSource::~ZEVODeviceChannelDataSource() = default;

std::unique_ptr<ZEVODeviceChannelDataSource>
ZEVODeviceChannelDataSource::withDeviceWinController(ZEVODeviceChannelOutlineOwner* owner)
{
    // The constructor is private, so make_unique cannot reach it. This list is not simple and gets
    // no root; its top rows come from the owner's master channels.
    return std::unique_ptr<ZEVODeviceChannelDataSource>(new ZEVODeviceChannelDataSource(owner, false, true, false));
}

std::unique_ptr<ZEVODeviceChannelDataSource>
ZEVODeviceChannelDataSource::withDeviceWinController(ZEVODeviceChannelOutlineOwner* owner, bool simpleView,
                                                     bool forInputChannels)
{
    std::unique_ptr<ZEVODeviceChannelDataSource> source(
        new ZEVODeviceChannelDataSource(owner, simpleView, forInputChannels, false));
    source->makeOwnRoot("Audio Input Devices");
    return source;
}

std::unique_ptr<ZEVODeviceChannelDataSource>
ZEVODeviceChannelDataSource::withWinController(ZEVODeviceChannelOutlineOwner* owner, bool singleDeviceView,
                                               bool forInputChannels)
{
    std::unique_ptr<ZEVODeviceChannelDataSource> source(
        new ZEVODeviceChannelDataSource(owner, true, forInputChannels, singleDeviceView));
    if (!singleDeviceView) {
        source->makeOwnRoot("Device Channels");
    } else if (!forInputChannels && owner) {
        // Read once and kept, unlike the masters in topLevelItems(), so this channel must live as
        // long as the model shows it. The new label is set on the owner's own channel, not on a
        // copy.
        source->root_ = owner->mMasterOutputChannel();
        if (source->root_)
            source->root_->setLabel("Device Channels");
    }
    return source;
}

void ZEVODeviceChannelDataSource::makeOwnRoot(const std::string& label)
{
    // The model acts as the root's device through its private base: numInputChannels() and
    // getChannelAtIndex() answer for it with one entry per audio device. ownRoot_ owns the
    // channel; root_ only points to it.
    ownRoot_.reset(new ZEVODeviceChannel(static_cast<ZEVODeviceChannelOwner*>(this), 0, 0, isInput_));
    ownRoot_->setLabel(label);
    root_ = ownRoot_.get();
}

std::uint32_t ZEVODeviceChannelDataSource::numInputChannels() const { return owner_ ? owner_->numAudioDevices() : 0; }

ZEVODeviceChannel* ZEVODeviceChannelDataSource::getChannelAtIndex(std::uint32_t index, bool) const
{
    // The index counts devices here, not channels, and the direction flag is ignored.
    return owner_ ? owner_->getMasterChannelForDeviceAtIndex(index) : nullptr;
}

void ZEVODeviceChannelDataSource::setColumns(std::vector<std::string> identifiers)
{
    // A full reset is needed because the number of columns may change, which leaves indexes held
    // by views without meaning.
    beginResetModel();
    columns_ = std::move(identifiers);
    endResetModel();
}

int ZEVODeviceChannelDataSource::columnOf(const std::string& identifier) const
{
    // With a repeated identifier the first column wins.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == identifier)
            return static_cast<int>(i);
    return -1;
}

// Structure -------------------------------------------------------------------

std::vector<ZEVODeviceChannel*> ZEVODeviceChannelDataSource::topLevelItems() const
{
    // Only a simple output list has root_ as its single row; the other lists take the owner's
    // masters.
    if (isSimple_ && !isInput_)
        return root_ ? std::vector<ZEVODeviceChannel*> {root_} : std::vector<ZEVODeviceChannel*> {};
    std::vector<ZEVODeviceChannel*> items;
    if (!owner_)
        return items;
    // Input comes before output, and a master without channels is left out. With no inputs, the
    // output master is therefore row 0 instead of row 1.
    for (ZEVODeviceChannel* master : {owner_->mMasterInputChannel(), owner_->mMasterOutputChannel()}) {
        if (master && master->numberOfChannels() > 0)
            items.push_back(master);
    }
    return items;
}

std::vector<ZEVODeviceChannel*> ZEVODeviceChannelDataSource::childrenOf(const ZEVODeviceChannel* channel) const
{
    std::vector<ZEVODeviceChannel*> children;
    if (!channel)
        return children;
    const std::int32_t n = channel->numberOfChannels();
    // A null channel keeps its place in the list, so that a row number always equals the channel's
    // index; index() then refuses that row.
    for (std::int32_t i = 0; i < n; ++i)
        children.push_back(channel->getChannelAtIndex(i));
    return children;
}

ZEVODeviceChannel* ZEVODeviceChannelDataSource::parentOf(const ZEVODeviceChannel* channel) const
{
    // Breadth-first from the top: the outlines are two or three levels deep
    // and a few dozen rows long.
    std::vector<ZEVODeviceChannel*> level = topLevelItems();
    // Each pass looks one level further down, so channels up to three levels below the top rows
    // are found. Only master channels are searched further.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<ZEVODeviceChannel*> next;
        for (ZEVODeviceChannel* item : level) {
            for (ZEVODeviceChannel* child : childrenOf(item)) {
                if (child == channel)
                    return item;
                if (child && child->isMasterChannel())
                    next.push_back(child);
            }
        }
        level = std::move(next);
    }
    // Top-level rows and unknown channels both end here; indexForItem() tells them apart by
    // looking through the top-level rows.
    return nullptr;
}

ZEVODeviceChannel* ZEVODeviceChannelDataSource::itemForIndex(const QModelIndex& index) const
{
    // The pointer was stored by createIndex() in index() or indexForItem(). It is not checked
    // against the present rows.
    return index.isValid() ? static_cast<ZEVODeviceChannel*>(index.internalPointer()) : nullptr;
}

QModelIndex ZEVODeviceChannelDataSource::indexForItem(const ZEVODeviceChannel* channel, int column) const
{
    if (!channel)
        return {};
    const ZEVODeviceChannel* parent = parentOf(channel);
    const std::vector<ZEVODeviceChannel*> siblings = parent ? childrenOf(parent) : topLevelItems();
    for (std::size_t row = 0; row < siblings.size(); ++row) {
        // The constness is dropped because itemForIndex() later hands the pointer out for editing.
        if (siblings[row] == channel)
            return createIndex(static_cast<int>(row), column, const_cast<ZEVODeviceChannel*>(channel));
    }
    return {};
}

bool ZEVODeviceChannelDataSource::isItemExpandable(const ZEVODeviceChannel* channel) const
{
    return channel && channel->isMasterChannel();
}

QModelIndex ZEVODeviceChannelDataSource::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const std::vector<ZEVODeviceChannel*> rows = parent.isValid() ? childrenOf(itemForIndex(parent)) : topLevelItems();
    if (row >= static_cast<int>(rows.size()) || !rows[row])
        return {};
    return createIndex(row, column, rows[row]);
}

QModelIndex ZEVODeviceChannelDataSource::parent(const QModelIndex& child) const
{
    const ZEVODeviceChannel* channel = itemForIndex(child);
    // For a top-level row parentOf() gives nullptr, which indexForItem() turns into the invalid
    // index that Qt expects as its parent. Otherwise the parent index is in column 0, as views
    // expect.
    return channel ? indexForItem(parentOf(channel)) : QModelIndex();
}

int ZEVODeviceChannelDataSource::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the cell in column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(parent.isValid() ? childrenOf(itemForIndex(parent)).size() : topLevelItems().size());
}

int ZEVODeviceChannelDataSource::columnCount(const QModelIndex&) const { return static_cast<int>(columns_.size()); }

bool ZEVODeviceChannelDataSource::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !topLevelItems().empty();
    // The row count is checked too, so that a master channel without channels gets no expander.
    return isItemExpandable(itemForIndex(parent)) && rowCount(parent) > 0;
}

void ZEVODeviceChannelDataSource::reloadData()
{
    // Nothing has to change between the two calls, since no rows are stored. The reset makes views
    // drop their indexes, selection and open rows; reloadItem() is the milder choice when only
    // values changed.
    beginResetModel();
    endResetModel();
}

void ZEVODeviceChannelDataSource::reloadItem(const ZEVODeviceChannel* channel)
{
    // A channel that is not shown gives an invalid index, and then no signal is sent.
    const QModelIndex first = indexForItem(channel, 0);
    if (first.isValid() && columnCount() > 0)
        emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

void ZEVODeviceChannelDataSource::selectionDidChange()
{
    // An owner that is null or lacks the optional interface gives nullptr, and the change goes
    // unreported.
    if (auto* observer = dynamic_cast<ZEVOOutlineSelectionObserver*>(owner_))
        observer->outlineViewSelectionDidChange(this);
}

// Cells -----------------------------------------------------------------------

std::string ZEVODeviceChannelDataSource::sensitivityText(const ZEVODeviceChannel& channel) const
{
    const std::string& unit = channel.channelUnitLabel();
    const std::string device = channel.deviceUnitLabel();
    auto value = [this](double v) { return valueFormatter_.formattedStringForValue(static_cast<float>(v)); };
    // The order of these tests matters: the channel unit is examined before the device unit, so
    // "Default" on an "FS" device gives "FS/FS" from sensitivity() and never reaches the relative
    // value.
    if (unit == "Default")
        return value(channel.sensitivity()) + device + "/FS";
    if (unit == "FS")
        return value(channel.sensitivity()) + "FS/FS";
    // Here the ratio is turned round: with channel unit "Pa" the text ends in "Pa/FS", whereas a
    // "V" device gives "V/Pa". setSensitivityFromText() makes the matching inversion when such a
    // text is typed.
    if (device == "FS")
        return value(channel.sensitivityRelative2FS()) + unit + "/FS";
    return value(channel.sensitivity()) + device + "/" + unit;
}

// Decides what is drawn, not what may be changed, which is isEditable()'s part. Columns not named
// here show on master rows as well.
bool ZEVODeviceChannelDataSource::isCellVisible(const ZEVODeviceChannel& channel, const std::string& column) const
{
    if (column == kSelect || column == kCalibrate || column == kInvertPolarity)
        return !channel.isMasterChannel();
    if (column == kEdit || column == kDeleteChannel)
        return channel.isInputChannel() && !channel.isMasterChannel() && isCombined(channel);
    return true;
}

// Both flags() and setData() ask this, so a cell the view offers for editing and a write the model
// accepts follow one rule.
bool ZEVODeviceChannelDataSource::isEditable(const ZEVODeviceChannel& channel, const std::string& column) const
{
    const bool master = channel.isMasterChannel();
    if (column == kChannel)
        return false;
    if (column == kSelect || column == kLabel || column == kUnits)
        return !master;
    if (column == kSensitivity) {
        const std::string& unit = channel.channelUnitLabel();
        // The units "Default" and "FS" lock the sensitivity; another channel unit has to be chosen
        // before a value can be typed.
        return !master && unit != "Default" && unit != "FS";
    }
    if (column == kVolume || column == kVolumeText)
        return channel.isVolumeEditable();
    return true;
}

QVariant ZEVODeviceChannelDataSource::data(const QModelIndex& index, int role) const
{
    const ZEVODeviceChannel* channel = itemForIndex(index);
    if (!channel || index.column() >= columnCount())
        return {};
    const std::string& column = columns_[index.column()];
    const bool master = channel->isMasterChannel();

    // Answered ahead of the column branches, so that check box and button columns can be asked as
    // well.
    if (role == ZEVOCellVisibleRole)
        return isCellVisible(*channel, column);
    if (role == Qt::ToolTipRole)
        return QString();

    if (column == kSelect || column == kInvertPolarity) {
        // Other roles get no value, so no text appears beside the box.
        if (role != Qt::CheckStateRole || !isCellVisible(*channel, column))
            return {};
        bool on = false;
        if (column == kInvertPolarity) {
            on = channel->invertPolarity();
        } else if (isInput_) {
            on = owner_ && owner_->isDataSourceInUse(channel) != 0;
        } else if (auto* output = dynamic_cast<const ZEVOOutputChannelSelectionOwner*>(owner_)) {
            // The model passes itself along so that an owner with several output outlines can tell
            // which one is asking. Without the interface there is no value and hence no box,
            // rather than an unticked one.
            on = output->isDataSourceInUse(channel, this) != 0;
        } else {
            return {};
        }
        return on ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};

    if (column == kChannel)
        return qs(channel->channel());
    if (column == kLabel) {
        // Simple input lists show a fixed title by direction in place of the master channel's own
        // label.
        if (isSimple_ && isInput_ && master)
            return channel->isInputChannel() ? QStringLiteral("Input Channels") : QStringLiteral("Output Channels");
        return qs(channel->label());
    }
    if (column == kUnits)
        return master ? QString() : qs(channel->channelUnitLabel());
    if (column == kSensitivity)
        return master ? QString() : qs(sensitivityText(*channel));
    if (column == kVolume)
        return static_cast<double>(channel->channelVolume());
    if (column == kVolumeText) {
        char text[64];
        // A volume of -6.04 shows as "-6.0 dB"; setData() reads such a text back through
        // leadingFloat(), which ignores the suffix.
        std::snprintf(text, sizeof text, "%1.1f dB", static_cast<double>(channel->channelVolumedB()));
        return QString::fromUtf8(text);
    }
    return {};
}

Qt::ItemFlags ZEVODeviceChannelDataSource::flags(const QModelIndex& index) const
{
    const ZEVODeviceChannel* channel = itemForIndex(index);
    if (!channel || index.column() >= columnCount())
        return Qt::NoItemFlags;
    const std::string& column = columns_[index.column()];
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (column == kUnits && channel->isMasterChannel())
        f &= ~Qt::ItemIsEnabled;
    if (column == kVolume && !channel->isVolumeEditable())
        f &= ~Qt::ItemIsEnabled;
    // In a single-device list the master row is only a heading and cannot be selected.
    if (!channel->isMasterChannel() || !isSingleDevice_)
        f |= Qt::ItemIsSelectable;
    if (!isEditable(*channel, column))
        return f;
    // Tick boxes are made checkable instead of editable, so that a click arrives in setData() as a
    // CheckStateRole write and no text editor opens.
    if (column == kSelect || column == kInvertPolarity) {
        if (isCellVisible(*channel, column))
            f |= Qt::ItemIsUserCheckable;
    } else {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant ZEVODeviceChannelDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const std::string& column = columns_[section];
    // Lets a view find a column whatever its title is: "VolumeText" answers here unchanged but is
    // titled "Volume (dB)".
    if (role == Qt::UserRole)
        return qs(column);
    if (role != Qt::DisplayRole)
        return {};
    // Two identifiers are no words a user reads.
    if (column == kDeleteChannel)
        return QStringLiteral("Delete");
    if (column == kVolumeText)
        return QStringLiteral("Volume (dB)");
    return qs(column);
}

// Edits -----------------------------------------------------------------------

bool ZEVODeviceChannelDataSource::setSensitivityFromText(ZEVODeviceChannel& channel, const std::string& text)
{
    const double value = valueFormatter_.valueForFormattedString(text);
    // Text without a number reads as 0; neither it nor a negative or
    // infinite value is a sensitivity, and 1 / 0 would poison every level.
    if (!std::isfinite(value) || value <= 0.0)
        return false;
    // For an "FS" device the text is in channel units per FS, the inverse of what the channel
    // stores: typing 20 stores 0.05. For other devices 20 is stored as it is.
    channel.setSensitivity(channel.deviceUnitLabel() == "FS" ? 1.0 / value : value);
    return true;
}

bool ZEVODeviceChannelDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ZEVODeviceChannel* channel = itemForIndex(index);
    if (!channel || index.column() >= columnCount())
        return false;
    // A copy, not a reference: the calls to the owner below could lead to setColumns(), which
    // replaces the strings, and afterEdit() still needs the name.
    const std::string column = columns_[index.column()];
    if (!isEditable(*channel, column))
        return false;
    // Null when the owner is not a channel editor; the branches below must allow for that.
    auto* editor = dynamic_cast<ZEVODeviceSetupChannelEditor*>(owner_);
    const bool checkRole = role == Qt::CheckStateRole;
    if (!checkRole && role != Qt::EditRole)
        return false;

    if (column == kSelect) {
        // Sources are ticked in simple lists only.
        if (!isSimple_)
            return false;
        if (isInput_) {
            if (owner_)
                owner_->updateDataSourceSelectionWithItem(channel);
        } else if (auto* output = dynamic_cast<ZEVOOutputChannelSelectionOwner*>(owner_)) {
            output->updateDataSourceSelectionWithItem(channel, this);
        }
        // The written value is not passed on: the owner settles the new state and the row reads it
        // back. Only this row is refreshed, so ticks that change on other rows need a reload of
        // their own.
        reloadItem(channel);
        return true;
    }
    if (column == kLabel) {
        channel->setLabel(value.toString().toStdString());
        // A label change is reported to the application from here, in simple lists too;
        // afterEdit() does not notify the modules of it.
        if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
            application->notifyOfDeviceParametersChange();
    } else if (column == kUnits) {
        channel->setChannelUnitLabel(value.toString().toStdString());
        // The whole row is refreshed because the sensitivity text, and whether it can be edited,
        // depend on the unit.
        reloadItem(channel);
    } else if (column == kSensitivity) {
        // A refused text leaves the channel as it was, and neither the owner nor the view is told.
        if (!setSensitivityFromText(*channel, value.toString().toStdString()))
            return false;
    } else if (column == kCalibrate) {
        if (editor)
            editor->CalibrateChannelSensitivity(channel);
        // This cell acts as a button: the write only triggers the call, and no value of the
        // channel is changed here, so the steps after an edit are skipped.
        return true;
    } else if (column == kEdit || column == kDeleteChannel) {
        if (!isCombined(*channel) || !editor)
            return false;
        if (column == kEdit)
            editor->editInputChannel(channel);
        else
            editor->removeInputChannel(channel);
        // Returning at once matters after a removal, since the channel may no longer exist and the
        // code below would use it.
        return true;
    } else if (column == kInvertPolarity) {
        // Qt::Checked is compared explicitly, so a partly checked state counts as off.
        const bool invert = checkRole ? value.toInt() == Qt::Checked : value.toBool();
        channel->setInvertPolarity(invert);
    } else if (column == kVolumeText) {
        // Must come before the volume is set, so that the owner already knows the source of the
        // change when the channel's level moves.
        if (editor)
            editor->setVolumeChangedInternally(true);
        // Text without a number sets 0 dB, whereas a sensitivity without a number is refused.
        channel->setChannelVolumedB(leadingFloat(value.toString().toStdString()));
        reloadItem(channel);
    } else {
        return false;
    }
    afterEdit(*channel, column);
    // The index is looked up again because the owner may have changed the rows during afterEdit();
    // a channel that is no longer shown sends no signal.
    const QModelIndex cell = indexForItem(channel, index.column());
    if (cell.isValid())
        emit dataChanged(cell, cell);
    return true;
}

void ZEVODeviceChannelDataSource::afterEdit(ZEVODeviceChannel& channel, const std::string& column)
{
    auto* editor = dynamic_cast<ZEVODeviceSetupChannelEditor*>(owner_);
    if (!editor)
        return;
    // Simple lists do not notify the modules.
    if (!isSimple_
        && (column == kUnits || column == kSensitivity || column == kInvertPolarity || column == kVolumeText))
        editor->notifyModulesOfDeviceParametersChange();
    // Makes the same call as the "Calibrate" cell so that an open calibration window follows the
    // edited channel. Without the visibility test an ordinary edit would start a calibration.
    if ((column == kLabel || column == kUnits || column == kSensitivity) && editor->channelCalibrationWindowIsVisible())
        editor->CalibrateChannelSensitivity(&channel);
}
