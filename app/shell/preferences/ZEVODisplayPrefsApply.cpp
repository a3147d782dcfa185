/*
 * Turns the edited display values into calls on an open tool. applyToTool picks the route:
 * applyToPlotView sets the parts of a plot view that exist and then redraws, while applyToClient
 * hands the same values to a tool's setters and flags it for display. Both take the font from
 * axisFont; the plot route converts its colours with toQColor, whereas the client route passes
 * them on as stored.
 */
#include "ZEVODisplayPrefsApply.h"

#include "ZEVODisplaySettingsClient.h"
#include "ZEVOPlotStyle.h"
#include "ZEVOPlugIn.h"

#include <algorithm>

namespace ZEVODisplayPrefsApply {

QColor toQColor(const tsl::Color& color)
{
    const auto c = color.rgba();
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

tsl::Color fromQColor(const QColor& color)
{
    return tsl::Color::deviceRGB(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// A size of zero or less is not passed to Qt, which accepts only positive point sizes; the font
// then keeps its default size.
QFont axisFont(const ZEVODisplayPrefs& prefs)
{
    QFont font(QString::fromStdString(prefs.fontName));
    if (prefs.fontSize > 0)
        font.setPointSizeF(prefs.fontSize);
    return font;
}

// Position 0 gives index 3 and position 15 gives 18; position 16 wraps to 3 again, so the result
// stays inside the trace range however many traces a plot has.
std::size_t plotTraceColorIndex(std::size_t position)
{
    return ZEVODisplayPrefs::FirstTrace + position % ZEVODisplayPrefs::kTraceColorCount;
}

// Any of the line plot, its selection region and the two axes may be null, and each is then
// skipped. The redraw comes last so that it shows all the new settings at once.
void applyToPlotView(const ZEVODisplayPrefs& prefs, ZEVOPlotViewStyle& view)
{
    using P = ZEVODisplayPrefs;
    const auto color = [&prefs](std::size_t index) { return toQColor(prefs.colors[index]); };
    if (ZEVOLinePlotStyle* plot = view.linePlot()) {
        plot->setGridWidth(prefs.gridWidth);
        const std::vector<ZEVOPlotPathStyle*> cursors = plot->cursors();
        // Only two cursor colours exist, so cursors from the third on keep their own width and
        // colour.
        for (std::size_t i = 0; i < cursors.size() && i < 2; ++i) {
            cursors[i]->setPathWidth(prefs.cursorWidth);
            cursors[i]->setPathColor(color(i == 0 ? P::Cursor1 : P::Cursor2));
        }
        const std::vector<ZEVOPlotPathStyle*> traces = plot->traces();
        for (std::size_t i = 0; i < traces.size(); ++i) {
            traces[i]->setPathWidth(prefs.traceWidth);
            traces[i]->setPathColor(color(plotTraceColorIndex(i)));
        }
        plot->setTraceDecimationType(prefs.decimationType);
        plot->setTraceDecimationThreshold(prefs.decimationThreshold);
        plot->setBackgroundColor(color(P::Background));
        plot->setGridColor(color(P::Grid));
        plot->setOutlineColor(color(P::Grid));
        if (ZEVOPlotRegionStyle* region = plot->selectionRegion())
            region->setRegionColor(color(P::Selection));
    }
    // The view behind the plot takes the text background colour, not the plot's Background colour
    // set above.
    view.setBackgroundColor(color(P::TextBackground));
    const QFont font = axisFont(prefs);
    if (ZEVOPlotAxisStyle* vertical = view.verticalAxis()) {
        vertical->setFont(font);
        vertical->setTextColor(color(P::Text));
    }
    if (ZEVOPlotAxisStyle* horizontal = view.horizontalAxis()) {
        horizontal->setFont(font);
        horizontal->setTextColor(color(P::Text));
        horizontal->setTextBackgroundColor(color(P::TextBackground));
    }
    view.redraw();
}

void applyToClient(const ZEVODisplayPrefs& prefs, ZEVODisplaySettingsClient& client)
{
    using P = ZEVODisplayPrefs;
    client.setGridWidth(prefs.gridWidth);
    client.setCursorWidth(prefs.cursorWidth);
    client.setTrWidth(prefs.traceWidth);
    // The setter takes an unsigned value; without the clamp a stored -1 would arrive as
    // 4294967295.
    client.setTraceDecimationType(static_cast<std::uint32_t>(std::max(prefs.decimationType, 0)));
    client.setTraceDecimationThreshold(prefs.decimationThreshold);
    client.setBackgroundColor(prefs.colors[P::Background]);
    client.setSelectionColor(prefs.colors[P::Selection]);
    client.setTextColor(prefs.colors[P::Text]);
    client.setTextBackgroundColor(prefs.colors[P::TextBackground]);
    client.setGridColor(prefs.colors[P::Grid]);
    client.setBarColorType(prefs.barColorType);
    client.setCustomBarColor(prefs.colors[P::CustomBar]);
    client.setCursorColor(prefs.colors[P::Cursor1], 0);
    client.setCursorColor(prefs.colors[P::Cursor2], 1);
    // The client counts traces from 0, so t = 0 carries colour index 3 and t = 15 carries index
    // 18.
    for (std::uint32_t t = 0; t < P::kTraceColorCount; ++t)
        client.setPrefColor(prefs.colors[P::FirstTrace + t], t);
    client.setFont(axisFont(prefs));
    client.setNeedsDisplayFST(true);
}

// The plot view wins when a tool offers both routes. An owner whose plotView is null falls through
// to the setters, and a null tool fails both casts, so nothing happens.
void applyToTool(const ZEVODisplayPrefs& prefs, ZEVOPlugIn* tool)
{
    if (auto* owner = dynamic_cast<ZEVOPlotViewOwner*>(tool)) {
        if (ZEVOPlotViewStyle* view = owner->plotView()) {
            applyToPlotView(prefs, *view);
            return;
        }
    }
    if (auto* client = dynamic_cast<ZEVODisplaySettingsClient*>(tool))
        applyToClient(prefs, *client);
}

} // namespace ZEVODisplayPrefsApply
