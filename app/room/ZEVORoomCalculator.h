#pragma once
// The room-acoustic parameters of one impulse response (the full bandwidth
// or one band of it): extremes, direct-sound onset, the truncation point
// where the decay sinks into noise, the Schroeder decay curve, and from it
// T20, T30, T60 with their nonlinearity, EDT, centre time, clarity and
// definition, and curvature. All times count from the onset.
//
// Two passes: set the sample count and period, write the samples into
// IRData(), then computeDecayCurve() and computeRoomParameters(); later set
// the integration limits and the detection option and run both again.
// The integrals accumulate in single precision, each step's double sum
// rounded back to float, as the published values were computed.
//
// One thread; a calculator belongs to one band of one analysis.

#include "ZEVORoomParameterKeys.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ZEVORoomCalculator {
public:
    using Point = std::pair<double, double>; // seconds from the onset, energy

    static std::vector<std::string> availableParameters();
    static std::vector<std::string> availableParameterNames();
    // Empty for a parameter without unit and for an unknown key.
    static std::string unitsForParameter(const std::string& key);

    // A new calculator's state; the sample arrays keep their memory for the
    // next setNumberOfIRSamples().
    void reset();
    // Stores N, sets the right limit to N − 1 (0 for none) and sizes both
    // sample arrays to N.
    void setNumberOfIRSamples(std::uint64_t count);
    std::uint64_t numberOfIRSamples() const { return numberOfIRSamples_; }
    void setSamplePeriod(double period)
    {
        samplePeriod_ = period;
        decayPassIntegrals_.valid = false;
    }
    double samplePeriod() const { return samplePeriod_; }
    void setFilterDelay(double seconds) { filterDelay_ = seconds; }
    double filterDelay() const { return filterDelay_; }
    void setNoiseFloor(double energy) { noiseFloor_ = energy; }
    double noiseFloor() const { return noiseFloor_; }
    void setTeCutoff(float seconds) { teCutoff_ = seconds; }
    float teCutoff() const { return teCutoff_; }
    void setIRTimeZeroIndex(std::int64_t index) { IRTimeZeroIndex_ = index; }
    std::int64_t IRTimeZeroIndex() const { return IRTimeZeroIndex_; }
    // The earliest onset allowed; the sample period must be set first.
    void setIRTimeZeroMinValue(double seconds);
    double IRTimeZeroMinValue() const { return IRTimeZeroMinValue_; }
    std::int64_t IRTimeZeroMinIndex() const { return IRTimeZeroMinIndex_; }
    void setDecayIntegralLeftIndex(std::int64_t index) { DecayIntegralLeftIndex_ = index; }
    std::int64_t DecayIntegralLeftIndex() const { return DecayIntegralLeftIndex_; }
    void setDecayIntegralRightIndex(std::int64_t index) { DecayIntegralRightIndex_ = index; }
    std::int64_t DecayIntegralRightIndex() const { return DecayIntegralRightIndex_; }
    void setDetectDecayIntegralRightIndex(bool detect) { detectDecayIntegralRightIndex_ = detect; }
    bool detectDecayIntegralRightIndex() const { return detectDecayIntegralRightIndex_; }

    std::vector<float>& IRData()
    {
        decayPassIntegrals_.valid = false;
        return IRData_;
    }
    const std::vector<float>& IRData() const { return IRData_; }
    const std::vector<float>& DecayData() const { return DecayData_; }

    // Truncation point (when detecting), backward integration, then
    // normalizeDecayCurve().
    void computeDecayCurve();
    // Forward integrals, decay times, EDT, centre time, clarity and
    // definition, curvature; after computeDecayCurve().
    void computeRoomParameters();

    // The steps, callable alone.
    void computeIRExtremes();
    void computeDirectSoundOnset();
    void computeDecayIntegralRightIndex();
    void normalizeDecayCurve();
    void computeForwardIntegral();
    void computeReverbTime();
    void computeEarlyDecayTime();
    void computeCenterTime();
    void computeDefinitionAndClarity();

    // Least-squares line through 10·log10(y[i]) at times i·dt: the slope in
    // dB per second (not a number for fewer than two points), the intercept
    // in dB and the nonlinearity ξ in per mille.
    static double slopeForLinearLSFit(const float* y, std::int64_t n, double dt, double* intercept,
                                      double* nonlinearity);
    static double slopeForLinearLSFitDouble(const double* y, std::int64_t n, double dt, double* intercept,
                                            double* nonlinearity);

    // 0 for an unknown key; nonlinearities as floats.
    float valueForParameter(const std::string& key) const;
    // A "ξ" key shares its parameter's flag; NO for an unknown key.
    bool parameterIsValid(const std::string& key) const;
    // "N/A" when unknown or not valid.
    std::string formattedValueForParameter(const std::string& key, bool withUnits) const;
    Point regressionLineStartForParameter(const std::string& key, bool normalized) const;
    Point regressionLineEndForParameter(const std::string& key, bool normalized) const;

    float timeValueAtIndex(std::int64_t index) const;
    float lastTimeValue() const;
    float responseValueAtIndex(std::int64_t index) const;
    float maxResponseValue() const { return responseValueAtIndex(std::int64_t(IRMaxValueIndex_)); }
    float minResponseValue() const { return responseValueAtIndex(std::int64_t(IRMinValueIndex_)); }

    float IRMaxValue() const { return IRMaxValue_; }
    std::uint64_t IRMaxValueIndex() const { return IRMaxValueIndex_; }
    float IRMinValue() const { return IRMinValue_; }
    std::uint64_t IRMinValueIndex() const { return IRMinValueIndex_; }
    std::uint64_t IRAbsMaxValueIndex() const { return IRAbsMaxValueIndex_; }

    float T20() const { return T20_; }
    float T30() const { return T30_; }
    float T60() const { return T60_; }
    float EDT() const { return EDT_; }
    bool T20IsValid() const { return T20IsValid_; }
    bool T30IsValid() const { return T30IsValid_; }
    bool T60IsValid() const { return T60IsValid_; }
    bool EDTIsValid() const { return EDTIsValid_; }
    double T20Nonlinearity() const { return T20Nonlinearity_; }
    double T30Nonlinearity() const { return T30Nonlinearity_; }
    double T60Nonlinearity() const { return T60Nonlinearity_; }
    double EDTNonlinearity() const { return EDTNonlinearity_; }
    double T20Slope() const { return T20Slope_; }
    double T20Intercept() const { return T20Intercept_; }
    double T30Slope() const { return T30Slope_; }
    double T30Intercept() const { return T30Intercept_; }
    double T60Slope() const { return T60Slope_; }
    double T60Intercept() const { return T60Intercept_; }
    double EDTSlope() const { return EDTSlope_; }
    double EDTIntercept() const { return EDTIntercept_; }
    float C50() const { return C50_; }
    float C80() const { return C80_; }
    float Cte() const { return Cte_; }
    float D50() const { return D50_; }
    float D80() const { return D80_; }
    float Dte() const { return Dte_; }
    bool C50IsValid() const { return C50IsValid_; }
    bool C80IsValid() const { return C80IsValid_; }
    bool CteIsValid() const { return CteIsValid_; }
    bool D50IsValid() const { return D50IsValid_; }
    bool D80IsValid() const { return D80IsValid_; }
    bool DteIsValid() const { return DteIsValid_; }
    float Ts() const { return Ts_; }
    bool TsIsValid() const { return TsIsValid_; }
    float dcCurvature() const { return dcCurvature_; }
    bool dcCurvatureIsValid() const { return dcCurvatureIsValid_; }
    std::int64_t down5dBIndex() const { return down5dBIndex_; }
    std::int64_t down10dBIndex() const { return down10dBIndex_; }
    std::int64_t down25dBIndex() const { return down25dBIndex_; }
    std::int64_t down35dBIndex() const { return down35dBIndex_; }
    std::int64_t down65dBIndex() const { return down65dBIndex_; }

