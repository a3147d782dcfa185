// The application's scripting object model, driven the way a user scripts
// it: the real application on a private session bus, and tessaline-script.
#include "PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Answer {
    int status = -1;
    std::string out;
};

class ScriptingModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus_ = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(home_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        app_.setProcessEnvironment(environment);
        app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app_.start(QStringLiteral(TESSALINE_EXECUTABLE), {});
        ASSERT_TRUE(app_.waitForStarted(5000));
        // A loaded test machine can take a while to bring the application up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline && app_.state() == QProcess::Running
               && script({"count", "devices"}).status != 0)
            QThread::msleep(100);
        ASSERT_EQ(script({"count", "devices"}).out, "1\n");
    }

    void TearDown() override
    {
        app_.kill();
        app_.waitForFinished(5000);
        bus_.reset();
    }

    static Answer script(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(TESSALINE_SCRIPT), arguments);
        Answer a;
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return a;
        }
        a.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        a.out = p.readAll().toStdString();
        return a;
    }

    static bool fftPlugInBuilt() { return std::filesystem::exists(FFT_PLUGIN_PATH); }

    std::string path(const char* name) const { return (home_.path() + QLatin1Char('/') + QLatin1String(name)).toStdString(); }

    std::unique_ptr<PrivateSessionBus> bus_;
    QTemporaryDir home_;
    QProcess app_;
};

TEST_F(ScriptingModel, ListsEveryElementListOfTheApplication)
{
    const Answer a = script({"elements"});
    ASSERT_EQ(a.status, 0) << a.out;
    for (const char* key : {"devices", "oscilloscopes", "FFTAnalyzers", "dualFFTAnalyzers", "meterBridges",
                            "octaveAnalyzers", "spectrograms", "soundLevelMeters", "XYPlotters", "signalGenerators",
                            "noiseDosimeters", "roomAnalyzers", "sineGenerators"})
        EXPECT_NE(a.out.find(std::string(key) + "\t"), std::string::npos) << key;
    EXPECT_EQ(script({"count", "meterBridges"}).out, "0\n");
    EXPECT_EQ(script({"get", "application", "projectFileExtension"}).out, "teslproj\n");

    // A new sine generator goes to the front of the list.
    const Answer first = script({"make", "sineGenerators"});
    const Answer second = script({"make", "sineGenerators"});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(script({"list", "sineGenerators"}).out, second.out + first.out);
}

