#include "ZEVOTracePrintVertices.h"

#include <algorithm>
#include <cstddef>

void ZEVOAppendPrintTraceVertices(const ZEVOTraceVertexInput& in, std::vector<float>& out)
{
    const std::size_t start = out.size();
    ZEVOTraceVertexInput whole = in;
    whole.cullToVisible = false;
    ZEVOAppendTraceVertices(whole, out);
    if (out.size() == start)
        return;
    const bool sampled = !in.envelope || in.decimation <= 1;
    // On screen the linear envelope without X data begins (0, y0), (0, y0),
    // then the first group's maximum and minimum at X = 0; the page goes
    // from (0, y0) straight to the first group at its own X.
    if (!sampled && !in.logScaleX && !in.xData && out.size() - start >= 10)
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(start + 2),
                  out.begin() + static_cast<std::ptrdiff_t>(start + 8));
    const std::size_t firstRaised = in.logScaleX && sampled ? out.size() - 2 : start + 2;
    for (std::size_t i = std::max(firstRaised, start + 2) + 1; i < out.size(); i += 2)
        out[i] = std::max(out[i], kPrintedTraceFloor);
}
