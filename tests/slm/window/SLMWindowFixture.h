#pragma once
// A sound level meter on the loopback device "Loop" (two inputs, two
// outputs; output 1 comes back on input 1), closed after each test, and a
// save panel that answers with a path the test chose.

#include "ChosenPathPanels.h"
#include "WindowFixture.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOSLMWinController.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

inline bool listens(const ZEVODeviceChannel* channel, const ZEVODataDestination* window)
{
    for (std::uint32_t i = 0; i < channel->numDestinations(); ++i)
        if (channel->destinationAtIndex(i) == window)
            return true;
    return false;
}

class SLMWindowFixture : public tsl::test::WindowFixture {
protected:
    // The meter's own defaults as neither a pane nor a user set them (a pane
    // made by an earlier test registered its values).
    static void forgetMeterDefaults()
    {
        tsl::Dictionary none;
        for (const char* key : {"SLMDefaultFrequencyWeightingKey", "SLMDefaultLevelTypeKey", "SLMDefaultLpLevelKey",
                                "SLMDefaultTimeWeightingKey", "SLMDefaultVerticalScaleKey", "SLMDefaultMaxVertPlotKey",
                                "SLMDefaultAutoscaleKey", "SLMDefaultDrawGridKey"}) {
            none[key] = tsl::Value();
            tsl::UserDefaults::standard().removeObjectForKey(key);
        }
        tsl::UserDefaults::standard().registerDefaults(none);
    }

    // Devices named as in an archive kept from an earlier run; empty: this
    // test's own names.
    virtual std::string devicePrefix() const { return {}; }

    void SetUp() override
    {
        WindowFixture::SetUp();
        forgetMeterDefaults();
        if (!devicePrefix().empty())
            useDevicePrefix(devicePrefix());
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = open("Meter 1");
    }

    void TearDown() override
    {
        for (auto& w : windows)
            if (w)
                w->closeModule(&delegate);
        windows.clear();
        forgetMeterDefaults();
        WindowFixture::TearDown();
    }

    ZEVOSLMWinController* open(const std::string& name)
    {
        windows.push_back(std::make_unique<ZEVOSLMWinController>(name));
        ZEVOSLMWinController* w = windows.back().get();
        w->setContainer(nullptr);
        delegate.add(w);
        w->showWindow(nullptr);
        w->setSelectedDevice(loop);
        return w;
    }

    ZEVOSLMWinController* show(std::unique_ptr<ZEVOSLMWinController> decoded)
    {
        windows.push_back(std::move(decoded));
        ZEVOSLMWinController* w = windows.back().get();
        delegate.add(w);
        w->showWindow(nullptr);
        return w;
    }

    // The user's start, which starts the device.
    void startWithDevice(ZEVOSLMWinController* w)
    {
        tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
        w->runAnalyzerToolbarItem()->trigger();
    }

    static void type(QLineEdit* field, const std::string& text) { field->setText(QString::fromStdString(text)); }

    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVOSLMWinController* window = nullptr;
    std::vector<std::unique_ptr<ZEVOSLMWinController>> windows;
};
