// Exports of ZEVODosimeterDataChannel: the sound level channel's parameters
// (the time weighting is always Slow and left out) with the dose settings,
// then the dose and the TWA.

#include "ZEVODosimeterDataChannel.h"

#include "ZEVONumberUnitFormatter.h"

namespace {

// One entry is a label, a tab, the value and a newline. The optional blank line goes in front of
// the entry, so the caller asks for it on the first line of a group and the text never ends with
// one.
void line(std::string& text, const char* label, const std::string& value, bool afterEmptyLine = false)
{
    if (afterEmptyLine)
        text += "\n";
    text += label;
    text += "\t";
    text += value;
    text += "\n";
}

} // namespace

ZEVOExportStructure ZEVODosimeterDataChannel::matFileStructure(const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    ZEVOExportStructure s;
    // The list starts from what matFileParameters returns and the dose settings are appended
    // behind it, so the order of these pushes is the order in the structure.
    s.parameters = matFileParameters(context, "", false);
    s.parameters.push_back(Field::scalar("CriterionLevel", criterionLevel()));
    s.parameters.push_back(Field::scalar("ThresholdLevel", threshholdLevel()));
    s.parameters.push_back(Field::scalar("ExchangeRate", exchangeRate()));
    // One call supplies both the dose and the TWA, so the two exported values belong to the same
    // readings.
    const DoseReadings r = doseReadings();
    s.data.push_back(Field::scalar("NoiseDose", r.noiseDose));
    s.data.push_back(Field::scalar("TimeWeightedAverage", r.timeWeightedAverage));
    return s;
}

std::string ZEVODosimeterDataChannel::textFileContents(const ZEVOExportContext& context) const
{
    ZEVONumberUnitFormatter formatter;
    formatter.setStringBeforeSuffix(" ");
    formatter.setPrecision(2);
    // The lambda narrows each value to float and gives no unit; the callers append dB or %
    // themselves.
    const auto formatted = [&](double v) { return formatter.formattedStringForValue(static_cast<float>(v)); };
    std::string text = textFileHead(context, "", false);
    line(text, "Criterion Level:", formatted(criterionLevel()) + "dB", true);
    line(text, "Threshold Level:", formatted(threshholdLevel()) + "dB");
    line(text, "Exchange Rate:", formatted(exchangeRate()) + "dB");
    const DoseReadings r = doseReadings();
    line(text, "Noise Dose:", formatted(r.noiseDose) + "%", true);
    line(text, "Time Weighted Average (TWA):", formatted(r.timeWeightedAverage) + "dB");
    return text;
}
