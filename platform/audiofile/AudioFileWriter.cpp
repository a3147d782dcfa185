/*
 * Creates a sound file and passes float frames to libsndfile, which encodes them. The constructor
 * refuses a bad format before it touches the path, so an existing file survives that refusal.
 * Chunks must be added before the first frame, and the writer keeps copies of their bytes while
 * libsndfile may need them. close() finishes the file and reports failure by throwing; the
 * destructor calls it as a fallback and can only print.
 */
#include "AudioFileWriter.h"

#include "SndfileSupport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace tsl {

namespace {

void checkFormat(const AudioFileWriteFormat& f)
{
    if (f.type == AudioFileType::Other)
        throw AudioFileError(AudioFileErrorKind::UnsupportedFormat, "sf_open", EINVAL,
                             "files can be written as AIFF, CAF, WAVE or Sound Designer II only");
    if (f.type == AudioFileType::SD2
        && (f.sampleFormat == AudioSampleFormat::Float32 || f.sampleFormat == AudioSampleFormat::Float64))
        throw AudioFileError(AudioFileErrorKind::UnsupportedFormat, "sf_open", EINVAL,
                             "Sound Designer II holds no float samples; write it as integer PCM");
    if (f.sampleFormat == AudioSampleFormat::Other)
        throw AudioFileError(AudioFileErrorKind::UnsupportedFormat, "sf_open", EINVAL,
                             "samples can be written as 8, 16, 24 or 32-bit PCM or as float only");
    if (f.channels < 1 || f.channels > 1024)
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_open", EINVAL,
                             "a file needs 1 to 1024 channels, not " + std::to_string(f.channels));
    // The negated range test also refuses NaN, and the upper bound keeps the later conversion to
    // int in range. 44100.5 is refused, while a deviation of up to a millionth is taken as
    // rounding noise and rounded away.
    if (!(f.sampleRate >= 1.0 && f.sampleRate <= 1.0e7) || std::fabs(f.sampleRate - std::round(f.sampleRate)) > 1e-6)
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_open", EINVAL,
                             "the sample rate must be a whole number of Hz, not " + std::to_string(f.sampleRate));
}

// Other would count as integer here, but checkFormat() has refused it before this is asked.
bool isInteger(AudioSampleFormat f) { return f != AudioSampleFormat::Float32 && f != AudioSampleFormat::Float64; }

} // namespace

AudioFileWriter::AudioFileWriter(const std::string& path, const AudioFileWriteFormat& format)
    : path_(path),
      format_(format)
{
    checkFormat(format);
    SF_INFO info {};
    info.samplerate = int(std::lround(format.sampleRate));
    info.channels = format.channels;
    info.format = sndfile::writeFormatCode(format.type, format.sampleFormat);
    // A pair can pass checkFormat() and still be refused here: libsndfile has the last word on the
    // combination of container, encoding, channels and rate.
    if (info.format == 0 || !sf_format_check(&info))
        throw AudioFileError(AudioFileErrorKind::UnsupportedFormat, "sf_format_check", 0,
                             std::string(audioFileTypeName(format.type)) + " cannot hold "
                                 + audioSampleFormatName(format.sampleFormat) + " samples");

    const bool created = sndfile::prepareWritablePath(path);
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file_) {
        // A failed open gives no handle, so the reason is fetched with nullptr. Only a file that
        // prepareWritablePath() created is removed; one that was there before is not unlinked.
        const AudioFileError error = sndfile::lastError(nullptr, "sf_open", path);
        if (created)
            ::unlink(path.c_str());
        throw error;
    }
    // Set before any write, since it governs how libsndfile converts floats to integers. Float
    // files don't need it and can hold values beyond ±1.
    if (isInteger(format.sampleFormat))
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter()
{
    // An exception leaving a destructor would end the program. A caller who must know that the
    // file was completed calls close() first.
    try {
        close();
    } catch (const AudioFileError& e) {
        std::fprintf(stderr, "Tessaline: audio file: %s\n", e.what());
    }
}

void AudioFileWriter::write(const float* interleaved, std::int64_t frames)
{
    if (!file_)
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_writef_float", EBADF,
                             "\"" + path_ + "\" is closed");
    if (frames < 0 || (frames > 0 && !interleaved))
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_writef_float", EINVAL, "no samples given");
    // Writing nothing leaves framesWritten_ at 0, so chunks may still be added afterwards.
    if (frames == 0)
        return;
    const sf_count_t written = sf_writef_float(file_, interleaved, frames);
    // Counted before the check, so that after a partial write framesWritten() includes what was
    // accepted: 600 of 1000 frames adds 600 and then throws.
    if (written > 0)
        framesWritten_ += written;
    if (written != frames) {
        AudioFileError e = sndfile::lastError(file_, "sf_writef_float", path_);
        // The call, status and detail are kept, but the kind becomes SystemError, because
        // lastError() falls back to Malformed, which describes a file being read.
        throw AudioFileError(AudioFileErrorKind::SystemError, e.call(), e.status(),
                             e.detail() + " (" + std::to_string(written) + " of " + std::to_string(frames)
                                 + " frames written)");
    }
}

void AudioFileWriter::addChunk(const std::string& id, const std::string& bytes)
{
    if (!file_)
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_set_chunk", EBADF, "\"" + path_ + "\" is closed");
    // The range is printable ASCII including the space, so an identifier padded with blanks
    // passes.
    if (id.size() != 4 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_set_chunk", EINVAL,
                             "a chunk identifier is four ASCII characters");
    if (format_.type != AudioFileType::WAVE && format_.type != AudioFileType::AIFF)
        throw AudioFileError(AudioFileErrorKind::UnsupportedFormat, "sf_set_chunk", EINVAL,
                             std::string(audioFileTypeName(format_.type)) + " files hold no chunks of ours");
    if (framesWritten_ > 0)
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_set_chunk", EINVAL,
                             "chunks go into a file before its first frame");
    if (bytes.empty())
        return;
    // Copied first, so the pointer handed over refers to the writer's own bytes and not the
    // caller's. Short strings keep their bytes inside the string object, so the element itself
    // must stay put as more chunks arrive.
    chunks_.push_back(bytes);
    SF_CHUNK_INFO chunk {};
    std::memcpy(chunk.id, id.data(), 4);
    chunk.id_size = 4;
    chunk.datalen = static_cast<unsigned>(chunks_.back().size());
    chunk.data = chunks_.back().data();
    const int status = sf_set_chunk(file_, &chunk);
    if (status != SF_ERR_NO_ERROR) {
        // Drops only the copy just added; chunks accepted earlier keep their bytes.
        chunks_.pop_back();
        throw AudioFileError(AudioFileErrorKind::SystemError, "sf_set_chunk", status,
                             "\"" + path_ + "\": " + sf_error_number(status));
    }
}

void AudioFileWriter::close()
{
    if (!file_)
        return;
    SNDFILE* f = file_;
    // Cleared before closing, so that if sf_close() reports an error and this throws, the
    // destructor's call finds nothing left to close and the handle is not released twice.
    file_ = nullptr;
    const int status = sf_close(f);
    if (status != 0)
        throw AudioFileError(AudioFileErrorKind::SystemError, "sf_close", status,
                             "\"" + path_ + "\": " + sf_error_number(status));
}

} // namespace tsl
