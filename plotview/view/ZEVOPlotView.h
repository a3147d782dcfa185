#pragma once
// The widget a window places where it wants a plot: inside a frame of
// fixed margins, a line plot, an axis below it and one left of it, and a
// scroll bar on its right and above it that show while the plot is
// zoomed. It keeps a copy of every sample buffer it is given as a record
// (ZEVOPlotData), makes each record a trace of the line plot, in decibels
// when asked, coloured from "TraceColor1Key" … "TraceColor16Key" (gray
// past the sixteenth), and keeps the axes and scroll bars in step with
// the plot's zoom and pan. Cursor and selection reports go on to its
// delegate. On pages and in exported images it draws its background and
// its children's page forms. Main thread only.

#include "ZEVOLinePlot.h"
#include "ZEVOLinePlotDelegate.h"
#include "ZEVOPlotBaseView.h"
#include "ZEVOPlotData.h"
#include "ZEVOPlotStyle.h"
#include "ZEVOPlotViewArithmetic.h"
#include "ZEVOQuartzHorzAxis.h"
#include "ZEVOQuartzVertAxis.h"

#include <QRectF>

#include <cstddef>
#include <memory>
#include <vector>

class QScrollBar;
class ZEVOPathLabel;
class ZEVOPlotViewDelegate;

class ZEVOPlotView : public ZEVOPlotBaseView, public ZEVOPlotViewStyle, private ZEVOLinePlotDelegate {
    Q_OBJECT
public:
    // The margins of the layout, in points, origin at the bottom left.
    static constexpr int kPlotLeft = 63;
    static constexpr int kPlotBottom = 34;
    static constexpr int kPlotRightMargin = 14;
    static constexpr int kPlotTopMargin = 14;
    static constexpr int kScrollerWidth = 12;

    explicit ZEVOPlotView(QWidget* parent = nullptr);
    ~ZEVOPlotView() override;

    // The user's look: the axes' colours and font, the line plot's, and the
    // background "TextBackgroundColorKey" (also the horizontal axis's).
    void applyUserDefaults();

    ZEVOPlotViewDelegate* delegate() const { return delegate_; }
    // Not owned; also the axes' plotViewController.
    void setDelegate(ZEVOPlotViewDelegate* delegate);

    // ZEVOPlotViewStyle
    ZEVOLinePlot* linePlot() override { return linePlot_; }
    ZEVOQuartzVertAxis* verticalAxis() override { return verticalAxis_; }
    ZEVOQuartzHorzAxis* horizontalAxis() override { return horizontalAxis_; }
    void setBackgroundColor(const QColor& color) override { ZEVOPlotBaseView::setBackgroundColor(color); }
    // Draws the view and its plot now.
    void redraw() override;

    QScrollBar* verticalAxisScrollBar() const { return verticalScrollBar_; }
    QScrollBar* horizontalAxisScrollBar() const { return horizontalScrollBar_; }

    // Data feed. Y samples with a count; X samples optional (null).
    // A new record (the earlier ones removed unless holdData), X made of
    // band centres when plotType is 1 or the horizontal axis shows bands.
    void plotData(const float* y, std::size_t n);
    void plotData(const float* y, std::size_t n, const float* x);
    // Record i replaced (or appended past the end); no Y or a count of 0
    // removes it.
    void replacePlotDataAtIndex(std::ptrdiff_t i, const float* y, std::size_t n, const float* x);
    // n more samples for record i (or a new record past the end).
    void appendPlotDataAtIndex(std::ptrdiff_t i, const float* y, std::size_t n, const float* x);
    void replaceAuxPlotDataAtIndex(std::ptrdiff_t i, const float* y, std::size_t n, const float* x,
                                   std::shared_ptr<ZEVOPathLabel> label);
    // Every main trace off the plot (the records stay until the next feed).
    void clearData();
    // Every auxiliary trace and record.
    void clearAuxData();
    void updateLinePlotTraceAtIndex(std::ptrdiff_t i);
    void updateLinePlotAuxTraceAtIndex(std::ptrdiff_t i, std::shared_ptr<ZEVOPathLabel> label);
    const std::vector<ZEVOPlotData>& primaryPlotData() const { return primaryPlotData_; }
    const std::vector<ZEVOPlotData>& auxPlotData() const { return auxPlotData_; }

    bool holdData() const { return holdData_; }
    void setHoldData(bool hold) { holdData_ = hold; }
    unsigned plotType() const { return plotType_; }
    void setPlotType(unsigned type) { plotType_ = type; }
    // ZEVOPlotViewArithmetic::VerticalScale; taken at the next rebuild and
    // the next setAxis.
    unsigned verticalAxisScale() const { return verticalAxisScale_; }
    void setVerticalAxisScale(unsigned scale) { verticalAxisScale_ = scale; }
    unsigned horizontalAxisScale() const { return horizontalAxisScale_; }
    void setHorizontalAxisScale(unsigned scale) { horizontalAxisScale_ = scale; }
    float dBMultiplier() const { return dBMultiplier_; }
    void setDBMultiplier(float m) { dBMultiplier_ = m; }
    float dBReference() const { return dBReference_; }
    void setDBReference(float r) { dBReference_ = r; }

