/*
 * Binds one hardware audio device to the channel objects that the rest of the program works with,
 * and runs its I/O. The hardware calls the engine's I/O procedure, and the engine delivers samples
 * through the input and output lists kept here, so list changes are made under the engine's
 * delivery hold and removed channels are retired instead of freed. A new object reads everything
 * from the hardware, while a decoded one stays unbound until restoreDeviceID() pushes its stored
 * settings to a device. Settings are cached: a failed hardware call is caught and the last known
 * value stays. Hardware notices and delayed starts come back to the main thread guarded by a
 * lifetime token.
 */
#include "ZEVODeviceChannelSetup.h"

#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "CAHALAudioStream.h"
#include "MainThread.h"
#include "UserDefaults.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceFactoryCalibration.h"
#include "ZEVODeviceIOEngine.h"
#include "ZVOMainWindowController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kFullScale = "FS";

const std::vector<std::string>& defaultSupportedUnits()
{
    static const std::vector<std::string> units {"FS", "V", "A", "Pa", "g", "m/s^2"};
    return units;
}

// The pointers are borrowed and keep the list's order. The vector is a copy, so a caller's walk
// over it is not disturbed when the list itself changes.
std::vector<ZEVODeviceChannel*> pointers(const std::vector<std::unique_ptr<ZEVODeviceChannel>>& list)
{
    std::vector<ZEVODeviceChannel*> out;
    out.reserve(list.size());
    for (const auto& channel : list)
        out.push_back(channel.get());
    return out;
}

} // namespace

// Builds the object from live hardware: defaults first, then identity, streams and channels, then
// calibration and the saved configuration, which need the channels and the UID read before them.
ZEVODeviceChannelSetup::ZEVODeviceChannelSetup(tsl::AudioObjectID deviceID)
{
    setUserDefaults();
    setContainer(nullptr, "devices");
    engine_ = std::make_unique<ZEVODeviceIOEngine>(inputs_, outputs_);
    setDefaultState();
    declareScriptProperties();

    // setDefaultState() has zeroed deviceID_, so binding has to follow it; in the other order the
    // object would end up without a device.
    bindLossCounters(deviceID);
    const tsl::CAHALAudioDevice device(deviceID_);
    try {
        deviceName_ = device.CopyName();
        deviceInputName_ = deviceName_;
        deviceManufacturer_ = device.CopyManufacturer();
    } catch (const tsl::AudioHardwareError&) {
    }
    // From here on devicePropertyListener() forwards rate and device changes to the application;
    // the decoding constructor leaves this off.
    updateNotificationRequired_.store(true);
    readStreams();
    updateChannelSetup();
    // This call and the next are made for their side effect: they fill the cached rate and buffer
    // size from the hardware.
    nominalSampleRate();
    deviceIOBufferSize();

    if (ZEVODeviceFactoryCalibration* calibration = ZEVODeviceFactoryCalibration::shared())
        calibration->recognizeDevice(*this, false);

    // Saved configurations are keyed by device UID. A known device gets its entry back; otherwise
    // the present state is saved as the first entry, and only on that path is a microphone's
    // serial number asked for.
    const tsl::Dictionary saved = tsl::UserDefaults::standard().dictionaryForKey(ZEVOAudioDevicesKey);
    if (!deviceUID_.empty() && saved.count(deviceUID_)) {
        restoreDefaultConfiguration();
    } else {
        saveDefaultConfiguration();
        if (deviceInputName_ == "UMIK-1" || deviceInputName_ == "UMM-6")
            onMainThreadLater(&ZEVODeviceChannelSetup::promptForSerialNumber);
    }

    streamFormatSelection_ = -1;
    try {
        currentInputStream_ = device.GetStreamByIndex(true, 0);
        currentOutputStream_ = device.GetStreamByIndex(false, 0);
    } catch (const tsl::AudioHardwareError&) {
    }
    UpdatePhysicalFormatList(tsl::kAudioScopeInput);
    // Installed last, so that a notice finds the channels, streams and formats already in place.
    InstallListeners();
}

// Leaves the object unbound: deviceID_ is 0 and no channels are made here. restoreDeviceID()
// attaches it to hardware once its stored values are in place.
ZEVODeviceChannelSetup::ZEVODeviceChannelSetup(tsl::DecodeTag tag) : OVRAElement(tag)
{
    setUserDefaults();
    engine_ = std::make_unique<ZEVODeviceIOEngine>(inputs_, outputs_);
    setDefaultState();
    declareScriptProperties();
    updateNotificationRequired_.store(false);
}

// The order matters. The delayed start is joined first so that its thread no longer uses members,
// and the I/O procedure is stopped and destroyed before the engine, because the engine is the
// client data the hardware passes to it.
ZEVODeviceChannelSetup::~ZEVODeviceChannelSetup()
{
    cancelDelayedStart();
    StopIO();
    RemoveListeners();
    destroyIOProc();
    // The worker reads the channel lists: it ends before they go.
    engine_.reset();
    // Blocks already queued for the main thread hold only a weak reference to this token; they
    // find it gone and do not touch the object.
    alive_.reset();
}

// unitsIndex_ picks an entry of each two-element pair, so the index and deviceUnitLabel_ are set
// together; otherwise sensitivityForInput() would answer for a unit other than the one shown.
void ZEVODeviceChannelSetup::setDefaultState()
{
    running_ = false;
    deviceID_ = 0;
    transducerType_ = "Voltage";
    supportsFactoryCalibration_ = false;
    supportedUnits_ = defaultSupportedUnits();
    inputSensitivity_ = {1.0, 2.5};
    outputSensitivity_ = {1.0, 2.5};
    inputCalLevel_ = {1.0, 1.0};
    outputCalLevel_ = {1.0, 1.0};
    unitsIndex_ = kUnitsVolts;
    deviceUnitLabel_ = "V";
}

