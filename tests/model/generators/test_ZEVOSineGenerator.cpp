// The calibration tone: its closed form, the gliding frequency change, the
// stride and the data source entry, and the silent default.

#include "ZEVOSineGenerator.h"

#include "ScriptErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The constructor takes the sample period, so the tests pass 1 / fs rather than the rate itself.
constexpr double fs = 48000.0;
// Long double keeps the rounding of the reference phase far below the 1e-7 the samples are held
// to, even after thousands of samples.
constexpr long double twoPi = 6.283185307179586476925286766559L;

TEST(ZEVOSineGenerator, ToneAtItsFrequencyAndAmplitudeAcrossBlocks)
{
    ZEVOSineGenerator tone(1000, 0.25, 1 / fs);
    EXPECT_DOUBLE_EQ(tone.sampleRate(), fs);
    // A sine's RMS is its amplitude over √2, here 0.25 · 0.7071 ≈ 0.1768.
    EXPECT_NEAR(tone.rmsLevel(), 0.25 * std::sqrt(0.5), 1e-15);
    std::vector<float> out(6000);
    int done = 0;
    // The blocks add up to 6000 and start at samples 0, 1, 256, 1280 and 4280. One period is 48
    // samples and none of the later starts is a multiple of 48, so a phase lost between calls
    // would show as a wrong sample.
    for (int block : {1, 255, 1024, 3000, 1720}) {
        tone.getData(out.data() + done, unsigned(block), 1u);
        done += block;
    }
    EXPECT_EQ(out[0], 0.0f) << "the first sample is sin 0";
    for (int n = 0; n < 6000; ++n)
        ASSERT_NEAR(out[n], double(0.25L * std::sin(twoPi * 1000 * n / fs)), 1e-7) << n;
    EXPECT_NEAR(tone.currentSample(), out[5999], 1e-7);
    EXPECT_GE(tone.phase(), 0.0);
    // 6000 samples are exactly 125 periods, so rounding may leave the wrapped phase just above 0
    // or just below a full turn; both ends are accepted.
    EXPECT_LE(tone.phase(), ZEVOSineGenerator::kTwoPi);
}

TEST(ZEVOSineGenerator, FrequencyChangeGlides)
{
    ZEVOSineGenerator tone(1000, 0.25, 1 / fs);
    // Only the target increment moves here. The effective increment stays at the old frequency
    // until samples are rendered.
    tone.setFrequency(2000);
    const double from = ZEVOSineGenerator::kTwoPi * 1000 / fs, to = ZEVOSineGenerator::kTwoPi * 2000 / fs;
    EXPECT_DOUBLE_EQ(tone.phaseInc(), to);
    EXPECT_DOUBLE_EQ(tone.effectivePhaseInc(), from);
    std::vector<float> out(1000);
    tone.getData(out.data(), 1000u, 1u);
    // This is the share of the frequency gap closed so far. Each sample closes a thousandth of
    // what remains, so after 1000 samples it is 1 − 0.999^1000 ≈ 0.632.
    const double covered = (tone.effectivePhaseInc() - from) / (to - from);
    EXPECT_NEAR(covered, 1 - std::pow(0.999, 1000), 1e-12);
    EXPECT_NEAR(covered, 0.632, 0.001);
    // No jump: successive samples stay within one step of the new slope.
    for (int n = 1; n < 1000; ++n)
        ASSERT_LE(std::fabs(out[n] - out[n - 1]), 0.25 * to + 1e-6) << n;

    tone.setSampleRate(96000);
    EXPECT_DOUBLE_EQ(tone.phaseInc(), ZEVOSineGenerator::kTwoPi * 2000 / 96000);
}

TEST(ZEVOSineGenerator, DataSourceWritesAtItsStrideAndNothingElse)
{
    ZEVOSineGenerator tone(3000, 0.5, 1 / fs);
    // 64 frames of three floats plus one guard frame. Index 192 is where a 65th sample would land.
    std::vector<float> out(3 * 64 + 3, 9.0f);
    tone.getData(out.data(), nullptr, 64, 3);
    for (int n = 0; n < 64; ++n) {
        ASSERT_NEAR(out[3 * n], 0.5 * std::sin(2 * M_PI * 3000 * n / fs), 1e-6) << n;
        ASSERT_EQ(out[3 * n + 1], 9.0f);
        ASSERT_EQ(out[3 * n + 2], 9.0f);
    }
    EXPECT_EQ(out[192], 9.0f);

    // Length 0 writes nothing and changes nothing.
    const double phase = tone.phase(), sample = tone.currentSample();
    std::vector<float> untouched(4, 9.0f);
    tone.getData(untouched.data(), nullptr, 0, 1);
    EXPECT_EQ(untouched, std::vector<float>(4, 9.0f));
    EXPECT_EQ(tone.phase(), phase);
    EXPECT_EQ(tone.currentSample(), sample);
}

