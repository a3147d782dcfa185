#pragma once
// The project outline in the project window: the tree of tool kinds, their
// windows and their data channels (ZEVOProjectViewDataSource), every kind
// expanded. The action columns are drawn as buttons (or images for
// "AddRemove"); a transparent cell draws nothing, and a click on a cell
// its source calls clickable runs the cell's effect.

#include <QTreeView>

class ZEVOProjectViewDataSource;

class ZEVOProjectOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit ZEVOProjectOutlineView(QWidget* parent = nullptr);

    // Not owned.
    void setDataSource(ZEVOProjectViewDataSource* source);
    ZEVOProjectViewDataSource* dataSource() const { return source_; }
    // Reads every row anew and expands every kind.
    void reload();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void expandKinds();

    ZEVOProjectViewDataSource* source_ = nullptr;
};
