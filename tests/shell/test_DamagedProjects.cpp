// Damaged copies of a real project (made by make_damaged_projects.py with
// Python's own property list writer), opened by the real application: each
// is refused with an error at once, leaving the current project, or opens
// with its damaged values clamped; one that opens saves and reopens.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using DamagedProjects = ScriptedApplication;

// Reads one case per line, a name and the expected outcome separated by a tab. Lines without
// exactly two fields are skipped, which covers the empty piece after the last newline. If the list
// can't be opened the result is empty, and the caller's minimum of 20 cases stops the test.
std::vector<std::pair<std::string, std::string>> readCases(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> cases;
    QFile list(QString::fromStdString(folder + "/cases.txt"));
    EXPECT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            cases.emplace_back(fields[0].toStdString(), fields[1].toStdString());
    }
    return cases;
}

} // namespace

TEST_F(DamagedProjects, EachIsRefusedOrOpensClampedAndSavesAgain)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the project's tool is the FFT Analyzer plug-in, which is not built";
    // The undamaged project is built by the application itself: one analyzer fed from the first
    // input, so that every copy has a tool and a routing to damage.
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    const std::string good = path("good");
    ASSERT_EQ(script({"save project as", QString::fromStdString(good)}).out, "true\n");

    const std::string folder = path("damaged");
    QProcess maker;
    // Forwarded, so that an error printed by the Python script appears in the test's own output.
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(TESSALINE_SOURCE_DIR "/tests/shell/make_damaged_projects.py"),
                 QString::fromStdString(good + ".teslproj"), QString::fromStdString(folder)});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0);
    const auto cases = readCases(folder);
    ASSERT_GE(cases.size(), 20u);

    qint64 slowest = 0;
    // All cases run in one application, so each starts with the project the case before left open.
    // That project has one analyzer, which is why the count is 1 after a refusal too.
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const QString file = QString::fromStdString(folder + "/" + name + ".teslproj");
        const ScriptAnswer opened = script({"open project", file});
        slowest = std::max(slowest, opened.milliseconds);
        // Without an answer or a running application the remaining cases would mean nothing, so
        // these two checks end the test.
        ASSERT_NE(opened.status, -1) << "no answer in time";
        ASSERT_TRUE(applicationIsServing());
        if (expected == "refused") {
            EXPECT_NE(opened.error, 0) << opened.out;
            // The project open before is still the one open.
            EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "1\n");
            continue;
        }
        ASSERT_EQ(opened.out, "true\n");
        EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "1\n");
        // The name differs for each case, so no resaved project replaces another.
        const QString again = QString::fromStdString(path("") + "resaved-" + name);
        EXPECT_EQ(script({"save project as", again}).out, "true\n");
        EXPECT_EQ(script({"open project", again}).out, "true\n");
        EXPECT_EQ(script({"count", "FFTAnalyzers"}).out, "1\n");
        // Starting and stopping the tool shows that the clamped values can also be run with, not
        // only loaded.
        EXPECT_EQ(script({"start", "FFTAnalyzers[1]"}).status, 0);
        EXPECT_EQ(script({"stop", "FFTAnalyzers[1]"}).status, 0);
    }
    // The time is reported only; no limit is checked here.
    std::cout << "[ answers ] slowest open of " << cases.size() << " damaged projects: " << slowest << " ms\n";
}
