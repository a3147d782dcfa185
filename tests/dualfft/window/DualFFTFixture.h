/*
 * Shows analyzer windows for the tests derived from it, owns them in one vector and hands out raw
 * pointers. New and decoded windows both come in through show(). They leave through close() or
 * TearDown(), which call closeModule() before the object is destroyed.
 */
#pragma once
// Dual FFT analyzer windows on loopback devices, closed through the
// delegate after each test.

#include "WindowFixture.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTWinController.h"

#include <memory>
#include <vector>

class DualFFTFixture : public tsl::test::WindowFixture {
protected:
    ZEVODualFFTWinController* show(std::unique_ptr<ZEVODualFFTWinController> w, ZEVODeviceChannelSetup* on)
    {
        windows_.push_back(std::move(w));
        ZEVODualFFTWinController* window = windows_.back().get();
        window->setContainer(nullptr, "dualFFTAnalyzers");
        delegate.add(window);
        window->showWindow(nullptr);
        // A decoded window comes with null here, so the device it read from its archive stays
        // selected.
        if (on)
            window->setSelectedDevice(on);
        return window;
    }
    ZEVODualFFTWinController* open(ZEVODeviceChannelSetup* on, const std::string& name = "Dual FFT 1")
    {
        return show(std::make_unique<ZEVODualFFTWinController>(name), on);
    }
    void close(ZEVODualFFTWinController* w)
    {
        w->closeModule(&delegate);
        // Erasing the owner destroys the window, so w dangles after this call.
        std::erase_if(windows_, [w](const auto& owned) { return owned.get() == w; });
    }
    void TearDown() override
    {
        for (auto& w : windows_)
            w->closeModule(&delegate);
        windows_.clear();
        WindowFixture::TearDown();
    }

    static bool listens(const ZEVODeviceChannel* channel, const ZEVODataDestination* window)
    {
        for (std::uint32_t i = 0; i < channel->numDestinations(); ++i)
            if (channel->destinationAtIndex(i) == window)
                return true;
        return false;
    }

private:
    std::vector<std::unique_ptr<ZEVODualFFTWinController>> windows_;
};
