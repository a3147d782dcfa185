// Decays that sink into a noise floor: with detection on, the truncation
// point lands where the decay meets the noise and the noise compensation
// keeps T20 and T30 on the decay's own rate.

#include "RoomTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct NoiseCase {
    double t60;
    double rate;
    double noiseDb; // below the decay's starting energy
    unsigned seed;
};

const NoiseCase kCases[] = {
    {1.0, 48000, 45, 1}, {1.0, 48000, 55, 2}, {0.5, 44100, 45, 3}, {0.5, 44100, 55, 4}, {2.0, 96000, 45, 5},
};

} // namespace

TEST(ZEVORoomNoise, DetectionCutsWhereTheDecayMeetsTheNoise)
{
    for (const NoiseCase& c : kCases) {
        SCOPED_TRACE("T60 " + std::to_string(c.t60) + " s, noise " + std::to_string(c.noiseDb) + " dB down");
        ZEVORoomAnalyzer engine;
        const double seconds = 2.0 * c.t60 + 0.5;
        roomtest::analyse(engine, roomtest::noisyDecay(c.t60, c.rate, seconds, c.noiseDb, c.seed), c.rate, true);
        const ZEVORoomCalculator* full = engine.roomCalculationForKey("Full Bandwidth");
        ASSERT_NE(full, nullptr);

        const double meets = c.noiseDb / 60.0 * c.t60;
        const double cut = double(full->DecayIntegralRightIndex()) / c.rate;
        EXPECT_NEAR(cut, meets, 0.1 * meets);
        EXPECT_GT(full->noiseFloor(), 0.0);
        for (const char* key : {"T20", "T30"}) {
            ASSERT_TRUE(full->parameterIsValid(key)) << key;
            EXPECT_NEAR(full->valueForParameter(key), c.t60, 0.03 * c.t60) << key;
        }

        // Integrated to the end, the noise bends the decay curve: the late
        // part flattens and T30 comes out longer.
        const float detected = full->T30();
        engine.setDetectDecayIntegralRightIndex(false);
        engine.setDecayIntegralRightIndex(engine.numberOfIRSamples() - 1);
        engine.computeRoomParameters();
        EXPECT_EQ(full->DecayIntegralRightIndex(), engine.numberOfIRSamples() - 1);
        EXPECT_GT(full->T30(), detected * 1.01f);
    }
}
