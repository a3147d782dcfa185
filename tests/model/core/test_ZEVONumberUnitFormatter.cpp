#include "ZEVONumberUnitFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

const std::string kMicro = "\xC2\xB5";
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

ZEVONumberUnitFormatter makeFormatter(long precision, const std::string& beforeSuffix = "", float factor = 1.0f)
{
    ZEVONumberUnitFormatter f;
    f.setPrecision(precision);
    f.setStringBeforeSuffix(beforeSuffix);
    f.setUnitThresholdFactor(factor);
    return f;
}

struct FormatCase {
    float value;
    long precision;
    const char* beforeSuffix;
    float factor;
    std::string expected;
};

// Expected numbers are Python's %-formatting of float32(value) × multiplier.
const FormatCase kFormatCases[] = {
    // Zero is written as fixed 0 without prefix, whatever its sign.
    {0.0f, 1, "", 1.0f, "0.0"},
    {0.0f, 1, " ", 1.0f, "0.0 "},
    {-0.0f, 1, "", 1.0f, "0.0"},
    {0.0f, 0, "", 1.0f, "0"},
    // Fixed rows.
    {-0.0025f, 1, "", 1.0f, "-2.5m"},
    {-0.0025f, 1, " ", 1.0f, "-2.5 m"},
    {0.0005f, 0, "", 1.0f, "500" + kMicro},
    {0.0005f, 2, " ", 1.0f, "500.00 " + kMicro},
    {-3.3e-5f, 2, "", 1.0f, "-33.00" + kMicro},
    {1.5e-8f, 1, "", 1.0f, "15.0n"},
    {12.5f, 1, "", 1.0f, "12.5"},
    {12500.0f, 1, "", 1.0f, "12.5k"},
    {2.5e6f, 1, "", 1.0f, "2.5M"},
    {123456789.0f, 3, "", 1.0f, "123.457M"},
    {1234.5678f, 8, " ", 1.0f, "1.23456775 k"},
    // Rounding near the bounds goes to the next prefix rather than "1000".
    {999.89f, 1, "", 1.0f, "999.9"},
    {999.95f, 1, "", 1.0f, "1.0k"},
    // A bound equal to the magnitude is not taken (strictly greater).
    {999900.0f, 1, "", 1.0f, "1.0M"},
    // float(0.9999) and float(9.999e-7) lie below their double bounds: the
    // comparison in double keeps them in the lower range; one in float would not.
    {0.9999f, 1, "", 1.0f, "999.9m"},
    {9.999e-7f, 1, "", 1.0f, "999.9n"},
    // General rows: significant digits, exponent notation where %g uses it.
    {1e-10f, 1, "", 1.0f, "1e+02p"},
    {1e-10f, 0, "", 1.0f, "1e+02p"},
    {-7.25e-11f, 3, " ", 1.0f, "-72.5 p"},
    {2e9f, 1, "", 1.0f, "2G"},
    {5e11f, 4, "", 1.0f, "500G"},
    {3e12f, 1, "", 1.0f, "3T"},
    {4.2e15f, 8, " ", 1.0f, "4199.9999 T"},
    // Threshold factor scales every bound.
    {5000.0f, 0, "", 10.0f, "5000"},
    {50000.0f, 0, "", 10.0f, "50k"},
    {0.5f, 2, "", 1.0f, "500.00m"},
    {0.5f, 2, "", 0.01f, "0.50"},
    // A factor of 0 leaves no bound above any magnitude.
    {1.0f, 0, "", 0.0f, "1e-12T"},
    // Negative precision writes no decimals.
    {0.0025f, -3, "", 1.0f, "2m"},
    // Not a number and infinities: %g text, no prefix, never a sign on NaN.
    {kNaN, 1, "", 1.0f, "nan"},
    {-kNaN, 1, "", 1.0f, "nan"},
    {kNaN, 1, " ", 1.0f, "nan "},
    {kInf, 3, "", 1.0f, "inf"},
    {-kInf, 3, " ", 1.0f, "-inf "},
    {kInf, 3, "", kInf, "inf"},
};

struct LabelCase {
    float value;
    std::string label;
    float scale;
};

const LabelCase kLabelCases[] = {
    {0.0f, " ", 1.0f},        {5e-10f, " p", 1e12f}, {-5e-8f, " n", 1e9f}, {5e-5f, " " + kMicro, 1e6f},
    {0.0025f, " m", 1000.0f}, {-5.0f, " ", 1.0f},    {5e3f, " k", 0.001f}, {5e6f, " M", 1e-6f},
    {-5e9f, " G", 1e-9f},     {5e12f, " T", 1e-12f}, {kNaN, " ", 0.0f},    {kInf, " ", 0.0f},
    {-kInf, " ", 0.0f},
};

struct ParseCase {
    std::string text;
    float expected;
};

const ParseCase kParseCases[] = {
    {"12.5k", 12500.0f},
    {"12.5 k", 12500.0f},
    {"12.5K", 12.5f}, // case-sensitive
    {"12.5  k", 12.5f}, // at most one blank before the prefix
    {"3T", 3.0f},
    {"3 T", 3.0f},
    {"500u", 0.0005f},
    {"500 u", 0.0005f},
    {"500" + kMicro, 0.0005f},
    {"500 " + kMicro, 0.0005f},
    {"-2.5 m", -0.0025f},
    {"2.5m", 0.0025f},
    {"1p", 1e-12f},
    {"1 n", 1e-9f},
    {"1M", 1e6f},
    {"1 G", 1e9f},
    {"5mV", 0.005f},
    {"1.5e3k", 1.5e6f},
    {"1e3m", 1.0f},
    {"1e", 1.0f},
    {".5k", 500.0f},
    {"-.5m", -0.0005f},
    {"5.", 5.0f},
    {"+5k", 5000.0f},
    {" \t\n 7k", 7000.0f},
    {"1,5k", 1.0f}, // the decimal separator is always '.'
    {"0x10", 0.0f}, // no hex
    // No number at the start.
    {"", 0.0f},
    {"   ", 0.0f},
    {"abc", 0.0f},
    {"k5", 0.0f},
    {"-", 0.0f},
    {".", 0.0f},
    {"+-5", 0.0f},
    {"- 5", 0.0f},
    {"inf", 0.0f},
    {"nan", 0.0f},
    // Out of float range: as strtof would give.
    {"1e50", kInf},
    {"-1.5e50", -kInf},
    {"3e38k", kInf},
    {"1e-50", 0.0f},
    {"1e-40", 1e-40f},
};

} // namespace

