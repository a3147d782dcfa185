#pragma once
// A tool window for data channels that need one and tests that listen to
// nothing it is told. Header only: the test compiles it against the model
// it builds with.

#include "ZEVODataChannelClient.h"

#include <string>

namespace tsl::test {

class SilentChannelClient : public ZEVODataChannelClient {
public:
    void dataIsReadyForDisplay(ZEVODataChannel*) override {}
    void updateInstrumentChannel(ZEVODataChannel*) override {}
    void incAveragingComplete() override {}
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "FFT Analyzer"; }
    std::string moduleName() const override { return "FFT Analyzer 1"; }
};

} // namespace tsl::test
