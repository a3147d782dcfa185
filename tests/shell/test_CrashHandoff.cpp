/*
 * Runs a small probe program as a child process and checks how it ends under fatal signals, a
 * broken pipe and an interrupt. The fixture writes a shell script that stands for the reporter and
 * stores its arguments in a file. Each test reads the probe's wait status, and the crash test then
 * reads that file to see what was handed over.
 */
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs the probe and answers its wait status.
int runProbe(const std::string& reporter, const std::string& mode)
{
    const std::string probe = CRASH_HANDOFF_PROBE;
    std::string r = reporter.empty() ? "-" : reporter;
    std::string m = mode;
    char* argv[] = {const_cast<char*>(probe.c_str()), r.data(), m.data(), nullptr};
    pid_t pid = 0;
    // With glibc's macros -1 counts as neither exited nor signalled, so a failed spawn fails the
    // callers' assertions.
    if (posix_spawn(&pid, probe.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class CrashHandoff : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reporter = dir.filePath(QStringLiteral("reporter")).toStdString();
        output = dir.filePath(QStringLiteral("handed-off"));
        QFile script(QString::fromStdString(reporter));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments go to a .part file that is then renamed, so a reader waiting for the final
        // name can't see half of them.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(output).toUtf8());
        script.close();
        ASSERT_EQ(chmod(reporter.c_str(), 0700), 0);
    }

    QStringList handedOff() const
    {
        // waitpid covers the probe only and the reporter may still be running, so this waits up to
        // 300 times 10 ms, about 3 seconds.
        for (int i = 0; i < 300 && !QFile::exists(output); ++i)
            QThread::msleep(10);
        QFile file(output);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    std::string reporter;
    QString output;
};

TEST_F(CrashHandoff, AFatalSignalStartsTheReporterAndStillEndsTheProcess)
{
    for (const char* mode : {"raise", "fault"}) {
        SCOPED_TRACE(mode);
        // Without this the second mode would read the file left by the first.
        QFile::remove(output);
        const int status = runProbe(reporter, mode);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_EQ(handedOff(), (QStringList {"Tessaline", "prompt"}));
    }
}

TEST_F(CrashHandoff, WithoutAReporterTheSignalEndsTheProcessAlone)
{
    const int status = runProbe({}, "raise");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

TEST_F(CrashHandoff, ABrokenPipeIsAFailedWriteAndAnInterruptQuitsNormally)
{
    for (const char* mode : {"pipe", "interrupt"}) {
        const int status = runProbe({}, mode);
        ASSERT_TRUE(WIFEXITED(status)) << mode << " " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << mode;
    }
}

} // namespace
