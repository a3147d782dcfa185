// The application's scripting object model, driven the way a user scripts
// it: the real application on a private session bus, and tessaline-script.
#include "ScriptedApplication.h"
#include "SpectrumMatReader.h"
#include "ZEVOExportFileNames.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ScriptingModel = ScriptedApplication;

// Drives the application with single requests through script(), which gives back an exit status
// and the printed text, and compares that text down to its final newline. Requests in a test share
// one application, so each step works on what earlier ones left: elements are made, then routed or
// set, started, exported and deleted, and moving a step changes the later answers. ASSERT guards
// steps the rest of a test depends on, EXPECT the others. Tests that need the FFT Analyzer plug-in
// skip themselves, or the part that needs it, when it is not built.
TEST_F(ScriptingModel, ListsEveryElementListOfTheApplication)
{
    // Without an object, "elements" lists the application's own lists. The tab in the search below
    // makes a key end there, so a longer name that merely begins with it does not count.
    const ScriptAnswer a = script({"elements"});
    ASSERT_EQ(a.status, 0) << a.out;
    for (const char* key : {"devices", "oscilloscopes", "FFTAnalyzers", "dualFFTAnalyzers", "meterBridges",
                            "octaveAnalyzers", "spectrograms", "soundLevelMeters", "XYPlotters", "signalGenerators",
                            "noiseDosimeters", "roomAnalyzers", "sineGenerators", "remoteApps"})
        EXPECT_NE(a.out.find(std::string(key) + "\t"), std::string::npos) << key;
    EXPECT_EQ(script({"count", "meterBridges"}).out, "0\n");
    // Remote control is on from launch; without a DNS-SD daemon nothing is
    // found, and nothing is connected.
    EXPECT_EQ(script({"count", "remoteApps"}).out, "0\n");
    // Read before it is written: the "false" below can then only come from the set, not from the
    // starting value.
    EXPECT_EQ(script({"get", "application", "enableRemoteApps"}).out, "true\n");
    // Only the status is checked, so the test does not depend on what the list holds.
    EXPECT_EQ(script({"get", "application", "bonjourDevices"}).status, 0);
    EXPECT_EQ(script({"set", "application", "enableRemoteApps", "false"}).status, 0);
    EXPECT_EQ(script({"get", "application", "enableRemoteApps"}).out, "false\n");
    EXPECT_EQ(script({"set", "application", "enableRemoteApps", "true"}).status, 0);
    // Positions in a specifier count from 1, so this is the first device, which is idle until a
    // script starts it.
    EXPECT_EQ(script({"get", "devices[1]", "running"}).out, "false\n");
    EXPECT_EQ(script({"get", "application", "projectFileExtension"}).out, "teslproj\n");

    // A new sine generator goes to the front of the list.
    const ScriptAnswer first = script({"make", "sineGenerators"});
    // Each answer ends in a newline, so joining the two gives the expected list text, newest
    // first. The first answer must still name its generator after this one has pushed it to second
    // place.
    const ScriptAnswer second = script({"make", "sineGenerators"});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(script({"list", "sineGenerators"}).out, second.out + first.out);
}

