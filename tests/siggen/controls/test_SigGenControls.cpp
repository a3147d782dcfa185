// The generator window's value transformers and control arithmetic, against
// the values they must give (closed forms of the control scales).

#include "ZEVOSigGenControlRules.h"
#include "ZEVOSigGenMenuRules.h"
#include "ZEVOSigGenValueTransformers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace T = ZEVOValueTransformers;
namespace R = ZEVOSigGenControlRules;

namespace {

// Both expected results start from the same input: forward is what the transform gives for it,
// reverse what the reverse transform gives for it. They are not a round trip, so 0.5 expects 50
// one way and 0.005 the other.
struct TransformerCase {
    const char* name;
    tsl::Value in;
    tsl::Value forward;
    tsl::Value reverse;
};

} // namespace

TEST(SigGenValueTransformers, RegisteredTransformersMapTheControlScales)
{
    // Transformers are found by name in a registry the whole process shares, and another test here
    // replaces an entry. Registering first makes each test independent of the order they run in.
    T::registerGeneratorTransformers();
    // The circular rows all fit a shift by half a unit: zero and above lose 0.5, negatives gain
    // 0.5. So 0.25 gives -0.25, 0 gives -0.5 and -0.5 gives 0. The shift undoes itself, which is
    // why both columns are equal there.
    const TransformerCase cases[] = {
        {T::kAHundredToOne, 0.5, 50.0f, 0.005f},
        {T::kAHundredToOne, 50.0, 5000.0f, 0.5f},
        {T::kThreeHundredSixtyToOne, 0.25, 90.0f, 0.25f / 360},
        {T::kCircularSliderInvert, 0.25, -0.25f, -0.25f},
        {T::kCircularSliderInvert, -0.25, 0.25f, 0.25f},
        {T::kCircularSliderInvert, 0.0, -0.5f, -0.5f},
        {T::kCircularSliderInvert, -0.5, 0.0f, 0.0f},
    };
    for (const TransformerCase& c : cases) {
        const auto transformer = T::valueTransformer(c.name);
        // A name that is not registered gives null, so the test stops here before the pointer is
        // used.
        ASSERT_NE(transformer, nullptr) << c.name;
        EXPECT_TRUE(transformer->allowsReverseTransformation()) << c.name;
        EXPECT_FLOAT_EQ(transformer->transformedValue(c.in).toDouble(), c.forward.toDouble()) << c.name;
        EXPECT_FLOAT_EQ(transformer->reverseTransformedValue(c.in).toDouble(), c.reverse.toDouble()) << c.name;
    }
    // Each direction undoes the other.
    const auto hundred = T::valueTransformer(T::kAHundredToOne);
    // 0.5 goes to 50 and back to 0.5, compared at float precision.
    EXPECT_FLOAT_EQ(hundred->reverseTransformedValue(hundred->transformedValue(0.5)).toDouble(), 0.5f);
    const auto circular = T::valueTransformer(T::kCircularSliderInvert);
    EXPECT_FLOAT_EQ(circular->reverseTransformedValue(circular->transformedValue(0.25)).toDouble(), 0.25f);
}

TEST(SigGenValueTransformers, StartStopTitlesFollowTheSwitch)
{
    T::registerGeneratorTransformers();
    const auto titles = T::valueTransformer(T::kBooleanToStartStop);
    ASSERT_NE(titles, nullptr);
    // The titles go one way only: asked for the reverse, the transformer answers with no value
    // instead of turning a title or switch back.
    EXPECT_FALSE(titles->allowsReverseTransformation());
    EXPECT_EQ(titles->transformedValue(true).toString(), "Stop");
    EXPECT_EQ(titles->transformedValue(false).toString(), "Start");
    EXPECT_TRUE(titles->reverseTransformedValue(true).isNone());
}

