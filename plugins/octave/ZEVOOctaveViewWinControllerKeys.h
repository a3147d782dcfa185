#pragma once
// The octave-band analyzer's own archive keys, after those of every level
// window (ZEVOLevelWindowFields.h).

namespace octavekeys {

inline constexpr const char* kShowExtendedLF = "ZEVOShowExtendedLFKey";
inline constexpr const char* kDrawMaxValues = "ZEVODrawMaxValuesKey";
inline constexpr const char* kDrawPeakValues = "ZEVODrawPeakValuesKey";
inline constexpr const char* kCursorEnable[2] = {"ZEVOCursor1EnableKey", "ZEVOCursor2EnableKey"};
inline constexpr const char* kShowCursorHorzBar[2] = {"ZEVOShowCursor1HorzBarKey", "ZEVOShowCursor2HorzBarKey"};
inline constexpr const char* kCursorPeakTrackSelection[2] = {"ZEVOCursor1PeakTrackSelectionKey",
                                                             "ZEVOCursor2PeakTrackSelectionKey"};

// Archives up to this build (and those naming none) index the older
// eight-entry scale table.
inline constexpr int kLastBuildWithOlderScaleTable = 972;

} // namespace octavekeys
