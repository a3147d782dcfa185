#pragma once
// Oscilloscope windows on the loopback device "Loop" (two inputs, two
// outputs), closed after each test.

#include "WindowFixture.h"

#include "ZEVOOscilloscopeWinController.h"

#include <memory>
#include <string>
#include <vector>

namespace oscopetest {

class OscilloscopeFixture : public tsl::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
    }

    void TearDown() override
    {
        for (auto& w : scopes_)
            w->closeModule(&delegate);
        scopes_.clear();
        WindowFixture::TearDown();
    }

    // A new window on Loop.
    ZEVOOscilloscopeWinController* makeScope(const std::string& name = "Scope 1")
    {
        ZEVOOscilloscopeWinController* w = show(std::make_unique<ZEVOOscilloscopeWinController>(name));
        w->setSelectedDevice(loop);
        return w;
    }

    // A decoded window, shown on the device its project names.
    ZEVOOscilloscopeWinController* show(std::unique_ptr<ZEVOOscilloscopeWinController> scope)
    {
        scopes_.push_back(std::move(scope));
        ZEVOOscilloscopeWinController* w = scopes_.back().get();
        w->setContainer(nullptr, "oscilloscopes");
        delegate.add(w);
        w->showWindow(nullptr);
        return w;
    }

    void close(ZEVOOscilloscopeWinController* w)
    {
        w->closeModule(&delegate);
        for (auto it = scopes_.begin(); it != scopes_.end(); ++it)
            if (it->get() == w) {
                scopes_.erase(it);
                break;
            }
    }

    ZEVODeviceChannelSetup* loop = nullptr;

private:
    std::vector<std::unique_ptr<ZEVOOscilloscopeWinController>> scopes_;
};

} // namespace oscopetest
