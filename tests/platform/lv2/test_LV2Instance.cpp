// Instances: refusals, parameters from control ports, runs of generators,
// an effect, a control output and an instrument without notes.

#include "LV2TestSupport.h"

#include "LV2Error.h"
#include "LV2Instance.h"
#include "LV2World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tsl;
using namespace lv2test;

namespace {

// Copies the samples, so they can be kept and compared after the instance has run again. The
// channel must exist, since a missing one has a null buffer, and the block must have room for that
// many frames.
std::vector<float> output(const LV2Instance& instance, int channel, int frames)
{
    const float* data = instance.audioOutput(channel);
    return std::vector<float>(data, data + frames);
}

// Any sample that is not zero counts as an impulse. The offset turns an index within a block into
// a position since the first run.
std::vector<int> impulsePositions(const std::vector<float>& samples, int offset = 0)
{
    std::vector<int> positions;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            positions.push_back(offset + int(i));
    return positions;
}

// One instantiate() call that must throw, with the kind of error expected.
struct RefusalCase {
    const char* uri;
    double rate;
    int maxBlock;
    LV2ErrorKind kind;
    const char* named; // a text the message must hold
};

TEST(LV2Instance, RefusesWhatItCannotRun)
{
    // Comparisons with NaN are false, so a test like "rate <= 0" alone would let it pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<RefusalCase> cases = {
        {"http://example.org/no-such-plugin", 48000, 512, LV2ErrorKind::UnknownPlugin,
         "http://example.org/no-such-plugin"},
        {kSampler, 48000, 512, LV2ErrorKind::MissingFeature, kWorkerFeature},
        {kSinCos, 0, 512, LV2ErrorKind::InvalidArgument, "Sine + cosine oscillator"},
        {kSinCos, -44100, 512, LV2ErrorKind::InvalidArgument, "sample rate"},
        {kSinCos, nan, 512, LV2ErrorKind::InvalidArgument, "sample rate"},
        {kSinCos, 48000, 0, LV2ErrorKind::InvalidArgument, "0 frames"},
    };
    for (const RefusalCase& c : cases) {
        // Caught by hand because both the kind and the message of the error are checked.
        try {
            debianWorld().instantiate(c.uri, c.rate, c.maxBlock);
            // Reached only if instantiate() did not throw.
            ADD_FAILURE() << c.uri << " at " << c.rate << " was accepted";
        } catch (const LV2Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.uri << " " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

TEST(LV2Instance, ParametersFromControlPorts)
{
    auto amp = debianWorld().instantiate(kAmp, 48000, 256);
    // Stops the test here if the count is wrong, since the next line takes the first element.
    ASSERT_EQ(amp->parameters().size(), 1u);
    const LV2Parameter& gain = amp->parameters()[0];
    EXPECT_EQ(gain.symbol, "gain");
    EXPECT_EQ(gain.name, "Gain");
    EXPECT_EQ(gain.unit, "dB");
    EXPECT_FLOAT_EQ(gain.minimum, -90.0f);
    EXPECT_FLOAT_EQ(gain.maximum, 24.0f);
    EXPECT_FLOAT_EQ(gain.defaultValue, 0.0f);
    EXPECT_FALSE(gain.isOutput);
    ASSERT_EQ(gain.scalePoints.size(), 4u);
    EXPECT_EQ(gain.scalePoints.front().label, "-10");
    EXPECT_FLOAT_EQ(gain.scalePoints.back().value, 5.0f);
    EXPECT_EQ(amp->audioInputCount(), 1);
    EXPECT_EQ(amp->audioOutputCount(), 1);

    // Bounds relative to the sample rate come out in Hz for this instance.
    auto sinCos = debianWorld().instantiate(kSinCos, 48000, 256);
    const LV2Parameter& freq = sinCos->parameters()[std::size_t(sinCos->parameterIndex("freq"))];
    // The plug-in states these bounds as fractions of the rate: 0.000001 and 0.5 become 0.048 Hz
    // and 24000 Hz at 48 kHz. The default of 440 is not scaled.
    EXPECT_FLOAT_EQ(freq.minimum, 0.000001f * 48000);
    EXPECT_FLOAT_EQ(freq.maximum, 0.5f * 48000);
    EXPECT_FLOAT_EQ(freq.defaultValue, 440.0f);
    EXPECT_TRUE(freq.isLogarithmic);
    EXPECT_FLOAT_EQ(sinCos->parameterValue(sinCos->parameterIndex("freq")), 440.0f);

    auto osc = debianWorld().instantiate(kAnalogueOsc, 44100, 256);
    const LV2Parameter& wave = osc->parameters()[std::size_t(osc->parameterIndex("wave"))];
    EXPECT_TRUE(wave.isInteger);
    EXPECT_FLOAT_EQ(wave.minimum, 1.0f);
    EXPECT_FLOAT_EQ(wave.maximum, 4.0f);
    // An unknown symbol gives -1, so an index has to be checked before it is used where the symbol
    // may be missing.
    EXPECT_EQ(osc->parameterIndex("no-such-port"), -1);

    auto latency = debianWorld().instantiate(kLatency, 48000, 256);
    EXPECT_TRUE(latency->parameters()[std::size_t(latency->parameterIndex("latency"))].isOutput);
}

TEST(LV2Instance, SettingParametersClampsAndRefuses)
{
    auto amp = debianWorld().instantiate(kAmp, 48000, 256);
    EXPECT_TRUE(amp->setParameterValue(0, -6.0f));
    EXPECT_FLOAT_EQ(amp->parameterValue(0), -6.0f);
    // A value out of range is still accepted, but stored as the nearest bound: 100 becomes 24, and
    // the huge negative value below becomes -90.
    EXPECT_TRUE(amp->setParameterValue(0, 100.0f));
    EXPECT_FLOAT_EQ(amp->parameterValue(0), 24.0f);
    EXPECT_TRUE(amp->setParameterValue(0, -1e9f));
    EXPECT_FLOAT_EQ(amp->parameterValue(0), -90.0f);
    // NaN has no nearest bound, so it is refused instead of clamped. The two indices after it lie
    // on either side of the single valid one, 0.
    EXPECT_FALSE(amp->setParameterValue(0, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(amp->setParameterValue(1, 0.0f));
    EXPECT_FALSE(amp->setParameterValue(-1, 0.0f));
    // The refused calls left the last accepted value in place.
    EXPECT_FLOAT_EQ(amp->parameterValue(0), -90.0f);

    auto latency = debianWorld().instantiate(kLatency, 48000, 256);
    EXPECT_FALSE(latency->setParameterValue(latency->parameterIndex("latency"), 5.0f)) << "outputs are read-only";
}

// The impulse generator's own rule, written out: a phase that grows by
// frequency / rate each sample and fires (then drops by 1) when it has
// passed 1 at the start of a sample.
struct ImpulseModel {
    // Kept between calls, so a run with another step goes on from where the last one stopped.
    double phase = 0;
    std::vector<int> run(int start, int frames, double step)
    {
        std::vector<int> positions;
        for (int n = start; n < start + frames; ++n) {
            // The comparison is strict. With a step of 1/128 the phase is exactly 1 at sample 128
            // and does not fire; at sample 129 it is 129/128, fires and drops to 1/128. From there
            // the impulses come 128 samples apart: 257, 385 and so on.
            if (phase > 1.0) {
                positions.push_back(n);
                phase -= 1.0;
            }
            phase += step;
        }
        return positions;
    }
};

TEST(LV2Instance, RendersAnImpulseTrainAndFollowsItsFrequency)
{
    // 375 Hz and 750 Hz at 48 kHz are steps of exactly 1/128 and 1/64.
    auto impulses = debianWorld().instantiate(kImpulses, 48000, 1024);
    ASSERT_TRUE(impulses->setParameterValue(impulses->parameterIndex("frequency"), 375.0f));
    impulses->activate();
    ASSERT_TRUE(impulses->run(1000));
    ImpulseModel model;
    const auto first = output(*impulses, 0, 1000);
    // Steps that are powers of two add up without rounding, so the positions can be compared
    // exactly.
    EXPECT_EQ(impulsePositions(first), model.run(0, 1000, 1.0 / 128));
    EXPECT_EQ(impulsePositions(first), (std::vector<int> {129, 257, 385, 513, 641, 769, 897}));
    EXPECT_FLOAT_EQ(first[129], 1.0f);

    // A new frequency takes effect with the next run.
    impulses->setParameterValue(impulses->parameterIndex("frequency"), 750.0f);
    ASSERT_TRUE(impulses->run(200));
    // The model carries its phase over as the plug-in must. At sample 1000 it is 104/128, or
    // 0.8125, and with steps of 1/64 it passes 1 at sample 1013, then at 1077 and 1141. A phase
    // reset by the new frequency would move all three.
    EXPECT_EQ(impulsePositions(output(*impulses, 0, 200), 1000), model.run(1000, 200, 1.0 / 64));
}

TEST(LV2Instance, RunChecksItsArguments)
{
    auto impulses = debianWorld().instantiate(kImpulses, 48000, 512);
    EXPECT_FALSE(impulses->isActive());
    // Instantiation alone is not enough: run() refuses until activate(), and again after
    // deactivate().
    EXPECT_FALSE(impulses->run(64)) << "not active";
    impulses->activate();
    EXPECT_TRUE(impulses->isActive());
    EXPECT_FALSE(impulses->run(0));
    // One frame more than the block size the instance was made for; the full 512 is accepted.
    EXPECT_FALSE(impulses->run(513));
    EXPECT_TRUE(impulses->run(512));
    impulses->deactivate();
    EXPECT_FALSE(impulses->run(64));
}

// The same plug-in run as 1000 frames at once and as 512 + 488 gives the
// same samples: state carries over a block boundary. (Not so for the
// sine-cosine oscillator, which glides to a new frequency once per block.)
TEST(LV2Instance, BlockBoundariesDoNotShowInTheOutput)
{
    for (const char* uri : {kImpulses, kAnalogueOsc}) {
        auto whole = debianWorld().instantiate(uri, 48000, 1000);
        auto sliced = debianWorld().instantiate(uri, 48000, 512);
        // Converting to std::string makes this a comparison of the text, not of two addresses.
        if (uri == std::string(kImpulses)) {
            whole->setParameterValue(0, 375.0f);
            sliced->setParameterValue(0, 375.0f);
        }
        whole->activate();
        sliced->activate();
        ASSERT_TRUE(whole->run(1000));
        // The sliced result gets its channels up front, because the blocks are appended to them
        // one after another. The expected one grows by a whole channel at a time.
        std::vector<std::vector<float>> expected, got(std::size_t(sliced->audioOutputCount()));
        for (int channel = 0; channel < whole->audioOutputCount(); ++channel)
            expected.push_back(output(*whole, channel, 1000));
        for (int frames : {512, 488}) {
            ASSERT_TRUE(sliced->run(frames));
            for (int channel = 0; channel < sliced->audioOutputCount(); ++channel) {
                // Copied before the next block is run, so the parts join up into one list of 1000
                // samples for each channel.
                const auto part = output(*sliced, channel, frames);
                got[std::size_t(channel)].insert(got[std::size_t(channel)].end(), part.begin(), part.end());
            }
        }
        // Compared exactly, with no tolerance: splitting the run may not change a single sample.
        EXPECT_EQ(got, expected) << uri;
    }
}

TEST(LV2Instance, EffectScalesItsInput)
{
    // A known input: a ramp; out = in · 10^(gain / 20).
    auto amp = debianWorld().instantiate(kAmp, 44100, 64);
    amp->setParameterValue(0, -6.0f);
    amp->activate();
    // The input is written straight into the instance's own buffer, and this has to happen before
    // run().
    float* in = amp->audioInput(0);
    // Runs from -1 at the first sample to 31/32 at the last, so both signs and zero are covered.
    for (int i = 0; i < 64; ++i)
        in[i] = float(i - 32) / 32.0f;
    ASSERT_TRUE(amp->run(64));
    // About 0.5012 for -6 dB, so the first sample, -1, comes out near -0.5012. The small tolerance
    // below allows for rounding in single precision.
    const double coefficient = std::pow(10.0, -6.0 / 20.0);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(amp->audioOutput(0)[i], coefficient * (i - 32) / 32.0, 1e-6) << i;
    // The effect has one channel each way, so index 1 gives a null pointer, not a buffer.
    EXPECT_EQ(amp->audioInput(1), nullptr);
    EXPECT_EQ(amp->audioOutput(1), nullptr);
}

TEST(LV2Instance, ControlOutputsReportAfterARun)
{
    auto latency = debianWorld().instantiate(kLatency, 48000, 128);
    const int delay = latency->parameterIndex("delay");
    const int report = latency->parameterIndex("latency");
    latency->setParameterValue(delay, 10.0f); // ms
    latency->activate();
    ASSERT_TRUE(latency->run(128));
    // 10 ms at 48 kHz are 480 samples. The value is read after run(), which is when the plug-in
    // fills in its control outputs.
    EXPECT_FLOAT_EQ(latency->parameterValue(report), 480.0f);
}

TEST(LV2Instance, InstrumentWithoutNotesIsSilent)
{
    auto jx10 = debianWorld().instantiate(kJX10, 48000, 512);
    EXPECT_EQ(jx10->audioOutputCount(), 2);
    jx10->activate();
    for (int block = 0; block < 4; ++block) {
        // Blocks alternate between the full size and a shorter one, so silence is checked for both
        // lengths. The comparison stops at 488, the number of frames that even the shorter run has
        // written.
        ASSERT_TRUE(jx10->run(block % 2 ? 488 : 512));
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 488; ++i)
                ASSERT_EQ(jx10->audioOutput(channel)[i], 0.0f) << block << " " << channel << " " << i;
    }
}

} // namespace
