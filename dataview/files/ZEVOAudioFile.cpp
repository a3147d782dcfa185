/*
 * Moves blocks of float samples from the caller's thread into a PCM file, and reads files back one
 * channel at a time. A recorded block is copied into dataBuffer_, pushed to the writer thread's
 * queue, and written to disk by the functions createWithPath() hands to that thread. Creating and
 * closing hold fileLock_ throughout; addAudioData(), addAudioDataDouble() and
 * writeAudioDataAsync() merely try it and give up the block when it is taken. Trouble on the
 * writer thread reaches the main thread through post(). Reading works on reader_ and readBuffer_
 * and takes no lock.
 */
#include "ZEVOAudioFile.h"

#include "AudioFileReader.h"
#include "AudioFileWriter.h"
#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "CAHALAudioStream.h"
#include "MainThread.h"
#include "TryLock.h"
#include "UIStrings.h"
#include "ZEVOAudioFilePanels.h"
#include "ZEVOAudioFileWriterThread.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

// Held by shared pointer both here and in each posted report, so a report that runs after the
// recorder is gone still finds a valid mutex and an empty handler.
struct ZEVOAudioFile::ReportSink {
    std::mutex mutex;
    ReportHandler handler;
};

namespace {

// Seconds of audio the queue to the writer thread holds: what a stalled
// disk may fall behind before blocks are lost.
constexpr double kQueueSeconds = 2.0;
// A floor for low rates: at 8000 Hz two seconds are 16000 frames, so 16384 are used; at 48000 Hz
// the 96000 frames of two seconds stand.
constexpr std::int64_t kMinimumQueueFrames = 16384;

// Without the non-interleaved flag, as createWithPath() requires of the client format.
constexpr std::uint32_t kFloatPacked = tsl::kAudioFormatFlagIsFloat | tsl::kAudioFormatFlagIsPacked;

std::optional<tsl::AudioFileType> fileTypeForExtension(std::string ext)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may have for bytes outside ASCII.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext.empty() || ext == "aif" || ext == "aiff")
        return tsl::AudioFileType::AIFF;
    if (ext == "caf" || ext == "caff")
        return tsl::AudioFileType::CAF;
    if (ext == "sd2" || ext == "sd2f")
        return tsl::AudioFileType::SD2;
    if (ext == "wav" || ext == "wave")
        return tsl::AudioFileType::WAVE;
    return std::nullopt;
}

// The extension without its dot: "take.WAV" gives "WAV", and both "take" and "take." give an empty
// string. Case is left to fileTypeForExtension().
std::string extensionOf(const std::string& path)
{
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

void logLine(const char* operation, const std::string& what)
{
    std::fprintf(stderr, "Tessaline: audio file: %s: %s\n", operation, what.c_str());
}

tsl::AudioFileError invalid(const std::string& detail)
{
    return tsl::AudioFileError(tsl::AudioFileErrorKind::InvalidArgument, "createWithPath", EINVAL, detail);
}

} // namespace

ZEVOAudioFile::ZEVOAudioFile(const std::string& fileType)
    : fileType_(fileType),
      reports_(std::make_shared<ReportSink>())
{
    currentDataCASBD_.mFormatID = tsl::kAudioFormatLinearPCM;
    currentDataCASBD_.mFormatFlags = kFloatPacked;
    currentDataCASBD_.mBitsPerChannel = 32;
    currentDataCASBD_.mFramesPerPacket = 1;
    // Fills in the sizes per frame and per packet too. The sample rate stays unset, so
    // createWithPath() refuses until one of the two formats has a rate.
    setNumberOfChannels(1);
}

std::unique_ptr<ZEVOAudioFile> ZEVOAudioFile::initWithAudioFileURL(const std::string& path, double clientSampleRate)
{
    auto file = std::make_unique<ZEVOAudioFile>(extensionOf(path));
    file->fileName_ = std::filesystem::path(path).filename().string();
    try {
        file->reader_ = std::make_unique<tsl::AudioFileReader>(path, clientSampleRate);
    } catch (const tsl::AudioFileError& e) {
        // reader_ stays null here, and that is what makes getData(), chunk() and
        // resetToFirstDataFrame() answer with nothing.
        file->fail(e, "initWithAudioFileURL");
        return file;
    }
    // Damaged but readable: reported, and what it holds is read.
    if (const auto& damage = file->reader_->damage())
        file->fail(*damage, "initWithAudioFileURL");
    file->fileDataFormat_ = file->reader_->fileInfo();
    file->fileChannelCount_ = file->reader_->channels();
    // Length and rate as the reader delivers them at the client's rate; the file's own values are
    // in fileDataFormat_.
    file->fileSampleLength_ = file->reader_->clientFrames();
    file->fileSampleRate_ = file->reader_->clientSampleRate();
    return file;
}

