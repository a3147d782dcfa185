#pragma once
// The view of one control table as the FFT family's drawers show it: pop-up
// cells through the menu delegate, one colour cell shared by the window's
// tables, edits on a double click, the delete cells acting on a click, and
// the vertical-offset dial (0 … 1) in the "Vert Offset Text" column, or
// dials of a tool's own.
// Main thread only.

#include <QModelIndex>

#include <functional>

class QObject;
class QTableView;
class ZEVOColorCell;
class ZEVOControlTableModel;

namespace ZEVOControlTableView {

struct Dial {
    // The dial's position for a row.
    std::function<double(int row)> value;
    // The dial of the cell at index moved to value.
    std::function<void(QTableView& view, const QModelIndex& index, double value)> moved;
    // The column whose cells carry it, and one turn's positions.
    const char* column = "Vert Offset Text";
    double minimum = 0.0;
    double maximum = 1.0;
};

// colourCell is made on first use, owned by owner.
QTableView* make(ZEVOControlTableModel* model, const char* name, ZEVOColorCell*& colourCell, QObject* owner,
                 const Dial& dial);
// One more dial, in its own column of the view's model (none without it).
void addDial(QTableView* view, ZEVOControlTableModel* model, const Dial& dial);

} // namespace ZEVOControlTableView
