/*
 * Presents tools and their captured channels as a two-level Qt item model over a flat snapshot, in
 * which each tool row is directly followed by its channel rows. reloadData() fills the snapshot
 * and records where the tool rows lie; until it first runs the model is empty. Indexes carry only
 * positions, which rowForIndex() turns back into a row after checking it against the live tool
 * list, so data(), setData() and flags() treat a vanished tool or channel as an empty row. Tick
 * state is not kept here: the parent window is asked for it and told of changes.
 */
#include "ZEVOCapturedChannelDataSource.h"

#include "ZEVODataViewWinController.h"
#include "ZEVOPlugInHost.h"
#include "ZVODataChannelCore.h"

#include <algorithm>

namespace {

const std::string kSelect = "Select";
const std::string kLabel = "Label";

// Child rows carry their tool's top row + 1 as internal id; tool rows 0.
constexpr quintptr kTopLevel = 0;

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

// A null entry in the list still takes a tool row, so the top-level rows keep the same numbering
// as the list. Null channels are skipped, which is why a row without a channel can be taken for a
// tool row everywhere else.
std::vector<ZEVOCapturedChannelDataSource::Row>
ZEVOCapturedChannelDataSource::capturedOutlineRows(const std::vector<ZEVOPlugIn*>* tools)
{
    std::vector<Row> rows;
    if (!tools)
        return rows;
    for (ZEVOPlugIn* tool : *tools) {
        rows.push_back({tool, nullptr});
        if (!tool)
            continue;
        for (unsigned i = 0; i < tool->numberOfCapturedDataStores(); ++i)
            if (OVRAElement* channel = tool->capturedDataStoreAtIndex(i))
                rows.push_back({tool, channel});
    }
    return rows;
}

ZEVOCapturedChannelDataSource::ZEVOCapturedChannelDataSource(ZEVODataViewWinController* parent, std::string plugInName)
    : plugInName_(std::move(plugInName)),
      parent_(parent),
      columns_ {kSelect, kLabel}
{
}

ZEVOCapturedChannelDataSource::~ZEVOCapturedChannelDataSource() = default;

void ZEVOCapturedChannelDataSource::setParent(ZEVODataViewWinController* parent) { parent_ = parent; }

// The columns are part of the model's shape, so the change is wrapped in a reset and attached
// views drop the indexes they hold.
void ZEVOCapturedChannelDataSource::setColumns(std::vector<std::string> identifiers)
{
    beginResetModel();
    columns_ = std::move(identifiers);
    endResetModel();
}

ZEVOPlugIn* ZEVOCapturedChannelDataSource::objectAtIndex(std::size_t index) const
{
    return index < tops_.size() ? rows_[tops_[index]].tool : nullptr;
}

// Indexes encode positions in rows_ and tops_, so both are replaced within one reset. For rows A,
// a1, a2, B, b1, tops_ becomes 0, 3.
void ZEVOCapturedChannelDataSource::reloadData()
{
    beginResetModel();
    rows_ = capturedOutlineRows(tools());
    tops_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].channel)
            tops_.push_back(i);
    endResetModel();
}

// The observer interface is optional: a parent that does not implement it, or no parent at all,
// makes the cast yield null and nothing is sent.
void ZEVOCapturedChannelDataSource::selectionDidChange()
{
    if (auto* observer = dynamic_cast<ZEVOOutlineSelectionObserver*>(parent_))
        observer->outlineViewSelectionDidChange(this);
}

void ZEVOCapturedChannelDataSource::delayedItemRemoval(ZEVOPlugIn* tool)
{
    if (tool)
        tool->closeModule(this);
}

// The kind is worked out at every call, so a name the parent learns later is picked up without
// telling this model. A name given at construction takes precedence over the parent's. Returns
// null when there is no application object.
const std::vector<ZEVOPlugIn*>* ZEVOCapturedChannelDataSource::tools() const
{
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    // The parent learns its kind only once its window is set up.
    const std::string kind = !plugInName_.empty() || !parent_ ? plugInName_ : parent_->plugInPreferredName();
    return application ? application->modulesOfKind(kind) : nullptr;
}

// The tool is looked up by address in the live list before anything is called on it, since the
// snapshot may outlast the tool. The channel is likewise only compared by address. Keep this
// order: asking the tool for its channels first would touch an object that may be gone.
ZEVOCapturedChannelDataSource::Row ZEVOCapturedChannelDataSource::stillShown(const Row& row) const
{
    const auto* shown = tools();
    if (!row.tool || !shown || std::find(shown->begin(), shown->end(), row.tool) == shown->end())
        return {};
    if (!row.channel)
        return row;
    for (unsigned i = 0; i < row.tool->numberOfCapturedDataStores(); ++i)
        if (row.tool->capturedDataStoreAtIndex(i) == row.channel)
            return row;
    return {};
}

// The channels end where the next tool row begins, or at the end of rows_ for the last tool. With
// tops_ 0, 3 and five rows, tool 0 has [1, 3) and tool 1 has [4, 5). `top` must be below
// tops_.size(); the callers check it.
std::pair<std::size_t, std::size_t> ZEVOCapturedChannelDataSource::childrenOf(std::size_t top) const
{
    const std::size_t first = tops_[top] + 1;
    const std::size_t last = top + 1 < tops_.size() ? tops_[top + 1] : rows_.size();
    return {first, last};
}

