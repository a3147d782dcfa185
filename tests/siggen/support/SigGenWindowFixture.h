/*
 * Puts a signal generator window on a loopback device and measures the RMS that returns on each
 * input. SetUp shows the window and picks the device through its popup. A test then calls listen,
 * starts a signal and polls with levelsNear, and TearDown detaches the levels before closing the
 * window.
 */
#pragma once
// A signal generator window shown on the two-in, two-out loopback, with the
// level each input brings back.

#include "WindowFixture.h"

#include "SigGenTestSupport.h"

#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOSigGenWinController.h"

#include <cmath>
#include <memory>

namespace sigtest {

class SigGenWindowFixture : public tsl::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = std::make_unique<ZEVOSigGenWinController>("Generator 1");
        window->setContainer(nullptr, "signalGenerators");
        delegate.add(window.get());
        window->showWindow(nullptr);
        ASSERT_NE(window->outputDevicePopup(), nullptr);
        chooseOutputDevice(*window, loop);
        ASSERT_EQ(window->selectedDevice(), loop);
    }
    void TearDown() override
    {
        // The channels hold pointers to these members, so they are removed first, whether or not
        // the test listened.
        for (int i = 0; i < 2; ++i)
            loop->getChannelAtIndex(std::uint32_t(i), true)->removeDataDestination(&levels[i]);
        if (window)
            window->closeModule(&delegate);
        window.reset();
        WindowFixture::TearDown();
    }
    void listen()
    {
        for (int i = 0; i < 2; ++i)
            loop->getChannelAtIndex(std::uint32_t(i), true)->addDataDestination(&levels[i]);
    }
    bool levelsNear(double l, double r)
    {
        // Both sides must be within 0.01 in the same poll.
        return tsl::test::waitFor(
            [&] { return std::fabs(levels[0].rms.load() - l) < 0.01 && std::fabs(levels[1].rms.load() - r) < 0.01; });
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    std::unique_ptr<ZEVOSigGenWinController> window;
    InputLevel levels[2];
};

} // namespace sigtest
