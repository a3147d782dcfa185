/*
 * Presents one control port, chosen by its index, for a whole group of LV2 instances. Reads come
 * from the first instance and writes go to all of them, so the group stays in step while changes
 * pass through here. Conversion to and from text tries the port's scale point labels before plain
 * numbers.
 */
#include "ZVOAUParameter.h"

#include "LV2Instance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

ZVOAUParameter::ZVOAUParameter(std::vector<tsl::LV2Instance*> instances, int index)
    : instances_(std::move(instances)), index_(index)
{
}

const tsl::LV2Parameter& ZVOAUParameter::info() const
{
    // Needs a non-empty instance list and an index inside the first instance's parameters.
    return instances_.front()->parameters()[static_cast<std::size_t>(index_)];
}

std::string ZVOAUParameter::uniqueID() const { return std::to_string(info().portIndex); }

float ZVOAUParameter::value() const { return instances_.front()->parameterValue(index_); }

bool ZVOAUParameter::setValue(float value)
{
    bool done = true;
    // The call stands left of && so that an instance still gets the value after an earlier one
    // refused it.
    for (tsl::LV2Instance* instance : instances_)
        done = instance->setParameterValue(index_, value) && done;
    return done;
}

std::string ZVOAUParameter::stringValue() const
{
    const float v = value();
    // The match is exact: with points at 0 and 1, a value of 0.5 has no label and reads "0.5".
    for (const tsl::LV2ScalePoint& point : info().scalePoints) {
        if (point.value == v)
            return point.label;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

bool ZVOAUParameter::setStringValue(const std::string& text)
{
    for (const tsl::LV2ScalePoint& point : info().scalePoints) {
        if (point.label == text)
            return setValue(point.value);
    }
    // The whole text must be the number: "3.5" is taken, while "3.5 dB" stops at the space and is
    // refused.
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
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
