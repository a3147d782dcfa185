/*
 * Fills a box view with a background colour: setBackgroundColor schedules the repaint, and
 * paintEvent leaves the filling to the virtual fillBackground, so a subclass can change the fill
 * alone.
 */
#include "ZEVOPlotBaseView.h"

#include <QApplication>
#include <QPainter>

ZEVOPlotBaseView::ZEVOPlotBaseView(QWidget* parent) : ZEVOBoxView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void ZEVOPlotBaseView::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

QFont ZEVOPlotBaseView::pageBorderFont() const
{
    // Nothing registers these two: without them the application's font.
    return fontFromDefaults(QApplication::font(), "PrimaryFontNameKey", "DefaultFontSizeKey");
}

void ZEVOPlotBaseView::fillBackground(QPainter& painter, const QRectF& area) const
{
    // A default-constructed QColor is invalid, so nothing is filled until a colour is set.
    if (backgroundColor_.isValid())
        painter.fillRect(area.adjusted(1, 1, -1, -1), backgroundColor_);
}

void ZEVOPlotBaseView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    fillBackground(painter, QRectF(rect()));
}
