/*
 * Keeps opacity and the colour's alpha in step, the colour deciding on each read.
 */
#include "ZEVOPathElement.h"

#include <algorithm>

QColor ZEVOPathElement::pathColor() const { return pathColor_.isValid() ? pathColor_.toRgb() : QColor(); }

double ZEVOPathElement::pathOpacity()
{
    pathOpacity_ = pathColor().isValid() ? static_cast<double>(pathColor().alphaF()) : 0.0;
    return pathOpacity_;
}

void ZEVOPathElement::setPathOpacity(double opacity)
{
    pathOpacity_ = std::max(opacity, 0.0);
    // An opacity of 1.5 is stored as such, but the alpha is capped at 1, which the next
    // pathOpacity() returns.
    if (pathColor_.isValid())
        pathColor_.setAlphaF(static_cast<float>(std::min(pathOpacity_, 1.0)));
}
