#pragma once
// The signal generator tool's master level: a generator without a signal
// whose amplitude (default 1.0) is the gain of the whole output and whose
// running state follows the tool's start and stop. Its fills leave the
// buffers untouched.

#include "ZEVOGenerator.h"

class ZEVOMasterOutput : public ZEVOGenerator {
public:
    ZEVOMasterOutput();
    explicit ZEVOMasterOutput(tsl::DecodeTag tag) : ZEVOGenerator(tag) {}

    void initData() override;

    std::string archiveClassName() const override;
};
