/*
 * Paints toolbar images with QPainter and returns them as icons looked up by name. named() finds a
 * painter function in a fixed table and passes it to drawn(), which supplies a fresh 64 by 64
 * pixmap and an antialiased painter. The functions share that coordinate square and set their own
 * pen and brush, so none depends on what another left behind. Within a function the order of
 * drawing matters, since later shapes cover earlier ones.
 */
#include "ZEVOToolbarIcons.h"

#include <QPainter>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

// A window outline with one of its sides filled: the panel that opens there.
void panelIcon(QPainter& p, const QRectF& panel, const QColor& colour)
{
    // The outline's stroke is 4 wide, centred on the rectangle's edge, so the free inside runs
    // from 8 to 56 across and 12 to 52 down. The panels passed by named() fit it: x 40 with width
    // 16 ends at 56.
    p.setPen(QPen(QColor(60, 60, 60), 4));
    p.setBrush(QColor(240, 240, 240));
    p.drawRoundedRect(QRectF(6, 10, 52, 44), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(panel);
}

void start(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 190, 60));
    p.drawPolygon(QPolygonF({QPointF(14, 8), QPointF(56, 32), QPointF(14, 56)}));
}

void stop(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 50, 40));
    p.drawRoundedRect(QRectF(12, 12, 40, 40), 6, 6);
}

void capture(QPainter& p)
{
    p.setPen(QPen(QColor(50, 50, 50), 4));
    p.setBrush(QColor(120, 130, 150));
    p.drawRoundedRect(QRectF(6, 16, 52, 38), 6, 6);
    p.setBrush(QColor(230, 230, 240));
    p.drawEllipse(QRectF(20, 22, 24, 24));
    p.drawRect(QRectF(22, 10, 20, 6));
}

void exportIcon(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 4));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(10, 24, 44, 32));
    p.setPen(QPen(QColor(30, 110, 220), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Drawn after the box, so the shaft starts inside it at y 42 and visibly crosses its top edge
    // at y 24.
    p.drawLine(QPointF(32, 42), QPointF(32, 8));
    p.drawLine(QPointF(20, 20), QPointF(32, 8));
    p.drawLine(QPointF(44, 20), QPointF(32, 8));
}

void displayPrefs(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 4));
    p.setBrush(QColor(20, 30, 50));
    p.drawRect(QRectF(6, 10, 52, 36));
    p.drawLine(QPointF(32, 46), QPointF(32, 54));
    p.drawLine(QPointF(20, 56), QPointF(44, 56));
    p.setPen(QPen(QColor(0, 220, 120), 3));
    p.drawPolyline(QPolygonF({QPointF(10, 36), QPointF(20, 22), QPointF(30, 32), QPointF(40, 16), QPointF(54, 28)}));
}

void print(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 4));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(18, 6, 28, 20));
    p.setBrush(QColor(150, 155, 165));
    // Covers the lower end of the first sheet, which reaches y 26; the second sheet then covers
    // this body's lower edge at y 48.
    p.drawRoundedRect(QRectF(6, 24, 52, 24), 4, 4);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(18, 40, 28, 18));
}

void customize(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 4));
    p.setBrush(QColor(235, 235, 235));
    p.drawRoundedRect(QRectF(6, 18, 52, 28), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 220));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(12 + i * 15, 25, 10, 14));
}

} // namespace

QIcon ZEVOToolbarIcons::drawn(const std::function<void(QPainter&)>& paint)
{
    constexpr int kSize = 64;
    QPixmap pixmap(kSize, kSize);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

QIcon ZEVOToolbarIcons::named(const QString& name)
{
    // Built on the first call and kept; the icons are not kept, so each successful call paints a
    // new one.
    static const std::map<QString, std::function<void(QPainter&)>> painters {
        {QStringLiteral("TeSlStartIcon"), start},
        {QStringLiteral("TeSlStopIcon"), stop},
        {QStringLiteral("TeSlCaptureIcon"), capture},
        {QStringLiteral("TeSlExportIcon"), exportIcon},
        {QStringLiteral("TeSlInfoDrawerIcon"),
         [](QPainter& p) { panelIcon(p, QRectF(40, 12, 16, 40), QColor(250, 200, 60)); }},
        {QStringLiteral("TeSlSignalsDrawerIcon"),
         [](QPainter& p) { panelIcon(p, QRectF(8, 12, 16, 40), QColor(60, 170, 230)); }},
        {QStringLiteral("TeSlControlsDrawerIcon"),
         [](QPainter& p) { panelIcon(p, QRectF(8, 38, 48, 14), QColor(80, 200, 90)); }},
        {QStringLiteral("TeSlDisplayPrefsIcon"), displayPrefs},
        {QStringLiteral("TeSlPrintIcon"), print},
        {QStringLiteral("TeSlCustomizeIcon"), customize},
    };
    const auto it = painters.find(name);
    return it == painters.end() ? QIcon() : drawn(it->second);
}
