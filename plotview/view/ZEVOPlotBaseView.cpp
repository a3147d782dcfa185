#include "ZEVOPlotBaseView.h"

#include "UserDefaults.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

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
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    QFont font = QApplication::font();
    const std::string name = defaults.stringForKey("PrimaryFontNameKey");
    if (!name.empty())
        font.setFamily(QString::fromStdString(name));
    const float size = defaults.floatForKey("DefaultFontSizeKey");
    if (size > 0.0f && std::isfinite(size))
        font.setPointSizeF(size);
    return font;
}

void ZEVOPlotBaseView::fillBackground(QPainter& painter, const QRectF& area) const
{
    if (backgroundColor_.isValid())
        painter.fillRect(area.adjusted(1, 1, -1, -1), backgroundColor_);
}

void ZEVOPlotBaseView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    fillBackground(painter, QRectF(rect()));
}
