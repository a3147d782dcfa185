#pragma once
// The scipy reference of the dual FFT loopback measurements
// (transfer_reference.py beside this file): the FIR the loopback plays, and
// the errors of an exported measurement against it with its delay.

#include "ShellCommand.h"
#include "Value.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace tsl::test {

inline const char* const kTransferReference = "tests/dualfft/window/transfer_reference.py";

// The taps, one number a line; an empty list when the script fails.
inline tsl::Array loopbackFIR()
{
    tsl::Array fir;
    const CommandResult taps = runReferenceScript(kTransferReference, "fir");
    if (taps.exitCode != 0)
        return fir;
    std::istringstream lines(taps.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            fir.emplace_back(std::stod(line));
    return fir;
}

struct TransferCheck {
    int exitCode = -1;
    std::string output;
    std::map<std::string, double> values; // name=value lines
};

// Any of the script's commands, its name=value lines parsed.
inline TransferCheck runTransferReference(const std::string& arguments)
{
    TransferCheck check;
    const CommandResult run = runReferenceScript(kTransferReference, arguments);
    check.exitCode = run.exitCode;
    check.output = run.output;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            check.values[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
    return check;
}

// gain: a number, or "mat" for the sensitivities the file names.
inline TransferCheck checkTransfer(const std::string& mat, int delay, const std::string& gain)
{
    return runTransferReference("check " + shellQuote(mat) + " " + std::to_string(delay) + " " + gain);
}

// H1 at the line nearest a tone's frequency: magnitude_dB and phase_deg.
inline TransferCheck checkToneTransfer(const std::string& mat, double frequency, int delay, const std::string& gain)
{
    return runTransferReference("at " + std::to_string(frequency) + " " + shellQuote(mat) + " " + std::to_string(delay)
                                + " " + gain);
}

// The largest errors where |H| > -40 dB, or their 90th percentiles when
// not every bin is expected to hold, the least coherence there, and the
// sample at which the impulse response peaks.
struct TransferBounds {
    bool everyBin = true;
    double magnitude_dB = 0.0;
    double phase_deg = 0.0;
    double coherence = 1.0;
    int peak = 0;
};

inline void expectWithin(const TransferCheck& checked, const TransferBounds& bounds)
{
    ASSERT_EQ(checked.exitCode, 0) << checked.output;
    const auto& v = checked.values;
    ASSERT_GT(v.at("bins"), 1000.0) << checked.output;
    const std::string which = bounds.everyBin ? "" : "_p90";
    EXPECT_LT(v.at("magnitude_dB" + which), bounds.magnitude_dB) << checked.output;
    EXPECT_LT(v.at("phase_deg" + which), bounds.phase_deg) << checked.output;
    EXPECT_GE(v.at("coherence"), bounds.coherence) << checked.output;
    EXPECT_EQ(v.at("peak"), bounds.peak) << checked.output;
}

// Two exports of one measurement, without and with a pre-emphasis between
// fmin and fmax: unequalised the response there follows the FIR over more
// than 8 dB, equalised it is flat to 0.5 dB, and |H1| moves less than 0.1 dB.
inline void expectFlattened(const std::string& before, const std::string& after, double fmin, double fmax)
{
    const TransferCheck checked = runTransferReference("emphasis " + shellQuote(before) + " " + shellQuote(after) + " "
                                                       + std::to_string(fmin) + " " + std::to_string(fmax));
    ASSERT_EQ(checked.exitCode, 0) << checked.output;
    const auto& v = checked.values;
    EXPECT_GT(v.at("bins"), 1000.0) << checked.output;
    EXPECT_GT(v.at("flatness_before_dB"), 8.0) << checked.output;
    EXPECT_LT(v.at("flatness_after_dB"), 0.5) << checked.output;
    EXPECT_LT(v.at("h1_change_dB"), 0.1) << checked.output;
}

} // namespace tsl::test
