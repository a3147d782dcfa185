/*
 * Gives one control port of a plug-in a value, a text form and a set of script properties. Reads
 * go to the first instance and writes to all of them, so the instance list must not be empty and
 * the instances must outlive this object. Text passes through the port's scale points first and is
 * treated as a number only when no label matches. The script setters check the range themselves
 * and then use the same setValue() and setStringValue() as other callers.
 */
#include "ZVOAUParameter.h"

#include "LV2Instance.h"
#include "ScriptErrors.h"
#include "ZEVOScriptTextList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

ZVOAUParameter::ZVOAUParameter(tsl::ScriptableObject* container, std::vector<tsl::LV2Instance*> instances, int index)
    : OVRAElement(tsl::decodeTag),
      instances_(std::move(instances)),
      index_(index)
{
    setContainer(container, "parameters");
    // info() reads instances_ and index_, which the initializer list has already set.
    setName(info().name);
    setUniqueID(std::to_string(static_cast<unsigned>(info().portIndex)));
    declareScriptProperties();
}

const tsl::LV2Parameter& ZVOAUParameter::info() const
{
    return instances_.front()->parameters()[static_cast<std::size_t>(index_)];
}

float ZVOAUParameter::value() const { return instances_.front()->parameterValue(index_); }

bool ZVOAUParameter::setValue(float value)
{
    bool done = true;
    // The call stands before "&& done" so that it is made for every instance: after a refusal by
    // the first, the second still gets the value, and the result is false.
    for (tsl::LV2Instance* instance : instances_)
        done = instance->setParameterValue(index_, value) && done;
    return done;
}

std::string ZVOAUParameter::stringValue() const
{
    const float v = value();
    // The comparison is exact, so a value slightly off a scale point is shown as a number.
    for (const tsl::LV2ScalePoint& point : info().scalePoints) {
        if (point.value == v)
            return point.label;
    }
    char text[32];
    // "%g" keeps six significant digits: 0.25 gives "0.25", but 1234567 gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

bool ZVOAUParameter::setStringValue(const std::string& text)
{
    // Labels win over numbers: a label "2" that stands for 5 sets 5.
    for (const tsl::LV2ScalePoint& point : info().scalePoints) {
        if (point.label == text)
            return setValue(point.value);
    }
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "3.5" passes, while "3.5 dB" stops at the space and is
    // refused.
    if (text.empty() || end == text.c_str() || *end != '\0')
        return false;
    return setValue(v);
}

std::vector<std::string> ZVOAUParameter::availableIndexedValues() const
{
    std::vector<std::string> labels;
    for (const tsl::LV2ScalePoint& point : info().scalePoints)
        labels.push_back(point.label);
    return labels;
}

std::vector<std::string> ZVOAUParameter::flags() const { return flagsFor(info()); }

std::vector<std::string> ZVOAUParameter::flagsFor(const tsl::LV2Parameter& parameter)
{
    std::vector<std::string> texts;
    if (parameter.isOutput)
        texts.emplace_back("Meter (Read only)");
    if (!parameter.scalePoints.empty())
        texts.emplace_back("Values have strings");
    if (parameter.isLogarithmic)
        texts.emplace_back("Display logarithmic");
    // Every control port may be read; only inputs may be written.
    texts.emplace_back("Readable");
    if (!parameter.isOutput)
        texts.emplace_back("Writable");
    return texts;
}

// Scripts get a refusal where the editor's controls would clamp: a value
// outside the port's range, not a number, or any value for a meter.
void ZVOAUParameter::declareScriptProperties()
{
    properties_.addReal(
        "value", [this] { return double(value()); },
        [this](double v) {
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too. setValue() comes last and runs only once the other tests have passed.
            if (isReadOnly() || !(v >= minValue() && v <= maxValue()) || !setValue(float(v)))
                tsl::reportInvalidValue(kInvalidValueMessage);
        });
    properties_.addText(
        "stringValue", [this] { return stringValue(); },
        [this](const std::string& text) {
            const std::vector<std::string> labels = availableIndexedValues();
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            const bool number = !text.empty() && end != text.c_str() && *end == '\0';
            const bool label = std::find(labels.begin(), labels.end(), text) != labels.end();
            // A label needs no range test here; a number must lie within the limits before
            // setStringValue() parses the text again and stores it.
            if (isReadOnly() || (!label && !(number && v >= minValue() && v <= maxValue())) || !setStringValue(text))
                tsl::reportInvalidValue(kInvalidValueMessage);
        });
    properties_.addText("units", [this] { return units(); });
    properties_.addReal("minValue", [this] { return double(minValue()); });
    properties_.addReal("maxValue", [this] { return double(maxValue()); });
    properties_.addReal("defaultValue", [this] { return double(defaultValue()); });
    properties_.addProperty("flags", {tsl::ScriptType::List, [this] { return ZEVOScriptTextList(flags()); }, {}});
    properties_.addProperty(
        "availableIndexedValues",
        {tsl::ScriptType::List, [this] { return ZEVOScriptTextList(availableIndexedValues()); }, {}});
}