TEST(SigGenValueTransformers, NoValueGivesNoValueAndAWrongTypeIsLoggedNotThrown)
{
    T::registerGeneratorTransformers();
    for (const char* name :
         {T::kAHundredToOne, T::kThreeHundredSixtyToOne, T::kCircularSliderInvert, T::kBooleanToStartStop}) {
        const auto transformer = T::valueTransformer(name);
        EXPECT_TRUE(transformer->transformedValue(tsl::Value()).isNone()) << name;
        EXPECT_TRUE(transformer->reverseTransformedValue(tsl::Value()).isNone()) << name;
        // Capturing starts after the two calls without a value, so the text compared below comes
        // from the wrong type alone.
        testing::internal::CaptureStderr();
        // The inner check sits inside the outer one, so a throw and a wrong result are each
        // reported as a failure.
        EXPECT_NO_THROW(EXPECT_TRUE(transformer->transformedValue(tsl::Value("text")).isNone()) << name);
        const std::string logged = testing::internal::GetCapturedStderr();
        // The text is compared through std::string, since comparing two C strings directly would
        // compare their addresses.
        const bool boolean = std::string(name) == T::kBooleanToStartStop;
        EXPECT_EQ(logged,
                  boolean ? "Value (String) does not respond to -boolValue.\n"
                          : "Value (String) does not respond to -floatValue.\n")
            << name;
    }
}

TEST(SigGenValueTransformers, RegisteringAgainReplacesByName)
{
    // A factor of 3 under the same name turns 2 into 6. The second registration then puts the
    // factor of 100 back, so 2 gives 200 and the shared registry is left as the other tests expect
    // it.
    T::setValueTransformer(T::kAHundredToOne, std::make_shared<MultiplierValueXformer>(3));
    EXPECT_FLOAT_EQ(T::valueTransformer(T::kAHundredToOne)->transformedValue(2.0).toDouble(), 6.0f);
    T::registerGeneratorTransformers();
    EXPECT_FLOAT_EQ(T::valueTransformer(T::kAHundredToOne)->transformedValue(2.0).toDouble(), 200.0f);
    EXPECT_EQ(T::valueTransformer("NoSuchTransformer"), nullptr);
}

TEST(SigGenControlRules, SlidersAndFieldsSpanHalfTheSampleRate)
{
    constexpr double fs = 48000;
    // The expected values follow (coarse + fine / 10) * fs / 20. Coarse 9.9 with fine 1 makes 10,
    // hence 24000 Hz at 48000, and coarse 1 with fine 0.5 makes 1.05, hence 2520 Hz.
    EXPECT_DOUBLE_EQ(R::sliderFrequency(9.9, 1, fs), fs / 2);
    EXPECT_DOUBLE_EQ(R::sliderFrequency(0, 0, fs), 0);
    EXPECT_DOUBLE_EQ(R::sliderFrequency(1, 0.5, fs), 1.05 * 0.05 * fs);
    EXPECT_DOUBLE_EQ(R::limitedFieldFrequency(30000, fs), 24000);
    EXPECT_DOUBLE_EQ(R::limitedFieldFrequency(997, fs), 997);
    // 24000 Hz would be 20 * 24000 / 48000 = 10 on the coarse scale, but the result stops at 9.9,
    // the last tenth being the fine slider's reach. 1200 Hz gives 0.5 unclipped.
    EXPECT_DOUBLE_EQ(R::coarseForFrequency(24000, fs), 9.9);
    EXPECT_DOUBLE_EQ(R::coarseForFrequency(1200, fs), 0.5);
}

TEST(SigGenControlRules, SweepBoundsStayWithinZeroAndHalfTheRate)
{
    struct Case {
        double typed, bound;
    };
    // Negative entries rise to 0 and entries above half the rate drop to 24000. NaN compares false
    // with everything, so a plain range check could let it through; it must come out as 0.
    for (const Case& c : {Case {-5, 0}, Case {0, 0}, Case {30000, 24000}, Case {1000, 1000},
                          Case {std::numeric_limits<double>::quiet_NaN(), 0}})
        EXPECT_DOUBLE_EQ(R::sweepBound(c.typed, 48000), c.bound) << c.typed;
}

