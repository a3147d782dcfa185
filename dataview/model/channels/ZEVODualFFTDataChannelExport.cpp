// MAT-file and text export of ZEVODualFFTDataChannel: both inputs' and the
// analysis' parameters, the full-resolution transfer functions with
// coherence, group delay, SNR and cross spectrum, the windowed transfer
// function when an impulse-response window is set, the impulse responses and
// the cross-correlation.

#include "ZEVODualFFTDataChannel.h"

#include "ZEVOChannelExportFrame.h"
#include "ZEVODataChannelClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Field = ZEVOExportField;

// Gathers every exported curve once into columns and writes them either as named MAT structures or
// as tab-separated tables. collect computes the transfer functions, converts magnitudes to dB,
// derives delays and builds the frequency and time axes. matFileStructure and textFileContents
// each call it and add the measurement parameters, and writeDataToFile hands both to the shared
// export frame as callbacks. Full-resolution, windowed and time-domain columns have different
// lengths, n, M and N, so each group has its own axis. An empty data buffer leaves all columns
// empty and the counts at zero.
struct Columns {
    std::uint32_t n = 0; // full-resolution rows
    std::uint32_t M = 0; // windowed rows
    double df = 0.0; // full-resolution Δf
    double dfw = 0.0; // windowed Δf
    double T = 0.0; // analysed sample period
    std::vector<double> frequency, tf1Mag, tf1Phase, tf2Mag, tf2Phase, groupDelay, coherence, snr, crossMag, crossPhase,
        textPhase;
    std::vector<double> wFrequency, wTf1Mag, wTf1Phase, wTf2Mag, wTf2Phase, wGroupDelay;
    std::vector<double> time, ir1, ir2, shift, xcorr;
};

// Widens the first n values to double. If v is shorter than n the result is shorter too, so
// callers that index up to n must ask for no more than the buffer holds.
std::vector<double> head(const std::vector<float>& v, std::uint32_t n)
{
    return {v.begin(), v.begin() + std::min<std::size_t>(n, v.size())};
}

std::string line(const char* format, double a)
{
    char b[64];
    // snprintf cuts the text to the buffer size; the "%1.7e" used below needs far less than 64
    // characters.
    std::snprintf(b, sizeof b, format, a);
    return b;
}

} // namespace

bool ZEVODualFFTDataChannel::writeDataToFile(const std::string& path)
{
    // Both callbacks capture this, so the channel must stay alive for as long as the frame may
    // call them.
    return ZEVOChannelExportFrame::writeDataToFile(
        path,
        [this](const ZEVOExportContext& c) {
            MatLayout layout = matFileStructure(c);
            ZEVOExportStructure s;
            s.parameters = std::move(layout.parameters);
            // The curves travel in named substructures with their own field lists, so the main
            // structure carries parameters only.
            s.hasData = false;
            // The binding is a non-const reference so that the names and field vectors are moved
            // out of the local layout instead of being copied.
            for (auto& [name, fields] : layout.subStructures)
                s.further.push_back({std::move(name), std::move(fields)});
            return s;
        },
        [this](const ZEVOExportContext& c) { return textFileContents(c); });
}

