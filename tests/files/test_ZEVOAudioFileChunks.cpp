// Chunks of our own in recorded WAVE files: walked by a RIFF reader we did
// not write, their samples read by python-soundfile, and read back through
// the recorder's reader.
#include "AudioFileTestSupport.h"
#include "TempDir.h"

#include "AudioFileError.h"
#include "AudioFileWriter.h"
#include "ZEVOAudioFile.h"

#include <gtest/gtest.h>

using namespace aftest;
using tsl::test::TempDir;

namespace {

// What the RIFF walker printed: the form's size check and each chunk's
// identifier with its bytes.
struct RiffWalk {
    // Stays false when the walker prints nothing, so a failed run cannot pass as a good size.
    bool sizeOk = false;
    std::vector<std::pair<std::string, std::string>> chunks; // id, hex bytes
};

// Runs the walker script on the file and parses its text output: a status line first, then an
// identifier, a length and the hex bytes for each chunk. A failed run is recorded without ending
// the test, and whatever was printed is still parsed.
RiffWalk walkRiff(const std::string& path)
{
    const tsl::test::CommandResult run =
        tsl::test::runCommand(std::string(TESSALINE_PYTHON) + " " + tsl::test::shellQuote(RIFF_CHUNKS_SCRIPT) + " "
                              + tsl::test::shellQuote(path));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    RiffWalk walk;
    std::istringstream lines(run.output);
    std::string first;
    std::getline(lines, first);
    walk.sizeOk = first == "RIFF size-ok";
    for (std::string id, length, hex; lines >> id >> length;) {
        hex.clear();
        // An empty chunk has no hex word. Reading one anyway would take the next chunk's
        // identifier as data and shift all that follows.
        if (length != "0")
            lines >> hex;
        walk.chunks.emplace_back(id, hex);
    }
    return walk;
}

std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps bytes from 0x80 up from becoming negative indexes. For example, 'o'
    // is 0x6f and gives "6f", and the pad byte gives "00".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Sets the rate on both the data and the file format, as no device is bound here to supply one.
// The two channels must match the count that record() assumes.
std::unique_ptr<ZEVOAudioFile> makeRecorder(const std::string& type)
{
    auto rec = std::make_unique<ZEVOAudioFile>(type);
    rec->setNumberOfChannels(2);
    rec->currentDataCASBD().mSampleRate = 48000.0;
    rec->currentFileCASBD().mSampleRate = 48000.0;
    return rec;
}

// Records `frames` frames of the test signal into `path`.
void record(ZEVOAudioFile& rec, const std::string& path, int frames)
{
    // A failing ASSERT leaves this function but not the calling test, which then goes on with a
    // missing or incomplete file.
    ASSERT_TRUE(rec.createWithPath(path)) << (rec.lastError() ? rec.lastError()->what() : "");
    const std::vector<float> block = testSignal(frames, 2, 0);
    // The length counts samples over both channels, not frames: 300 frames are 600 floats.
    ASSERT_TRUE(rec.addAudioData(block.data(), frames * 2, 1));
    ASSERT_TRUE(rec.writeAudioData());
    ASSERT_TRUE(rec.close());
}

// The accelerometer's identification record (44 bytes) and the start of an
// odd-length text.
const std::string kRecord = "333D01  012345    1012345360007000024030"
                            "5   ";
// 11 bytes, so the chunk needs one pad byte to reach the even length that RIFF requires; the
// stored form has 12.
const std::string kOdd = "odd length!";

} // namespace

