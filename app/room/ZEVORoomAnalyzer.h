#pragma once
// The room analyzer's engine. It owns the impulse response under analysis,
// splits it into octave or third-octave bands (a multirate bank: the lower
// bands are filtered after halving the rate as often as they need, so a few
// band filters designed for 44.1 and 48 kHz serve every band), runs one
// ZEVORoomCalculator per band and for the full bandwidth, and answers the
// window's, the scripts' and the exports' questions about the results.
//
// Every analysis: fill roomResponse(), computeFilteredIRs(), set the
// limits, the detection option and te, computeRoomParameters(); a change of
// the limits, the option or te repeats only the last step, a change of the
// bandwidth both. Bands are analysed only at the six standard rates (exact);
// at any other rate only the full bandwidth is. An empty response, or one
// without a positive rate, is not analysed at all.
//
// Main thread; the engine and its calculators are not shared.

#include "ZEVOAudioFile.h"
#include "ZEVORoomCalculator.h"
#include "ZEVORoomImpulseResponse.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZEVORoomAnalyzer {
public:
    ZEVORoomAnalyzer();
    ~ZEVORoomAnalyzer();
    ZEVORoomAnalyzer(const ZEVORoomAnalyzer&) = delete;
    ZEVORoomAnalyzer& operator=(const ZEVORoomAnalyzer&) = delete;

    ZEVORoomImpulseResponse& roomResponse() { return roomResponse_; }
    const ZEVORoomImpulseResponse& roomResponse() const { return roomResponse_; }
    double samplePeriod() const { return samplePeriod_; }
    std::int64_t numberOfIRSamples() const { return roomResponse_.responseData().dataLength(); }

    // 0 octave bands, 1 third octave (any other value means octave); call
    // computeFilteredIRs() after changing it.
    std::int64_t filterBandwidth() const { return filterBandwidth_; }
    void setFilterBandwidth(std::int64_t bandwidth) { filterBandwidth_ = bandwidth; }
    const std::vector<std::string>& filterBandKeys() const;
    const std::vector<std::string>& filterBandKeysN3() const;
    // The list of the current bandwidth, "Full Bandwidth" first.
    const std::vector<std::string>& currentBandKeys() const;
    std::int64_t validSampleRateSelection() const;

    // First pass: the band table anew, each calculator's first pass, the
    // integration limits reset to the whole response.
    void computeFilteredIRs();
    // One halving of the rate as the bank does it: the decimation low-pass
    // with state row `step` (cleared by computeFilteredIRs), then every
    // second sample from the first; answers ceil(n ÷ 2).
    std::uint32_t decimateInputData(double* data, std::uint32_t n, int step);

    // Second pass over every band of the current bandwidth: the limits
    // converted to the band's rate, the detection option, then the
    // calculator's passes.
    void computeRoomParameters();
    std::int64_t DecayIntegralLeftIndex() const { return DecayIntegralLeftIndex_; }
    void setDecayIntegralLeftIndex(std::int64_t index) { DecayIntegralLeftIndex_ = index; }
    std::int64_t DecayIntegralRightIndex() const { return DecayIntegralRightIndex_; }
    void setDecayIntegralRightIndex(std::int64_t index) { DecayIntegralRightIndex_ = index; }
    bool detectDecayIntegralRightIndex() const { return detectDecayIntegralRightIndex_; }
    void setDetectDecayIntegralRightIndex(bool detect) { detectDecayIntegralRightIndex_ = detect; }
    float teCutoff() const { return teCutoff_; }
    // Ignored when equal, negative or not a number; otherwise passed to
    // every calculator (run computeRoomParameters() then).
    void setTeCutoff(float seconds);
    const std::string& currentFilterBandKey() const { return currentFilterBandKey_; }
    void setCurrentFilterBandKey(const std::string& key) { currentFilterBandKey_ = key; }

    // One band's data; none, empty or 0 for a key without calculator.
    const ZEVORoomCalculator* roomCalculationForKey(const std::string& key) const;
    const std::vector<float>* IRDataForKey(const std::string& key) const;
    std::vector<float> squaredIRDataForKey(const std::string& key) const;
    // Scaled so the largest magnitude is 1.
    std::vector<float> normalizedIRDataForKey(const std::string& key) const;
    std::vector<float> normalizedSquaredIRDataForKey(const std::string& key) const;
    const std::vector<float>* DecayCurveDataForKey(const std::string& key) const;
    std::int64_t decayCurveLengthForKey(const std::string& key) const;
    // Scaled to 1 at the onset.
    std::vector<float> normalizedDecayCurveDataForKey(const std::string& key) const;
    // One sample of the squared response or of the decay curve, equal to
    // the vectors' above at that index (clamped into them; 0 when empty),
    // without copying a band's whole response.
    float squaredIRValueForKey(const std::string& key, std::int64_t index, bool normalized) const;
    float decayCurveValueForKey(const std::string& key, std::int64_t index, bool normalized) const;
    // The band's rate divisor (the standard schedule's for a band without
    // calculator).
    std::int64_t dataDecimationFactorForKey(const std::string& key) const;

    // One parameter over the bands of the current bandwidth, lowest first.
    // −1 for a band where it is not valid.
    std::vector<float> octaveBandDataForParameter(const std::string& parameter) const;
    float peakValueForParameter(const std::string& parameter) const;
    float minimumValueForParameter(const std::string& parameter) const;
    std::int64_t peakValueIndexForParameter(const std::string& parameter) const;

    enum class Range { Low, Mid, High };
    // Valid only when the parameter is valid in every band of the range.
    bool rangeValueIsValid(Range range, const std::string& parameter) const;
    // The mean over the range; 0 when not valid.
    float rangeValue(Range range, const std::string& parameter) const;
    // "N/A" when not valid and for the nonlinearities.
    std::string formattedRangeValue(Range range, const std::string& parameter, bool withUnits) const;
    bool lowFreqValueForParameterIsValid(const std::string& p) const { return rangeValueIsValid(Range::Low, p); }
    bool midFreqValueForParameterIsValid(const std::string& p) const { return rangeValueIsValid(Range::Mid, p); }
    bool highFreqValueForParameterIsValid(const std::string& p) const { return rangeValueIsValid(Range::High, p); }
    float lowFreqValueForParameter(const std::string& p) const { return rangeValue(Range::Low, p); }
    float midFreqValueForParameter(const std::string& p) const { return rangeValue(Range::Mid, p); }
    float highFreqValueForParameter(const std::string& p) const { return rangeValue(Range::High, p); }

    // Times from the first full-rate sample; raw samples.
    float timeValueAtIndex(std::int64_t index) const;
    float lastTimeValue() const;
    float responseValueAtIndex(std::int64_t index) const;
    // The raw response's largest and smallest samples.
    float maxResponseValue() const;
    float minResponseValue() const;

    // Exports. writeDataToFile() chooses by the extension, compared exactly:
    // "mat", "aif"/"caf"/"wav", "csv" (comma-separated), anything else
    // tab-separated text. Each answers whether the file was written; a
    // failure is shown through the channel export's failure presenter and
    // leaves an earlier file as it was.
    bool includeRawIRInDataExport() const { return includeRawIRInDataExport_; }
    void setIncludeRawIRInDataExport(bool include) { includeRawIRInDataExport_ = include; }
    bool writeDataToFile(const std::string& path);
    bool writeDataToTextFile(const std::string& path, const std::string& delimiter);
    bool writeDataToMatFile(const std::string& path);
    bool writeDataToAudioFile(const std::string& path);
    // The whole text report.
    std::string textReport(const std::string& delimiter) const;
    // The parameter table as an HTML document; "White" or any other scheme.
    std::string getHTMLParameterDataStringForColorScheme(const std::string& scheme) const;
    // The clock of the exports' header (local calendar time); tests fix it.
    void setClock(std::function<std::tm()> clock) { clock_ = std::move(clock); }
    // "Created by <name>, version <version>, on <date>.\n"
    std::string headerLine() const;

