// Full-bandwidth parameters of an exact exponential decay against
// room_reference.py (Schroeder sum and linregress in double precision) and
// the closed forms of an energy decay exp(−13.8155·t/T60).

#include "RoomTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DecayCase {
    double t60;
    double rate;
};

const DecayCase kCases[] = {{0.3, 44100}, {0.3, 48000}, {0.3, 96000}, {1.0, 44100}, {1.0, 48000},
                            {1.0, 96000}, {2.5, 44100}, {2.5, 48000}, {2.5, 96000}};

// The energy share of the first t seconds.
double definitionAt(double t, double t60) { return 1.0 - std::exp(-13.8155 * t / t60); }
double clarityOf(double d) { return 10.0 * std::log10(d / (1.0 - d)); }

} // namespace

TEST(ZEVORoomDecayReference, ExponentialDecayMatchesReferenceAndClosedForms)
{
    for (const DecayCase& c : kCases) {
        SCOPED_TRACE("T60 " + std::to_string(c.t60) + " s at " + std::to_string(c.rate) + " Hz");
        const auto ref = roomtest::reference("decay " + std::to_string(c.t60) + " " + std::to_string(c.rate));
        ASSERT_FALSE(ref.empty()) << "room_reference.py failed";
        const double period = 1.0 / c.rate;
        // The same decay at once and behind 2000 samples of silence: the
        // onset moves with it and every value stays.
        for (const std::size_t zeros : {std::size_t(0), std::size_t(2000)}) {
            SCOPED_TRACE("behind " + std::to_string(zeros) + " zeros");
            ZEVORoomAnalyzer engine;
            roomtest::analyse(engine, roomtest::exponentialDecay(c.t60, c.rate, zeros), c.rate);
            const ZEVORoomCalculator* full = engine.roomCalculationForKey("Full Bandwidth");
            ASSERT_NE(full, nullptr);
            EXPECT_NEAR(double(full->IRTimeZeroIndex()), double(zeros), 1.0);

            for (const char* key : {"T20", "T30", "T60", "EDT"}) {
                ASSERT_TRUE(full->parameterIsValid(key)) << key;
                const double value = full->valueForParameter(key);
                EXPECT_NEAR(value, ref.at(key), 0.005 * ref.at(key)) << key;
                EXPECT_NEAR(value, c.t60, 0.01 * c.t60) << key;
                EXPECT_NEAR(full->valueForParameter(std::string(key) + " \xCE\xBE"), 0.0f, 1.0f) << key;
            }

            // Definition and clarity to one sample of their windows, give or
            // take what single-precision sums alone move them by (the
            // reference's float32 running sum against its double one).
            const struct {
                const char *d, *c;
                double seconds;
            } windows[] = {{"D50", "C50", 0.05}, {"D80", "C80", 0.08}};
            for (const auto& w : windows) {
                ASSERT_TRUE(full->parameterIsValid(w.d) && full->parameterIsValid(w.c)) << w.d;
                const double single = 1.5 * std::fabs(ref.at(std::string(w.d) + "f") - ref.at(w.d)) + 1e-6;
                const double lo = definitionAt(w.seconds - period, c.t60) - single;
                const double hi = definitionAt(w.seconds + period, c.t60) + single;
                const double d = full->valueForParameter(w.d);
                EXPECT_GE(d, lo) << w.d;
                EXPECT_LE(d, hi) << w.d;
                EXPECT_NEAR(full->valueForParameter(w.c), clarityOf(d), 1e-4) << w.c;
                EXPECT_NEAR(d, ref.at(std::string(w.d) + "f"), hi - lo) << w.d;
            }
            ASSERT_TRUE(full->parameterIsValid("Ts"));
            const double single = 1.5 * std::fabs(ref.at("Tsf") - ref.at("Ts"));
            EXPECT_NEAR(full->valueForParameter("Ts"), c.t60 / 13.8155, 1.5 * period + single);
            EXPECT_NEAR(full->valueForParameter("Ts"), ref.at("Tsf"), 1.5 * period + single);
        }
    }
}
