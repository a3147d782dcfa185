#pragma once
// The read-out options window's choices as the read-out text takes them.
// The caller holds the lock the options change under (the window's
// info-view lock).

#include "InfoOptionsWindowController.h"
#include "ZEVOMeasurementReadout.h"

inline ZEVOReadoutRows ZEVOReadoutRowsFrom(const InfoOptionsWindowController& options)
{
    ZEVOReadoutRows rows;
    for (std::size_t r = 0; r < ZEVOReadoutRows::kRows; ++r) {
        rows.shown[r] = options.showMeasurementAtIndex(r);
        rows.dB[r] = options.showdBValueAtIndex(r);
        rows.prefix[r] = options.measurementPrefixAtIndex(r);
        rows.suffix[r] = options.measurementSuffixAtIndex(r);
    }
    return rows;
}
