// The dual-channel FFT channel's MAT-file, read back by matio and scipy: its
// own sub-structures after "Parameters" (no "Data"), in order, with their
// classes and sizes, and transfer-function values equal to the closed form
// of the FIR filter between the two inputs. Also the writer's refusal of
// further sub-structure names that no reader could take.
#include "ChannelExportTestSupport.h"
#include "TempDir.h"

#include "../model/channels/DualFFTTestSupport.h"

#include "ZEVOChannelExportWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using exporttest::MatContent;
using tsl::test::TempDir;

namespace {

// The spectra have kN / 2 + 1 = 2049 lines, while the impulse response and the cross-correlation
// have kN values each.
constexpr std::uint32_t kN = 4096;
// Between reference and measurement: y[n] = 0.6 x[n] + 0.3 x[n-1] + 0.1 x[n-2].
const std::vector<double> kFIR {0.6, 0.3, 0.1};

// Sums h[m] · e^(-j2πkm/N) over the three taps. At bin 0 this gives 0.6 + 0.3 + 0.1 = 1, or 0 dB;
// at bin 2048 the signs alternate and 0.6 - 0.3 + 0.1 = 0.4, about -7.96 dB.
std::complex<double> firResponse(std::uint32_t bin)
{
    std::complex<double> H = 0.0;
    for (std::size_t m = 0; m < kFIR.size(); ++m)
        H += kFIR[m] * std::polar(1.0, -2.0 * dualtest::pi * double(bin) * double(m) / kN);
    return H;
}

// std::arg gives the principal value, so the result lies between -180 and 180 and differences of
// two results may need wrapping.
double degrees(std::complex<double> z) { return std::arg(z) * 180.0 / dualtest::pi; }

// Both channels of the first test get the same settings and signal from here and differ only in
// name, window and impulse response edges. One set of closed-form expectations therefore serves
// both.
void fillChannel(ZEVODualFFTDataChannel& ch, const std::string& name)
{
    dualtest::configure(ch, kN, 1, 2);
    ch.setName(name);
    ch.setLabel("DUT Out");
    ch.setChannelUnitLabel("Pa");
    ch.setDeviceUnitLabel("V");
    // Exported as text in millivolts per unit: 0.125 reads back as "125.00000000 mV/Pa", and the
    // reference's 0.5 as "500.00000000 mV/V".
    ch.setTransducerSensitivity(0.125);
    ch.setDeviceName("Fixed Device");
    ch.setDeviceUID("FixedUID");
    ch.setRefChannelLabel("Reference");
    ch.setRefChannelUnitLabel("V");
    ch.setRefTransducerSensitivity(0.5);
    // The noise repeats with the FFT length and the filter wraps around at that same length, so
    // the ratio of the two spectra can match the closed form closely, without the error of a
    // filter's start-up.
    const std::vector<float> x = dualtest::periodicNoise(kN, 2, 21);
    dualtest::feed(ch, x, dualtest::circularFIR(x, kN, kFIR), {1000});
}

// Every array as "name class dims", with a structure's field names; the text
// of character arrays is checked apart.
std::vector<std::string> shape(const MatContent& m)
{
    std::vector<std::string> out;
    // A numeric entry reads like "DualFFT_1.Parameters.FFTLength uint32 1x1". Text entries leave
    // out the size, which depends on the length of the string.
    for (const exporttest::MatArray& a : m.arrays)
        out.push_back(a.name + " " + a.cls + (a.cls == "char" ? "" : " " + a.dims)
                      + (a.cls == "struct" ? " " + a.payload : ""));
    return out;
}

// Builds the list that shape() must return, in file order: the top structure, "Parameters", its
// fields, then each sub-structure followed by its arrays. The vectors are compared whole, so a
// field out of place fails just as a missing one does.
std::vector<std::string> expectedShape(const std::string& top, bool module, bool windowed)
{
    std::vector<std::string> fields {"ProjectName"};
    // Present for the channel that was constructed with a window; the one without a window goes
    // straight from the project name to the device.
    if (module)
        fields.insert(fields.end(), {"ModuleType", "ModuleName"});
    fields.insert(fields.end(),
                  {"DeviceName", "DeviceUniqueID", "MeasurementName", "DUTOutChannelLabel", "DUTOutChannelUnits",
                   "DUTOutChannelSensitivity", "ReferenceChannelLabel", "ReferenceChannelUnits",
                   "ReferenceChannelSensitivity"});
    std::vector<std::string> out;
    // Joins with commas and no blanks, the form in which the readers report a structure's field
    // names.
    auto join = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names)
            s += (s.empty() ? "" : ",") + n;
        return s;
    };
    // The order of this table is the order in the file, and each entry feeds both the field list
    // of "Parameters" and a line of its own.
    const struct Numeric {
        const char* name;
        const char* cls; // "char" for text
    } numeric[] = {{"SampleRate", "double"},
                   {"SamplePeriod", "double"},
                   {"DecimationFactor", "uint32"},
                   {"DigitalAntialiasing", "char"},
                   {"FFTLength", "uint32"},
                   {"Guardbanding", "char"},
                   {"SpectralLines", "uint32"},
                   {"FrequencyResolution", "single"},
                   {"FFTTimeRecordLength", "single"},
                   {"Window", "char"},
                   {"Averaging", "char"},
                   {"Averages", "uint32"},
                   {"TotalTimeRecordLength", "single"},
                   {"Overlap", "single"}};
    // Collected apart because the line for "Parameters" itself comes first and needs the complete
    // field list, which is known only after the loops below.
    std::vector<std::string> parameterLines;
    for (const std::string& f : fields)
        parameterLines.push_back(top + ".Parameters." + f + " char");
    for (const Numeric& n : numeric) {
        fields.push_back(n.name);
        parameterLines.push_back(top + ".Parameters." + n.name + " " + n.cls
                                 + (std::string(n.cls) == "char" ? "" : " 1x1"));
    }
    // The edges exist only for a windowed impulse response and come last among the parameters.
    if (windowed)
        for (const char* edge : {"IRWindowLeftEdge", "IRWindowRightEdge"}) {
            fields.push_back(edge);
            parameterLines.push_back(top + ".Parameters." + edge + " single 1x1");
        }

    // M belongs to the windowed channel: edges 100 to 1099, both included, span 1000 samples, and
    // 1000 / 2 + 1 = 501 lines.
    const std::string n = std::to_string(kN / 2 + 1), M = "501", full = std::to_string(kN);
    struct Sub {
        std::string name, count;
        std::vector<std::string> fields;
    };
    std::vector<Sub> subs {
        {"TransferFunctionData",
         n,
         {"Frequency", "TF1_Mag_dB", "TF1_Phase_deg", "TF2_Mag_dB", "TF2_Phase_deg", "GroupDelay", "Coherence", "SNR"}},
        {"CrossSpectralData", n, {"CrossSpectrum_Mag_dB", "CrossSpectrum_Phase_deg"}}};
    // Has to be inserted here, between the cross spectrum and the impulse response, to match the
    // order in the file.
    if (windowed)
        subs.push_back({"TimeWindowedData",
                        M,
                        {"Frequency", "TF1_Mag_dB", "TF1_Phase_deg", "TF2_Mag_dB", "TF2_Phase_deg", "GroupDelay"}});
    subs.push_back({"ImpulseResponseData", full, {"Time", "ImpulseResponse1", "ImpulseResponse2"}});
    subs.push_back({"CrossCorrelationData", full, {"TimeShift", "CrossCorrelation"}});

    // The top structure starts with "Parameters" and goes on with the sub-structures directly;
    // this channel writes no "Data" of its own.
    std::vector<std::string> topFields {"Parameters"};
    for (const Sub& s : subs)
        topFields.push_back(s.name);
    out.push_back(top + " struct 1x1 " + join(topFields));
    out.push_back(top + ".Parameters struct 1x1 " + join(fields));
    out.insert(out.end(), parameterLines.begin(), parameterLines.end());
    for (const Sub& s : subs) {
        out.push_back(top + "." + s.name + " struct 1x1 " + join(s.fields));
        // The measured curves are row vectors in single precision, unlike the double used for the
        // sample rate and period.
        for (const std::string& f : s.fields)
            out.push_back(top + "." + s.name + "." + f + " single 1x" + s.count);
    }
    return out;
}