// The weak token is captured beside this and tested inside the queued block, since the object may
// be destroyed between the post and the call. The test holds for the whole call only while
// destruction also happens on the main thread.
void ZEVODeviceChannelSetup::onMainThreadLater(void (ZEVODeviceChannelSetup::*fn)())
{
    std::weak_ptr<bool> alive = alive_;
    tsl::toMainThread([this, alive, fn] {
        if (alive.lock())
            (this->*fn)();
    });
}

void ZEVODeviceChannelSetup::promptForSerialNumber()
{
    if (ZEVODeviceFactoryCalibration* calibration = ZEVODeviceFactoryCalibration::shared())
        calibration->promptForSerialNumber(*this);
}

// The record belongs to one kind of transducer, recognised by the input name. Any other input
// yields an empty string, which the owner interface defines as having no record.
std::string ZEVODeviceChannelSetup::getTMS333D01WaveChunkData() const
{
    if (deviceInputName_ != ZEVOFactoryCalibrationData::kAccelerometer)
        return {};
    return ZEVOFactoryCalibrationData::accelerometerWaveChunk(embeddedRecord_);
}

// Binding --------------------------------------------------------------------

void ZEVODeviceChannelSetup::readStreams()
{
    if (!isBound())
        return;
    // Each list is assigned only after its read has succeeded. If the second read throws, the
    // input streams are new and the output streams keep their earlier value.
    const tsl::CAHALAudioDevice device(deviceID_);
    try {
        inputStreams_ = device.GetStreams(true);
        outputStreams_ = device.GetStreams(false);
    } catch (const tsl::AudioHardwareError&) {
    }
}

void ZEVODeviceChannelSetup::registerIOProc()
{
    if (!isBound())
        return;
    try {
        // The raw engine pointer becomes the callback's client data, so the registration must be
        // destroyed before engine_ is. On failure ioProcID_ keeps its value of 0, and
        // updateChannelSetup() tries again.
        ioProcID_ = tsl::CAHALAudioDevice(deviceID_).CreateIOProcID(&ZEVODeviceIOEngine::deviceIOProc, engine_.get());
    } catch (const tsl::AudioHardwareError&) {
    }
}

void ZEVODeviceChannelSetup::destroyIOProc()
{
    if (!isBound() || ioProcID_ == 0)
        return;
    try {
        tsl::CAHALAudioDevice(deviceID_).DestroyIOProcID(ioProcID_);
    } catch (const tsl::AudioHardwareError&) {
    }
    // Cleared even when the hardware call failed: 0 means no registration, which lets a new one be
    // made, for example under another identifier.
    ioProcID_ = 0;
}

// Answers the number of channels in each input buffer, in hardware order: a device with a stereo
// and a mono stream gives 2, 1. An unbound device or a failed read gives an empty layout, never a
// partial one.
std::vector<std::uint32_t> ZEVODeviceChannelSetup::inputStreamLayout() const
{
    std::vector<std::uint32_t> channels;
    if (!isBound())
        return channels;
    try {
        const tsl::CAHALAudioDevice device(deviceID_);
        const tsl::AudioObjectPropertyAddress address {tsl::kAudioSelectorStreamConfiguration, tsl::kAudioScopeInput,
                                                       tsl::kAudioElementMaster};
        std::uint32_t size = device.GetPropertyDataSize(address);
        // The property has a variable length, and its buffer entries contain pointers, so 64-bit
        // words provide the alignment. The extra word covers the remainder of the division: 20
        // bytes need 20 / 8 + 1 = 3 words. It also leaves a zeroed header to read when the size is
        // 0.
        std::vector<std::uint64_t> storage(size / sizeof(std::uint64_t) + 1);
        device.GetPropertyData(address, 0, nullptr, size, storage.data());
        const auto* list = reinterpret_cast<const tsl::AudioBufferList*>(storage.data());
        for (std::uint32_t i = 0; i < list->mNumberBuffers; ++i)
            channels.push_back(list->buffer(i).mNumberChannels);
    } catch (const tsl::AudioHardwareError&) {
        channels.clear();
    }
    return channels;
}

// The flag records that a first build took place. A device with outputs only has 0 inputs before
// and after updateChannelSetup(), so a comparison of counts alone would never build its buffers.
void ZEVODeviceChannelSetup::initializeBuffers()
{
    engine_->initializeBuffers(inputStreamLayout());
    buffersBuilt_ = true;
}

// Number 0 makes each a master channel. Assigning frees the previous masters at once, unlike the
// listed channels, which are retired; a pointer to a master must not be kept across this call.
void ZEVODeviceChannelSetup::makeMasterChannels()
{
    std::string hardwareName;
    try {
        hardwareName = tsl::CAHALAudioDevice(deviceID_).CopyName();
    } catch (const tsl::AudioHardwareError&) {
        hardwareName = deviceName_;
    }
    masterInput_ = std::make_unique<ZEVODeviceChannel>(this, deviceID_, 0, true);
    masterOutput_ = std::make_unique<ZEVODeviceChannel>(this, deviceID_, 0, false);
    for (ZEVODeviceChannel* master : {masterInput_.get(), masterOutput_.get()}) {
        master->setChannel(hardwareName);
        master->setLabel(hardwareName);
    }
}

