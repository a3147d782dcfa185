#pragma once
// The item model of the project outline: one row per registered tool kind,
// below it one row per open window of the kind, below a window that
// captures data its data channels (live first, captured copies after).
//
// Columns: "Label" (icon and name; editable on tool and channel rows),
// then the action cells "AddRemove", "Start", "Capture", "Export", "Hide"
// and "Arm". An action cell gives its title (DisplayRole), its image
// (DecorationRole), its value where it has one (CheckStateRole), whether it
// is drawn (ZEVOCellVisibleRole: a transparent cell is neither drawn nor
// clicked) and whether it is enabled (ItemIsEnabled). clickCell() runs a
// cell's effect with its value flipped.
//
// The rows are read anew from the registry at every reload(); between
// reloads the model shows the rows it read last. Main thread.

#include "ZEVODeviceChannelDataSource.h" // ZEVOCellVisibleRole
#include "ZEVOProjectViewItem.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

// The name of an action cell's image ("Add", "Delete"), beside its icon.
inline constexpr int ZEVOCellImageRole = Qt::UserRole + 2;

class OVRAElement;
class ZEVOProjectOutlineHost;
class ZEVOToolRegistry;
class ZVODataChannelCore;

class ZEVOProjectViewDataSource : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Label, AddRemove, Start, Capture, Export, Hide, Arm, ColumnCount };
    // The column identifiers, by Column.
    static const char* columnIdentifier(int column);
    // Row heights in points.
    static constexpr int kKindRowHeight = 42;
    static constexpr int kToolRowHeight = 28;
    static constexpr int kOtherRowHeight = 20;
    // How long the removal of the tool on the outline's last row waits.
    static constexpr int kDelayedRemovalMilliseconds = 100;

    // One item per kind the registry holds now; addPlugIn() adds later ones.
    ZEVOProjectViewDataSource(const ZEVOToolRegistry& registry, ZEVOProjectOutlineHost& host,
                              QObject* parent = nullptr);
    ~ZEVOProjectViewDataSource() override;

    void addPlugIn(std::size_t kindIndex);
    const ZEVOProjectViewItem& viewItemAtIndex(std::size_t index) const { return *items_.at(index); }
    std::size_t itemCount() const { return items_.size(); }

    // Reads every row anew.
    void reload();

    // What a row shows.
    ZEVOPlugIn* toolAt(const QModelIndex& index) const;
    ZVODataChannelCore* channelAt(const QModelIndex& index) const;
    const ZEVOProjectViewItem* kindAt(const QModelIndex& index) const;

    // Whether a click on the cell does anything: a transparent cell and a
    // kind's cells while it has no tools are not.
    bool isClickable(const QModelIndex& index) const;
    // A click on an action cell. onLastRow: the outline's selected row is
    // its last row (a tool deleted there goes a moment later, so that the
    // outline is not reloaded under the click).
    void clickCell(const QModelIndex& index, bool onLastRow = false);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    enum class RowKind { Kind, Tool, Channel };
    struct Node {
        RowKind kind = RowKind::Kind;
        int parent = -1;
        int row = 0;
        std::size_t item = 0;
        ZEVOPlugIn* tool = nullptr;
        ZVODataChannelCore* channel = nullptr;
        std::vector<int> children;
    };
    // The look of one action cell.
    struct Cell {
        QString title;
        QString image;
        bool visible = false;
        bool enabled = false;
        bool hasValue = false;
        bool value = false;
    };

    void rebuild();
    const Node* nodeOf(const QModelIndex& index) const;
    Cell cell(const Node& node, int column) const;
    bool kindHasTools(const Node& node) const;
    bool allHidden(const Node& node) const;
    void removeTool(ZEVOPlugIn* tool, bool onLastRow);
    void delayedItemRemoval(ZEVOPlugIn* tool);
    void removeCapturedChannel(ZVODataChannelCore* channel);
    void rename(const Node& node, const QString& name);

    const ZEVOToolRegistry& registry_;
    ZEVOProjectOutlineHost& host_;
    std::vector<std::unique_ptr<ZEVOProjectViewItem>> items_;
    // Node 0 is the root; the others in outline order.
    std::vector<Node> nodes_;
    // The last deferred removal: a later one replaces it.
    std::unique_ptr<QTimer> removalTimer_;
};
