// Every tessaline-script example of README.md, in the order it is written,
// against the real application: the README shows only what works. Paths
// under /tmp are moved into a folder of the test's own.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <string>

namespace {

// The example lines: indented, starting with the client's name, without the
// comment that may follow.
std::vector<std::string> exampleLines()
{
    QFile readme(QStringLiteral(TESSALINE_SOURCE_DIR "/README.md"));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<std::string> lines;
    const QRegularExpression example(QStringLiteral("^\\s+(tessaline-script\\s.*?)\\s*(#.*)?$"));
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = example.match(line);
        if (match.hasMatch())
            lines.push_back(match.captured(1).toStdString());
    }
    return lines;
}

// Words as a POSIX shell splits them: blanks outside quotes; single quotes
// keep everything, double quotes everything but backslash escapes.
QStringList shellWords(const std::string& line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const auto end = line.find('\'', i + 1);
            word += QString::fromStdString(line.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                word += QLatin1Char(line[i]);
            }
        } else {
            word += QLatin1Char(c);
        }
    }
    if (inWord)
        words << word;
    return words;
}

using ReadmeExamples = ScriptedApplication;

} // namespace

TEST_F(ReadmeExamples, EveryExampleLineAnswersWithoutAnError)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the examples use the FFT Analyzer plug-in, which is not built";
    const std::vector<std::string> lines = exampleLines();
    ASSERT_GE(lines.size(), 10u) << "README.md shows no tessaline-script examples";
    const QString folder = QString::fromStdString(path(""));
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        QStringList words = shellWords(line);
        ASSERT_EQ(words.takeFirst(), QStringLiteral("tessaline-script"));
        for (QString& word : words)
            word.replace(QRegularExpression(QStringLiteral("^/tmp/")), folder);
        const ScriptAnswer a = script(words);
        EXPECT_EQ(a.status, 0) << a.out;
    }
    EXPECT_TRUE(std::filesystem::is_directory(path("run")));
}
