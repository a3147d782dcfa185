/*
 * Presents a two-level tree, tools with their captured stores, on top of one flat list. reloadData
 * fills rows_ with each tool followed by its stores, and tops_ with the positions of the tool
 * rows; the index, parent and count methods work from these two alone, so both must change
 * together inside a model reset. An index holds no pointer, only its row and an id naming its
 * tool. Before a row is handed out for an index, stillShown checks it against the live tools,
 * which may have changed since the last reload. Derived classes supply tools() and the cells.
 */
#include "ZEVOCapturedOutlineTree.h"

#include "OVRAElement.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVOPlugIn.h"

#include <algorithm>

namespace {

// Store rows carry their tool's top row + 1 as internal id; tool rows 0.
constexpr quintptr kTopLevel = 0;

} // namespace

std::vector<ZEVOCapturedOutlineTree::Row>
ZEVOCapturedOutlineTree::capturedOutlineRows(const std::vector<ZEVOPlugIn*>* tools)
{
    std::vector<Row> rows;
    if (!tools)
        return rows;
    for (ZEVOPlugIn* tool : *tools) {
        // A null entry still gets its row, so that top row n stays entry n of the tools list.
        rows.push_back({tool, nullptr});
        if (!tool)
            continue;
        for (unsigned i = 0; i < tool->numberOfCapturedDataStores(); ++i)
            if (OVRAElement* channel = tool->capturedDataStoreAtIndex(i))
                rows.push_back({tool, channel});
    }
    return rows;
}

ZEVOCapturedOutlineTree::ZEVOCapturedOutlineTree(std::vector<std::string> columns, QObject* parent)
    : QAbstractItemModel(parent),
      columns_(std::move(columns))
{
}

ZEVOCapturedOutlineTree::~ZEVOCapturedOutlineTree() = default;

void ZEVOCapturedOutlineTree::setColumns(std::vector<std::string> identifiers)
{
    beginResetModel();
    columns_ = std::move(identifiers);
    endResetModel();
}

ZEVOPlugIn* ZEVOCapturedOutlineTree::objectAtIndex(std::size_t index) const
{
    return index < tops_.size() ? rows_[tops_[index]].tool : nullptr;
}

// Has to be called after the tools or their stores change; nothing here watches them.
void ZEVOCapturedOutlineTree::reloadData()
{
    std::vector<Row> rows = capturedOutlineRows(tools());
    // With the same rows only the cells can differ. Announcing changed data instead of a reset
    // lets views keep their selection and expanded rows.
    if (rows == rows_) {
        if (!tops_.empty() && !columns_.empty()) {
            const int lastColumn = columnCount() - 1;
            emit dataChanged(index(0, 0), index(int(tops_.size()) - 1, lastColumn));
            // One dataChanged signal covers rows under a single parent, so each tool's stores need
            // their own.
            for (std::size_t top = 0; top < tops_.size(); ++top) {
                const QModelIndex tool = index(int(top), 0);
                if (const int n = rowCount(tool))
                    emit dataChanged(index(0, 0, tool), index(n - 1, lastColumn, tool));
            }
        }
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    tops_.clear();
    // Rows without a store are the tools: for A, a1, a2, B, b1 tops_ becomes {0, 3}.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].channel)
            tops_.push_back(i);
    endResetModel();
}

// The tool is first looked up by address in the live list and only then called, since a row kept
// from the last reload may point to a tool that is gone. The store is likewise only compared,
// never called.
ZEVOCapturedOutlineTree::Row ZEVOCapturedOutlineTree::stillShown(const Row& row) const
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

// Gives the half-open range in rows_ of one tool's stores. With tops_ {0, 3} and five rows, top 0
// gives {1, 3} and top 1 gives {4, 5}; a tool without stores gives an empty range. `top` must be
// below tops_.size().
std::pair<std::size_t, std::size_t> ZEVOCapturedOutlineTree::childrenOf(std::size_t top) const
{
    const std::size_t first = tops_[top] + 1;
    const std::size_t last = top + 1 < tops_.size() ? tops_[top + 1] : rows_.size();
    return {first, last};
}

ZEVOCapturedOutlineTree::Row ZEVOCapturedOutlineTree::rowForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    if (index.internalId() == kTopLevel)
        return static_cast<std::size_t>(index.row()) < tops_.size() ? stillShown(rows_[tops_[index.row()]]) : Row {};
    // Undoes the + 1 that keeps the first tool's stores apart from kTopLevel.
    const std::size_t top = index.internalId() - 1;
    if (top >= tops_.size())
        return {};
    const auto [first, last] = childrenOf(top);
    const std::size_t at = first + static_cast<std::size_t>(index.row());
    return at < last ? stillShown(rows_[at]) : Row {};
}

