#pragma once
// Fixtures and readers for the channel export tests: MAT-files read back
// with matio and with scipy.io.loadmat (channel_export_scipy.py) into one
// comparable form, a tool window that owns time-domain channels, a channel
// that only records where it was asked to write, a failure presenter that
// records the alerts, and a run of code without root's rights.

#include "MatTestSupport.h"

#include "OVRAElement.h"
#include "ScriptableObject.h"
#include "ShellCommand.h"
#include "UnfedDataChannel.h"
#include "Version.h"
#include "WithoutRoot.h"
#include "ZEVOChannelExport.h"
#include "ZEVODataChannel.h"
#include "ZEVODataChannelClient.h"
#include "ZEVOExportableModule.h"
#include "ZVODataChannelCore.h"
#include "ZVOMainWindowControllerRecorder.h"

#include <gtest/gtest.h>
#include <matio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace exporttest {

// ---- MAT-files as the readers see them ----------------------------------

// One array: its dotted name ("Top.Parameters.Units"), class, dimensions
// ("1x5") and payload (field names of a structure, text of a character
// array, "%.17g" values of a numeric one).
struct MatArray {
    std::string name, cls, dims, payload;
    bool operator==(const MatArray&) const = default;
};

struct MatContent {
    std::string error; // set when the reader could not read the file
    std::string header;
    std::vector<MatArray> arrays;

    // The layout without numeric values: one line per array.
    std::vector<std::string> layout() const
    {
        std::vector<std::string> out;
        for (const MatArray& a : arrays) {
            const bool numeric = a.cls != "struct" && a.cls != "char";
            out.push_back(a.name + " " + a.cls + " " + a.dims + (numeric ? "" : " " + a.payload));
        }
        return out;
    }
    const MatArray* array(const std::string& name) const
    {
        for (const MatArray& a : arrays)
            if (a.name == name)
                return &a;
        return nullptr;
    }
    std::vector<double> numbers(const std::string& name) const
    {
        const MatArray* a = array(name);
        if (!a) {
            ADD_FAILURE() << "no array " << name;
            return {};
        }
        std::vector<double> out;
        std::istringstream in(a->payload);
        for (std::string word; in >> word;)
            out.push_back(std::strtod(word.c_str(), nullptr));
        return out;
    }
};

// Control bytes and backslashes as \xNN, as the scipy script writes them.
inline std::string escaped(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string trimmedHeader(std::string text)
{
    while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr)
        text.pop_back();
    return text;
}

