// The room analyzer's export files: the text report (tab- or
// comma-separated), the MAT-file of nested structures, and the normalised
// full-bandwidth response as a mono audio file.

#include "ZEVORoomAnalyzer.h"

#include "Version.h"
#include "ZEVOChannelExport.h"
#include "ZEVOMatFile.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVORoomBandPlan.h"
#include "ZEVORoomFormatting.h"

#include <filesystem>
#include <iomanip>
#include <locale>
#include <span>
#include <sstream>

using namespace tsl::room;

namespace {

// extension() answers with its dot, so ".wav" becomes "wav"; without an extension the empty string
// comes back unchanged, as substr(1) would throw on it. Letter case is kept, so "WAV" does not
// match the "wav" that writeDataToFile() compares with.
std::string extensionOf(const std::string& path)
{
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

// "EEEE, MMMM d, yyyy 'at' hh:mm:ss a" in English, whatever the locale.
std::string headerDate(const std::tm& t)
{
    // The classic locale keeps the day and month names English even when the program sets another
    // global locale. The day of the month is streamed as a plain number because %d would pad it:
    // the fifth prints as 5, not 05. %A reads tm_wday, so a clock given to setClock() must fill
    // that field too, not just the date.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&t, "%A, %B ") << t.tm_mday << std::put_time(&t, ", %Y at %I:%M:%S %p");
    return out.str();
}

std::tm localNow()
{
    // localtime_r fills this function's own tm, where localtime would answer a pointer to a buffer
    // shared by the whole process.
    const std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    return t;
}

// A view, not a copy: the vector must stay alive and unchanged for as long as the bytes are read.
template <typename T> std::span<const std::byte> bytesOf(const std::vector<T>& v)
{
    return std::as_bytes(std::span<const T>(v));
}

// Stores the number as a 1×1 double array. The span views this call's own parameter, so those
// bytes exist only until the call returns.
void addScalar(ZEVOMatStructDataElement& s, const std::string& name, double value)
{
    s.addNumericArray(name, {1, 1}, std::as_bytes(std::span<const double>(&value, 1)), {},
                      ZEVOMatDataElement::miDOUBLE);
}

// Stores a row vector, 1×N, in single precision. The element type must stay in step with the
// vector's float, since the bytes are handed over untyped.
void addSingles(ZEVOMatStructDataElement& s, const std::string& name, const std::vector<float>& values)
{
    s.addNumericArray(name, {1, std::int32_t(values.size())}, bytesOf(values), {}, ZEVOMatDataElement::miSINGLE);
}

// Puts the delimiter between cells only, so {"a", "b"} with "," gives a,b and an empty list gives
// an empty string. Cells go in as they are, without quoting.
std::string join(const std::vector<std::string>& cells, const std::string& delimiter)
{
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i)
        out += (i ? delimiter : std::string()) + cells[i];
    return out;
}

} // namespace

std::string ZEVORoomAnalyzer::headerLine() const
{
    // A clock set through setClock() wins over the system's, which lets a test obtain the same
    // header on every run.
    const std::tm now = clock_ ? clock_() : localNow();
    return "Created by " + tsl::applicationName() + ", version " + tsl::applicationVersion() + ", on " + headerDate(now)
        + ".\n";
}

// Makes one cell per entry of kParameters, in that order, which is also the order of the headings
// in the text and HTML tables. A band without calculator still gets a full row of "N/A", so the
// columns stay aligned. Units are left out because the headings carry them.
std::vector<std::string> ZEVORoomAnalyzer::bandRow(const std::string& key) const
{
    std::vector<std::string> cells;
    const ZEVORoomCalculator* c = calculatorFor(key);
    for (const auto& info : kParameters)
        cells.push_back(c ? c->formattedValueForParameter(std::string(info.key), false) : "N/A");
    return cells;
}

// The counterpart of bandRow() for a frequency range, with the same columns; formattedRangeValue()
// supplies the "N/A" cells.
std::vector<std::string> ZEVORoomAnalyzer::rangeRow(Range range) const
{
    std::vector<std::string> cells;
    for (const auto& info : kParameters)
        cells.push_back(formattedRangeValue(range, std::string(info.key), false));
    return cells;
}