TEST(ZEVONumberUnitFormatter, StartsWithDocumentedDefaults)
{
    ZEVONumberUnitFormatter f;
    EXPECT_EQ(f.precision(), 0);
    EXPECT_EQ(f.unitThresholdFactor(), 1.0f);
    EXPECT_EQ(f.stringBeforeSuffix(), "");
    EXPECT_EQ(f.formattedStringForValue(0.0025f), "2m");
}

TEST(ZEVONumberUnitFormatter, FormatsValuesWithPrefixes)
{
    for (const FormatCase& c : kFormatCases) {
        const auto f = makeFormatter(c.precision, c.beforeSuffix, c.factor);
        EXPECT_EQ(f.formattedStringForValue(c.value), c.expected)
            << "value " << c.value << " precision " << c.precision << " factor " << c.factor;
    }
}

TEST(ZEVONumberUnitFormatter, TextBeforeSuffixIsNeverAFormat)
{
    const auto f = makeFormatter(1, "%s%n%");
    EXPECT_EQ(f.formattedStringForValue(0.0025f), "2.5%s%n%m");
    EXPECT_EQ(f.formattedStringForValue(0.0f), "0.0%s%n%");
}

TEST(ZEVONumberUnitFormatter, HugePrecisionStaysBounded)
{
    const auto f = makeFormatter(std::numeric_limits<long>::max());
    const std::string s = f.formattedStringForValue(1.5f);
    EXPECT_EQ(s.substr(0, 4), "1.50");
    EXPECT_LT(s.size(), 1200u);
}

TEST(ZEVONumberUnitFormatter, LabelAndScaleFactor)
{
    const auto f = makeFormatter(3, " ");
    for (const LabelCase& c : kLabelCases) {
        float scale = -1.0f;
        EXPECT_EQ(f.getUnitLabelAndScaleFactor(&scale, c.value), c.label) << "value " << c.value;
        EXPECT_EQ(scale, c.scale) << "value " << c.value;
    }
    EXPECT_EQ(f.getUnitLabelAndScaleFactor(nullptr, 0.0025f), " m");
}

// An axis takes the label once and prints every value with it, so the label
// must be the one the formatter itself would write, threshold factor included.
TEST(ZEVONumberUnitFormatter, LabelMatchesFormattedSuffix)
{
    for (float factor : {1.0f, 10.0f, 0.5f}) {
        const auto f = makeFormatter(2, " ", factor);
        for (float v = 1e-13f; v < 1e14f; v *= 1.37f) {
            for (float s : {v, -v}) {
                const std::string label = f.getUnitLabelAndScaleFactor(nullptr, s);
                const std::string text = f.formattedStringForValue(s);
                ASSERT_GE(text.size(), label.size());
                EXPECT_EQ(text.substr(text.size() - label.size()), label) << s << " factor " << factor;
            }
        }
    }
}

TEST(ZEVONumberUnitFormatter, ParsesNumbersWithPrefixes)
{
    const ZEVONumberUnitFormatter f;
    for (const ParseCase& c : kParseCases) {
        const float got = f.valueForFormattedString(c.text);
        if (std::isinf(c.expected) || c.expected == 0.0f)
            EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
        else
            EXPECT_FLOAT_EQ(got, c.expected) << '"' << c.text << '"';
    }
}

// What the exports and the editable fields write must read back.
TEST(ZEVONumberUnitFormatter, FormattedTextReadsBack)
{
    for (const char* beforeSuffix : {"", " "}) {
        const auto f = makeFormatter(8, beforeSuffix);
        for (float v = 1.3e-13f; v < 9e11f; v *= 1.9f) {
            for (float s : {v, -v}) {
                const std::string text = f.formattedStringForValue(s);
                EXPECT_NEAR(f.valueForFormattedString(text), s, std::fabs(s) * 1e-6f) << text;
            }
        }
    }
}

// The numbers never follow the user's numeric locale.
TEST(ZEVONumberUnitFormatter, IgnoresCommaDecimalLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed (locales-all provides de_DE)";

    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    const bool commaActive = std::string(probe) == "2,5";

    const auto f = makeFormatter(1, " ");
    const std::string written = f.formattedStringForValue(-0.0025f);
    const std::string zero = f.formattedStringForValue(0.0f);
    const std::string general = f.formattedStringForValue(-7.25e-11f);
    const float read = f.valueForFormattedString("2.5 k");
    const float huge = f.valueForFormattedString("1.5e50");
    std::setlocale(LC_NUMERIC, previous.c_str());

    ASSERT_TRUE(commaActive) << chosen << " does not print a decimal comma";
    EXPECT_EQ(written, "-2.5 m");
    EXPECT_EQ(zero, "0.0 ");
    EXPECT_EQ(general, "-7e+01 p");
    EXPECT_EQ(read, 2500.0f);
    EXPECT_EQ(huge, kInf);
}
