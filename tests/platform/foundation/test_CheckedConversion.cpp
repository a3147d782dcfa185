// Reals made into integers: truncated within the type, refused (and the
// fallback taken) when not finite or beyond it, at both ends exactly.

#include "CheckedConversion.h"
#include "Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// A NaN fails ordered comparisons, so a range check written only as "refuse when too low or too
// high" would let it through; that is why it has rows of its own below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(CheckedConversion, TruncatesWithinTheTypeAndRefusesTheRest)
{
    struct Case {
        double value;
        std::optional<std::int64_t> as64;
        std::optional<std::int32_t> as32;
        std::optional<std::uint32_t> asUnsigned;
    };
    // Truncation comes before the range check. 2147483647.9 lies above the 32-bit maximum as a
    // real, yet drops to 2147483647 and is accepted, and -0.5 becomes 0, which even the unsigned
    // type takes.
    const Case cases[] = {
        {2.9, 2, 2, 2u},
        {-2.9, -2, -2, std::nullopt},
        {-0.5, 0, 0, 0u},
        {2147483647.9, 2147483647, 2147483647, 2147483647u},
        {2147483648.0, 2147483648, std::nullopt, 2147483648u},
        {-2147483648.0, -2147483648, INT32_MIN, std::nullopt},
        {-2147483649.0, -2147483649, std::nullopt, std::nullopt},
        {4294967295.0, 4294967295, std::nullopt, 4294967295u},
        {4294967296.0, 4294967296, std::nullopt, std::nullopt},
        // -2^63 is the lowest 64-bit integer; 2^63 lies above the highest.
        {-9223372036854775808.0, INT64_MIN, std::nullopt, std::nullopt},
        {9223372036854775808.0, std::nullopt, std::nullopt, std::nullopt},
        {1e308, std::nullopt, std::nullopt, std::nullopt},
        {-1e308, std::nullopt, std::nullopt, std::nullopt},
        {kInf, std::nullopt, std::nullopt, std::nullopt},
        {-kInf, std::nullopt, std::nullopt, std::nullopt},
        {kNaN, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tsl::checkedInteger<std::int64_t>(c.value), c.as64) << c.value;
        EXPECT_EQ(tsl::checkedInteger<std::int32_t>(c.value), c.as32) << c.value;
        EXPECT_EQ(tsl::checkedInteger<std::uint32_t>(c.value), c.asUnsigned) << c.value;
    }
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would
    // give 2 and -2.
    EXPECT_EQ(tsl::checkedRoundedInteger<int>(2.5), 3);
    EXPECT_EQ(tsl::checkedRoundedInteger<int>(-2.5), -3);
    EXPECT_EQ(tsl::checkedRoundedInteger<int>(kNaN), std::nullopt);
}

TEST(CheckedConversion, AValueWithoutAnIntegerGivesTheFallback)
{
    EXPECT_EQ(tsl::Value(-7.8).toInt(5), -7);
    // -1e19 lies below the lowest 64-bit integer, about -9.22e18, and the last entry is one step
    // above the highest, so both ends yield the fallback.
    for (const double real : {kNaN, kInf, -kInf, 1e308, -1e19, 9223372036854775808.0})
        EXPECT_EQ(tsl::Value(real).toInt(5), 5) << real;
}
