/*
 * Supplies the cells of a tree of tools and their captured stores, and carries edits back to the
 * tools. Each request first turns its index into a row through rowForIndex, which gives an empty
 * row for anything no longer there, so the tool and store pointers are used only after that check.
 * Ticks are not stored here: they are asked of the parent tool each time.
 */
#include "ZEVOCapturedDataOutlineViewDataSource.h"

#include "OVRAElement.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInHost.h"
#include "ZVODataChannelCore.h"

namespace {

const std::string kSelect = "Select";
const std::string kLabel = "Label";

} // namespace

ZEVOCapturedDataOutlineViewDataSource::ZEVOCapturedDataOutlineViewDataSource(const std::vector<ZEVOPlugIn*>* modules,
                                                                             ZEVOPlugIn* parent)
    : ZEVOCapturedOutlineTree({kSelect, kLabel}),
      modules_(modules),
      parent_(parent)
{
    // Loaded here and not in the base constructor, because reloadData calls the virtual tools(),
    // which reaches this class only once the base is built, and needs modules_ set.
    reloadData();
}

ZEVOCapturedDataOutlineViewDataSource::~ZEVOCapturedDataOutlineViewDataSource() = default;

void ZEVOCapturedDataOutlineViewDataSource::setParent(ZEVOPlugIn* parent)
{
    // Only the ticks depend on the parent, so with unchanged rows reloadData just announces new
    // data and the tree is not reset.
    parent_ = parent;
    reloadData();
}

QVariant ZEVOCapturedDataOutlineViewDataSource::data(const QModelIndex& index, int role) const
{
    const Row row = rowForIndex(index);
    if (!row.tool)
        return {};
    const std::string column = columnOf(index);
    if (column == kSelect)
        return selectCell(row, parent_, role);
    if (column == kLabel && (role == Qt::DisplayRole || role == Qt::EditRole))
        return QString::fromStdString(row.channel ? row.channel->name() : row.tool->moduleName());
    return {};
}

bool ZEVOCapturedDataOutlineViewDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const Row row = rowForIndex(index);
    if (!row.channel)
        return false;
    const std::string column = columnOf(index);
    // The value is not read: a click is a request, and the parent decides whether the store ends
    // up used.
    if (column == kSelect && role == Qt::CheckStateRole) {
        if (parent_)
            parent_->updateDataSourceSelectionWithItem(row.channel);
        // The parent may have dropped another store for this one.
        reloadData();
        return parent_ != nullptr;
    }
    if (column == kLabel && role == Qt::EditRole) {
        // Only stores of this type have a label that can be set; others refuse the edit.
        auto* store = dynamic_cast<ZVODataChannelCore*>(row.channel);
        if (!store)
            return false;
        store->setLabel(value.toString().toStdString());
        emit dataChanged(index, index);
        if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
            application->setProjectNeedsSave(true);
        return true;
    }
    return false;
}

Qt::ItemFlags ZEVOCapturedDataOutlineViewDataSource::flags(const QModelIndex& index) const
{
    const Row row = rowForIndex(index);
    const std::string column = columnOf(index);
    if (!row.tool || column.empty())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (row.channel)
        f |= Qt::ItemIsSelectable;
    if (column == kSelect) {
        if (row.channel)
            f |= Qt::ItemIsUserCheckable;
    } else if (column != kLabel) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}