void ZEVOAudioFile::setWaveChunk(const std::string& id, const std::string& bytes)
{
    waveChunkID_ = id;
    waveChunk_ = bytes;
}

std::optional<std::string> ZEVOAudioFile::chunk(const std::string& id) const
{
    return reader_ ? reader_->chunk(id) : std::nullopt;
}

ZEVOAudioFile::~ZEVOAudioFile()
{
    {
        // The writer's events hold this object's address, so the writer has to be finished before
        // any member is destroyed. Only then is the handler cleared, since finishing may itself
        // post reports.
        std::lock_guard lock(fileLock_);
        endRecording();
    }
    std::lock_guard lock(reports_->mutex);
    reports_->handler = nullptr;
}

void ZEVOAudioFile::setNumberOfChannels(std::uint32_t channels)
{
    if (channels == 0)
        return;
    // Atomic because the block calls read the count on another thread.
    numberOfChannels_.store(channels, std::memory_order_relaxed);
    currentDataCASBD_.mFormatID = tsl::kAudioFormatLinearPCM;
    currentDataCASBD_.mFormatFlags = kFloatPacked;
    currentDataCASBD_.mChannelsPerFrame = channels;
    currentDataCASBD_.mBitsPerChannel = 32;
    currentDataCASBD_.mFramesPerPacket = 1;
    // Four bytes per float: 2 channels give 8 bytes per frame, and the same per packet, as a
    // packet holds one frame.
    currentDataCASBD_.mBytesPerFrame = 4 * channels;
    currentDataCASBD_.mBytesPerPacket = 4 * channels;
}

void ZEVOAudioFile::setAudioDeviceID(tsl::AudioObjectID device, bool forInput)
{
    audioDeviceID_ = device;
    // Cleared first, so that a failed lookup does not leave the previous device's stream behind.
    // refreshDataFormat() then returns at once and both formats keep their values.
    currentInputStream_ = tsl::kAudioObjectUnknown;
    try {
        currentInputStream_ = tsl::CAHALAudioDevice(device).GetStreamByIndex(forInput, 0);
    } catch (const tsl::AudioHardwareError& e) {
        logLine("setAudioDeviceID", e.what());
    }
    refreshDataFormat();
}

void ZEVOAudioFile::refreshDataFormat()
{
    if (currentInputStream_ == tsl::kAudioObjectUnknown)
        return;
    try {
        const tsl::CAHALAudioStream stream(currentInputStream_);
        // Both formats are fetched before either is stored: if the second query throws, the old
        // pair stays together.
        const tsl::CAStreamBasicDescription data = stream.GetCurrentVirtualFormat();
        const tsl::CAStreamBasicDescription file = stream.GetCurrentPhysicalFormat();
        currentDataCASBD_ = data;
        currentFileCASBD_ = file;
    } catch (const tsl::AudioHardwareError& e) {
        logLine("refreshDataFormat", e.what());
    }
}

// Answers false so that callers can return its result directly. The text is logged before the
// error is moved away.
bool ZEVOAudioFile::fail(tsl::AudioFileError error, const char* operation)
{
    logLine(operation, error.what());
    lastError_ = std::move(error);
    return false;
}

bool ZEVOAudioFile::create()
{
    const auto type = fileTypeForExtension(fileType_);
    ZEVOAudioFilePanels* panels = ZEVOAudioFilePanels::installed();
    // CAF is refused here although createWithPath() accepts it.
    if (!type || *type == tsl::AudioFileType::CAF) {
        if (panels)
            panels->showAlert("Audio File Error", tsl::uiString("InvalidFileFormat"), tsl::uiString("Okay"));
        return fail(tsl::AudioFileError(tsl::AudioFileErrorKind::UnsupportedFormat, "create", EINVAL,
                                        "the save panel does not offer the file type \"" + fileType_ + "\""),
                    "create");
    }
    if (!panels)
        return fail(tsl::AudioFileError(tsl::AudioFileErrorKind::InvalidArgument, "create", EINVAL,
                                        "no save panel is installed"),
                    "create");
    ZEVOAudioFilePanels::SaveRequest request;
    request.allowedFileType = fileType_;
    request.directory = lastPath_;
    const std::optional<std::string> chosen = panels->runSavePanel(request);
    // Cancelling is not a failure: lastError_ is left as it was.
    if (!chosen)
        return false;
    // Remembered before the file is created, so the folder is kept even when creation fails.
    lastPath_ = std::filesystem::path(*chosen).parent_path().string();
    return createWithPath(*chosen);
}

