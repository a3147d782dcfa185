#pragma once
// A widget that paints text of its own (tick labels, titles, read-outs)
// tells where it put it, so that a look over the window can find text laid
// over other text or running past the view, which no widget geometry shows.
// Each box is the ink of one text in the widget's coordinates, as its last
// paint on screen drew it.

#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QPointF;

struct ZEVODrawnTextItem {
    QString text;
    QRectF box;
};

struct ZEVODrawnTextReport {
    std::vector<ZEVODrawnTextItem> items;
    // What of the widget shows: text must stay inside it.
    QRectF area;
    // Text below or above the area scrolls into view (a panel of rows).
    bool scrollsVertically = false;
};

class ZEVODrawnText {
public:
    virtual ~ZEVODrawnText() = default;
    virtual ZEVODrawnTextReport drawnText() const = 0;
};

// The texts one paint draws: a view starts it on screen (a page or an
// image drawn by its page form leaves it alone) and draws its text
// through it.
class ZEVODrawnTextLog {
public:
    // Forgets the last paint's texts and records until finish().
    void start();
    void finish() { recording_ = false; }
    // Draws `text` with its baseline starting at `baseline`, and records
    // its ink under the painter's transform while recording.
    void drawText(QPainter& painter, const QPointF& baseline, const QString& text);
    const std::vector<ZEVODrawnTextItem>& items() const { return items_; }

private:
    std::vector<ZEVODrawnTextItem> items_;
    bool recording_ = false;
};
