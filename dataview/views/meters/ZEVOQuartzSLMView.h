#pragma once
// The numeric read-out of a sound level meter: the level in large figures
// hanging from the top-right corner (their size follows the view's width),
// the dB reference beside them, and text lines below: the optional maximum
// and peak values, the measured quantity with its weightings, and the
// elapsed time. The dosimeter's read-out derives from it and draws with the
// same fields.
//
// Main thread: the windows hand it their readings there.

#include "ColorDefaults.h"
#include "ZEVODrawnText.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <string>

class ZEVOQuartzSLMView : public QWidget, public ZEVODrawnText {
    Q_OBJECT
public:
    // Colours from "TextColorKey" and "TextBackgroundColorKey", the font
    // name from "FontName"; reads Flat, Fast, Lp and 0.
    explicit ZEVOQuartzSLMView(QWidget* parent = nullptr);

    float soundLevelQV() const { return soundLevel_; }
    // The level's text is "%3.1f" of it.
    void setSoundLevelQV(float level);
    const std::string& soundLevelString() const { return soundLevelString_; }

    void setFreqWeightString(const std::string& text);
    void setTimeWeightString(const std::string& text);
    void setQuantityString(const std::string& text);
    const std::string& freqWeightString() const { return freqWeightString_; }
    const std::string& timeWeightString() const { return timeWeightString_; }
    const std::string& quantityString() const { return quantityString_; }
    void setTimerString(const std::string& text);
    const std::string& timerString() const { return timerString_; }
    // "Leq, A" for Leq, also with its unit ("Leq (SPL), A": it has no time
    // weighting), else "Lp, A, Fast".
    const std::string& descriptionString() const { return descriptionString_; }
    void setDescriptionString(const std::string& text) { descriptionString_ = text; }
    void updateDescriptionString();
    const std::string& dBReferenceString() const { return dBReferenceString_; }
    void setDBReferenceString(const std::string& text) { dBReferenceString_ = text; }

    const std::optional<std::string>& maxQuantityString() const { return maxQuantityString_; }
    void setMaxQuantityString(const std::string& text);
    const std::optional<std::string>& peakQuantityString() const { return peakQuantityString_; }
    void setPeakQuantityString(const std::string& text);
    bool drawMaxValue() const { return drawMaxValue_; }
    void setDrawMaxValue(bool draw);
    bool drawPeakValue() const { return drawPeakValue_; }
    void setDrawPeakValue(bool draw);
    // A clip since the last reset, and in the last block: shown as a red
    // "Clip" in the bottom-right corner and a red frame round the view.
    bool showClipText() const { return showClipText_; }
    void setShowClipText(bool show);
    bool showClipRect() const { return showClipRect_; }
    void setShowClipRect(bool show);

    void setTextColor(const tsl::Color& color);
    void setBackgroundColor(const tsl::Color& color);
    QColor textColor() const { return textColor_; }
    QColor backgroundColor() const { return backgroundColor_; }

    // Where a text line is drawn, from the view's bottom-left corner.
    enum class Line { MaxLabel, Max, PeakLabel, Peak, QuantityLabel, Quantity, TimerLabel, Timer, DBReference };
    // Where the peak goes depends on whether the max line shows; nothing
    // when the line is not drawn.
    std::optional<QPointF> pointOf(Line line) const;
    // The level figures' point size for the view's width.
    double levelPointSize() const;
    // The size the figures of `level` are drawn at: the width's, unless
    // that would run them into the dB reference line below or out of the
    // view.
    double fittedLevelPointSize(const QString& level) const;

    QSize sizeHint() const override { return {368, 128}; }
    // Tall enough for figures a good deal larger than the lines below.
    QSize minimumSizeHint() const override { return {240, 150}; }

    // ZEVODrawnText: the figures and lines of the last paint on screen.
    ZEVODrawnTextReport drawnText() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

    // For subclasses that draw their own picture with these fields.
    float levelStringOffsetFromRight_ = 12.0f;
    float levelStringOffsetFromTop_ = 10.0f;
    float levelStringHeightScale_ = 0.7f;
    QSizeF strSize_;
    std::string fontName_;
    QFont textFont_;
    QColor textColor_;
    QColor backgroundColor_;
    ZEVODrawnTextLog drawnText_;

private:
    float soundLevel_ = 0.0f;
    std::string soundLevelString_;
    std::string descriptionString_;
    std::string dBReferenceString_ = "dB";
    std::string freqWeightString_;
    std::string timeWeightString_;
    std::string quantityString_;
    std::optional<std::string> maxQuantityString_;
    std::optional<std::string> peakQuantityString_;
    std::string timerString_;
    bool drawMaxValue_ = false;
    bool drawPeakValue_ = false;
    bool showClipText_ = false;
    bool showClipRect_ = false;
};
