#pragma once
// A two-line cell: the row's text as a title, and below it a subtitle in
// the small font and grey (the start window's recent projects). The
// subtitle is the row's ZEVOSubtitleCell::kSubtitleRole text, or the
// subtitle cell's own, which the table may set for each row in the
// will-display hook.

#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>

class ZEVOSubtitleCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSubtitleRole = Qt::UserRole + 40;
    using WillDisplay = std::function<void(ZEVOSubtitleCell& cell, const QModelIndex& index)>;

    explicit ZEVOSubtitleCell(QObject* parent = nullptr);

    // Made on first use, empty.
    QString& subtitleCell();
    bool hasSubtitleCell() const { return subtitle_.has_value(); }
    QFont subtitleFont(const QFont& titleFont) const;
    // Title at the top, subtitle right below it, both 2 in from the sides.
    QRectF titleFrameForInteriorFrame(const QRectF& frame, qreal titleHeight) const;
    QRectF subtitleFrameForInteriorFrame(const QRectF& frame, qreal titleHeight, qreal subtitleHeight) const;
    void setWillDisplay(WillDisplay hook) { willDisplay_ = std::move(hook); }
    std::unique_ptr<ZEVOSubtitleCell> copy() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    QString subtitleFor(const QModelIndex& index) const;

    WillDisplay willDisplay_;
    std::optional<QString> subtitle_;
};
