#pragma once
// The project outline's frame in the project window: one row per tool kind
// with its icon, below it one row per open window of that kind, hidden
// windows marked. The outline with its action columns and channel rows
// grows out of this view.

#include <QTreeWidget>

class ZEVOToolRegistry;

class ZEVOProjectOutlineView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ZEVOProjectOutlineView(QWidget* parent = nullptr);

    // Rebuilds the rows from the registry, every kind expanded.
    void reload(const ZEVOToolRegistry& registry);
};
