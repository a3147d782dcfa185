/*
 * Builds the process-wide registry of audio devices and streams, and keeps its device lists in
 * step with PortAudio and with loopback devices that come and go. Objects enter objects_ through
 * publish() and are found there by identifier; the two device vectors give the order that
 * devices() reports. mutex_ guards these containers and is held just long enough to copy or change
 * them: devices are called on copies after it is released, because a device can call back into
 * this class while holding its own lock. Changes to the lists are stored first and announced
 * second, so a listener that reads devices() finds the new state.
 */
#include "AudioHardware.h"

#include "AudioHardwareError.h"
#include "HALStream.h"
#include "LoopbackDevice.h"
#include "MainThread.h"
#include "PortAudioBackend.h"

#include <algorithm>

namespace tsl {

namespace {

// The start state sits in function-local statics, so configure() works even when called during
// static initialisation elsewhere. instance() touches all three before the layer is constructed,
// so they are destroyed after it.
std::mutex& startMutex()
{
    static std::mutex m;
    return m;
}
AudioHardware::Options& chosenOptions()
{
    static AudioHardware::Options o;
    return o;
}
bool& started()
{
    static bool s = false;
    return s;
}

} // namespace

// The last call before the start wins; with no call the defaults apply, which include PortAudio.
// Testing started() and storing the options under one lock keeps instance() from reading them
// halfway through.
bool AudioHardware::configure(const Options& options)
{
    std::lock_guard<std::mutex> lock(startMutex());
    if (started())
        return false;
    chosenOptions() = options;
    return true;
}

AudioHardware& AudioHardware::instance()
{
    // Destroyed at exit, which stops every device that still runs.
    static AudioHardware layer([] {
        // The lambda returns the options by value, so the lock is released before the constructor
        // runs. From here on configure() answers false, even while the devices are still being set
        // up.
        std::lock_guard<std::mutex> lock(startMutex());
        started() = true;
        return chosenOptions();
    }());
    return layer;
}

AudioHardware::AudioHardware(const Options& options)
{
    // Made before any other object, so the built-in loopback gets the first free identifier:
    // nextID_ starts at kAudioSystemObjectID + 1, which is 2.
    auto builtIn = makeLoopback(kLoopbackDeviceName, kLoopbackDeviceUID, kLoopbackChannels, kLoopbackChannels);
    builtInLoopback_ = builtIn->objectID();
    loopbackDevices_.push_back(builtIn);
    if (options.portAudio) {
        portAudio_ = std::make_unique<PortAudioBackend>(*this);
        std::vector<std::shared_ptr<HALDevice>> found;
        // Scans into a local vector without holding mutex_, since publish() locks that mutex and
        // it is not recursive.
        portAudio_->rescan(found, true);
        std::lock_guard<std::mutex> lock(mutex_);
        portAudioDevices_ = std::move(found);
    }
}

AudioHardware::~AudioHardware()
{
    // Teardown runs in a fixed order: shut devices down, empty the containers, release the
    // devices, then drop the backend. The copy in `all` keeps the devices alive through the
    // clearing, so they are not destroyed while mutex_ is held, and it lets go of them while
    // portAudio_ still exists.
    std::vector<std::shared_ptr<HALDevice>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all = portAudioDevices_;
        all.insert(all.end(), loopbackDevices_.begin(), loopbackDevices_.end());
    }
    for (auto& d : all)
        d->shutdown();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        portAudioDevices_.clear();
        loopbackDevices_.clear();
        objects_.clear();
    }
    all.clear();
    portAudio_.reset();
}

std::shared_ptr<LoopbackDevice> AudioHardware::makeLoopback(const std::string& name, const std::string& uid,
                                                            std::uint32_t inputChannels, std::uint32_t outputChannels)
{
    // Checked before newObjectID(), so a refused request uses up no identifier and publishes
    // nothing.
    if (inputChannels > LoopbackDevice::kMaximumChannels || outputChannels > LoopbackDevice::kMaximumChannels)
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "too many loopback channels");
    HALDevice::Identity identity {name, kLoopbackManufacturer, uid, kLoopbackModelUID};
    auto d = std::make_shared<LoopbackDevice>(newObjectID(), std::move(identity), *this);
    // Attached before it is published, so device() cannot hand out a loopback device whose
    // channels are not set up yet.
    d->attach(inputChannels, outputChannels);
    publish(d);
    return d;
}

void AudioHardware::publish(std::shared_ptr<HALObject> object)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // std::move is only a cast here; the pointer moves inside the assignment, after objectID() has
    // been read. Publishing an identifier again replaces the earlier entry.
    objects_[object->objectID()] = std::move(object);
}

void AudioHardware::retract(AudioObjectID id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.erase(id);
}

bool AudioHardware::exists(AudioObjectID id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The system object is not kept in objects_, so it is answered for separately.
    return id == kAudioSystemObjectID || objects_.count(id) != 0;
}

std::vector<AudioObjectID> AudioHardware::devices() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<AudioObjectID> out;
    for (const auto& d : portAudioDevices_)
        out.push_back(d->objectID());
    for (const auto& d : loopbackDevices_)
        out.push_back(d->objectID());
    return out;
}

