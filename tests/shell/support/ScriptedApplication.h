#pragma once
// The real application on a private session bus, with a home, a
// configuration and a working folder of its own, driven with
// tessaline-script as a user drives it. It runs with its real alert
// presenter under the test run's display. Stopped by its process, also when
// a test fails.

#include "EndsWithTest.h"
#include "PrivateSessionBus.h"
#include "SettingsFileStorage.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct ScriptAnswer {
    // -1 when the client did not finish in time or died of a signal.
    int status = -1;
    std::string out;
    // 0 without an error line.
    int error = 0;
    qint64 milliseconds = 0;
};

// A property set as a script would, the answer expected ("" for success)
// and what a get answers afterwards ("" to skip the get).
// A sound level meter's export as the reference reader finds it.
struct ExportedLevels {
    double lp = 0.0;
    double peak = 0.0;
    // The full-scale value of the channel's sensitivity; 0 when unread.
    double sensitivity = 0.0;
    std::string output;
};

struct ScriptChange {
    const char* property;
    const char* value;
    std::string answer;
    std::string after;
};

class ScriptedApplication : public ::testing::Test {
protected:
    // How long one request may take on a loaded machine; the goal is 2 s.
    static constexpr int kAnswerDeadlineMilliseconds = 20000;

    void SetUp() override
    {
        bus_ = std::make_unique<tsl::test::PrivateSessionBus>();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(workingFolder_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        // No system bus, so no DNS-SD daemon: the application's remote
        // control listens but advertises nothing beyond the machine.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + home_.path() + QStringLiteral("/no-system-bus"));
        app_.setProcessEnvironment(environment);
        app_.setWorkingDirectory(workingFolder_.path());
        app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app_.setChildProcessModifier(tsl::test::endWithTest);
        app_.start(executable(), {});
        ASSERT_TRUE(app_.waitForStarted(5000));
        // A loaded test machine can take a while to bring the application up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline && app_.state() == QProcess::Running
               && script({"count", "devices"}).status != 0)
            QThread::msleep(100);
        ASSERT_EQ(script({"count", "devices"}).out, "1\n");
    }

    // The application to run; the build's by default.
    virtual QString executable() const { return QStringLiteral(TESSALINE_EXECUTABLE); }

    void TearDown() override
    {
        app_.kill();
        app_.waitForFinished(5000);
        bus_.reset();
    }

    static ScriptAnswer script(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        p.start(QStringLiteral(TESSALINE_SCRIPT), arguments);
        ScriptAnswer a;
        if (!p.waitForFinished(kAnswerDeadlineMilliseconds)) {
            p.kill();
            p.waitForFinished();
            a.milliseconds = clock.elapsed();
            return a;
        }
        a.milliseconds = clock.elapsed();
        a.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        a.out = p.readAll().toStdString();
        std::smatch match;
        if (std::regex_search(a.out, match, std::regex("error (-?[0-9]+):")))
            a.error = std::stoi(match[1]);
        return a;
    }

    // A request that must succeed: its output.
    static std::string ok(const QStringList& arguments)
    {
        const ScriptAnswer a = script(arguments);
        EXPECT_EQ(a.status, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": " << a.out;
        return a.out;
    }

    // `describe` of the element names each of its properties once, and
    // these among them.
    static void expectEachPropertyOnce(const QString& specifier, const std::vector<std::string>& among)
    {
        const std::string described = ok({"describe", specifier});
        std::istringstream lines(described.substr(0, described.find("\nelements:")));
        std::map<std::string, int> named;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("  ", 0) == 0)
                ++named[line.substr(2, line.find(' ', 2) - 2)];
        for (const auto& [name, count] : named)
            EXPECT_EQ(count, 1) << name << " in\n" << described;
        for (const std::string& name : among)
            EXPECT_EQ(named[name], 1) << name << " in\n" << described;
    }

