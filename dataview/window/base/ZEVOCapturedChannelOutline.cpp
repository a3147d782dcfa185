/*
 * Joins a tree view to a model it holds by value and passes selection changes on to it; a reload
 * reads the rows first and then expands them.
 */
#include "ZEVOCapturedChannelOutline.h"

#include <QHeaderView>

ZEVOCapturedChannelOutline::ZEVOCapturedChannelOutline(ZEVODataViewWinController* window, QWidget* parent)
    : QTreeView(parent),
      dataSource_(window)
{
    setObjectName("capturedDataSourceOutlineView");
    header()->setStretchLastSection(true);
    setModel(&dataSource_);
    // The selection model comes with setModel(), so the connection has to follow it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { dataSource_.selectionDidChange(); });
}

// The model goes before the view's base: let go of it first.
ZEVOCapturedChannelOutline::~ZEVOCapturedChannelOutline() { setModel(nullptr); }

void ZEVOCapturedChannelOutline::reloadData()
{
    dataSource_.reloadData();
    expandAll();
}