void ZEVODeviceChannelSetup::updateChannelSetup()
{
    // Counts combined channels too. With 2 hardware inputs and 1 combined channel this is 3; the
    // rebuilt list has 2, so the buffers are built anew.
    const std::size_t previousInputs = inputs_.size();
    const tsl::CAHALAudioDevice device(deviceID_);
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    try {
        deviceUID_ = device.CopyDeviceUID();
        if (device.HasModelUID())
            deviceModelUID_ = device.CopyModelUID();
    } catch (const tsl::AudioHardwareError&) {
    }
    // Only a missing registration is made, so repeated setups do not register the procedure twice.
    if (ioProcID_ == 0)
        registerIOProc();
    try {
        inputs = device.GetTotalNumberChannels(true);
        outputs = device.GetTotalNumberChannels(false);
    } catch (const tsl::AudioHardwareError&) {
    }
    {
        // The hold spans the whole block, so that delivery resumes on complete lists. All old
        // channels are replaced, combined ones included; objects attached to them are not carried
        // over.
        const ZEVODeviceIOEngine::DeliveryHold hold = engine_->holdDelivery();
        for (auto& channel : inputs_)
            retire(std::move(channel));
        for (auto& channel : outputs_)
            retire(std::move(channel));
        inputs_.clear();
        outputs_.clear();
        // Channel numbers start at 1 because 0 is the master, so channel n sits at list position n
        // - 1.
        for (std::uint32_t n = 1; n <= inputs; ++n)
            inputs_.push_back(std::make_unique<ZEVODeviceChannel>(this, deviceID_, n, true));
        for (std::uint32_t n = 1; n <= outputs; ++n)
            outputs_.push_back(std::make_unique<ZEVODeviceChannel>(this, deviceID_, n, false));
        // Marks where the hardware inputs end in inputs_. Combined channels follow from that
        // position on, and later insertions and removals rely on this boundary.
        numDeviceInputChannels_ = inputs;
    }
    makeMasterChannels();
    if (inputs_.size() != previousInputs || !buffersBuilt_)
        initializeBuffers();
}

// Attaches a decoded object to a device. The decoded channels are kept instead of rebuilt, so
// their labels, units and attachments survive, and the stored settings are written to the hardware
// where the device offers them.
void ZEVODeviceChannelSetup::restoreDeviceID(tsl::AudioObjectID deviceID)
{
    bindLossCounters(deviceID);
    const tsl::CAHALAudioDevice device(deviceID_);
    try {
        numDeviceInputChannels_ = device.GetTotalNumberChannels(true);
    } catch (const tsl::AudioHardwareError&) {
    }
    readStreams();
    initializeBuffers();
    if (ZEVODeviceFactoryCalibration* calibration = ZEVODeviceFactoryCalibration::shared())
        calibration->recognizeDevice(*this, true);
    try {
        deviceManufacturer_ = device.CopyManufacturer();
    } catch (const tsl::AudioHardwareError&) {
    }
    registerIOProc();

    // Only what the device offers is restored; anything else leaves the
    // device as it is, as a script's request would.
    if (tsl::UserDefaults::standard().boolForKey(ZEVORestoreProjectDeviceRateInfoKey)) {
        // Until the hardware is read, nominalSampleRate_ still holds the stored rate. Reading the
        // rate first would overwrite the value to be restored, so the offer is tested before
        // either branch touches the hardware. The buffer size below follows the same order.
        if (offersRate(nominalSampleRate_))
            setNominalSampleRate(nominalSampleRate_);
        else
            nominalSampleRate();
        if (const std::uint32_t frames = deviceIOBufferSize_.load(std::memory_order_relaxed); offersBufferSize(frames))
            setDeviceIOBufferSize(frames);
        else
            deviceIOBufferSize();
    }
    // Writes the stored positions back to the hardware. A negative position, meaning no selection,
    // is only stored again.
    setDeviceInputSourceSelection(inputSourceSelection_);
    setDeviceOutputSourceSelection(outputSourceSelection_);

    try {
        currentInputStream_ = device.GetStreamByIndex(true, 0);
        currentOutputStream_ = device.GetStreamByIndex(false, 0);
    } catch (const tsl::AudioHardwareError&) {
    }
    UpdatePhysicalFormatList(tsl::kAudioScopeInput);

    // Has to precede the volume loops: a channel reaches its hardware control through its parent
    // and takes the device identifier from it.
    bindChannels();
    for (ZEVODeviceChannel* channel : outputChannels())
        channel->restoreChannelVolume();
    for (ZEVODeviceChannel* channel : inputChannels())
        channel->restoreChannelVolume();

    // Here running_ only records that the device was running when it was stored. It is cleared
    // first because StartIO() returns at once while it is set, and the delayed start would then do
    // nothing.
    if (running_) {
        running_ = false;
        scheduleDelayedStart();
    } else {
        StopIO();
    }
    InstallListeners();
}

// setParent() also copies the device identifier, so after a change of device the channels address
// the new device's controls. Masters get a parent but no scripting container, and may be absent.
void ZEVODeviceChannelSetup::bindChannels()
{
    for (const auto& channel : outputs_) {
        channel->setParent(this);
        channel->setContainer(this, "outputChannels");
    }
    for (const auto& channel : inputs_) {
        channel->setParent(this);
        channel->setContainer(this, "inputChannels");
    }
    for (ZEVODeviceChannel* master : {masterInput_.get(), masterOutput_.get()}) {
        if (master)
            master->setParent(this);
    }
}

