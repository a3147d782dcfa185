/*
 * Applies whole-row, single selection and ties the default row height to the font, at construction
 * and again on each font change.
 */
#include "ZEVOTableView.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

ZEVOTableView::ZEVOTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeightForFont());
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // A grid line would take a point of every row's height from its cells.
    setShowGrid(false);
}

// A font 13 high gives max(20, 19) = 20 and one 16 high gives 22; the minimum decides up to a font
// height of 14.
int ZEVOTableView::rowHeightForFont() const { return std::max(kMinimumRowHeight, fontMetrics().height() + 6); }

void ZEVOTableView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(rowHeightForFont());
    QTableView::changeEvent(event);
}
