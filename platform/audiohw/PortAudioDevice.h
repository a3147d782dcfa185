#pragma once
// A device reached through PortAudio (its ALSA, OSS or JACK host API). The
// stream is opened when the first callback starts and closed when the last
// stops; samples are always 32-bit float, interleaved. PortAudio knows no
// data sources, hardware volumes or sample formats of its own, so the
// device offers none of them; its rates are those PortAudio accepts.

#include "HALDevice.h"

#include <portaudio.h>

namespace tsl {

class PortAudioDevice : public HALDevice {
public:
    struct Binding {
        PaDeviceIndex index = paNoDevice;
        std::uint32_t inputChannels = 0;
        std::uint32_t outputChannels = 0;
        double defaultRate = 48000.0;
        double inputLatency = 0.0;
        double outputLatency = 0.0;
        // JACK decides rate and buffer size; 0 elsewhere.
        double jackRate = 0.0;
        std::uint32_t jackBufferSize = 0;
    };

    PortAudioDevice(AudioObjectID id, Identity identity, HALContext& context, const Binding& binding);
    ~PortAudioDevice() override;

    // Points the device at its entry in a new PortAudio scan (suspended).
    void rebind(const Binding& binding);

    std::vector<AudioValueRange> rateRanges() const override;
    AudioValueRange bufferSizeRange() const override;

    // What a callback's status flags say was lost: input (PortAudio dropped
    // or padded input) and output (it played silence or dropped output).
    struct StatusLosses {
        bool input = false;
        bool output = false;
    };
    static StatusLosses statusLosses(PaStreamCallbackFlags flags);

protected:
    void openEngine() override;
    void closeEngine() override;

private:
    static int streamCallback(const void* input, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags, void* user);
    std::vector<AudioValueRange> probeRates(const Binding& b) const;

    Binding binding_; // guarded by the device lock
    std::vector<AudioValueRange> rates_; // probed when bound
    PaStream* stream_ = nullptr;
};

} // namespace tsl
