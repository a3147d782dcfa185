#pragma once
// What every element of a line plot has: a line width, a colour with its
// opacity and whether it is drawn. Main thread only.

#include <QColor>

class ZEVOPathElement {
public:
    ZEVOPathElement() = default;
    virtual ~ZEVOPathElement() = default;
    ZEVOPathElement(const ZEVOPathElement&) = default;
    ZEVOPathElement& operator=(const ZEVOPathElement&) = default;

    double pathWidth() const { return pathWidth_; }
    void setPathWidth(double width) { pathWidth_ = width; }

    // The colour as RGB; an invalid colour (none set) stays invalid.
    QColor pathColor() const;
    void setPathColor(const QColor& color) { pathColor_ = color; }

    // Reads the alpha of the colour (and keeps it as the opacity).
    double pathOpacity();
    // Negative opacities become 0; the colour takes the opacity as its alpha.
    void setPathOpacity(double opacity);

    bool shouldDraw() const { return shouldDraw_; }
    void setShouldDraw(bool draw) { shouldDraw_ = draw; }

private:
    double pathWidth_ = 1.0;
    QColor pathColor_ = QColor::fromRgbF(0.0f, 0.0f, 0.0f);
    double pathOpacity_ = 1.0;
    bool shouldDraw_ = false;
};
