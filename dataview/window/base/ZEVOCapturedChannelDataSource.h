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

#include "ZEVOCapturedOutlineTree.h"
#include "ZEVODeviceChannelDataSource.h"

#include <string>

class ZEVODataViewWinController;

class ZEVOCapturedChannelDataSource : public ZEVOCapturedOutlineTree {
    Q_OBJECT
public:
    // The tools of the parent's kind, or of kind `plugInName` when one is
    // given; the parent (not owned; may be nullptr) answers "Select" and is
    // told of ticks and selection changes.
    explicit ZEVOCapturedChannelDataSource(ZEVODataViewWinController* parent, std::string plugInName = {});
    ~ZEVOCapturedChannelDataSource() override;

    void setParent(ZEVODataViewWinController* parent);
    ZEVODataViewWinController* parentWindow() const { return parent_; }

    // The outline view's selection changed: tells the parent.
    void selectionDidChange();
    // Closes the tool with this data source as the sender.
    void delayedItemRemoval(ZEVOPlugIn* tool);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // The application's live list of this kind's tools.
    const std::vector<ZEVOPlugIn*>* tools() const override;

private:
    std::string plugInName_;
    ZEVODataViewWinController* parent_;
};
