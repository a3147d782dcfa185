// What is played on the loopback device comes back on its inputs through
// the simulated system, checked sample by sample against closed forms.

#include "LoopbackFixture.h"

#include "CAHALAudioStream.h"
#include "ConditionWait.h"
#include "LoopbackDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace tsl;
using namespace tsl::test;

namespace {

// Each test configures a Simulation, applies it, then plays a signal through loop() and compares
// the recording with a formula. All tests share one built-in device, so whatever a test changes on
// it must be among the settings TearDown puts back, or the next test starts from the wrong state.
class LoopbackSignalPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLoopbackOnlyProcess();
        id = AudioHardware::instance().builtInLoopbackDevice();
    }
    void TearDown() override
    {
        // Leave the shared built-in device as every test expects to find it.
        CAHALAudioDevice d(id);
        d.SetNominalSampleRate(48000);
        d.SetIOBufferSize(512);
        d.SetCurrentDataSourceByID(kAudioScopeInput, 0, LoopbackDevice::kSourceLoopback);
        // Element 0 is the master and the channels follow from 1, hence the inclusive bound:
        // stopping one earlier would leave the last channel's volume as a test set it.
        for (std::uint32_t ch = 0; ch <= kLoopbackChannels; ++ch) {
            d.SetVolumeControlScalarValue(kAudioScopeInput, ch, 1.0f);
            d.SetVolumeControlScalarValue(kAudioScopeOutput, ch, 1.0f);
        }
        for (bool input : {true, false})
            CAHALAudioStream(d.GetStreamByIndex(input, 0))
                .SetCurrentPhysicalFormat(CAStreamBasicDescription::floatFormat(0, kLoopbackChannels));
    }

    // Plays `signal` on output `out` and records `frames` of input `in`.
    std::vector<float> loop(const std::vector<float>& signal, std::size_t frames, std::uint32_t out = 0,
                            std::uint32_t in = 0)
    {
        // Channels count from 0 here but from 1 in the volume controls, so `out` 0 is governed by
        // volume element 1.
        LoopRecorder r(signal, frames, out, in);
        runRecorder(CAHALAudioDevice(id), r);
        return r.recorded();
    }

    AudioObjectID id = 0;
};

// Noise decaying by 60 dB in 1.2 s at 48 kHz, as a room answers a clap.
std::vector<float> roomResponse(std::size_t taps, std::uint32_t seed)
{
    std::vector<float> h = testSignal(taps, seed);
    // The factor is 10^(-3i / 57600). A 3000-tap response still ends at about 0.70 of its starting
    // level, so its end is an abrupt cut, while 120000 taps fall to about 6e-7.
    for (std::size_t i = 0; i < taps; ++i)
        h[i] *= float(std::pow(10.0, -3.0 * double(i) / (1.2 * 48000.0)));
    return h;
}

tsl::Array asArray(const std::vector<float>& v)
{
    tsl::Array a;
    for (float x : v)
        a.emplace_back(double(x));
    return a;
}

// How far `got` from `from` on is `gain · h` followed by silence, relative
// to the response's peak.
double distanceFromResponse(const std::vector<float>& got, std::size_t from, std::size_t length,
                            const std::vector<float>& h, double gain)
{
    // `h` needs a nonzero sample and `gain` must not be 0, since the result is divided by the
    // peak. `got` must hold at least `from + length` samples.
    double peak = 0, worst = 0;
    for (float v : h)
        peak = std::max(peak, std::abs(gain * v));
    for (std::size_t k = 0; k < length; ++k) {
        // Past the end of `h` silence is expected, so a tail left over from a longer response
        // counts as distance too.
        const double expected = k < h.size() ? gain * h[k] : 0.0;
        worst = std::max(worst, std::abs(double(got[from + k]) - expected));
    }
    return worst / peak;
}

// `rate` is in Hz; `bufferSize` and `delay` are in samples at that rate.
struct DelayCase {
    double rate;
    std::uint32_t bufferSize;
    std::int64_t delay;
};

