/*
 * Fills and edits the cells of a two-column outline whose top rows are tools and whose child rows
 * are their captured channels. The base tree gets its tools from tools(); data(), setData() and
 * flags() each map an index back to its row and then branch on the column name. A tick goes to the
 * parent window, which decides what is selected, while a new label is written straight into the
 * channel.
 */
#include "ZEVOCapturedChannelDataSource.h"

#include "ZEVODataViewWinController.h"
#include "ZEVOPlugInHost.h"
#include "ZVODataChannelCore.h"

namespace {

const std::string kSelect = "Select";
const std::string kLabel = "Label";

// Captured stores are channels of the tool's kind; any other element counts
// as a frozen copy without a label.
bool isLive(const OVRAElement* item)
{
    const auto* channel = dynamic_cast<const ZVODataChannelCore*>(item);
    return channel && channel->isLive();
}

std::string channelLabel(const OVRAElement* item)
{
    const auto* channel = dynamic_cast<const ZVODataChannelCore*>(item);
    return channel ? channel->label() : std::string();
}

} // namespace

ZEVOCapturedChannelDataSource::ZEVOCapturedChannelDataSource(ZEVODataViewWinController* parent, std::string plugInName)
    : ZEVOCapturedOutlineTree({kSelect, kLabel}),
      plugInName_(std::move(plugInName)),
      parent_(parent)
{
}

ZEVOCapturedChannelDataSource::~ZEVOCapturedChannelDataSource() = default;

void ZEVOCapturedChannelDataSource::setParent(ZEVODataViewWinController* parent) { parent_ = parent; }

void ZEVOCapturedChannelDataSource::selectionDidChange()
{
    // The cast goes across to another interface, so a parent that does not observe outlines is
    // skipped, and so is a null one.
    if (auto* observer = dynamic_cast<ZEVOOutlineSelectionObserver*>(parent_))
        observer->outlineViewSelectionDidChange(this);
}

void ZEVOCapturedChannelDataSource::delayedItemRemoval(ZEVOPlugIn* tool)
{
    // The sender is not the application, so a live tool window still asks about saving before it
    // closes.
    if (tool)
        tool->closeModule(this);
}

const std::vector<ZEVOPlugIn*>* ZEVOCapturedChannelDataSource::tools() const
{
    // A kind given at construction wins. Without one the parent is asked at every call, and with
    // neither the kind is an empty string.
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    // The parent learns its kind only once its window is set up.
    const std::string kind = !plugInName_.empty() || !parent_ ? plugInName_ : parent_->plugInPreferredName();
    return application ? application->modulesOfKind(kind) : nullptr;
}

QVariant ZEVOCapturedChannelDataSource::data(const QModelIndex& index, int role) const
{
    const Row row = rowForIndex(index);
    if (!row.tool)
        return {};
    const std::string column = columnOf(index);
    // Answered before the role filter below, which would drop the check state that the box needs.
    if (column == kSelect)
        return selectCell(row, parent_, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (column == kLabel) {
        if (!row.channel)
            return QString::fromStdString(row.tool->moduleName());
        const std::string name = row.channel->name();
        return QString::fromStdString(name.empty() ? channelLabel(row.channel) : name);
    }
    return {};
}

bool ZEVOCapturedChannelDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const Row row = rowForIndex(index);
    if (!row.channel)
        return false;
    const std::string column = columnOf(index);
    if (column == kSelect) {
        if (role != Qt::CheckStateRole || !parent_)
            return false;
        // The value passed in is not used: the parent decides what the click does to its
        // selection, and dataChanged makes the view ask for the resulting state.
        parent_->updateDataSourceSelectionWithItem(row.channel);
        emit dataChanged(index, index);
        return true;
    }
    if (column == kLabel) {
        // flags() withholds the edit flag from a live channel's label; this refuses the change as
        // well when a caller bypasses the view.
        if (role != Qt::EditRole || isLive(row.channel))
            return false;
        row.channel->setName(value.toString().toStdString());
        emit dataChanged(index, index);
        if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
            application->refreshProjectOutlineView();
        return true;
    }
    return false;
}

Qt::ItemFlags ZEVOCapturedChannelDataSource::flags(const QModelIndex& index) const
{
    const Row row = rowForIndex(index);
    if (!row.tool || columnOf(index).empty())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (!row.channel)
        return f;
    f |= Qt::ItemIsSelectable;
    const std::string column = columnOf(index);
    if (column == kSelect)
        f |= Qt::ItemIsUserCheckable;
    else if (column != kLabel || !isLive(row.channel))
        f |= Qt::ItemIsEditable;
    return f;
}
