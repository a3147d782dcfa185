#pragma once
// Runs dsp_reference.py (beside this file) with Debian's interpreter and
// parses its output: one record per line, a leading text field then numbers.

#include "ShellCommand.h"

#include <sstream>
#include <string>
#include <vector>

namespace dspref {

struct Record {
    std::string key;
    std::vector<double> values;
};

struct Result {
    bool ok = false;
    std::string error;
    std::vector<Record> records;
};

inline Result run(const std::string& arguments)
{
    Result result;
    const tsl::test::CommandResult run = tsl::test::runReferenceScript("tests/model/dsp/dsp_reference.py", arguments);
    if (run.exitCode != 0) {
        result.error = "dsp_reference.py " + arguments + " failed (exit code " + std::to_string(run.exitCode) + ")";
        return result;
    }
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Record r;
        fields >> r.key;
        double v;
        while (fields >> v)
            r.values.push_back(v);
        result.records.push_back(std::move(r));
    }
    result.ok = true;
    return result;
}

} // namespace dspref