// Identifiers that are unknown, that belong to a stream, or whose device has died all end in
// BadObject: the cast gives null for the first two and isAlive() catches the third. The device is
// questioned after mutex_ is released, and the returned pointer keeps it in existence even if it
// is removed meanwhile.
std::shared_ptr<HALDevice> AudioHardware::device(AudioObjectID id) const
{
    std::shared_ptr<HALObject> o;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(id);
        if (it != objects_.end())
            o = it->second;
    }
    auto d = std::dynamic_pointer_cast<HALDevice>(o);
    if (!d || !d->isAlive())
        throw AudioHardwareError(AudioHardwareStatus::BadObject, "no audio device " + std::to_string(id));
    return d;
}

// Works like device() but without a liveness test: a stream is found for as long as its entry
// stays in objects_.
std::shared_ptr<HALStream> AudioHardware::stream(AudioObjectID id) const
{
    std::shared_ptr<HALObject> o;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(id);
        if (it != objects_.end())
            o = it->second;
    }
    auto s = std::dynamic_pointer_cast<HALStream>(o);
    if (!s)
        throw AudioHardwareError(AudioHardwareStatus::BadObject, "no audio stream " + std::to_string(id));
    return s;
}

void AudioHardware::postDeviceListChanged()
{
    notifier_.post(kAudioSystemObjectID, {{kAudioSelectorDevices, kAudioScopeGlobal, kAudioElementMaster}});
}

AudioObjectID AudioHardware::addLoopbackDevice(const std::string& name, const std::string& uid,
                                               std::uint32_t inputChannels, std::uint32_t outputChannels)
{
    // From here device() already finds the new device, while devices() lists it after the push
    // below. The notice follows both.
    auto d = makeLoopback(name, uid, inputChannels, outputChannels);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loopbackDevices_.push_back(d);
    }
    postDeviceListChanged();
    return d->objectID();
}

// Searches the list rather than objects_, so a device taken off the list is refused with BadObject
// even if its entry in objects_ remains.
std::shared_ptr<LoopbackDevice> AudioHardware::loopback(AudioObjectID id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& d : loopbackDevices_)
        if (d->objectID() == id)
            return d;
    throw AudioHardwareError(AudioHardwareStatus::BadObject, "no loopback device " + std::to_string(id));
}

void AudioHardware::removeLoopbackDevice(AudioObjectID id)
{
    if (id == builtInLoopback_)
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "the built-in loopback device stays");
    // loopback() locks mutex_ itself, so it has to finish before the block below locks it again.
    // The pointer held here keeps the device alive for shutdown() once the list has let go of it.
    auto d = loopback(id);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase(loopbackDevices_, d);
    }
    d->shutdown();
    postDeviceListChanged();
}

void AudioHardware::setLoopbackChannels(AudioObjectID id, std::uint32_t inputChannels, std::uint32_t outputChannels)
{
    loopback(id)->setChannelCounts(inputChannels, outputChannels);
}

void AudioHardware::slipLoopback(AudioObjectID id, std::uint32_t cycles) { loopback(id)->slip(cycles); }

bool AudioHardware::setLoopbackImpulseResponse(AudioObjectID id, const std::vector<float>& taps)
{
    return loopback(id)->setImpulseResponse(taps);
}

bool AudioHardware::portAudioStreamOpen() const
{
    std::vector<std::shared_ptr<HALDevice>> list;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        list = portAudioDevices_;
    }
    // With no PortAudio devices this answers false, so a rescan can go ahead at once. A device
    // that throws counts as closed; otherwise a vanished one could hold the rescan back.
    return std::any_of(list.begin(), list.end(), [](const std::shared_ptr<HALDevice>& d) {
        try {
            return d->isRunning();
        } catch (const AudioHardwareError&) {
            return false; // gone: the rescan drops it
        }
    });
}

bool AudioHardware::requestPortAudioRescan()
{
    // Without the backend there is nothing to wait for, which counts as done.
    if (!portAudio_)
        return true;
    if (portAudioStreamOpen()) {
        rescanPending_.store(true);
        return false;
    }
    // Cleared before the rescan, so a request that arrives while it runs leaves its mark instead
    // of being wiped out at the end.
    rescanPending_.store(false);
    rescanPortAudio();
    return true;
}

void AudioHardware::deviceEngineClosed(AudioObjectID)
{
    // Under that device's lock: only hand the retry over.
    if (rescanPending_.load())
        toMainThread([this] {
            // Several closing devices can queue several of these calls; the flag is tested again
            // so that those after a completed rescan do nothing. With two streams open, the first
            // close leads to a call that finds the other still open and leaves the flag set, and
            // the second close brings the rescan.
            if (rescanPending_.load())
                requestPortAudioRescan();
        });
}

void AudioHardware::rescanPortAudio()
{
    if (!portAudio_)
        return;
    // Two overlapping rescans would start from the same list and the later store would discard the
    // other's result. This mutex is taken before mutex_, never after it.
    std::lock_guard<std::mutex> rescan(rescanMutex_);
    std::vector<std::shared_ptr<HALDevice>> list;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        list = portAudioDevices_;
    }
    // Works on a copy, so devices() and device() keep answering from the old list until the new
    // one is stored.
    const bool changed = portAudio_->rescan(list);
    // Counts rescans that found no change too, but not the first scan in the constructor.
    rescans_.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        portAudioDevices_ = std::move(list);
    }
    if (changed)
        postDeviceListChanged();
}

} // namespace tsl
