// The unit every channel kind shows and exports: a device channel left on
// "Default" takes its device's own unit ("FS" or "V"); any other unit stands.

#include "ZEVOChannelExportFrame.h"
#include "ZEVODataChannelTestSupport.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOSLMDataChannel.h"

#include <gtest/gtest.h>

namespace {

// Each case gives the device's unit, the unit chosen on the device channel and the text expected
// from it. The test sets up one source channel, hands it to four kinds of data channel and expects
// the same text from each, then looks at the export text.
struct UnitCase {
    const char* deviceUnit;
    const char* channelUnit;
    const char* shown;
};

class ChannelUnitText : public ::testing::TestWithParam<UnitCase> {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

TEST_P(ChannelUnitText, EveryChannelKindShowsTheDevicesUnitForDefault)
{
    const UnitCase c = GetParam();
    // The device is declared before the source, and the source before the channels that point to
    // it. Locals are destroyed in reverse order, so no pointer outlives its target.
    chantest::FixedDevice device;
    device.unitLabel = c.deviceUnit;
    ZEVODeviceChannel source(&device, device.deviceID(), 1, true);
    source.setChannelUnitLabel(c.channelUnit);
    EXPECT_EQ(source.shownUnitLabel(), c.shown);

    ZEVODataChannel time;
    time.setSourceChannel(&source);
    time.synchronizeWithSourceChannel();
    ZEVOFFTDataChannel fft;
    fft.setSourceChannel(&source);
    fft.synchronizeWithSourceChannel();
    ZEVOSLMDataChannel level;
    level.setSourceChannel(&source);
    level.synchronizeWithSourceChannel();
    ZEVODualFFTDataChannel dual;
    dual.setSourceChannel(&source);
    dual.synchronizeWithSourceChannel();
    // No synchronize call follows, so the reference unit has to be right from setting the
    // reference channel alone.
    dual.setReferenceChannel(&source);
    for (const std::string& unit : {time.channelUnitLabel(), fft.channelUnitLabel(), level.channelUnitLabel(),
                                    dual.channelUnitLabel(), dual.refChannelUnitLabel()})
        EXPECT_EQ(unit, c.shown);
    const std::string exported =
        ZEVOChannelExportFrame::sensitivityText(1.0, fft.deviceUnitLabel(), fft.channelUnitLabel());
    // Only the absence of the placeholder is checked, so the export's wording may change freely.
    EXPECT_EQ(exported.find("Default"), std::string::npos) << exported;
}

// The last case covers a device that reports no unit: "Default" then falls back to "FS", not to an
// empty label.
INSTANTIATE_TEST_SUITE_P(DevicesAndUnits, ChannelUnitText,
                         ::testing::Values(UnitCase {"FS", "Default", "FS"}, UnitCase {"V", "Default", "V"},
                                           UnitCase {"V", "Pa", "Pa"}, UnitCase {"FS", "FS", "FS"},
                                           UnitCase {"", "Default", "FS"}));

} // namespace
