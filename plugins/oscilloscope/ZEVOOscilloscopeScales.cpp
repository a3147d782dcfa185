/*
 * Holds the time scale table with its menu titles and two tests on channels and their triggers. A
 * scale is passed around as an index into these tables, while titleIndex leads from a stored title
 * back to that index.
 */
#include "ZEVOOscilloscopeScales.h"

#include "ZEVODataChannel.h"
#include "ZEVOInputTrigger.h"

#include <algorithm>
#include <array>

namespace oscope {

namespace {

// Runs parallel to timeScaleTitles: index 5 is 0.005 here and "5 ms/Div" there. A change to one
// list needs the same change in the other.
constexpr std::array<double, kTimeScaleCount> kSecondsPerDivision {1e-4, 2e-4, 5e-4, 0.001, 0.002, 0.005, 0.01,
                                                                   0.02, 0.05, 0.1,  0.2,   0.5,   1,     2};

} // namespace

// An index past the end takes the last step, so 20 gives 2 s.
double secondsPerDivision(std::size_t index) { return kSecondsPerDivision[std::min(index, kTimeScaleCount - 1)]; }

const std::vector<std::string>& timeScaleTitles()
{
    static const std::vector<std::string> titles {"100 µs/Div", "200 µs/Div", "500 µs/Div", "1 ms/Div",  "2 ms/Div",
                                                  "5 ms/Div",   "10 ms/Div",  "20 ms/Div",  "50 ms/Div", "100 ms/Div",
                                                  "200 ms/Div", "500 ms/Div", "1 s/Div",    "2 s/Div"};
    return titles;
}

std::optional<std::size_t> titleIndex(const std::vector<std::string>& titles, const std::string& title)
{
    const auto it = std::find(titles.begin(), titles.end(), title);
    if (it == titles.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - titles.begin());
}

bool sweepsMayDraw(const std::vector<const ZEVODataChannel*>& live)
{
    // An empty list may draw, and a null entry holds nothing back.
    return std::all_of(live.begin(), live.end(), [](const ZEVODataChannel* channel) {
        if (!channel || channel->isReadyForDisplay() || channel->freezeDisplay())
            return true;
        const ZEVOInputTrigger* trigger = channel->trigger();
        return trigger && trigger->triggerModeIdx() == ZEVOInputTrigger::Normal;
    });
}

bool keepsPreviousPicture(const ZEVODataChannel& channel)
{
    const ZEVOInputTrigger* trigger = channel.trigger();
    // Both parts of the test matter: without a trigger, or outside normal mode, the picture is not
    // kept.
    return trigger && trigger->normalModeTriggering() && !channel.triggered();
}

} // namespace oscope
