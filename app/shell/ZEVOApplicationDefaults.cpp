/*
 * Builds one dictionary of fallback values, adds the sixteen trace colours in a loop and hands it
 * over in a single call. Readers elsewhere depend on the exact key spelling and on the meaning of
 * the numbers.
 */
#include "ZEVOApplicationDefaults.h"

#include "ColorDefaults.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOHelpCommands.h"

#include <string>

namespace {

// Components run from 0 to 1, and the result is the encoded form in which colours are kept as
// defaults.
tsl::Value colour(double r, double g, double b) { return tsl::encodeColor(tsl::Color::deviceRGB(r, g, b)); }

} // namespace

void ZEVOApplicationDefaults::registerDefaults(tsl::UserDefaults& defaults)
{
    // The value 2 for the first key makes the application delegate show the start window at
    // launch.
    tsl::Dictionary d {
        {ZEVOOpenRecentProjectKey, 2},
        {ZEVORestoreProjectDeviceRateInfoKey, "YES"},
        {ZEVORestoreProjectDeviceInfoKey, "YES"},
        {ZEVOModuleStartDeviceKey, 0},
        {"AllowRealtimeSurfacePlots", 1},
        {"ShowAdvancedExcitationOptions", 0},
        {"OutOfBandExcitationAmplitude", 0.0},
        {"CheckForUpdatesAtLaunchKey", "YES"},
        {"CloseAllDrawersWithToolbarKey", "NO"},
        {"TraceDecimationThresholdKey", 3.0f},
        {"TraceDecimationTypeKey", 1},
        {"GridWidthKey", 1.6f},
        {"CursorWidthKey", 1.6f},
        {"TraceWidthKey", 1.6f},
        {"BackgroundColorKey", colour(0, 0, 0)},
        {"SelectionColorKey", colour(0, 0.9, 0.9)},
        {"GridColorKey", colour(0.3, 0.3, 0.3)},
        {"CursorColorKey", colour(0, 0, 1)},
        {"CursorColor2Key", colour(0.5, 0, 1)},
        {"TextColorKey", colour(0, 1, 1)},
        {"TextBackgroundColorKey", colour(0, 0, 0)},
        {"CustomBarColorKey", colour(0, 1, 1)},
        {"BarColorTypeKey", "Default"},
        {"FontName", "Helvetica"},
        {"FontSize", 12.0f},
        {ZEVOFeedbackAddressKey, ZEVOFeedbackAddress},
        {ZEVOSupportAddressKey, ZEVOSupportAddress},
    };
    // Traces 9 to 16 repeat 1 to 8.
    static const double traces[8][3] = {
        {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {0.5, 0.5, 0.5}, {0.5, 1, 0}, {0, 1, 0.5},
    };
    // Keys count from 1 while the index counts from 0: i = 0 gives "TraceColor1Key", and i = 8
    // wraps to the first colour for "TraceColor9Key".
    for (int i = 0; i < 16; ++i) {
        const double* c = traces[i % 8];
        d["TraceColor" + std::to_string(i + 1) + "Key"] = colour(c[0], c[1], c[2]);
    }
    defaults.registerDefaults(d);
}
