#pragma once
// Optional, for a tool window: it takes the application's display
// preferences (line widths, trace decimation, element colours, the axis
// font, the bar-meter colour scheme). The preferences window's Apply calls
// these on every open tool that answers it, in the order they are listed,
// and ends with setNeedsDisplayFST(true). Main thread.

#include "ColorDefaults.h"

#include <QFont>

#include <cstdint>
#include <string>

class ZEVODisplaySettingsClient {
public:
    virtual ~ZEVODisplaySettingsClient() = default;

    virtual void setGridWidth(float width) = 0;
    virtual void setCursorWidth(float width) = 0;
    virtual void setTrWidth(float width) = 0;
    virtual void setTraceDecimationType(std::uint32_t type) = 0;
    virtual void setTraceDecimationThreshold(float threshold) = 0;
    virtual void setBackgroundColor(const tsl::Color& color) = 0;
    virtual void setSelectionColor(const tsl::Color& color) = 0;
    virtual void setTextColor(const tsl::Color& color) = 0;
    virtual void setTextBackgroundColor(const tsl::Color& color) = 0;
    virtual void setGridColor(const tsl::Color& color) = 0;
    // The label of the bar-meter colour scheme ("Custom" for the custom
    // colour); nothing to do for a tool without bar meters.
    virtual void setBarColorType(const std::string& type) = 0;
    virtual void setCustomBarColor(const tsl::Color& color) = 0;
    // The plot view's cursor colours (cursor 0 and 1) and the colours of
    // its first sixteen traces; a view without them ignores these.
    virtual void setCursorColor(const tsl::Color& color, std::uint32_t cursor) = 0;
    virtual void setPrefColor(const tsl::Color& color, std::uint32_t trace) = 0;
    // The axis views' font; in a window it hides QWidget::setFont, which
    // the window's own font stays reachable through as QWidget::setFont.
    virtual void setFont(const QFont& font) = 0;
    virtual void setNeedsDisplayFST(bool needsDisplay) = 0;
};