namespace {

// The channel is not const because the transfer functions are computed here. lines excludes bin 0,
// which is added back as a row: 400 guardbanded lines give n = 401, while N = 1024 without
// guardbanding gives 513.
Columns collect(ZEVODualFFTDataChannel& ch, std::uint32_t lines)
{
    Columns c;
    const std::uint32_t N = ch.dataBufferLength();
    if (N == 0)
        return c;
    c.n = std::min(lines + 1, N / 2 + 1);
    c.df = ch.rawFrequencyResolution();
    c.T = ch.channelPeriod() * ch.decimationFactor();
    std::vector<float> buffer(N);
    // The buffer is cleared before each fill, so entries that fillBuffer does not write read as 0
    // and not as leftovers from the previous function. The lambda returns a copy, which later
    // calls cannot change.
    auto fb = [&](std::uint32_t f) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        ch.fillBuffer(buffer.data(), f);
        return buffer;
    };
    // Must come before the loop, which reads the results through functionResult.
    ch.computeTransferFunction();
    std::vector<double> phase3(c.n), phase1(c.n);
    for (std::uint32_t k = 0; k < c.n; ++k) {
        c.frequency.push_back(k * c.df);
        // Functions 0 and 2 are amplitude ratios and take 20 * log10, while 6 and 7 are power
        // quantities and take 10 * log10: a value of 10 is exported as 20 dB or 10 dB. A zero
        // gives minus infinity and is exported like that.
        c.tf1Mag.push_back(20.0 * std::log10(ch.functionResult(0, k)));
        c.tf1Phase.push_back(ch.functionResult(1, k));
        c.tf2Mag.push_back(20.0 * std::log10(ch.functionResult(2, k)));
        c.tf2Phase.push_back(ch.functionResult(3, k));
        c.coherence.push_back(ch.functionResult(4, k));
        c.snr.push_back(10.0 * std::log10(ch.functionResult(6, k)));
        c.crossMag.push_back(10.0 * std::log10(ch.functionResult(7, k)));
        phase3[k] = ch.functionResult(3, k);
        phase1[k] = ch.functionResult(1, k);
    }
    // Group delay of the full-resolution H1 phase: the forward difference of
    // the unwrapped phase, the last value repeated.
    auto delay = [&](const std::vector<double>& phase, double df) {
        std::vector<float> p(phase.begin(), phase.end());
        // Without unwrapping, a step from -179 to 179 degrees would count as +358 and show up as a
        // large false delay.
        ZEVOFFTDataChannel::unwrapPhase(p.data(), static_cast<std::uint32_t>(p.size()), 180.0);
        // Converts degrees per bin to seconds. A phase that falls by 36 degrees over a bin width
        // of 10 Hz gives -36 * -1 / 3600 = 0.01 s.
        const double E = -1.0 / (360.0 * df);
        std::vector<double> out(p.size(), 0.0);
        for (std::size_t k = 0; k + 1 < p.size(); ++k)
            out[k] = (double(p[k + 1]) - p[k]) * E;
        // The last bin has no successor to subtract from. With a single row there is nothing to
        // repeat and the delay stays 0.
        if (out.size() >= 2)
            out.back() = out[out.size() - 2];
        return out;
    };
    c.groupDelay = delay(phase3, c.df);
    // textPhase also holds a delay in seconds, taken from function 1. The text table prints it
    // under 'Group Delay', while the MAT structure exports groupDelay, taken from function 3.
    c.textPhase = delay(phase1, c.df);
    c.crossPhase = head(fb(8), c.n);

    // With a window set, the spectra come from a shorter transform and have coarser bins. A length
    // of 256 at 48000 Hz without decimation gives M = 129 rows spaced 187.5 Hz apart. M must not
    // exceed N, because head would then return columns shorter than the M rows the text export
    // reads.
    if (!ch.useFullIR()) {
        c.M = static_cast<std::uint32_t>(ch.IRFFTLength() / 2 + 1);
        c.dfw = 1.0 / (ch.IRFFTLength() * ch.channelPeriod()) / ch.decimationFactor();
        for (std::uint32_t k = 0; k < c.M; ++k)
            c.wFrequency.push_back(k * c.dfw);
        for (double v : head(fb(0), c.M))
            c.wTf1Mag.push_back(20.0 * std::log10(v));
        c.wTf1Phase = head(fb(1), c.M);
        for (double v : head(fb(2), c.M))
            c.wTf2Mag.push_back(20.0 * std::log10(v));
        c.wTf2Phase = head(fb(3), c.M);
        // The windowed delay is taken ready-made from function 5, unlike the full-resolution one,
        // which is differentiated above.
        c.wGroupDelay = head(fb(5), c.M);
    }
    c.ir1 = head(fb(10), N);
    c.ir2 = head(fb(12), N);
    c.xcorr = head(fb(14), N);
    for (std::uint32_t k = 0; k < N; ++k) {
        c.time.push_back(k * c.T);
        // The shift axis has its zero at k = N / 2; the cast to double keeps earlier entries
        // negative instead of letting the unsigned subtraction wrap.
        c.shift.push_back((double(k) - N / 2) * c.T);
    }
    return c;
}

} // namespace

