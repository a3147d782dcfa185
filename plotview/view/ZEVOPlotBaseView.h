#pragma once
// Base of the plot view: a display frame with a background colour that
// heads every printed page with its window's title in the user's
// "PrimaryFontNameKey" at "DefaultFontSizeKey" (the application's font
// where they are absent). Main thread only.

#include "ZEVOBoxView.h"

#include <QColor>

class ZEVOPlotBaseView : public ZEVOBoxView {
    Q_OBJECT
public:
    explicit ZEVOPlotBaseView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const QColor& color);

    QFont pageBorderFont() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The base view fills its area inset by one point.
    virtual void fillBackground(QPainter& painter, const QRectF& area) const;

private:
    QColor backgroundColor_;
};
