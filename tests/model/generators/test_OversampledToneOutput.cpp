// The oversampled non-sine tones give the samples they gave when each
// waveform sample was computed on its own and the decimation was a direct-
// form filter: the fixture holds that output for set-ups that cross passes,
// blocks longer than a pass, a fade-out and 64-frame blocks at 192 kHz. A
// waveform sample flipped at an edge would show far above the tolerance.

#include "ZEVOPeriodicSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Plays each tone set-up through an oversampling ZEVOPeriodicSignal and compares a thinned
// selection of the output with stored samples. A set-up gives the rate, the settings, the block
// lengths to cycle through and an optional change made half-way. play() renders it and keeps some
// of the frames; the test matches them with the reference of the same index, so both lists must
// keep the same order.
struct ToneSetup {
    const char* name;
    double rate;
    std::function<void(ZEVOPeriodicSignal&)> configure;
    std::vector<int> blocks;
    int frames;
    std::function<void(ZEVOPeriodicSignal&)> halfway;
};

const std::vector<ToneSetup>& setups()
{
    static const std::vector<ToneSetup> all = {
        {"rectangle A and triangle B at 48 kHz",
         48000,
         [](ZEVOPeriodicSignal& g) {
             g.setSignalType(ZEVOPeriodicSignal::Rectangle);
             g.setFundamentalFrequency(1000, 0);
             g.setRectangularDutyCycle(0.3);
             g.setSignalAmplitude(0.5);
             g.setSignalType2(ZEVOPeriodicSignal::Triangle);
             g.setFundamentalFrequency(2500, 1);
             g.setSignalAmplitude2(0.25);
             g.setPanValue2(0.4);
             g.setRunningState(true);
             g.setRunningState2(true);
         },
         {100, 1500, 37},
         3000,
         nullptr},
        {"sawtooth A alone at 44.1 kHz, stopped half-way",
         44100,
         [](ZEVOPeriodicSignal& g) {
             g.setSignalType(ZEVOPeriodicSignal::Sawtooth);
             g.setFundamentalFrequency(187.3, 0);
             g.setSignalAmplitude(0.7);
             g.setRunningState(true);
         },
         {512},
         3000,
         [](ZEVOPeriodicSignal& g) { g.setRunningState(false); }},
        {"rectangle A and sine B at 192 kHz in 64-frame blocks",
         192000,
         [](ZEVOPeriodicSignal& g) {
             g.setSignalType(ZEVOPeriodicSignal::Rectangle);
             g.setFundamentalFrequency(5000, 0);
             g.setSignalAmplitude(0.5);
             g.setFundamentalFrequency(440, 1);
             g.setSignalAmplitude2(0.3);
             g.setRunningState(true);
             g.setRunningState2(true);
         },
         {64},
         3000,
         nullptr},
    };
    return all;
}

// One frame in 13 is kept: for 3000 frames that is 231 frames, or 462 floats. 13 shares no factor
// with the block lengths, so the kept frames fall at changing places within the blocks. Changing
// it invalidates the fixture.
constexpr int kEvery = 13;

std::vector<float> play(const ToneSetup& s)
{
    ZEVOPeriodicSignal g;
    g.setPanType(0);
    g.setSamplePeriod(1.0 / s.rate);
    g.resetGenerator();
    g.setOversample(true);
    s.configure(g);
    std::vector<float> out(2 * std::size_t(s.frames), 0.0f);
    int done = 0;
    bool switched = false;
    for (std::size_t b = 0; done < s.frames; ++b) {
        // The change can happen only between blocks. With blocks of 512 the first boundary at or
        // after frame 1500 is 1536.
        if (s.halfway && !switched && done >= s.frames / 2) {
            s.halfway(g);
            switched = true;
        }
        // The lengths repeat and the last block is cut to fit: 100, 1500, 37, 100, and then 1263
        // instead of 1500 to end at 3000.
        const int n = std::min(s.blocks[b % s.blocks.size()], s.frames - done);
        g.fillBufferChannel1(out.data() + 2 * done, out.data() + 2 * done + 1, n, 2);
        done += n;
    }
    std::vector<float> kept;
    for (int k = 0; k < s.frames; k += kEvery) {
        kept.push_back(out[2 * std::size_t(k)]);
        kept.push_back(out[2 * std::size_t(k) + 1]);
    }
    return kept;
}

const std::vector<std::vector<float>> kReference =
#include "OversampledToneReference.inc"
    ;

TEST(OversampledToneOutput, EqualsTheDirectFormDecimationWithinAMillionth)
{
    ASSERT_EQ(kReference.size(), setups().size());
    for (std::size_t i = 0; i < setups().size(); ++i) {
        const ToneSetup& s = setups()[i];
        const std::vector<float> got = play(s);
        ASSERT_EQ(got.size(), kReference[i].size()) << s.name;
        double largest = 0.0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            // Two floats are kept per frame, so the integer division comes first: k = 7 is the
            // right channel of kept frame 3, which is output frame 39.
            ASSERT_NEAR(got[k], kReference[i][k], 1e-6) << s.name << ", frame " << k / 2 * kEvery;
            largest = std::max(largest, std::fabs(double(got[k])));
        }
        // Without this a silent generator would pass against a silent reference.
        EXPECT_GT(largest, 0.1) << s.name << ": the set-up plays";
    }
}

} // namespace