// Every check of the settings comes before the lock and endRecording(), so a refused request
// leaves a recording in progress untouched.
bool ZEVOAudioFile::createWithPath(const std::string& path)
{
    lastError_.reset();
    const auto type = fileTypeForExtension(extensionOf(path));
    if (!type)
        return fail(tsl::AudioFileError(tsl::AudioFileErrorKind::UnsupportedFormat, "createWithPath", EINVAL,
                                        "\"" + path + "\": the extension names no file type the recorder writes"),
                    "createWithPath");
    const tsl::CAStreamBasicDescription& data = currentDataCASBD_;
    if (data.mFormatID != tsl::kAudioFormatLinearPCM || !(data.mFormatFlags & tsl::kAudioFormatFlagIsFloat)
        || data.mBitsPerChannel != 32 || (data.mFormatFlags & tsl::kAudioFormatFlagIsNonInterleaved))
        return fail(invalid("the blocks must be interleaved 32-bit float linear PCM"), "createWithPath");
    const double rate = currentFileCASBD_.mSampleRate > 0.0 ? currentFileCASBD_.mSampleRate : data.mSampleRate;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(rate > 0.0))
        return fail(invalid("no sample rate: neither the file nor the client format has one"), "createWithPath");
    // The tolerance is relative: at 48000 Hz the two rates may differ by 0.000048 Hz. A client
    // rate of 0 counts as unset and passes.
    if (data.mSampleRate > 0.0 && std::fabs(data.mSampleRate - rate) > 1e-9 * rate)
        return fail(invalid("the blocks' rate (" + std::to_string(data.mSampleRate) + " Hz) differs from the file's ("
                            + std::to_string(rate) + " Hz)"),
                    "createWithPath");
    const tsl::AudioSampleFormat sampleFormat = tsl::pcmSampleFormat(bitsPerSample_);
    if (sampleFormat == tsl::AudioSampleFormat::Other)
        return fail(invalid("files hold 8, 16, 24 or 32 bits per sample, not " + std::to_string(bitsPerSample_)),
                    "createWithPath");
    const int channels = int(numberOfChannels());

    // Held until the return, so blocks that arrive meanwhile are dropped instead of waiting for
    // the disk.
    std::lock_guard lock(fileLock_);
    endRecording();
    recordingPath_ = path; // before the writer thread, which reports with it
    try {
        auto file = std::make_shared<tsl::AudioFileWriter>(
            path, tsl::AudioFileWriteFormat {*type, sampleFormat, rate, channels});
        if (*type == tsl::AudioFileType::WAVE && !waveChunk_.empty()) {
            try {
                file->addChunk(waveChunkID_, waveChunk_);
            } catch (const tsl::AudioFileError&) {
                // No half-made file stays behind.
                file->close();
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
                throw;
            }
        }
        // Both functions share ownership of the file, which therefore lives as long as the sink
        // does, beyond this scope.
        ZEVOAudioFileWriterThread::Sink sink {[file](const float* p, std::int64_t n) { file->write(p, n); },
                                              [file] { file->close(); }};
        ZEVOAudioFileWriterThread::Events events;
        // Leaves lastError_ alone, which has no lock for use across threads; the failure travels
        // in the report instead. writer_ also stays, until endRecording() removes it.
        events.writeFailed = [this, path](const tsl::AudioFileError& e) {
            recording_.store(false, std::memory_order_release);
            logLine("writeAudioData", e.what());
            post({ZEVOAudioFileReport::Kind::WriteFailed, path, e.call(), e.status(), e.what(), 0});
        };
        events.closed = [this, path](const std::optional<tsl::AudioFileError>& e) {
            if (!e)
                return;
            logLine("close", e->what());
            post({ZEVOAudioFileReport::Kind::CloseFailed, path, e->call(), e->status(), e->what(), 0});
        };
        events.drained = [this] { reportLostBlocks(); };
        const auto frames = std::max(std::int64_t(rate * kQueueSeconds), kMinimumQueueFrames);
        writer_ = std::make_unique<ZEVOAudioFileWriterThread>(std::move(sink), std::move(events), channels, frames);
    } catch (const tsl::AudioFileError& e) {
        return fail(e, "createWithPath");
    } catch (const std::system_error& e) {
        return fail(
            tsl::AudioFileError(tsl::AudioFileErrorKind::SystemError, "std::thread", e.code().value(), e.what()),
            "createWithPath");
    }
    // Counting starts afresh here, so blocks dropped while the file was being created are not
    // charged to it.
    lostBlocks_.store(0, std::memory_order_relaxed);
    unreportedLostBlocks_.store(0, std::memory_order_relaxed);
    recording_.store(true, std::memory_order_release);
    lastError_.reset(); // a failure of the file closed above was reported already
    return true;
}

