/*
 * Blends two RGB colours linearly and builds a Qt gradient whose two stops come from that same
 * blend, leaving the colours between them to Qt.
 */
#include "ZEVOPlotGradient.h"

void ZEVOCalculateGradientValues(const double colors[8], double t, double out[4])
{
    // t is not clamped: from 0.2 to 0.6, t = 0.5 gives 0.4 and t = 2 gives 1.0.
    for (int i = 0; i < 3; ++i)
        out[i] = colors[i] + (colors[4 + i] - colors[i]) * t;
    out[3] = 1.0;
}

QLinearGradient ZEVOGradient(const QPointF& start, const QPointF& end, const double colors[8])
{
    QLinearGradient gradient(start, end);
    for (double t : {0.0, 1.0}) {
        double rgba[4];
        ZEVOCalculateGradientValues(colors, t, rgba);
        gradient.setColorAt(t,
                            QColor::fromRgbF(static_cast<float>(rgba[0]), static_cast<float>(rgba[1]),
                                             static_cast<float>(rgba[2]), 1.0f));
    }
    // The segment is clipped to its rectangle; nothing is painted past it.
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}
