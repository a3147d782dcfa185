// Requests a careless or hostile script may send, against the real
// application with its real alert presenter: each answers at once (no
// panel or alert waits for a person), the application keeps serving, and
// nothing is written outside the folder the request names.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace {

class HostileScripts : public ScriptedApplication {
protected:
    QString at(const char* name) const { return QString::fromStdString(path(name)); }

    // Nested lists as a user could type them: {{{…1…}}}.
    static QString nestedList(int depth)
    {
        return QString(depth, QLatin1Char('{')) + QStringLiteral("1") + QString(depth, QLatin1Char('}'));
    }
};

struct HostileCase {
    const char* what;
    QStringList request;
    // The error number answered, 0 for none; any error when kAnyError.
    int error;
    // A folder or file the request must have made, "" for none.
    std::string made = {};
};

} // namespace

TEST_F(HostileScripts, EachAnswersAtOnceAndTheApplicationServesOn)
{
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    const bool tool = fftPlugInBuilt() && script({"make", "FFTAnalyzers"}).status == 0;
    const std::set<std::string> homeBefore = fileNames(path(""));

    std::vector<HostileCase> cases = {
        // The application named as the object of a tool's command.
        {"capture application", {"capture", "application"}, 0},
        {"capture a list holding application", {"capture", "{application}"}, 0},
        {"start application", {"start", "application"}, 0},
        {"stop application", {"stop", "application"}, 0},
        {"start a list holding application", {"start", "{application, application}"}, 0},
        {"export application", {"export", "application", "ToDirectory", at("all")}, 0, "all"},
        {"export application as text into a dotted folder",
         {"export", "application", "ToDirectory", at("run_2.0"), "Format", "ATxF"},
         0,
         "run_2.0"},
        {"export a list holding application", {"export", "{application}", "ToDirectory", at("list")}, 0, "list"},
        {"export application among others", {"export", "{application, application}", "ToDirectory", at("two")}, -1708},
        {"grab application", {"grab", "application", "ToDirectory", at("shot")}, -1708},
        {"grab a list holding application", {"grab", "{application, application}"}, -1708},
        // Requests that would have needed a person.
        {"save an untitled project", {"save project"}, -1708},
        {"save where no folder is", {"save project as", at("missing/lab")}, -10000},
        {"open what is not there", {"open project", at("nothing")}, -10000},
        // Project paths that name no file.
        {"save as an empty path", {"save project as", "\"\""}, -1708},
        {"save as a relative path", {"save project as", "lab"}, -1708},
        {"save as the root", {"save project as", "/"}, -1708},
        {"save as a folder", {"save project as", home_.path()}, -1708},
        {"save as a folder with a slash", {"save project as", home_.path() + "/"}, -1708},
        {"save as a dot", {"save project as", home_.path() + "/."}, -1708},
        {"open a relative path", {"open project", "lab"}, -1708},
        // Values no device or output can carry.
        {"negative amplitude", {"set", "sineGenerators[1]", "amplitude", "-1"}, -1708},
        {"amplitude above full scale", {"set", "sineGenerators[1]", "amplitude", "2"}, -1708},
        {"frequency above any Nyquist", {"set", "sineGenerators[1]", "frequency", "1e9"}, -1708},
        {"frequency not a number", {"set", "sineGenerators[1]", "frequency", "nan"}, kAnyError},
        {"frequency infinite", {"set", "sineGenerators[1]", "frequency", "inf"}, kAnyError},
        {"a sample rate", {"set", "sineGenerators[1]", "sampleRate", "48000"}, 0},
        {"frequency just above 24 kHz", {"set", "sineGenerators[1]", "frequency", "24001"}, -1708},
        {"a generator routed to an input",
         {"route", "sineGenerators[1]", "ToChannel", "devices[1].inputChannels[1]"},
         -1708},
        {"a rate the device does not offer", {"set", "devices[1]", "nominalSampleRate", "12345"}, -1708},
        {"a rate that is not a number", {"set", "devices[1]", "nominalSampleRate", "-inf"}, kAnyError},
        {"a buffer size the device does not offer", {"set", "devices[1]", "bufferSize", "3"}, -1708},
        {"a buffer size far too large", {"set", "devices[1]", "bufferSize", "99999999999"}, kAnyError},
        // Input nested deeper than the application takes.
        {"lists nested 17 deep", {"route", nestedList(17), "ToChannel", "devices[1].outputChannels[1]"}, kAnyError},
        {"lists nested 1000 deep", {"route", nestedList(1000), "ToChannel", "devices[1].outputChannels[1]"}, kAnyError},
        {"braces nested 30000 deep", {"capture", nestedList(30000)}, kAnyError},
    };
    if (tool) {
        cases.push_back({"export a tool into a dotted folder",
                         {"export", "FFTAnalyzers[1]", "ToDirectory", at("x.1.0")},
                         0,
                         "x.1.0"});
        cases.push_back({"export a tool and application",
                         {"export", "{FFTAnalyzers[1], application}", "ToDirectory", at("mixed")},
                         -1708});
    }

    qint64 slowest = 0;
    std::set<std::string> made;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptAnswer a = script(c.request);
        slowest = std::max(slowest, a.milliseconds);
        ASSERT_TRUE(expectAnswer(a, c.error));
        ASSERT_TRUE(applicationIsServing()) << "after " << c.what;
        if (!c.made.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(path(c.made.c_str())));
            made.insert(c.made);
        }
        EXPECT_TRUE(fileNames(workingFolder()).empty()) << "written into the application's working folder";
    }
    std::cout << "[ answers ] slowest of " << cases.size() << " requests: " << slowest << " ms\n";

    // Only what the requests named was written ("config" holds the
    // defaults; hidden folders are the graphics libraries' caches).
    std::set<std::string> after;
    for (const std::string& name : fileNames(path("")))
        if (!homeBefore.count(name) && name != "config" && name.front() != '.')
            after.insert(name);
    EXPECT_EQ(after, made);
    EXPECT_FALSE(std::filesystem::exists("/.teslproj"));

    // The values refused changed nothing; the accepted ones hold.
    EXPECT_EQ(script({"get", "sineGenerators[1]", "amplitude"}).out, "0\n");
    EXPECT_EQ(script({"get", "sineGenerators[1]", "sampleRate"}).out, "48000\n");
    EXPECT_EQ(script({"get", "sineGenerators[1]", "frequency"}).out, "0\n");
    // A failed open left the project as it was.
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, tool ? "1\n" : "0\n");
}

