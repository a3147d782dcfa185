/*
 * Maps the container and sample-encoding values to fixed names for messages, and a PCM bit width
 * to its encoding.
 */
#include "AudioFileFormat.h"

namespace tsl {

const char* audioFileTypeName(AudioFileType type)
{
    switch (type) {
    case AudioFileType::AIFF: return "AIFF";
    case AudioFileType::CAF: return "CAF";
    case AudioFileType::WAVE: return "WAVE";
    case AudioFileType::SD2: return "Sound Designer II";
    // Other leaves the switch for the return below, which also answers a value outside the
    // enumerators.
    case AudioFileType::Other: break;
    }
    return "other";
}

const char* audioSampleFormatName(AudioSampleFormat format)
{
    switch (format) {
    case AudioSampleFormat::PCM8: return "8-bit PCM";
    case AudioSampleFormat::PCM16: return "16-bit PCM";
    case AudioSampleFormat::PCM24: return "24-bit PCM";
    case AudioSampleFormat::PCM32: return "32-bit PCM";
    case AudioSampleFormat::Float32: return "32-bit float";
    case AudioSampleFormat::Float64: return "64-bit float";
    case AudioSampleFormat::Other: break;
    }
    return "other";
}

AudioSampleFormat pcmSampleFormat(std::uint32_t bits)
{
    switch (bits) {
    case 8: return AudioSampleFormat::PCM8;
    case 16: return AudioSampleFormat::PCM16;
    case 24: return AudioSampleFormat::PCM24;
    case 32: return AudioSampleFormat::PCM32;
    // A width such as 12 or 64 ends up as Other, which the writer's format check refuses.
    default: return AudioSampleFormat::Other;
    }
}

} // namespace tsl
