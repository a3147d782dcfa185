// The SI-prefix formatter under the name the room analyzer and the plots
// use: its published examples written and read back, in the C locale and
// in a German one (whose decimal comma must never leak in).

#include "ZEVONumberUnitFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

const std::string kMicroSign = "\xC2\xB5";
const std::string kGreekMu = "\xCE\xBC";

struct RoundTrip {
    float value;
    float factor;
    std::string text; // at precision 3, one blank before the prefix
    float readBack; // what the text reads as
};

const RoundTrip kRoundTrips[] = {
    {0.0123f, 1.0f, "12.300 m", 0.0123f},
    {-0.0123f, 1.0f, "-12.300 m", -0.0123f},
    {45678.0f, 1.0f, "45.678 k", 45678.0f},
    {0.0f, 1.0f, "0.000 ", 0.0f},
    {999.8f, 1.0f, "999.800 ", 999.8f},
    {999.9f, 1.0f, "1.000 k", 1000.0f},
    {999.95f, 1.0f, "1.000 k", 1000.0f},
    {999900.0f, 1.0f, "1.000 M", 1e6f},
    {2.5e-10f, 1.0f, "250 p", 2.5e-10f},
    {5e-9f, 1.0f, "5.000 n", 5e-9f},
    {1.23e-5f, 1.0f, "12.300 " + kMicroSign, 1.23e-5f},
    {5e9f, 1.0f, "5 G", 5e9f},
    // Nothing below pico or above tera; tera is not read back.
    {1e-15f, 1.0f, "0.001 p", 1e-15f},
    {5e15f, 1.0f, "5e+03 T", 5000.0f},
    {std::numeric_limits<float>::quiet_NaN(), 1.0f, "nan ", 0.0f},
    {5000.0f, 10.0f, "5000.000 ", 5000.0f},
    {50000.0f, 10.0f, "50.000 k", 50000.0f},
};

const struct {
    std::string text;
    float value;
} kReadings[] = {
    {"12.3 ms", 0.0123f},
    {"12.3 " + kMicroSign + "s", 1.23e-5f},
    {"12.3 " + kGreekMu + "s", 1.23e-5f},
    {"12.3" + kGreekMu, 1.23e-5f},
    {"12.3 Ms", 1.23e7f},
    {"2 T", 2.0f},
    {"5 ms", 0.005f},
    {"no number", 0.0f},
};

const struct {
    float value;
    std::string text;
} kSignificant[] = {
    {0.005f, "0.005"}, {0.0123f, "0.01"}, {12.345f, "12.3"}, {-12.345f, "-12.3"}, {1.23e8f, "1e+08"}, {0.0f, "0"},
};

class ZEVONumericUnitFormatterLocales : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

} // namespace

TEST_P(ZEVONumericUnitFormatterLocales, WritesAndReadsTheExamples)
{
    for (const RoundTrip& c : kRoundTrips) {
        ZEVONumericUnitFormatter f;
        f.setPrecision(3);
        f.setStringBeforeSuffix(" ");
        f.setUnitThresholdFactor(c.factor);
        EXPECT_EQ(f.formattedStringForValue(c.value), c.text) << c.value;
        EXPECT_FLOAT_EQ(f.valueForFormattedString(c.text), c.readBack) << c.text;
    }
    const ZEVONumericUnitFormatter reader;
    for (const auto& r : kReadings)
        EXPECT_FLOAT_EQ(reader.valueForFormattedString(r.text), r.value) << r.text;
}

TEST_P(ZEVONumericUnitFormatterLocales, SignificantDigitsWithoutPrefix)
{
    ZEVONumericUnitFormatter f;
    for (const auto& c : kSignificant)
        EXPECT_EQ(f.stringForValue(c.value, 3), c.text) << c.value;
    // One significant digit for zero or fewer; the text before the suffix
    // follows in every case; from 1e7 up and for NaN one digit in n columns.
    EXPECT_EQ(f.stringForValue(0.0123f, 0), "0.01");
    EXPECT_EQ(f.stringForValue(3.14159f, -2), "3");
    f.setStringBeforeSuffix(" s");
    EXPECT_EQ(f.stringForValue(12.345f, 3), "12.3 s");
    EXPECT_EQ(f.stringForValue(std::numeric_limits<float>::quiet_NaN(), 5), "nan   s");
    EXPECT_EQ(f.stringForValue(2.5e7f, 2), "2e+07 s");
}

INSTANTIATE_TEST_SUITE_P(, ZEVONumericUnitFormatterLocales, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.param[0] == 'C' ? "C" : "German"); });
