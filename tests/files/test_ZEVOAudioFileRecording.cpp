// Recording from a worker thread, synchronously and asynchronously, read
// back with libsndfile; lost blocks, write failures and the save panel, as
// the main thread hears of them.
#include "AudioFileTestSupport.h"
#include "TempDir.h"

#include "AudioFileError.h"
#include "MainThread.h"
#include "ZEVOAudioFile.h"
#include "ZEVOAudioFilePanels.h"
#include "ZEVOAudioFileWriterThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace aftest;
using tsl::test::TempDir;
using namespace std::chrono_literals;

namespace {

// One step of a 24-bit sample, about 1.2e-7 with one percent added for rounding.
constexpr double k24BitStep = 1.01 / double(1 << 23);

// A recorder ready for `channels` interleaved channels at `rate`, 24 bits.
std::unique_ptr<ZEVOAudioFile> makeRecorder(const std::string& type, std::uint32_t channels, double rate)
{
    // Both descriptions get the same rate because creation refuses two that differ. The bit depth
    // is left as the recorder has it, and tests that want 16 bits set it afterwards.
    auto rec = std::make_unique<ZEVOAudioFile>(type);
    rec->setNumberOfChannels(channels);
    rec->currentDataCASBD().mSampleRate = rate;
    rec->currentFileCASBD().mSampleRate = rate;
    return rec;
}

void expectSamples(const SndfileContent& s, const std::vector<float>& want, double tol)
{
    // The size is compared first, so a lost or repeated block is reported as a length and the loop
    // below stays within both vectors.
    ASSERT_EQ(s.samples.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        ASSERT_NEAR(s.samples[k], want[k], tol) << "sample " << k;
}

// Runs the main thread's hand-offs until `done` holds or two seconds pass.
bool runMainUntil(tsl::ManualMainQueue& q, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + 2s;
    // The condition is tested before the time, and before anything is run: if it already holds,
    // pending hand-offs stay in the queue. A steady clock keeps the limit unaffected by changes of
    // the system time.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Hand-offs wait in the queue until this call runs them on the calling thread, so a test
        // decides when reports arrive.
        q.runPending();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(ZEVOAudioFileRecordingTest, AsynchronousBlocksFromAWorkerThreadReachTheFileInOrder)
{
    TempDir dir;
    constexpr int channels = 4;
    auto rec = makeRecorder("caf", channels, 48000.0);
    ASSERT_TRUE(rec->createWithPath(dir / "rec.caf"));
    // Block lengths change now and then, as when a device's buffer size does.
    const int lengths[] = {256, 256, 100, 512, 512, 512, 1, 256};
    // Filled by the worker and read after join, so neither this nor the frame counter needs a
    // lock.
    std::vector<float> expected;
    std::int64_t frame = 0;
    // A failing assertion inside leaves this lambda, not the test, so the join below is reached
    // either way.
    std::thread worker([&] {
        for (int round = 0; round < 5; ++round)
            for (const int n : lengths) {
                // The third argument is the first frame of the block, so the blocks are
                // consecutive pieces of one signal and a swapped or missing one shows in the
                // samples. Five rounds of 2405 frames make 12025.
                const std::vector<float> block = testSignal(n, channels, frame);
                frame += n;
                expected.insert(expected.end(), block.begin(), block.end());
                ASSERT_TRUE(rec->addAudioData(block.data(), n * channels, 1));
                // The buffer can be filled again as soon as this returns, even while earlier
                // blocks are still waiting to be written.
                ASSERT_TRUE(rec->writeAudioDataAsync());
            }
    });
    worker.join();
    // Returns after the queued blocks have been written, which is what allows the file to be read
    // right away.
    EXPECT_TRUE(rec->close());
    EXPECT_EQ(rec->lostBlockCount(), 0u);
    EXPECT_FALSE(rec->audioDataLost());

    const SndfileContent s = readWithSndfile(dir / "rec.caf");
    ASSERT_TRUE(s.opened) << s.error;
    EXPECT_EQ(s.format & ~SF_FORMAT_ENDMASK, SF_FORMAT_CAF | SF_FORMAT_PCM_24);
    EXPECT_EQ(s.channels, channels);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.frames, frame);
    expectSamples(s, expected, k24BitStep);
}

TEST(ZEVOAudioFileRecordingTest, SynchronousBlocksInterleavedChannelByChannel)
{
    TempDir dir;
    constexpr int channels = 3;
    constexpr int frames = 300;
    auto rec = makeRecorder("wav", channels, 96000.0);
    ASSERT_TRUE(rec->createWithPath(dir / "rec.wav"));
    std::vector<float> expected;
    std::thread worker([&] {
        for (int block = 0; block < 4; ++block) {
            // The interleaved result wanted for this block; the source for each channel is picked
            // out of it below.
            const std::vector<float> want = testSignal(frames, channels, block * frames);
            expected.insert(expected.end(), want.begin(), want.end());
            // Each channel arrives on its own, every second float of its source.
            for (int c = 0; c <= channels; ++c) {
                // The gaps hold 9.0, so ignoring the stride would put values in the file that the
                // signal does not contain.
                std::vector<float> source(2 * frames, 9.0f);
                for (int k = 0; k < frames; ++k)
                    source[2 * std::size_t(k)] = c < channels ? want[std::size_t(k * channels + c)] : 7.0f;
                rec->addAudioDataForChannel(source.data(), c, frames, 2); // channel 3 is beyond the count
            }
            // One write sends the block after all channels are in place; here the count given per
            // channel was frames, not floats of the whole block.
            ASSERT_TRUE(rec->writeAudioData());
            // Nothing new since: nothing goes out twice.
            EXPECT_FALSE(rec->writeAudioData());
        }
    });
    worker.join();
    EXPECT_TRUE(rec->close());
    const SndfileContent s = readWithSndfile(dir / "rec.wav");
    ASSERT_TRUE(s.opened) << s.error;
    EXPECT_EQ(s.format & ~SF_FORMAT_ENDMASK, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(s.frames, 4 * frames);
    expectSamples(s, expected, k24BitStep);
}

TEST(ZEVOAudioFileRecordingTest, StridesDoublesAndABlockLargerThanTheQueue)
{
    TempDir dir;
    auto rec = makeRecorder("aif", 1, 8000.0);
    ASSERT_TRUE(rec->createWithPath(dir / "rec.aif"));
    std::vector<float> expected;

    // 512 floats taken with stride 2: every second float of the source.
    const std::vector<float> source = testSignal(1024, 1);
    // The length counts the floats taken, not the span they cover: 512 at stride 2 use up the
    // whole source of 1024.
    ASSERT_TRUE(rec->addAudioData(source.data(), 512, 2));
    EXPECT_EQ(rec->dataBufferLength(), 512);
    ASSERT_TRUE(rec->writeAudioDataAsync());
    for (int k = 0; k < 512; ++k)
        expected.push_back(source[2 * std::size_t(k)]);

    std::vector<double> doubles(900);
    for (std::size_t k = 0; k < doubles.size(); ++k)
        doubles[k] = std::sin(0.01 * double(k)) * 0.9;
    // Takes indices 0, 3 and so on up to 897. The doubles become floats on the way, so the
    // expected values are converted the same way.
    ASSERT_TRUE(rec->addAudioDataDouble(doubles.data(), 300, 3));
    // A synchronous write after an asynchronous one must still come behind it in the file, since
    // the samples are compared in one run.
    ASSERT_TRUE(rec->writeAudioData());
    for (int k = 0; k < 300; ++k)
        expected.push_back(float(doubles[3 * std::size_t(k)]));

    // A whole impulse response in one synchronous write, longer than the
    // queue to the writer thread holds (2 s at 8000 Hz).
    const std::vector<float> response = testSignal(40000, 1, 5);
    // Five seconds of samples against a queue of two, so this write has to wait for room as the
    // writer empties the queue, where the asynchronous one would refuse.
    ASSERT_TRUE(rec->addAudioData(response.data(), int(response.size()), 1));
    ASSERT_TRUE(rec->writeAudioData());
    expected.insert(expected.end(), response.begin(), response.end());
    EXPECT_TRUE(rec->close());

    const SndfileContent s = readWithSndfile(dir / "rec.aif");
    ASSERT_TRUE(s.opened) << s.error;
    EXPECT_EQ(s.format & ~SF_FORMAT_ENDMASK, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    EXPECT_EQ(s.sampleRate, 8000);
    expectSamples(s, expected, k24BitStep);
}

// As the signal generator ends a recording on its real-time thread: the
// last block is cut to the length, and the file is closed from there.
TEST(ZEVOAudioFileRecordingTest, ClosingFromTheRecordingThreadKeepsExactlyTheLength)
{
    TempDir dir;
    // Not a multiple of 256: three whole blocks make 768, and the last one is cut to 232 frames,
    // which are 464 floats.
    constexpr std::int64_t samplesToRecord = 1000;
    constexpr int n = 256;
    auto rec = makeRecorder("wav", 2, 44100.0);
    rec->setBitsPerSample(16);
    ASSERT_TRUE(rec->createWithPath(dir / "gen.wav"));
    std::thread io([&] {
        std::int64_t recorded = 0;
        // Ends because closeAsync makes isRecording false at once; the loop has no other
        // condition.
        while (rec->isRecording()) {
            const std::vector<float> block = testSignal(n, 2, recorded);
            const std::int64_t r = samplesToRecord - recorded;
            // Also taken when exactly one block remains, so no empty block is ever sent before the
            // close.
            if (r <= n) {
                ASSERT_TRUE(rec->addAudioData(block.data(), int(2 * r), 1));
                ASSERT_TRUE(rec->writeAudioDataAsync());
                // Called straight after the last block was queued. That block must still reach the
                // file, so the close takes effect behind it.
                ASSERT_TRUE(rec->closeAsync());
                recorded = samplesToRecord;
            } else {
                ASSERT_TRUE(rec->addAudioData(block.data(), 2 * n, 1));
                ASSERT_TRUE(rec->writeAudioDataAsync());
                recorded += n;
            }
        }
        // Blocks after the end are refused.
        const std::vector<float> late = testSignal(n, 2);
        // The buffer still accepts data after the end; the refusal comes from the write, and a
        // second asynchronous close is refused too.
        EXPECT_TRUE(rec->addAudioData(late.data(), 2 * n, 1));
        EXPECT_FALSE(rec->writeAudioDataAsync());
        EXPECT_FALSE(rec->closeAsync());
    });
    io.join();
    // The file was already told to close from the other thread. This call waits until that is
    // finished, so the file can be read.
    EXPECT_TRUE(rec->close());
    const SndfileContent s = readWithSndfile(dir / "gen.wav");
    ASSERT_TRUE(s.opened) << s.error;
    EXPECT_EQ(s.format & ~SF_FORMAT_ENDMASK, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(s.frames, samplesToRecord);
    expectSamples(s, testSignal(samplesToRecord, 2), 1.01 / 32768.0);
}

TEST(ZEVOAudioFileRecordingTest, ABlockThatFindsNoRoomIsLostAndReportedOnTheMainThread)
{
    TempDir dir;
    // Stands in for the main thread's loop: the report waits here until the test runs it.
    tsl::ManualMainQueue q;
    auto rec = makeRecorder("wav", 1, 8000.0);
    std::vector<ZEVOAudioFileReport> reports;
    rec->setReportHandler([&](const ZEVOAudioFileReport& r) {
        // The loss happens on one thread and may be noticed on another, but the handler must run
        // on the main thread.
        EXPECT_TRUE(tsl::isMainThread());
        reports.push_back(r);
    });
    ASSERT_TRUE(rec->createWithPath(dir / "lost.wav"));
    // The writer may report the loss as soon as it has drained its queue,
    // before the close.
    ::testing::internal::CaptureStderr();
    // Longer than the queue holds at 8000 Hz: the asynchronous path cannot
    // take it and must not wait for room either.
    const std::vector<float> huge = testSignal(40000, 1);
    ASSERT_TRUE(rec->addAudioData(huge.data(), int(huge.size()), 1));
    // The block is refused whole, not cut to fit: 40000 samples do not go into room for 16000, and
    // the file later holds none of them.
    EXPECT_FALSE(rec->writeAudioDataAsync());
    EXPECT_EQ(rec->lostBlockCount(), 1u);
    // Stays a fact of this recording although the next, smaller block is accepted.
    EXPECT_TRUE(rec->audioDataLost());
    const std::vector<float> block = testSignal(500, 1);
    ASSERT_TRUE(rec->addAudioData(block.data(), 500, 1));
    EXPECT_TRUE(rec->writeAudioDataAsync());

    EXPECT_TRUE(rec->close());
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("Audio file data lost.\n"), std::string::npos);
    // First and last occurrence are at the same place, so the line was printed once.
    EXPECT_EQ(console.find("Audio file data lost.\n"), console.rfind("Audio file data lost.\n")) << "reported once";
    ASSERT_TRUE(runMainUntil(q, [&] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, ZEVOAudioFileReport::Kind::DataLost);
    EXPECT_EQ(reports[0].lostBlocks, 1u);
    EXPECT_EQ(reports[0].path, dir / "lost.wav");
    const SndfileContent s = readWithSndfile(dir / "lost.wav");
    // Just the second block; the lost one leaves no gap of silence in the file.
    EXPECT_EQ(s.frames, 500);
}

namespace {

// A sink whose writes wait until released, as a stalled disk does.
class StalledSink {
public:
    ZEVOAudioFileWriterThread::Sink sink()
    {
        // The first function is the write, the second the close. Samples arrive interleaved in
        // stereo, hence two floats per frame.
        return {[this](const float* p, std::int64_t frames) {
                    std::unique_lock lock(m_);
                    // Counted before the wait, so that a test can tell when the writer has taken a
                    // block and is held up with it.
                    ++writesStarted_;
                    cv_.notify_all();
                    // Waiting gives up the lock, which is what lets release and waitForWrite get
                    // in while the write is stalled.
                    cv_.wait(lock, [&] { return released_; });
                    // Stored before the failure check, so the block whose write fails is counted
                    // in written_ as well.
                    written_.insert(written_.end(), p, p + frames * 2);
                    if (failAfter_ >= 0 && std::int64_t(written_.size()) > failAfter_)
                        throw tsl::AudioFileError(tsl::AudioFileErrorKind::SystemError, "sf_writef_float", 2,
                                                  "disk full");
                },
                [this] {
                    std::lock_guard lock(m_);
                    // Set even when the close then throws, so a test can tell a failed close from
                    // one that was never called.
                    closed_ = true;
                    if (failClose_)
                        throw tsl::AudioFileError(tsl::AudioFileErrorKind::SystemError, "sf_close", 2, "gone");
                }};
    }
    // Replaces a sleep: when it returns, the writer is known to be inside the given write.
    void waitForWrite(int count)
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return writesStarted_ >= count; });
    }
    void release()
    {
        std::lock_guard lock(m_);
        // Stays set, so later writes pass without waiting.
        released_ = true;
        cv_.notify_all();
    }
    std::vector<float> written()
    {
        std::lock_guard lock(m_);
        return written_;
    }

    // Counts floats: -1 never fails, 0 fails on the first write that brings any. These settings
    // are read by the writer's thread, so they have to be made before it starts.
    std::int64_t failAfter_ = -1;
    bool failClose_ = false;
    bool closed_ = false;

private:
    std::mutex m_;
    std::condition_variable cv_;
    int writesStarted_ = 0;
    bool released_ = false;
    std::vector<float> written_;
};

} // namespace

TEST(ZEVOAudioFileWriterThreadTest, AFullQueueRefusesAtOnceAndKeepsWhatItTook)
{
    using R = ZEVOAudioFileWriterThread::PushResult;
    StalledSink disk;
    // Declared before the writer, as the sink is, so that both outlive the thread that uses them.
    std::atomic<int> drained {0};
    ZEVOAudioFileWriterThread::Events events;
    events.drained = [&] { ++drained; };
    ZEVOAudioFileWriterThread w(disk.sink(), events, 2, 8); // 8 stereo frames
    const std::vector<float> a = testSignal(6, 2, 0), b = testSignal(3, 2, 6), c = testSignal(5, 2, 9);
    ASSERT_EQ(w.push(a.data(), 6), R::Accepted);
    // Without this the writer might not have started on the block. From here on its 6 frames still
    // occupy the queue, leaving room for 2 of 8.
    disk.waitForWrite(1); // the writer holds the 6 frames until the disk moves
    EXPECT_EQ(w.push(b.data(), 3), R::NoRoom);
    // Refusing the 3 frames of b took nothing in part, so the 2 free frames are still there. This
    // fills the queue, and a single frame more is refused.
    EXPECT_EQ(w.push(c.data(), 2), R::Accepted); // what fits still goes in
    EXPECT_EQ(w.push(c.data() + 4, 1), R::NoRoom);
    disk.release();
    // Float 4 is frame 2 of c, the first one not yet pushed. The disk must be released first, or
    // this call would wait for room that never comes.
    ASSERT_TRUE(w.pushAndWait(c.data() + 4, 3)); // waits for room, then for the disk
    EXPECT_FALSE(w.finish().has_value());
    EXPECT_TRUE(disk.closed_);
    // How often the queue runs empty depends on timing, so only a minimum is checked.
    EXPECT_GE(drained.load(), 1);

    // Frames of a and then of c, 11 in all. The refused b is missing, and the frame refused singly
    // appears once, from the later push.
    std::vector<float> want(a);
    want.insert(want.end(), c.begin(), c.end());
    EXPECT_EQ(disk.written(), want);
    // After finish the answer is its own value, so a caller can tell the end of a recording from a
    // full queue.
    EXPECT_EQ(w.push(a.data(), 1), R::Finished);
    EXPECT_FALSE(w.pushAndWait(a.data(), 1));
}

TEST(ZEVOAudioFileWriterThreadTest, AFailedWriteIsReportedOnceAndLaterBlocksAreRefused)
{
    using R = ZEVOAudioFileWriterThread::PushResult;
    StalledSink disk;
    disk.failAfter_ = 0;
    disk.failClose_ = true;
    // Released before the writer exists, so the writes do not stall and the failure comes at once.
    disk.release();
    // Atomic because the event can come from the writer's thread.
    std::atomic<int> failures {0};
    std::optional<tsl::AudioFileError> closeFailure;
    ZEVOAudioFileWriterThread::Events events;
    events.writeFailed = [&](const tsl::AudioFileError& e) {
        ++failures;
        EXPECT_EQ(e.call(), "sf_writef_float");
    };
    events.closed = [&](const std::optional<tsl::AudioFileError>& e) { closeFailure = e; };
    ZEVOAudioFileWriterThread w(disk.sink(), events, 2, 64);
    const std::vector<float> a = testSignal(4, 2);
    // The block was accepted into the queue, but this call also answers for the write, which
    // failed.
    EXPECT_FALSE(w.pushAndWait(a.data(), 4));
    EXPECT_TRUE(w.hasFailed());
    EXPECT_EQ(w.push(a.data(), 4), R::Failed);
    const std::optional<tsl::AudioFileError> failure = w.finish();
    ASSERT_TRUE(failure.has_value());
    // The close fails too, and that must not hide the error that came first. The close error goes
    // to the closed event, which has run by the time finish returns.
    EXPECT_EQ(failure->call(), "sf_writef_float"); // the first failure
    ASSERT_TRUE(closeFailure.has_value());
    EXPECT_EQ(closeFailure->call(), "sf_close");
    EXPECT_EQ(failures.load(), 1);
}

// The disk fills up while a tool records: the worker goes on, the file's
// failure reaches the main thread with the failing call, and the recorder no
// longer claims to record.
TEST(ZEVOAudioFileRecordingTest, AWriteFailureIsReportedOnTheMainThread)
{
    TempDir dir;
    const std::string path = dir / "full.wav";
    EXPECT_EQ(runInChild([&] {
                  // The limit holds for the whole process, so the recording runs in a child and
                  // the tests after it can write files as before.
                  ASSERT_TRUE(limitFileSize(20000));
                  tsl::ManualMainQueue q;
                  auto rec = makeRecorder("wav", 1, 48000.0);
                  rec->setBitsPerSample(16);
                  std::vector<ZEVOAudioFileReport> reports;
                  rec->setReportHandler([&](const ZEVOAudioFileReport& r) { reports.push_back(r); });
                  ASSERT_TRUE(rec->createWithPath(path));
                  const std::vector<float> block = testSignal(1024, 1);
                  ::testing::internal::CaptureStderr();
                  const auto end = std::chrono::steady_clock::now() + 5s;
                  int accepted = 0;
                  // The loop ends when the failure turns isRecording false. The time limit is
                  // there so that a failure that goes unnoticed shows as a failed check and not as
                  // a hang.
                  while (rec->isRecording() && std::chrono::steady_clock::now() < end) {
                      ASSERT_TRUE(rec->addAudioData(block.data(), 1024, 1));
                      // Adds 1 for an accepted block. Not asserted, since the failure can come
                      // between the loop's test and this call.
                      accepted += rec->writeAudioDataAsync();
                      std::this_thread::sleep_for(1ms);
                  }
                  EXPECT_FALSE(rec->isRecording());
                  // The tenth block would bring the samples to 20480 bytes, past the limit even
                  // without the header.
                  EXPECT_GE(accepted, 9); // 20000 bytes hold 9 blocks of 2048
                  ASSERT_TRUE(rec->addAudioData(block.data(), 1024, 1));
                  EXPECT_FALSE(rec->writeAudioDataAsync());
                  // The file failed on another thread; nothing reaches the handler until the queue
                  // is run here.
                  ASSERT_TRUE(runMainUntil(q, [&] { return !reports.empty(); }));
                  // The close answers for the recording as a whole, so it is false although the
                  // failure happened earlier.
                  EXPECT_FALSE(rec->close());
                  const std::string console = ::testing::internal::GetCapturedStderr();
                  EXPECT_NE(console.find("sf_writef_float failed, status "), std::string::npos) << console;
                  ASSERT_TRUE(rec->lastError().has_value());
                  EXPECT_EQ(rec->lastError()->kind(), tsl::AudioFileErrorKind::SystemError);
                  // Lets through anything the close itself reported. The count is therefore a
                  // minimum, and the write failure must be the first report.
                  q.runPending();
                  ASSERT_GE(reports.size(), 1u);
                  EXPECT_EQ(reports[0].kind, ZEVOAudioFileReport::Kind::WriteFailed);
                  EXPECT_EQ(reports[0].call, "sf_writef_float");
                  EXPECT_NE(reports[0].status, 0);
                  EXPECT_NE(reports[0].message.find("File too large"), std::string::npos) << reports[0].message;
                  EXPECT_EQ(reports[0].path, path);
              }),
              0);
    // What was written before the disk filled up is a readable file.
    const SndfileContent s = readWithSndfile(path);
    ASSERT_TRUE(s.opened) << s.error;
    // The parent reads the file after the child has ended, and the 9 blocks that fit must all be
    // there.
    EXPECT_GE(s.frames, 9 * 1024);
}

// Files made and closed on the main thread while a worker keeps sending
// blocks: every file holds whole blocks, each at most once, in order; what
// could not be taken is counted, never waited for.
TEST(ZEVOAudioFileRecordingTest, CreatingAndClosingWhileBlocksArriveNeverMixesBlocks)
{
    TempDir dir;
    tsl::ManualMainQueue q; // the lost blocks' reports
    constexpr int n = 64;
    auto rec = makeRecorder("wav", 1, 48000.0);
    std::atomic<bool> stop {false};
    std::thread worker([&] {
        std::vector<float> block(n);
        // Staying below 4000 keeps id / 4096 under full scale, so no block is clipped to the value
        // of another.
        for (int id = 1; !stop.load() && id < 4000; ++id) {
            // A block id that 24-bit samples hold exactly.
            std::fill(block.begin(), block.end(), float(id) / 4096.0f);
            // The results are ignored on purpose: between two files, or when a file is just being
            // opened or closed, a block may be refused.
            rec->addAudioData(block.data(), n, 1);
            rec->writeAudioDataAsync();
            std::this_thread::sleep_for(50us);
        }
    });
    constexpr int files = 12;
    for (int f = 0; f < files; ++f) {
        ASSERT_TRUE(rec->createWithPath(dir / ("r" + std::to_string(f) + ".wav")));
        // Gives the worker time to send some blocks to this file before it is closed under it.
        std::this_thread::sleep_for(3ms);
        ASSERT_TRUE(rec->close());
    }
    stop = true;
    worker.join();

    // Carried over from one file to the next, so a block that is repeated, late or written to two
    // files breaks the rising order. Gaps are allowed, since refused blocks leave them.
    int lastId = 0;
    for (int f = 0; f < files; ++f) {
        const SndfileContent s = readWithSndfile(dir / ("r" + std::to_string(f) + ".wav"));
        ASSERT_TRUE(s.opened) << s.error;
        // No block may be cut by a close. An empty file passes as well.
        ASSERT_EQ(s.samples.size() % n, 0u);
        for (std::size_t b = 0; b < s.samples.size(); b += n) {
            // Undoes the division: id 5 is stored as 5/4096, which is exactly 10240 steps of 24
            // bits, so rounding returns 5 and the samples can be compared for equality.
            const int id = int(std::lround(s.samples[b] * 4096.0));
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(s.samples[b + std::size_t(k)], s.samples[b]) << "file " << f << " block at " << b;
            ASSERT_GT(id, lastId) << "file " << f;
            lastId = id;
        }
    }
}

namespace {

// Shows nothing. It notes each request and alert and returns what the test has put in answer,
// where no value stands for a cancelled panel.
class FakePanels : public ZEVOAudioFilePanels {
public:
    std::optional<std::string> runSavePanel(const SaveRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override
    {
        // Joined with bars so that one comparison covers title, message and button.
        alerts.push_back(title + "|" + message + "|" + button);
    }

    std::optional<std::string> answer;
    std::vector<SaveRequest> requests;
    std::vector<std::string> alerts;
};

// Uninstalls on every way out of the test, including a failed assertion, so no pointer to a
// destroyed panel object stays installed. It does not own the panels.
struct InstalledPanels {
    explicit InstalledPanels(ZEVOAudioFilePanels* p) { ZEVOAudioFilePanels::install(p); }
    ~InstalledPanels() { ZEVOAudioFilePanels::install(nullptr); }
};

} // namespace

TEST(ZEVOAudioFileRecordingTest, CreateAsksWithTheSavePanelForTheFileType)
{
    TempDir dir;
    FakePanels panels;
    InstalledPanels installed(&panels);
    auto rec = makeRecorder("wav", 2, 48000.0);
    // The panel is expected to open in this folder.
    rec->setLastPath(dir.path());

    // Cancelled: nothing created, nothing recording.
    EXPECT_FALSE(rec->create());
    EXPECT_FALSE(rec->isRecording());
    ASSERT_EQ(panels.requests.size(), 1u);
    EXPECT_EQ(panels.requests[0].allowedFileType, "wav");
    EXPECT_EQ(panels.requests[0].directory, dir.path());
    EXPECT_TRUE(panels.requests[0].canCreateDirectories);
    EXPECT_TRUE(panels.requests[0].extensionHidden);

    ::mkdir((dir / "sub").c_str(), 0755);
    // Lies in a different folder from lastPath, so the check below shows that the recorder
    // remembers the folder of the chosen file for the next panel.
    panels.answer = dir / "sub/take.wav";
    ASSERT_TRUE(rec->create());
    EXPECT_TRUE(rec->isRecording());
    EXPECT_EQ(rec->lastPath(), dir / "sub");
    EXPECT_TRUE(rec->close());
    EXPECT_TRUE(readWithSndfile(dir / "sub/take.wav").opened);
    EXPECT_TRUE(panels.alerts.empty());

    // The panel does not offer CAF or unknown types: an alert, no panel.
    for (const char* type : {"caf", "mp3"}) {
        // The accepted answer from before is still set, so the refusal below comes from the file
        // type and not from a cancelled panel.
        panels.requests.clear();
        panels.alerts.clear();
        rec->setFileType(type);
        EXPECT_FALSE(rec->create()) << type;
        EXPECT_TRUE(panels.requests.empty()) << type;
        ASSERT_EQ(panels.alerts.size(), 1u) << type;
        // The first 17 characters are the title and its bar; the message itself is left open.
        EXPECT_EQ(panels.alerts[0].substr(0, 17), "Audio File Error|") << panels.alerts[0];
        EXPECT_FALSE(rec->isRecording());
    }

    // Without panels there is no one to ask.
    ZEVOAudioFilePanels::install(nullptr);
    // Back to a type the panel accepts, so the absence of panels is the one reason left for the
    // refusal.
    rec->setFileType("wav");
    EXPECT_FALSE(rec->create());
    EXPECT_FALSE(rec->isRecording());
}
