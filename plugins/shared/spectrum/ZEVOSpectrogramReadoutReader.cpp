/*
 * Copies the noted control choices and the shown channel's own settings, labels and cursor
 * readings into one snapshot, then turns that snapshot into text. The channel is read only after
 * the guard has established that there is a channel and a live source.
 */
#include "ZEVOSpectrogramReadoutReader.h"

#include "ZEVOFFTReadoutReader.h"
#include "ZEVOSpectrogramDataChannel.h"

namespace {

// An index outside the list, negative or past its end, gives 0: with four spans, 3 gives the last
// and 4 gives 0.
double spanAt(const std::vector<double>& spans, std::int64_t index)
{
    return index >= 0 && static_cast<std::uint64_t>(index) < spans.size() ? spans[static_cast<std::size_t>(index)]
                                                                          : 0.0;
}

} // namespace

std::optional<std::string> ZEVOSpectrogramReadout(const ZEVOSpectrogramDataChannel* shown, bool captured,
                                                  const ZEVOSpectrogramReadoutChoices& choices,
                                                  const std::array<ZEVOSpectrogramCursorPosition, 2>& cursors,
                                                  const ZEVOReadoutRows& options)
{
    if (!choices.hasLiveSource || !shown)
        return std::nullopt;
    ZEVOSpectrogramReadoutSnapshot s;
    s.sampleRate = choices.sampleRate;
    s.span = spanAt(choices.spans, choices.spanSelection);
    s.settings = ZEVOReadFFTSettings(*shown);
    s.captured = captured;
    if (captured)
        s.capturedSpan = spanAt(choices.spans, shown->frequencySpanSelection());
    s.label = shown->label();
    s.sourceLabel = choices.sourceLabel;
    s.unit = shown->channelUnitLabel();
    s.dBScale = choices.dBScale;
    s.levelType = choices.levelType;
    // A cursor that is off keeps its empty optional, which is how the snapshot marks it as not
    // shown.
    for (std::size_t k = 0; k < 2; ++k)
        if (choices.cursorOn[k])
            s.cursors[k] = ZEVOReadSpectrogramCursor(*shown, cursors[k], choices.harmonics[k], choices.logFrequency);
    return ZEVOSpectrogramReadoutText(s, options);
}
