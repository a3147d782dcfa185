#pragma once
// Plain types of the audio hardware layer: object identifiers, property
// addresses with their four-character codes, buffer lists, time stamps and
// stream descriptions. Everything the engine sees of a device is expressed in
// these; nothing here knows PortAudio, ALSA or JACK.

#include "FourCharCodeLiteral.h"
#include <cstddef>
#include <cstdint>

namespace tsl {

using AudioObjectID = std::uint32_t;
inline constexpr AudioObjectID kAudioObjectUnknown = 0;
inline constexpr AudioObjectID kAudioSystemObjectID = 1;

// Scopes.
inline constexpr std::uint32_t kAudioScopeGlobal = fourCharCode("glob");
inline constexpr std::uint32_t kAudioScopeInput = fourCharCode("inpt");
inline constexpr std::uint32_t kAudioScopeOutput = fourCharCode("outp");
inline constexpr std::uint32_t kAudioScopeAny = fourCharCode("****");

// Elements: 0 is the master (whole device or direction); channels count from 1.
inline constexpr std::uint32_t kAudioElementMaster = 0;
inline constexpr std::uint32_t kAudioElementAny = 0xFFFFFFFFu;

// Selectors. The system object announces its device list; devices announce
// the rest; streams announce their formats.
inline constexpr std::uint32_t kAudioSelectorAny = fourCharCode("****");
inline constexpr std::uint32_t kAudioSelectorDevices = fourCharCode("dev#");
inline constexpr std::uint32_t kAudioSelectorDeviceHasChanged = fourCharCode("diff");
inline constexpr std::uint32_t kAudioSelectorIsAlive = fourCharCode("livn");
inline constexpr std::uint32_t kAudioSelectorIsRunning = fourCharCode("goin");
inline constexpr std::uint32_t kAudioSelectorName = fourCharCode("lnam");
inline constexpr std::uint32_t kAudioSelectorManufacturer = fourCharCode("lmak");
inline constexpr std::uint32_t kAudioSelectorNominalSampleRate = fourCharCode("nsrt");
inline constexpr std::uint32_t kAudioSelectorAvailableNominalSampleRates = fourCharCode("nsr#");
inline constexpr std::uint32_t kAudioSelectorBufferFrameSize = fourCharCode("fsiz");
inline constexpr std::uint32_t kAudioSelectorBufferFrameSizeRange = fourCharCode("fsz#");
inline constexpr std::uint32_t kAudioSelectorVariableBufferFrameSize = fourCharCode("vfsz");
inline constexpr std::uint32_t kAudioSelectorStreams = fourCharCode("stm#");
inline constexpr std::uint32_t kAudioSelectorStreamConfiguration = fourCharCode("slay");
inline constexpr std::uint32_t kAudioSelectorVolumeScalar = fourCharCode("volm");
inline constexpr std::uint32_t kAudioSelectorDataSource = fourCharCode("ssrc");
inline constexpr std::uint32_t kAudioSelectorVirtualFormat = fourCharCode("sfmt");
inline constexpr std::uint32_t kAudioSelectorAvailableVirtualFormats = fourCharCode("sfm#");
inline constexpr std::uint32_t kAudioSelectorPhysicalFormat = fourCharCode("pft ");
inline constexpr std::uint32_t kAudioSelectorAvailablePhysicalFormats = fourCharCode("pft#");

struct AudioObjectPropertyAddress {
    std::uint32_t mSelector = kAudioSelectorAny;
    std::uint32_t mScope = kAudioScopeAny;
    std::uint32_t mElement = kAudioElementAny;

    bool operator==(const AudioObjectPropertyAddress&) const = default;
};

// Whether a listener registered for `pattern` hears a change of `changed`:
// each field is equal or is the wildcard on either side.
constexpr bool propertyAddressMatches(const AudioObjectPropertyAddress& pattern,
                                      const AudioObjectPropertyAddress& changed)
{
    auto sel = [](std::uint32_t a, std::uint32_t b) {
        return a == b || a == kAudioSelectorAny || b == kAudioSelectorAny;
    };
    auto scope = [](std::uint32_t a, std::uint32_t b) { return a == b || a == kAudioScopeAny || b == kAudioScopeAny; };
    auto elem = [](std::uint32_t a, std::uint32_t b) {
        return a == b || a == kAudioElementAny || b == kAudioElementAny;
    };
    return sel(pattern.mSelector, changed.mSelector) && scope(pattern.mScope, changed.mScope)
        && elem(pattern.mElement, changed.mElement);
}

struct AudioValueRange {
    double mMinimum = 0.0;
    double mMaximum = 0.0;