bool ZEVORoomAnalyzer::writeDataToFile(const std::string& path)
{
    const std::string ext = extensionOf(path);
    if (ext == "mat")
        return writeDataToMatFile(path);
    if (ext == "aif" || ext == "caf" || ext == "wav")
        return writeDataToAudioFile(path);
    return writeDataToTextFile(path, ext == "csv" ? "," : "\t");
}

std::string ZEVORoomAnalyzer::textReport(const std::string& d) const
{
    ZEVONumericUnitFormatter formatter;
    formatter.setPrecision(3);
    formatter.setStringBeforeSuffix(" ");
    std::string header = headerLine();
    // The header line has commas in its own text and in the date, so in a comma-separated report
    // it is quoted to remain one cell. The final newline is cut off first and put back after the
    // closing quote.
    if (d == ",")
        header = "\"" + header.substr(0, header.size() - 1) + "\"\n";
    std::string out = header;
    out += "Tool:" + d + "Room Analyzer\n";
    out += "Sample Rate:" + d + formatter.formattedStringForValue(float(roomResponse_.nominalSampleRate())) + "Hz\n";
    out += "Sample Period:" + d + formatter.formattedStringForValue(float(samplePeriod_)) + "s\n";
    // The precision applies to the calls that follow, so this must stay after the two sample
    // lines, which use 3.
    formatter.setPrecision(1);
    out += "Early Time Cutoff (te):" + d + formatter.formattedStringForValue(teCutoff_) + "s\n";
    out += "Filter Bandwidth:" + d + (filterBandwidth_ == 1 ? "Third Octave" : "Octave") + "\n";

    std::vector<std::string> heading {"Frequency Band (Hz)"};
    for (const auto& info : kParameters)
        heading.push_back(info.unit.empty() ? std::string(info.key)
                                            : std::string(info.key) + " (" + std::string(info.unit) + ")");
    out += join(heading, d) + "\n";
    // Takes the cells by value because it inserts the row's label in front of them; the label
    // fills the column headed "Frequency Band (Hz)".
    const auto row = [&](const std::string& label, std::vector<std::string> cells) {
        cells.insert(cells.begin(), label);
        out += join(cells, d) + "\n";
    };
    row(kFullBandwidth, bandRow(kFullBandwidth));
    row("Low", rangeRow(Range::Low));
    row("Mid", rangeRow(Range::Mid));
    row("High", rangeRow(Range::High));
    const auto& keys = currentBandKeys();
    // Starts at 1 because entry 0 is the full bandwidth, already written above the ranges.
    for (std::size_t i = 1; i < keys.size(); ++i)
        row(keys[i], bandRow(keys[i]));

    const std::vector<float> response = normalizedIRDataForKey(kFullBandwidth);
    // Without a full-bandwidth calculator the response is empty, and the section is left out
    // together with its heading.
    if (includeRawIRInDataExport_ && !response.empty()) {
        out += "\nTime" + d + "Impulse Response\n";
        for (std::size_t i = 0; i < response.size(); ++i)
            out += general6(double(i) * samplePeriod_) + d + general6(double(response[i])) + "\n";
    }
    return out;
}

bool ZEVORoomAnalyzer::writeDataToTextFile(const std::string& path, const std::string& delimiter)
{
    // Without a shared writer the answer is false and no report is built.
    ZEVOChannelExportWriter* writer = ZEVOChannelExportWriter::shared();
    return writer && writer->writeTextFile(path, textReport(delimiter));
}