class LoopbackDelay : public LoopbackSignalPath, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(LoopbackDelay, SignalReturnsSampleExactAfterTheDelay)
{
    const DelayCase c = GetParam();
    CAHALAudioDevice d(id);
    d.SetNominalSampleRate(c.rate);
    d.SetIOBufferSize(c.bufferSize);
    Simulation().withDelay(c.delay).apply();

    // Five buffers and 100 samples remain to compare whatever the delay: with 256 and 37, n is
    // 1673 and the signal is heard from sample 293 on, which leaves 1380.
    const std::size_t n = 6 * c.bufferSize + std::size_t(c.delay) + 100;
    const auto signal = testSignal(n);
    const auto got = loop(signal, n);
    // Output time starts one buffer ahead of input time: nothing was played
    // before sample time bufferSize.
    std::size_t mismatches = 0, firstBad = n;
    for (std::size_t t = 0; t < n; ++t) {
        // With a delay of 37 and buffers of 256, sample 293 is the first one heard and equals
        // signal[256]; the first 256 samples of the signal are never played.
        const bool played = t >= std::size_t(c.delay) + c.bufferSize;
        const float expected = played ? signal[t - std::size_t(c.delay)] : 0.0f;
        // The counter moves only on a mismatch, because && skips its right side otherwise, so
        // firstBad keeps the earliest one.
        if (got[t] != expected && mismatches++ == 0)
            firstBad = t;
    }
    EXPECT_EQ(mismatches, 0u) << "first mismatch at sample " << firstBad;
}

INSTANTIATE_TEST_SUITE_P(RatesSizesDelays, LoopbackDelay,
                         ::testing::Values(DelayCase {48000, 256, 0}, DelayCase {48000, 256, 37},
                                           DelayCase {48000, 64, 1000}, DelayCase {192000, 512, 0},
                                           DelayCase {192000, 512, 37}, DelayCase {192000, 8192, 12345}),
                         [](const ::testing::TestParamInfo<DelayCase>& info) {
                             // Test names may hold only letters, digits and underscores. The cast
                             // to int keeps out the decimal point that to_string gives a double:
                             // "48000Hz_256frames_delay37".
                             const DelayCase& c = info.param;
                             return std::to_string(int(c.rate)) + "Hz_" + std::to_string(c.bufferSize) + "frames_delay"
                                 + std::to_string(c.delay);
                         });

TEST_F(LoopbackSignalPath, EachOutputComesBackOnItsOwnInputOnly)
{
    Simulation().apply();
    const std::size_t n = 4096;
    const auto signal = testSignal(n);
    // A recorder captures one input, so the neighbouring input needs a second run with the same
    // signal.
    const auto same = loop(signal, n, 5, 5);
    const auto other = loop(signal, n, 5, 4);
    // The first buffer of 512 samples is skipped, as nothing has been played yet.
    for (std::size_t t = 512; t < n; ++t) {
        ASSERT_EQ(same[t], signal[t]) << t;
        ASSERT_EQ(other[t], 0.0f) << t;
    }
}

TEST_F(LoopbackSignalPath, GainAndImpulseResponseShapeAnImpulse)
{
    // A unit impulse played at time t0 comes back as gain · h, starting at t0 + delay.
    const tsl::Array h = {0.5, -0.25, 0.125, 0.0, 1.0};
    Simulation().withDelay(10).withGain(2.0).withImpulseResponse(h).apply();
    const std::size_t t0 = 1000, n = 2048;
    std::vector<float> impulse(n, 0.0f);
    impulse[t0] = 1.0f;
    const auto got = loop(impulse, n);
    for (std::size_t t = 0; t < n; ++t) {
        // Signed arithmetic keeps samples before the arrival negative instead of wrapping to huge
        // indexes. Sample 1012 gives k = 2 and expects 2.0 · 0.125 = 0.25.
        const std::ptrdiff_t k = std::ptrdiff_t(t) - std::ptrdiff_t(t0 + 10);
        const double expected = (k >= 0 && k < std::ptrdiff_t(h.size())) ? 2.0 * h[std::size_t(k)].toDouble() : 0.0;
        ASSERT_NEAR(got[t], expected, 1e-7) << "sample " << t;
    }
}

