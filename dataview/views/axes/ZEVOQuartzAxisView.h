#pragma once
// The labels and title of one axis beside a plot view: a horizontal axis
// (type 0) below the plot, a vertical one (type 1) at its left, or the
// corner view (type 2) that only fills its area. Linear axes compute their
// labels from the range, units per division, zoom level and offset;
// logarithmic ones show 1-2-5 values or decades; the octave-band layouts
// draw the band names the owner puts into the label slots.
//
// Range, scale and zoom setters take no lock: the owner calls them on the
// main thread or under its own drawing lock. The title may be set from any
// thread; a change that finds the axis lock busy is dropped.

#include "ColorDefaults.h"
#include "ZEVODrawnText.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVOPageForm.h"

#include <QString>
#include <QWidget>

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZEVOQuartzAxisView : public QWidget, public ZEVOPageForm, public ZEVODrawnText {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 15;

    // A corner view (type 2) with the text colours from "TextColorKey" and
    // "TextBackgroundColorKey" and the font from "FontName" and "FontSize".
    explicit ZEVOQuartzAxisView(QWidget* parent = nullptr);

    int axisType() const { return axisType_; }
    // 0 horizontal, 1 vertical, 2 corner; 3 and above are ignored. Types 0
    // and 1 get the title "Title" and labels 0 to 10 set to "0" on first use.
    void setAxisType(int type);
    int axisValuesType() const { return axisValuesType_; }
    // Vertical linear labels: 0 centred on zero, 1 from the minimum.
    void setAxisValuesType(int type) { axisValuesType_ = type; }
    bool logScale() const { return logScale_; }
    void setLogScale(bool on);
    // 0 none, 1 octave bands, 2 third-octave bands, 3 the extended range.
    int octaveScale() const { return octaveScale_; }
    void setOctaveScale(int scale) { octaveScale_ = scale; }
    bool showEndValuesOnly() const { return showEndValuesOnly_; }
    void setShowEndValuesOnly(bool on) { showEndValuesOnly_ = on; }

    const tsl::Color& textColor() const { return textColor_; }
    void setTextColor(const tsl::Color& color);
    const tsl::Color& textBackgroundColor() const { return textBackgroundColor_; }
    void setTextBackgroundColor(const tsl::Color& color);
    // The font is the widget's own (QWidget::setFont).

    // The visible fraction (0, 1] and its position 0...1.
    void setZoomLevel(float zoomLevel, float zoomOffset);
    float zoomLevel() const { return zoomLevel_; }
    float zoomOffset() const { return zoomOffset_; }
    // Stores the range and sets a tenth of it as units per division.
    void setMaxAxisValue(float maxValue, float minValue);
    float maxAxisValue() const { return maxAxisValue_; }
    float minAxisValue() const { return minAxisValue_; }
    float axisValuesSpread() const { return axisValuesSpread_; }
    float unitsPerDiv() const { return unitsPerDiv_; }
    void setUnitsPerDiv(float units);

    bool shouldDrawAxisValues() const { return shouldDrawAxisValues_; }
    void setShouldDrawAxisValues(bool draw);
    bool shouldUpdateAxisValues() const { return shouldUpdateAxisValues_; }
    void setShouldUpdateAxisValues(bool update) { shouldUpdateAxisValues_ = update; }

    // The title drawn now.
    std::string axisTitleString() const;
    // Keeps the text as the pending title; dropped when the lock is busy.
    void setAxisTitleString(const std::string& title);
    bool shouldUpdateAxisTitleString() const { return shouldUpdateAxisTitleString_; }
    void setShouldUpdateAxisTitleString(bool update) { shouldUpdateAxisTitleString_ = update; }
    // Takes the pending title when the lock is free.
    void updateAxisTitleString();
    // The lock guarding the title texts.
    std::mutex& axisLock() { return axisLock_; }

    // Label slot 0...14 (other slots are ignored).
    void setAxisValueString(int slot, const std::string& text);
    // The slot's text; none for a slot never filled.
    std::optional<std::string> axisValueString(int slot) const;

    // Rebuilds the values of a logarithmic axis `length` points long; a
    // minimum of 0 or less keeps the old list.
    void setLogFrequencyValues(float length);
    const std::vector<float>& logFrequencyValues() const { return logFrequencyValues_; }
    float smallestVisibleDecade() const { return smallestVisibleDecade_; }
    // Rebuilds the label texts for an axis `length` points long.
    void updateAxisValuesStrings(float length);
    const ZEVONumberUnitFormatter& valueFormatter() const { return valueFormatter_; }

    // The height a horizontal axis needs in its font: the labels' row half
    // a line below the plot, and the title's line under it.
    int titledAxisHeight() const;
    // Sizes a plot's axes: the vertical one `width` wide, the horizontal
    // one `height` high or as its titled height needs, the corner both.
    static void fixThickness(ZEVOQuartzAxisView& vertical, ZEVOQuartzAxisView& horizontal, ZEVOQuartzAxisView& corner,
                             int width, int height);

    // The whole view into any painter (screen, image or PDF page).
    void drawRect(QPainter& painter, const QRectF& rect);
    // ZEVOPageForm: drawRect.
    void drawPageForm(QPainter& painter, const QRectF& target) override { drawRect(painter, target); }
    // ZEVODrawnText: the labels and title of the last paint on screen.
    ZEVODrawnTextReport drawnText() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawAxisValues(QPainter& painter, const QRectF& rect);
    void drawHorzTitle(QPainter& painter, const QRectF& rect);
    void drawVertTitle(QPainter& painter, const QRectF& rect);

    int axisType_ = 2;
    int axisValuesType_ = 0;
    bool logScale_ = false;
    int octaveScale_ = 0;
    bool showEndValuesOnly_ = false;
    float maxAxisValue_ = 0.0f;
    float minAxisValue_ = 0.0f;
    float axisValuesSpread_ = 0.0f;
    float unitsPerDiv_ = 0.2f;
    float zoomLevel_ = 1.0f;
    float zoomOffset_ = 0.0f;
    bool shouldDrawAxisValues_ = false;
    bool shouldUpdateAxisValues_ = false;
    bool shouldUpdateAxisTitleString_ = false;
    ZEVONumberUnitFormatter valueFormatter_;
    std::vector<float> logFrequencyValues_;
    float smallestVisibleDecade_ = 0.0f;
    tsl::Color textColor_;
    tsl::Color textBackgroundColor_;

    mutable std::mutex axisLock_;
    std::optional<std::string> axisTitleTempString_;
    std::optional<QString> axisTitleString_; // exists for types 0 and 1
    std::array<std::optional<QString>, kSlotCount> slots_;
    ZEVODrawnTextLog drawnText_;
    // Where the leftmost label of the last drawing starts.
    double leftmostLabel_ = 0.0;
};