private:
    ZEVORoomCalculator* calculatorFor(const std::string& key) const;
    // What a calculator's last computation was given. Computing again with
    // the same gives the same results, so the second pass leaves it.
    struct Inputs {
        std::int64_t left = 0;
        std::int64_t right = 0;
        bool detect = false;
        float te = 0.0f;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const ZEVORoomCalculator& c);
    std::map<const ZEVORoomCalculator*, Inputs> computedWith_;
    const std::vector<std::string>& rangeKeys(Range range) const;
    // The formatted values of one row of the parameter table.
    std::vector<std::string> bandRow(const std::string& key) const;
    std::vector<std::string> rangeRow(Range range) const;

    ZEVORoomImpulseResponse roomResponse_;
    double samplePeriod_ = 0.0;
    std::map<std::string, std::unique_ptr<ZEVORoomCalculator>> filteredRoomResponses_;
    // The bandwidth the band table was made for. Ten octave keys are also
    // third-octave keys ("1 k"), so a table of the other bandwidth must not
    // answer for them.
    bool tableIsThirdOctave_ = false;
    std::int64_t filterBandwidth_ = 0;
    std::int64_t DecayIntegralLeftIndex_ = 0;
    std::int64_t DecayIntegralRightIndex_ = 0;
    bool detectDecayIntegralRightIndex_ = false;
    float teCutoff_ = 0.03f;
    std::string currentFilterBandKey_;
    bool includeRawIRInDataExport_ = false;
    std::array<std::array<double, 5>, 15> decimationFilterHistory_ {};
    ZEVOAudioFile audioFile_;
    std::function<std::tm()> clock_;
};
