/*
 * Copies values out of an FFT channel into plain read-out structures. A trace is built from the
 * channel's labels and statistics plus one cursor reading for each cursor that has a line. Each
 * value is fetched by its own call, so a reading is not one snapshot if the channel changes in
 * between.
 */
#include "ZEVOFFTReadoutReader.h"

#include "ZEVOFFTDataChannel.h"

ZEVOReadoutSettings ZEVOReadFFTSettings(const ZEVOFFTDataChannel& channel)
{
    ZEVOReadoutSettings s;
    s.frequencyResolution = channel.frequencyResolution();
    s.fftLength = channel.dataBufferLength();
    s.blockLength = channel.FFTBlockLength();
    s.updateTime = channel.displayUpdateTime();
    s.averagingTime = channel.FFTAveragingTime();
    s.averagesCompleted = channel.currentAverageCount();
    return s;
}

ZEVOCursorReading ZEVOReadFFTCursor(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics)
{
    ZEVOCursorReading r;
    r.line = line;
    r.harmonicCount = harmonics;
    const auto at = static_cast<std::int32_t>(line);
    r.x = channel.xDataValueAtIndex(at);
    r.y = channel.yDataValueAtIndex(at);
    const auto display = static_cast<std::uint64_t>(static_cast<std::uint32_t>(channel.displayBufferLength()));
    for (std::int32_t h = 2; h <= harmonics + 1; ++h) {
        // The product is formed in 64 bits, so a high line cannot wrap round to a low one and pass
        // the length test.
        const std::uint64_t harmonicLine = std::uint64_t(h) * line;
        if (harmonicLine > display)
            break;
        const auto index = static_cast<std::int32_t>(harmonicLine);
        r.harmonics.push_back({h, channel.xDataValueAtIndex(index), channel.yDataValueAtIndex(index)});
    }
    r.snrdB = channel.SNR(line, harmonics);
    r.thdPercent = channel.THD(line, harmonics);
    r.thdnPercent = channel.THDN(line);
    return r;
}

ZEVOReadoutTrace ZEVOReadFFTTrace(const ZEVOFFTDataChannel& channel, bool captured,
                                  const std::array<std::optional<std::uint32_t>, 2>& cursorLines,
                                  const std::array<std::int32_t, 2>& harmonics)
{
    ZEVOReadoutTrace trace;
    trace.label = channel.label();
    trace.unit = channel.channelUnitLabel();
    trace.captured = captured;
    // A live trace leaves rate, span and settings at the structure's defaults.
    if (captured) {
        trace.sampleRate = channel.channelSampleRate();
        trace.spanSelection = channel.frequencySpanSelection();
        trace.settings = ZEVOReadFFTSettings(channel);
    }
    trace.statistics = channel.statistics();
    for (std::size_t k = 0; k < 2; ++k)
        if (cursorLines[k])
            trace.cursors[k] = ZEVOReadFFTCursor(channel, *cursorLines[k], harmonics[k]);
    return trace;
}
