#include "ZEVOProjectOutlineView.h"

#include "ZEVOPlugIn.h"
#include "ZEVOToolRegistry.h"
#include "ZVOLiveModuleCore.h"

#include <QHeaderView>

ZEVOProjectOutlineView::ZEVOProjectOutlineView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ProjectOutline"));
    setColumnCount(2);
    setHeaderLabels({tr("Project"), tr("State")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
}

void ZEVOProjectOutlineView::reload(const ZEVOToolRegistry& registry)
{
    clear();
    for (std::size_t k = 0; k < registry.kindCount(); ++k) {
        const ZEVOToolKind& kind = registry.kind(k);
        auto* kindRow = new QTreeWidgetItem(this, {QString::fromStdString(kind.bundleName)});
        kindRow->setIcon(0, kind.icon);
        for (ZEVOPlugIn* module : kind.modules) {
            QString state;
            if (module->isModuleHidden())
                state = tr("hidden");
            else if (auto* live = module->isLiveTool() ? dynamic_cast<ZVOLiveModuleCore*>(module) : nullptr)
                state = live->toolIsRunning() ? tr("running") : tr("stopped");
            new QTreeWidgetItem(kindRow, {QString::fromStdString(module->moduleName()), state});
        }
        kindRow->setExpanded(true);
    }
}