TEST(ZEVOAudioFileChunks, AWaveRecordingCarriesTheChunkAndTheSamplesStayReadable)
{
    TempDir dir;
    // libsndfile counts an odd-length chunk's pad byte as its own.
    for (const auto& [bytes, stored] : {std::pair {kRecord, kRecord}, std::pair {kOdd, kOdd + '\0'}}) {
        SCOPED_TRACE(bytes);
        auto rec = makeRecorder("wav");
        // The chunk has to be set before record() creates the file, because chunks are refused
        // once samples have been written.
        rec->setWaveChunk("accl", bytes);
        const std::string path = dir / "rec.wav";
        record(*rec, path, 300);

        const RiffWalk walk = walkRiff(path);
        EXPECT_TRUE(walk.sizeOk) << "the form's length counts the chunk and its pad byte";
        std::vector<std::string> ids;
        for (const auto& [id, hex] : walk.chunks) {
            ids.push_back(id);
            if (id == "accl") {
                EXPECT_EQ(hex, hexOf(stored));
            }
        }
        // The comparison in the loop is skipped when no accl chunk exists, so this count is what
        // catches a missing or doubled one.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "accl"), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "data"), 1) << "the walk reached the samples past the chunk";

        const SoundfileContent read = readWithSoundfile(path);
        EXPECT_EQ(read.frames, 300);
        EXPECT_EQ(read.channels, 2);

        const auto back = ZEVOAudioFile::initWithAudioFileURL(path);
        ASSERT_TRUE(back->isOpenForReading());
        EXPECT_EQ(back->chunk("accl"), stored);
        // An absent chunk is nullopt, which keeps it apart from a chunk with no bytes.
        EXPECT_EQ(back->chunk("none"), std::nullopt);
    }
}

TEST(ZEVOAudioFileChunks, OnlyWaveFilesGetTheChunkAndEmptyBytesEndIt)
{
    TempDir dir;
    auto rec = makeRecorder("aif");
    rec->setWaveChunk("accl", kRecord);
    record(*rec, dir / "rec.aif", 100);
    EXPECT_EQ(ZEVOAudioFile::initWithAudioFileURL(dir / "rec.aif")->chunk("accl"), std::nullopt);

    // The same recorder goes on to a WAVE file, so the chunk set above could end up in it if the
    // empty bytes did not clear it. It was made with type "aif", yet the walk below expects a RIFF
    // form, so the test relies on the path's ending to choose the format.
    rec->setWaveChunk("accl", "");
    record(*rec, dir / "plain.wav", 100);
    const RiffWalk walk = walkRiff(dir / "plain.wav");
    EXPECT_TRUE(walk.sizeOk);
    for (const auto& [id, hex] : walk.chunks)
        EXPECT_NE(id, "accl");
    EXPECT_EQ(ZEVOAudioFile::initWithAudioFileURL(dir / "plain.wav")->chunk("accl"), std::nullopt);
}

TEST(ZEVOAudioFileChunks, RefusedChunksAreErrorsAndLeaveNoFile)
{
    TempDir dir;
    const tsl::AudioFileWriteFormat wave {tsl::AudioFileType::WAVE, tsl::AudioSampleFormat::PCM16, 48000.0, 1};
    struct Case {
        const char* name;
        std::string id;
        tsl::AudioFileType type;
        bool afterAFrame;
    };
    // Each case departs from an accepted call in one respect. "ac\x01l" is still four characters
    // long, because l is no hex digit and ends the escape, so the control character alone is to
    // blame.
    for (const Case& c : {Case {"three characters", "acc", tsl::AudioFileType::WAVE, false},
                          Case {"a control character", std::string("ac\x01l"), tsl::AudioFileType::WAVE, false},
                          Case {"after the first frame", "accl", tsl::AudioFileType::WAVE, true},
                          Case {"a CAF file", "accl", tsl::AudioFileType::CAF, false}}) {
        tsl::AudioFileWriteFormat format = wave;
        format.type = c.type;
        tsl::AudioFileWriter writer(dir / "w.audio", format);
        if (c.afterAFrame) {
            // The format has one channel, so a single float is a complete frame.
            const float frame = 0.25f;
            writer.write(&frame, 1);
        }
        EXPECT_THROW(writer.addChunk(c.id, kRecord), tsl::AudioFileError) << c.name;
    }

    auto rec = makeRecorder("wav");
    // The bad identifier is not reported here. It surfaces when the file is created, as a false
    // return with lastError() set, where the writer above throws.
    rec->setWaveChunk("toolong", kRecord);
    EXPECT_FALSE(rec->createWithPath(dir / "bad.wav"));
    ASSERT_TRUE(rec->lastError().has_value());
    EXPECT_EQ(rec->lastError()->call(), "sf_set_chunk");
    EXPECT_FALSE(exists(dir / "bad.wav")) << "no half-made file stays behind";
    EXPECT_FALSE(rec->isRecording());
}
