#pragma once
// Records blocks of 32-bit float samples into an AIFF, CAF, Sound Designer
// II or WAVE file of signed integer PCM, and reads any file libsndfile
// opens back as floats, one channel at a time, at the file's rate or at one
// the caller asks for.
//
// Recording: the tool sets the formats on the main thread (device stream,
// channel count, bits, type), then create() or createWithPath(), then for
// each block addAudioData… and writeAudioDataAsync() on the worker (or I/O)
// thread, and close() on the main thread, or closeAsync() on the thread
// whose block ends the recording. The asynchronous path never waits and
// never allocates while the block length stays the same: it copies the block
// into a queue that a writer thread of the recorder drains to disk. A block
// that arrives while the file is being created or closed, or that finds the
// queue full (a stalled disk), is dropped and counted; the writer thread
// then prints "Audio file data lost." to the console. Failures of writing and
// closing are printed with the failing call and its status, and every such
// event also reaches the report handler on the main thread.
//
// Reading: initWithAudioFileURL() opens the file; a file that cannot be
// opened gives a reader that reads nothing, with the reason in lastError().

#include "AudioFileError.h"
#include "AudioFileFormat.h"
#include "AudioHardwareTypes.h"
#include "CAStreamBasicDescription.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tsl {
class AudioFileReader;
}
class ZEVOAudioFileWriterThread;

struct ZEVOAudioFileReport {
    enum class Kind { WriteFailed, CloseFailed, DataLost };
    Kind kind = Kind::WriteFailed;
    std::string path;
    std::string call; // the failing call (write and close failures)
    int status = 0; // its status
    std::string message; // the line written to the console
    std::uint64_t lostBlocks = 0; // data lost: blocks dropped since the last report
};

class ZEVOAudioFile {
public:
    using ReportHandler = std::function<void(const ZEVOAudioFileReport&)>;

    // A recorder for `fileType` ("aif", "wav", ...): 1 channel, 24 bits per
    // sample, a client format of packed 32-bit float at rate 0 and an empty
    // file format.
    explicit ZEVOAudioFile(const std::string& fileType);
    // Opens `path` for reading at `clientSampleRate` (0: the file's rate).
    // Always answers a reader; when opening failed it reads nothing, its
    // channel count, length and rate are 0, and lastError() says why.
    static std::unique_ptr<ZEVOAudioFile> initWithAudioFileURL(const std::string& path, double clientSampleRate = 0.0);
    // Closes an open file (waiting for the queue to be written) and the
    // reader.
    ~ZEVOAudioFile();
    ZEVOAudioFile(const ZEVOAudioFile&) = delete;
    ZEVOAudioFile& operator=(const ZEVOAudioFile&) = delete;

    // Formats, on the main thread. They apply to the next file created.
    const std::string& fileType() const { return fileType_; }
    void setFileType(const std::string& fileType) { fileType_ = fileType; }
    std::uint32_t bitsPerSample() const { return bitsPerSample_; }
    void setBitsPerSample(std::uint32_t bits) { bitsPerSample_ = bits; }
    // The interleaved channel count of the blocks; 0 is ignored. The client
    // format becomes packed interleaved 32-bit float for that count.
    std::uint32_t numberOfChannels() const { return numberOfChannels_.load(std::memory_order_relaxed); }
    void setNumberOfChannels(std::uint32_t channels);
    // Keeps the device and its first input or output stream, then
    // refreshDataFormat(). A device the hardware layer does not know leaves
    // no stream (0), with a console line.
    void setAudioDeviceID(tsl::AudioObjectID device, bool forInput);
    tsl::AudioObjectID audioDeviceID() const { return audioDeviceID_; }
    tsl::AudioObjectID currentInputStream() const { return currentInputStream_; }
    // With a stream: its virtual format becomes the client format, its
    // physical format the file format (whose rate the file takes).
    void refreshDataFormat();
    // The records themselves; callers may change them in place.
    tsl::CAStreamBasicDescription& currentDataCASBD() { return currentDataCASBD_; }
    tsl::CAStreamBasicDescription& currentFileCASBD() { return currentFileCASBD_; }
    void setCurrentDataCASBD(const tsl::AudioStreamBasicDescription& d) { currentDataCASBD_ = d; }
    void setCurrentFileCASBD(const tsl::AudioStreamBasicDescription& d) { currentFileCASBD_ = d; }
    // The folder the save panel last chose, where it opens next.
    const std::string& lastPath() const { return lastPath_; }
    void setLastPath(const std::string& folder) { lastPath_ = folder; }

    // A chunk of our own that every WAVE file created from now on carries
    // (the input transducer's identification record); other types get none,
    // and empty bytes end it.
    void setWaveChunk(const std::string& id, const std::string& bytes);
    const std::string& waveChunkID() const { return waveChunkID_; }
    const std::string& waveChunk() const { return waveChunk_; }

