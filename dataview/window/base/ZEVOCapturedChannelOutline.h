#pragma once
// The captured-data outline of a tool window's signals drawer: a tree view
// over its own ZEVOCapturedChannelDataSource, which it tells of selection
// changes.

#include "ZEVOCapturedChannelDataSource.h"

#include <QTreeView>

class ZEVOCapturedChannelOutline : public QTreeView {
    Q_OBJECT
public:
    ZEVOCapturedChannelOutline(ZEVODataViewWinController* window, QWidget* parent = nullptr);
    ~ZEVOCapturedChannelOutline() override;

    ZEVOCapturedChannelDataSource& dataSource() { return dataSource_; }
    // Reads the tools and their captures again and opens every tool row.
    void reloadData();

private:
    ZEVOCapturedChannelDataSource dataSource_;
};
