// Reading files that python-soundfile wrote, at their own rate and
// converted to another, against the closed form of the signals in them;
// and files that cannot be read, which must read nothing.
#include "AudioFileTestSupport.h"
#include "TempDir.h"

#include "AudioFileError.h"
#include "AudioFileReader.h"
#include "ZEVOAudioFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

using namespace aftest;
using tsl::AudioFileErrorKind;
using tsl::test::TempDir;

namespace {

// The frames are counted at the file's rate, and the number of pairs in freqAmp sets the channel
// count. A clientRate of 0 asks for the file's own rate.
struct SineCase {
    int fileRate;
    double clientRate;
    const char* subtype;
    std::int64_t frames;
    std::vector<std::pair<double, double>> freqAmp; // one per channel
    double tolerance; // of the converted samples
};

} // namespace

// Converted samples lie on the closed form of the signal sampled at the
// client rate: the same frequency, amplitude and phase. The first and last
// few milliseconds, where the converter sees the file's edges, are left out.
TEST(ZEVOAudioFileReadingTest, RateConversionKeepsFrequencyAmplitudeAndTime)
{
    const SineCase cases[] = {
        {44100, 48000.0, "FLOAT", 22050, {{997.0, 0.5}, {3000.0, 0.25}}, 1e-6},
        {48000, 44100.0, "PCM_24", 24000, {{1000.0, 0.8}}, 1e-6},
        {48000, 96000.0, "FLOAT", 12000, {{5000.0, 0.7}, {250.0, 0.1}}, 1e-6},
        {44100, 0.0, "FLOAT", 4410, {{441.0, 0.9}}, 1e-7}, // the file's own rate: no converter
    };
    TempDir dir;
    for (const SineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileRate) + " Hz to " + std::to_string(c.clientRate) + " Hz");
        const std::string path = dir / "sines.wav";
        writeSinesWithSoundfile(path, c.fileRate, c.frames, c.subtype, c.freqAmp);
        // An object comes back even when opening fails, so isOpenForReading has to be asked first.
        // The error is dereferenced only if that assertion fails.
        auto file = ZEVOAudioFile::initWithAudioFileURL(path, c.clientRate);
        ASSERT_TRUE(file->isOpenForReading()) << file->lastError()->what();
        const double rate = c.clientRate > 0.0 ? c.clientRate : c.fileRate;
        // Rate and length are given in client terms, while fileDataFormat keeps those of the file.
        // In the first case 22050 frames at 44100 Hz are half a second, so the length is 24000 at
        // 48000 Hz and fileDataFormat still says 22050.
        EXPECT_EQ(file->fileSampleRate(), rate);
        EXPECT_EQ(file->fileChannelCount(), std::int64_t(c.freqAmp.size()));
        const std::int64_t length = std::llround(double(c.frames) * rate / c.fileRate);
        EXPECT_EQ(file->fileSampleLength(), length);
        EXPECT_EQ(file->fileName(), "sines.wav");
        EXPECT_EQ(file->fileDataFormat().type, tsl::AudioFileType::WAVE);
        EXPECT_EQ(file->fileDataFormat().sampleRate, c.fileRate);
        EXPECT_EQ(file->fileDataFormat().frames, c.frames);

        // Five milliseconds at each end, cut to whole samples: 240 at 48000 Hz, 220 at 44100 Hz.
        // Samples there are counted but not compared with the sine.
        const std::int64_t edge = std::int64_t(rate * 0.005);
        for (std::size_t ch = 0; ch < c.freqAmp.size(); ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            // Each channel is read from frame 0, after the loop for the channel before has run to
            // the end of the file.
            ASSERT_TRUE(file->resetToFirstDataFrame());
            // In chunks of odd sizes, as a caller may ask: the chunks join up.
            std::vector<float> out(std::size_t(length) + 1, -7.0f);
            std::int64_t got = 0;
            // The length is not a multiple of 997: 24000 is 24 full chunks and 72 more, so the
            // last request goes past the end and must return just what is left.
            for (std::int64_t chunk = 997; got < length;) {
                const std::int64_t n = file->getData(out.data() + got, std::uint32_t(ch), chunk, 1);
                // A read that gives nothing before the end would otherwise keep this loop running
                // for ever.
                ASSERT_GT(n, 0);
                got += n;
            }
            EXPECT_EQ(got, length);
            EXPECT_EQ(file->getData(out.data(), std::uint32_t(ch), 100, 1), 0); // at the end
            // The one element beyond the length still has its marker value, so no read wrote past
            // the frames it reported.
            EXPECT_EQ(out[std::size_t(length)], -7.0f);
            const auto [f, a] = c.freqAmp[ch];
            double worst = 0.0;
            for (std::int64_t k = edge; k < length - edge; ++k) {
                // Time is k / rate with no allowance for a delay, so a converter that shifted the
                // signal would fail. One sample late at 48000 Hz is an error of about 0.065 for
                // the 997 Hz sine, far above 1e-6.
                const double want = a * std::sin(2.0 * std::numbers::pi * f * double(k) / rate);
                worst = std::max(worst, std::fabs(double(out[std::size_t(k)]) - want));
            }
            EXPECT_LT(worst, c.tolerance);
        }
    }
}

