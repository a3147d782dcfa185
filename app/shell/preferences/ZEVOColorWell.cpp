/*
 * Paints the current colour as the button's icon and passes a click on as chooseRequested, leaving
 * the colour unchanged until setColor is called.
 */
#include "ZEVOColorWell.h"

#include <QPainter>
#include <QPixmap>

ZEVOColorWell::ZEVOColorWell(const QString& accessibleName, QWidget* parent) : QToolButton(parent)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setIconSize(QSize(36, 16));
    setMinimumSize(48, 26);
    connect(this, &QToolButton::clicked, this, &ZEVOColorWell::chooseRequested);
}

void ZEVOColorWell::setColor(const QColor& color)
{
    color_ = color;
    QPixmap swatch(iconSize());
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.setBrush(color);
    // The outline reaches one pixel past the given width and height, so the 36 by 16 swatch draws
    // 35 by 15 to keep its right and bottom edges.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}