ZEVOCapturedChannelDataSource::Row ZEVOCapturedChannelDataSource::rowForIndex(const QModelIndex& index) const
{
    // Internal ids mean something only to the model that made them, so an index from another
    // model, such as a proxy, is turned away.
    if (!index.isValid() || index.model() != this)
        return {};
    if (index.internalId() == kTopLevel)
        return static_cast<std::size_t>(index.row()) < tops_.size() ? stillShown(rows_[tops_[index.row()]]) : Row {};
    // Undoes the encoding of index(): id 2 with row 0 means the first channel of tool 1, which is
    // rows_[4] in the layout A, a1, a2, B, b1.
    const std::size_t top = index.internalId() - 1;
    if (top >= tops_.size())
        return {};
    const auto [first, last] = childrenOf(top);
    const std::size_t at = first + static_cast<std::size_t>(index.row());
    return at < last ? stillShown(rows_[at]) : Row {};
}

// Searches the snapshot, not the live list, and compares addresses only. A null channel finds
// nothing, because channel rows never hold null.
QModelIndex ZEVOCapturedChannelDataSource::indexForChannel(const OVRAElement* channel, int column) const
{
    for (std::size_t top = 0; top < tops_.size(); ++top) {
        const auto [first, last] = childrenOf(top);
        for (std::size_t i = first; i < last; ++i)
            if (rows_[i].channel == channel)
                return createIndex(static_cast<int>(i - first), column, static_cast<quintptr>(top + 1));
    }
    return {};
}

QModelIndex ZEVOCapturedChannelDataSource::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return static_cast<std::size_t>(row) < tops_.size() ? createIndex(row, column, kTopLevel) : QModelIndex();
    // Only tool rows have children, so a channel row as parent gives an invalid index; this keeps
    // the tree at two levels.
    if (parent.internalId() != kTopLevel || static_cast<std::size_t>(parent.row()) >= tops_.size())
        return {};
    const auto [first, last] = childrenOf(static_cast<std::size_t>(parent.row()));
    if (first + static_cast<std::size_t>(row) >= last)
        return {};
    return createIndex(row, column, static_cast<quintptr>(parent.row() + 1));
}

// The id alone names the tool row, so rows_ is not needed. The parent is given in column 0, the
// column under which rowCount() and hasChildren() report children.
QModelIndex ZEVOCapturedChannelDataSource::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int ZEVOCapturedChannelDataSource::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(tops_.size());
    if (parent.column() > 0 || parent.internalId() != kTopLevel
        || static_cast<std::size_t>(parent.row()) >= tops_.size())
        return 0;
    const auto [first, last] = childrenOf(static_cast<std::size_t>(parent.row()));
    return static_cast<int>(last - first);
}

int ZEVOCapturedChannelDataSource::columnCount(const QModelIndex&) const { return static_cast<int>(columns_.size()); }

// May say true where rowCount() is 0, so a tool without captures still shows as expandable.
bool ZEVOCapturedChannelDataSource::hasChildren(const QModelIndex& parent) const
{
    // Tool rows can always be expanded, even with nothing captured.
    if (!parent.isValid())
        return !tops_.empty();
    return parent.internalId() == kTopLevel && parent.column() == 0;
}

QVariant ZEVOCapturedChannelDataSource::data(const QModelIndex& index, int role) const
{
    const Row row = rowForIndex(index);
    if (!row.tool || index.column() >= columnCount())
        return {};
    const std::string& column = columns_[index.column()];
    if (column == kSelect) {
        if (role == ZEVOCellVisibleRole)
            return row.channel != nullptr;
        if (role != Qt::CheckStateRole || !row.channel || !parent_)
            return {};
        // Asked afresh on each read, so the tick follows the window's own state.
        return parent_->isDataSourceInUse(row.channel) ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (column == kLabel) {
        if (!row.channel)
            return QString::fromStdString(row.tool->moduleName());
        const std::string name = row.channel->name();
        // A name given to the channel wins; without one the label stands in, so clearing the name
        // through setData() brings the label back.
        return QString::fromStdString(name.empty() ? channelLabel(row.channel) : name);
    }
    return {};
}

// Tool rows are refused in every column, as they have no channel to tick or rename.
bool ZEVOCapturedChannelDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const Row row = rowForIndex(index);
    if (!row.channel || index.column() >= columnCount())
        return false;
    const std::string& column = columns_[index.column()];
    if (column == kSelect) {
        if (role != Qt::CheckStateRole || !parent_)
            return false;
        // The value passed in is not read: the parent learns only which channel was clicked. The
        // dataChanged signal then makes the view ask data() for the resulting state.
        parent_->updateDataSourceSelectionWithItem(row.channel);
        emit dataChanged(index, index);
        return true;
    }
    if (column == kLabel) {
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

// Matches setData() for the two known columns: "Select" is checkable and "Label" is editable
// unless the channel is live. A tool row is enabled but not selectable, and a row that has
// vanished since the last reload gets no flags.
Qt::ItemFlags ZEVOCapturedChannelDataSource::flags(const QModelIndex& index) const
{
    const Row row = rowForIndex(index);
    if (!row.tool || index.column() >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (!row.channel)
        return f;
    f |= Qt::ItemIsSelectable;
    const std::string& column = columns_[index.column()];
    if (column == kSelect)
        f |= Qt::ItemIsUserCheckable;
    else if (column != kLabel || !isLive(row.channel))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ZEVOCapturedChannelDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return QString::fromStdString(columns_[section]);
}
