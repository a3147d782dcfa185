#pragma once
// What an audio file holds: its container, its sample encoding, rate,
// channels and length. Readers meet every container libsndfile knows;
// writers make AIFF, CAF, WAVE and Sound Designer II.

#include <cstdint>
#include <string>

namespace tsl {

enum class AudioFileType {
    AIFF,
    CAF,
    WAVE,
    SD2, // data fork beside a resource fork "._<name>" in the same folder
    Other,
};

enum class AudioSampleFormat {
    PCM8, // signed, but unsigned in WAVE as that format demands
    PCM16,
    PCM24,
    PCM32,
    Float32,
    Float64,
    Other, // compressed or unusual encodings, decoded to float on reading
};

const char* audioFileTypeName(AudioFileType type);
const char* audioSampleFormatName(AudioSampleFormat format);

// Signed integer PCM of `bits` (8, 16, 24 or 32) bits; Other for any other
// width.
AudioSampleFormat pcmSampleFormat(std::uint32_t bits);

struct AudioFileInfo {
    AudioFileType type = AudioFileType::Other;
    AudioSampleFormat sampleFormat = AudioSampleFormat::Other;
    std::string typeName; // libsndfile's name of the container
    std::string sampleFormatName; // libsndfile's name of the encoding
    double sampleRate = 0.0;
    int channels = 0;
    std::int64_t frames = 0;
};

} // namespace tsl
