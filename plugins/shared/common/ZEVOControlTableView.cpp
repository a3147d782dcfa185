#include "ZEVOControlTableView.h"

#include "ZEVOColorCell.h"
#include "ZEVOControlTableModel.h"
#include "ZEVOMenuCellDelegate.h"
#include "ZEVOSliderTextCell.h"
#include "ZEVOTableView.h"

#include <QHeaderView>

namespace ZEVOControlTableView {

QTableView* make(ZEVOControlTableModel* model, const char* name, ZEVOColorCell*& colourCell, QObject* owner,
                 const Dial& dial)
{
    auto* view = new ZEVOTableView;
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setItemDelegate(new ZEVOMenuCellDelegate(view));
    // One colour cell draws the trace colours of every table that shows them.
    if (const int colour = model->columnOf("TraceColor"); colour >= 0) {
        if (!colourCell)
            colourCell = new ZEVOColorCell(owner);
        view->setItemDelegateForColumn(colour, colourCell);
    }
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The top of a row's display turns with a dial in its cell: one turn
    // from 0 to 1 moves it a decade or a dB step per division.
    addDial(view, model, dial);
    // The delete cells act on a click, as buttons do.
    QObject::connect(view, &QTableView::clicked, view, [model](const QModelIndex& index) {
        const std::string& column = model->identifier(index.column());
        if (column == "DeleteChannel" || column == "DeleteTrigger")
            model->setData(index, true, Qt::EditRole);
    });
    return view;
}

void addDial(QTableView* view, ZEVOControlTableModel* model, const Dial& dial)
{
    const int column = model->columnOf(dial.column);
    if (column < 0 || !dial.value || !dial.moved)
        return;
    auto* cell = new ZEVOSliderTextCell(view);
    cell->sliderCell();
    cell->setMinValue(dial.minimum);
    cell->setMaxValue(dial.maximum);
    cell->setWillDisplay([value = dial.value](ZEVOCompositeTextCell& c, const QModelIndex& index) {
        static_cast<ZEVOSliderTextCell&>(c).setDoubleValue(value(index.row()));
    });
    cell->setAction([view, moved = dial.moved](ZEVOCompositeTextCell& c, const QModelIndex& index) {
        moved(*view, index, static_cast<ZEVOSliderTextCell&>(c).doubleValue());
    });
    view->setItemDelegateForColumn(column, cell);
}

} // namespace ZEVOControlTableView