private:
    // The end of the line of a decay time fitted from the 5 dB point to e.
    Point reverbLineEnd(std::int64_t e, double scale) const;
    void clearClarityAndDefinition();

    std::vector<float> IRData_;
    std::vector<float> DecayData_;
    // D50, D80 and Dte.
    static constexpr int kClarityWindows = 3;
    // The last sample of a clarity window (half the filter delay added), −1
    // for none.
    std::int64_t clarityWindowEnd(int window) const;
    // The forward integrals where they are read: at the clarity windows'
    // ends, then at R (the last entry), summed from the onset.
    static constexpr int kReadings = kClarityWindows + 1;
    struct IntegralReadings {
        bool valid = false;
        std::int64_t onset = 0;
        std::int64_t index[kReadings] = {};
        float energy[kReadings] = {};
        float weighted[kReadings] = {};
        bool samePoints(const IntegralReadings& other) const;
    };
    // The points for the present onset, limits and windows, not summed yet.
    IntegralReadings readingPoints() const;
    // The extremes, the onset, and a curve computed up to the scaling.
    void scaleDecayCurve();
    // Summed alongside the decay curve, for computeRoomParameters() to take
    // when it reads at the same points.
    IntegralReadings decayPassIntegrals_;
    // Only inside computeRoomParameters().
    bool haveIntegrals_ = false;
    IntegralReadings integrals_;
    // The decay curve could be scaled to the onset (not 0 there).
    bool decayCurveValid_ = false;

    std::int64_t DecayIntegralLeftIndex_ = 0;
    std::int64_t DecayIntegralRightIndex_ = 0;
    bool detectDecayIntegralRightIndex_ = false;
    std::uint64_t numberOfIRSamples_ = 0;
    double samplePeriod_ = 0.0;
    double filterDelay_ = 0.0;
    double noiseFloor_ = 0.0;
    float IRMaxValue_ = 0.0f;
    std::uint64_t IRMaxValueIndex_ = 0;
    float IRMinValue_ = 0.0f;
    std::uint64_t IRMinValueIndex_ = 0;
    std::uint64_t IRAbsMaxValueIndex_ = 0;
    std::int64_t IRTimeZeroIndex_ = 0;
    std::int64_t IRTimeZeroMinIndex_ = 0;
    double IRTimeZeroMinValue_ = 0.0;
    float peakEnergy_ = 0.0f;

    float T20_ = 0.0f, T30_ = 0.0f, T60_ = 0.0f, EDT_ = 0.0f;
    bool T20IsValid_ = false, T30IsValid_ = false, T60IsValid_ = false, EDTIsValid_ = false;
    double T20Nonlinearity_ = -1.0, T30Nonlinearity_ = -1.0, T60Nonlinearity_ = -1.0, EDTNonlinearity_ = -1.0;
    double T20Slope_ = 0.0, T20Intercept_ = 0.0, T30Slope_ = 0.0, T30Intercept_ = 0.0;
    double T60Slope_ = 0.0, T60Intercept_ = 0.0, EDTSlope_ = 0.0, EDTIntercept_ = 0.0;
    float C50_ = 0.0f, C80_ = 0.0f, Cte_ = 0.0f, D50_ = 0.0f, D80_ = 0.0f, Dte_ = 0.0f;
    bool C50IsValid_ = false, C80IsValid_ = false, CteIsValid_ = false;
    bool D50IsValid_ = false, D80IsValid_ = false, DteIsValid_ = false;
    float teCutoff_ = 0.03f;
    float Ts_ = 0.0f;
    bool TsIsValid_ = false;
    float dcCurvature_ = 0.0f;
    bool dcCurvatureIsValid_ = false;
    std::int64_t down5dBIndex_ = 0, down10dBIndex_ = 0, down25dBIndex_ = 0, down35dBIndex_ = 0, down65dBIndex_ = 0;
};
