#pragma once
// A device set-up controller over loopback devices that a test plugs in, an
// application delegate and a scripted presenter, and the tool windows the
// test makes; everything is closed, stopped and pulled out afterwards.

#include "SineSource.h"
#include "WindowTestSupport.h"

#include "AudioHardware.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"
#include "ZEVODeviceSetupWindowController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tsl::test {

class WindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useLoopbackOnlyProcess(); }

    void SetUp() override
    {
        static int serial = 0;
        prefix_ = "win" + std::to_string(++serial) + "-";
        tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
        tsl::UserDefaults::standard().setInteger(1, ZEVODataViewWinController::kModuleStartDeviceKey);
    }

    void TearDown() override
    {
        for (auto& window : windows_)
            window->closeModule(&delegate);
        windows_.clear();
        if (controller) {
            controller->StopAllDevices();
            // Only the devices still listed: a channel of a device that left
            // is gone.
            for (ZEVODeviceChannelSetup* device : controller->getDeviceList())
                for (ZEVODeviceChannel* channel : device->outputChannels())
                    for (const auto& source : sineSources_)
                        channel->removeDataSource(source.get());
        }
        delegate.setupController = nullptr;
        controller.reset();
        for (tsl::AudioObjectID id : plugged_)
            if (tsl::AudioHardware::instance().exists(id))
                tsl::AudioHardware::instance().removeLoopbackDevice(id);
        deliverNotices();
    }

    // Before makeController(), so that the controller lists it at once.
    tsl::AudioObjectID plug(const std::string& name, std::uint32_t inputs, std::uint32_t outputs)
    {
        plugged_.push_back(tsl::AudioHardware::instance().addLoopbackDevice(name, uid(name), inputs, outputs));
        return plugged_.back();
    }
    std::string uid(const std::string& name) const { return prefix_ + name; }
    // Devices named as in an archive a test saved in another run; set before
    // any device is plugged.
    void useDevicePrefix(const std::string& prefix) { prefix_ = prefix; }

    void makeController()
    {
        controller = std::make_unique<ZEVODeviceSetupWindowController>();
        delegate.setupController = controller.get();
        deliverNotices();
    }

    // The usual set-up: a loopback device "Loop" with two inputs and two
    // outputs, listed by a new controller.
    ZEVODeviceChannelSetup* plugLoop()
    {
        plug("Loop", 2, 2);
        makeController();
        return device("Loop");
    }

    ZEVODeviceChannelSetup* device(const std::string& name) const
    {
        const auto list = controller->getDeviceList();
        const std::int32_t i = ZEVODeviceSetupWindowController::hasDeviceWithUID(uid(name), list);
        return i < 0 ? nullptr : list[i];
    }

    void deliverNotices()
    {
        tsl::AudioHardware::instance().flushNotifications();
        pump(std::chrono::milliseconds(20));
    }

    // A shown tool window, known to the delegate.
    TestToolWindow* makeWindow(const std::string& name = "Tool")
    {
        windows_.push_back(std::make_unique<TestToolWindow>(name));
        TestToolWindow* window = windows_.back().get();
        window->setContainer(nullptr, "testTools");
        delegate.add(window);
        window->showWindow(nullptr);
        return window;
    }
    TestToolWindow* adopt(std::unique_ptr<TestToolWindow> window)
    {
        windows_.push_back(std::move(window));
        delegate.add(windows_.back().get());
        return windows_.back().get();
    }

    // Plays a sine on output channel `output` (from 1) of a device; the
    // loopback brings it back on the input of the same number.
    void playSine(ZEVODeviceChannelSetup* on, std::uint32_t output)
    {
        sineSources_.push_back(std::make_unique<SineSource>());
        ZEVODeviceChannel* channel = on->getChannelAtIndex(output - 1, false);
        channel->addDataSource(sineSources_.back().get());
    }

    TestDelegate delegate;
    ScriptedPresenter presenter;
    std::unique_ptr<ZEVODeviceSetupWindowController> controller;

private:
    std::string prefix_;
    std::vector<tsl::AudioObjectID> plugged_;
    std::vector<std::unique_ptr<SineSource>> sineSources_;
    std::vector<std::unique_ptr<TestToolWindow>> windows_;
};

} // namespace tsl::test