TEST_F(ScriptingModel, MakesRoutesRunsExportsAndReopensAnFFTAnalyzer)
{
    // Everything below uses the analyzer, so without the plug-in there is nothing left to test.
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "name"}).out, "FFT Analyzer\n");
    // The route comes before any start, and it later gives the analyzer its single live channel,
    // "Input 1".
    EXPECT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    // A 1 kHz tone of amplitude 0.5 on output 1, which the loopback brings
    // back on input 1.
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    // The generator is given the device's own rate, kept as text so that no digits are lost; only
    // the client's newline is trimmed. The conversion to a number just proves that the answer is a
    // usable rate, since a rate of 0 is refused.
    const QString rate = QString::fromStdString(script({"get", "devices[1]", "nominalSampleRate"}).out).trimmed();
    ASSERT_GT(rate.toDouble(), 0.0) << rate.toStdString();
    // A new generator has frequency 0, so the tone exists only once these are set; a refused value
    // stops the test here rather than at a missing peak later.
    for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QStringLiteral("1000")},
                                     std::pair {"amplitude", QStringLiteral("0.5")}})
        ASSERT_EQ(script({"set", "sineGenerators[1]", key, value}).status, 0) << key;
    // A sine's RMS level is its amplitude over the square root of 2: 0.5 / 1.41421 = 0.35355.
    // Comparing the first five characters leaves the number of printed digits open.
    EXPECT_EQ(script({"get", "sineGenerators[1]", "rmsLevel"}).out.substr(0, 5), "0.353");
    EXPECT_EQ(script({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    // A route with neither FromChannel nor ToChannel has no other end: it answers false instead of
    // an error text.
    EXPECT_EQ(script({"route", "FFTAnalyzers[1]"}).out, "false\n");
    // Running is reached both as a property and through the start and stop commands. Setting it
    // here and stopping with a command shows that both act on the same state.
    ASSERT_EQ(script({"set", "FFTAnalyzers[1]", "running", "true"}).status, 0);
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "true\n");
    EXPECT_EQ(script({"stop", "{FFTAnalyzers[1]}"}).out, "true\n");
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "false\n");
    // One tool named directly, as well as a list.
    EXPECT_EQ(script({"start", "FFTAnalyzers[1]"}).out, "true\n");
    EXPECT_EQ(script({"stop", "FFTAnalyzers[1]"}).out, "true\n");
    // A script starts the device itself; a tool's start leaves it alone.
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    EXPECT_EQ(script({"get", "devices[1]", "running"}).out, "true\n");
    EXPECT_EQ(script({"start", "{FFTAnalyzers[1]}"}).out, "true\n");
    // The tone has to go out, come back through the loopback and be analysed first; a capture
    // taken at once could hold a spectrum without it.
    QThread::msleep(1500);
    EXPECT_EQ(script({"count", "FFTAnalyzers[1]", "dataChannels"}).out, "1\n");
    // The device in the list does no harm to a capture, whereas an export of the same pair is
    // refused. The count going from 1 to 2 shows that just one channel was added.
    EXPECT_EQ(script({"capture", "{FFTAnalyzers[1], devices[1]}"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers[1]", "dataChannels"}).out, "2\n");

    // The live spectrum and its capture, as MAT-files and as text.
    EXPECT_EQ(script({"export", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(path("run.mat"))}).out,
              "true\n");
    // The export before this one named no format and wrote MAT-files; the code ATxF chooses text.
    EXPECT_EQ(
        script({"export", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(path("text")), "Format", "ATxF"})
            .out,
        "true\n");
    // The names are read back because the expected file names are built from them. Channel 1 is
    // the live spectrum, channel 2 the capture.
    const std::string live = script({"get", "FFTAnalyzers[1].dataChannels[1]", "name"}).out;
    const std::string captured = script({"get", "FFTAnalyzers[1].dataChannels[2]", "name"}).out;
    EXPECT_EQ(live, "Input 1\n") << "a new analyzer's channel is named after its input";
    // Without a name there would be no newline to cut off below and no file to look for.
    ASSERT_FALSE(live.empty());
    // A name used twice gets " 2" for its second file.
    const std::string first = ZEVOExportFileNames::pathComponent(live.substr(0, live.size() - 1));
    // Size minus one drops the client's newline before the name becomes a file name. If both
    // channels were called "Input 1" and pathComponent left that unchanged, the files would be
    // "Input 1" and "Input 1 2".
    const std::string second =
        captured == live ? first + " 2" : ZEVOExportFileNames::pathComponent(captured.substr(0, captured.size() - 1));
    // The export was asked for "run.mat" but its files are in the directory "run", so the
    // extension is not part of the directory's name. Comparing whole sets also fails on a file too
    // many.
    EXPECT_EQ(fileNames(path("run")), std::set<std::string>({first + ".mat", second + ".mat"}));
    EXPECT_EQ(fileNames(path("text")), std::set<std::string>({first + ".txt", second + ".txt"}));
    // Both spectra show the tone, the capture as the live one showed it.
    std::vector<double> peaks;
    // The order matters: peaks[0] becomes the live spectrum and peaks[1] the capture. The ASSERT
    // on the reader's error leaves the test before a missing peak could be indexed.
    for (const std::string& name : {first, second}) {
        const ffttest::MatPeak peak = ffttest::readSpectrumPeak(path("run") + "/" + name + ".mat");
        ASSERT_TRUE(peak.error.empty()) << name << ": " << peak.error;
        // The peak is found on a spectral line, which need not lie exactly on 1000 Hz, so anything
        // from 950 to 1050 Hz passes.
        EXPECT_NEAR(peak.frequency, 1000.0, 50.0) << name;
        peaks.push_back(peak.magnitude);
    }
    // The analyzer kept running between the capture and the export, so the live level may have
    // moved a little; half a decibel allows for that.
    EXPECT_NEAR(peaks[0], peaks[1], 0.5) << "decibels";
    // The captured spectrum's text file: its largest line is the MAT-file's.
    QProcess python;
    // With -c, sys.argv[0] is "-c" itself and the file is sys.argv[1]. Lines that are not all
    // numbers, such as headings, raise ValueError and are dropped. The row with the largest second
    // column wins, and the script prints the row count, its frequency and its magnitude.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\n"
                                 "rows = []\n"
                                 "for line in open(sys.argv[1], encoding='utf-8'):\n"
                                 "    try: rows.append([float(x) for x in line.split('\\t')])\n"
                                 "    except ValueError: pass\n"
                                 "rows = [r for r in rows if len(r) >= 2]\n"
                                 "f, m = max(rows, key=lambda r: r[1])[:2]\n"
                                 "print(len(rows), f, m)\n"),
                  QString::fromStdString(path("text") + "/" + second + ".txt")});
    // This is false both when Python does not start and when it is not done in 30 seconds.
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList columns = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char(' '));
    // If the script fails it prints nothing, and splitting that gives one empty piece instead of
    // three; the message then shows what Python wrote to its error output.
    ASSERT_EQ(columns.size(), 3) << python.readAllStandardError().toStdString();
    // A peak could also be found in a file with only a few rows, so the row count is checked by
    // itself.
    EXPECT_GT(columns[0].toInt(), 100) << "spectral lines";
    EXPECT_NEAR(columns[1].toDouble(), 1000.0, 50.0);
    // The tolerance is far tighter than between live and capture: a capture no longer changes, so
    // its text and MAT-file must give the same magnitude apart from rounding.
    EXPECT_NEAR(columns[2].toDouble(), peaks[1], 0.01);

    // Several objects go into one new directory, each under its own name.
    const ScriptAnswer both = script({"export", "{FFTAnalyzers[1], FFTAnalyzers[1].dataChannels[1]}", "ToDirectory",
                                      QString::fromStdString(path("set"))});
    EXPECT_EQ(both.out, "true\n");
    // An analyzer exports a file for each channel, so within the set it gets a directory named
    // after the tool.
    EXPECT_TRUE(std::filesystem::is_directory(path("set") + "/FFT Analyzer"));

    // A generator fed to an output channel, twice, then taken off once.
    ASSERT_EQ(script({"unroute", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    // The unroute just before has removed the earlier connection, so this list, naming the same
    // generator twice, starts from none.
    EXPECT_EQ(
        script({"route", "{sineGenerators[1], sineGenerators[1]}", "ToChannel", "devices[1].outputChannels[1]"}).out,
        "true\n");
    EXPECT_EQ(script({"unroute", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    // An empty list leaves nothing to fail and answers true, unlike the route without a channel
    // above.
    EXPECT_EQ(script({"route", "{}", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");

    // Deleting through the list closes the tool without a prompt.
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    // Exactly one analyzer has to remain, because the saved and reopened project is counted below.
    ASSERT_EQ(script({"delete", "FFTAnalyzers[2]"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "1\n");

    const QString project = QString::fromStdString(path("lab"));
    // The path is given without an extension: saving "lab" writes "lab.teslproj", and opening
    // "lab" finds that file again.
    EXPECT_EQ(script({"save project as", project}).out, "true\n");
    EXPECT_TRUE(std::filesystem::exists(path("lab.teslproj")));
    EXPECT_EQ(script({"close project"}).status, 0);
    // The count has to fall to 0 here, or the 1 after reopening would not prove that the analyzer
    // came from the file.
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "0\n");
    EXPECT_EQ(script({"open project", project}).out, "true\n");
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "1\n");
    EXPECT_EQ(script({"get", "application", "projectName"}).out, "lab\n");

    // The reopened project's last tool closes and the application stays.
    ASSERT_EQ(script({"delete", "FFTAnalyzers[1]"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "0\n");
    // No path is needed, because this project was opened from one.
    EXPECT_EQ(script({"save project"}).out, "true\n");
    EXPECT_EQ(script({"new project"}).status, 0);
    // The name goes back from "lab" to "untitled", so the new project does not keep the old one's
    // file name.
    EXPECT_EQ(script({"get", "application", "projectName"}).out, "untitled\n");
}

// Deleting an element that routes still use, while the device plays and
// records: the I/O thread and the worker let go of it first.
TEST_F(ScriptingModel, DeletesRoutedElementsWhileTheDeviceRunsAndServesOn)
{
    // The device runs before anything is routed, so each route and each delete below happens under
    // a live I/O thread.
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    ASSERT_EQ(script({"set", "sineGenerators[1]", "frequency", "1000"}).status, 0);
    // Output 1 appears twice on purpose: the generator then has two routes to one channel and a
    // third to another, and deleting it has to release all three.
    for (const char* output :
         {"devices[1].outputChannels[1]", "devices[1].outputChannels[1]", "devices[1].outputChannels[2]"})
        ASSERT_EQ(script({"route", "sineGenerators[1]", "ToChannel", output}).out, "true\n");
    // Gives the device time to play through the routes, so that the delete meets them in use.
    QThread::msleep(300);
    EXPECT_EQ(script({"delete", "sineGenerators[1]"}).status, 0);
    EXPECT_TRUE(applicationIsServing());
    EXPECT_EQ(script({"count", "sineGenerators"}).out, "0\n");

    // Each tool routed from channels its window never selected, as far as
    // its kind takes routes (the signal generator takes none).
    const std::vector<const char*> inputAndOutput {"devices[1].inputChannels[2]", "devices[1].outputChannels[2]"};
    const std::vector<const char*> input {"devices[1].inputChannels[2]"};
    // The kinds differ in what they take: the FFT analyzer is also routed from an output channel,
    // the next three from an input only. The empty list makes the routing loop run zero times, so
    // the signal generator is only started and deleted.
    const std::pair<const char*, std::vector<const char*>> tools[] = {{"FFTAnalyzers", inputAndOutput},
                                                                      {"octaveAnalyzers", input},
                                                                      {"soundLevelMeters", input},
                                                                      {"dualFFTAnalyzers", input},
                                                                      {"signalGenerators", {}}};
    for (const auto& [kind, channels] : tools) {
        if (script({"make", kind}).status != 0)
            continue; // not built
        // Each kind is made once and deleted at the end of its turn, so position 1 is the tool
        // just made.
        const QString tool = QString::fromLatin1(kind) + QStringLiteral("[1]");
        for (const char* channel : channels)
            ASSERT_EQ(script({"route", tool, "FromChannel", channel}).out, "true\n") << kind;
        ASSERT_EQ(script({"start", tool}).status, 0) << kind;
        QThread::msleep(300);
        EXPECT_EQ(script({"delete", tool}).status, 0) << kind;
        // The delete has answered by now, but a thread still using the tool might fail only later;
        // the wait lets that show before the application is asked whether it serves.
        QThread::msleep(300);
        EXPECT_TRUE(applicationIsServing()) << kind;
    }
    // Losing its tools and generator must not stop the device.
    EXPECT_EQ(script({"get", "devices[1]", "running"}).out, "true\n");
}

// describe and elements name a device's channel lists with their counts,
// and each code property with the codes it takes.
TEST_F(ScriptingModel, DescribeListsElementListsAndCodes)
{
    const std::string inputs = script({"count", "devices[1]", "inputChannels"}).out;
    const std::string outputs = script({"count", "devices[1]", "outputChannels"}).out;
    // With an empty count the searches below would look for the bare list name and pass without
    // checking any number.
    ASSERT_FALSE(inputs.empty());
    // The count answer ends in a newline, which fits the "elements" line but not the parentheses
    // of "describe": "2\n" is searched for as "inputChannels\t2\n" and as "  inputChannels (2)\n".
    const auto chomp = [](std::string text) { return text.substr(0, text.find('\n')); };
    const std::string described = script({"describe", "devices[1]"}).out;
    EXPECT_NE(described.find("  inputChannels (" + chomp(inputs) + ")\n"), std::string::npos) << described;
    EXPECT_NE(described.find("  outputChannels (" + chomp(outputs) + ")\n"), std::string::npos) << described;
    const std::string listed = script({"elements", "devices[1]"}).out;
    EXPECT_NE(listed.find("inputChannels\t" + inputs), std::string::npos) << listed;
    EXPECT_NE(listed.find("outputChannels\t" + outputs), std::string::npos) << listed;

    // An input channel: its number, direction, unit as shown (the
    // loopback's own for "Default"), sensitivity, name and polarity.
    const std::string channel = script({"describe", "devices[1].inputChannels[1]"}).out;
    // The two leading spaces and the type after the name make each entry match a whole property
    // name and also fix whether it can be written.
    for (const char* entry :
         {"  name (text)", "  channelNumber (integer, read-only)", "  isInput (boolean, read-only)",
          "  unit (text, read-only)", "  sensitivity (real, read-only)", "  polarity (code: 'PoIn', 'PoNo')"})
        EXPECT_NE(channel.find(entry), std::string::npos) << entry << " in\n" << channel;
    const std::string unit = script({"get", "devices[1].inputChannels[1]", "unit"}).out;
    // Which of the two units applies is left open, but the device and its channel have to agree on
    // it.
    EXPECT_TRUE(unit == "V\n" || unit == "FS\n") << unit;
    EXPECT_EQ(script({"get", "devices[1]", "unit"}).out, unit);
    for (const char* entry :
         {"  unit (text, read-only)", "  inputSensitivity (real, read-only)", "  outputSensitivity (real, read-only)"})
        EXPECT_NE(described.find(entry), std::string::npos) << entry << " in\n" << described;
    EXPECT_EQ(script({"get", "devices[1].inputChannels[2]", "channelNumber"}).out, "2\n");
    EXPECT_EQ(script({"set", "devices[1].inputChannels[1]", "polarity", "PoIn"}).status, 0);
    EXPECT_EQ(script({"get", "devices[1].inputChannels[1]", "polarity"}).out, "PoIn\n");
    // "Fast" has four characters like a real code but is not among those listed for polarity, so
    // it is refused as a value.
    EXPECT_EQ(script({"set", "devices[1].inputChannels[1]", "polarity", "Fast"}).out,
              "error -1708: Invalid value for polarity.\n");
    // The rename has to come first: the next request finds the channel by its quoted name instead
    // of its position and must still reach channel 1.
    EXPECT_EQ(script({"set", "devices[1].inputChannels[1]", "name", "Mic"}).status, 0);
    EXPECT_EQ(script({"get", "devices[1].inputChannels[\"Mic\"]", "channelNumber"}).out, "1\n");

    // A plain return, since the device checks above have already counted and a skip would hide
    // them.
    if (!fftPlugInBuilt())
        return;
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    const std::string analyzer = script({"describe", "FFTAnalyzers[1]"}).out;
    // 'AvgL' and 'UnWn' are searched for separately, so their places in the code lists stay free.
    for (const char* entry : {"  averagingType (code: '", "'AvgL'", "  dataWindow (code: '", "'UnWn'"})
        EXPECT_NE(analyzer.find(entry), std::string::npos) << entry << " in\n" << analyzer;
}

TEST_F(ScriptingModel, AnFFTAnalyzersSettingsAreItsProperties)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    const ScriptAnswer described = script({"describe", "FFTAnalyzers[1]"});
    ASSERT_EQ(described.status, 0) << described.out;
    // These are the values of a newly made analyzer, so they have to be read before the changes
    // below.
    const std::pair<const char*, const char*> properties[] = {
        {"triggerAllChannels", "false"}, {"decimation", "Dwn1"},         {"dataWindow", "UnWn"},
        {"averagingType", "AvgN"},       {"frequencyWeighting", "FrWF"}, {"numberOfAverages", "1"},
        {"overlapPercentage", "0"},      {"guardbanding", "false"},      {"antialiasing", "true"},
        {"verticalScaleType", "ScdB"},   {"levelType", "Lvpk"},          {"horizontalScaleType", "ScLn"},
    };
    for (const auto& [name, value] : properties) {
        const std::string entry = "  " + std::string(name) + " (";
        const std::size_t first = described.out.find(entry);
        EXPECT_NE(first, std::string::npos) << name;
        // Searching on from one character past the first match finds a second one. If there was no
        // first match, npos + 1 wraps to 0 and the search again finds nothing, so only the check
        // above fails.
        EXPECT_EQ(described.out.find(entry, first + 1), std::string::npos) << name << " is described once";
        const ScriptAnswer a = script({"get", "FFTAnalyzers[1]", name});
        EXPECT_EQ(a.status, 0) << name << ": " << a.out;
        EXPECT_EQ(a.out, std::string(value) + "\n") << name;
    }

    // Set as the user would choose them, and refused as the controls refuse them.
    const ScriptChange changes[] = {
        {"averagingType", "AvgL", "", "AvgL\n"},
        {"averagingType", "AvgQ", "error -1708: Invalid value for averaging type.\n", "AvgL\n"},
        {"dataWindow", "HnWn", "", "HnWn\n"},
        {"levelType", "Lvrm", "", "Lvrm\n"},
        {"numberOfAverages", "12", "", "12\n"},
        {"numberOfAverages", "0", "error -1708: Invalid value for numberOfAverages.\n", "12\n"},
        {"overlapPercentage", "50", "", "50\n"},
        {"overlapPercentage", "100", "error -1708: Invalid value for overlapPercentage.\n", "50\n"},
        {"guardbanding", "true", "", "true\n"},
        {"triggerAllChannels", "true", "", "true\n"},
        {"horizontalScaleType", "ScdB", "error -1708: Invalid value for horizontal scale type.\n", "ScLn\n"},
    };
    // The rows run in order and build on each other: 12 averages are accepted, then 0 is refused
    // and 12 must still be there. The last row offers ScdB, which the vertical scale uses, to the
    // horizontal one, which keeps its initial ScLn.
    expectChanges("FFTAnalyzers[1]", changes);
}

TEST_F(ScriptingModel, BadRequestsAnswerTheirErrorAndTheApplicationServesOn)
{
    // The && asks for an analyzer only when the plug-in is built; a failed make counts as no tool
    // too.
    const bool tool = fftPlugInBuilt() && script({"make", "FFTAnalyzers"}).status == 0;
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    // The answer holds only the beginning of the expected text, so that wording which may vary can
    // be left off its end.
    struct Case {
        QStringList request;
        std::string answer;
        bool needsTool;
    };
    // Similar mistakes differ in their number: a value of the right type but out of range gives
    // -1708, text where a number or boolean belongs gives -1700. "five!" has five characters, so
    // it cannot be a four-character code. The directories under "none" fail because their parent
    // is never made.
    const Case cases[] = {
        {{"list", "nosuch"}, "error -1728: Can't list nosuch of application: no such element list.\n", false},
        {{"get", "FFTAnalyzers[9]", "name"}, "error -1719: Can't get FFTAnalyzers[9]: invalid index", false},
        {{"make", "meterBridges"},
         "error -1708: Can't make meterBridges: no \"Meter Bridge\" tool is installed.\n",
         false},
        {{"set", "devices[1]", "nominalSampleRate", "12345"},
         "error -1708: Invalid value for nominalSampleRate",
         false},
        {{"set", "devices[1]", "class", "\"other\""}, "error -10006: ", false},
        {{"set", "sineGenerators[1]", "frequency", "-5"}, "error -1708: Invalid value for the frequency", false},
        {{"set", "sineGenerators[1]", "sampleRate", "0"}, "error -1708: Invalid value for the sample rate", false},
        {{"set", "sineGenerators[1]", "amplitude", "\"loud\""}, "error -1700: ", false},
        {{"set", "FFTAnalyzers[1]", "running", "\"maybe\""}, "error -1700: ", true},
        {{"export", "FFTAnalyzers[1]", "ToDirectory", "relative/run"},
         "error -1708: The 'to' parameter was not an absolute path.\n",
         true},
        {{"export", "FFTAnalyzers[1]"}, "error -1715: ", true},
        {{"export", "{FFTAnalyzers[1], devices[1]}", "ToDirectory", QString::fromStdString(path("bad"))},
         "error -1731: An unknown object was passed in the direct parameter.\n",
         true},
        {{"export", "{FFTAnalyzers[1], FFTAnalyzers[1]}", "ToDirectory", QString::fromStdString(path("none/x"))},
         "error -1708: The directory could not be created.",
         true},
        {{"export", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(path("")), "Format", "ATxF"},
         "error -1708: The directory could not be created.",
         true},
        {{"export", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(path("fmt")), "Format", "\"five!\""},
         "error -1700: ",
         true},
        {{"grab", "FFTAnalyzers[1]", "ToDirectory", "shot.pdf"},
         "error -1708: The 'to' parameter was not an absolute path.\n",
         true},
        {{"grab", "{FFTAnalyzers[1], FFTAnalyzers[1]}", "ToDirectory", QString::fromStdString(path("none/shots"))},
         "error -1708: The directory could not be created.",
         true},
        {{"grab", "devices[1]", "ToDirectory", QString::fromStdString(path("device.pdf"))},
         "error -1731: An unknown object was passed in the direct parameter.\n",
         false},
    };
    for (const Case& c : cases) {
        // Only the rows that use the analyzer are left out; the others are still tested without
        // the plug-in.
        if (c.needsTool && !tool)
            continue;
        const ScriptAnswer a = script(c.request);
        EXPECT_EQ(a.status, 1) << c.request.join(' ').toStdString();
        // rfind from position 0 can match only at the start, so this tests for a prefix. Where the
        // expected text ends in a newline, the first line has to match completely.
        EXPECT_EQ(a.out.rfind(c.answer, 0), 0u) << c.request.join(' ').toStdString() << ": " << a.out;
    }
    EXPECT_EQ(script({"count", "devices"}).out, "1\n");
    // 0 is the frequency of a new generator, so the refused -5 was not stored.
    EXPECT_EQ(script({"get", "sineGenerators[1]", "frequency"}).out, "0\n") << "refused values change nothing";
}

} // namespace
