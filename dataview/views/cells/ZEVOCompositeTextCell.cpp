/*
 * Lays out, paints and tracks a cell made of a small embedded cell and a text. One delegate object
 * serves many rows, so the embedded cell holds the state of one row at a time and the will-display
 * hook has to load it before each paint and each tracking step. A press in the embedded frame
 * starts tracking: editorEvent records the row and frame and filters the viewport's events,
 * track() handles each point, and the release ends it.
 */
#include "ZEVOCompositeTextCell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ZEVOCompositeTextCell::ZEVOCompositeTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

ZEVOCompositeTextCell::~ZEVOCompositeTextCell() { endTracking(); }

QRectF ZEVOCompositeTextCell::embeddedFrameForInteriorFrame(const QRectF& frame) const
{
    if (!hasEmbeddedCell())
        return {};
    // The width is rounded up to a whole number, the height is not. A 200 by 24 frame at the
    // origin gives (1, 1, 22, 22).
    return {frame.x() + 1.0, frame.y() + 1.0, std::ceil(frame.height() - 2.0), frame.height() - 2.0};
}

QRectF ZEVOCompositeTextCell::titleFrameForInteriorFrame(const QRectF& frame, qreal height) const
{
    const QRectF embedded = embeddedFrameForInteriorFrame(frame);
    if (embedded.isNull())
        return frame;
    // With that 200 by 24 frame and a text height of 16, the text gets x = 23 + 8 = 31, y =
    // floor(1 + 3) = 4 and width 169. The width stops at 0 in a cell too narrow for any text.
    const qreal x = embedded.right() + 8.0;
    const qreal y = std::floor(embedded.y() + (embedded.height() - height) * 0.5);
    return {x, y, std::max<qreal>(0.0, frame.right() - x), height};
}

QRectF ZEVOCompositeTextCell::titleFrameForInteriorFrame(const QRectF& frame) const
{
    // There is no style option to ask here, so the height comes from the application's font.
    QStyleOptionViewItem option;
    option.fontMetrics = QFontMetrics(QApplication::font());
    return titleFrameForInteriorFrame(frame, textHeight(option));
}

qreal ZEVOCompositeTextCell::textHeight(const QStyleOptionViewItem& option) const
{
    return option.fontMetrics.height();
}

ZEVOCellHit ZEVOCompositeTextCell::hitTestForPoint(const QPointF& point, const QRectF& cellFrame) const
{
    // The 8 wide gap between the two frames belongs to neither and answers None. Without an
    // embedded cell the whole frame counts as Text.
    const QRectF embedded = embeddedFrameForInteriorFrame(cellFrame);
    if (!embedded.isNull() && embedded.contains(point))
        return ZEVOCellHit::Embedded;
    if (titleFrameForInteriorFrame(cellFrame).contains(point))
        return ZEVOCellHit::Text;
    return ZEVOCellHit::None;
}

void ZEVOCompositeTextCell::runWillDisplay(const QModelIndex& index) const
{
    // The hook fills the embedded cell: a state of the cell, not of the model.
    if (willDisplay_)
        willDisplay_(const_cast<ZEVOCompositeTextCell&>(*this), index);
}

void ZEVOCompositeTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // The row's background (and selection) spans the whole cell.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    // The hook runs before the embedded frame is computed, since it may be what creates the
    // embedded cell; asked earlier, the frame would still be empty.
    runWillDisplay(index);
    const QRectF embedded = embeddedFrameForInteriorFrame(opt.rect);
    if (!embedded.isNull())
        paintEmbedded(painter, embedded, opt, index);
    // From here opt.rect is the text's frame only, so everything that needs the whole cell has to
    // come before this.
    opt.rect = titleFrameForInteriorFrame(opt.rect, textHeight(opt)).toAlignedRect();
    // The background is already drawn and the icon belongs to the embedded cell; left in, the
    // style would fill the text's rect again and draw the decoration beside the text.
    opt.backgroundBrush = Qt::NoBrush;
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

QSize ZEVOCompositeTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Covers the square, its margin and the gap: in a row 20 high the text starts at 1 + 18 + 8 =
    // 27, and 28 are added.
    if (hasEmbeddedCell())
        size.rwidth() += size.height() + 8;
    return size;
}

void ZEVOCompositeTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex&) const
{
    const QRectF title = titleFrameForInteriorFrame(option.rect, textHeight(option));
    // An editor needs its own height; it stays centred where the text is.
    const int height = std::max(editor->sizeHint().height(), static_cast<int>(title.height()));
    QRect rect = title.toAlignedRect();
    // setTop moves only the top edge, so the height is set after it. A title centred at y = 12
    // with an editor 22 high puts the top at 1.
    rect.setTop(static_cast<int>(title.center().y() - height / 2.0));
    rect.setHeight(height);
    editor->setGeometry(hasEmbeddedCell() ? rect : option.rect);
}

bool ZEVOCompositeTextCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    // The second press of a fast double click arrives as MouseButtonDblClick, and it has to start
    // tracking as well.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRectF embedded = embeddedFrameForInteriorFrame(option.rect);
        if (mouse->button() == Qt::LeftButton && !embedded.isNull() && embedded.contains(mouse->position())) {
            // The persistent index follows the row if the model moves it during the drag; the
            // frame stays as it was at the press.
            trackedIndex_ = index;
            trackedFrame_ = embedded;
            // Moves reach the cell until the mouse goes up, inside or not.
            if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
                trackedViewport_ = view->viewport();
                trackedViewport_->installEventFilter(this);
            }
            track(mouse->position());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ZEVOCompositeTextCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trackedViewport_ && trackedIndex_.isValid()) {
        if (event->type() == QEvent::MouseMove) {
            track(static_cast<QMouseEvent*>(event)->position());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // The release point is tracked too, and before endTracking(), which clears the index
            // that track() needs.
            track(static_cast<QMouseEvent*>(event)->position());
            endTracking();
            return true;
        }
    }
    // Views also install their delegate as a filter on open editors, so events of other objects
    // must reach the base class.
    return QStyledItemDelegate::eventFilter(watched, event);
}

void ZEVOCompositeTextCell::track(const QPointF& point)
{
    const QModelIndex index = trackedIndex_;
    // Another row may have been painted since the last event and left its state in the embedded
    // cell, so this row's state is loaded again before the point is applied.
    runWillDisplay(index);
    if (trackEmbedded(point, trackedFrame_) && action_)
        action_(*this, index);
    if (trackedViewport_)
        trackedViewport_->update();
}

void ZEVOCompositeTextCell::endTracking()
{
    // The pointer is null when no viewport is being filtered or when it has been destroyed; then
    // only the index is cleared.
    if (trackedViewport_)
        trackedViewport_->removeEventFilter(this);
    trackedViewport_ = nullptr;
    trackedIndex_ = QPersistentModelIndex();
}