// Moves the object to another hardware identifier and keeps its channel objects. An unchanged
// identifier costs nothing and leaves I/O running; after a real change I/O stays stopped until it
// is started again.
void ZEVODeviceChannelSetup::setDeviceID(tsl::AudioObjectID deviceID)
{
    if (deviceID == deviceID_)
        return;
    // The registration and the listener belong to the old identifier.
    cancelDelayedStart();
    StopIO();
    RemoveListeners();
    destroyIOProc();
    // Everything above still needs the old deviceID_ to undo its registrations; everything below
    // works with the new one.
    bindLossCounters(deviceID);
    readStreams();
    registerIOProc();
    bindChannels();
    InstallListeners();
}

// Moves all listed channels to the retired list. The masters stay alive and only lose their
// scripting container.
void ZEVODeviceChannelSetup::releaseChannels()
{
    // The callback walks the output list: it must not run while it empties.
    StopIO();
    {
        const ZEVODeviceIOEngine::DeliveryHold hold = engine_->holdDelivery();
        for (auto& channel : inputs_)
            retire(std::move(channel));
        for (auto& channel : outputs_)
            retire(std::move(channel));
        inputs_.clear();
        outputs_.clear();
    }
    for (ZEVODeviceChannel* master : {masterInput_.get(), masterOutput_.get()}) {
        if (master)
            master->setContainer(nullptr);
    }
}

// Keeps a removed channel alive, since others may still hold a pointer to it. Moving it here
// leaves a null entry in the source list, so the caller erases that entry before the delivery hold
// ends.
void ZEVODeviceChannelSetup::retire(std::unique_ptr<ZEVODeviceChannel> channel)
{
    if (channel)
        retired_.push_back(std::move(channel));
}

// Channels -------------------------------------------------------------------

std::vector<ZEVODeviceChannel*> ZEVODeviceChannelSetup::inputChannels() const { return pointers(inputs_); }

std::vector<ZEVODeviceChannel*> ZEVODeviceChannelSetup::outputChannels() const { return pointers(outputs_); }

// Inputs come first, combined ones included, then outputs. The two masters are not part of the
// result; detachEverywhere() adds them itself.
std::vector<ZEVODeviceChannel*> ZEVODeviceChannelSetup::allChannels() const
{
    std::vector<ZEVODeviceChannel*> all = pointers(inputs_);
    for (const auto& channel : outputs_)
        all.push_back(channel.get());
    return all;
}

ZEVODeviceChannel* ZEVODeviceChannelSetup::getChannelAtIndex(std::uint32_t index, bool input) const
{
    const ChannelList& list = input ? inputs_ : outputs_;
    return index < list.size() ? list[index].get() : nullptr;
}

// A combined channel is computed from hardware inputs, so a device without any gets nullptr. The
// number continues the input list: with 2 hardware inputs the first combined channel is number 3.
// The list owns the channel; the caller receives a borrowed pointer.
ZEVOCustomDeviceChannel* ZEVODeviceChannelSetup::addCustomDeviceChannel()
{
    if (numDeviceInputChannels_ == 0)
        return nullptr;
    auto channel = std::make_unique<ZEVOCustomDeviceChannel>(this, deviceID_, numInputChannels() + 1);
    channel->setDataBufferLength(ZEVODeviceIOEngine::kCapacityFrames);
    if (numDeviceInputChannels_ >= 2)
        channel->setFirstChanIndex(1);
    ZEVOCustomDeviceChannel* added = channel.get();
    // Taken only after the channel is fully set up, which keeps the pause short and lets the
    // engine see a finished channel. It is released on return.
    const ZEVODeviceIOEngine::DeliveryHold hold = engine_->holdDelivery();
    inputs_.push_back(std::move(channel));
    return added;
}

void ZEVODeviceChannelSetup::removeCustomDeviceChannel(ZEVODeviceChannel* channel)
{
    // Hardware channels and nullptr both fail this cast and are left alone; the hardware section
    // changes only with the hardware.
    if (!dynamic_cast<ZEVOCustomDeviceChannel*>(channel))
        return;
    const ZEVODeviceIOEngine::DeliveryHold hold = engine_->holdDelivery();
    const auto it = std::find_if(inputs_.begin(), inputs_.end(), [&](const auto& c) { return c.get() == channel; });
    if (it == inputs_.end())
        return;
    retire(std::move(*it));
    inputs_.erase(it);
}

// Removes an object from every channel that could still call it, retired ones and masters
// included, so that it can be freed afterwards. Either argument may be null. The final wait spins,
// so it must not be entered from a destination's or source's own call.
void ZEVODeviceChannelSetup::detachEverywhere(ZEVODataSource* source, ZEVODataDestination* destination)
{
    std::vector<ZEVODeviceChannel*> channels = allChannels();
    for (const auto& channel : retired_)
        channels.push_back(channel.get());
    for (ZEVODeviceChannel* master : {masterInput_.get(), masterOutput_.get()})
        if (master)
            channels.push_back(master);
    for (ZEVODeviceChannel* channel : channels) {
        if (source)
            channel->removeDataSource(source);
        if (destination)
            channel->removeDataDestination(destination);
    }
    // A walk that began before the removals may still be calling them.
    for (ZEVODeviceChannel* channel : channels)
        channel->waitForReaders();
}

