#pragma once
// The bar meter: up to 256 bars side by side, each filled from 0 to its
// value (the windows normalise every value to [0, 1]) with the gradient of
// its colour map, optional maximum and peak lines per bar, a grid and two
// cursors that pick a bar. It draws with OpenGL on screen and with QPainter
// for print, images and displays without GL (CustomOpenGL), both from one
// scene (ZEVOBarMeterScene).
//
// Threads: values may be set from any thread (the meter's own state lock
// guards them; a draw shows one consistent set); drawing and the mouse run
// on the main thread.

#include "CustomOpenGL.h"
#include "ZEVOBarMeterScene.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ZEVOOpenGLBarMeterView;

// What the meter tells its window. The defaults answer that the window does
// not handle the call.
class ZEVOBarMeterWindow {
public:
    virtual ~ZEVOBarMeterWindow() = default;
    // On every on-screen redraw, on the drawing thread: the bars of cursor
    // 0 and cursor 1.
    virtual void updateCursorValuesAtIndex(const std::uint32_t* cursorIndexes, int count)
    {
        (void)cursorIndexes;
        (void)count;
    }
    // A click placed a cursor; false: the window has no cursor check box,
    // and the cursor is hidden again.
    virtual bool enableCursorCheckboxAction(ZEVOOpenGLBarMeterView* view)
    {
        (void)view;
        return false;
    }
};

class ZEVOOpenGLBarMeterView : public CustomOpenGL {
    Q_OBJECT
public:
    static constexpr std::uint32_t kMaxBars = ZEVOBarMeterState::kMaxBars;

    // Colours and the cursor width from the user defaults; vertical bars
    // when the view is not wider than tall.
    explicit ZEVOOpenGLBarMeterView(QWidget* parent = nullptr);
    ~ZEVOOpenGLBarMeterView() override;

    void setDataWindowController(ZEVOBarMeterWindow* window);

    // ---- bars ------------------------------------------------------------
    // Stores count values (stride floats apart) into the bars from first on;
    // bars above 255 are skipped; from the first index not below the bar
    // count the rest are appended.
    void setBarData(const float* data, std::uint32_t first, std::uint32_t count, std::uint32_t stride);
    // Appends bars; at 256 bars the alert "Maximum Bar Count Exceeded!"
    // (through the bar-count handler) and the rest of the call is dropped.
    void addBarData(const float* data, std::uint32_t count, std::uint32_t stride);
    // Values of existing bars below 256; switch their lines on.
    void setBarMaxData(const float* data, std::uint32_t first, std::uint32_t count, std::uint32_t stride);
    void setBarPeakData(const float* data, std::uint32_t first, std::uint32_t count, std::uint32_t stride);
    void reduceNumberOfBarsTo(std::uint32_t count);
    std::uint32_t numberOfBars() const;
    float barValue(std::uint32_t bar) const;
    float barWidth() const;

    // ---- colours ---------------------------------------------------------
    void setColorScheme(std::int32_t scheme);
    void setColorMap(const std::vector<tsl::Color>& colors);
    void setColorMapDivPoints(const float* points, std::uint32_t count);
    bool solidTopColor() const;
    void setSolidTopColor(bool solid);
    ZEVOBarMeterColorMap colorMap() const;

    // ---- orientation and lines -----------------------------------------
    bool drawVerticalBars() const;
    void setDrawVerticalBars(bool vertical);
    bool drawMaxLines() const;
    void setDrawMaxLines(bool draw);
    bool drawPeakLines() const;
    void setDrawPeakLines(bool draw);
    void setDrawsGridFST(bool draws);

    // ---- cursors (0 and 1; other numbers are ignored) -------------------
    std::uint32_t cursorIndex(std::uint32_t cursor) const;
    // A bar below 256: the cursor's read-outs become its value and centre.
    void setCursorIndex(std::uint32_t bar, std::uint32_t cursor);
    // A hidden cursor goes to the last bar for a negative amount, else to
    // bar 0; a shown one moves, clamped to the bars. Then it is shown.
    void moveCursor(std::uint32_t cursor, std::int32_t amount);
    void setDrawCursor(bool draw, std::uint32_t cursor);
    bool shouldDrawCursor(std::uint32_t cursor) const;
    void setDrawHorzCursorBar(bool draw, std::uint32_t cursor);
    void setCursorColor(const tsl::Color& color, std::uint32_t cursor);
    // The cursor's bar value and bar centre as world X and Y (value in Y for
    // vertical bars).
    float cursorXValue(std::uint32_t cursor) const;
    float cursorYValue(std::uint32_t cursor) const;
    float cursorWidth() const;

    // ---- zoom and scroll -------------------------------------------------
    // true halves the level; false doubles it while it is at most 0.5.
    void setHorzZoomLevel(bool zoomIn);
    void setVertZoomLevel(bool zoomIn);
    void zoomInHorizontally(bool zoomIn);
    void zoomInVertically(bool zoomIn);
    float horzZoomLevel() const;
    float vertZoomLevel() const;
    // p from 0 to 1 along the scroller.
    void setCameraViewPositionFromScrollerX(float p);
    void setCameraViewPositionFromScrollerY(float p);
    void resetCamera();

    // The meter drawn with QPainter into target (print, images).
    void printTo(QPainter& painter, const QRectF& target);
    // Pages and exported images take the vector picture.
    void drawPrintForm(QPainter& painter, const QRectF& target) override { printTo(painter, target); }
    // The state a frame is built from, copied under the lock.
    ZEVOBarMeterState state() const;

    // The alert of a 257th bar; the default posts a modal message box to the
    // main thread. Tests replace it.
    using BarCountAlert = std::function<void(const std::string& title, const std::string& message)>;
    static void setBarCountAlert(BarCountAlert alert);

protected:
    void prepareOpenGL(QOpenGLFunctions_2_1& gl) override;
    void drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight) override;
    void drawWithPainter(QPainter& painter, const QRectF& target) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Under the lock.
    void appendBars(const float* data, std::uint32_t count, std::uint32_t stride);
    void setLines(std::array<float, kMaxBars>& field, bool& drawFlag, const float* data, std::uint32_t first,
                  std::uint32_t count, std::uint32_t stride);
    void refreshCursor(std::uint32_t cursor);
    void confineCamera();
    void buildFrame();
    void reportCursors();

    mutable std::mutex stateLock_;
    ZEVOBarMeterState state_;
    ZEVOBarMeterScene scene_;
    std::array<float, 2> cursorXValue_ {};
    std::array<float, 2> cursorYValue_ {};
    ZEVOBarMeterWindow* window_ = nullptr;
};
