// The three control tables of the controls drawer: X and Y with their
// inputs and triggers, the triggers, and X's and Y's display settings.

#include "ZEVOXYPlotterWinController.h"

#include "ZEVOXYPlotterTables.h"

#include "ZEVOControlTableModel.h"
#include "ZEVOControlTableView.h"
#include "ZEVOVerticalScaleSteps.h"

#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Table = ZEVOControlTablesController::Table;

} // namespace

// The order of statements matters: each model is handed a reference to what tables_ points at, so
// tables_ is filled first, and the pages at the end need the finished models.
void ZEVOXYPlotterWinController::buildTables(QTabWidget* tabs)
{
    tables_ = std::make_unique<ZEVOXYPlotterTables>(*this, *this);
    // In each pair only the second string goes through tr(). The first is a fixed key and must
    // read the same in every language.
    channelTableModel_ = new ZEVOControlTableModel(*tables_, Table::Channels,
                                                   {{"TraceColor", QString()},
                                                    {"XY Label", QString()},
                                                    {"Channel", tr("Name")},
                                                    {"Input", tr("Input")},
                                                    {"Channel Trigger", tr("Trigger")}},
                                                   this);
    triggerTableModel_ = new ZEVOControlTableModel(*tables_, Table::Triggers,
                                                   {{"Trigger", tr("On")},
                                                    {"Trigger Name", tr("Name")},
                                                    {"Trigger Mode", tr("Mode")},
                                                    {"Source", tr("Source")},
                                                    {"Threshold", tr("Threshold")},
                                                    {"Slope", tr("Slope")}},
                                                   this);
    // Keys are shared between tables under different headings: "Channel" is headed Name among the
    // channels but Source here, while "Source" is itself a key of the trigger table. Tell columns
    // apart by table and key, not by heading.
    displayTableModel_ = new ZEVOControlTableModel(*tables_, Table::Display,
                                                   {{"XY Label", QString()},
                                                    {"Channel", tr("Source")},
                                                    {"Scale", tr("Scale/div")},
                                                    {"Scale Label", tr("Unit")},
                                                    {"AutoScale", tr("Auto")},
                                                    {"Offset Text", tr("Offset")}},
                                                   this);
    // The page widget starts without a parent. Its layout installs itself on it, addWidget gives
    // it the view, and addTab hands the page to the tab widget, so Qt's parent chain deletes them
    // all.
    const auto page = [this, tabs](ZEVOControlTableModel* model, const char* name, const QString& title) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(ZEVOControlTableView::make(model, name, colorCell_, this, {}));
        tabs->addTab(widget, title);
    };
    // addTab appends, so the order of these calls is the order of the tabs.
    page(channelTableModel_, "xyChannelsTableView", tr("Channels"));
    page(triggerTableModel_, "triggeringTableView", tr("Triggers"));
    page(displayTableModel_, "displayControlsTableView", tr("Display"));
}

void ZEVOXYPlotterWinController::reloadTables()
{
    // A null model is skipped and the others still reload.
    for (ZEVOControlTableModel* model : {channelTableModel_, triggerTableModel_, displayTableModel_})
        if (model)
            model->reload();
}

std::vector<std::string> ZEVOXYPlotterWinController::tableVerticalScaleTitles() const
{
    return verticalsteps::titles("");
}

// The vertical axis is redrawn for either row, the horizontal one for X alone: true updates both,
// false only the vertical.
void ZEVOXYPlotterWinController::redrawAxes(bool xRow)
{
    if (xRow)
        updateHorizontalAxisView();
    updateVerticalAxisView();
}