void ZEVODeviceChannelSetup::removeAllCustomChannels()
{
    const ZEVODeviceIOEngine::DeliveryHold hold = engine_->holdDelivery();
    // Working from the back is enough because combined channels always follow the hardware inputs;
    // the first hardware channel met ends the loop.
    while (!inputs_.empty() && dynamic_cast<ZEVOCustomDeviceChannel*>(inputs_.back().get())) {
        retire(std::move(inputs_.back()));
        inputs_.pop_back();
    }
}

// The keys match the container names given in bindChannels(). An unknown key gives an empty list,
// and the masters are not exposed as elements.
std::vector<tsl::ScriptableObject*> ZEVODeviceChannelSetup::scriptingElements(const std::string& key) const
{
    std::vector<tsl::ScriptableObject*> out;
    const ChannelList* list = key == "inputChannels" ? &inputs_ : key == "outputChannels" ? &outputs_ : nullptr;
    if (list) {
        for (const auto& channel : *list)
            out.push_back(channel.get());
    }
    return out;
}

// I/O ------------------------------------------------------------------------

bool ZEVODeviceChannelSetup::StartIO()
{
    // The result tells whether the device is running after the call, so a second start answers
    // true without touching the hardware.
    if (!isBound() || running_)
        return running_;
    // Without its worker the device would run and deliver nothing.
    if (!engine_->startFailure().empty()) {
        std::fprintf(stderr, "The device \"%s\" cannot start: %s.\n", deviceName_.c_str(),
                     engine_->startFailure().c_str());
        return false;
    }
    // Set before the first cycle, from a freshly read rate, because the rate may have changed
    // while the device was stopped.
    engine_->setWakeThreshold(ZEVODeviceIOEngine::wakeThresholdForRate(readNominalSampleRate()));
    try {
        tsl::CAHALAudioDevice(deviceID_).StartIOProc(ioProcID_);
        running_ = true;
    } catch (const tsl::AudioHardwareError&) {
    }
    return running_;
}

bool ZEVODeviceChannelSetup::StopIO()
{
    // The result tells whether the device is stopped, so stopping an idle device answers true.
    if (!isBound() || !running_)
        return !running_;
    // Cleared before the hardware call, so a failed stop still counts as stopped and a later
    // StartIO() is not refused.
    running_ = false;
    try {
        tsl::CAHALAudioDevice(deviceID_).StopIOProc(ioProcID_);
    } catch (const tsl::AudioHardwareError&) {
    }
    // The last cycles may have stayed below the wake threshold.
    engine_->wake();
    return true;
}

void ZEVODeviceChannelSetup::setDeviceIsRunning(bool running)
{
    if (running)
        StartIO();
    else
        StopIO();
}

// Waits on a thread of its own, then starts I/O on the main thread. Any earlier wait is joined
// first, since assigning to a std::thread that is still joinable ends the program; with no thread
// left, the flag can be reset without the mutex.
void ZEVODeviceChannelSetup::scheduleDelayedStart()
{
    cancelDelayedStart();
    cancelDelayedStart_ = false;
    std::weak_ptr<bool> alive = alive_;
    delayedStart_ = std::thread([this, alive] {
        std::unique_lock<std::mutex> lock(delayedStartMutex_);
        // With a predicate, wait_for() returns the predicate's value: true only after a cancel,
        // false on a plain timeout. Spurious wake-ups and a cancel that came before the wait are
        // covered as well.
        if (delayedStartCancelled_.wait_for(lock, std::chrono::milliseconds(kDelayedStartMilliseconds),
                                            [this] { return cancelDelayedStart_; }))
            return;
        // Joining the thread does not cover a block already queued, hence the token test here.
        tsl::toMainThread([this, alive] {
            if (alive.lock())
                StartIO();
        });
    });
}

void ZEVODeviceChannelSetup::cancelDelayedStart()
{
    // A thread that has finished its wait is still joinable, so it is joined here too.
    if (!delayedStart_.joinable())
        return;
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // waiter's test of the flag and its sleep, where it would be lost until the timeout.
        std::lock_guard<std::mutex> lock(delayedStartMutex_);
        cancelDelayedStart_ = true;
    }
    delayedStartCancelled_.notify_all();
    delayedStart_.join();
}

// Settings -------------------------------------------------------------------

double ZEVODeviceChannelSetup::nominalSampleRate() { return readNominalSampleRate(); }

// Const for its callers, but it refreshes the cached rate. An unbound object or a failed read
// answers the last known rate.
double ZEVODeviceChannelSetup::readNominalSampleRate() const
{
    if (isBound()) {
        try {
            nominalSampleRate_ = tsl::CAHALAudioDevice(deviceID_).GetNominalSampleRate();
        } catch (const tsl::AudioHardwareError&) {
        }
    }
    return nominalSampleRate_;
}

void ZEVODeviceChannelSetup::setNominalSampleRate(double rate)
{
    // Without a device the rate is only remembered; restoreDeviceID() can request it later.
    if (!isBound()) {
        nominalSampleRate_ = rate;
        return;
    }
    try {
        tsl::CAHALAudioDevice(deviceID_).SetNominalSampleRate(rate);
    } catch (const tsl::AudioHardwareError&) {
    }
    // What the hardware runs at, whether or not it took the rate.
    engine_->setWakeThreshold(ZEVODeviceIOEngine::wakeThresholdForRate(nominalSampleRate()));
}