    // The first signal generator plays a 997 Hz tone at half level on
    // outputs 1 and 2 of the running device, and a new sound level meter
    // hears input 1. The fade-in reaches its level within 10 ms; Fast
    // weighting settles in 1 s.
    static void playToneIntoNewMeter()
    {
        ok({"set", "signalGenerators[1]", "selectedChannels",
            "{devices[1].outputChannels[1], devices[1].outputChannels[2]}"});
        ok({"set", "signalGenerators[1]", "pASignalFrequency", "997"});
        ok({"set", "signalGenerators[1]", "pASignalLevel", "50"});
        ok({"set", "signalGenerators[1]", "pASignalOutput", "true"});
        ok({"make", "soundLevelMeters"});
        ok({"set", "devices[1]", "running", "true"});
        EXPECT_EQ(ok({"start", "signalGenerators[1]"}), "true\n");
        EXPECT_EQ(ok({"start", "soundLevelMeters[1]"}), "true\n");
        QThread::msleep(2500);
    }

    // A request's expected answer: 0 for success, its error number, or
    // kAnyError for any error. False when no answer came at all.
    static constexpr int kAnyError = 1;
    static bool expectAnswer(const ScriptAnswer& a, int error)
    {
        if (a.status == -1) {
            ADD_FAILURE() << "no answer in time, or the client died: " << a.out;
            return false;
        }
        if (error == 0) {
            EXPECT_EQ(a.status, 0) << a.out;
        } else {
            EXPECT_NE(a.status, 0) << a.out;
            if (error != kAnyError) {
                EXPECT_EQ(a.error, error) << a.out;
            }
        }
        return true;
    }

    // Each change in turn on the element `specifier` names.
    template <class Changes> static void expectChanges(const char* specifier, const Changes& changes)
    {
        for (const ScriptChange& c : changes) {
            const ScriptAnswer set = script({"set", specifier, c.property, c.value});
            EXPECT_EQ(set.status, c.answer.empty() ? 0 : 1) << c.property << " " << c.value << ": " << set.out;
            if (!c.answer.empty()) {
                EXPECT_EQ(set.out, c.answer) << c.property << " " << c.value;
            }
            if (!c.after.empty()) {
                EXPECT_EQ(script({"get", specifier, c.property}).out, c.after) << c.property << " " << c.value;
            }
        }
    }

    // Exports the meter into a new folder and reads its one channel's file
    // with the reference reader.
    ExportedLevels exportLevels(const char* meter) const
    {
        ExportedLevels levels;
        const std::string folder = path("run");
        const ScriptAnswer exported = script({"export", meter, "ToDirectory", QString::fromStdString(folder)});
        EXPECT_EQ(exported.out, "true\n");
        const std::set<std::string> files = fileNames(folder);
        EXPECT_EQ(files.size(), 1u) << "the live channel";
        if (files.size() != 1)
            return levels;
        const tsl::test::CommandResult read = tsl::test::runReferenceScript(
            "tests/slm/slm_reference.py", "levels " + tsl::test::shellQuote(folder + "/" + *files.begin()));
        EXPECT_EQ(read.exitCode, 0) << read.output;
        levels.output = read.output;
        std::istringstream fields(read.output);
        fields >> levels.lp >> levels.peak >> levels.sensitivity;
        return levels;
    }

    bool applicationIsServing() const
    {
        return app_.state() == QProcess::Running && script({"count", "devices"}).out == "1\n";
    }

    static std::set<std::string> fileNames(const std::string& folder)
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.insert(entry.path().filename().string());
        return names;
    }

    static bool fftPlugInBuilt() { return std::filesystem::exists(FFT_PLUGIN_PATH); }

    std::string path(const char* name) const
    {
        return (home_.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }
    std::string workingFolder() const { return workingFolder_.path().toStdString(); }

    // The settings file the application reads at launch; before SetUp().
    void writeSettingsFile(const tsl::Dictionary& settings) const
    {
        const QString folder = home_.path() + QStringLiteral("/config/Tessaline");
        ASSERT_TRUE(QDir().mkpath(folder));
        std::string error;
        ASSERT_TRUE(
            tsl::SettingsFileStorage((folder + QStringLiteral("/Tessaline.conf")).toStdString()).save(settings, error))
            << error;
    }

    std::unique_ptr<tsl::test::PrivateSessionBus> bus_;
    QTemporaryDir home_;
    QTemporaryDir workingFolder_;
    QProcess app_;
};
