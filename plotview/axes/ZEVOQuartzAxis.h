#pragma once
// Base of the line plot's axis views: the axis range, the zoom window (the
// visible fraction of the range and its place in it), font and colours,
// the title and fifteen label slots. The subclasses build the labels and
// draw them; this base draws nothing but its background.
//
// The label positions are worked out with the origin at the bottom left,
// as the plot's are; the one conversion to the widget's top-left origin is
// drawTextAt. On screen, drawing takes the axis lock without waiting and
// skips the frame when it is busy; the page form takes no lock. Main
// thread only.

#include "ZEVONumberUnitFormatter.h"
#include "ZEVOPageForm.h"
#include "ZEVOPlotStyle.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <mutex>

class QPainter;
class ZEVOPlotViewDelegate;

class ZEVOQuartzAxis : public QWidget, public ZEVOPlotAxisStyle, public ZEVOPageForm {
    Q_OBJECT
public:
    static constexpr std::size_t kSlotCount = 15;
    enum AxisType : unsigned { Horizontal = 0, Vertical = 1, NoAxis = 2 };

    explicit ZEVOQuartzAxis(QWidget* parent = nullptr);

    // The look of the user's defaults: "TextBackgroundColorKey",
    // "TextColorKey", and the font "FontName" at "FontSize".
    void applyUserDefaults();

    // ZEVOPlotAxisStyle
    void setFont(const QFont& font) override;
    void setTextColor(const QColor& color) override;
    void setTextBackgroundColor(const QColor& color) override { textBackgroundColor_ = color; }
    // ZEVOPageForm: the axis without its lock and without its background.
    void drawPageForm(QPainter& painter, const QRectF& target) override;

    const QFont& axisFont() const { return axisFont_; }
    QColor textColor() const { return textColor_; }
    QColor textBackgroundColor() const { return textBackgroundColor_; }

    // Stored for clients; the axis never uses it.
    ZEVOPlotViewDelegate* plotViewController() const { return plotViewController_; }
    void setPlotViewController(ZEVOPlotViewDelegate* controller) { plotViewController_ = controller; }

    unsigned axisType() const { return axisType_; }
    // Above 2 ignored. Types 0 and 1 get the title "Axis" when they have
    // none and "0" in slots 0 … 10.
    void setAxisType(unsigned type);
    unsigned axisValuesType() const { return axisValuesType_; }
    void setAxisValuesType(unsigned type) { axisValuesType_ = type; }
    bool showEndValuesOnly() const { return showEndValuesOnly_; }
    void setShowEndValuesOnly(bool on) { showEndValuesOnly_ = on; }
    bool logScale() const { return logScale_; }
    virtual void setLogScale(bool on) { logScale_ = on; }
    std::size_t axisValuesPrecision() const { return axisValuesPrecision_; }
    // At most 6 decimals.
    void setAxisValuesPrecision(std::size_t precision);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    float zoomLevel() const { return zoomLevel_; }
    float zoomOffset() const { return zoomOffset_; }
    // Marks the labels for rebuilding and asks for a redraw.
    void setZoomLevel(float zoom, float offset);
    float maxAxisValue() const { return maxAxisValue_; }
    float minAxisValue() const { return minAxisValue_; }
    float axisValuesSpread() const { return axisValuesSpread_; }
    // Range; a tenth of the spread a division.
    virtual void setMaxAxisValue(float maxValue, float minValue);
    // Range from its top and the units of each of its ten divisions
    // (decades on a logarithmic axis).
    void setMaxAxisValueWithUnitsPerDiv(float maxValue, float unitsPerDivision);
    float unitsPerDiv() const { return unitsPerDiv_; }
    void setUnitsPerDiv(float units);
    bool shouldDrawAxisValues() const { return shouldDrawAxisValues_; }
    void setShouldDrawAxisValues(bool draw);
    bool shouldUpdateAxisValues() const { return shouldUpdateAxisValues_; }
    void setShouldUpdateAxisValues(bool update) { shouldUpdateAxisValues_ = update; }

    const QString& axisTitleString() const { return axisTitleString_; }
    // Dropped while the axis draws.
    void setAxisTitleString(const QString& title);
    // Slot n of 0 … 14; others ignored.
    void setAxisValueString(std::size_t slot, const QString& text);
    const QString& axisValueString(std::size_t slot) const { return axisValueStrings_.at(slot); }

    // Rebuilds the label strings for a drawn width.
    virtual void updateAxisValuesStrings(float width);

    const ZEVONumberUnitFormatter& valueFormatter() const { return valueFormatter_; }
    // The size of the last measured title or slot 0 label.
    QSizeF strSize() const { return strSize_; }

protected:
    // The picture, bottom-left coordinates of an area w × h.
    virtual void drawAxis(QPainter& painter, double w, double h, bool onScreen);
    virtual void drawTitle(QPainter& painter, double w, double h);
    virtual void drawAxisValues(QPainter& painter, double w, double h);

    void paintEvent(QPaintEvent* event) override;

    // Text whose box has its bottom-left corner at (x, y), origin bottom left.
    void drawTextAt(QPainter& painter, double areaHeight, double x, double y, const QString& text) const;
    QSizeF textSize(const QPainter& painter, const QString& text) const;
    QColor drawnTextColor() const;

    ZEVONumberUnitFormatter valueFormatter_;
    std::array<QString, kSlotCount> axisValueStrings_;
    QSizeF strSize_;

private:
    ZEVOPlotViewDelegate* plotViewController_ = nullptr;
    std::mutex axisLock_;
    QFont axisFont_;
    QColor textColor_;
    QColor textBackgroundColor_;
    bool logScale_ = false;
    bool showEndValuesOnly_ = false;
    unsigned axisType_ = NoAxis;
    unsigned axisValuesType_ = 0;
    float zoomLevel_ = 0.0f;
    float zoomOffset_ = 0.0f;
    float maxAxisValue_ = 0.0f;
    float minAxisValue_ = 0.0f;
    float axisValuesSpread_ = 0.0f;
    float unitsPerDiv_ = 0.2f;
    bool shouldDrawAxisValues_ = false;
    bool shouldUpdateAxisValues_ = false;
    std::size_t axisValuesPrecision_ = 1;
    QString axisTitleString_;
    bool opaque_ = true;
};
