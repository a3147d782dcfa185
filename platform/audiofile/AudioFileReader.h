#pragma once
// Reads any file libsndfile opens as interleaved 32-bit float frames at a
// rate of the caller's choice (the client rate). A client rate other than
// the file's goes through libsamplerate's best sinc converter; the
// converted samples are aligned in time with the file's (frame k of the
// client stream lies at time k / clientRate) and the stream holds
// round(frames × clientRate / fileRate) frames.
//
// Integer samples come out scaled to ±1; float samples as stored.
// Not thread-safe: one thread at a time.

#include "AudioFileError.h"
#include "AudioFileFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// libsndfile's and libsamplerate's handles, kept opaque here.
struct sf_private_tag;
struct SRC_STATE_tag;

namespace tsl {

class AudioFileReader {
public:
    // Opens the file; clientSampleRate 0 reads at the file's rate. Throws
    // AudioFileError naming the reason (missing, unreadable, a folder, not
    // audio, damaged, or a rate the converter cannot reach: the ratio must
    // lie within 1/256 … 256).
    explicit AudioFileReader(const std::string& path, double clientSampleRate = 0.0);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // The file name extensions of every format libsndfile reads, lower
    // case, each once, with the common spellings its list leaves out
    // ("aif", "wave").
    static std::vector<std::string> readableExtensions();

    // A file that holds less than its header promises (an AU file cut
    // short) opens with what it holds; this says how much is missing.
    const std::optional<AudioFileError>& damage() const { return damage_; }

    // The file's own format, rate and length.
    const AudioFileInfo& fileInfo() const { return info_; }
    int channels() const { return info_.channels; }
    double clientSampleRate() const { return clientRate_; }
    // Length of the client stream in frames, and where the next read starts.
    std::int64_t clientFrames() const { return clientFrames_; }
    std::int64_t position() const { return position_; }

    // Reads up to `frames` frames into `interleaved` (room for frames ×
    // channels() floats) and answers how many it delivered: fewer only at
    // the end of the stream, 0 there. Throws AudioFileError when the file
    // cannot be read, ends before the length its header gives (Malformed),
    // or the converter fails.
    std::int64_t read(float* interleaved, std::int64_t frames);
    // Back to frame 0. Throws when the file cannot seek.
    void rewind();

    // The bytes of the file's first chunk with this four-character
    // identifier; none when it has no such chunk or its format keeps none
    // (WAVE and AIFF do).
    std::optional<std::string> chunk(const std::string& id) const;

private:
    std::int64_t readConverted(float* out, std::int64_t frames);
    // filePosition: the file frames read before this call.
    std::int64_t readFile(float* out, std::int64_t frames, std::int64_t filePosition);

    ::sf_private_tag* file_ = nullptr; // libsndfile's SNDFILE
    ::SRC_STATE_tag* converter_ = nullptr; // libsamplerate's SRC_STATE
    std::string path_;
    AudioFileInfo info_;
    double clientRate_ = 0.0;
    double ratio_ = 1.0;
    std::int64_t clientFrames_ = 0;
    std::int64_t position_ = 0;
    // Converter input: file frames read but not yet consumed.
    std::vector<float> input_;
    std::int64_t inputOffset_ = 0;
    std::int64_t inputAvailable_ = 0;
    std::int64_t fileFramesRead_ = 0;
    bool inputEnded_ = false;
    std::optional<AudioFileError> damage_;
};

} // namespace tsl