TEST(ZEVOAudioFileReadingTest, ReadsContinueWhereTheLastEndedOneChannelAtATime)
{
    TempDir dir;
    const std::string path = dir / "ramp.caf";
    {
        SF_INFO info {};
        info.samplerate = 8000;
        info.channels = 2;
        info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<float> frames;
        for (int k = 0; k < 100; ++k) {
            // The value names its own place: frame k is k/1000 on channel 0 and the negative of
            // that on channel 1, so a wrong frame or a wrong channel is visible at once.
            frames.push_back(float(k) / 1000.0f);
            frames.push_back(-float(k) / 1000.0f);
        }
        // Counts frames, so the 200 floats are 100. The file must be closed before it is opened
        // for reading, because closing completes it.
        ASSERT_EQ(sf_writef_float(f, frames.data(), 100), 100);
        sf_close(f);
    }
    auto file = ZEVOAudioFile::initWithAudioFileURL(path);
    ASSERT_TRUE(file->isOpenForReading());
    EXPECT_EQ(file->fileSampleRate(), 8000.0);
    EXPECT_EQ(file->fileSampleLength(), 100);
    std::vector<float> out(300, 99.0f);

    // Two halves, then nothing; the right channel is channel 1.
    EXPECT_EQ(file->getData(out.data(), 1, 50, 1), 50);
    // Exact equality is right here: the file stores floats and no rate conversion is asked for.
    EXPECT_EQ(out[49], -0.049f);
    EXPECT_EQ(file->getData(out.data(), 1, 50, 1), 50);
    // The second read starts at frame 50 of the file but writes at the start of the buffer again,
    // over the first half.
    EXPECT_EQ(out[0], -0.050f);
    EXPECT_EQ(file->getData(out.data(), 1, 50, 1), 0);

    // More than the file holds gives what it holds.
    ASSERT_TRUE(file->resetToFirstDataFrame());
    std::fill(out.begin(), out.end(), 99.0f);
    // The returned count, not the requested one, tells how much of the buffer is valid; element
    // 100 keeps its 99.
    EXPECT_EQ(file->getData(out.data(), 0, 500, 1), 100);
    EXPECT_EQ(out[99], 0.099f);
    EXPECT_EQ(out[100], 99.0f);

    // Stride 2 writes every second element and leaves the others alone.
    ASSERT_TRUE(file->resetToFirstDataFrame());
    std::fill(out.begin(), out.end(), 99.0f);
    // The count is of samples, not of buffer elements: 10 samples at stride 2 land on indices 0 to
    // 18, and index 20 would be an eleventh.
    EXPECT_EQ(file->getData(out.data(), 0, 10, 2), 10);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(out[std::size_t(k)], k % 2 ? 99.0f : float(k / 2) / 1000.0f) << k;
    EXPECT_EQ(out[20], 99.0f);

    // A channel the file lacks, or no stride, reads nothing and moves nothing.
    EXPECT_EQ(file->getData(out.data(), 2, 10, 1), 0);
    EXPECT_EQ(file->getData(out.data(), 0, 10, 0), 0);
    // The strided read ended at frame 9, so getting 0.010 here proves that neither refused read
    // moved the position.
    EXPECT_EQ(file->getData(out.data(), 0, 1, 1), 1);
    EXPECT_EQ(out[0], 0.010f);
}