TEST_F(LoopbackSignalPath, ARoomLongResponseComesBackWhole)
{
    // 2.5 s at 48 kHz reaches every partition of the convolution.
    const auto h = roomResponse(120000, 7);
    Simulation().withDelay(37).withGain(0.5).withImpulseResponse(asArray(h)).apply();
    // The last 3000 samples lie beyond the response and must be silent.
    const std::size_t t0 = 1000, n = t0 + 37 + h.size() + 3000;
    std::vector<float> impulse(n, 0.0f);
    impulse[t0] = 1.0f;
    // Every channel convolves: a sanitizer's build takes its time.
    LoopRecorder r(impulse, n);
    CAHALAudioDevice d(id);
    const auto proc = d.CreateIOProcID(&LoopRecorder::proc, &r);
    d.StartIOProc(proc);
    const bool done = r.waitUntilDone(std::chrono::seconds(300));
    // The callback uses `r`, which lives on this stack, so it is stopped and destroyed before
    // ASSERT_TRUE can leave the test early.
    d.StopIOProc(proc);
    d.DestroyIOProcID(proc);
    ASSERT_TRUE(done);
    const auto& got = r.recorded();
    for (std::size_t t = 0; t < t0 + 37; ++t)
        ASSERT_EQ(got[t], 0.0f) << t;
    EXPECT_LT(distanceFromResponse(got, t0 + 37, n - t0 - 37, h, 0.5), 1e-5);
}

TEST_F(LoopbackSignalPath, AResponseChangedWhileRunningIsHeardFromThenOn)
{
    const auto before = roomResponse(3000, 1), after = roomResponse(1800, 2);
    Simulation().withImpulseResponse(asArray(before)).paced().apply();
    EXPECT_FALSE(AudioHardware::instance().setLoopbackImpulseResponse(id, after)) << "nothing runs yet";

    // An impulse every 4096 samples, after the first cycle that plays
    // nothing; each comes back as the response it met.
    const std::size_t spacing = 4096, count = 24, n = spacing * count, start = 1024;
    std::vector<float> impulses(n, 0.0f);
    for (std::size_t k = 0; k < count; ++k)
        impulses[start + k * spacing] = 1.0f;
    LoopRecorder r(impulses, n);
    CAHALAudioDevice d(id);
    const auto proc = d.CreateIOProcID(&LoopRecorder::proc, &r);
    d.StartIOProc(proc);
    // Half the recording is 49152 samples or 96 cycles of 512, so impulses remain on both sides of
    // the change.
    const bool halfway = testsupport::waitFor([&] { return r.cycles() * 512 >= n / 2; });
    const bool handed = AudioHardware::instance().setLoopbackImpulseResponse(id, after);
    const bool done = r.waitUntilDone(std::chrono::seconds(120));
    // All three results are asserted only after the callback is gone: an early return would
    // destroy `r` while it is still in use.
    d.StopIOProc(proc);
    d.DestroyIOProcID(proc);
    ASSERT_TRUE(halfway && handed && done);

    // The old response, at most one impulse cut short by the change, then the new one.
    const auto& got = r.recorded();
    std::size_t old = 0, cut = 0, fresh = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // 3072 samples cover the longer response of 3000 and end before the next impulse. For the
        // last impulse they end exactly at the end of the recording.
        const std::size_t from = start + k * spacing, length = spacing - start;
        if (distanceFromResponse(got, from, length, before, 1.0) < 1e-5) {
            EXPECT_EQ(cut + fresh, 0u) << "impulse " << k << " met the old response after the new one";
            ++old;
        } else if (distanceFromResponse(got, from, length, after, 1.0) < 1e-5) {
            ++fresh;
        } else {
            // A mixed response is accepted only before the first new one. As both responses are
            // shorter than the spacing, the change can fall into one impulse's response at most.
            EXPECT_EQ(fresh, 0u) << "impulse " << k << " is neither response";
            ++cut;
        }
    }
    // At least one of each kind proves that the change took effect during the recording, not
    // before or after it.
    EXPECT_GE(old, 1u);
    EXPECT_LE(cut, 1u);
    EXPECT_GE(fresh, 1u);
}

