// The trace store: capacities and filled lengths, strided copies, X
// positions, the 16-trace limit with its alert on the main thread, and
// data arriving from a worker thread while the view draws.
#include "TraceViewTestSupport.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

using namespace viewtest;

namespace {

// Drives the view through its data calls and reads the outcome back through trace counts, lengths,
// the cursor value and any message boxes. Each test gets a fresh view from the fixture, which
// closes leftover boxes afterwards so that the next test counts its own alerts alone. Sample
// blocks come mostly from ramp(), whose values reveal their own index, and valueAt() looks up one
// sample. Tests that expect an alert call settle() before looking for it. The last two tests feed
// the view from a second thread, the final one while the main thread draws.
const char* const kTraceCountTitle = "Maximum Trace Count Exceeded!";
const char* const kTraceCountText =
    "This plot already contains 16 traces. Please remove some before adding more, or choose another plot to view "
    "the desired trace.";

std::vector<float> ramp(size_t n, float start = 0.0f)
{
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

// The Y value under cursor 0 at `index`: what the view reads back of a trace.
float valueAt(ZEVOOpenGLDataView& view, std::uint32_t trace, std::uint32_t index)
{
    // Reading moves cursor 0 and leaves it there, which is why the view is taken by non-const
    // reference.
    view.setCursorIndex(index, 0);
    return view.cursorYValue(trace);
}

class TraceStore : public ::testing::Test {
protected:
    void TearDown() override { closeMessageBoxes(); }
    ZEVOOpenGLDataView view;
};

} // namespace

TEST_F(TraceStore, CapacityGrowsOnlyAndFilledLengthFollowsTheData)
{
    const auto data = ramp(100);
    view.setTraceData(data.data(), 0, 100, 1); // a new trace
    ASSERT_EQ(view.numberOfTraces(), 1u);
    EXPECT_EQ(view.traceBufferLength(0), 100u);
    // Same trace, fewer samples: the filled length drops to 40 while the capacity stays at 100, so
    // the two lengths must be tracked separately.
    view.setTraceData(data.data(), 0, 40, 1);
    EXPECT_EQ(view.traceLength(0), 40u);
    EXPECT_EQ(view.traceBufferLength(0), 100u) << "a shorter block keeps the buffer";
    EXPECT_FLOAT_EQ(valueAt(view, 0, 39), 39.0f);
    EXPECT_FLOAT_EQ(valueAt(view, 0, 40), 0.0f) << "past the filled length reads 0";
    // Starting at 1000 keeps the new samples apart from the old ones: index 149 must read 1000 +
    // 149 = 1149, which no remnant of the first ramp could give.
    const auto longer = ramp(150, 1000.0f);
    view.setTraceData(longer.data(), 0, 150, 1);
    EXPECT_EQ(view.traceBufferLength(0), 150u);
    EXPECT_FLOAT_EQ(valueAt(view, 0, 149), 1149.0f);
}

TEST_F(TraceStore, StrideTakesEveryNthFloat)
{
    // Interleaved stereo: left at even, right at odd positions.
    std::vector<float> frames(20);
    for (int i = 0; i < 10; ++i) {
        frames[2 * i] = static_cast<float>(i);
        frames[2 * i + 1] = static_cast<float>(-i);
    }
    view.setTraceData(frames.data(), 0, 10, 2);
    // Starting one float later selects the right channel. Sample 7 comes from frames[1 + 7 * 2] =
    // frames[15] = -7, and the last one read is frames[19], the end of the array.
    view.setTraceData(frames.data() + 1, 1, 10, 2);
    EXPECT_FLOAT_EQ(valueAt(view, 0, 7), 7.0f);
    EXPECT_FLOAT_EQ(valueAt(view, 1, 7), -7.0f);
}

TEST_F(TraceStore, BufferLengthsAndReduction)
{
    view.setTraceBufferLength(64, 0); // index = count: a new empty trace
    view.setTraceBufferLength(32, 5); // past the end: nothing
    ASSERT_EQ(view.numberOfTraces(), 1u);
    EXPECT_EQ(view.traceBufferLength(0), 64u);
    EXPECT_EQ(view.traceLength(0), 0u);

    const auto data = ramp(64);
    view.setTraceData(data.data(), 0, 64, 1);
    view.setTraceBufferLength(64, 0); // the same capacity: nothing, even when filled
    EXPECT_EQ(view.traceLength(0), 64u);
    // A different capacity empties the trace even when it grows: the 64 samples stored before are
    // no longer counted as filled.
    view.setTraceBufferLength(128, 0);
    EXPECT_EQ(view.traceLength(0), 0u);
    EXPECT_EQ(view.traceBufferLength(0), 128u);

    // Every index here equals the trace count at that moment, so each call appends one trace, and
    // with trace 0 that makes five.
    for (std::uint32_t i = 1; i < 5; ++i)
        view.setTraceData(data.data(), i, 64, 1);
    view.reduceNumberOfTracesTo(7); // not below the count: nothing
    EXPECT_EQ(view.numberOfTraces(), 5u);
    view.reduceNumberOfTracesTo(2);
    EXPECT_EQ(view.numberOfTraces(), 2u);
    // Asking for a removed trace yields a length of 0.
    EXPECT_EQ(view.traceBufferLength(3), 0u);
    // A trace added again in a freed slot starts afresh.
    view.setTraceData(data.data(), 2, 10, 1);
    // The removed trace in this slot had a capacity of 64. Reading 10 shows that the old buffer
    // was not taken over.
    EXPECT_EQ(view.traceBufferLength(2), 10u);
    EXPECT_FALSE(view.hasXData(2));
    view.resetTraceLengthAtIndex(2);
    EXPECT_EQ(view.traceLength(2), 0u);
}

TEST_F(TraceStore, XPositionsHoldExactlyTheCapacity)
{
    const auto y = ramp(50);
    const auto x = ramp(50, 0.0f);
    view.setYData(y.data(), x.data(), 0, 50, 1);
    EXPECT_TRUE(view.hasXData(0));
    EXPECT_TRUE(view.newData());

    // Too many X values: refused with a critical alert; the buffer is not overrun.
    const auto tooMany = ramp(80);
    // 80 positions are offered to a trace whose capacity is 50. The length check after the alert
    // shows that the buffer was not enlarged to fit them.
    view.addXData(tooMany.data(), 0, 80, 1);
    settle();
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->windowTitle().toStdString(), "X Data length disagrees with current trace length!");
    EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
    EXPECT_EQ(view.traceBufferLength(0), 50u);
}

