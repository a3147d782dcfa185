/*
 * Draws a title with a smaller subtitle below it and sizes the row for both. The title is the
 * item's display text; subtitleFor() picks the subtitle, and both paint() and sizeHint() go
 * through it, so the will-display hook runs for measuring as well as for drawing. The two frame
 * methods place the lines from the same title height, which keeps them from overlapping. Editing
 * covers the title only.
 */
#include "ZEVOSubtitleCell.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

ZEVOSubtitleCell::ZEVOSubtitleCell(QObject* parent) : QStyledItemDelegate(parent) {}

QString& ZEVOSubtitleCell::subtitleCell()
{
    if (!subtitle_)
        subtitle_.emplace();
    return *subtitle_;
}

std::unique_ptr<ZEVOSubtitleCell> ZEVOSubtitleCell::copy() const
{
    auto cell = std::make_unique<ZEVOSubtitleCell>(parent());
    cell->subtitle_ = subtitle_;
    // The hook goes along with the subtitle, so the copy fills its rows in the same way.
    cell->willDisplay_ = willDisplay_;
    return cell;
}

QFont ZEVOSubtitleCell::subtitleFont(const QFont& titleFont) const
{
    QFont font = titleFont;
    // A 10 point title gives 8.5 points. The lower bound is there because setPointSizeF needs a
    // size above zero.
    font.setPointSizeF(std::max(1.0, titleFont.pointSizeF() * 0.85));
    return font;
}

QRectF ZEVOSubtitleCell::titleFrameForInteriorFrame(const QRectF& frame, qreal titleHeight) const
{
    return {frame.x() + 2.0, std::floor(frame.y() + 2.0), frame.width() - 4.0, titleHeight};
}

QRectF ZEVOSubtitleCell::subtitleFrameForInteriorFrame(const QRectF& frame, qreal titleHeight,
                                                       qreal subtitleHeight) const
{
    // With a frame at the origin and a title 16 high, the title spans y 2 to 18 and the subtitle
    // starts at 18.
    return {frame.x() + 2.0, std::floor(frame.y() + titleHeight + 2.0), frame.width() - 4.0, subtitleHeight};
}

QString ZEVOSubtitleCell::subtitleFor(const QModelIndex& index) const
{
    // The hook runs first, as it may set the cell's own subtitle. That text stays until it is
    // changed, so a hook that sets it for one row must also reset it for the others.
    if (willDisplay_)
        willDisplay_(const_cast<ZEVOSubtitleCell&>(*this), index);
    const QVariant own = index.data(kSubtitleRole);
    // A valid value from the model wins even when it is an empty string, which leaves the row
    // without a subtitle.
    if (own.isValid())
        return own.toString();
    return subtitle_.value_or(QString());
}

void ZEVOSubtitleCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    const QRectF frame = opt.rect;
    const qreal titleHeight = opt.fontMetrics.height();
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRectF title = titleFrameForInteriorFrame(frame, titleHeight);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, static_cast<int>(title.width())));
    const QString subtitle = subtitleFor(index);
    if (!subtitle.isEmpty()) {
        const QFont small = subtitleFont(opt.font);
        const QFontMetrics metrics(small);
        const QRectF below = subtitleFrameForInteriorFrame(frame, titleHeight, metrics.height());
        painter->setFont(small);
        // Grey is used only on an unselected row; on the selection the subtitle takes the
        // highlighted text colour like the title.
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : QColor(Qt::gray));
        painter->drawText(below, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(subtitle, Qt::ElideRight, static_cast<int>(below.width())));
    }
    painter->restore();
}

QSize ZEVOSubtitleCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QFontMetrics small(subtitleFont(opt.font));
    const int width =
        std::max(opt.fontMetrics.horizontalAdvance(opt.text), small.horizontalAdvance(subtitleFor(index)));
    // The 4 are the margins of 2 on each side: lines of 16 and 14 make a row 34 high, with the
    // subtitle ending at 32.
    return {width + 4, opt.fontMetrics.height() + small.height() + 4};
}

void ZEVOSubtitleCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    const QRectF title = titleFrameForInteriorFrame(option.rect, option.fontMetrics.height());
    QRect rect = title.toAlignedRect();
    // The top stays at the title's, so an editor taller than the title grows downwards over the
    // subtitle.
    rect.setHeight(std::max(rect.height(), editor->sizeHint().height()));
    editor->setGeometry(rect);
}
