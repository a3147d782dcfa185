/*
 * Paints a widget tree into any painter by walking it instead of relying on the screen.
 * drawDisplay calls drawWidget, which maps the widget onto the target, fills the background and
 * hands over to drawChildWidgets; that calls drawWidget again for plain containers. Each level
 * works in its own widget's coordinates and restores the painter before returning, so siblings
 * don't inherit a transform or clip.
 */
#include "ZEVOBoxView.h"

#include "UserDefaults.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <cmath>

namespace {

bool isPlainContainer(const QWidget& widget)
{
    // The exact class is compared, not the ancestry: a subclass may paint content that drawWidget
    // would miss, so it goes to grab instead. A subclass without Q_OBJECT reports its base's
    // meta-object and counts as plain.
    const QMetaObject* kind = widget.metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
}

} // namespace

// The children in stacking order.
void ZEVOBoxView::drawChildWidgets(QWidget& parent, QPainter& painter)
{
    for (QObject* object : parent.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden is true only for widgets hidden themselves, so children of a window not yet
        // shown are still painted.
        if (!child || child->isWindow() || child->isHidden() || child->size().isEmpty())
            continue;
        const QRectF area(QPointF(0, 0), QSizeF(child->size()));
        painter.save();
        painter.translate(child->pos());
        // Intersecting keeps the clips of the outer widgets in force.
        painter.setClipRect(area, Qt::IntersectClip);
        if (auto* form = dynamic_cast<ZEVOPageForm*>(child)) {
            form->drawPageForm(painter, area);
        } else if (isPlainContainer(*child)) {
            // A plain container: its own background, then its children.
            ZEVOBoxView::drawWidget(*child, painter, area);
        } else {
            // QWidget::grab paints offscreen, whether the window shows or not.
            painter.drawPixmap(area, child->grab(), QRectF());
        }
        painter.restore();
    }
}

ZEVOBoxView::ZEVOBoxView(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
}

bool ZEVOBoxView::mapWidgetOnto(QPainter& painter, const QWidget& widget, const QRectF& target)
{
    if (widget.size().isEmpty() || target.isEmpty())
        return false;
    // Translating first keeps the offset in target units. A 200 by 100 widget on a 400 by 300
    // target is scaled by 2 and 3, so proportions may change. The painter isn't saved here;
    // callers do that.
    painter.translate(target.topLeft());
    painter.scale(target.width() / widget.width(), target.height() / widget.height());
    return true;
}

QFont ZEVOBoxView::fontFromDefaults(QFont font, const char* nameKey, const char* sizeKey)
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    const std::string name = defaults.stringForKey(nameKey);
    if (!name.empty())
        font.setFamily(QString::fromStdString(name));
    const float size = defaults.floatForKey(sizeKey);
    // Zero, negative and non-finite sizes leave the font's own size.
    if (size > 0.0f && std::isfinite(size))
        font.setPointSizeF(size);
    return font;
}

void ZEVOBoxView::drawWidget(QWidget& root, QPainter& painter, const QRectF& target)
{
    if (root.size().isEmpty() || target.isEmpty())
        return;
    painter.save();
    mapWidgetOnto(painter, root, target);
    const QRectF area(QPointF(0, 0), QSizeF(root.size()));
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, root.palette().color(root.backgroundRole()));
    drawChildWidgets(root, painter);
    painter.restore();
}

void ZEVOBoxView::drawDisplay(QPainter& painter, const QRectF& target)
{
    drawWidget(*this, painter, target);
    if (frameShape() == QFrame::NoFrame || lineWidth() <= 0 || size().isEmpty())
        return;
    // The frame line over the children's edges, as the screen shows it.
    painter.save();
    mapWidgetOnto(painter, *this, target);
    const qreal line = lineWidth();
    QPen pen(palette().color(QPalette::WindowText), line);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so half a line inwards keeps the whole stroke inside the box.
    painter.drawRect(QRectF(QPointF(0, 0), QSizeF(size())).adjusted(line / 2, line / 2, -line / 2, -line / 2));
    painter.restore();
}

QFont ZEVOBoxView::pageBorderFont() const { return fontFromDefaults(font(), "FontName", "FontSize"); }

void ZEVOBoxView::drawPageBorder(QPainter& painter, const QSizeF& page, double topMargin, const QFont& font) const
{
    const QString title = window()->windowTitle();
    if (title.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    // Measured for the painter's device, so the width matches the text as drawn there.
    const QFontMetricsF metrics(font, painter.device());
    const double width = metrics.horizontalAdvance(title);
    const double height = metrics.height();
    // The line's bottom a quarter of its height above the printable area;
    // a title wider than the page overflows both edges alike.
    const double bottom = topMargin - height / 4.0;
    // drawText takes the baseline, hence the descent: with topMargin 72, height 16 and descent 4,
    // bottom is 68 and the baseline 64.
    const QPointF baseline(page.width() / 2.0 - width / 2.0, bottom - metrics.descent());
    painter.setPen(Qt::black);
    painter.drawText(baseline, title);
    painter.restore();
}