// Compares addresses only and returns the first match; a null channel matches nothing, as store
// rows always hold one.
QModelIndex ZEVOCapturedOutlineTree::indexForChannel(const OVRAElement* channel, int column) const
{
    for (std::size_t top = 0; top < tops_.size(); ++top) {
        const auto [first, last] = childrenOf(top);
        for (std::size_t i = first; i < last; ++i)
            if (rows_[i].channel == channel)
                return createIndex(static_cast<int>(i - first), column, static_cast<quintptr>(top + 1));
    }
    return {};
}

// An empty text stands for a column outside the model.
std::string ZEVOCapturedOutlineTree::columnOf(const QModelIndex& index) const
{
    return index.column() >= 0 && index.column() < columnCount() ? columns_[std::size_t(index.column())]
                                                                 : std::string();
}

QVariant ZEVOCapturedOutlineTree::selectCell(const Row& row, const ZEVOPlugIn* parent, int role)
{
    if (role == ZEVOCellVisibleRole)
        return row.channel != nullptr;
    // An invalid value, unlike Qt::Unchecked, makes views draw no check box, so without a parent
    // tool no boxes appear.
    if (role != Qt::CheckStateRole || !row.channel || !parent)
        return {};
    return parent->isDataSourceInUse(row.channel) ? Qt::Checked : Qt::Unchecked;
}

QModelIndex ZEVOCapturedOutlineTree::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return static_cast<std::size_t>(row) < tops_.size() ? createIndex(row, column, kTopLevel) : QModelIndex();
    // Only tool rows have children; a store row as parent gives no index.
    if (parent.internalId() != kTopLevel || static_cast<std::size_t>(parent.row()) >= tops_.size())
        return {};
    const auto [first, last] = childrenOf(static_cast<std::size_t>(parent.row()));
    if (first + static_cast<std::size_t>(row) >= last)
        return {};
    // The second store of the first tool gets row 1 and id 1, from which parent() finds top row 0.
    return createIndex(row, column, static_cast<quintptr>(parent.row() + 1));
}

QModelIndex ZEVOCapturedOutlineTree::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // Parents are given in column 0, the column under which this model's children hang.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int ZEVOCapturedOutlineTree::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(tops_.size());
    if (parent.column() > 0 || parent.internalId() != kTopLevel
        || static_cast<std::size_t>(parent.row()) >= tops_.size())
        return 0;
    const auto [first, last] = childrenOf(static_cast<std::size_t>(parent.row()));
    return static_cast<int>(last - first);
}

int ZEVOCapturedOutlineTree::columnCount(const QModelIndex&) const { return static_cast<int>(columns_.size()); }

// Answers yes for a tool without stores too, although rowCount is 0 there, so such a tool can
// still be shown as expandable.
bool ZEVOCapturedOutlineTree::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !tops_.empty();
    return parent.internalId() == kTopLevel && parent.column() == 0;
}

QVariant ZEVOCapturedOutlineTree::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    // The column identifiers serve as the header texts.
    return QString::fromStdString(columns_[std::size_t(section)]);
}
