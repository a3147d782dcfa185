#pragma once
// The spectrogram's two cursors as plain functions of its channel: where
// peak tracking puts a cursor, and what a cursor reads there. The caller
// keeps the channel alive (the window's channel-update lock); each query
// takes the channel's own lock.
//
// A cursor stands on a column of the 3-D view (a time offset, 0 = the
// oldest shown) and a row. Row j shows spectral line j on either frequency
// scale; a logarithmic axis has no place for line 0 and draws row 0 with
// row 1. The channel's value queries number a logarithmic axis's rows from
// line 1, so the reading asks them for row j − 1.

#include "ZEVOSpectrogramReadout.h"

#include <cstdint>

class ZEVOSpectrogramDataChannel;

struct ZEVOSpectrogramCursorPosition {
    std::int32_t column = 0;
    std::int32_t row = 0;
    bool operator==(const ZEVOSpectrogramCursorPosition&) const = default;
};

// The peak-track pop-up's choices.
enum ZEVOSpectrogramPeakTrack : int {
    ZEVOPeakTrackOff = 0,
    // The row of the largest value in the cursor's column.
    ZEVOPeakTrackFrequency = 1,
    // The column in which the cursor's row is largest.
    ZEVOPeakTrackTime = 2,
    // The largest value of the whole history.
    ZEVOPeakTrackOverall = 3,
};

// Where the cursor at `at` goes under the peak-track choice; any other
// choice leaves it. The view clamps the answer to its grid.
ZEVOSpectrogramCursorPosition ZEVOSpectrogramTrackPeak(const ZEVOSpectrogramDataChannel& channel,
                                                       ZEVOSpectrogramCursorPosition at, int peakTrack);

// Time, frequency and level at the cursor, with harmonics H2 up to H(n + 1)
// of its line, ending before the first whose line passes half the channel's
// displayed lines. logFrequency: the frequency-scale pop-up's choice.
ZEVOSpectrogramCursorReading ZEVOReadSpectrogramCursor(const ZEVOSpectrogramDataChannel& channel,
                                                       ZEVOSpectrogramCursorPosition at, std::int32_t harmonics,
                                                       bool logFrequency);