// Both ends of a range count. A fixed rate is reported as a range with equal ends, so 44100 to
// 44100 accepts exactly 44100. NaN, infinity, zero and negative rates are refused, as is every
// rate when the ranges cannot be read.
bool ZEVODeviceChannelSetup::offersRate(double rate) const
{
    if (!isBound() || !std::isfinite(rate) || rate <= 0.0)
        return false;
    try {
        for (const tsl::AudioValueRange& range : tsl::CAHALAudioDevice(deviceID_).GetAvailableNominalSampleRateRanges())
            if (range.mMinimum <= rate && rate <= range.mMaximum)
                return true;
    } catch (const tsl::AudioHardwareError&) {
    }
    return false;
}

// The wide signed parameter lets a caller's raw number be tested before it is narrowed: 4294967808
// would become 512 in 32 bits, but is refused here as too large.
bool ZEVODeviceChannelSetup::offersBufferSize(std::int64_t frames) const
{
    if (!isBound() || frames <= 0)
        return false;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    try {
        tsl::CAHALAudioDevice(deviceID_).GetIOBufferSizeRange(minimum, maximum);
    } catch (const tsl::AudioHardwareError&) {
        return false;
    }
    return frames >= std::int64_t(minimum) && frames <= std::int64_t(maximum);
}

std::uint32_t ZEVODeviceChannelSetup::deviceIOBufferSize() { return readIOBufferSize(); }

std::uint32_t ZEVODeviceChannelSetup::readIOBufferSize() const
{
    // Only the main thread, where the size is set and the hardware's notices
    // arrive, asks the hardware (whose calls lock); a worker or script
    // thread reads the size last seen there.
    if (tsl::isMainThread() && isBound()) {
        try {
            // Relaxed order is enough because the size is a lone number; no other data is
            // published with it.
            deviceIOBufferSize_.store(tsl::CAHALAudioDevice(deviceID_).GetIOBufferSize(), std::memory_order_relaxed);
        } catch (const tsl::AudioHardwareError&) {
        }
    }
    return deviceIOBufferSize_.load(std::memory_order_relaxed);
}

void ZEVODeviceChannelSetup::setDeviceIOBufferSize(std::uint32_t frames)
{
    if (!isBound()) {
        deviceIOBufferSize_.store(frames, std::memory_order_relaxed);
        return;
    }
    try {
        tsl::CAHALAudioDevice(deviceID_).SetIOBufferSize(frames);
    } catch (const tsl::AudioHardwareError&) {
    }
    // Reads back what the device really took, so a refused size does not remain in the cache.
    deviceIOBufferSize();
}

// Translates the hardware's source identifier into a position in its list of sources: with sources
// 7 and 9 and 9 current, the answer is 1. It is -1 without a source control or when the current
// source is not listed; a failed read keeps the stored position.
std::int32_t ZEVODeviceChannelSetup::readSourceSelection(std::uint32_t scope, std::int32_t& stored) const
{
    if (!isBound())
        return stored;
    try {
        const tsl::CAHALAudioDevice device(deviceID_);
        std::int32_t position = -1;
        if (device.HasDataSourceControl(scope, 0)) {
            const std::vector<std::uint32_t> sources = device.GetAvailableDataSources(scope, 0);
            const std::uint32_t current = device.GetCurrentDataSourceID(scope, 0);
            const auto it = std::find(sources.begin(), sources.end(), current);
            if (it != sources.end())
                position = static_cast<std::int32_t>(it - sources.begin());
        }
        stored = position;
    } catch (const tsl::AudioHardwareError&) {
    }
    return stored;
}

// Keeps stored in step with the hardware: it takes the new position only once the device has
// accepted it, and becomes -1 when there is no source control. A negative position or an unbound
// object only updates the stored value, for a later restore.
void ZEVODeviceChannelSetup::writeSourceSelection(std::uint32_t scope, std::int32_t position, std::int32_t& stored)
{
    if (position < 0 || !isBound()) {
        stored = position;
        return;
    }
    try {
        const tsl::CAHALAudioDevice device(deviceID_);
        if (!device.HasDataSourceControl(scope, 0)) {
            stored = -1;
            return;
        }
        const std::vector<std::uint32_t> sources = device.GetAvailableDataSources(scope, 0);
        // A position the device does not offer changes nothing.
        if (static_cast<std::size_t>(position) >= sources.size())
            return;
        device.SetCurrentDataSourceByID(scope, 0, sources[static_cast<std::size_t>(position)]);
        stored = position;
    } catch (const tsl::AudioHardwareError&) {
    }
}

std::int32_t ZEVODeviceChannelSetup::deviceInputSourceSelection()
{
    return readSourceSelection(tsl::kAudioScopeInput, inputSourceSelection_);
}

std::int32_t ZEVODeviceChannelSetup::deviceOutputSourceSelection()
{
    return readSourceSelection(tsl::kAudioScopeOutput, outputSourceSelection_);
}

void ZEVODeviceChannelSetup::setDeviceInputSourceSelection(std::int32_t position)
{
    writeSourceSelection(tsl::kAudioScopeInput, position, inputSourceSelection_);
}

void ZEVODeviceChannelSetup::setDeviceOutputSourceSelection(std::int32_t position)
{
    writeSourceSelection(tsl::kAudioScopeOutput, position, outputSourceSelection_);
}

