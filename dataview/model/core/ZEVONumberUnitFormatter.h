#pragma once
// Short text for a measurement value with an SI prefix ("12.5k", "3.0 m") and
// the way back. Every read-out, axis label and data export goes through it,
// so numbers never depend on the user's locale: the decimal point is always
// '.', whatever LC_NUMERIC says. Strings are UTF-8; micro is written as
// U+00B5 and read as U+00B5 or the Greek mu U+03BC.

#include <cstdint>
#include <string>

class ZEVONumberUnitFormatter {
public:
    ZEVONumberUnitFormatter() = default;

    // Number, then stringBeforeSuffix, then the prefix letter.
    std::string formattedStringForValue(float value) const;
    // The label (stringBeforeSuffix and prefix) that value would get, for
    // printing a whole set of values with one common prefix; *scale receives
    // the factor that turns a value into a number to write with that label
    // (0 for NaN and infinities). scale may be null.
    std::string getUnitLabelAndScaleFactor(float* scale, float value) const;
    // The value unscaled, to `significantDigits` significant digits (1 when
    // not positive), then stringBeforeSuffix: "%g" below 10^(1 − n) (0.005
    // stays 0.005 at three digits), else "%f" with the decimals the integer
    // digits leave (12.345 gives 12.3, 0.0123 gives 0.01), and one
    // significant digit in "%g" from 1e7 up and for NaN (1.23e8 gives
    // 1e+08), left-justified in n characters.
    std::string stringForValue(float value, std::int64_t significantDigits) const;
    // Leading number (white space before it skipped), scaled by a following
    // prefix letter with at most one blank before it; 0 when no number.
    float valueForFormattedString(const std::string& text) const;

    // Digits after the point for the fixed conversion, significant digits
    // for the general one.
    std::int64_t precision() const { return precision_; }
    void setPrecision(std::int64_t precision) { precision_ = precision; }
    // Multiplies every prefix bound: 10 lets values up to 9999 go unprefixed.
    float unitThresholdFactor() const { return unitThresholdFactor_; }
    void setUnitThresholdFactor(float factor) { unitThresholdFactor_ = factor; }
    // Text put between the number and the prefix, usually "" or " ".
    const std::string& stringBeforeSuffix() const { return stringBeforeSuffix_; }
    void setStringBeforeSuffix(const std::string& text) { stringBeforeSuffix_ = text; }

private:
    std::int64_t precision_ = 0;
    float unitThresholdFactor_ = 1.0f;
    std::string stringBeforeSuffix_;
};

// The name the room analyzer and the plots know it by.
using ZEVONumericUnitFormatter = ZEVONumberUnitFormatter;
