#pragma once
// One FFT analyzer window on a given device, closed through the delegate
// after each test, and the options that put a 1 kHz sine at 48 kHz on
// line 25 of 600 with flat-top peak levels and no averaging.

#include "WindowFixture.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinController.h"

#include <QComboBox>

#include <memory>

class FFTAnalyzerFixture : public wintest::WindowFixture {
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

    void chooseSineOptions()
    {
        ZEVOFFTToolControls* c = window->controls();
        c->setSpectralLinesText("600");
        c->spectralLinesComboBoxAction();
        c->windowingPopup()->setCurrentIndex(3);
        c->windowingPopupAction();
        c->averagingPopup()->setCurrentIndex(0);
        c->averagingPopupAction();
        c->levelTypePopup()->setCurrentIndex(0);
        c->levelTypePopupAction();
    }

    std::unique_ptr<ZEVOFFTWinController> window;
};