// A missing array yields a marker with its name instead of a null pointer, so the comparison fails
// with a readable message and the remaining checks still run.
std::string text(const MatContent& m, const std::string& name)
{
    const exporttest::MatArray* a = m.array(name);
    return a ? a->payload : "<missing " + name + ">";
}

} // namespace

// Writes one channel with its full impulse response and one with a windowed part, reads both files
// with both libraries and runs the same checks on each result. The layout is compared first, then
// the parameters, then the curves against the filter's closed form.
TEST(ChannelExportDualFFT, MatFilesHoldTheirSubStructuresAndTheFilterResponse)
{
    // Supplies the project name that both files must carry, even that of the channel without a
    // window. It is declared before the channels and so outlives them.
    tsl::test::ZVOMainWindowControllerRecorder delegate;
    delegate.project = "Bench Project";
    TempDir dir;
    dualtest::RecordingWindow window;
    ZEVODualFFTDataChannel live(&window, 0);
    fillChannel(live, "Live pair");
    ZEVODualFFTDataChannel cut;
    fillChannel(cut, "Cut pair");
    // Moving the edges inward switches the channel away from the full impulse response, which is
    // what brings the "TimeWindowedData" structure and the two edge parameters into the file.
    cut.setWindowRightEdgeIndex(1099);
    cut.setWindowLeftEdgeIndex(100);
    ASSERT_FALSE(cut.useFullIR());

    // The top names show how a file name becomes a variable name: blanks are dropped and the
    // hyphen turns into an underscore, giving "DualFFT_1", while a leading digit gets the prefix
    // "OV", giving "OV3cut".
    const struct Case {
        ZEVODualFFTDataChannel* channel;
        std::string file, top, name;
        bool module, windowed;
    } cases[] = {
        {&live, "Dual FFT-1.mat", "DualFFT_1", "Live pair", true, false},
        {&cut, "3 cut.mat", "OV3cut", "Cut pair", false, true},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back(dir / c.file);
        ASSERT_TRUE(c.channel->writeDataToFile(paths.back())) << c.file;
    }
    // Comparing the whole listing also shows that writing left no other file behind.
    EXPECT_EQ(mattest::listDir(dir.path()), std::set<std::string>({"Dual FFT-1.mat", "3 cut.mat"}));
    // One call reads both files and returns the results by path, whereas matio reads them one at a
    // time in the loop.
    const auto scipy = exporttest::readWithScipy(paths);

    const double df = dualtest::rate / kN, T = 1.0 / dualtest::rate;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const MatContent matio = exporttest::readWithMatio(paths[i]);
        ASSERT_TRUE(scipy.count(paths[i])) << c.file;
        const std::string& t = c.top;
        // Pairs each result with its reader's name, which the trace below adds to a failure
        // message so that it tells which library disagreed.
        for (const auto& [reader, m] : {std::pair {"matio", &matio}, std::pair {"scipy", &scipy.at(paths[i])}}) {
            SCOPED_TRACE(std::string(reader) + ", " + c.file);
            ASSERT_EQ(m->error, "");
            exporttest::expectHeaderLine(m->header);
            EXPECT_EQ(shape(*m), expectedShape(t, c.module, c.windowed));

            EXPECT_EQ(text(*m, t + ".Parameters.ProjectName"), "Bench Project");
            EXPECT_EQ(text(*m, t + ".Parameters.MeasurementName"), c.name);
            EXPECT_EQ(text(*m, t + ".Parameters.DUTOutChannelLabel"), "DUT Out");
            EXPECT_EQ(text(*m, t + ".Parameters.DUTOutChannelSensitivity"), "125.00000000 mV/Pa");
            EXPECT_EQ(text(*m, t + ".Parameters.ReferenceChannelLabel"), "Reference");
            EXPECT_EQ(text(*m, t + ".Parameters.ReferenceChannelSensitivity"), "500.00000000 mV/V");
            EXPECT_EQ(text(*m, t + ".Parameters.Guardbanding"), "OFF");
            if (c.module) {
                EXPECT_EQ(text(*m, t + ".Parameters.ModuleType"), "Dual FFT Analyzer");
            }
            EXPECT_EQ(m->numbers(t + ".Parameters.FFTLength"), std::vector<double> {double(kN)});
            EXPECT_EQ(m->numbers(t + ".Parameters.SpectralLines"), std::vector<double> {double(kN / 2 + 1)});
            EXPECT_EQ(m->numbers(t + ".Parameters.SampleRate"), std::vector<double> {dualtest::rate});
            EXPECT_EQ(m->numbers(t + ".Parameters.Averages"), std::vector<double> {2.0});
            if (c.windowed) {
                // The edge is stored as single, so the expected time, index times sample period,
                // is rounded to float first; the exact comparison would otherwise fail on the lost
                // bits.
                EXPECT_EQ(m->numbers(t + ".Parameters.IRWindowLeftEdge"),
                          std::vector<double> {static_cast<float>(100 * T)});
                EXPECT_EQ(m->numbers(t + ".Parameters.IRWindowRightEdge"),
                          std::vector<double> {static_cast<float>(1099 * T)});
                const std::vector<double> wf = m->numbers(t + ".TimeWindowedData.Frequency");
                ASSERT_EQ(wf.size(), 501u);
                EXPECT_FLOAT_EQ(wf[500], static_cast<float>(500 * dualtest::rate / 1000.0));
            }

            // The filter's response at a few bins, through both estimators.
            const std::string tf = t + ".TransferFunctionData.";
            const std::vector<double> frequency = m->numbers(tf + "Frequency");
            const std::vector<double> tf1Mag = m->numbers(tf + "TF1_Mag_dB");
            const std::vector<double> tf1Phase = m->numbers(tf + "TF1_Phase_deg");
            const std::vector<double> tf2Mag = m->numbers(tf + "TF2_Mag_dB");
            const std::vector<double> tf2Phase = m->numbers(tf + "TF2_Phase_deg");
            const std::vector<double> delay = m->numbers(tf + "GroupDelay");
            const std::vector<double> coherence = m->numbers(tf + "Coherence");
            ASSERT_EQ(frequency.size(), kN / 2 + 1);
            // Bin 2047 is the highest that can be used: the delay check needs the phase of bin k +
            // 1, and 2048 is the last line of the spectrum.
            for (std::uint32_t k : {1u, 100u, 1000u, 2047u}) {
                SCOPED_TRACE("bin " + std::to_string(k));
                const std::complex<double> H = firResponse(k);
                EXPECT_FLOAT_EQ(frequency[k], static_cast<float>(k * df));
                // Nothing but the filter lies between the two inputs, so both estimators must
                // agree with the same closed form, and the coherence must be 1.
                EXPECT_NEAR(tf1Mag[k], 20.0 * std::log10(std::abs(H)), 1e-3);
                EXPECT_NEAR(tf2Mag[k], 20.0 * std::log10(std::abs(H)), 1e-3);
                EXPECT_NEAR(tf1Phase[k], degrees(H), 1e-2);
                EXPECT_NEAR(tf2Phase[k], degrees(H), 1e-2);
                EXPECT_NEAR(coherence[k], 1.0, 1e-4);
                // The forward difference of the phase, as a delay in seconds.
                const double closed = -dualtest::wrapDegrees(degrees(firResponse(k + 1)) - degrees(H)) / (360.0 * df);
                // Wrapping the phase step keeps a jump across ±180 degrees from showing up as a
                // false delay. Near bin 0 the filter delays by (0.3 + 2 · 0.1) / 1 = 0.5 samples.
                EXPECT_NEAR(delay[k], closed, 1e-8);
            }

            const std::vector<double> time = m->numbers(t + ".ImpulseResponseData.Time");
            const std::vector<double> ir1 = m->numbers(t + ".ImpulseResponseData.ImpulseResponse1");
            const std::vector<double> shift = m->numbers(t + ".CrossCorrelationData.TimeShift");
            ASSERT_EQ(time.size(), kN);
            ASSERT_EQ(shift.size(), kN);
            EXPECT_FLOAT_EQ(time[1], static_cast<float>(T));
            // The shifts start at -2048 sample periods, which puts zero shift at index 2048.
            EXPECT_FLOAT_EQ(shift[0], static_cast<float>(-double(kN / 2) * T));
            // For the full impulse response the first samples are the filter's taps 0.6, 0.3 and
            // 0.1; the fourth must be zero, as the filter has ended by then.
            if (!c.windowed) {
                for (std::size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(ir1[k], k < kFIR.size() ? kFIR[k] : 0.0, 1e-4) << k;
            }
        }
        // Compares the complete results of the two readers, which also takes in arrays with no
        // closed-form check above, such as the cross spectrum.
        EXPECT_EQ(matio.arrays, scipy.at(paths[i]).arrays) << c.file;
    }
}

