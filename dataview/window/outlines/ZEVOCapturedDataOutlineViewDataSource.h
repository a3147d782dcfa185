#pragma once
// The outline by which a tool picks one of its inputs among the captured
// data of other tools: the open windows of one kind (a list the registry
// keeps, shared and not owned), each with its captured data stores below
// it. Columns by identifier:
//  - "Select": a check box on store rows (ZEVOCellVisibleRole false on tool
//    rows), checked where the parent tool uses the store. A tick hands the
//    store to the parent, which takes or drops it, and the outline is read
//    again, so that the marks follow the parent's answer: a parent that
//    takes one source clears the first tick when a second store is ticked.
//  - "Label": the tool's name or the store's label; not edited in place. A
//    label set on a store row relabels the store and marks the project
//    changed.
//  - any other: editable, shows nothing.
// Only store rows can be selected. count() and objectAtIndex() let the
// project outline treat the data source as a list of its tools.
//
// Main thread.

#include "ZEVOCapturedOutlineTree.h"

class ZEVOCapturedDataOutlineViewDataSource : public ZEVOCapturedOutlineTree {
    Q_OBJECT
public:
    // `modules` and `parent` (the tool that takes the ticked store; may be
    // nullptr) are not owned.
    ZEVOCapturedDataOutlineViewDataSource(const std::vector<ZEVOPlugIn*>* modules, ZEVOPlugIn* parent);
    ~ZEVOCapturedDataOutlineViewDataSource() override;

    void setParent(ZEVOPlugIn* parent);
    ZEVOPlugIn* parentTool() const { return parent_; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    const std::vector<ZEVOPlugIn*>* tools() const override { return modules_; }

private:
    const std::vector<ZEVOPlugIn*>* modules_;
    ZEVOPlugIn* parent_;
};