TEST_F(HostileScripts, TheDeviceRateAndBufferSizeTakeWhatTheDeviceOffersAndKeepItRunning)
{
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    const std::string rate = script({"get", "devices[1]", "nominalSampleRate"}).out;
    const std::string buffer = script({"get", "devices[1]", "bufferSize"}).out;

    const ScriptAnswer refused = script({"set", "devices[1]", "nominalSampleRate", "12345"});
    EXPECT_EQ(refused.error, -1708) << refused.out;
    EXPECT_EQ(script({"get", "devices[1]", "nominalSampleRate"}).out, rate);
    EXPECT_EQ(script({"get", "devices[1]", "running"}).out, "true\n");
    EXPECT_EQ(script({"set", "devices[1]", "bufferSize", "1"}).error, -1708);
    EXPECT_EQ(script({"get", "devices[1]", "bufferSize"}).out, buffer);

    EXPECT_EQ(script({"set", "devices[1]", "nominalSampleRate", "96000"}).status, 0);
    EXPECT_EQ(script({"get", "devices[1]", "nominalSampleRate"}).out, "96000\n");
    EXPECT_EQ(script({"set", "devices[1]", "bufferSize", "1024"}).status, 0);
    EXPECT_EQ(script({"get", "devices[1]", "bufferSize"}).out, "1024\n");
    EXPECT_EQ(script({"get", "devices[1]", "running"}).out, "true\n");
    EXPECT_EQ(script({"set", "devices[1]", "running", "false"}).status, 0);
}

TEST_F(HostileScripts, CommandsOnTheApplicationActOnEveryTool)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    const std::string channels = script({"count", "FFTAnalyzers[1]", "dataChannels"}).out;

    EXPECT_EQ(script({"start", "application"}).status, 0);
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "true\n");
    EXPECT_EQ(script({"capture", "application"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers[1]", "dataChannels"}).out, std::to_string(std::stoi(channels) + 1) + "\n");
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "true\n") << "capture restarts a running tool";
    EXPECT_EQ(script({"stop", "application"}).status, 0);
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "false\n");

    EXPECT_EQ(script({"export", "application", "ToDirectory", QString::fromStdString(path("every.txt"))}).status, 0);
    const std::string kind = path("every") + "/FFT Analyzer";
    ASSERT_EQ(fileNames(kind).size(), 1u);
    const std::string tool = kind + "/" + *fileNames(kind).begin();
    ASSERT_EQ(fileNames(tool).size(), std::size_t(std::stoi(channels) + 1));
    for (const std::string& file : fileNames(tool))
        EXPECT_EQ(std::filesystem::path(file).extension(), ".txt") << file;
}
