#pragma once
// The values the Display page of the preferences window edits, as they are
// held between Apply, OK and Cancel: line widths, trace decimation, the 24
// element colours, the axis font and the bar-meter colour scheme. Read from
// and written to user defaults, whose values the application registers at
// launch.

#include "ColorDefaults.h"
#include "UserDefaults.h"

#include <array>
#include <cstddef>
#include <string>

struct ZEVODisplayPrefs {
    // Indexes into the colour list.
    enum ColorIndex : std::size_t {
        Grid = 0,
        Cursor1 = 1,
        Cursor2 = 2,
        FirstTrace = 3, // traces 1 to 16: 3 to 18
        Background = 19,
        Text = 20,
        TextBackground = 21,
        Selection = 22,
        CustomBar = 23,
    };
    static constexpr std::size_t kColorCount = 24;
    static constexpr std::size_t kTraceColorCount = 16;
    static constexpr const char* kCustomBarColorType = "Custom";

    float gridWidth = 1.0f;
    float cursorWidth = 1.0f;
    float traceWidth = 1.0f;
    int decimationType = 0;
    float decimationThreshold = 0.0f;
    std::array<tsl::Color, kColorCount> colors {};
    std::string barColorType;
    std::string fontName;
    float fontSize = 12.0f;

    // The user-default key of each colour.
    static std::string colorKey(std::size_t index);

    // What the defaults hold now; a colour key without a colour reads black.
    static ZEVODisplayPrefs load(const tsl::UserDefaults& defaults);
    // Writes every key; nothing is synchronised here.
    void save(tsl::UserDefaults& defaults) const;
};
