/*
 * Converts values between a generator's property and the control bound to it, and keeps the
 * converters in one process-wide map by name. A binding asks for a converter by name, sends the
 * property's value through transformedValue() and, where reversal is allowed, the control's value
 * back through reverseTransformedValue(). The numeric converters calculate in double but read and
 * return single precision. Registration has to come before the lookup, since an unknown name
 * yields a null pointer.
 */
#include "ZEVOSigGenValueTransformers.h"

#include "UIStrings.h"

#include <cstdio>
#include <map>

namespace {

const char* typeName(const tsl::Value& value)
{
    switch (value.type()) {
    case tsl::Value::Type::String: return "String";
    case tsl::Value::Type::Data: return "Data";
    case tsl::Value::Type::Array: return "Array";
    case tsl::Value::Type::Dictionary: return "Dictionary";
    default: return "Number";
    }
}

// A number as single precision; false, logged, for anything else.
bool floatValue(const tsl::Value& value, float& out)
{
    if (!value.isNumber()) {
        std::fprintf(stderr, "Value (%s) does not respond to -floatValue.\n", typeName(value));
        return false;
    }
    out = static_cast<float>(value.toDouble());
    return true;
}

// The map is built on first use, so a call made during static initialisation still finds it
// constructed. It has no lock.
std::map<std::string, std::shared_ptr<const ZEVOValueTransformer>>& registry()
{
    static std::map<std::string, std::shared_ptr<const ZEVOValueTransformer>> transformers;
    return transformers;
}

} // namespace

tsl::Value ZEVOValueTransformer::reverseTransformedValue(const tsl::Value&) const { return {}; }

BooleanToTextXformer::BooleanToTextXformer(std::string trueString, std::string falseString)
    : trueString_(std::move(trueString)),
      falseString_(std::move(falseString))
{
}

tsl::Value BooleanToTextXformer::transformedValue(const tsl::Value& value) const
{
    if (value.isNone())
        return {};
    // Text such as "true" is not read as a boolean; it is logged and gives none.
    if (!value.isNumber()) {
        std::fprintf(stderr, "Value (%s) does not respond to -boolValue.\n", typeName(value));
        return {};
    }
    return value.toBool() ? trueString_ : falseString_;
}

tsl::Value MultiplierValueXformer::transformedValue(const tsl::Value& value) const
{
    float v = 0;
    if (value.isNone() || !floatValue(value, v))
        return {};
    // With a multiplier of 100, 0.25 becomes 25, and the reverse turns 25 back into 0.25.
    return static_cast<float>(v * multiplierConstant_);
}

tsl::Value MultiplierValueXformer::reverseTransformedValue(const tsl::Value& value) const
{
    float v = 0;
    if (value.isNone() || !floatValue(value, v))
        return {};
    return static_cast<float>(v / multiplierConstant_);
}

tsl::Value CircularSliderValueXformer::transformedValue(const tsl::Value& value) const
{
    float v = 0;
    if (value.isNone() || !floatValue(value, v))
        return {};
    // The sign picks the direction, which keeps the result within half a turn. With a multiplier
    // of 1, 0.25 becomes −0.25, −0.25 becomes 0.25 and 0 becomes −0.5.
    return static_cast<float>(v >= 0 ? v * multiplierConstant_ - 0.5 : v * multiplierConstant_ + 0.5);
}

tsl::Value CircularSliderValueXformer::reverseTransformedValue(const tsl::Value& value) const
{
    float v = 0;
    if (value.isNone() || !floatValue(value, v))
        return {};
    // With a multiplier of 1, −0.25 returns to 0.25 and −0.5 to 0. A forward 0.5 gives 0, which
    // comes back as −0.5, the same point of the dial.
    return static_cast<float>(v >= 0 ? (v - 0.5) / multiplierConstant_ : (v + 0.5) / multiplierConstant_);
}

namespace ZEVOValueTransformers {

void setValueTransformer(const std::string& name, std::shared_ptr<const ZEVOValueTransformer> transformer)
{
    // A caller still holding the replaced transformer keeps it alive through its own shared
    // pointer.
    registry()[name] = std::move(transformer);
}

std::shared_ptr<const ZEVOValueTransformer> valueTransformer(const std::string& name)
{
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second;
}

void registerGeneratorTransformers()
{
    setValueTransformer(kAHundredToOne, std::make_shared<MultiplierValueXformer>(100));
    setValueTransformer(kThreeHundredSixtyToOne, std::make_shared<MultiplierValueXformer>(360));
    setValueTransformer(kCircularSliderInvert, std::make_shared<CircularSliderValueXformer>(1));
    setValueTransformer(kBooleanToStartStop,
                        std::make_shared<BooleanToTextXformer>(tsl::uiString("Stop"), tsl::uiString("Start")));
}

} // namespace ZEVOValueTransformers
