#pragma once
// The two-colour gradient of the plots' bars: red, green and blue blend
// from the start colour to the end colour; the result is always opaque.

#include <QColor>
#include <QLinearGradient>
#include <QPointF>

// colors: start r, g, b, a then end r, g, b, a. Writes r, g, b and 1.0 at
// t into out; the alphas of the two colours are not used.
void ZEVOCalculateGradientValues(const double colors[8], double t, double out[4]);

// A linear gradient from `start` to `end` (any coordinates), evaluated as
// ZEVOCalculateGradientValues at both ends, padded past neither.
QLinearGradient ZEVOGradient(const QPointF& start, const QPointF& end, const double colors[8]);
