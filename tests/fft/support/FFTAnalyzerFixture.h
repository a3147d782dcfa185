#pragma once
// One FFT analyzer window on a given device, closed through the delegate
// after each test, and the options that put a 1 kHz sine at 48 kHz on
// line 25 of 600 with flat-top peak levels and no averaging.

#include "WindowFixture.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinController.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

// 600 lines at 48 kHz: 40 Hz a line, so 1 kHz is line 25; flat-top window,
// no averaging, peak levels. With half overlap, 80 spectra a second.
inline void chooseSineOptions(ZEVOFFTWinController* w, bool halfOverlap = false)
{
    ZEVOFFTToolControls* c = w->controls();
    c->setSpectralLinesText("600");
    c->spectralLinesComboBoxAction();
    c->windowingPopup()->setCurrentIndex(3);
    c->windowingPopupAction();
    c->averagingPopup()->setCurrentIndex(0);
    c->averagingPopupAction();
    c->levelTypePopup()->setCurrentIndex(0);
    c->levelTypePopupAction();
    if (halfOverlap) {
        c->overlapTextField()->setText("50");
        c->overlapTextFieldAction();
    }
}

class FFTAnalyzerFixture : public tsl::test::WindowFixture {
protected:
    void openAnalyzer(ZEVODeviceChannelSetup* device)
    {
        window = std::make_unique<ZEVOFFTWinController>("FFT 1");
        window->setContainer(nullptr, "FFTAnalyzers");
        delegate.add(window.get());
        window->showWindow(nullptr);
        window->setSelectedDevice(device);
    }

    void TearDown() override
    {
        if (window)
            window->closeModule(&delegate);
        window.reset();
        WindowFixture::TearDown();
    }

    void chooseSineOptions(bool halfOverlap = false) { ::chooseSineOptions(window.get(), halfOverlap); }

    std::unique_ptr<ZEVOFFTWinController> window;
};

// The analyzer on the usual loopback device "Loop" (two inputs, two outputs).
class FFTAnalyzerOnLoop : public FFTAnalyzerFixture {
protected:
    void SetUp() override
    {
        FFTAnalyzerFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        openAnalyzer(loop);
    }

    ZEVODeviceChannelSetup* loop = nullptr;
};
