// Files written by the platform writer and by the recorder, read back with
// libsndfile called directly and with python-soundfile: container, encoding,
// byte order, rate, channels and every sample.
#include "AudioFileTestSupport.h"
#include "TempDir.h"

#include "AudioFileError.h"
#include "AudioFileWriter.h"
#include "ZEVOAudioFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace aftest;
using tsl::AudioFileErrorKind;
using tsl::test::TempDir;
using K = tsl::AudioFileErrorKind;
using F = tsl::AudioSampleFormat;
using T = tsl::AudioFileType;

namespace {

// What a reader should give back for a written float: itself for float
// files; for integer files the value clipped to ±1, within one step.
float expectedSample(float x, int bits) { return bits == 0 ? x : std::clamp(x, -1.0f, 1.0f); }

// One whole step is allowed because full scale has no positive code: 1.5 clips to 1.0 but is
// stored at 16 bits as 32767/32768, which is 1/32768 short. The extra one percent absorbs
// rounding. For float files the tolerance is 0, so the comparison demands the exact value.
double tolerance(int bits) { return bits == 0 ? 0.0 : std::ldexp(1.01, -(bits - 1)); }

// One row holds what is asked of the writer together with the names the two readers use for the
// result, so a new container or encoding needs no change to the loops below.
struct WriterCase {
    T type;
    F sampleFormat;
    const char* name;
    // Holds no byte order bits, which is why the check masks them out of what libsndfile reports.
    int sndfileFormat; // container | encoding as libsndfile reports it
    const char* sfFormat;
    const char* sfSubtype;
    int bits; // 0 for float
};

} // namespace