bool ZEVORoomAnalyzer::writeDataToMatFile(const std::string& path)
{
    ZEVOMatFile file;
    file.setDescriptiveText(headerLine());
    const std::string stem = std::filesystem::path(path).stem().string();
    // The structure is named after the file without its extension, passed through the sanitizer.
    // The result is a plain pointer used only while file lives in this function.
    ZEVOMatStructDataElement* top =
        file.getNewStructureWithName(ZEVOChannelExport::getSanitizedMatStructName(stem, "VX"));

    auto parameters = std::make_unique<ZEVOMatStructDataElement>("Parameters");
    parameters->addCharacterVector("Tool", "Room Analyzer");
    addScalar(*parameters, "SampleRate", roomResponse_.nominalSampleRate());
    addScalar(*parameters, "SamplePeriod", samplePeriod_);
    addSingles(*parameters, "EarlyTimeCutoff", {teCutoff_});
    parameters->addCharacterVector("FilterBandwidth", filterBandwidth_ == 1 ? "Third Octave" : "Octave");
    // The structure is filled before this line because the move leaves parameters null; the two
    // structures further down follow the same order.
    top->addStructure(std::move(parameters));

    auto results = std::make_unique<ZEVOMatStructDataElement>("RoomParameters");
    // Builds one substructure with a scalar for each entry of kParameters. The value source is
    // passed in, so the full bandwidth and the three ranges get identical fields.
    const auto addValues = [&](const std::string& name, const std::function<float(const std::string&)>& value) {
        auto s = std::make_unique<ZEVOMatStructDataElement>(name);
        for (const auto& info : kParameters)
            addScalar(*s, std::string(info.key), double(value(std::string(info.key))));
        results->addStructure(std::move(s));
    };
    const ZEVORoomCalculator* full = calculatorFor(kFullBandwidth);
    // The fields are numeric, so a missing calculator gives 0 here where the text report prints
    // "N/A"; rangeValue() likewise answers 0 for a range that is not valid.
    addValues("FullBandwidth", [&](const std::string& k) { return full ? full->valueForParameter(k) : 0.0f; });
    addValues("LowFrequency", [&](const std::string& k) { return rangeValue(Range::Low, k); });
    addValues("MidFrequency", [&](const std::string& k) { return rangeValue(Range::Mid, k); });
    addValues("HighFrequency", [&](const std::string& k) { return rangeValue(Range::High, k); });
    addSingles(*results, "CenterFrequency",
               filterBandwidth_ == 1 ? thirdOctaveCentreFrequencies() : octaveCentreFrequencies());
    const auto& keys = currentBandKeys();
    for (const auto& info : kParameters) {
        std::vector<float> values;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const ZEVORoomCalculator* c = calculatorFor(keys[i]);
            // A band without calculator adds a 0 instead of being skipped, so position i - 1 in
            // each array belongs to keys[i].
            values.push_back(c ? c->valueForParameter(std::string(info.key)) : 0.0f);
        }
        addSingles(*results, std::string(info.key), values);
    }
    top->addStructure(std::move(results));

    if (includeRawIRInDataExport_) {
        const std::vector<float> response = normalizedIRDataForKey(kFullBandwidth);
        std::vector<float> times(response.size());
        // The product is formed in double and rounded to single once, so rounding errors do not
        // add up along the response as they would with a running sum.
        for (std::size_t i = 0; i < times.size(); ++i)
            times[i] = float(double(i) * samplePeriod_);
        auto ir = std::make_unique<ZEVOMatStructDataElement>("IRData");
        addSingles(*ir, "Time", times);
        addSingles(*ir, "ImpulseResponse", response);
        top->addStructure(std::move(ir));
    }
    return ZEVOChannelExport::writeMatFileObject(file, path);
}

bool ZEVORoomAnalyzer::writeDataToAudioFile(const std::string& path)
{
    // Rate and channel count are set before createWithPath(), so they are in place when the file
    // is created.
    const double rate = roomResponse_.nominalSampleRate();
    audioFile_.currentDataCASBD().mSampleRate = rate;
    audioFile_.currentFileCASBD().mSampleRate = rate;
    audioFile_.setNumberOfChannels(1);
    // A failure is told as the other formats tell theirs.
    if (!audioFile_.createWithPath(path))
        return ZEVOChannelExport::reportWriteFailure(path, "the audio file could not be created there");
    audioFile_.setFileType(extensionOf(path));
    const std::vector<float> response = normalizedIRDataForKey(kFullBandwidth);
    bool written = true;
    // With an empty response the file is still created and closed, just without samples, and that
    // counts as success.
    if (!response.empty())
        written = audioFile_.addAudioData(response.data(), int(response.size()), 1) && audioFile_.writeAudioData();
    // Closing gets its own statement so that it also happens after a failed write; inside the
    // condition below, a false written would skip it.
    const bool closed = audioFile_.close();
    if (!(written && closed))
        return ZEVOChannelExport::reportWriteFailure(path, "the samples could not be written");
    return true;
}