TEST_F(LoopbackSignalPath, GainScalesASineExactly)
{
    // A quarter is a power of two, so the scaling itself adds no rounding error in float.
    Simulation().withGain(0.25).apply();
    const std::size_t n = 4800;
    std::vector<float> sine(n);
    for (std::size_t t = 0; t < n; ++t)
        sine[t] = float(0.8 * std::sin(2 * std::numbers::pi * 1000.0 * double(t) / 48000.0));
    const auto got = loop(sine, n);
    for (std::size_t t = 512; t < n; ++t)
        ASSERT_FLOAT_EQ(got[t], 0.25f * sine[t]) << t;
}

TEST_F(LoopbackSignalPath, NoiseHasTheConfiguredLevelAndIsAddedToTheSignal)
{
    Simulation().withNoise(0.01).apply();
    const std::size_t n = 48000;
    // Playing silence leaves only the noise in the recording, so its RMS is the configured level.
    const auto got = loop(std::vector<float>(n, 0.0f), n);
    double sum = 0, sumSq = 0;
    for (float v : got) {
        sum += v;
        sumSq += double(v) * v;
    }
    EXPECT_NEAR(std::sqrt(sumSq / n), 0.01, 0.0005);
    // For independent samples the mean of 48000 strays by about 0.01 / √48000 ≈ 0.00005, so the
    // tolerance is some ten times that.
    EXPECT_NEAR(sum / n, 0.0, 0.0005);

    // The signal still arrives under the noise.
    const auto signal = testSignal(n);
    const auto noisy = loop(signal, n);
    double err = 0;
    // Subtracting the played signal must leave noise of the same level. The first buffer is left
    // out because the signal is not in it yet.
    for (std::size_t t = 512; t < n; ++t)
        err += std::pow(double(noisy[t]) - signal[t], 2);
    EXPECT_NEAR(std::sqrt(err / double(n - 512)), 0.01, 0.0005);
}

TEST_F(LoopbackSignalPath, VolumesAndMutedSourceActOnTheLoop)
{
    Simulation().apply();
    CAHALAudioDevice d(id);
    const std::size_t n = 4096;
    const auto signal = testSignal(n);

    d.SetVolumeControlDecibelValue(kAudioScopeOutput, 1, -6.0206f); // half
    // The two volumes multiply: half on the output and half on the input master give the 0.25
    // expected below.
    d.SetVolumeControlScalarValue(kAudioScopeInput, 0, 0.5f); // input master
    EXPECT_NEAR(d.GetVolumeControlScalarValue(kAudioScopeOutput, 1), 0.5f, 1e-5);
    auto got = loop(signal, n);
    for (std::size_t t = 512; t < n; ++t)
        ASSERT_NEAR(got[t], 0.25f * signal[t], 1e-6) << t;

    // Both volumes stay at half, but the muted source must give exact zeros from the first sample.
    d.SetCurrentDataSourceByID(kAudioScopeInput, 0, LoopbackDevice::kSourceMuted);
    got = loop(signal, n);
    for (std::size_t t = 0; t < n; ++t)
        ASSERT_EQ(got[t], 0.0f) << t;
}

TEST_F(LoopbackSignalPath, SixteenBitFormatRoundsTheLoop)
{
    Simulation().apply();
    CAHALAudioDevice d(id);
    // `false` selects the output stream, so rounding happens on the playing side while the input
    // stays in float.
    CAHALAudioStream(d.GetStreamByIndex(false, 0))
        .SetCurrentPhysicalFormat(CAStreamBasicDescription::integerFormat(0, kLoopbackChannels, 16));
    const std::size_t n = 4096;
    const auto signal = testSignal(n);
    const auto got = loop(signal, n);
    for (std::size_t t = 512; t < n; ++t) {
        // A 16-bit step is 1/32768. Multiplying by this power of two is exact, so every recorded
        // sample must become a whole number.
        const double steps = double(got[t]) * 32768.0;
        ASSERT_EQ(steps, std::nearbyint(steps)) << t;
        // Rounding to the nearest step is off by half a step at most; 1e-9 allows for the
        // arithmetic.
        ASSERT_NEAR(got[t], signal[t], 0.5 / 32768.0 + 1e-9) << t;
    }
}

} // namespace
