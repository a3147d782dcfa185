/*
 * Paints the project outline and turns left clicks on its action cells into effects. The view
 * keeps no row data: its delegate asks the source model for roles and flags, and from them draws
 * plain text, an icon, a check box or a push button. A released click goes first to QTreeView and
 * then to the source's clickCell(), which does the work. A model reset collapses a QTreeView, so
 * reload() expands the kinds again once the source has read its rows.
 */
#include "ZEVOProjectOutlineView.h"

#include "ZEVODeviceChannelDataSource.h"
#include "ZEVOProjectViewDataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Draws an action cell as its button: a push button with the cell's title,
// or its image alone; nothing at all for a transparent cell.
class ActionCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == ZEVOProjectViewDataSource::Label) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        if (!index.data(ZEVOCellVisibleRole).toBool())
            return;
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
        if (!icon.isNull()) {
            // The icon is a centred square of at most 18 pixels, with 4 pixels of the cell's
            // height kept free: a cell 42 high gives min(38, 18) = 18, one 20 high gives 16.
            const int side = std::min(option.rect.height() - 4, 18);
            const QRect place(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
            icon.paint(painter, place, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
            return;
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        if (index.column() == ZEVOProjectViewDataSource::Arm) {
            // Arming is a check box, centred in its cell.
            QStyleOptionButton box;
            const QSize indicator(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                                  style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
            box.rect = QRect(option.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2), indicator);
            box.state =
                (enabled ? QStyle::State_Enabled : QStyle::State_None) | (on ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
            return;
        }
        // A button of one line's height, whatever the row's.
        QStyleOptionButton button;
        // With a font 16 pixels high, a cell 42 high gets min(40, 26) = 26, while a cell 20 high
        // gets 18 and so stays inside its row.
        const int height = std::min(option.rect.height() - 2, option.fontMetrics.height() + 10);
        button.rect =
            QRect(option.rect.left() + 2, option.rect.center().y() - height / 2 + 1, option.rect.width() - 4, height);
        button.text = index.data(Qt::DisplayRole).toString();
        button.fontMetrics = option.fontMetrics;
        button.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | QStyle::State_Raised;
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base returns the model's size hint as it stands, with a width of -1. Action columns
        // therefore take their width from the title plus 24 pixels; Label keeps -1, as its section
        // is stretched and not sized from here.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QVariant height = index.data(Qt::SizeHintRole);
        if (height.isValid())
            size.setHeight(height.toSize().height());
        if (index.column() != ZEVOProjectViewDataSource::Label)
            size.setWidth(option.fontMetrics.horizontalAdvance(index.data().toString()) + 24);
        return size;
    }
};

} // namespace

ZEVOProjectOutlineView::ZEVOProjectOutlineView(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("ProjectOutline"));
    // setItemDelegate() takes no ownership, so the view is made the delegate's parent to free it.
    setItemDelegate(new ActionCellDelegate(this));
    setRootIsDecorated(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setIconSize(QSize(32, 32));
}

void ZEVOProjectOutlineView::setDataSource(ZEVOProjectViewDataSource* source)
{
    source_ = source;
    setModel(source);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would overwrite it, and setModel(), without
    // which the section does not exist.
    header()->setSectionResizeMode(ZEVOProjectViewDataSource::Label, QHeaderView::Stretch);
    header()->setMinimumSectionSize(40);
    expandKinds();
}

void ZEVOProjectOutlineView::reload()
{
    if (!source_)
        return;
    source_->reload();
    expandKinds();
}

void ZEVOProjectOutlineView::expandKinds()
{
    if (!source_)
        return;
    // Expands the top level only: the windows come into sight, while their channels stay folded
    // until the user opens them.
    for (int k = 0; k < source_->rowCount(); ++k)
        expand(source_->index(k, 0));
}

void ZEVOProjectOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseReleaseEvent(event);
    if (!source_ || event->button() != Qt::LeftButton || !index.isValid() || !source_->isClickable(index))
        return;
    // Tells whether the clicked row is the last one in sight. Folded children do not count: a
    // closed window at the bottom is the last row even if it has channels.
    const bool lastRow = !indexBelow(index.siblingAtColumn(0)).isValid();
    source_->clickCell(index, lastRow);
}