    // Range of the plot and both axes.
    void setAxis(float xMin, float xMax, float yMin, float yMax);
    void setXAxisTitleString(const QString& title) { horizontalAxis_->setAxisTitleString(title); }
    void setYAxisTitleString(const QString& title) { verticalAxis_->setAxisTitleString(title); }
    void setXUnitsPerDiv(float units);
    void setYUnitsPerDiv(float units);
    void setXLogScale(bool on) { horizontalAxis_->setLogScale(on); }
    bool hideVerticalAxis() const { return hideVerticalAxis_; }
    void setHideVerticalAxis(bool hide);
    bool hideHorizontalAxis() const { return hideHorizontalAxis_; }
    void setHideHorizontalAxis(bool hide);
    bool hideScrollBars() const { return hideScrollBars_; }
    void setHideScrollBars(bool hide) { hideScrollBars_ = hide; }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }
    QColor textBackgroundColor() const { return textBackgroundColor_; }
    void setTextBackgroundColor(const QColor& color) { textBackgroundColor_ = color; }
    void setOpaque(bool opaque) { horizontalAxis_->setOpaque(opaque); }
    void moveCursor(std::size_t cursor, std::ptrdiff_t steps) { linePlot_->moveCursor(cursor, steps); }
    void setMouseCursorMode(int mode) { linePlot_->setMouseCursorMode(mode); }
    // Lays the plot out again and shows it (after a print run).
    void resizeLinePlot();

    // A scroller clicked on a part: its value moves, and the plot follows.
    void scrollThePlotView(QScrollBar* scroller, ZEVOPlotViewArithmetic::ScrollerPart part);
    // The value 0 … 1 the scroller shows.
    double scrollerValue(const QScrollBar* scroller) const;

    // ZEVOPageForm: the background over the whole view and the children's
    // page forms; no frame line.
    void drawPageForm(QPainter& painter, const QRectF& target) override;

    // The frames of the layout for a view w × h, in widget coordinates.
    struct Layout {
        QRect plot, horizontalAxis, verticalAxis, verticalScroller, horizontalScroller;
    };
    static Layout layoutFor(int w, int h);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void fillBackground(QPainter& painter, const QRectF& area) const override;

private:
    // ZEVOLinePlotDelegate
    void updateCursorState(ZEVOLinePlot& plot) override;
    void updateViewSelection(ZEVOLinePlot& plot) override;
    void updateHorizontalScrollBar(double position, double zoom) override;
    void updateVerticalScrollBar(double position, double zoom) override;
    void synchronizeAxesWithLinePlot() override;

    void layOut();
    QScrollBar* makeScroller(Qt::Orientation orientation);
    void setScroller(QScrollBar* scroller, double value, double proportion);
    void showScroller(QScrollBar* scroller, bool show);
    // Record i of `records` replaced, appended past the end, or removed
    // for no samples.
    void replaceRecord(std::vector<ZEVOPlotData>& records, std::ptrdiff_t i, const float* y, std::size_t n,
                       const float* x) const;
    void writeTraceValues(ZEVOTrace& trace, const ZEVOPlotData& record) const;
    // A new trace of the record's samples, drawn; its colour and width
    // are the caller's.
    std::unique_ptr<ZEVOTrace> makeTrace(const ZEVOPlotData& record) const;
    // An existing trace resized to the record, cursors kept inside it.
    void refillTrace(ZEVOTrace& trace, const ZEVOPlotData& record) const;
    std::vector<float> synthesisedX(std::size_t n) const;
    bool synthesisesX() const;

    ZEVOPlotViewDelegate* delegate_ = nullptr;
    ZEVOLinePlot* linePlot_ = nullptr;
    unsigned plotType_ = 0;
    ZEVOQuartzVertAxis* verticalAxis_ = nullptr;
    QScrollBar* verticalScrollBar_ = nullptr;
    bool hideVerticalAxis_ = false;
    ZEVOQuartzHorzAxis* horizontalAxis_ = nullptr;
    QScrollBar* horizontalScrollBar_ = nullptr;
    bool hideHorizontalAxis_ = false;
    bool hideScrollBars_ = false;
    QColor textColor_;
    QColor textBackgroundColor_;
    bool holdData_ = false;
    std::vector<ZEVOPlotData> primaryPlotData_;
    std::vector<ZEVOPlotData> auxPlotData_;
    unsigned verticalAxisScale_ = 0;
    unsigned horizontalAxisScale_ = 0;
    float dBMultiplier_ = 20.0f;
    float dBReference_ = 1.0f;
    double horizontalScrollerValue_ = 0.0;
    double verticalScrollerValue_ = 0.0;
};
