#pragma once
// A table cell that draws a small second cell (a dial, an icon) at the left
// of its text. Both frames derive from the cell's interior frame: the
// embedded cell is a square one point in from the top left corner, as high
// as the row less two; the text starts 8 to its right, runs to the right
// edge and is centred on it. Until a subclass makes its embedded cell (on
// first use), the cell draws, hit-tests and edits as a plain text cell.
//
// The table fills the embedded cell before each row is drawn through the
// will-display hook; a press in the embedded cell's frame is tracked by it
// until the mouse goes up, wherever the mouse goes meanwhile.

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

enum class ZEVOCellHit { None, Embedded, Text };

class ZEVOCompositeTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Called with the row about to be drawn or tracked, so the table can set
    // the embedded cell's state for it.
    using WillDisplay = std::function<void(ZEVOCompositeTextCell& cell, const QModelIndex& index)>;
    // Called as the embedded cell changes its value under the mouse.
    using Action = std::function<void(ZEVOCompositeTextCell& cell, const QModelIndex& index)>;

    explicit ZEVOCompositeTextCell(QObject* parent = nullptr);
    ~ZEVOCompositeTextCell() override;

    // The embedded cell's frame; empty while it does not exist.
    QRectF embeddedFrameForInteriorFrame(const QRectF& frame) const;
    // The text's frame, for the text height the cell draws with.
    QRectF titleFrameForInteriorFrame(const QRectF& frame, qreal textHeight) const;
    QRectF titleFrameForInteriorFrame(const QRectF& frame) const;
    ZEVOCellHit hitTestForPoint(const QPointF& point, const QRectF& cellFrame) const;

    void setWillDisplay(WillDisplay hook) { willDisplay_ = std::move(hook); }
    void setAction(Action action) { action_ = std::move(action); }
    // The row being tracked; invalid when no mouse is down in the cell.
    QModelIndex trackedIndex() const { return trackedIndex_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The subclass's embedded cell.
    virtual bool hasEmbeddedCell() const = 0;
    virtual void paintEmbedded(QPainter* painter, const QRectF& frame, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const = 0;
    // A press or a drag at point; answers whether the value changed.
    virtual bool trackEmbedded(const QPointF& point, const QRectF& frame) = 0;
    // The text's own height in this cell.
    qreal textHeight(const QStyleOptionViewItem& option) const;
    void runWillDisplay(const QModelIndex& index) const;

private:
    void track(const QPointF& point);
    void endTracking();

    WillDisplay willDisplay_;
    Action action_;
    QPersistentModelIndex trackedIndex_;
    QRectF trackedFrame_;
    QPointer<QWidget> trackedViewport_;
};
