#pragma once
// Writes an AIFF, CAF, WAVE or Sound Designer II file from interleaved
// 32-bit float frames. The encoding is the caller's: 32-bit float in AIFF
// (as AIFF-C), CAF and WAVE, or integer PCM in all four; SD2 holds no float
// samples, so asking for float there is refused. Integer files clip samples
// beyond ±1 rather than letting them wrap around. AIFF, CAF and SD2 are
// big-endian, WAVE little-endian.
//
// Sound Designer II keeps its format in a resource fork, which libsndfile
// writes beside the data as "._<name>" in the same folder; both files are
// needed to read it back.
//
// Not thread-safe: one thread at a time.

#include "AudioFileError.h"
#include "AudioFileFormat.h"

#include <cstdint>
#include <deque>
#include <string>

// libsndfile's handle, kept opaque here.
struct sf_private_tag;

namespace tsl {

struct AudioFileWriteFormat {
    AudioFileType type = AudioFileType::WAVE;
    AudioSampleFormat sampleFormat = AudioSampleFormat::Float32;
    double sampleRate = 0.0; // whole Hz
    int channels = 0;
};

class AudioFileWriter {
public:
    // Creates the file, replacing one that is already there. Throws
    // AudioFileError naming the reason; a refused format, a path that is a
    // folder or a folder that may not be written leaves an existing file as
    // it was.
    AudioFileWriter(const std::string& path, const AudioFileWriteFormat& format);
    // Closes the file; a failure to close is written to the console.
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // `frames` frames of format().channels interleaved floats. Throws
    // (SystemError, with the call "sf_writef_float") when not all of them
    // reached the file; writing to a closed file throws InvalidArgument.
    void write(const float* interleaved, std::int64_t frames);
    // A chunk of the caller's own beside the samples: `id` four ASCII
    // characters, not one of the format's own. WAVE and AIFF files only,
    // and only before the first frame is written; throws otherwise (an
    // empty `bytes` adds nothing). libsndfile counts the pad byte of an
    // odd-length chunk in its length: such a chunk reads back with a NUL
    // at its end.
    void addChunk(const std::string& id, const std::string& bytes);
    // Completes the header and closes the file; again does nothing. Throws
    // when libsndfile cannot finish the file.
    void close();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    const AudioFileWriteFormat& format() const { return format_; }
    std::int64_t framesWritten() const { return framesWritten_; }

private:
    ::sf_private_tag* file_ = nullptr; // libsndfile's SNDFILE
    std::string path_;
    AudioFileWriteFormat format_;
    std::int64_t framesWritten_ = 0;
    // libsndfile may read the chunks' bytes until the file is closed; a
    // deque never moves them.
    std::deque<std::string> chunks_;
};

} // namespace tsl