inline std::string number17(double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

namespace detail {

inline std::string matioDims(const matvar_t* v)
{
    std::string out;
    for (int i = 0; i < v->rank; ++i)
        out += (i ? "x" : "") + std::to_string(v->dims[i]);
    return out;
}

template <typename T> std::string matioValues(const matvar_t* v)
{
    std::string out;
    const std::size_t n = v->nbytes / sizeof(T);
    for (std::size_t i = 0; i < n; ++i) {
        T x;
        std::memcpy(&x, static_cast<const char*>(v->data) + i * sizeof(T), sizeof(T));
        out += (i ? " " : "") + number17(static_cast<double>(x));
    }
    return out;
}

inline void walkMatio(const std::string& name, matvar_t* v, std::vector<MatArray>& out)
{
    MatArray a {name, "", matioDims(v), ""};
    switch (v->class_type) {
    case MAT_C_STRUCT: {
        a.cls = "struct";
        const unsigned n = Mat_VarGetNumberOfFields(v);
        char* const* names = Mat_VarGetStructFieldnames(v);
        for (unsigned i = 0; i < n; ++i)
            a.payload += (i ? "," : "") + std::string(names[i]);
        out.push_back(a);
        for (unsigned i = 0; i < n; ++i)
            if (matvar_t* f = Mat_VarGetStructFieldByIndex(v, i, 0))
                walkMatio(name + "." + names[i], f, out);
        return;
    }
    case MAT_C_CHAR:
        a.cls = "char";
        if (v->data_type != MAT_T_UTF8)
            a.cls += "(not UTF-8)";
        a.payload = escaped(v->nbytes ? std::string(static_cast<const char*>(v->data), v->nbytes) : "");
        break;
    case MAT_C_DOUBLE:
        a.cls = "double";
        a.payload = matioValues<double>(v);
        break;
    case MAT_C_SINGLE:
        a.cls = "single";
        a.payload = matioValues<float>(v);
        break;
    case MAT_C_UINT32:
        a.cls = "uint32";
        a.payload = matioValues<std::uint32_t>(v);
        break;
    default: a.cls = "class " + std::to_string(v->class_type);
    }
    out.push_back(a);
}

} // namespace detail

inline MatContent readWithMatio(const std::string& path)
{
    MatContent content;
    mat_t* mat = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
    if (!mat) {
        content.error = "matio cannot open " + path;
        return content;
    }
    if (Mat_GetVersion(mat) != MAT_FT_MAT5)
        content.error = "not a Level 5 MAT-file";
    const char* header = Mat_GetHeader(mat);
    content.header = escaped(trimmedHeader(header ? header : ""));
    while (matvar_t* v = Mat_VarReadNext(mat)) {
        detail::walkMatio(v->name ? v->name : "", v, content.arrays);
        Mat_VarFree(v);
    }
    Mat_Close(mat);
    return content;
}

// One python run for all the files.
inline std::map<std::string, MatContent> readWithScipy(const std::vector<std::string>& paths)
{
    std::string command = std::string(TESSALINE_PYTHON) + " " + tsl::test::shellQuote(CHANNEL_EXPORT_SCIPY_SCRIPT);
    for (const std::string& p : paths)
        command += " " + tsl::test::shellQuote(p);
    std::map<std::string, MatContent> result;
    const tsl::test::CommandResult run = tsl::test::runCommand(command + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << command << ": " << run.output;

    std::istringstream lines(run.output);
    MatContent* current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("FILE ", 0) == 0) {
            current = &result[line.substr(5)];
        } else if (!current) {
            ADD_FAILURE() << "scipy: " << line;
        } else if (line.rfind("ERROR ", 0) == 0) {
            current->error = line.substr(6);
        } else if (line.rfind("HEADER ", 0) == 0) {
            current->header = line.substr(7);
        } else {
            MatArray a;
            std::istringstream fields(line);
            std::getline(fields, a.name, '\t');
            std::getline(fields, a.cls, '\t');
            std::getline(fields, a.dims, '\t');
            std::getline(fields, a.payload);
            current->arrays.push_back(a);
        }
    }
    return result;
}

inline MatContent readWithScipy(const std::string& path)
{
    return readWithScipy(std::vector<std::string> {path})[path];
}

// Expected layout lines.
inline std::string structLine(const std::string& name, const std::string& fields)
{
    return name + " struct 1x1 " + fields;
}
inline std::string charLine(const std::string& name, const std::string& text)
{
    std::size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    return name + " char 1x" + std::to_string(characters) + " " + escaped(text);
}
inline std::string numberLine(const std::string& name, const std::string& cls, std::size_t count)
{
    return name + " " + cls + " 1x" + std::to_string(count);
}

// "Created by <application>, version <v> (rev. <b>), on Monday, January 05,
// 2026 at 09:41:07 AM." (the line end is not part of the MAT-file header as
// the readers give it).
inline void expectHeaderLine(const std::string& line)
{
    const std::string start = "Created by " + tsl::applicationName() + ", version " + tsl::applicationVersion()
        + " (rev. " + tsl::applicationBuild() + "), on ";
    ASSERT_EQ(line.substr(0, start.size()), start) << line;
    static const std::regex rest("(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day, "
                                 "(January|February|March|April|May|June|July|August|September|October|November|"
                                 "December) [0-3][0-9], [0-9]{4} at (0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] (AM|PM)\\.");
    EXPECT_TRUE(std::regex_match(line.substr(start.size()), rest)) << line;
}

// ---- channels and windows ------------------------------------------------

// 8000 Hz at 0.1 ms per division: 9 points a screen, blocks of 16 samples.
constexpr double kRate = 8000.0;
constexpr int kBlock = 16;

// One block of k / 16, k = 0 … 15.
inline void feedBlock(ZEVODataChannel& channel)
{
    std::vector<float> block(kBlock);
    for (int k = 0; k < kBlock; ++k)
        block[k] = k / 16.0f;
    channel.addData(block.data(), kBlock, 1);
}

