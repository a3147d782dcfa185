#pragma once
// A widget with a picture of its own for pages and exported images: vector
// drawing where it has one, drawn into any QPainter at any size. The
// display frame (ZEVOBoxView) draws each such child by its page form and
// every other child as a bitmap.

class QPainter;
class QRectF;

class ZEVOPageForm {
public:
    virtual ~ZEVOPageForm() = default;
    // The widget's whole area mapped onto `target`, in the painter's units.
    virtual void drawPageForm(QPainter& painter, const QRectF& target) = 0;
};
