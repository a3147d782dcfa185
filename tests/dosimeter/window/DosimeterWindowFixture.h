#pragma once
// A noise dosimeter on the loopback device "Loop" (two inputs, two outputs;
// output 1 comes back on input 1), closed after each test.

#include "WindowFixture.h"
#include "ZEVODosimeterDataChannel.h"
#include "ZEVODosimeterWinController.h"

#include <QAction>
#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

class DosimeterWindowFixture : public tsl::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = open("Dosimeter 1");
    }

    void TearDown() override
    {
        for (auto& w : windows)
            if (w)
                w->closeModule(&delegate);
        windows.clear();
        WindowFixture::TearDown();
    }

    ZEVODosimeterWinController* open(const std::string& name)
    {
        windows.push_back(std::make_unique<ZEVODosimeterWinController>(name));
        ZEVODosimeterWinController* w = windows.back().get();
        w->setContainer(nullptr);
        delegate.add(w);
        w->showWindow(nullptr);
        w->setSelectedDevice(loop);
        return w;
    }

    ZEVODosimeterWinController* show(std::unique_ptr<ZEVODosimeterWinController> decoded)
    {
        windows.push_back(std::move(decoded));
        ZEVODosimeterWinController* w = windows.back().get();
        delegate.add(w);
        w->showWindow(nullptr);
        return w;
    }

    // The user's start, which starts the device.
    void startWithDevice(ZEVODosimeterWinController* w)
    {
        tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
        w->runAnalyzerToolbarItem()->trigger();
    }

    // The device at another rate, told to the window as the application
    // tells its tools.
    void setRate(double rate)
    {
        loop->setNominalSampleRate(rate);
        deliverNotices();
        window->deviceParametersChanged();
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVODosimeterWinController* window = nullptr;
    std::vector<std::unique_ptr<ZEVODosimeterWinController>> windows;
};
