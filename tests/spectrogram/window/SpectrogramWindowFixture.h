#pragma once
// A spectrogram window on the loopback device "Loop" (two inputs, two
// outputs), closed after each test, with the tool's defaults as neither a
// page nor a user set them; and a feed of a sine straight into the window's
// sample entry, block by block on the test's thread, so that what a run
// analyses and draws depends on no clock.

#include "WindowFixture.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOSpectrogramDataChannel.h"
#include "ZEVOSpectrogramDefaultKeys.h"
#include "ZEVOSpectrogramWinController.h"

#include <QComboBox>

#include <cmath>
#include <memory>
#include <vector>

// The test's hand on the lock a change of the live channel holds.
struct SpectrogramWindowProbe : ZEVOSpectrogramWinController {
    using ZEVOSpectrogramWinController::lockChannelUpdate;
    using ZEVOSpectrogramWinController::ZEVOSpectrogramWinController;
};

class SpectrogramWindowFixture : public tsl::test::WindowFixture {
protected:
    static void forgetSpectrogramDefaults()
    {
        namespace d = spectrogramdefaults;
        tsl::Dictionary none;
        for (const char* key : {d::kFrequencySpan, d::kWindowType, d::kAverageType,    d::kFrequencyWeighting,
                                d::kAverages,      d::kOverlap,    d::kGuardbanding,   d::kAntialiasing,
                                d::kZScaleType,    d::kZLevelType, d::kTimeScale,      d::kFrequencyScaleType,
                                d::kSurfaceType,   d::kMeshType,   d::kColorScheme,    d::kDrawGrid,
                                d::kDrawMesh,      d::kDraw3DAxis, d::kShowColorScale, d::kFrequencyResolution,
                                d::kZScaleCeiling, d::kZScaleFloor}) {
            none[key] = tsl::Value();
            tsl::UserDefaults::standard().removeObjectForKey(key);
        }
        tsl::UserDefaults::standard().registerDefaults(none);
        tsl::UserDefaults::standard().setInteger(1, d::kAllowRealtimeSurfacePlots);
    }

    void SetUp() override
    {
        WindowFixture::SetUp();
        forgetSpectrogramDefaults();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
    }

    void TearDown() override
    {
        for (auto& w : windows)
            w->closeModule(&delegate);
        windows.clear();
        forgetSpectrogramDefaults();
        WindowFixture::TearDown();
    }

    SpectrogramWindowProbe* open(const std::string& name = "Spectrogram 1")
    {
        return show(std::make_unique<SpectrogramWindowProbe>(name));
    }
    template <class Window> Window* show(std::unique_ptr<Window> made)
    {
        Window* w = made.get();
        windows.push_back(std::move(made));
        w->setContainer(nullptr, "spectrograms");
        delegate.add(w);
        w->showWindow(nullptr);
        w->setSelectedDevice(loop);
        return w;
    }

    // Closed as a user's close does, then freed, as the application frees it.
    void close(ZEVOSpectrogramWinController* w)
    {
        w->closeModule(&delegate);
        std::erase_if(windows, [w](const auto& held) { return held.get() == w; });
    }

    // 512 lines at 48 kHz: an FFT of 1024 samples, no overlap, one spectrum
    // every 1024 / 48000 s; flat-top peak levels, no averaging.
    static void chooseSineOptions(ZEVOSpectrogramWinController* w)
    {
        ZEVOFFTToolControls* c = w->controls();
        c->setSpectralLinesText("512");
        c->spectralLinesComboBoxAction();
        c->windowingPopup()->setCurrentIndex(3);
        emit c->windowingPopup()->activated(3);
        c->averagingPopup()->setCurrentIndex(0);
        emit c->averagingPopup()->activated(0);
    }

    // Blocks of 512 frames of a sine into the window as its device's worker
    // would hand them; answers the frames fed.
    static std::size_t feed(ZEVOSpectrogramWinController* w, double seconds, double frequency = 1000.0,
                            double amplitude = 0.5)
    {
        ZEVOSpectrogramDataChannel* live = w->liveSpectrogram();
        if (!live || !live->sourceChannel())
            return 0;
        ZEVODeviceChannel* source = const_cast<ZEVODeviceChannel*>(live->sourceChannel());
        const double rate = source->nominalSampleRate();
        const auto frames = static_cast<std::size_t>(seconds * rate);
        std::vector<float> block(512);
        std::size_t fed = 0;
        for (; fed + block.size() <= frames; fed += block.size()) {
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * double(fed + i) / rate));
            w->setData(block.data(), source, int(block.size()), 1);
        }
        return fed;
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    std::vector<std::unique_ptr<ZEVOSpectrogramWinController>> windows;
};
