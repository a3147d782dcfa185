// Mutants of a real project holding every tool kind, opened by the real
// application: each opens or is refused with an error at once, the
// application serves on, and one that opens saves and reopens. The mutants
// come from tests/fuzz/make_project_mutants.py; TESSALINE_MUTANTS and
// TESSALINE_MUTATION_SEED set how many and which (a long run by hand:
// TESSALINE_MUTANTS=5000). Under AddressSanitizer the application runs with
// an allocation cap, so a stored length that asks for a huge block is a
// finding rather than a slow success.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The largest block one allocation may ask for while a project opens.
constexpr int kAllocationCapMegabytes = 512;

std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

class ProjectMutations : public ScriptedApplication {
protected:
    ProjectMutations()
    {
        // Read by the application's sanitizer runtime when it starts; the
        // options of this process are already fixed.
        const std::string options = environmentOr("ASAN_OPTIONS", "");
        const std::string capped = options + (options.empty() ? "" : ":")
            + "allocator_may_return_null=0:max_allocation_size_mb=" + std::to_string(kAllocationCapMegabytes);
        ::setenv("ASAN_OPTIONS", capped.c_str(), 1);
        previousOptions_ = options;
    }
    ~ProjectMutations() override { ::setenv("ASAN_OPTIONS", previousOptions_.c_str(), 1); }

    // One of each tool kind that is built, routed where its kind takes a
    // route, and an FFT analyzer's capture with its samples.
    std::vector<std::string> makeEveryTool()
    {
        const std::vector<std::pair<const char*, const char*>> kinds = {
            {FFT_PLUGIN_PATH, "FFTAnalyzers"},        {DUALFFT_PLUGIN_PATH, "dualFFTAnalyzers"},
            {SLM_PLUGIN_PATH, "soundLevelMeters"},    {OCTAVE_PLUGIN_PATH, "octaveAnalyzers"},
            {SIGGEN_PLUGIN_PATH, "signalGenerators"},
        };
        std::vector<std::string> made;
        for (const auto& [plugIn, key] : kinds) {
            if (!std::filesystem::exists(plugIn))
                continue;
            EXPECT_EQ(script({"make", key}).status, 0) << key;
            made.push_back(key);
        }
        return made;
    }

    std::string previousOptions_;
};

std::vector<std::pair<std::string, std::string>> readCases(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> cases;
    QFile list(QString::fromStdString(folder + "/cases.txt"));
    EXPECT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QByteArray& line : list.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            cases.emplace_back(line.left(tab).toStdString(), line.mid(tab + 1).toStdString());
    }
    return cases;
}

} // namespace

TEST_F(ProjectMutations, EachOpensOrIsRefusedAndWhatOpensSavesAndReopens)
{
    const std::vector<std::string> tools = makeEveryTool();
    if (tools.empty())
        GTEST_SKIP() << "no tool plug-in is built";
    if (std::filesystem::exists(FFT_PLUGIN_PATH)) {
        ASSERT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
        ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
        ASSERT_EQ(script({"start", "FFTAnalyzers[1]"}).status, 0);
        QThread::msleep(300);
        ASSERT_EQ(script({"capture", "FFTAnalyzers[1]"}).status, 0);
        ASSERT_EQ(script({"stop", "FFTAnalyzers[1]"}).status, 0);
        ASSERT_EQ(script({"set", "devices[1]", "running", "false"}).status, 0);
    }
    const std::string seed = path("every-tool");
    ASSERT_EQ(script({"save project as", QString::fromStdString(seed)}).out, "true\n");

    const std::string folder = path("mutants");
    const std::string count = environmentOr("TESSALINE_MUTANTS", "100");
    const std::string mutationSeed = environmentOr("TESSALINE_MUTATION_SEED", "1");
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(TESSALINE_SOURCE_DIR "/tests/fuzz/make_project_mutants.py"),
                 QString::fromStdString(folder), QString::fromStdString(count), QString::fromStdString(mutationSeed),
                 QString::fromStdString(seed + ".teslproj")});
    ASSERT_TRUE(maker.waitForFinished(120000));
    ASSERT_EQ(maker.exitCode(), 0);
    const auto cases = readCases(folder);
    ASSERT_GE(cases.size(), std::stoul(count) * 8 / 10) << "most kinds of change apply to this project";

    int opened = 0;
    int refused = 0;
    for (const auto& [file, what] : cases) {
        SCOPED_TRACE(file + ": " + what);
        const ScriptAnswer open = script({"open project", QString::fromStdString(folder + "/" + file)});
        ASSERT_NE(open.status, -1) << "no answer in time";
        ASSERT_TRUE(applicationIsServing()) << "the application died opening it";
        if (open.out != "true\n") {
            EXPECT_NE(open.error, 0) << "refused without an error: " << open.out;
            ++refused;
            continue;
        }
        ++opened;
        const QString again = QString::fromStdString(path("resaved"));
        const ScriptAnswer saved = script({"save project as", again});
        ASSERT_EQ(saved.out, "true\n") << "an opened project does not save";
        const ScriptAnswer reopened = script({"open project", again + QStringLiteral(".teslproj")});
        ASSERT_EQ(reopened.out, "true\n") << "a saved project does not reopen";
        ASSERT_TRUE(applicationIsServing());
    }
    std::cout << "[ mutants ] " << cases.size() << " of a project of " << tools.size() << " tools: " << opened
              << " opened, saved and reopened; " << refused << " refused\n";
}