// Callers hold fileLock_. With no writer there is nothing to end, and that counts as success.
// After closeAsync() the writer is still there, and this call collects its outcome and removes it.
bool ZEVOAudioFile::endRecording()
{
    if (!writer_)
        return true;
    recording_.store(false, std::memory_order_release);
    std::optional<tsl::AudioFileError> failure = writer_->finish();
    writer_.reset();
    // Picks up blocks dropped since the writer thread last reported; with none outstanding it
    // posts nothing.
    reportLostBlocks();
    if (failure) {
        // Stored without fail(), because the writer's events have logged the failure already.
        lastError_ = std::move(failure);
        return false;
    }
    return true;
}

bool ZEVOAudioFile::close()
{
    std::lock_guard lock(fileLock_);
    lastError_.reset();
    return endRecording();
}

bool ZEVOAudioFile::closeAsync()
{
    tsl::TryLockGuard lock(fileLock_);
    // A second request while the first is still being carried out answers false.
    if (!lock || !writer_ || writer_->isFinishing())
        return false;
    recording_.store(false, std::memory_order_release);
    // writer_ is kept: removing it would mean waiting for the thread. The next close(),
    // createWithPath() or the destructor does that.
    writer_->requestFinish();
    return true;
}

// Two counters, since one is a running total and the other is emptied by each report. With 3
// blocks dropped, a report, then 2 more, lostBlocks_ is 5 and the next report says 2.
void ZEVOAudioFile::countLostBlock()
{
    lostBlocks_.fetch_add(1, std::memory_order_relaxed);
    unreportedLostBlocks_.fetch_add(1, std::memory_order_release);
}

void ZEVOAudioFile::reportLostBlocks()
{
    // Reading and clearing are one step, because the writer thread and endRecording() both come
    // here: no block is reported twice, and none counted in between goes missing.
    const std::uint64_t lost = unreportedLostBlocks_.exchange(0, std::memory_order_acq_rel);
    if (lost == 0)
        return;
    std::fputs("Audio file data lost.\n", stderr);
    post({ZEVOAudioFileReport::Kind::DataLost, recordingPath_, {}, 0, "Audio file data lost.", lost});
}

void ZEVOAudioFile::setReportHandler(ReportHandler handler)
{
    std::lock_guard lock(reports_->mutex);
    reports_->handler = std::move(handler);
}

void ZEVOAudioFile::post(ZEVOAudioFileReport report) const
{
    // Captures the sink and not this object, which may be gone by the time the main thread runs
    // it.
    tsl::toMainThread([sink = reports_, report = std::move(report)] {
        ReportHandler handler;
        {
            std::lock_guard lock(sink->mutex);
            // Copied under the lock and called outside it, so a handler may itself call
            // setReportHandler() without deadlock.
            handler = sink->handler;
        }
        if (handler)
            handler(report);
    });
}

// A length of 3 with stride 2 takes data[0], data[2] and data[4]. Bad arguments answer false
// without counting a loss. When the lock is taken, the loss is counted here and blockPending_ is
// not set, so the write that follows does not count the same block again.
bool ZEVOAudioFile::addAudioData(const float* data, int length, int stride)
{
    if (!data || length < 0 || stride < 1)
        return false;
    tsl::TryLockGuard lock(fileLock_);
    if (!lock) {
        countLostBlock();
        return false;
    }
    // Allocates only when the length exceeds the largest one so far.
    dataBuffer_.resize(std::size_t(length));
    if (stride == 1)
        std::copy_n(data, length, dataBuffer_.data());
    else
        for (int k = 0; k < length; ++k)
            dataBuffer_[std::size_t(k)] = data[std::size_t(k) * std::size_t(stride)];
    blockPending_ = true;
    return true;
}

bool ZEVOAudioFile::addAudioDataDouble(const double* data, int length, int stride)
{
    if (!data || length < 0 || stride < 1)
        return false;
    tsl::TryLockGuard lock(fileLock_);
    if (!lock) {
        countLostBlock();
        return false;
    }
    dataBuffer_.resize(std::size_t(length));
    for (int k = 0; k < length; ++k)
        dataBuffer_[std::size_t(k)] = float(data[std::size_t(k) * std::size_t(stride)]);
    blockPending_ = true;
    return true;
}

