#pragma once
// The tree that the captured-data outlines share: a list of tools, each
// with the captured data stores it holds. The rows are read anew at every
// reloadData(); between reloads the model shows the rows it read last, and
// a row whose tool has closed or whose store has left its tool since reads
// as empty. Subclasses give the tool list and what each column shows.
//
// Main thread.

#include <QAbstractItemModel>

#include <string>
#include <vector>

class OVRAElement;
class ZEVOPlugIn;

class ZEVOCapturedOutlineTree : public QAbstractItemModel {
    Q_OBJECT
public:
    // One row: a tool (channel nullptr) or one of its captured stores.
    struct Row {
        ZEVOPlugIn* tool = nullptr;
        OVRAElement* channel = nullptr;
        bool operator==(const Row&) const = default;
    };
    // Every tool of the list, each followed by its captured stores: the
    // rows as the outlines show them, and as the tool windows' archives
    // number captured selections.
    static std::vector<Row> capturedOutlineRows(const std::vector<ZEVOPlugIn*>* tools);

    explicit ZEVOCapturedOutlineTree(std::vector<std::string> columns, QObject* parent = nullptr);
    ~ZEVOCapturedOutlineTree() override;

    void setColumns(std::vector<std::string> identifiers);
    const std::vector<std::string>& columns() const { return columns_; }

    // The tools shown now and the one at an index (nullptr out of range).
    std::size_t count() const { return tops_.size(); }
    ZEVOPlugIn* objectAtIndex(std::size_t index) const;

    // Reads the tools and their stores again. When the rows are the same
    // as before only their values are refreshed, so that a view keeps its
    // open rows and its selection.
    void reloadData();

    // The row an index shows; an empty row for an invalid index.
    Row rowForIndex(const QModelIndex& index) const;
    // The index of a store's row, invalid when it is not shown.
    QModelIndex indexForChannel(const OVRAElement* channel, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Tool rows can always be expanded, even with nothing captured.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The tools to list, read at each reload; nullptr lists none.
    virtual const std::vector<ZEVOPlugIn*>* tools() const = 0;
    // The identifier of an index's column; empty out of range.
    std::string columnOf(const QModelIndex& index) const;
    // The "Select" cell of a row: a tick box drawn on store rows only,
    // checked where the parent (may be nullptr: no value) uses the store.
    static QVariant selectCell(const Row& row, const ZEVOPlugIn* parent, int role);

private:
    Row stillShown(const Row& row) const;
    // The store rows of top row `top`: [first, last) in rows_.
    std::pair<std::size_t, std::size_t> childrenOf(std::size_t top) const;

    std::vector<std::string> columns_;
    std::vector<Row> rows_;
    std::vector<std::size_t> tops_; // positions of the tool rows in rows_
};
