// Loading an impulse response from a file that python-soundfile wrote.

#include "RoomTestSupport.h"
#include "TempDir.h"
#include "WithoutRoot.h"
#include "ZEVOExtAudioFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace {

// The fixture's ramp repeats after 100 frames and grows with the channel, so swapped channels show
// up: frame 75 is 0.25 on channel 0 and 0.5 on channel 1. The tests compare with exact equality,
// so this arithmetic must land on the same floats as the file holds.
float expected(std::int64_t frame, int channel)
{
    return float(double(channel + 1) * (double(frame % 100) / 100.0 - 0.5));
}

class ZEVOExtAudioFileTest : public ::testing::Test {
protected:
    // A stereo file of 1000 frames at 48 kHz.
    void SetUp() override
    {
        path_ = dir_ / "stereo.wav";
        const auto run =
            tsl::test::runReferenceScript("tests/room/room_reference.py", "write " + path_ + " 2 1000 48000");
        ASSERT_EQ(run.exitCode, 0) << "python-soundfile could not write the fixture";
    }

    tsl::test::TempDir dir_ {"tessaline-room"};
    std::string path_;
};

} // namespace

TEST_F(ZEVOExtAudioFileTest, OpensAndReadsOneChannelInPieces)
{
    ZEVOExtAudioFile file(path_);
    ASSERT_EQ(file.fileErr(), 0);
    EXPECT_EQ(file.fileName(), "stereo.wav");
    EXPECT_EQ(file.fullPath(), path_);
    EXPECT_EQ(file.fileChannelCount(), 2);
    EXPECT_EQ(file.fileSampleLength(), 1000);
    EXPECT_EQ(file.fileSampleRate(), 48000.0);

    // Two halves, then the end of the file.
    std::vector<float> right(1000, 9.0f);
    EXPECT_EQ(file.getData(right.data(), 1, 500, 1), 500);
    EXPECT_EQ(file.getData(right.data() + 500, 1, 500, 1), 500);
    // The target is the start of the buffer again, so a read past the end that still wrote samples
    // would spoil the first half before the loop below compares it.
    EXPECT_EQ(file.getData(right.data(), 1, 500, 1), 0);
    for (std::int64_t k = 0; k < 1000; ++k)
        ASSERT_EQ(right[std::size_t(k)], expected(k, 1)) << k;

    // Rewound: more than the file holds gives the whole file; a stride of 2
    // leaves every other element as it was.
    EXPECT_EQ(file.resetToFirstDataFrame(), 0);
    std::vector<float> left(2 * 1200, 9.0f);
    // Frame k lands at index 2k, so the 1000 frames end at index 1998 and the fill value must
    // survive from there on.
    EXPECT_EQ(file.getData(left.data(), 0, 1200, 2), 1000);
    for (std::int64_t k = 0; k < 1200; ++k) {
        ASSERT_EQ(left[std::size_t(2 * k + 1)], 9.0f) << k;
        ASSERT_EQ(left[std::size_t(2 * k)], k < 1000 ? expected(k, 0) : 9.0f) << k;
    }

    // A channel the file does not have reads nothing.
    EXPECT_EQ(file.resetToFirstDataFrame(), 0);
    EXPECT_EQ(file.getData(left.data(), 2, 10, 1), 0);
    // The file still stands at its first frame, so this 0 comes from the stride of 0 and not from
    // the end of the file.
    EXPECT_EQ(file.getData(left.data(), 0, 10, 0), 0);
}

TEST_F(ZEVOExtAudioFileTest, FilesThatCannotBeOpenedSayWhy)
{
    std::ofstream(dir_ / "noise.wav") << "this is no audio file at all, only words";
    const struct {
        std::string path;
        std::int32_t status;
    } cases[] = {
        {dir_ / "missing.wav", -43},
        {dir_ / "noise.wav",
         ZEVOExtAudioFile::statusFor(tsl::AudioFileError(tsl::AudioFileErrorKind::UnknownFormat, "", 0, ""))},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // The constructor itself prints the failure, so the capture has to begin before it and end
        // right after.
        ZEVOExtAudioFile file(c.path);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(file.fileErr(), c.status) << c.path;
        EXPECT_EQ(printed,
                  "initWithAudioFileURL: ExtAudioFileOpenURL FAILED, Error = " + std::to_string(c.status) + "\n");
        EXPECT_EQ(file.fileChannelCount(), 0);
        EXPECT_EQ(file.fileSampleLength(), 0);
        EXPECT_EQ(file.fileSampleRate(), 0.0);
        float sample = 7.0f;
        EXPECT_EQ(file.getData(&sample, 0, 1, 1), 0);
        EXPECT_EQ(sample, 7.0f);
        EXPECT_NE(file.resetToFirstDataFrame(), 0);
    }
}

TEST_F(ZEVOExtAudioFileTest, AFileThatMayNotBeReadAnswersPermissionDenied)
{
    // Mode 0 bars the owner too, but root passes over file modes, which is why the opening runs
    // through runWithoutRoot. The directory is opened to other users so that the refusal comes
    // from the file and not from the way to it.
    ASSERT_EQ(::chmod(path_.c_str(), 0), 0);
    ::chmod(dir_.path().c_str(), 0755);
    const std::string path = path_;
    EXPECT_TRUE(tsl::test::runWithoutRoot([path] {
        ::testing::internal::CaptureStdout();
        ZEVOExtAudioFile file(path);
        ::testing::internal::GetCapturedStdout();
        return file.fileErr() == -54;
    }));
}