TEST(ZEVOAudioFileReadingTest, ATruncatedFileReadsTheFramesItHolds)
{
    TempDir dir;
    const std::string path = dir / "cut.wav";
    writeSinesWithSoundfile(path, 48000, 1000, "PCM_16", {{1000.0, 0.5}});
    const std::string whole = readBytes(path);
    // One channel of 16 bits, so 2 bytes per frame. Cutting 1000 of these 2000 bytes off the end
    // leaves the header whole and 500 frames behind it.
    const std::size_t dataBytes = 1000 * 2;
    ASSERT_GT(whole.size(), dataBytes);
    writeBytes(path, whole.substr(0, whole.size() - dataBytes / 2)); // the second half is gone

    auto file = ZEVOAudioFile::initWithAudioFileURL(path);
    ASSERT_TRUE(file->isOpenForReading());
    // The header still announces 1000 frames; the length must follow the data that is there.
    EXPECT_EQ(file->fileSampleLength(), 500);
    std::vector<float> out(1000, 9.0f);
    EXPECT_EQ(file->getData(out.data(), 0, 1000, 1), 500);
    for (int k = 0; k < 500; ++k)
        ASSERT_NEAR(out[std::size_t(k)], 0.5 * std::sin(2.0 * std::numbers::pi * k / 48.0), 1.01 / 32768.0) << k;
    EXPECT_EQ(out[500], 9.0f);
}

// An AU header gives the data's length, and libsndfile trusts it: a file
// cut short then ends early without an error of libsndfile's own.
TEST(ZEVOAudioFileReadingTest, AFileShorterThanItsHeaderSaysIsReportedAsDamaged)
{
    TempDir dir;
    const std::string path = dir / "short.au";
    const auto bigEndian = [](std::uint32_t v) {
        return std::string {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const std::uint32_t announced = 112;
    // Twelve frames fewer than announced, which is the number the message has to give.
    const std::uint32_t held = 100;
    // The header fields are the offset of the data (24), its length in bytes (224), the encoding
    // for 16-bit integers (3), the rate and the channel count, each big-endian.
    std::string bytes =
        ".snd" + bigEndian(24) + bigEndian(announced * 2) + bigEndian(3) + bigEndian(8000) + bigEndian(1);
    // Sample k is the big-endian pair 0x10, k, so the last one held, k = 99, is 0x1063 = 4195 and
    // reads as 4195/32768.
    for (std::uint32_t k = 0; k < held; ++k)
        bytes += std::string {char(0x10), char(k)};
    writeBytes(path, bytes);

    tsl::AudioFileReader reader(path);
    EXPECT_EQ(reader.clientFrames(), held);
    // The reader does not throw for this. It corrects its frame count and keeps the error for the
    // caller to ask for.
    ASSERT_TRUE(reader.damage().has_value());
    EXPECT_EQ(reader.damage()->kind(), AudioFileErrorKind::Malformed);
    EXPECT_NE(std::string(reader.damage()->what()).find("ends 12 frames before"), std::string::npos)
        << reader.damage()->what();

    ::testing::internal::CaptureStderr();
    // The same error goes to the console during opening, so the capture has to begin before this
    // call.
    auto file = ZEVOAudioFile::initWithAudioFileURL(path);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("ends 12 frames before"), std::string::npos);
    ASSERT_TRUE(file->isOpenForReading());
    // A file can be open and have an error at the same time: lastError alone does not mean that
    // nothing can be read.
    ASSERT_TRUE(file->lastError().has_value());
    std::vector<float> frames(announced, 9.0f);
    EXPECT_EQ(file->getData(frames.data(), 0, announced, 1), held);
    EXPECT_EQ(frames[held - 1], float(std::int16_t(0x1000 | (held - 1))) / 32768.0f);
    EXPECT_EQ(frames[held], 9.0f);
}

namespace {

// The kinds form a set because damaged bytes may be classed as an unknown format or as a malformed
// file, and either answer is accepted.
struct BadFile {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    std::set<AudioFileErrorKind> kinds;
    double clientRate = 0.0;
    std::function<bool()> childSetup = nullptr;
};

void expectReadsNothing(const BadFile& c, const std::string& path)
{
    ::testing::internal::CaptureStderr();
    // A failure is not thrown to the caller. It is kept in lastError and printed, and both must
    // carry the same text.
    auto file = ZEVOAudioFile::initWithAudioFileURL(path, c.clientRate);
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file->isOpenForReading());
    ASSERT_TRUE(file->lastError().has_value());
    EXPECT_TRUE(c.kinds.count(file->lastError()->kind())) << file->lastError()->what();
    const std::string what = file->lastError()->what();
    EXPECT_NE(what.find(file->lastError()->call() + " failed, status "), std::string::npos) << what;
    EXPECT_NE(console.find("initWithAudioFileURL: " + what), std::string::npos) << console;
    EXPECT_EQ(file->fileChannelCount(), 0);
    EXPECT_EQ(file->fileSampleLength(), 0);
    EXPECT_EQ(file->fileSampleRate(), 0.0);
    // The name comes from the path and is known even though nothing was opened, unlike the rate,
    // length and channel count, which are 0.
    EXPECT_EQ(file->fileName(), std::filesystem::path(path).filename().string());
    std::vector<float> out(16, 5.0f);
    EXPECT_EQ(file->getData(out.data(), 0, 16, 1), 0);
    // The buffer must be left as it was, not filled with silence.
    EXPECT_EQ(out, std::vector<float>(16, 5.0f));
    EXPECT_FALSE(file->resetToFirstDataFrame());
}

} // namespace