TEST(SigGenControlRules, SweepDurationConvertsBetweenSecondsAndSamples)
{
    // The second argument here is the unit converted to, 1 for samples and 0 for seconds: 1.5 s *
    // 48000 = 72000 samples, and back.
    EXPECT_DOUBLE_EQ(R::convertedDuration(1.5, 1, 48000), 72000);
    EXPECT_DOUBLE_EQ(R::convertedDuration(72000, 0, 48000), 1.5);
    // Here the second argument is the unit the value is already in, so only seconds (0) are
    // multiplied by the rate.
    EXPECT_EQ(R::sweepSamples(1.5, 0, 48000), 72000);
    // At a rate of 1 the product stays 1.99999, which shows that the fraction is cut off and not
    // rounded up to 2.
    EXPECT_EQ(R::sweepSamples(1.99999, 0, 1), 1) << "truncated";
    EXPECT_EQ(R::sweepSamples(72000.7, 1, 48000), 72000);
    // Lengths the sweep cannot hold are refused, never wrapped into an int.
    EXPECT_FALSE(R::sweepSamples(1e9, 0, 48000));
    // The limit itself is still accepted and one sample more is refused, which pins the comparison
    // as inclusive.
    EXPECT_EQ(R::sweepSamples(R::kMaximumSweepSamples, 1, 48000), std::int32_t(R::kMaximumSweepSamples));
    EXPECT_FALSE(R::sweepSamples(R::kMaximumSweepSamples + 1, 1, 48000)) << "longer than a period is built";
    EXPECT_FALSE(R::sweepSamples(-1, 1, 48000));
    EXPECT_FALSE(R::sweepSamples(std::numeric_limits<double>::infinity(), 1, 48000));
    EXPECT_FALSE(R::sweepSamples(std::numeric_limits<double>::quiet_NaN(), 0, 48000));
    EXPECT_FALSE(R::sweepSamples(2147483647.0, 1, 48000)) << "a 32-bit count, yet no period is built so long";
}

TEST(SigGenMenuRules, ItemsByTitle)
{
    struct Case {
        const char* title;
        bool running;
        bool enabled;
        // Null stands for an empty title in the rule, meaning the item keeps the one it has.
        const char* retitled; // nullptr: kept
        bool uncheck;
    };
    // The running state, not the title an item already shows, decides the new title: "Stop
    // Generator" on a stopped generator becomes "Start Generator". The three cursor modes are both
    // disabled and unchecked.
    const Case cases[] = {
        {"Zoom In", false, false, nullptr, false},
        {"Cursor Left", false, false, nullptr, false},
        {"Toggle Info Drawer", false, false, nullptr, false},
        {"Toggle Controls Drawer", false, true, nullptr, false},
        {"Capture Data", false, false, nullptr, false},
        {"Print...", false, false, nullptr, false},
        {"Copy", false, false, nullptr, false},
        {"Start Analyzer", false, true, "Start Generator", false},
        {"Start Analyzer", true, true, "Stop Generator", false},
        {"Stop Generator", false, true, "Start Generator", false},
        {"Start All", true, true, nullptr, false},
        {"Stop All", false, true, nullptr, false},
        {"Select", false, false, nullptr, true},
        {"Pan", false, false, nullptr, true},
        {"3D Track", false, false, nullptr, true},
    };
    for (const Case& c : cases) {
        const auto rule = ZEVOSigGenMenuRules::validate(c.title, c.running);
        ASSERT_TRUE(rule) << c.title;
        EXPECT_EQ(rule->enabled, c.enabled) << c.title;
        EXPECT_EQ(rule->title, c.retitled ? c.retitled : "") << c.title;
        EXPECT_EQ(rule->uncheck, c.uncheck) << c.title;
    }
    // An empty result differs from a disabled item: it says that these rules do not cover the
    // title at all.
    EXPECT_FALSE(ZEVOSigGenMenuRules::validate("Hide Toolbar", false)) << "left to the base, which retitles it";
}