TEST(AudioFileWriterTest, EveryContainerAndEncodingReadsBackInTwoReaders)
{
    TempDir dir;
    // The same PCM8 request is expected as signed bytes in AIFF and as unsigned bytes in WAVE, so
    // the expected encoding depends on the container as well as on the sample format.
    const WriterCase cases[] = {
        {T::AIFF, F::Float32, "f.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF", "FLOAT", 0},
        {T::CAF, F::Float32, "f.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, "CAF", "FLOAT", 0},
        {T::WAVE, F::Float32, "f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV", "FLOAT", 0},
        {T::SD2, F::PCM24, "i24.sd2", SF_FORMAT_SD2 | SF_FORMAT_PCM_24, "SD2", "PCM_24", 24},
        {T::AIFF, F::PCM24, "i24.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF", "PCM_24", 24},
        {T::WAVE, F::PCM16, "i16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV", "PCM_16", 16},
        {T::CAF, F::PCM32, "i32.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_32, "CAF", "PCM_32", 32},
        {T::AIFF, F::PCM8, "i8.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "AIFF", "PCM_S8", 8},
        {T::WAVE, F::PCM8, "i8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "WAV", "PCM_U8", 8},
    };
    constexpr int channels = 3;
    constexpr std::int64_t frames = 50;
    // Interleaved, 50 frames of 3 channels, so 150 floats; indices 0 and 1 are the first two
    // channels of frame 0.
    std::vector<float> signal = testSignal(frames, channels);
    // Beyond full scale: float files keep it, integer files clip it.
    signal[0] = 1.5f;
    signal[1] = -1.5f;

    std::vector<std::string> paths;
    for (const WriterCase& c : cases) {
        tsl::AudioFileWriter w(dir / c.name, {c.type, c.sampleFormat, 44100.0, channels});
        // Split into 20 and 30 frames to show that a second write continues the first. The count
        // is in frames but the pointer moves in floats, so the second part starts at float 20 * 3
        // = 60.
        w.write(signal.data(), 20);
        w.write(signal.data() + 20 * channels, frames - 20);
        EXPECT_EQ(w.framesWritten(), frames);
        w.close();
        w.close(); // a second close does nothing
        paths.push_back(dir / c.name);
    }
    // Read in one call after the writers have closed their files. The result is keyed by path, so
    // the lookups below must build the same string as the one pushed here.
    const auto bySoundfile = readWithSoundfile(paths);

    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SndfileContent s = readWithSndfile(dir / c.name);
        // An assertion rather than an expectation, since the remaining fields say nothing about a
        // file that did not open.
        ASSERT_TRUE(s.opened) << s.error;
        EXPECT_EQ(s.format & ~SF_FORMAT_ENDMASK, c.sndfileFormat);
        EXPECT_EQ(s.sampleRate, 44100);
        EXPECT_EQ(s.channels, channels);
        // The frame count has to match before the sample loop may index up to signal.size().
        ASSERT_EQ(s.frames, frames);
        const SoundfileContent& p = bySoundfile.at(dir / c.name);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.format, c.sfFormat);
        EXPECT_EQ(p.subtype, c.sfSubtype);
        EXPECT_EQ(p.sampleRate, 44100);
        EXPECT_EQ(p.channels, channels);
        ASSERT_EQ(p.frames, frames);
        ASSERT_EQ(p.samples.size(), signal.size());
        for (std::size_t k = 0; k < signal.size(); ++k) {
            // For a 16-bit case signal[0] = 1.5 gives want = 1.0, and a sample of 0.99997 passes;
            // for a float case want stays 1.5 and nothing else passes.
            const float want = expectedSample(signal[k], c.bits);
            ASSERT_NEAR(s.samples[k], want, tolerance(c.bits)) << "sample " << k;
            ASSERT_NEAR(float(p.samples[k]), want, tolerance(c.bits)) << "sample " << k;
        }
    }
    // Sound Designer II keeps its format in a resource fork beside the data.
    EXPECT_TRUE(exists(dir / "._i24.sd2"));
}

// The constructor itself must throw, before it opens the path, because opening for writing would
// already have emptied the file that stands there.
TEST(AudioFileWriterTest, RefusesWhatTheFileCannotHoldWithoutTouchingTheDisk)
{
    TempDir dir;
    struct Case {
        const char* name;
        tsl::AudioFileWriteFormat format;
        AudioFileErrorKind kind;
        const char* detail; // part of the message
    };
    const Case cases[] = {
        {"float in SD2",
         {T::SD2, F::Float32, 48000.0, 1},
         K::UnsupportedFormat,
         "Sound Designer II holds no float samples"},
        {"unknown container",
         {T::Other, F::Float32, 48000.0, 1},
         K::UnsupportedFormat,
         "AIFF, CAF, WAVE or Sound Designer II only"},
        {"unknown encoding", {T::WAVE, F::Other, 48000.0, 1}, K::UnsupportedFormat, "PCM or as float only"},
        {"no channels", {T::WAVE, F::Float32, 48000.0, 0}, K::InvalidArgument, "1 to 1024 channels"},
        {"no rate", {T::AIFF, F::PCM16, 0.0, 2}, K::InvalidArgument, "whole number of Hz"},
        {"fractional rate", {T::CAF, F::PCM16, 44100.5, 2}, K::InvalidArgument, "whole number of Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no extension, so the container under test comes from the format argument
        // alone. The cases share the folder, and the old content is written anew for each of them.
        const std::string path = dir / "x";
        writeBytes(path, "previous good file");
        try {
            tsl::AudioFileWriter w(path, c.format);
            // Reached only if the constructor accepted the format. The failure is recorded without
            // leaving the test, so the disk checks below still run for this case.
            ADD_FAILURE() << "no error";
        } catch (const tsl::AudioFileError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
            // The message has to name the failing call in front of its status, and it must be the
            // same call that e.call() returns to code.
            EXPECT_NE(std::string(e.what()).find(e.call() + " failed, status "), std::string::npos) << e.what();
        }
        EXPECT_EQ(readBytes(path), "previous good file");
        // A Sound Designer II attempt could leave a resource fork beside the data even when the
        // data file itself is untouched.
        EXPECT_FALSE(exists(dir / "._x"));
    }
}

namespace {

// The bits and channels are handed to the recorder; bigEndian is used solely to build the byte
// pattern searched for in the raw file.
struct RecorderCase {
    const char* name;
    const char* sfFormat;
    bool bigEndian;
    std::uint32_t bits;
    std::uint32_t channels;
};

// The first three samples of every recorder case, as integers of `bits`
// bits in the file's byte order.
std::string samplePattern(std::uint32_t bits, bool bigEndian)
{
    // At 16 bits 0.25 becomes 8192 = 0x2000, so bytes 00 20 little-endian or 20 00 big-endian. The
    // three values are powers of two or their negatives, exact at 16 and 24 bits, so the pattern
    // does not depend on how the recorder rounds.
    std::string bytes;
    for (const float x : {0.25f, 0.5f, -0.25f}) {
        const std::int32_t v = std::int32_t(std::lround(std::ldexp(double(x), int(bits) - 1)));
        std::string one;
        // Keeps the low bytes of the two's complement value: -8192 is 0xFFFFE000 as 32 bits, and a
        // 16-bit sample takes 00 E0 from it. The unsigned cast keeps the shift free of sign
        // extension.
        for (std::uint32_t b = 0; b < bits / 8; ++b)
            one += char((std::uint32_t(v) >> (8 * b)) & 0xFF); // little-endian
        // Reversed within one sample; reversing the joined bytes would also turn round the order
        // of the samples.
        if (bigEndian)
            std::reverse(one.begin(), one.end());
        bytes += one;
    }
    return bytes;
}

} // namespace

// The extension picks the container without regard to case (none is AIFF);
// the samples are signed integers of the recorder's bits, big-endian except
// in WAVE.
TEST(ZEVOAudioFileFormatTest, ExtensionBitsAndChannelsMakeTheFile)
{
    TempDir dir;
    const RecorderCase cases[] = {
        {"none", "AIFF", true, 24, 1},  {"a.aif", "AIFF", true, 16, 2},  {"b.AIFF", "AIFF", true, 24, 1},
        {"c.caf", "CAF", true, 16, 2},  {"d.CAFF", "CAF", true, 24, 1},  {"e.sd2", "SD2", true, 16, 2},
        {"f.Sd2f", "SD2", true, 24, 1}, {"g.wav", "WAV", false, 16, 2},  {"h.WAV", "WAV", false, 24, 1},
        {"i.Wav", "WAV", false, 16, 2}, {"j.wave", "WAV", false, 24, 1},
    };
    constexpr int frames = 40;
    std::vector<std::string> paths;
    for (const RecorderCase& c : cases) {
        // Constructed with "aif" in each case, although most paths end differently: the extension
        // of the path decides, not the type given here.
        ZEVOAudioFile rec("aif");
        rec.setNumberOfChannels(c.channels);
        rec.setBitsPerSample(c.bits);
        // Setting the rate in the file description alone is enough here, and another test sets it
        // in the data description alone. When both are set they have to agree.
        rec.currentFileCASBD().mSampleRate = 32000.0;
        ASSERT_TRUE(rec.createWithPath(dir / c.name)) << c.name;
        EXPECT_TRUE(rec.isRecording());
        std::vector<float> block = testSignal(frames, int(c.channels));
        // These replace the first three floats, whatever the channel count: with 2 channels they
        // are both samples of frame 0 and the first of frame 1. Interleaving keeps them adjacent
        // in the file, so one pattern serves both layouts.
        block[0] = 0.25f;
        block[1] = 0.5f;
        block[2] = -0.25f;
        // The length counts floats over all channels, not frames. This fills the recorder's
        // buffer, and writeAudioData then sends that buffer to the file.
        ASSERT_TRUE(rec.addAudioData(block.data(), int(block.size()), 1));
        ASSERT_TRUE(rec.writeAudioData());
        EXPECT_TRUE(rec.close());
        EXPECT_FALSE(rec.isRecording());
        paths.push_back(dir / c.name);
    }
    const auto bySoundfile = readWithSoundfile(paths);
    for (const RecorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        const SoundfileContent& p = bySoundfile.at(path);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.format, c.sfFormat);
        EXPECT_EQ(p.subtype, c.bits == 16 ? "PCM_16" : "PCM_24");
        EXPECT_EQ(p.sampleRate, 32000);
        EXPECT_EQ(p.channels, int(c.channels));
        EXPECT_EQ(p.frames, frames);
        // Rebuilt rather than kept from the first loop, which relies on testSignal giving the same
        // values for the same arguments.
        std::vector<float> block = testSignal(frames, int(c.channels));
        block[0] = 0.25f;
        block[1] = 0.5f;
        block[2] = -0.25f;
        ASSERT_EQ(p.samples.size(), block.size());
        for (std::size_t k = 0; k < block.size(); ++k)
            ASSERT_NEAR(p.samples[k], block[k], tolerance(int(c.bits))) << "sample " << k;
        const SndfileContent s = readWithSndfile(path);
        ASSERT_TRUE(s.opened) << s.error;
        EXPECT_EQ(s.frames, frames);

        const std::string bytes = readBytes(path);
        // Searched for anywhere in the file, since the samples start at a different offset in each
        // container. Wrongly ordered bytes would decode correctly if the header agreed with them,
        // so the readers alone cannot show this.
        EXPECT_NE(bytes.find(samplePattern(c.bits, c.bigEndian)), std::string::npos) << "byte order";
        // With no header in the data fork its size is exact: 40 frames give 160 bytes for the
        // 16-bit stereo case and 120 bytes for the 24-bit mono case.
        if (std::string(c.sfFormat) == "SD2") {
            // The data fork is the bare samples: 16 bits and 2 channels give
            // 4 bytes per frame, 24 bits and 1 channel give 3.
            EXPECT_EQ(bytes.size(), std::size_t(frames) * c.bits / 8 * c.channels);
            EXPECT_TRUE(exists(dir / ("._" + std::string(c.name))));
        }
    }
}

TEST(ZEVOAudioFileFormatTest, CreatingAgainReplacesTheFileAndClosesThePreviousOne)
{
    TempDir dir;
    ZEVOAudioFile rec("wav");
    rec.currentDataCASBD().mSampleRate = 48000.0;
    const std::vector<float> first = testSignal(100, 1);
    ASSERT_TRUE(rec.createWithPath(dir / "a.wav"));
    rec.addAudioData(first.data(), 100, 1);
    ASSERT_TRUE(rec.writeAudioData());
    // A second file while the first is open: the first is finished.
    ASSERT_TRUE(rec.createWithPath(dir / "b.wav"));
    // Read while the recorder is already open on b.wav, so the count of 100 shows that creating
    // the second file also completed the header of the first.
    EXPECT_EQ(readWithSndfile(dir / "a.wav").frames, 100);
    rec.addAudioData(first.data(), 30, 1);
    ASSERT_TRUE(rec.writeAudioData());
    // And the same path again replaces what was there.
    ASSERT_TRUE(rec.createWithPath(dir / "a.wav"));
    // Fewer frames than the 100 recorded there before, so anything left of the old file would show
    // in the frame count.
    rec.addAudioData(first.data(), 10, 1);
    ASSERT_TRUE(rec.writeAudioData());
    ASSERT_TRUE(rec.close());
    EXPECT_EQ(readWithSndfile(dir / "a.wav").frames, 10);
    EXPECT_EQ(readWithSndfile(dir / "b.wav").frames, 30);
}

namespace {

// A case without childSetup runs in the test process itself. The folder is prepared by path before
// configure touches the recorder.
struct BadCreation {
    const char* name;
    std::function<std::string(const TempDir&)> path; // prepares the folder
    std::function<void(ZEVOAudioFile&)> configure;
    AudioFileErrorKind kind;
    // Covers x.wav directly in the temporary folder; the case with the unwritable folder has its
    // own file deeper down and is checked apart.
    bool keepsPreviousFile; // a file "x.wav" with known content stays as it was
    std::function<bool()> childSetup = nullptr; // runs the case in a child after this
};

// Shared by the cases run in this process and those run in a child. The recorder must stay usable
// after the failure, with each later call giving a defined answer.
void checkNothingRecorded(ZEVOAudioFile& rec, const BadCreation& c, const std::string& path)
{
    EXPECT_FALSE(rec.createWithPath(path));
    EXPECT_FALSE(rec.isRecording());
    ASSERT_TRUE(rec.lastError().has_value());
    EXPECT_EQ(rec.lastError()->kind(), c.kind) << rec.lastError()->what();
    EXPECT_NE(std::string(rec.lastError()->what()).find(" failed, status "), std::string::npos);
    const std::vector<float> block = testSignal(64, 1);
    // Filling the buffer works without a file; it is the two writes that refuse.
    EXPECT_TRUE(rec.addAudioData(block.data(), 64, 1));
    EXPECT_FALSE(rec.writeAudioDataAsync());
    EXPECT_FALSE(rec.writeAudioData());
    // A block refused because no file is open does not count as lost, and closing with nothing
    // open is a success.
    EXPECT_EQ(rec.lostBlockCount(), 0u);
    EXPECT_TRUE(rec.close());
}

} // namespace

TEST(ZEVOAudioFileFormatTest, FailedCreationAnswersFalseAndRecordsNothing)
{
    // Builds a path without creating anything on disk. The pointer is copied into the inner
    // lambda, which is enough because the names are string literals.
    const auto inDir = [](const char* name) { return [name](const TempDir& dir) { return dir / name; }; };
    const auto at48k = [](ZEVOAudioFile& r) { r.currentFileCASBD().mSampleRate = 48000.0; };
    const BadCreation cases[] = {
        {"unknown extension", inDir("x.mp3"), at48k, AudioFileErrorKind::UnsupportedFormat, false},
        {"unknown bits", inDir("x.wav"),
         [&](ZEVOAudioFile& r) {
             // The valid rate comes first so that the 20 bits are the one reason left for the
             // refusal.
             at48k(r);
             r.setBitsPerSample(20);
         },
         AudioFileErrorKind::InvalidArgument, true},
        {"no sample rate", inDir("x.wav"), [](ZEVOAudioFile&) {}, AudioFileErrorKind::InvalidArgument, true},
        {"block rate differs from file rate", inDir("x.wav"),
         [&](ZEVOAudioFile& r) {
             at48k(r);
             r.currentDataCASBD().mSampleRate = 44100.0;
         },
         AudioFileErrorKind::InvalidArgument, true},
        {"integer blocks", inDir("x.wav"),
         [&](ZEVOAudioFile& r) {
             at48k(r);
             r.currentDataCASBD().mFormatFlags = tsl::kAudioFormatFlagIsSignedInteger;
         },
         AudioFileErrorKind::InvalidArgument, true},
        {"missing folder", inDir("none/x.wav"), at48k, AudioFileErrorKind::NotFound, false},
        {"folder on the way is a file",
         [](const TempDir& dir) {
             // A plain file where a folder is needed is expected to give the same kind as a folder
             // that does not exist.
             writeBytes(dir / "plain", "a file");
             return dir / "plain/x.wav";
         },
         at48k, AudioFileErrorKind::NotFound, false},
        {"path is a folder",
         [](const TempDir& dir) {
             ::mkdir((dir / "x.wav").c_str(), 0755);
             // A file inside the folder shows whether the failed creation removed or replaced the
             // folder.
             writeBytes(dir / "x.wav/inside", "kept");
             return dir / "x.wav";
         },
         at48k, AudioFileErrorKind::IsDirectory, false},
        {"unwritable folder",
         [](const TempDir& dir) {
             ::mkdir((dir / "ro").c_str(), 0755);
             // Written while the folder still has write permission; after the change to 0555 an
             // ordinary user can create nothing in it.
             writeBytes(dir / "ro/x.wav", "previous good file");
             ::chmod((dir / "ro").c_str(), 0555);
             return dir / "ro/x.wav";
         },
         at48k, AudioFileErrorKind::PermissionDenied, false, dropRoot},
    };
    for (const BadCreation& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0777); // reachable after dropping root
        if (c.keepsPreviousFile)
            writeBytes(dir / "x.wav", "previous good file");
        const std::string path = c.path(dir);
        if (c.childSetup) {
            // Dropping root cannot be left in force for the cases that follow, so it happens in a
            // child process, whose exit status 0 stands for all its checks passing. Root would
            // pass the permission check and the case would prove nothing.
            EXPECT_EQ(runInChild([&] {
                          ASSERT_TRUE(c.childSetup());
                          ZEVOAudioFile rec("wav");
                          c.configure(rec);
                          checkNothingRecorded(rec, c, path);
                      }),
                      0);
            // Mode 0555 still allows reading. Write permission then comes back, since without it
            // an ordinary user could not remove the entries of that folder.
            EXPECT_EQ(readBytes(path), "previous good file");
            ::chmod((dir / "ro").c_str(), 0755);
        } else {
            ZEVOAudioFile rec("wav");
            c.configure(rec);
            checkNothingRecorded(rec, c, path);
        }
        if (c.keepsPreviousFile) {
            EXPECT_EQ(readBytes(dir / "x.wav"), "previous good file");
        }
        if (std::string(c.name) == "path is a folder") {
            EXPECT_EQ(readBytes(dir / "x.wav/inside"), "kept");
        }
        // In these two cases nothing existed at the path beforehand, so the check is that the
        // failure left no new file.
        if (std::string(c.name) == "unknown extension" || std::string(c.name) == "missing folder") {
            EXPECT_FALSE(exists(path));
        }
    }
}
