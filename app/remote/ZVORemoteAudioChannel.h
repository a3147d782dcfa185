#pragma once
// One channel of the peer's audio device as a record: its unit label and
// sensitivity, as a script element. Main thread.

#include "OVRAElement.h"

#include <string>

class ZVORemoteAudioChannel : public OVRAElement {
public:
    const std::string& unitLabel() const { return unitLabel_; }
    void setUnitLabel(const std::string& label) { unitLabel_ = label; }
    double sensitivity() const { return sensitivity_; }
    void setSensitivity(double sensitivity) { sensitivity_ = sensitivity; }

private:
    std::string unitLabel_;
    double sensitivity_ = 0.0;
};