TEST(ZEVOSineGenerator, DefaultToneIsSilentAndStill)
{
    ZEVOSineGenerator tone;
    std::vector<float> out(32, 9.0f);
    // The buffer starts at 9, so zeros prove that silence is written and not merely skipped.
    tone.getData(out.data(), 32u, 1u);
    EXPECT_EQ(out, std::vector<float>(32, 0.0f));
    EXPECT_EQ(tone.phase(), 0.0);
    EXPECT_EQ(tone.amplitude(), 0.0);
    EXPECT_FALSE(tone.uniqueID().empty());
}

} // namespace

namespace {

// Sets a property as a script does; answers the command's error number.
int scriptSet(ZEVOSineGenerator& generator, const char* name, double value)
{
    tsl::ScriptCommand command("set");
    // The setter is handed no command, so the execution must be in place before the set for its
    // error to land in this one.
    tsl::ScriptCommand::Execution execution(command);
    generator.scriptProperties().property(name)->set(tsl::ScriptParameter(tsl::Value(value)));
    return command.errorNumber();
}

} // namespace

// Values no output can carry are refused and leave the tone as it was.
TEST(ZEVOSineGenerator, ScriptValuesOutsideThePhysicalRangeAreRefused)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char* property;
        double value;
        bool taken;
    };
    // At 48000 Hz the frequency limit is 24000 inclusive. A rate of 1500 is refused because its
    // half, 750, lies below the 1000 Hz tone.
    const Case cases[] = {
        {"amplitude", 0.5, true},        {"amplitude", 1.0, true},      {"amplitude", 0.0, true},
        {"amplitude", -0.5, false},      {"amplitude", 1.5, false},     {"amplitude", nan, false},
        {"frequency", 24000.0, true},    {"frequency", 0.0, true},      {"frequency", 24000.5, false},
        {"frequency", 1e9, false},       {"frequency", -1.0, false},    {"frequency", inf, false},
        {"sampleRate", 96000.0, true},   {"sampleRate", 1500.0, false}, {"sampleRate", 0.0, false},
        {"sampleRate", -48000.0, false}, {"sampleRate", 1e12, false},   {"sampleRate", nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
        // A fresh generator for each case keeps an accepted rate or frequency from shifting the
        // limits of the next one.
        ZEVOSineGenerator generator(1000.0, 0.25, 1.0 / fs);
        const double before = generator.scriptProperties().property(c.property)->get().value().toDouble();
        const int error = scriptSet(generator, c.property, c.value);
        const double after = generator.scriptProperties().property(c.property)->get().value().toDouble();
        if (c.taken) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(after, c.value);
        } else {
            EXPECT_EQ(error, tsl::kScriptErrorInvalidValue);
            EXPECT_EQ(after, before);
        }
        EXPECT_GE(generator.rmsLevel(), 0.0);
    }
}

TEST(ZEVOSineGenerator, BeforeItsRateIsSetFrequenciesUpToHalfTheHighestDeviceRateAreTaken)
{
    // With no rate set, the frequency limit comes from the highest device rate instead of the
    // generator's own.
    ZEVOSineGenerator generator;
    EXPECT_EQ(scriptSet(generator, "frequency", 1000.0), 0);
    EXPECT_EQ(scriptSet(generator, "frequency", ZEVOSineGenerator::kHighestSampleRate / 2.0 + 1.0),
              tsl::kScriptErrorInvalidValue);
    EXPECT_EQ(generator.frequency(), 1000.0);
    // The rate must then leave room for the frequency.
    EXPECT_EQ(scriptSet(generator, "sampleRate", 1500.0), tsl::kScriptErrorInvalidValue);
    EXPECT_EQ(scriptSet(generator, "sampleRate", 48000.0), 0);
}