// Lists the distinct formats of the current stream in one direction. No stream gives an empty
// list, and a failure part way keeps the formats gathered so far.
void ZEVODeviceChannelSetup::UpdatePhysicalFormatList(std::uint32_t direction)
{
    physicalFormats_.clear();
    const tsl::AudioObjectID stream = direction == tsl::kAudioScopeInput ? currentInputStream_ : currentOutputStream_;
    if (stream == 0)
        return;
    try {
        const tsl::CAHALAudioStream accessor(stream);
        const std::uint32_t count = accessor.GetNumberAvailablePhysicalFormats();
        for (std::uint32_t i = 0; i < count; ++i) {
            tsl::CAStreamBasicDescription format = accessor.GetAvailablePhysicalFormatByIndex(i).mFormat;
            // With the rate blanked, formats that differ only in rate compare equal: 24-bit stereo
            // at 44100 and at 48000 becomes one entry.
            format.mSampleRate = 0;
            if (format.mFormatID == tsl::kAudioFormatAC3 || format.mFormatID == tsl::kAudioFormat60958AC3)
                continue;
            if (std::none_of(physicalFormats_.begin(), physicalFormats_.end(),
                             [&](const tsl::CAStreamBasicDescription& f) { return f == format; }))
                physicalFormats_.push_back(format);
        }
    } catch (const tsl::AudioHardwareError&) {
    }
}

// The reference is to a single member shared by both directions, so the next call overwrites it;
// copy the format to keep it. After a failure it still shows the last format read, whichever
// direction that was.
const tsl::CAStreamBasicDescription& ZEVODeviceChannelSetup::currentIOProcStreamFormat(bool input)
{
    try {
        currentIOProcStreamFormat_ =
            tsl::CAHALAudioStream(input ? currentInputStream_ : currentOutputStream_).GetCurrentVirtualFormat();
    } catch (const tsl::AudioHardwareError&) {
    }
    return currentIOProcStreamFormat_;
}

// Unlike hasVolumeControl(), which lets hardware errors through, this answers false on a failure,
// so callers need no handler.
bool ZEVODeviceChannelSetup::hasVolumeControlForChannel(std::uint32_t channel, bool onInput) const
{
    try {
        return tsl::CAHALAudioDevice(deviceID_).HasVolumeControl(
            onInput ? tsl::kAudioScopeInput : tsl::kAudioScopeOutput, channel);
    } catch (const tsl::AudioHardwareError&) {
        return false;
    }
}

// Units ----------------------------------------------------------------------

void ZEVODeviceChannelSetup::setDeviceUnitLabel(const std::string& label)
{
    // Only two sensitivity pairs exist, so an empty label and "FS" select the full-scale entry and
    // every other label, such as "Pa", uses the volts entry.
    unitsIndex_ = label.empty() || label == kFullScale ? kUnitsFullScale : kUnitsVolts;
    deviceUnitLabel_ = label;
}

void ZEVODeviceChannelSetup::setUnitsByIndex(std::uint32_t index, const std::string& label)
{
    unitsIndex_ = index;
    setDeviceUnitLabel(label);
}

double ZEVODeviceChannelSetup::sensitivityForUnitsAtIndex(std::uint32_t index, bool input) const
{
    const auto& pair = input ? inputSensitivity_ : outputSensitivity_;
    // An index outside the pair gives 0, while setSensitivity() ignores such an index. The
    // calibration levels follow the same rule.
    return index < pair.size() ? pair[index] : 0.0;
}

void ZEVODeviceChannelSetup::setSensitivity(double sensitivity, std::uint32_t index, bool input)
{
    auto& pair = input ? inputSensitivity_ : outputSensitivity_;
    if (index < pair.size())
        pair[index] = sensitivity;
}

double ZEVODeviceChannelSetup::sensitivityForInput(bool input) const
{
    return sensitivityForUnitsAtIndex(unitsIndex_, input);
}

double ZEVODeviceChannelSetup::calLevelForUnitsAtIndex(std::uint32_t index, bool input) const
{
    const auto& pair = input ? inputCalLevel_ : outputCalLevel_;
    return index < pair.size() ? pair[index] : 0.0;
}

void ZEVODeviceChannelSetup::setCalLevel(double level, std::uint32_t index, bool input)
{
    auto& pair = input ? inputCalLevel_ : outputCalLevel_;
    if (index < pair.size())
        pair[index] = level;
}

// Volume controls ------------------------------------------------------------

bool ZEVODeviceChannelSetup::hasVolumeControl(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel) const
{
    // This and the five methods below let hardware errors pass to the channel, which falls back on
    // its cached volume. They use the identifier passed in, not deviceID_.
    return tsl::CAHALAudioDevice(deviceID).HasVolumeControl(scope, channel);
}

bool ZEVODeviceChannelSetup::volumeControlIsSettable(std::uint32_t deviceID, std::uint32_t scope,
                                                     std::uint32_t channel) const
{
    return tsl::CAHALAudioDevice(deviceID).VolumeControlIsSettable(scope, channel);
}

float ZEVODeviceChannelSetup::volumeControlScalarValue(std::uint32_t deviceID, std::uint32_t scope,
                                                       std::uint32_t channel) const
{
    return tsl::CAHALAudioDevice(deviceID).GetVolumeControlScalarValue(scope, channel);
}

float ZEVODeviceChannelSetup::volumeControlDecibelValue(std::uint32_t deviceID, std::uint32_t scope,
                                                        std::uint32_t channel) const
{
    return tsl::CAHALAudioDevice(deviceID).GetVolumeControlDecibelValue(scope, channel);
}

void ZEVODeviceChannelSetup::setVolumeControlScalarValue(std::uint32_t deviceID, std::uint32_t scope,
                                                         std::uint32_t channel, float value)
{
    tsl::CAHALAudioDevice(deviceID).SetVolumeControlScalarValue(scope, channel, value);
}

