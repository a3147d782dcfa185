#pragma once
// The impulse response the room analyzer examines: its samples, the rate at
// which they were taken and the unit of their values ("FS" for a file, a
// channel's unit, or "a/b" for a transfer function). The sample count is
// the store's; there is no second length to keep in step.

#include "ZEVODataStore.h"

#include <string>

class ZEVORoomImpulseResponse {
public:
    ZEVODataStore& responseData() { return responseData_; }
    const ZEVODataStore& responseData() const { return responseData_; }

    double nominalSampleRate() const { return nominalSampleRate_; }
    void setNominalSampleRate(double rate) { nominalSampleRate_ = rate; }
    const std::string& unitLabel() const { return unitLabel_; }
    void setUnitLabel(const std::string& label) { unitLabel_ = label; }

private:
    ZEVODataStore responseData_;
    double nominalSampleRate_ = 0.0;
    std::string unitLabel_;
};
