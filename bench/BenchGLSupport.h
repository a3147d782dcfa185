#pragma once
// What the view benchmarks share: a frame drawn and on the screen, and a
// main that needs a display (Xvfb and Mesa llvmpipe in the test setup) and
// says so without one.

#include "CustomOpenGL.h"
#include "DefaultsStorage.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QEventLoop>
#include <QOpenGLWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace benchgl {

// Asks for a frame and waits until it is on the screen.
inline bool drawFrame(QOpenGLWidget* surface)
{
    QEventLoop loop;
    QObject::connect(surface, &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, [&loop] { loop.exit(1); });
    surface->update();
    return loop.exec() == 0;
}

// The view shown at that size with its GL surface; nullptr, and the
// benchmark skipped, where no context can be made.
inline QOpenGLWidget* showForFrames(CustomOpenGL& view, int width, int height, benchmark::State& state)
{
    view.resize(width, height);
    view.show();
    QOpenGLWidget* surface = view.openGLSurface();
    if (!surface)
        state.SkipWithError("no OpenGL context on this display");
    return surface;
}

// The benchmark's frames, each after newPicture() (what the tool hands the
// view before it draws), with "fps" and, given the seconds of a reference
// frame of the same run, "x_reference": a frame's time over the reference's.
template <class NewPicture>
void timeFrames(benchmark::State& state, QOpenGLWidget* surface, double referenceSeconds, NewPicture&& newPicture)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        newPicture();
        if (!drawFrame(surface)) {
            state.SkipWithError("no frame arrived");
            return;
        }
    }
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (referenceSeconds > 0.0)
        state.counters["x_reference"] = perFrame / referenceSeconds;
}

inline int runWithDisplay(int argc, char** argv, const char* name)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("%s needs a display; run it under xvfb-run. Skipped.\n", name);
        return 0;
    }
    // Frames as fast as they come, not at the display's refresh rate.
    setenv("vblank_mode", "0", 0);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchgl
