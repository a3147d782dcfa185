/*
 * Gives each test an open analyzer window with the loopback device selected at 48 kHz. SetUp
 * clears the defaults, plugs the device and opens the window; the helpers then work the window's
 * controls as a user would. Every window, opened or decoded, is owned by one list, which TearDown
 * closes and empties before the base fixture is taken down.
 */
#pragma once
// An octave-band analyzer on the loopback device "Loop" (two inputs, two
// outputs; output 1 comes back on input 1), closed after each test, with
// the tool's user defaults forgotten before and after.

#include "WindowFixture.h"
#include "ZEVOOctaveDataChannel.h"
#include "ZEVOOctaveRTAPrefsPane.h"
#include "ZEVOOctaveViewWinController.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>

#include <memory>
#include <string>
#include <vector>

class OctaveWindowFixture : public tsl::test::WindowFixture {
protected:
    // A setting whose key is not listed here is not cleared by this fixture and may carry over
    // into the next test.
    static constexpr const char* kKeys[] = {
        ZEVOOctaveRTAPrefsPane::kFilterBandwidthKey,  ZEVOOctaveRTAPrefsPane::kFrequencyWeightingKey,
        ZEVOOctaveRTAPrefsPane::kLevelTypeKey,        ZEVOOctaveRTAPrefsPane::kLpLevelKey,
        ZEVOOctaveRTAPrefsPane::kTimeWeightingKey,    ZEVOOctaveRTAPrefsPane::kVerticalScaleKey,
        ZEVOOctaveRTAPrefsPane::kMaxVertPlotKey,      ZEVOOctaveRTAPrefsPane::kAutoscaleKey,
        ZEVOOctaveRTAPrefsPane::kDrawGridKey,         ZEVOOctaveRTAPrefsPane::kShowExtLFKey,
        ZEVOOctaveRTAPrefsPane::kDrawMaxValuesKey,    ZEVOOctaveRTAPrefsPane::kDrawPeakValuesKey,
        ZEVOOctaveRTAPrefsPane::kCursor1StateKey,     ZEVOOctaveRTAPrefsPane::kCursor1BarKey,
        ZEVOOctaveRTAPrefsPane::kCursor1PeakTrackKey, ZEVOOctaveRTAPrefsPane::kCursor2StateKey,
        ZEVOOctaveRTAPrefsPane::kCursor2BarKey,       ZEVOOctaveRTAPrefsPane::kCursor2PeakTrackKey};

    // Handles both layers: the stored value is removed, and an empty value is registered for each
    // key in place of a registered default.
    static void forgetAnalyzerDefaults()
    {
        tsl::Dictionary none;
        for (const char* key : kKeys) {
            none[key] = tsl::Value();
            tsl::UserDefaults::standard().removeObjectForKey(key);
        }
        tsl::UserDefaults::standard().registerDefaults(none);
    }

    // Devices named as in an archive kept from an earlier run; empty: this
    // test's own names.
    virtual std::string devicePrefix() const { return {}; }

    // The order matters: defaults are cleared before a window can read them, and the prefix is set
    // before the device is plugged. If plugging fails, the assertion ends SetUp with window still
    // null, and TearDown still runs.
    void SetUp() override
    {
        WindowFixture::SetUp();
        forgetAnalyzerDefaults();
        if (!devicePrefix().empty())
            useDevicePrefix(devicePrefix());
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        loop->setNominalSampleRate(48000.0);
        deliverNotices();
        window = open("Octave 1");
    }

    // Each window is closed while the delegate and device still exist. Defaults are cleared after
    // the windows are gone, so anything stored while closing is removed too. Empty entries are
    // skipped.
    void TearDown() override
    {
        for (auto& w : windows)
            if (w)
                w->closeModule(&delegate);
        windows.clear();
        forgetAnalyzerDefaults();
        WindowFixture::TearDown();
    }

    // The returned pointer is borrowed. It stays valid when more windows are opened, because
    // growing the list moves the owning pointers and not the controllers.
    ZEVOOctaveViewWinController* open(const std::string& name)
    {
        windows.push_back(std::make_unique<ZEVOOctaveViewWinController>(name));
        ZEVOOctaveViewWinController* w = windows.back().get();
        w->setContainer(nullptr);
        delegate.add(w);
        w->showWindow(nullptr);
        w->setSelectedDevice(loop);
        return w;
    }

    // Takes ownership of a decoded window and, unlike open, selects no device, leaving the window
    // with what it was decoded with.
    ZEVOOctaveViewWinController* show(std::unique_ptr<ZEVOOctaveViewWinController> decoded)
    {
        windows.push_back(std::move(decoded));
        ZEVOOctaveViewWinController* w = windows.back().get();
        delegate.add(w);
        w->showWindow(nullptr);
        return w;
    }

    // The preference is written first because trigger runs directly connected handlers before it
    // returns.
    void startWithDevice(ZEVOOctaveViewWinController* w)
    {
        tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
        w->runAnalyzerToolbarItem()->trigger();
    }

    // setChecked does not emit clicked, so the action method is called by hand. The tag must be an
    // id in the button group, as button returns null for others.
    void chooseBandwidth(ZEVOOctaveViewWinController* w, int tag)
    {
        w->bandwidthRadioButtons()->button(tag)->setChecked(true);
        w->bandwidthRadioButtonsAction();
    }

    void showExtended(ZEVOOctaveViewWinController* w, bool on)
    {
        w->showExtendedLFButton()->setChecked(on);
        w->showExtendedLFButtonAction();
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    // Points into windows, so it must not be used once that list is cleared.
    ZEVOOctaveViewWinController* window = nullptr;
    std::vector<std::unique_ptr<ZEVOOctaveViewWinController>> windows;
};
