#pragma once
// The signal generator's output under its heaviest load, for the tests and
// benchmarks of its callback: routed to two channels, every generator on
// (both tones, noise, a repeating sweep, an LV2 generator) and three effects
// in the chain (the tree's test effects and Debian's eg-amp). Header-only:
// it builds against the includer's form of the model.

#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOEffectChain.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenOutput.h"
#include "ZEVOSweptSine.h"

#include "LV2World.h"

#include <string>

namespace tsl::test {

struct SigGenFullLoad {
    // The tree's test effects and Debian's plug-ins.
    explicit SigGenFullLoad(const std::string& testEffectsFolder, double rate)
        : world(testEffectsFolder + ":/usr/lib/lv2"),
          chain(world),
          output(world)
    {
        output.setEffectChain(&chain);
        output.setSampleRate(rate);
        chain.setSampleRate(rate);
    }
    // Empty when all is in place, else what is missing.
    std::string start()
    {
        for (const auto& [slot, title] : {std::pair {0, "Test Stereo Gain"}, std::pair {1, "Test Mono Offset"},
                                          std::pair {2, "Simple Amplifier"}}) {
            if (!chain.setSlot(slot, title))
                return std::string(title) + ": " + chain.lastErrorMessage();
        }
        if (!output.auGenerator().setAUWithCompName("Sine + cosine oscillator"))
            return output.auGenerator().lastErrorMessage();
        output.setOutputChannel(0, &out1);
        output.setOutputChannel(1, &out2);
        output.periodicSignal().setRunningState(true);
        output.periodicSignal().setRunningState2(true);
        output.noiseSignal().setRunningState(true);
        output.sweptSine().setRunningState(true);
        output.sweptSine().setSweepRepeat(true);
        output.auGenerator().setRunningState(true);
        output.start();
        return {};
    }
    // One device cycle of n frames: output 1 asked first.
    void cycle(float* a, float* b, int n)
    {
        output.getData(a, &out1, n, 1);
        output.getData(b, &out2, n, 1);
    }

    tsl::LV2World world;
    ZEVOEffectChain chain;
    ZEVODeviceChannel out1 {nullptr, 1, 1, false};
    ZEVODeviceChannel out2 {nullptr, 1, 2, false};
    ZEVOSigGenOutput output;
};

} // namespace tsl::test
