#pragma once
// Fixtures of the trace-view widget tests: a window that records what the
// view reports, events sent straight to a widget, alert boxes, and pixel
// checks of a grabbed frame.

#include "ZEVOOpenGLDataView.h"
#include "ZEVOTraceViewWindow.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewtest {

// Every optional operation group, recorded; reports may come on any thread.
class RecordingWindow : public ZEVOTraceViewWindow,
                        public ZEVOTraceViewCursorReports,
                        public ZEVOTraceViewSelectionReports,
                        public ZEVOTraceViewCursorEnabling,
                        public ZEVOTraceViewPrinting {
public:
    struct Scroll {
        double offset;
        double zoom;
    };
    struct CursorReport {
        std::array<std::int32_t, 32> indexes;
        std::uint32_t traces;
        std::thread::id thread;
    };

    void updateHorzScrollBar(double offset, double zoom) override
    {
        std::lock_guard<std::mutex> l(mutex);
        horz.push_back({offset, zoom});
    }
    void updateVertScrollBar(double offset, double zoom) override
    {
        std::lock_guard<std::mutex> l(mutex);
        vert.push_back({offset, zoom});
    }
    void updateCursorValuesAtIndex(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces) override
    {
        CursorReport r {};
        std::copy(cursorIndexes, cursorIndexes + 32, r.indexes.begin());
        r.traces = numberOfTraces;
        r.thread = std::this_thread::get_id();
        std::lock_guard<std::mutex> l(mutex);
        cursorReports.push_back(r);
        changed.notify_all();
    }
    void updateViewSelection(ZEVOOpenGLDataView* view) override
    {
        std::lock_guard<std::mutex> l(mutex);
        selections.push_back({view->selectionStartIndex(), view->selectionEndIndex()});
        changed.notify_all();
    }
    void EnableCursorCheckboxAction(QObject*) override
    {
        std::lock_guard<std::mutex> l(mutex);
        ++enableCount;
    }
    void print(QObject*) override
    {
        std::lock_guard<std::mutex> l(mutex);
        ++printCount;
    }

    // Waits up to a second for `what` to hold.
    bool waitFor(const std::function<bool()>& what)
    {
        std::unique_lock<std::mutex> l(mutex);
        return changed.wait_for(l, std::chrono::seconds(1), what);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Scroll> horz;
    std::vector<Scroll> vert;
    std::vector<CursorReport> cursorReports;
    std::vector<std::pair<std::int32_t, std::int32_t>> selections;
    int enableCount = 0;
    int printCount = 0;
};

// A window with only the required operations.
class ScrollOnlyWindow : public ZEVOTraceViewWindow {
public:
    void updateHorzScrollBar(double, double) override {}
    void updateVertScrollBar(double, double) override {}
};

inline void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers, QPointF pos)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

inline void click(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pos)
{
    sendMouse(w, QEvent::MouseButtonPress, button, button, modifiers, pos);
    sendMouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, modifiers, pos);
}

inline void drag(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF from, QPointF to,
                 int steps = 4)
{
    sendMouse(w, QEvent::MouseButtonPress, button, button, modifiers, from);
    for (int i = 1; i <= steps; ++i)
        sendMouse(w, QEvent::MouseMove, Qt::NoButton, button, modifiers, from + (to - from) * (double(i) / steps));
    sendMouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, modifiers, to);
}

// Runs the main thread's queue for a moment (alerts are queued there).
inline void settle(int milliseconds = 30)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (std::chrono::steady_clock::now() < end);
}

// The open message boxes; closes them when asked.
inline std::vector<QMessageBox*> messageBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

inline void closeMessageBoxes()
{
    for (QMessageBox* box : messageBoxes())
        box->close();
    settle(5);
}

// A view of a fixed size, shown, with plain colours: black background,
// dark grey grid, green trace 0, red trace 1, thick lines.
inline void setUpPlainView(ZEVOOpenGLDataView& view, int width = 400, int height = 300)
{
    view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    view.setGridColor(tsl::Color::deviceRGB(0.25, 0.25, 0.25));
    view.setPrefColor(tsl::Color::deviceRGB(0, 1, 0), 0);
    view.setPrefColor(tsl::Color::deviceRGB(1, 0, 0), 1);
    view.setCursorColor(tsl::Color::deviceRGB(0, 0.5, 1), 0);
    view.setCursorColor(tsl::Color::deviceRGB(1, 1, 0), 1);
    view.setTraceWidth(3.0f);
    view.setCursorWidth(3.0f);
    view.setGridWidth(1.0f);
    view.resize(width, height);
    view.show();
    settle(50);
}

inline bool isGreen(QRgb p) { return qGreen(p) > 140 && qRed(p) < 90 && qBlue(p) < 90; }

// Saves a grabbed frame for a person to look at, when asked to.
inline void keepImage(const QImage& image, const std::string& name)
{
    if (const char* dir = std::getenv("TESSALINE_TEST_IMAGES"))
        image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

inline bool drawsWithOpenGLHere() { return CustomOpenGL::isOpenGLAvailable(); }

} // namespace viewtest