ZEVODualFFTDataChannel::MatLayout ZEVODualFFTDataChannel::matFileStructure(const ZEVOExportContext& context)
{
    using Frame = ZEVOChannelExportFrame;
    // textFileContents repeats this choice of lines, and the two must agree for both formats to
    // hold the same rows.
    const std::uint32_t lines = guardbanding_ ? guardbandedLines() : dataBufferLength_ / 2;
    const Columns c = collect(*this, lines);
    const std::uint32_t averages = currentAverageCount();
    const double block = FFTBlockLength_;
    MatLayout s;
    auto& p = s.parameters;
    ZEVOChannelExportFrame::addOpeningParameters(p, context.projectName, captureDate_, captureTime_,
                                                 ZEVOExportTool::ofChannel(*this), deviceName_, deviceUID_);
    p.push_back(Field::text("MeasurementName", name_));
    p.push_back(Field::text("DUTOutChannelLabel", label_));
    p.push_back(Field::text("DUTOutChannelUnits", channelUnitLabel_));
    p.push_back(Field::text("DUTOutChannelSensitivity",
                            Frame::sensitivityText(transducerSensitivity_, deviceUnitLabel_, channelUnitLabel_)));
    p.push_back(Field::text("ReferenceChannelLabel", refChannelLabel_));
    p.push_back(Field::text("ReferenceChannelUnits", refChannelUnitLabel_));
    p.push_back(Field::text("ReferenceChannelSensitivity",
                            Frame::sensitivityText(refTransducerSensitivity_, deviceUnitLabel_, refChannelUnitLabel_)));
    p.push_back(Field::scalar("SampleRate", channelSampleRate_));
    p.push_back(Field::scalar("SamplePeriod", channelPeriod_));
    p.push_back(Field::scalar("DecimationFactor", decimationFactor(), Field::Kind::UInt32));
    p.push_back(Field::text("DigitalAntialiasing", antialiasing_ ? "ON" : "OFF"));
    p.push_back(Field::scalar("FFTLength", dataBufferLength_, Field::Kind::UInt32));
    p.push_back(Field::text("Guardbanding", guardbanding_ ? "ON" : "OFF"));
    // Reports the number of exported rows, so bin 0 is included: 401 for 400 guardbanded lines.
    p.push_back(Field::scalar("SpectralLines", c.n, Field::Kind::UInt32));
    p.push_back(Field::scalar("FrequencyResolution", c.df, Field::Kind::Single));
    p.push_back(Field::scalar("FFTTimeRecordLength", block, Field::Kind::Single));
    p.push_back(Field::text("Window", dataWindowName()));
    p.push_back(Field::text("Averaging", averagingName()));
    p.push_back(Field::scalar("Averages", averages, Field::Kind::UInt32));
    // Each further average adds one update interval to the first block: a 1 s block with 5
    // averages every 0.25 s spans 2 s. The test also keeps averages - 1 from wrapping when the
    // count is 0.
    p.push_back(Field::scalar("TotalTimeRecordLength",
                              averages > 1 ? block + (averages - 1) * displayUpdateTime_ : block, Field::Kind::Single));
    p.push_back(Field::scalar("Overlap", overlapPercentage_, Field::Kind::Single));
    if (!useFullIR_) {
        // The edges are sample indices; multiplying by the decimated sample period gives seconds.
        p.push_back(Field::scalar("IRWindowLeftEdge", windowLeftEdgeIndex_ * c.T, Field::Kind::Single));
        p.push_back(Field::scalar("IRWindowRightEdge", windowRightEdgeIndex_ * c.T, Field::Kind::Single));
    }
    const auto single = Field::Kind::Single;
    s.subStructures.push_back(
        {"TransferFunctionData",
         {Field::vector("Frequency", c.frequency, single), Field::vector("TF1_Mag_dB", c.tf1Mag, single),
          Field::vector("TF1_Phase_deg", c.tf1Phase, single), Field::vector("TF2_Mag_dB", c.tf2Mag, single),
          Field::vector("TF2_Phase_deg", c.tf2Phase, single), Field::vector("GroupDelay", c.groupDelay, single),
          Field::vector("Coherence", c.coherence, single), Field::vector("SNR", c.snr, single)}});
    s.subStructures.push_back({"CrossSpectralData",
                               {Field::vector("CrossSpectrum_Mag_dB", c.crossMag, single),
                                Field::vector("CrossSpectrum_Phase_deg", c.crossPhase, single)}});
    // collect fills the windowed columns under the same condition, so the structure is left out
    // when they would be empty.
    if (!useFullIR_)
        s.subStructures.push_back(
            {"TimeWindowedData",
             {Field::vector("Frequency", c.wFrequency, single), Field::vector("TF1_Mag_dB", c.wTf1Mag, single),
              Field::vector("TF1_Phase_deg", c.wTf1Phase, single), Field::vector("TF2_Mag_dB", c.wTf2Mag, single),
              Field::vector("TF2_Phase_deg", c.wTf2Phase, single),
              Field::vector("GroupDelay", c.wGroupDelay, single)}});
    s.subStructures.push_back({"ImpulseResponseData",
                               {Field::vector("Time", c.time, single), Field::vector("ImpulseResponse1", c.ir1, single),
                                Field::vector("ImpulseResponse2", c.ir2, single)}});
    s.subStructures.push_back(
        {"CrossCorrelationData",
         {Field::vector("TimeShift", c.shift, single), Field::vector("CrossCorrelation", c.xcorr, single)}});
    return s;
}

