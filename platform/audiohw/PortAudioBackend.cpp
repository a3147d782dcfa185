#include "PortAudioBackend.h"

#include "AudioHardwareError.h"
#include "PortAudioDevice.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace tsl {

namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietJack(const char*) {}

struct Entry {
    std::string uid;
    HALDevice::Identity identity;
    PortAudioDevice::Binding binding;
};

constexpr int kJackAttempts = 5;
constexpr auto kJackRetryPause = std::chrono::milliseconds(100);

// A client of the server PortAudio talks to, or null when there is none.
// JACK names a client's notification socket after the client alone, so two
// processes opening clients of one name, even on servers of their own, can
// take each other's socket: the query client is named after the process,
// and a server that turns a client away with a communication error is asked
// again. Only a server that cannot be reached at all has gone.
jack_client_t* openJackClient()
{
    static const std::string name = "tessaline-query-" + std::to_string(getpid());
    for (int attempt = 0; attempt < kJackAttempts; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(kJackRetryPause);
        jack_status_t status {};
        if (jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status))
            return client;
        if (status & JackServerFailed)
            return nullptr;
    }
    return nullptr;
}

// JACK's own rate and period, asked of the server PortAudio talks to.
bool askJack(double& rate, std::uint32_t& frames)
{
    jack_client_t* client = openJackClient();
    if (!client)
        return false;
    rate = double(jack_get_sample_rate(client));
    frames = std::uint32_t(jack_get_buffer_size(client));
    jack_client_close(client);
    return true;
}

// Starts PortAudio. PortAudio leaves its JACK host API out when the server
// turned its client away; a server that answers was only busy and is tried
// again, or a running JACK device would look as if it had vanished.
PaError initializePortAudio()
{
    PaError err = Pa_Initialize();
    for (int attempt = 1; err == paNoError && attempt < kJackAttempts && Pa_HostApiTypeIdToHostApiIndex(paJACK) < 0
         && PortAudioBackend::jackServerAnswers();
         ++attempt) {
        Pa_Terminate();
        std::this_thread::sleep_for(kJackRetryPause);
        err = Pa_Initialize();
    }
    return err;
}

// Whether PortAudio's JACK client could be closed: PortAudio aborts the
// process when it closes a client whose server has gone.
bool jackClientClosable()
{
    return Pa_HostApiTypeIdToHostApiIndex(paJACK) < 0 || PortAudioBackend::jackServerAnswers();
}

// Lock held.
std::vector<Entry> readDevices(bool withJack)
{
    std::vector<Entry> out;
    std::map<std::string, int> seen;
    double jackRate = 0;
    std::uint32_t jackFrames = 0;
    bool jackAsked = false;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info || (info->maxInputChannels <= 0 && info->maxOutputChannels <= 0))
            continue;
        const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
        if (!withJack && api && api->type == paJACK)
            continue;
        const std::string apiName = api && api->name ? api->name : "PortAudio";
        const std::string name = info->name ? info->name : "";
        Entry e;
        e.uid = apiName + ":" + name;
        // Two devices of one name (two of the same interface) stay apart by order.
        const int n = ++seen[e.uid];
        if (n > 1)
            e.uid += "#" + std::to_string(n);
        e.identity.name = name;
        e.identity.manufacturer = apiName;
        e.identity.uid = e.uid;
        e.binding.index = i;
        e.binding.inputChannels = std::uint32_t(std::max(info->maxInputChannels, 0));
        e.binding.outputChannels = std::uint32_t(std::max(info->maxOutputChannels, 0));
        e.binding.defaultRate = info->defaultSampleRate > 0 ? info->defaultSampleRate : 48000.0;
        e.binding.inputLatency = info->defaultLowInputLatency;
        e.binding.outputLatency = info->defaultLowOutputLatency;
        if (api && api->type == paJACK) {
            if (!jackAsked) {
                jackAsked = true;
                if (!askJack(jackRate, jackFrames))
                    jackRate = 0, jackFrames = 0;
            }
            if (jackRate > 0) {
                e.binding.jackRate = jackRate;
                e.binding.jackBufferSize = jackFrames;
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

bool PortAudioBackend::jackServerAnswers()
{
    jack_client_t* client = openJackClient();
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

std::mutex& PortAudioBackend::mutex()
{
    static std::mutex m;
    return m;
}

PortAudioBackend::PortAudioBackend(HALContext& context) : context_(context)
{
    snd_lib_error_set_handler(&quietAlsa);
    jack_set_error_function(&quietJack);
    jack_set_info_function(&quietJack);
    std::lock_guard<std::mutex> pa(mutex());
    // How JACK patchbays show our ports.
    PaJack_SetClientName(kJackClientName);
    const PaError err = initializePortAudio();
    initialized_ = err == paNoError;
    if (!initialized_)
        std::fprintf(stderr, "PortAudio could not start: %s\n", Pa_GetErrorText(err));
}

// The backend goes with the process (the hardware layer is a process-wide
// object). With a JACK host API PortAudio is left as it is: asking the server
// whether it still answers can hang inside libjack once the server has gone,
// and closing a client of a vanished server aborts; the server drops our
// client when the process ends anyway.
PortAudioBackend::~PortAudioBackend()
{
    std::lock_guard<std::mutex> pa(mutex());
    if (initialized_ && Pa_HostApiTypeIdToHostApiIndex(paJACK) < 0)
        Pa_Terminate();
}

bool PortAudioBackend::rescan(std::vector<std::shared_ptr<HALDevice>>& devices, bool first)
{
    for (auto& d : devices)
        d->suspend();
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> pa(mutex());
        // Once PortAudio's JACK server has gone, PortAudio cannot be restarted
        // in this process (it would abort closing its client): the present
        // list is read again without the JACK devices.
        if (!first && initialized_ && !jackGone_ && !jackClientClosable())
            jackGone_ = true;
        if (!first && !jackGone_) {
            if (initialized_)
                Pa_Terminate();
            const PaError err = initializePortAudio();
            initialized_ = err == paNoError;
            if (!initialized_)
                std::fprintf(stderr, "PortAudio could not start again: %s\n", Pa_GetErrorText(err));
        }
        if (initialized_)
            entries = readDevices(!jackGone_);
    }

    bool changed = false;
    std::vector<std::shared_ptr<HALDevice>> next;
    for (auto& e : entries) {
        std::shared_ptr<HALDevice> keep;
        for (auto& d : devices)
            if (d && d->identity().uid == e.uid)
                keep = d;
        if (keep) {
            auto* pad = static_cast<PortAudioDevice*>(keep.get());
            pad->rebind(e.binding);
            pad->resume();
            next.push_back(keep);
            std::erase(devices, keep);
        } else {
            auto d = std::make_shared<PortAudioDevice>(context_.newObjectID(), e.identity, context_, e.binding);
            d->attach(e.binding.inputChannels, e.binding.outputChannels);
            context_.publish(d);
            next.push_back(d);
            changed = true;
        }
    }
    for (auto& gone : devices) {
        gone->shutdown();
        changed = true;
    }
    devices = std::move(next);
    return changed;
}

} // namespace tsl
