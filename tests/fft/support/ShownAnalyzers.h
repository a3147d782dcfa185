#pragma once
// The analyzer windows a test shows: each known to the test's delegate,
// put on a device when one is given (a restored window keeps the device it
// chose while loading), and closed through the delegate when the test ends
// or asks.

#include "WindowTestSupport.h"
#include "ZEVOFFTWinController.h"

#include <algorithm>
#include <memory>
#include <vector>

class ZEVODeviceChannelSetup;

class ShownAnalyzers {
public:
    explicit ShownAnalyzers(tsl::test::TestDelegate& delegate) : delegate_(delegate) {}
    ~ShownAnalyzers() { closeAll(); }
    ShownAnalyzers(const ShownAnalyzers&) = delete;
    ShownAnalyzers& operator=(const ShownAnalyzers&) = delete;

    ZEVOFFTWinController* show(std::unique_ptr<ZEVOFFTWinController> analyzer, ZEVODeviceChannelSetup* on)
    {
        windows_.push_back(std::move(analyzer));
        ZEVOFFTWinController* w = windows_.back().get();
        w->setContainer(nullptr, "FFTAnalyzers");
        delegate_.add(w);
        w->showWindow(nullptr);
        if (on)
            w->setSelectedDevice(on);
        return w;
    }

    void close(ZEVOFFTWinController* w)
    {
        w->closeModule(&delegate_);
        std::erase_if(windows_, [w](const auto& owned) { return owned.get() == w; });
    }

    void closeAll()
    {
        for (auto& w : windows_)
            w->closeModule(&delegate_);
        windows_.clear();
    }

private:
    tsl::test::TestDelegate& delegate_;
    std::vector<std::unique_ptr<ZEVOFFTWinController>> windows_;
};
