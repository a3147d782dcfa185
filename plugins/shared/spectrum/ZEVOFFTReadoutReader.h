#pragma once
// What a spectrum tool's read-out and its scripts read from an FFT channel:
// its settings, the values at a cursor's spectral line with the harmonic
// lines above it, and SNR, THD and THD+N there. Each reading takes the
// channel's own locks; the caller keeps the channel alive (the window's
// data path lock).

#include "ZEVOMeasurementReadout.h"

#include <cstdint>

class ZEVOFFTDataChannel;

ZEVOReadoutSettings ZEVOReadFFTSettings(const ZEVOFFTDataChannel& channel);

// The cursor's reading at spectral line `line` with `harmonics` harmonic
// cursors beyond the fundamental: H2, H3, … while h · line stays within the
// channel's display length.
ZEVOCursorReading ZEVOReadFFTCursor(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics);

// A trace of the read-out: label, unit, statistics (copied under the
// channel's lock) and the readings of the cursors given (nullopt = off).
ZEVOReadoutTrace ZEVOReadFFTTrace(const ZEVOFFTDataChannel& channel, bool captured,
                                  const std::array<std::optional<std::uint32_t>, 2>& cursorLines,
                                  const std::array<std::int32_t, 2>& harmonics);
