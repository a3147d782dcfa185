/*
 * Builds packed PCM descriptions, compares descriptions with zero as a wildcard, and turns them
 * into short text. HALDevice uses the builders for the formats it offers and the comparison to
 * match a requested format against them.
 */
#include "CAStreamBasicDescription.h"

#include <cstdio>

namespace tsl {

CAStreamBasicDescription CAStreamBasicDescription::floatFormat(double sampleRate, std::uint32_t channels)
{
    CAStreamBasicDescription d;
    d.mSampleRate = sampleRate;
    d.mFormatID = kAudioFormatLinearPCM;
    d.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    d.mBitsPerChannel = 32;
    d.mChannelsPerFrame = channels;
    // Interleaved, so a frame holds one 4-byte sample for each channel: 2 channels give 8 bytes.
    // In PCM a packet is one frame, hence the equal packet size below.
    d.mBytesPerFrame = 4 * channels;
    d.mFramesPerPacket = 1;
    d.mBytesPerPacket = d.mBytesPerFrame;
    return d;
}

CAStreamBasicDescription CAStreamBasicDescription::integerFormat(double sampleRate, std::uint32_t channels,
                                                                 std::uint32_t bits)
{
    CAStreamBasicDescription d;
    d.mSampleRate = sampleRate;
    d.mFormatID = kAudioFormatLinearPCM;
    d.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    d.mBitsPerChannel = bits;
    d.mChannelsPerFrame = channels;
    // Rounds the bits up to whole bytes before multiplying by the channels: 24 bits in 2 channels
    // give (24 + 7) / 8 = 3 bytes a sample and 6 a frame.
    d.mBytesPerFrame = (bits + 7) / 8 * channels;
    d.mFramesPerPacket = 1;
    d.mBytesPerPacket = d.mBytesPerFrame;
    return d;
}

bool CAStreamBasicDescription::IsEqual(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b)
{
    // The wildcard makes this relation non-transitive: 44100 matches 0 and 0 matches 48000, but
    // 44100 does not match 48000. Don't use it for sorting or as a container key.
    auto same = [](auto x, auto y) { return x == 0 || y == 0 || x == y; };
    return same(a.mSampleRate, b.mSampleRate) && same(a.mFormatID, b.mFormatID) && a.mFormatFlags == b.mFormatFlags
        && same(a.mBytesPerPacket, b.mBytesPerPacket) && same(a.mFramesPerPacket, b.mFramesPerPacket)
        && same(a.mBytesPerFrame, b.mBytesPerFrame) && same(a.mChannelsPerFrame, b.mChannelsPerFrame)
        && same(a.mBitsPerChannel, b.mBitsPerChannel);
}

std::string CAStreamBasicDescription::GetSimpleName(const AudioStreamBasicDescription& d, bool abbreviate,
                                                    bool includeSampleRate)
{
    char buf[160];
    std::string out;
    if (includeSampleRate) {
        std::snprintf(buf, sizeof buf, abbreviate ? "%.0fHz " : "%.0f Hz, ", d.mSampleRate);
        out += buf;
    }
    if (d.mFormatID != kAudioFormatLinearPCM) {
        char code[5];
        for (int i = 0; i < 4; ++i) {
            // Takes the four characters from the highest byte down, with shifts of 24, 16, 8 and
            // 0. Bytes outside printable ASCII become '?', so the text stays readable for any
            // format number.
            const char c = char((d.mFormatID >> (24 - 8 * i)) & 0xFF);
            code[i] = (c >= 32 && c < 127) ? c : '?';
        }
        code[4] = 0;
        std::snprintf(buf, sizeof buf, abbreviate ? "'%s' %uch" : "'%s', %u ch", code, d.mChannelsPerFrame);
        return out + buf;
    }
    const bool isFloat = d.mFormatFlags & kAudioFormatFlagIsFloat;
    if (abbreviate) {
        // The short form writes "i" for signed and unsigned integers alike; only the long form
        // below tells them apart.
        std::snprintf(buf, sizeof buf, "%uch %u%s", d.mChannelsPerFrame, d.mBitsPerChannel, isFloat ? "f" : "i");
        out += buf;
        if (d.mFormatFlags & kAudioFormatFlagIsBigEndian)
            out += " BE";
        if (d.mFormatFlags & kAudioFormatFlagIsNonInterleaved)
            out += " NI";
        return out;
    }
    const char* kind = isFloat                               ? "float"
        : (d.mFormatFlags & kAudioFormatFlagIsSignedInteger) ? "signed integer"
                                                             : "unsigned integer";
    std::snprintf(buf, sizeof buf, "%u ch, %u-bit %s", d.mChannelsPerFrame, d.mBitsPerChannel, kind);
    out += buf;
    if (d.mFormatFlags & kAudioFormatFlagIsBigEndian)
        out += ", big-endian";
    if (d.mFormatFlags & kAudioFormatFlagIsNonInterleaved)
        out += ", non-interleaved";
    return out;
}

} // namespace tsl