void ZEVOAudioFile::addAudioDataForChannel(const float* data, int channel, int frames, int stride)
{
    const std::size_t channels = numberOfChannels();
    if (!data || frames < 0 || stride < 1 || channel < 0 || std::size_t(channel) >= channels)
        return;
    // With 2 channels and 4 frames, channel 0 makes room for 8 floats and fills places 0, 2, 4 and
    // 6; channel 1 then fills 1, 3, 5 and 7. Channel 0 has to come first.
    if (channel == 0)
        dataBuffer_.resize(std::size_t(frames) * channels);
    // A channel longer than the block that channel 0 started fills only
    // that block.
    const std::size_t n = std::min(std::size_t(frames), dataBuffer_.size() / channels);
    for (std::size_t k = 0; k < n; ++k)
        dataBuffer_[k * channels + std::size_t(channel)] = data[k * std::size_t(stride)];
    // Set by each channel, so the write belongs after the last one; an earlier write would send
    // out older samples in the channels still to come.
    blockPending_ = true;
}

// A negative count is taken as 0. No block becomes pending, so this can reserve the memory ahead
// of the first block.
void ZEVOAudioFile::setDataBufferLength(int frames)
{
    dataBuffer_.resize(std::size_t(std::max(frames, 0)) * numberOfChannels());
}

bool ZEVOAudioFile::writeAudioData()
{
    // Waits for the lock and keeps it until the block is on disk; asynchronous calls from other
    // threads drop their blocks meanwhile.
    std::lock_guard lock(fileLock_);
    if (!writer_ || !blockPending_)
        return false;
    blockPending_ = false;
    // Divides by the channel count the file was created with, as numberOfChannels() may already
    // describe the next file. Floats short of a whole frame are left out: 7 floats in 2 channels
    // make 3 frames.
    const std::int64_t frames = std::int64_t(dataBuffer_.size()) / writer_->channels();
    return writer_->pushAndWait(dataBuffer_.data(), frames);
}

bool ZEVOAudioFile::writeAudioDataAsync()
{
    tsl::TryLockGuard lock(fileLock_);
    if (!lock) {
        // Without a pending block there is nothing to lose: a refused copy was counted when it was
        // refused.
        if (blockPending_)
            countLostBlock();
        blockPending_ = false;
        return false;
    }
    if (!writer_ || !blockPending_)
        return false;
    blockPending_ = false;
    const std::int64_t frames = std::int64_t(dataBuffer_.size()) / writer_->channels();
    // Only a full queue counts as a loss. After a failed write or a requested finish the block is
    // refused without being counted.
    switch (writer_->push(dataBuffer_.data(), frames)) {
    case ZEVOAudioFileWriterThread::PushResult::Accepted: return true;
    case ZEVOAudioFileWriterThread::PushResult::NoRoom: countLostBlock(); return false;
    case ZEVOAudioFileWriterThread::PushResult::Failed:
    case ZEVOAudioFileWriterThread::PushResult::Finished: break;
    }
    return false;
}

// Each call reads whole frames and moves the reader on for all channels. To get channel 1 of the
// frames just read for channel 0, call resetToFirstDataFrame() and read again from the start.
std::int64_t ZEVOAudioFile::getData(float* data, std::uint32_t channel, std::int64_t frames, int stride)
{
    lastReadError_.reset();
    if (!reader_ || !data || frames <= 0 || stride < 1 || std::int64_t(channel) >= fileChannelCount_)
        return 0;
    // Keeps readBuffer_ within the size of the file, however many frames are asked for.
    const std::int64_t n = std::min(frames, fileSampleLength_);
    const std::size_t channels = std::size_t(fileChannelCount_);
    readBuffer_.resize(std::size_t(n) * channels);
    std::int64_t got = 0;
    try {
        got = reader_->read(readBuffer_.data(), n);
    } catch (const tsl::AudioFileError& e) {
        logLine("getData", e.what());
        lastReadError_ = e;
        return 0;
    }
    // For channel 1 of 2 and stride 1, data[0], data[1] and data[2] come from places 1, 3 and 5 of
    // readBuffer_. Places past the frames delivered keep their old contents.
    for (std::int64_t k = 0; k < got; ++k)
        data[std::size_t(k) * std::size_t(stride)] = readBuffer_[std::size_t(k) * channels + channel];
    return got;
}

bool ZEVOAudioFile::resetToFirstDataFrame()
{
    if (!reader_)
        return false;
    try {
        reader_->rewind();
    } catch (const tsl::AudioFileError& e) {
        // A failure here goes to the console only; lastReadError_ still speaks of the last
        // getData().
        logLine("resetToFirstDataFrame", e.what());
        return false;
    }
    return true;
}
