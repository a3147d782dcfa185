#pragma once
// Runs dsp_reference.py (beside this file) with Debian's interpreter and
// parses its output: one record per line, a leading text field then numbers.

#include <cstdio>
#include <filesystem>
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
    const auto script = std::filesystem::path(TESSALINE_SOURCE_DIR) / "tests/model/dsp/dsp_reference.py";
    const std::string command = "/usr/bin/python3 '" + script.string() + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        result.error = "cannot start: " + command;
        return result;
    }
    std::string text;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, got);
    const int status = pclose(pipe);
    if (status != 0) {
        result.error = "failed (status " + std::to_string(status) + "): " + command;
        return result;
    }
    std::istringstream lines(text);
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
