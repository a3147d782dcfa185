#pragma once
// The frame around a tool's display: plot view, axis views and scroll
// bars. It is what a tool window exports, copies and prints, so it can
// paint itself and everything inside it into any QPainter (a PDF page, an
// image, a printer) at any size: children with a page form (ZEVOPageForm:
// plot views, axis views, frames inside it) draw that, every other widget
// its bitmap.

#include "ZEVOPageForm.h"

#include <QFont>
#include <QFrame>

class QPainter;
class QRectF;
class QSizeF;

class ZEVOBoxView : public QFrame, public ZEVOPageForm {
    Q_OBJECT
public:
    explicit ZEVOBoxView(QWidget* parent = nullptr);

    // The area inside the frame line.
    QRect borderRect() const { return contentsRect(); }

    // The box with its children, its whole area mapped onto `target`.
    void drawDisplay(QPainter& painter, const QRectF& target);
    // ZEVOPageForm: drawDisplay.
    void drawPageForm(QPainter& painter, const QRectF& target) override { drawDisplay(painter, target); }

    // The same for any widget standing in as a display frame: its
    // background and every visible child, its area mapped onto `target`.
    static void drawWidget(QWidget& root, QPainter& painter, const QRectF& target);
    // The visible children of `parent` at their places, in the painter's
    // current coordinates (the parent's own).
    static void drawChildWidgets(QWidget& parent, QPainter& painter);
    // Maps the widget's own area onto `target` in the painter; false (and
    // nothing changed) when either has no area.
    static bool mapWidgetOnto(QPainter& painter, const QWidget& widget, const QRectF& target);
    // `base` in the family named by the user default `nameKey` at the size
    // under `sizeKey`, each where it is set.
    static QFont fontFromDefaults(QFont base, const char* nameKey, const char* sizeKey);

    // The border of a printed page: the title of the box's window in
    // `font`, black, centred across the page and a quarter of a line above
    // the printable area. `page` is the whole page in the painter's units
    // (its origin the page's corner), `topMargin` the height above the
    // printable area.
    void drawPageBorder(QPainter& painter, const QSizeF& page, double topMargin, const QFont& font) const;
    // The font of the page border: the user's "FontName" and "FontSize",
    // read at each page, so a changed font shows in the next print.
    virtual QFont pageBorderFont() const;
};