TEST(ZEVOAudioFileReadingTest, AFileThatCannotBeReadGivesAClearErrorAndNoSamples)
{
    const auto withContent = [](const char* name, std::string content) {
        // The content is copied into the inner lambda, which runs long after the argument of
        // withContent has gone.
        return [name, content](const TempDir& dir) {
            writeBytes(dir / name, content);
            return dir / name;
        };
    };
    const std::set<AudioFileErrorKind> damaged {AudioFileErrorKind::UnknownFormat, AudioFileErrorKind::Malformed};
    std::string noise;
    // The product is unsigned and wraps, so the bytes look irregular but are the same on each run.
    for (int k = 0; k < 4096; ++k)
        noise += char((k * 2654435761u) >> 13);
    // The binary headers are given with explicit lengths of 16 and 44 bytes, because a string made
    // from the bare literal would end at its first zero byte.
    const BadFile cases[] = {
        {"nonexistent", [](const TempDir& dir) { return dir / "none.wav"; }, {AudioFileErrorKind::NotFound}},
        {"folder",
         [](const TempDir& dir) {
             ::mkdir((dir / "take.wav").c_str(), 0755);
             return dir / "take.wav";
         },
         {AudioFileErrorKind::IsDirectory}},
        {"not a regular file",
         [](const TempDir&) { return std::string("/dev/null"); },
         {AudioFileErrorKind::NotRegularFile}},
        {"noise", withContent("noise.wav", noise), damaged},
        {"text", withContent("notes.aif", "These are not samples.\n"), damaged},
        {"empty", withContent("empty.caf", ""), damaged},
        {"header cut short", withContent("cut.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)), damaged},
        {"no channels",
         withContent("zero.wav",
                     std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x00\x00"
                                 "\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00"
                                 "data\x00\x00\x00\x00",
                                 44)),
         damaged},
        {"rate the converter cannot reach",
         [](const TempDir& dir) {
             // The file is a good one, so the refusal comes from the rate alone: 4 MHz from 8000
             // Hz is a factor of 500.
             writeSinesWithSoundfile(dir / "low.wav", 8000, 100, "PCM_16", {{100.0, 0.5}});
             return dir / "low.wav";
         },
         {AudioFileErrorKind::InvalidArgument},
         4.0e6},
        {"negative client rate",
         [](const TempDir& dir) {
             writeSinesWithSoundfile(dir / "ok.wav", 8000, 100, "PCM_16", {{100.0, 0.5}});
             return dir / "ok.wav";
         },
         {AudioFileErrorKind::InvalidArgument},
         -48000.0},
        {"unreadable",
         [](const TempDir& dir) {
             // Written before its permissions are removed, and read in a child that has dropped
             // root, since root may read a file of mode 0.
             writeSinesWithSoundfile(dir / "secret.wav", 8000, 100, "PCM_16", {{100.0, 0.5}});
             ::chmod((dir / "secret.wav").c_str(), 0000);
             return dir / "secret.wav";
         },
         {AudioFileErrorKind::PermissionDenied},
         0.0,
         dropRoot},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0777);
        // Runs in the parent with its full rights, before a child gives any of them up.
        const std::string path = c.make(dir);
        if (c.childSetup)
            EXPECT_EQ(runInChild([&] {
                          ASSERT_TRUE(c.childSetup());
                          expectReadsNothing(c, path);
                      }),
                      0);
        else
            expectReadsNothing(c, path);
    }
}