// A live time-domain channel showing one block of k / 16 (k = 0 … 15) with
// channel sensitivity 2, so that its calibrated samples are k / 8; its
// vertical offset is off the centre, as a user may leave it. Without feed it
// has shown nothing yet.
inline void fillChannel(ZEVODataChannel& channel, const std::string& label, bool feed = true)
{
    channel.setLabel(label);
    channel.setHorizontalScaleSelection(0);
    channel.setChannelSampleRate(kRate);
    channel.setChannelSensitivity(2.0);
    channel.setTransducerSensitivity(0.125);
    channel.setDeviceUnitLabel("V");
    channel.setChannelUnitLabel("Pa");
    channel.setDeviceName("Fixed Device");
    channel.setDeviceUID("FixedUID");
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    channel.setVerticalOffset(0.5);
    if (feed)
        feedBlock(channel);
}

// A tool window owning its channels; scripts may name it.
class ExportWindow : public tsl::ScriptableObject, public ZEVODataChannelClient, public ZEVOExportableModule {
public:
    std::vector<std::unique_ptr<ZVODataChannelCore>> channels;

    ZEVODataChannel& addChannel(const std::string& label)
    {
        auto channel = std::make_unique<ZEVODataChannel>(this, static_cast<std::uint32_t>(channels.size()));
        fillChannel(*channel, label);
        ZEVODataChannel& c = *channel;
        channels.push_back(std::move(channel));
        return c;
    }

    std::string scriptingClassName() const override { return "oscilloscope"; }
    tsl::ObjectSpecifier objectSpecifier() const override { return {}; }

    void dataIsReadyForDisplay(ZEVODataChannel*) override {}
    void updateInstrumentChannel(ZEVODataChannel*) override {}
    void incAveragingComplete() override {}
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "Oscilloscope"; }
    std::string moduleName() const override { return "Scope: Bench 1"; }

    unsigned dataChannelCount() const override { return static_cast<unsigned>(channels.size()); }
    ZVODataChannelCore* dataChannelAtIndex(unsigned index) const override
    {
        return index < channels.size() ? channels[index].get() : nullptr;
    }
};

// A channel that writes nothing: it remembers the paths it was given and
// answers as told.
class PathRecordingChannel : public OVRAElement, public UnfedDataChannel {
public:
    explicit PathRecordingChannel(std::string label, bool answer = true) : label_(std::move(label)), answer_(answer) {}

    std::vector<std::string> paths;

    std::string name() const override { return label_; }
    double channelPeriod() const override { return 0.0; }
    double channelSampleRate() const override { return 0.0; }
    void destroy() override {}
    void destroyCapturedData() override {}
    bool isLive() const override { return true; }
    std::string label() const override { return label_; }
    void setLabel(const std::string& label) override { label_ = label; }
    bool writeDataToFile(const std::string& path) override
    {
        paths.push_back(path);
        return answer_;
    }
    std::unique_ptr<ZVODataChannelCore> captureCopy() const override
    {
        return std::make_unique<PathRecordingChannel>(label_, answer_);
    }

private:
    std::string label_;
    bool answer_;
};

// Records the alerts of failed exports while it lives.
class FailureRecorder : public ZEVOChannelExport::FailurePresenter {
public:
    struct Alert {
        std::string title, message, button;
    };
    std::vector<Alert> alerts;

    FailureRecorder() { ZEVOChannelExport::setFailurePresenter(this); }
    ~FailureRecorder() override { ZEVOChannelExport::setFailurePresenter(nullptr); }
    FailureRecorder(const FailureRecorder&) = delete;
    FailureRecorder& operator=(const FailureRecorder&) = delete;

    void showExportFailure(const std::string& title, const std::string& message, const std::string& button) override
    {
        alerts.push_back({title, message, button});
    }
};

// ---- files ---------------------------------------------------------------

inline std::vector<std::string> readLines(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = mattest::readFile(path);
    std::vector<std::string> lines;
    std::string line;
    for (std::uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty())
        lines.push_back(line + "<no line end>");
    return lines;
}

// Every path below dir, relative to it, hidden ones included.
inline std::set<std::string> tree(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        names.insert(std::filesystem::relative(e.path(), dir).string());
    return names;
}

using tsl::test::runWithoutRoot;

} // namespace exporttest
