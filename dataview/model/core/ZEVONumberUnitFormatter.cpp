#include "ZEVONumberUnitFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string_view>

namespace {

const char* const kMicroSign = "\xC2\xB5";
const char* const kGreekMu = "\xCE\xBC";

// One prefix range. The bounds sit just below the powers of ten so that a
// value that would round up to 1000 in one range is written with the next
// prefix instead.
struct PrefixRow {
    double bound; // taken when bound × threshold factor > |value|
    const char* prefix;
    double multiplier; // applied to the value before printing
    bool general; // %g-style significant digits instead of %f-style decimals
    float scale; // what getUnitLabelAndScaleFactor hands out
};

const PrefixRow kRows[] = {
    {9.999e-10, "p", 1e12, true, 1e12f}, {9.999e-7, "n", 1e9, false, 1e9f},  {9.999e-4, kMicroSign, 1e6, false, 1e6f},
    {0.9999, "m", 1e3, false, 1000.0f},  {999.9, "", 1.0, false, 1.0f},      {999900.0, "k", 1e-3, false, 0.001f},
    {9.999e8, "M", 1e-6, false, 1e-6f},  {9.999e11, "G", 1e-9, true, 1e-9f},
};
const PrefixRow kNotFinite {0.0, "", 1.0, true, 0.0f};
const PrefixRow kTera {0.0, "T", 1e-12, true, 1e-12f};

const PrefixRow& rowFor(float value, float factor)
{
    if (!std::isfinite(value))
        return kNotFinite;
    const double magnitude = std::fabs(static_cast<double>(value));
    for (const PrefixRow& row : kRows) {
        if (row.bound * static_cast<double>(factor) > magnitude)
            return row;
    }
    return kTera;
}

// The precision is a 64-bit property but a conversion takes an int. No digit
// past the 1100th can carry information for a double (the smallest subnormal
// has 1074 decimals), so larger requests only lose trailing zeros. A negative
// precision means no digits.
int conversionPrecision(std::int64_t precision)
{
    return static_cast<int>(std::clamp<std::int64_t>(precision, 0, 1100));
}

// printf-style "%1.Nf" / "%1.Ng" output without consulting any locale.
std::string printNumber(double x, bool general, int precision)
{
    if (std::isnan(x))
        return "nan"; // no sign, whatever the NaN's sign bit
    // Room for 309 integer digits, sign, point, exponent and the decimals.
    std::string out(static_cast<size_t>(precision) + 400, '\0');
    const auto result = std::to_chars(out.data(), out.data() + out.size(), x,
                                      general ? std::chars_format::general : std::chars_format::fixed, precision);
    out.resize(static_cast<size_t>(result.ptr - out.data()));
    return out;
}

bool isScannerSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses a decimal number too large or too small for a float the way strtof
// does (±infinity, or zero / a subnormal), in the C numeric locale.
float parseOutOfRange(const char* first, const char* last)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0))
        return 0.0f;
    const std::string text(first, last);
    return strtof_l(text.c_str(), nullptr, cLocale);
}

double suffixMultiplier(std::string_view rest)
{
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty())
        return 1.0;
    switch (rest.front()) {
    case 'm': return 1e-3;
    case 'u': return 1e-6;
    case 'p': return 1e-12;
    case 'n': return 1e-9;
    case 'k': return 1e3;
    case 'M': return 1e6;
    case 'G': return 1e9;
    default: break;
    }
    return rest.starts_with(kMicroSign) || rest.starts_with(kGreekMu) ? 1e-6 : 1.0;
}

} // namespace

std::string ZEVONumberUnitFormatter::formattedStringForValue(float value) const
{
    const int digits = conversionPrecision(precision_);
    if (value == 0.0f)
        return printNumber(0.0, false, digits) + stringBeforeSuffix_;
    const PrefixRow& row = rowFor(value, unitThresholdFactor_);
    // The text before the prefix is appended, never interpreted as a format.
    return printNumber(static_cast<double>(value) * row.multiplier, row.general, digits) + stringBeforeSuffix_
        + row.prefix;
}

std::string ZEVONumberUnitFormatter::getUnitLabelAndScaleFactor(float* scale, float value) const
{
    if (value == 0.0f) {
        if (scale)
            *scale = 1.0f;
        return stringBeforeSuffix_;
    }
    const PrefixRow& row = rowFor(value, unitThresholdFactor_);
    if (scale)
        *scale = row.scale;
    return stringBeforeSuffix_ + row.prefix;
}

std::string ZEVONumberUnitFormatter::stringForValue(float value, std::int64_t significantDigits) const
{
    const int n = significantDigits < 1 ? 1 : conversionPrecision(significantDigits);
    const double x = static_cast<double>(value);
    const float a = std::fabs(value);
    std::string number;
    std::size_t width = 1;
    if (!(a < 1e7f)) {
        number = printNumber(x, true, 0);
        width = static_cast<std::size_t>(n);
    } else if (a < std::pow(10.0f, static_cast<float>(1 - n))) {
        number = printNumber(x, true, n - 1);
    } else {
        int k = 1;
        while (k < 7 && !(a < std::pow(10.0f, static_cast<float>(k))))
            ++k;
        number = printNumber(x, false, std::max(n - k, 0));
    }
    if (number.size() < width)
        number.append(width - number.size(), ' ');
    return number + stringBeforeSuffix_;
}

float ZEVONumberUnitFormatter::valueForFormattedString(const std::string& text) const
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && isScannerSpace(*p))
        ++p;
    const bool plus = p != end && *p == '+';
    if (plus)
        ++p;
    // Only decimal numerals count as a number: no "inf", "nan", hex, or a
    // second sign after '+'.
    const char* digits = (!plus && p != end && *p == '-') ? p + 1 : p;
    if (digits == end || !(isDigit(*digits) || (*digits == '.' && digits + 1 != end && isDigit(digits[1]))))
        return 0.0f;

    float number = 0.0f;
    const auto [after, ec] = std::from_chars(p, end, number, std::chars_format::general);
    if (ec == std::errc::invalid_argument)
        return 0.0f;
    if (ec == std::errc::result_out_of_range)
        number = parseOutOfRange(p, after);

    const double multiplier = suffixMultiplier(std::string_view(after, static_cast<size_t>(end - after)));
    return static_cast<float>(static_cast<double>(number) * multiplier);
}