void ZEVODeviceChannelSetup::setVolumeControlDecibelValue(std::uint32_t deviceID, std::uint32_t scope,
                                                          std::uint32_t channel, float dB)
{
    tsl::CAHALAudioDevice(deviceID).SetVolumeControlDecibelValue(scope, channel, dB);
}

// Notices --------------------------------------------------------------------

void ZEVODeviceChannelSetup::noteDevicePropertyChange()
{
    if (ZVOMainWindowController* application = ZVOMainWindowController::shared())
        application->notifyModulesOfDevicePropertiesChange();
}

void ZEVODeviceChannelSetup::InstallListeners()
{
    // The flag keeps a second call from registering twice; the same callback would then run twice
    // for each notice.
    if (!isBound() || listening_)
        return;
    try {
        tsl::CAHALAudioDevice(deviceID_).AddPropertyListener({}, &devicePropertyListener, this);
        listening_ = true;
    } catch (const tsl::AudioHardwareError&) {
    }
}

void ZEVODeviceChannelSetup::RemoveListeners()
{
    if (!isBound() || !listening_)
        return;
    // Once removed the listener is not running and not called again.
    try {
        tsl::CAHALAudioDevice(deviceID_).RemovePropertyListener({}, &devicePropertyListener, this);
    } catch (const tsl::AudioHardwareError&) {
    }
    // Cleared even after a failed removal, so that InstallListeners() can register again for a new
    // identifier.
    listening_ = false;
}

// Called by the hardware layer, possibly off the main thread, so it only sorts the changes and
// posts the work. The client data is the object itself, which is why the destructor removes the
// listener before anything else is torn down.
int ZEVODeviceChannelSetup::devicePropertyListener(tsl::AudioObjectID, std::uint32_t count,
                                                   const tsl::AudioObjectPropertyAddress* addresses, void* clientData)
{
    auto* device = static_cast<ZEVODeviceChannelSetup*>(clientData);
    if (!device || count == 0 || !addresses)
        return 0;
    // One call may carry several addresses. Collecting them in flags posts each kind of work once,
    // however often its selector appears.
    bool changed = false;
    bool rate = false;
    bool streams = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const tsl::AudioObjectPropertyAddress& a = addresses[i];
        if (a.mSelector == tsl::kAudioSelectorDeviceHasChanged)
            changed = true;
        else if (a.mSelector == tsl::kAudioSelectorNominalSampleRate && a.mElement == tsl::kAudioElementMaster)
            rate = true;
        else if (a.mSelector == tsl::kAudioSelectorStreamConfiguration)
            streams = true;
    }
    // The switch silences only the notices to the application. A new stream configuration is
    // handled regardless, because the channel lists have to follow the hardware.
    const bool forward = device->updateNotificationRequired();
    if (changed && forward)
        device->onMainThreadLater(&ZEVODeviceChannelSetup::noteDevicePropertyChange);
    if (rate && forward)
        device->onMainThreadLater(&ZEVODeviceChannelSetup::noteDevicePropertyChange);
    if (streams)
        device->onMainThreadLater(&ZEVODeviceChannelSetup::handleStreamConfigurationChange);
    return 0;
}

// Fits the lists to a new channel count by adding or removing only the difference, so the
// remaining channels keep their settings and attachments, unlike in updateChannelSetup().
void ZEVODeviceChannelSetup::handleStreamConfigurationChange()
{
    if (!isBound())
        return;
    // Read before StopIO() clears it, so that I/O resumes at the end only if it was running.
    const bool wasRunning = running_;
    StopIO();
    const tsl::CAHALAudioDevice device(deviceID_);
    // Starting from the present counts makes a failed query leave the lists unchanged.
    std::uint32_t inputs = numDeviceInputChannels_;
    std::uint32_t outputs = numOutputChannels();
    try {
        inputs = device.GetTotalNumberChannels(true);
        outputs = device.GetTotalNumberChannels(false);
        currentInputStream_ = device.GetStreamByIndex(true, 0);
        currentOutputStream_ = device.GetStreamByIndex(false, 0);
    } catch (const tsl::AudioHardwareError&) {
    }
    readStreams();
    {
        // Hardware inputs come and go at the end of the hardware section;
        // combined channels stay after them.
        const ZEVODeviceIOEngine::DeliveryHold hold = engine_->holdDelivery();
        while (numDeviceInputChannels_ > inputs) {
            const auto last = inputs_.begin() + (numDeviceInputChannels_ - 1);
            retire(std::move(*last));
            inputs_.erase(last);
            --numDeviceInputChannels_;
        }
        while (numDeviceInputChannels_ < inputs) {
            // Raised first, so that the new count is also the new channel's number. Going from 2
            // to 3 inserts number 3 at position 2, and a combined channel that was there moves to
            // position 3.
            ++numDeviceInputChannels_;
            inputs_.insert(inputs_.begin() + (numDeviceInputChannels_ - 1),
                           std::make_unique<ZEVODeviceChannel>(this, deviceID_, numDeviceInputChannels_, true));
        }
        while (outputs_.size() > outputs) {
            retire(std::move(outputs_.back()));
            outputs_.pop_back();
        }
        while (outputs_.size() < outputs) {
            outputs_.push_back(std::make_unique<ZEVODeviceChannel>(
                this, deviceID_, static_cast<std::uint32_t>(outputs_.size() + 1), false));
        }
    }
    // The buffer layout depends on the stream configuration, not just the channel count, so it is
    // rebuilt every time, while I/O is stopped.
    initializeBuffers();
    if (wasRunning)
        StartIO();
}