    bool operator==(const AudioValueRange&) const = default;
};

// Where a block sits on the device's time line: mSampleTime counts frames
// from the start of I/O; mHostTime is CLOCK_MONOTONIC in nanoseconds.
struct AudioTimeStamp {
    double mSampleTime = 0.0;
    std::uint64_t mHostTime = 0;
};

// One buffer of interleaved 32-bit float samples.
struct AudioBuffer {
    std::uint32_t mNumberChannels = 0;
    std::uint32_t mDataByteSize = 0;
    float* mData = nullptr;
};

// A counted list of buffers, one per stream, laid out as a 32-bit count
// followed by the buffers. The list is allocated with room for its buffers
// (sizeForBuffers); `mBuffers` is declared with one element only so that
// the struct has the layout, and buffer(i) reaches the others.
struct AudioBufferList {
    std::uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[1];

    static constexpr std::size_t sizeForBuffers(std::uint32_t count)
    {
        return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (count == 0 ? 1 : count);
    }
    AudioBuffer& buffer(std::uint32_t i)
    {
        return reinterpret_cast<AudioBuffer*>(reinterpret_cast<char*>(this) + offsetof(AudioBufferList, mBuffers))[i];
    }
    const AudioBuffer& buffer(std::uint32_t i) const
    {
        return reinterpret_cast<const AudioBuffer*>(reinterpret_cast<const char*>(this)
                                                    + offsetof(AudioBufferList, mBuffers))[i];
    }
};

// Stream formats.
inline constexpr std::uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");
inline constexpr std::uint32_t kAudioFormatAC3 = fourCharCode("ac-3");
inline constexpr std::uint32_t kAudioFormat60958AC3 = fourCharCode("cac3");

inline constexpr std::uint32_t kAudioFormatFlagIsFloat = 1u << 0;
inline constexpr std::uint32_t kAudioFormatFlagIsBigEndian = 1u << 1;
inline constexpr std::uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
inline constexpr std::uint32_t kAudioFormatFlagIsPacked = 1u << 3;
inline constexpr std::uint32_t kAudioFormatFlagIsAlignedHigh = 1u << 4;
inline constexpr std::uint32_t kAudioFormatFlagIsNonInterleaved = 1u << 5;

// The 40-byte description of a stream's data format. A field of 0 means
// "any" when two descriptions are compared (CAStreamBasicDescription).
struct AudioStreamBasicDescription {
    double mSampleRate = 0.0;
    std::uint32_t mFormatID = 0;
    std::uint32_t mFormatFlags = 0;
    std::uint32_t mBytesPerPacket = 0;
    std::uint32_t mFramesPerPacket = 0;
    std::uint32_t mBytesPerFrame = 0;
    std::uint32_t mChannelsPerFrame = 0;
    std::uint32_t mBitsPerChannel = 0;
    std::uint32_t mReserved = 0;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// A format with the range of sample rates at which a stream offers it.
struct AudioStreamRangedDescription {
    AudioStreamBasicDescription mFormat;
    AudioValueRange mSampleRateRange;
};

// What a device's hardware side lost since it appeared: cycles whose input
// overflowed or whose output underflowed (the backend says that samples were
// lost, not how many), and slips of its clock with the frames they skipped.
struct AudioDeviceLosses {
    std::uint64_t inputOverflows = 0;
    std::uint64_t outputUnderflows = 0;
    std::uint64_t slips = 0;
    std::uint64_t slippedFrames = 0;
};

// The I/O callback: called once per hardware cycle on the device's real-time
// thread between StartIOProc and StopIOProc. The output buffers arrive
// zeroed; the callback adds its samples into them. Either list may be absent
// (nullptr) when the device has no channels in that direction. Answers 0.
using AudioDeviceIOProc = int (*)(AudioObjectID inDevice, const AudioTimeStamp* inNow,
                                  const AudioBufferList* inInputData, const AudioTimeStamp* inInputTime,
                                  AudioBufferList* outOutputData, const AudioTimeStamp* inOutputTime,
                                  void* inClientData);
// Identifies one registration of an I/O callback on one device; never 0.
using AudioDeviceIOProcID = std::uint32_t;

// A property listener: called on the layer's notification thread with the
// changed addresses that match the address it was added for. Answers 0.
using AudioObjectPropertyListenerProc = int (*)(AudioObjectID inObjectID, std::uint32_t inNumberAddresses,
                                                const AudioObjectPropertyAddress* inAddresses, void* inClientData);

} // namespace tsl
