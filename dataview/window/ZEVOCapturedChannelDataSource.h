#pragma once
// The item model of the outline in which a tool window lists captured
// data: every open tool of the window's own kind, each with the captured
// data channels it holds, so that the window can tick captured channels
// (its own or a sibling's) as sources of its display. Columns by identifier:
// "Select" (a check box on channel rows; ZEVOCellVisibleRole is false on
// tool rows) and "Label" (the tool's name, or the channel's, editable for
// channels that are not live). Only channel rows can be selected.
//
// The rows are read anew from the application's tool list at every
// reloadData(), so a closed tool is gone at the next reload; between
// reloads the model shows the rows it read last.
//
// Main thread.

#include "ZEVODeviceChannelDataSource.h"

#include <QAbstractItemModel>

#include <string>
#include <vector>

class OVRAElement;
class ZEVODataViewWinController;
class ZEVOPlugIn;

class ZEVOCapturedChannelDataSource : public QAbstractItemModel {
    Q_OBJECT
public:
    // One row of the outline: a tool (channel nullptr) or one of its
    // captured channels.
    struct Row {
        ZEVOPlugIn* tool = nullptr;
        OVRAElement* channel = nullptr;
    };
    // Every tool of the list, each followed by its captured channels: the
    // rows as the outline shows them, and as the tool windows' archives
    // number captured selections.
    static std::vector<Row> capturedOutlineRows(const std::vector<ZEVOPlugIn*>* tools);

    // The tools of the parent's kind, or of kind `plugInName` when one is
    // given; the parent (not owned; may be nullptr) answers "Select" and is
    // told of ticks and selection changes.
    explicit ZEVOCapturedChannelDataSource(ZEVODataViewWinController* parent, std::string plugInName = {});
    ~ZEVOCapturedChannelDataSource() override;

    void setParent(ZEVODataViewWinController* parent);
    ZEVODataViewWinController* parentWindow() const { return parent_; }

    void setColumns(std::vector<std::string> identifiers);
    const std::vector<std::string>& columns() const { return columns_; }

    // The tools shown now and the one at an index (nullptr out of range).
    std::size_t count() const { return tops_.size(); }
    ZEVOPlugIn* objectAtIndex(std::size_t index) const;

    // Reads the tools and their captured channels again.
    void reloadData();
    // The outline view's selection changed: tells the parent.
    void selectionDidChange();
    // Closes the tool with this data source as the sender.
    void delayedItemRemoval(ZEVOPlugIn* tool);

    // The row an index shows; an empty row for an invalid index.
    Row rowForIndex(const QModelIndex& index) const;
    // The index of a channel's row, invalid when it is not shown.
    QModelIndex indexForChannel(const OVRAElement* channel, int column = 0) const;

    // QAbstractItemModel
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
    // The application's live list of this kind's tools.
    const std::vector<ZEVOPlugIn*>* tools() const;
    // The row as read, or an empty row when its tool has closed or the
    // channel has left the tool since (the snapshot keeps plain pointers).
    Row stillShown(const Row& row) const;
    // The channel rows of top row `top`: [first, last) in rows_.
    std::pair<std::size_t, std::size_t> childrenOf(std::size_t top) const;

    std::string plugInName_;
    ZEVODataViewWinController* parent_;
    std::vector<std::string> columns_;
    std::vector<Row> rows_;
    std::vector<std::size_t> tops_; // positions of the tool rows in rows_
};