std::string ZEVODualFFTDataChannel::textFileContents(const ZEVOExportContext& context)
{
    using Frame = ZEVOChannelExportFrame;
    const std::uint32_t lines = guardbanding_ ? guardbandedLines() : dataBufferLength_ / 2;
    const Columns c = collect(*this, lines);
    const std::uint32_t averages = currentAverageCount();
    const double block = FFTBlockLength_;
    ZEVOChannelExportText t(context);
    t.addOpeningLines(context.projectName, captureDate_, captureTime_, ZEVOExportTool::ofChannel(*this));
    t.addLine("Device:", deviceName_);
    t.addLine("Device Unique ID:", deviceUID_);
    t.addLine("Measurement Name:", name_);
    t.addLine("DUT Out Channel Label:", label_);
    t.addLine("DUT Out Channel Units:", channelUnitLabel_);
    // The added line break leaves a blank line after each channel's block of settings.
    t.addLine("DUT Out Channel Sensitivity:",
              Frame::sensitivityText(transducerSensitivity_, deviceUnitLabel_, channelUnitLabel_) + "\n");
    t.addLine("Reference Channel Label:", refChannelLabel_);
    t.addLine("Reference Channel Units:", refChannelUnitLabel_);
    t.addLine("Reference Channel Sensitivity:",
              Frame::sensitivityText(refTransducerSensitivity_, deviceUnitLabel_, refChannelUnitLabel_) + "\n");
    t.addLine("Sample Rate:", Frame::formatted(channelSampleRate_) + "Hz");
    t.addLine("Sample Period:", Frame::formatted(channelPeriod_) + "s");
    t.addLine("Decimation Factor:", std::to_string(decimationFactor()));
    t.addLine("Digital Antialiasing:", antialiasing_ ? "ON" : "OFF");
    t.addLine("FFT Length:", std::to_string(dataBufferLength_));
    t.addLine("Guardbanding:", guardbanding_ ? "ON" : "OFF");
    t.addLine("Spectral Lines:", std::to_string(c.n));
    t.addLine("Frequency Resolution:", Frame::formatted(c.df) + "Hz");
    t.addLine("FFT Time Record Length:", Frame::formatted(block) + "s");
    t.addLine("Window:", dataWindowName());
    t.addLine("Averaging:", averagingName());
    t.addLine("Averages:", std::to_string(averages));
    t.addLine("Total Time Record Length:",
              Frame::formatted(averages > 1 ? block + (averages - 1) * displayUpdateTime_ : block) + "s");
    t.addLine("Overlap:", Frame::formatted(overlapPercentage_) + " %");
    if (!useFullIR_) {
        t.addLine("IR Window Left Edge:", Frame::formatted(windowLeftEdgeIndex_ * c.T) + "s");
        t.addLine("IR Window Right Edge:", Frame::formatted(windowRightEdgeIndex_ * c.T) + "s");
    }
    std::string s = t.text();
    s += "\nFrequency\t'TF1 Mag (dB)'\t'TF1 Phase (deg)'\t'TF2 Mag (dB)'\t'TF2 Phase (deg)'\t'Coherence'\t"
         "'Group Delay'\t'SNR (dB)'\t'Cross-Spec Mag (dB)'\t'Cross-Spec Phase (deg)'\n";
    // Writes one table row with tabs between the values and none at the end. Eight significant
    // digits are kept, so 1234.5 becomes 1.2345000e+03.
    auto row = [&s](std::initializer_list<double> values) {
        bool first = true;
        for (double v : values) {
            if (!first)
                s += '\t';
            s += line("%1.7e", v);
            first = false;
        }
        s += '\n';
    };
    for (std::uint32_t k = 0; k < c.n; ++k)
        row({c.frequency[k], c.tf1Mag[k], c.tf1Phase[k], c.tf2Mag[k], c.tf2Phase[k], c.coherence[k], c.textPhase[k],
             c.snr[k], c.crossMag[k], c.crossPhase[k]});
    // The windowed rows have their own frequency spacing and count, so they cannot share lines
    // with the full-resolution table.
    if (!useFullIR_) {
        s += "\n\nFrequency\t'TF1 Mag (dB)'\t'TF1 Phase (deg)'\t'TF2 Mag (dB)'\t'TF2 Phase (deg)'\t'Group Delay'\n";
        for (std::uint32_t k = 0; k < c.M; ++k)
            row({c.wFrequency[k], c.wTf1Mag[k], c.wTf1Phase[k], c.wTf2Mag[k], c.wTf2Phase[k], c.wGroupDelay[k]});
    }
    s += "\n\nTime\t'Impulse Response (H1)'\t'Impulse Response (H2)'\t'Time Shift'\t'Cross Correlation'\n";
    // Runs over the length of the time column, which equals N, so the four other columns have a
    // value for each row. With no data only the headings are written.
    for (std::size_t k = 0; k < c.time.size(); ++k)
        row({c.time[k], c.ir1[k], c.ir2[k], c.shift[k], c.xcorr[k]});
    return s;
}