// Hands prepared structures straight to the writer, with no channel involved. Each refused name
// must give a false return, one alert and an empty directory.
TEST(ChannelExportDualFFT, FurtherSubStructureNamesReadersCannotTakeAreRefused)
{
    TempDir dir;
    // The "Data" field is filled in even when hasData is false, so the cases with and without that
    // structure differ only in the flag and the further names.
    auto structure = [](bool hasData, std::vector<std::string> names) {
        ZEVOExportStructure s;
        s.parameters.push_back(ZEVOExportField::text("ProjectName", "P"));
        s.data.push_back(ZEVOExportField::scalar("X", 1.0));
        s.hasData = hasData;
        for (std::string& n : names)
            s.further.push_back({std::move(n), {ZEVOExportField::scalar("Y", 2.0)}});
        return s;
    };
    // "Data" counts as used only when the layout has a "Data" structure, so the first case is
    // refused and the last is written. "Parameters" is taken in either layout. A name of 32 bytes
    // is one more than the 31 characters that a field name may have here.
    const struct Case {
        std::string what;
        ZEVOExportStructure structure;
        std::string message; // empty: written
    } cases[] = {
        {"a second \"Data\"", structure(true, {"Data"}), "The structure name \"Data\" is used twice"},
        {"a second \"Parameters\"", structure(false, {"Parameters"}),
         "The structure name \"Parameters\" is used twice"},
        {"one name twice", structure(false, {"A", "B", "A"}), "The structure name \"A\" is used twice"},
        {"a leading digit", structure(false, {"2nd"}), "The structure name \"2nd\" is not a MAT-file name"},
        {"a blank", structure(false, {"A B"}), "The structure name \"A B\" is not a MAT-file name"},
        {"no name", structure(false, {""}), "The structure name \"\" is not a MAT-file name"},
        {"32 bytes", structure(false, {std::string(32, 'S')}), "the field name has 32 bytes"},
        {"\"Data\" in a layout without one", structure(false, {"Data", "More"}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "names.mat";
        // Created anew for each case, so the count of alerts below covers this one write.
        exporttest::FailureRecorder alerts;
        const bool written = ZEVOChannelExport::installed().writeMatFile(path, "Header", c.structure);
        if (c.message.empty()) {
            EXPECT_TRUE(written);
            EXPECT_TRUE(alerts.alerts.empty());
            const MatContent m = exporttest::readWithScipy(path);
            ASSERT_EQ(m.error, "");
            ASSERT_NE(m.array("names"), nullptr);
            // The further structure named "Data" appears once, in the place given by the list of
            // names, and the top name again comes from the file name.
            EXPECT_EQ(m.array("names")->payload, "Parameters,Data,More");
            EXPECT_EQ(m.numbers("names.More.Y"), std::vector<double> {2.0});
            // Removes the one file that was meant to be written, so that the check for an empty
            // directory holds for this case too.
            std::filesystem::remove(path);
        } else {
            EXPECT_FALSE(written);
            ASSERT_EQ(alerts.alerts.size(), 1u);
            // Searches for a part of the message, leaving the wording around it free to change.
            EXPECT_NE(alerts.alerts[0].message.find(c.message), std::string::npos) << alerts.alerts[0].message;
        }
        // A refused write must leave neither the target file nor a partial one, and the next case
        // starts from an empty directory.
        EXPECT_TRUE(exporttest::tree(dir.path()).empty());
    }
}