    // Asks for the file with the installed save panel, limited to
    // fileType(), then creates it. "caf" and unknown types are refused with
    // the alert "Audio File Error" ("InvalidFileFormat") before any panel.
    // False when refused, cancelled or creation failed.
    bool create();
    // Creates the file at `path`, replacing one that is there, after closing
    // a file still open. The type follows the extension, compared without
    // regard to case: none, "aif", "aiff" AIFF; "caf", "caff" CAF; "sd2",
    // "sd2f" Sound Designer II; "wav", "wave" WAVE. Samples are signed
    // integers of bitsPerSample() (8, 16, 24 or 32) bits at the file format's
    // rate (the client format's when the file format has none). True only
    // when the file exists and is ready for blocks; otherwise nothing was
    // created and lastError() says why (also on the console).
    bool createWithPath(const std::string& path);
    // Writes what is queued, completes and closes the file, on the main
    // thread. False when a write or the close failed (reported already).
    bool close();
    // Never waits and never allocates: the writer thread writes what is
    // queued and closes the file by itself; blocks after this are refused.
    // False when no file is open or it is being created or closed just now.
    bool closeAsync();
    // A file is open and takes blocks (not after a failed write).
    bool isRecording() const { return recording_.load(std::memory_order_acquire); }
    // The last failure of creating, closing or opening for reading.
    const std::optional<tsl::AudioFileError>& lastError() const { return lastError_; }
    // Why the last getData() failed; none when it read (also 0 frames at
    // the end of the file).
    const std::optional<tsl::AudioFileError>& lastReadError() const { return lastReadError_; }

    // Blocks, on the worker thread. Lengths and strides count floats.
    // Copies `length` values taken `stride` apart (already interleaved when
    // there are several channels). False when dropped because the file is
    // being created or closed.
    bool addAudioData(const float* data, int length, int stride);
    bool addAudioDataDouble(const double* data, int length, int stride);
    // Interleaves one channel of a block of `frames` frames: channel 0 starts
    // the block and sizes it for frames × numberOfChannels() floats; a
    // channel at or above the count is ignored.
    void addAudioDataForChannel(const float* data, int channel, int frames, int stride);
    void setDataBufferLength(int frames);
    int dataBufferLength() const { return int(dataBuffer_.size()); }
    // Each block copied is written once: a write without a new block since
    // the last one writes nothing and answers false.
    // Writes the block and returns when it is on disk (or failed).
    bool writeAudioData();
    // Queues a copy of the block for the writer thread. False when there is
    // no file, or the block was dropped (counted as lost).
    bool writeAudioDataAsync();
    // Blocks dropped since the file was created.
    std::uint64_t lostBlockCount() const { return lostBlocks_.load(std::memory_order_relaxed); }
    bool audioDataLost() const { return lostBlockCount() > 0; }
    // Hears write and close failures and lost data on the main thread.
    void setReportHandler(ReportHandler handler);

    // Reading (main thread).
    bool isOpenForReading() const { return reader_ != nullptr; }
    // Reads the next frames (at most `frames`, at most fileSampleLength())
    // and copies channel `channel` of each to data[k × stride]. Answers the
    // frames delivered: fewer at the end of the file, 0 there, and 0 without
    // reading anything for a bad channel, stride or failure.
    std::int64_t getData(float* data, std::uint32_t channel, std::int64_t frames, int stride);
    bool resetToFirstDataFrame();
    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    std::int64_t fileChannelCount() const { return fileChannelCount_; }
    std::int64_t fileSampleLength() const { return fileSampleLength_; }
    double fileSampleRate() const { return fileSampleRate_; }
    // The file's own container, encoding, rate and length.
    const tsl::AudioFileInfo& fileDataFormat() const { return fileDataFormat_; }
    // The bytes of the opened file's chunk with this identifier; none
    // without one.
    std::optional<std::string> chunk(const std::string& id) const;

private:
    struct ReportSink;

    bool fail(tsl::AudioFileError error, const char* operation);
    bool endRecording();
    void countLostBlock();
    void reportLostBlocks();
    void post(ZEVOAudioFileReport report) const;

    std::string fileType_;
    std::uint32_t bitsPerSample_ = 24;
    std::atomic<std::uint32_t> numberOfChannels_ {1};
    tsl::AudioObjectID audioDeviceID_ = tsl::kAudioObjectUnknown;
    tsl::AudioObjectID currentInputStream_ = tsl::kAudioObjectUnknown;
    tsl::CAStreamBasicDescription currentDataCASBD_;
    tsl::CAStreamBasicDescription currentFileCASBD_;
    std::string lastPath_;
    std::optional<tsl::AudioFileError> lastError_;
    std::string waveChunkID_;
    std::string waveChunk_;

    // Held by a block copy (try-lock) and by creating and closing.
    std::mutex fileLock_;
    std::vector<float> dataBuffer_;
    // A block was copied and not yet written: a copy that was dropped
    // must not make the previous block go out twice.
    bool blockPending_ = false;
    std::unique_ptr<ZEVOAudioFileWriterThread> writer_;
    std::string recordingPath_;
    std::atomic<bool> recording_ {false};
    std::atomic<std::uint64_t> lostBlocks_ {0};
    std::atomic<std::uint64_t> unreportedLostBlocks_ {0};
    std::shared_ptr<ReportSink> reports_;

    std::unique_ptr<tsl::AudioFileReader> reader_;
    std::optional<tsl::AudioFileError> lastReadError_;
    std::vector<float> readBuffer_;
    std::string fileName_;
    std::int64_t fileChannelCount_ = 0;
    std::int64_t fileSampleLength_ = 0;
    double fileSampleRate_ = 0.0;
    tsl::AudioFileInfo fileDataFormat_;
};
