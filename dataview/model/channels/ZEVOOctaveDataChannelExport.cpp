// Exports of ZEVOOctaveDataChannel: the sound level channel's parameters
// with the filter bandwidth, the broadband levels, then every band's levels
// beside its centre frequency.

#include "ZEVOOctaveDataChannel.h"

#include "ZEVONumberUnitFormatter.h"

#include <cstdio>

namespace {

// Parallel columns: index i is the same band in each vector, so all five must stay equally long.
struct BandTable {
    std::vector<double> centre, level, maxLevel, peakLevel, equivalentLevel;
};

// Writes the label, a tab, the value and a line end. The label brings its own colon.
void line(std::string& text, const char* label, const std::string& value)
{
    text += label;
    text += "\t";
    text += value;
    text += "\n";
}

} // namespace

std::string ZEVOOctaveDataChannel::filterBandwidthName() const
{
    // Any value other than ThirdOctave is named "Octave", so the export has a bandwidth name in
    // every case.
    return bandwidth() == ThirdOctave ? "Third Octave" : "Octave";
}

namespace {

BandTable bandTable(const ZEVOOctaveDataChannel& c)
{
    BandTable t;
    const std::span<const float> centres = c.centreFrequencies();
    // The centre frequencies set the number of rows. The level getters return 0 for an index
    // beyond the band count, so the columns keep equal lengths even if the two counts differ.
    for (uint32_t i = 0; i < centres.size(); ++i) {
        t.centre.push_back(centres[i]);
        t.level.push_back(c.soundLevelAtIndex(i));
        t.maxLevel.push_back(c.soundLevelMaxAtIndex(i));
        t.peakLevel.push_back(c.soundLevelPeakAtIndex(i));
        t.equivalentLevel.push_back(c.equivalentSoundLevelAtIndex(i));
    }
    return t;
}

} // namespace

ZEVOExportStructure ZEVOOctaveDataChannel::matFileStructure(const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    // One locked snapshot, so the four overall levels belong to the same moment.
    const Readings r = readings();
    ZEVOExportStructure s;
    // Passing a name that is not empty is what makes the base class add its FilterBandwidth
    // parameter.
    s.parameters = matFileParameters(context, filterBandwidthName());
    s.data.push_back(Field::scalar("OverallLevel", r.soundLevel));
    s.data.push_back(Field::scalar("OverallMaxLevel", r.soundLevelMax));
    s.data.push_back(Field::scalar("OverallPeakLevel", r.soundLevelPeak));
    s.data.push_back(Field::scalar("OverallEquivalentLevel", r.equivalentSoundLevel));
    BandTable t = bandTable(*this);
    // Each column is moved out of the table, so t must not be read again after its vector has been
    // handed over. The fields follow the column order of the text export.
    s.data.push_back(Field::vector("CenterFrequency", std::move(t.centre), Field::Kind::Single));
    s.data.push_back(Field::vector("Level", std::move(t.level), Field::Kind::Single));
    s.data.push_back(Field::vector("MaxLevel", std::move(t.maxLevel), Field::Kind::Single));
    s.data.push_back(Field::vector("PeakLevel", std::move(t.peakLevel), Field::Kind::Single));
    s.data.push_back(Field::vector("EquivalentLevel", std::move(t.equivalentLevel), Field::Kind::Single));
    return s;
}

std::string ZEVOOctaveDataChannel::textFileContents(const ZEVOExportContext& context) const
{
    ZEVONumberUnitFormatter formatter;
    formatter.setStringBeforeSuffix(" ");
    formatter.setPrecision(2);
    const auto formatted = [&](double v) { return formatter.formattedStringForValue(static_cast<float>(v)) + "dB"; };
    const Readings r = readings();
    // The head formats its numbers with a formatter of its own, so the precision of 2 set above
    // applies just to the overall levels.
    std::string text = textFileHead(context, filterBandwidthName());
    text += "\n";
    line(text, "Overall Level:", formatted(r.soundLevel));
    line(text, "Overall Max Level:", formatted(r.soundLevelMax));
    line(text, "Overall Peak Level:", formatted(r.soundLevelPeak));
    line(text, "Overall Equivalent Level:", formatted(r.equivalentSoundLevel));
    // The titles stand in the order of the values in the row format below; a new column has to be
    // added in both places.
    text += "\n\n'Center Frequency'\t'Level'\t'Max Level'\t'Peak Level'\t'Equivalent Level':\n";
    const BandTable t = bandTable(*this);
    for (size_t i = 0; i < t.centre.size(); ++i) {
        char row[160];
        // A centre of 1000 with four levels of 94 gives "1000.0" and four times "94.000", 35
        // characters with tabs and line end. snprintf stops at the size of the row, so longer
        // output would be cut and not overrun the buffer.
        std::snprintf(row, sizeof row, "%1.1f\t%1.3f\t%1.3f\t%1.3f\t%1.3f\n", t.centre[i], t.level[i], t.maxLevel[i],
                      t.peakLevel[i], t.equivalentLevel[i]);
        text += row;
    }
    return text;
}
