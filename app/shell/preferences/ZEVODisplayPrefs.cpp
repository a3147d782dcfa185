/*
 * Ties each slot of the colour array to a user-default key and copies the whole set of display
 * values between a ZEVODisplayPrefs and user defaults. load and save walk the same index range
 * through colorKey, so a colour written under a key is read back into the same slot. The other
 * values are matched by key name in the two functions, so a new value has to be added to both.
 */
#include "ZEVODisplayPrefs.h"

namespace {

// Indexed directly by ColorIndex, so the order must follow Grid, Cursor1, Cursor2.
constexpr const char* kNamedColorKeys[] = {"GridColorKey", "CursorColorKey", "CursorColor2Key"};
constexpr const char* kLaterColorKeys[] = {"BackgroundColorKey", "TextColorKey", "TextBackgroundColorKey",
                                           "SelectionColorKey", "CustomBarColorKey"};

} // namespace

// The ranges are tested in ascending order, so neither subtraction can wrap below zero. Index 5
// gives 5 - 3 + 1 = 3, hence "TraceColor3Key"; index 19 gives the first of the later keys; 24 and
// above give an empty string.
std::string ZEVODisplayPrefs::colorKey(std::size_t index)
{
    if (index < FirstTrace)
        return kNamedColorKeys[index];
    if (index < Background)
        return "TraceColor" + std::to_string(index - FirstTrace + 1) + "Key";
    return index < kColorCount ? kLaterColorKeys[index - Background] : std::string();
}

ZEVODisplayPrefs ZEVODisplayPrefs::load(const tsl::UserDefaults& defaults)
{
    ZEVODisplayPrefs p;
    p.decimationType = static_cast<int>(defaults.integerForKey("TraceDecimationTypeKey"));
    // Kept as the float it was stored as, so that 2.5 stays 2.5.
    p.decimationThreshold = defaults.floatForKey("TraceDecimationThresholdKey");
    p.gridWidth = defaults.floatForKey("GridWidthKey");
    p.cursorWidth = defaults.floatForKey("CursorWidthKey");
    p.traceWidth = defaults.floatForKey("TraceWidthKey");
    for (std::size_t i = 0; i < kColorCount; ++i)
        p.colors[i] = tsl::colorForKey(defaults, colorKey(i)).value_or(tsl::Color::deviceRGB(0, 0, 0));
    p.barColorType = defaults.stringForKey("BarColorTypeKey");
    p.fontName = defaults.stringForKey("FontName");
    p.fontSize = defaults.floatForKey("FontSize");
    return p;
}

void ZEVODisplayPrefs::save(tsl::UserDefaults& defaults) const
{
    defaults.setFloat(decimationThreshold, "TraceDecimationThresholdKey");
    defaults.setInteger(decimationType, "TraceDecimationTypeKey");
    defaults.setFloat(gridWidth, "GridWidthKey");
    defaults.setFloat(cursorWidth, "CursorWidthKey");
    defaults.setFloat(traceWidth, "TraceWidthKey");
    for (std::size_t i = 0; i < kColorCount; ++i)
        tsl::setColor(defaults, colors[i], colorKey(i));
    defaults.setString(barColorType, "BarColorTypeKey");
    defaults.setString(fontName, "FontName");
    defaults.setFloat(fontSize, "FontSize");
}
