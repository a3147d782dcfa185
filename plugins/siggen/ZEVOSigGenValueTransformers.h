#pragma once
// The value transformers the generator controls are bound through, where a
// control's scale differs from its generator property's, and the
// process-wide registry that names them. Values are property-list values:
// none (no value) gives none; a value of the wrong type is logged and gives
// none, so a bad binding never throws into the toolkit's event loop.

#include "Value.h"

#include <memory>
#include <string>

class ZEVOValueTransformer {
public:
    virtual ~ZEVOValueTransformer() = default;
    virtual bool allowsReverseTransformation() const = 0;
    virtual tsl::Value transformedValue(const tsl::Value& value) const = 0;
    // None for a transformer that cannot reverse.
    virtual tsl::Value reverseTransformedValue(const tsl::Value& value) const;
};

// A boolean as one of two texts ("Stop"/"Start" on a play button).
class BooleanToTextXformer : public ZEVOValueTransformer {
public:
    BooleanToTextXformer(std::string trueString, std::string falseString);
    bool allowsReverseTransformation() const override { return false; }
    tsl::Value transformedValue(const tsl::Value& value) const override;

private:
    std::string trueString_;
    std::string falseString_;
};

// A number scaled by a constant m, reversible; single precision both ways.
class ZEVOScalingValueTransformer : public ZEVOValueTransformer {
public:
    explicit ZEVOScalingValueTransformer(double multiplier) : multiplierConstant_(multiplier) {}
    void setMultiplier(double multiplier) { multiplierConstant_ = multiplier; }
    bool allowsReverseTransformation() const override { return true; }

protected:
    double multiplierConstant_;
};

// v × m forwards, v / m back (levels as 0 … 100 on a control of a 0 … 1
// property).
class MultiplierValueXformer : public ZEVOScalingValueTransformer {
public:
    using ZEVOScalingValueTransformer::ZEVOScalingValueTransformer;
    tsl::Value transformedValue(const tsl::Value& value) const override;
    tsl::Value reverseTransformedValue(const tsl::Value& value) const override;
};

// Turns a circular control's value by half a turn on −0.5 … 0.5, so that 0
// sits at the opposite side of the dial.
class CircularSliderValueXformer : public ZEVOScalingValueTransformer {
public:
    using ZEVOScalingValueTransformer::ZEVOScalingValueTransformer;
    tsl::Value transformedValue(const tsl::Value& value) const override;
    tsl::Value reverseTransformedValue(const tsl::Value& value) const override;
};

namespace ZEVOValueTransformers {

inline constexpr const char* kAHundredToOne = "AHundredToOne";
inline constexpr const char* kThreeHundredSixtyToOne = "ThreeHundredSixtyToOne";
inline constexpr const char* kCircularSliderInvert = "CircularSliderInvert";
inline constexpr const char* kBooleanToStartStop = "BooleanToStartStop";

// Replaces any transformer registered under the name. Main thread.
void setValueTransformer(const std::string& name, std::shared_ptr<const ZEVOValueTransformer> transformer);
// nullptr for a name nobody registered.
std::shared_ptr<const ZEVOValueTransformer> valueTransformer(const std::string& name);
// The four the generator window's controls use; "Stop"/"Start" are the
// play button's texts.
void registerGeneratorTransformers();

} // namespace ZEVOValueTransformers
