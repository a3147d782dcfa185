/*
 * Fills a scroll area with either a grid of label and value rows or one read-only text view, and
 * reports a minimum width that fits the content. setRows() rewrites the value labels in place
 * while the list keeps its shape; otherwise rebuild() makes all labels anew. setText() empties the
 * grid and shows the text view, which is made on the first call and later only hidden. showsText_
 * decides which form contentWidth(), text() and drawnText() read. rows_, labels_ and values_ share
 * one index, so rebuild() refills both label lists together.
 */
#include "ZEVOInfoPanel.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

ZEVOInfoPanel::ZEVOInfoPanel(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("infoPanel"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    grid_ = new QGridLayout(content_);
    grid_->setColumnStretch(1, 1);
    grid_->setHorizontalSpacing(12);
    setWidget(content_);
}

void ZEVOInfoPanel::setRows(const std::vector<ZEVOInfoRow>& rows)
{
    if (showsText_) {
        showsText_ = false;
        textView_->hide();
        // With rows_ empty, a list that has rows cannot pass the comparison below, so its labels
        // are built again; setText() had deleted the earlier ones.
        rows_.clear();
    }
    bool sameLabels = rows.size() == rows_.size();
    // Whether a value is empty counts as part of the shape: a heading has one label across both
    // columns and no value label, so a row that turns from one kind into the other needs new
    // widgets.
    for (std::size_t i = 0; sameLabels && i < rows.size(); ++i)
        sameLabels = rows[i].label == rows_[i].label && rows[i].value.empty() == rows_[i].value.empty();
    rows_ = rows;
    if (!sameLabels) {
        rebuild();
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (values_[i])
            values_[i]->setText(QString::fromStdString(rows_[i].value));
    followContentWidth();
}

int ZEVOInfoPanel::contentWidth() const
{
    if (!showsText_)
        return content_->minimumSizeHint().width();
    // Measured with the view's own font and tab distance, because a tab's width depends on where
    // in the line it stands.
    const QFontMetricsF metrics(textView_->font());
    const auto tab = static_cast<int>(textView_->tabStopDistance());
    double widest = 0.0;
    for (const QString& line : QString::fromStdString(text_).split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.size(Qt::TextExpandTabs | Qt::TextSingleLine, line, tab).width());
    // The document margin lies on both sides: a widest line of 200.3 with a margin of 4 gives
    // 208.3, rounded up to 209 before the frame and the grid margins are added.
    return static_cast<int>(std::ceil(widest + 2.0 * textView_->document()->documentMargin()))
        + 2 * textView_->frameWidth() + grid_->contentsMargins().left() + grid_->contentsMargins().right();
}

// Asks the surrounding layout for a new pass only when the width really changed, since setRows()
// may come here at display rate.
void ZEVOInfoPanel::followContentWidth()
{
    const int width = contentWidth();
    if (width == contentWidth_)
        return;
    contentWidth_ = width;
    updateGeometry();
}

QSize ZEVOInfoPanel::minimumSizeHint() const
{
    // The scroll bar's width is counted even while the bar is hidden, so its appearance does not
    // cut the widest row.
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    return QSize(std::max(150, contentWidth_ + scrollBar + 2 * frameWidth()), 100);
}

void ZEVOInfoPanel::rebuild()
{
    // Deleting a label also takes it out of the grid layout.
    for (QLabel* label : labels_)
        delete label;
    for (QLabel* value : values_)
        delete value;
    labels_.clear();
    values_.clear();
    // The stretch below an earlier list must not stay between the rows.
    for (int r = 0; r < grid_->rowCount(); ++r)
        grid_->setRowStretch(r, 0);

    int row = 0;
    for (const ZEVOInfoRow& info : rows_) {
        auto* label = new QLabel(QString::fromStdString(info.label), content_);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels_.push_back(label);
        if (info.value.empty()) {
            // A heading: the trace's name over its rows, with a gap above.
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
            if (row > 0)
                label->setContentsMargins(0, 6, 0, 0);
            grid_->addWidget(label, row, 0, 1, 2);
            // The null entry keeps values_ in step with rows_; readers of values_ must test for
            // it.
            values_.push_back(nullptr);
        } else {
            auto* value = new QLabel(QString::fromStdString(info.value), content_);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid_->addWidget(label, row, 0);
            grid_->addWidget(value, row, 1);
            values_.push_back(value);
        }
        ++row;
    }
    grid_->setRowStretch(row, 1);
    followContentWidth();
}

void ZEVOInfoPanel::setText(const std::string& text)
{
    if (!textView_) {
        textView_ = new QPlainTextEdit(content_);
        textView_->setObjectName(QStringLiteral("infoTextView"));
        textView_->setReadOnly(true);
        textView_->setFrameShape(QFrame::NoFrame);
        textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
        textView_->setTabStopDistance(textView_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4.0);
        grid_->addWidget(textView_, 0, 0, grid_->rowCount() + 1, 2);
    }
    if (!showsText_) {
        // Rebuilding from an empty list deletes the labels, so that none remains beside the text
        // view.
        rows_.clear();
        rebuild();
        showsText_ = true;
        textView_->show();
    }
    if (text == text_)
        return;
    text_ = text;
    textView_->setPlainText(QString::fromStdString(text));
    followContentWidth();
}

std::string ZEVOInfoPanel::text() const
{
    if (showsText_)
        return text_;
    std::string text;
    for (const ZEVOInfoRow& row : rows_)
        text += row.value.empty() ? row.label + "\n" : row.label + "\t" + row.value + "\n";
    return text;
}

ZEVODrawnTextReport ZEVOInfoPanel::drawnText() const
{
    ZEVODrawnTextReport report;
    report.scrollsVertically = true;
    report.area = QRectF(viewport()->geometry());
    if (showsText_) {
        const QWidget* lines = textView_->viewport();
        report.area &= QRectF(QRect(lines->mapTo(this, QPoint(0, 0)), lines->size()));
        const QFontMetricsF metrics(textView_->font());
        const double margin = textView_->document()->documentMargin();
        // Where the first line starts, in panel coordinates: scrolling right by 30 pixels moves it
        // 30 to the left.
        const QPointF origin = QPointF(lines->mapTo(this, QPoint(0, 0)))
            + QPointF(margin - textView_->horizontalScrollBar()->value(), margin);
        const QStringList texts = QString::fromStdString(text_).split(QLatin1Char('\n'));
        const auto tab = static_cast<int>(textView_->tabStopDistance());
        // An empty line gives no item but still counts in the position: with a line spacing of 15,
        // the line at index 3 lies 45 below the origin.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const double width = metrics.size(Qt::TextExpandTabs | Qt::TextSingleLine, texts[i], tab).width();
            if (width > 0.0)
                report.items.push_back({texts[i],
                                        QRectF(origin + QPointF(0.0, double(i) * metrics.lineSpacing()),
                                               QSizeF(width, metrics.height()))});
        }
        return report;
    }
    for (const std::vector<QLabel*>* column : {&labels_, &values_})
        for (const QLabel* label : *column) {
            if (!label || !label->isVisible() || label->text().isEmpty())
                continue;
            const QFontMetricsF metrics(label->font());
            // The contents rectangle leaves out the gap above a heading, so the reported place is
            // that of the letters.
            const QRect contents = label->contentsRect();
            report.items.push_back({label->text(),
                                    QRectF(QPointF(label->mapTo(this, contents.topLeft())),
                                           QSizeF(metrics.horizontalAdvance(label->text()),
                                                  std::min<double>(metrics.height(), contents.height())))});
        }
    return report;
}