TEST_F(ScriptingModel, MakesRoutesRunsExportsAndReopensAnFFTAnalyzer)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "name"}).out, "FFT Analyzer\n");
    EXPECT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    EXPECT_EQ(script({"route", "FFTAnalyzers[1]"}).out, "false\n");
    ASSERT_EQ(script({"set", "FFTAnalyzers[1]", "running", "true"}).status, 0);
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "true\n");
    EXPECT_EQ(script({"stop", "{FFTAnalyzers[1]}"}).out, "true\n");
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "false\n");
    // One tool named directly, as well as a list.
    EXPECT_EQ(script({"start", "FFTAnalyzers[1]"}).out, "true\n");
    EXPECT_EQ(script({"stop", "FFTAnalyzers[1]"}).out, "true\n");
    EXPECT_EQ(script({"start", "{FFTAnalyzers[1]}"}).out, "true\n");
    QThread::msleep(500);
    EXPECT_EQ(script({"count", "FFTAnalyzers[1]", "dataChannels"}).out, "1\n");
    EXPECT_EQ(script({"capture", "{FFTAnalyzers[1], devices[1]}"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers[1]", "dataChannels"}).out, "2\n");

    const Answer exported = script({"export", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(path("run.mat"))});
    EXPECT_EQ(exported.out, "true\n");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path("run"))) {
        ++files;
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral("import scipy.io,sys; print(len(scipy.io.loadmat(sys.argv[1])) > 0)"),
                      QString::fromStdString(entry.path().string())});
        ASSERT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.readAllStandardOutput().trimmed(), "True") << entry.path();
    }
    EXPECT_GE(files, 1);

    // Several objects go into one new directory, each under its own name.
    const Answer both = script({"export", "{FFTAnalyzers[1], FFTAnalyzers[1].dataChannels[1]}", "ToDirectory",
                                QString::fromStdString(path("set"))});
    EXPECT_EQ(both.out, "true\n");
    EXPECT_TRUE(std::filesystem::is_directory(path("set") + "/FFT Analyzer"));

    // A generator fed to an output channel, twice, then taken off once.
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    EXPECT_EQ(script({"route", "{sineGenerators[1], sineGenerators[1]}", "ToChannel", "devices[1].outputChannels[1]"}).out,
              "true\n");
    EXPECT_EQ(script({"unroute", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    EXPECT_EQ(script({"route", "{}", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");

    // Deleting through the list closes the tool without a prompt.
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"delete", "FFTAnalyzers[2]"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "1\n");

    const QString project = QString::fromStdString(path("lab"));
    EXPECT_EQ(script({"save project as", project}).out, "true\n");
    EXPECT_TRUE(std::filesystem::exists(path("lab.teslproj")));
    EXPECT_EQ(script({"close project"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "0\n");
    EXPECT_EQ(script({"open project", project}).out, "true\n");
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "1\n");
    EXPECT_EQ(script({"get", "application", "projectName"}).out, "lab\n");

    // The reopened project's last tool closes and the application stays.
    ASSERT_EQ(script({"delete", "FFTAnalyzers[1]"}).status, 0);
    EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "0\n");
    EXPECT_EQ(script({"save project"}).out, "true\n");
    EXPECT_EQ(script({"new project"}).status, 0);
    EXPECT_EQ(script({"get", "application", "projectName"}).out, "untitled\n");
}

TEST_F(ScriptingModel, BadRequestsAnswerTheirErrorAndTheApplicationServesOn)
{
    const bool tool = fftPlugInBuilt() && script({"make", "FFTAnalyzers"}).status == 0;
    struct Case {
        QStringList request;
        std::string answer;
        bool needsTool;
    };
    const Case cases[] = {
        {{"list", "nosuch"}, "error -1728: Can't list nosuch of application: no such element list.\n", false},
        {{"get", "FFTAnalyzers[9]", "name"}, "error -1719: Can't get FFTAnalyzers[9]: invalid index", false},
        {{"make", "meterBridges"}, "error -1708: Can't make meterBridges: no \"Meter Bridge\" tool is installed.\n", false},
        {{"connect remote device", "lab"}, "error -1708: Remote devices are not available", false},
        {{"set", "FFTAnalyzers[1]", "running", "\"maybe\""}, "error -1700: ", true},
        {{"export", "FFTAnalyzers[1]", "ToDirectory", "relative/run"}, "error -1708: The 'to' parameter was not an absolute path.\n", true},
        {{"export", "FFTAnalyzers[1]"}, "error -1715: ", true},
        {{"export", "{FFTAnalyzers[1], devices[1]}", "ToDirectory", QString::fromStdString(path("bad"))},
         "error -1731: An unknown object was passed in the direct parameter.\n", true},
        {{"export", "{FFTAnalyzers[1], FFTAnalyzers[1]}", "ToDirectory", QString::fromStdString(path("none/x"))},
         "error -1708: The directory could not be created.", true},
        {{"grab", "FFTAnalyzers[1]", "ToDirectory", "shot.pdf"}, "error -1708: The 'to' parameter was not an absolute path.\n", true},
        {{"grab", "{FFTAnalyzers[1], FFTAnalyzers[1]}", "ToDirectory", QString::fromStdString(path("none/shots"))},
         "error -1708: The directory could not be created.", true},
        {{"grab", "devices[1]", "ToDirectory", QString::fromStdString(path("device.pdf"))},
         "error -1731: An unknown object was passed in the direct parameter.\n", false},
    };
    for (const Case& c : cases) {
        if (c.needsTool && !tool)
            continue;
        const Answer a = script(c.request);
        EXPECT_EQ(a.status, 1) << c.request.join(' ').toStdString();
        EXPECT_EQ(a.out.rfind(c.answer, 0), 0u) << c.request.join(' ').toStdString() << ": " << a.out;
    }
    EXPECT_EQ(script({"count", "devices"}).out, "1\n");
}

} // namespace