TEST_F(TraceStore, TheSeventeenthTraceIsRefusedWithAnAlert)
{
    const auto data = ramp(32);
    const auto x = ramp(32);
    // The lambdas capture by reference and run later, one by one, once the plot is full. Valid
    // indices end at 15, so both 16 and the more distant 20 must be refused; addTraceData takes no
    // index and has to notice the limit from the count.
    const std::pair<const char*, std::function<void()>> attempts[] = {
        {"setTraceBufferLength", [&] { view.setTraceBufferLength(32, 16); }},
        {"addTraceData", [&] { view.addTraceData(data.data(), 32, 1); }},
        {"setTraceData", [&] { view.setTraceData(data.data(), 16, 32, 1); }},
        {"setYData", [&] { view.setYData(data.data(), x.data(), 20, 32, 1); }},
        {"addXData", [&] { view.addXData(x.data(), 16, 32, 1); }},
    };
    // The last trace holds different values from the rest: index 3 reads 503 there and 3 in an
    // ordinary ramp. An attempt that fell back to overwriting trace 15 would therefore show.
    const auto marker = ramp(32, 500.0f);
    for (std::uint32_t i = 0; i < 16; ++i)
        view.addTraceData(i == 15 ? marker.data() : data.data(), 32, 1);
    ASSERT_EQ(view.numberOfTraces(), 16u);
    settle();
    // The sixteenth trace is still allowed, so nothing may be open before the attempts begin.
    ASSERT_TRUE(messageBoxes().empty());

    for (const auto& [name, attempt] : attempts) {
        attempt();
        EXPECT_EQ(view.numberOfTraces(), 16u) << name;
        EXPECT_FLOAT_EQ(valueAt(view, 15, 3), 503.0f) << name << " left trace 15 alone";
        EXPECT_FALSE(view.hasXData(15)) << name;
        settle();
        const auto boxes = messageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << name;
        QMessageBox* box = boxes[0];
        EXPECT_EQ(box->windowTitle().toStdString(), kTraceCountTitle) << name;
        EXPECT_EQ(box->text().toStdString(), kTraceCountText) << name;
        ASSERT_EQ(box->buttons().size(), 1) << name;
        EXPECT_EQ(box->buttons()[0]->text().toStdString(), "Okay") << name;
        // Without this the next attempt would find two boxes and fail its count of one.
        closeMessageBoxes();
    }
}

TEST_F(TraceStore, AlertOfATraceFromTheWorkerThreadShowsOnTheMainThread)
{
    const auto data = ramp(16);
    for (std::uint32_t i = 0; i < 16; ++i)
        view.addTraceData(data.data(), 16, 1);
    // Index 16 is one past the last trace, so this call raises the alert off the main thread. The
    // main thread sits in join() meanwhile, so the call must return without waiting for the box to
    // be shown, or both threads would hang.
    std::thread worker([&] { view.setYData(data.data(), data.data(), 16, 16, 1); });
    worker.join();
    settle();
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->thread(), QApplication::instance()->thread());
    EXPECT_EQ(view.numberOfTraces(), 16u);
}

TEST_F(TraceStore, WorkerThreadDataWhileTheViewDraws)
{
    setUpPlainView(view);
    // The worker sets this flag and the drawing loop polls it, so it has to be atomic.
    std::atomic<bool> done {false};
    std::thread worker([&] {
        std::vector<float> y(4096);
        std::vector<float> x(4096);
        for (int round = 0; round < 300; ++round) {
            // Capacities change now and then, so buffers are replaced under the drawing.
            const std::uint32_t n = round % 50 == 0 ? 4096 - round : 2048 + round % 7;
            // n never exceeds the 4096 floats reserved: round 0 gives 4096, round 50 gives 4046,
            // and other rounds give 2048 to 2054.
            for (std::uint32_t i = 0; i < n; ++i) {
                y[i] = 0.5f * std::sin(0.01f * (i + round));
                x[i] = 2.0f * i / n;
            }
            // Trace 0 goes in before trace 1 because after a reduction to none each index must
            // again equal the count to append.
            view.setYData(y.data(), x.data(), 0, n, 1);
            view.setTraceData(y.data(), 1, n, 1);
            if (round % 60 == 0)
                view.reduceNumberOfTracesTo(0);
        }
        done = true;
    });
    int frames = 0;
    // Drawing and event handling stay on the main thread and overlap with the worker's copies and
    // removals for as long as it runs.
    while (!done) {
        view.bitmapInsideRect();
        QApplication::processEvents();
        ++frames;
    }
    worker.join();
    EXPECT_GT(frames, 0);
    // The last reduction happens in round 240, and the rounds after it put both traces back. Round
    // 299 leaves 2048 + 299 % 7 = 2053 samples, hence more than 2000.
    EXPECT_EQ(view.numberOfTraces(), 2u);
    EXPECT_GT(view.traceLength(0), 2000u);
}
