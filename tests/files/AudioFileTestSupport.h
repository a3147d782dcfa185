#pragma once
// Shared by the audio file tests: readers we did not
// write (libsndfile called directly, python-soundfile through Debian's
// python), and known signals.

#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace aftest {

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

inline bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A file as libsndfile, called directly, reads it.
struct SndfileContent {
    bool opened = false;
    std::string error;
    int format = 0; // SF_FORMAT_* container | encoding
    int sampleRate = 0;
    int channels = 0;
    std::int64_t frames = 0;
    std::vector<float> samples; // interleaved
};

inline SndfileContent readWithSndfile(const std::string& path)
{
    SndfileContent c;
    SF_INFO info {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        c.error = sf_strerror(nullptr);
        return c;
    }
    c.opened = true;
    c.format = info.format;
    c.sampleRate = info.samplerate;
    c.channels = info.channels;
    c.frames = info.frames;
    c.samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = sf_readf_float(f, c.samples.data(), info.frames);
    c.samples.resize(std::size_t(got) * std::size_t(info.channels));
    sf_close(f);
    return c;
}

// A file as python-soundfile reads it.
struct SoundfileContent {
    std::string error; // soundfile's message when it could not read the file
    std::string format, subtype, endian;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t frames = 0;
    std::vector<double> samples; // interleaved
};

// One python run for all the files.
inline std::map<std::string, SoundfileContent> readWithSoundfile(const std::vector<std::string>& paths)
{
    std::string command = std::string(TESSALINE_PYTHON) + " " + tsl::test::shellQuote(AUDIO_SOUNDFILE_SCRIPT) + " info";
    for (const std::string& p : paths)
        command += " " + tsl::test::shellQuote(p);
    const tsl::test::CommandResult run = tsl::test::runCommand(command);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::map<std::string, SoundfileContent> result;
    std::istringstream lines(run.output);
    std::string line;
    SoundfileContent* current = nullptr;
    bool header = false;
    while (std::getline(lines, line)) {
        if (line.rfind("FILE ", 0) == 0) {
            current = &result[line.substr(5)];
            header = true;
        } else if (current && line.rfind("ERROR ", 0) == 0) {
            current->error = line.substr(6);
        } else if (current && header) {
            std::istringstream h(line);
            h >> current->format >> current->subtype >> current->endian >> current->sampleRate >> current->channels
                >> current->frames;
            header = false;
        } else if (current) {
            std::istringstream v(line);
            for (double x; v >> x;)
                current->samples.push_back(x);
        }
    }
    return result;
}

inline SoundfileContent readWithSoundfile(const std::string& path)
{
    return readWithSoundfile(std::vector<std::string> {path})[path];
}

// Writes a file of sines with numpy and python-soundfile: channel c holds
// amps[c] · sin(2π freqs[c] n / rate).
inline void writeSinesWithSoundfile(const std::string& path, int rate, std::int64_t frames, const std::string& subtype,
                                    const std::vector<std::pair<double, double>>& freqAmp)
{
    std::string command = std::string(TESSALINE_PYTHON) + " " + tsl::test::shellQuote(AUDIO_SOUNDFILE_SCRIPT)
        + " sines " + tsl::test::shellQuote(path) + " " + std::to_string(rate) + " " + std::to_string(frames) + " "
        + subtype;
    for (const auto& [f, a] : freqAmp) {
        char pair[64];
        std::snprintf(pair, sizeof pair, " %.17g:%.17g", f, a);
        command += pair;
    }
    const tsl::test::CommandResult run = tsl::test::runCommand(command + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
}

// A deterministic test signal in [-1, 1): sample k of channel c.
inline float testSample(std::int64_t frame, int channel)
{
    const std::int64_t k = frame * 7 + channel * 131;
    return float((k * 2654435761u) % 2000u) / 1000.0f - 1.0f;
}

inline std::vector<float> testSignal(std::int64_t frames, int channels, std::int64_t firstFrame = 0)
{
    std::vector<float> s(std::size_t(frames) * std::size_t(channels));
    for (std::int64_t k = 0; k < frames; ++k)
        for (int c = 0; c < channels; ++c)
            s[std::size_t(k) * std::size_t(channels) + std::size_t(c)] = testSample(firstFrame + k, c);
    return s;
}

// Runs `body` in a child process (for conditions that must stay out of the
// test process: dropped root rights, a file size limit) and answers its
// exit code; the child's gtest failures make it exit 1.
inline int runInChild(const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without root's right to write anywhere, an unwritable folder is unwritable.
inline bool dropRoot() { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); }

// Any write past `bytes` bytes fails with EFBIG.
inline bool limitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit {bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace aftest
