/*
 * Hosts one plug-in on the main thread and mixes its output on the audio thread. target_ owns the
 * instance, while live_ is the only pointer the fill follows, and it is set only while the graph
 * runs. An instance is activated before it is published and withdrawn before it is deactivated or
 * freed. Choosing a plug-in and changing the rate both build the new instance completely before
 * replaceTarget swaps it in, so the old one plays on until then. Failures end in fail(), which
 * keeps the text for lastErrorMessage().
 */
#include "ZEVOAUGenerator.h"

#include "ArchiveClassRegistry.h"
#include "KeyedUnarchiver.h"
#include "LV2Error.h"
#include "LV2Instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

const char* const kRunningStateKey = "ZEVOGenRunningStateKey";

const tsl::ArchiveClassRegistration<ZEVOAUGenerator> registration("ZEVOAUGenerator");

// Both listing functions and the generator's own list come from here, so they filter and order
// alike. Plug-ins that cannot be instantiated are left out, which is why setAUWithCompName has to
// look for them separately.
std::vector<ZEVOAUComponent> componentsOfType(std::uint32_t type, const tsl::LV2World& world)
{
    std::vector<ZEVOAUComponent> out;
    if (type != kZEVOAUTypeGenerator && type != kZEVOAUTypeEffect)
        return out;
    for (const tsl::LV2PluginInfo& plugin : world.plugins()) {
        if (!plugin.canBeInstantiated() || (type == kZEVOAUTypeGenerator ? !plugin.isGenerator() : !plugin.isEffect()))
            continue;
        out.push_back({{type, plugin.uri}, plugin.author, plugin.name, plugin.uri});
    }
    return out;
}

// Counts the fills inside the generator, so that the main thread can wait
// until none uses an instance it has withdrawn.
class FillPresence {
public:
    explicit FillPresence(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
    ~FillPresence() { count_.fetch_sub(1); }
    FillPresence(const FillPresence&) = delete;
    FillPresence& operator=(const FillPresence&) = delete;

private:
    std::atomic<int>& count_;
};

} // namespace

int componentCountForAUType(std::uint32_t type, const tsl::LV2World& world)
{
    return int(componentsOfType(type, world).size());
}

void getComponentsForAUType(std::uint32_t type, ZEVOAUComponent* list, int count, const tsl::LV2World& world)
{
    const auto components = componentsOfType(type, world);
    // A negative count makes n negative, so nothing is written.
    const int n = std::min(count, int(components.size()));
    for (int i = 0; i < n; ++i)
        list[i] = components[std::size_t(i)];
}

ZEVOAUGenerator::ZEVOAUGenerator() : ZEVOAUGenerator(tsl::LV2World::shared()) {}

ZEVOAUGenerator::ZEVOAUGenerator(tsl::LV2World& world) : world_(&world) { ZEVOAUGenerator::initData(); }

// Makes no graph; decode() does that after the base settings are read.
ZEVOAUGenerator::ZEVOAUGenerator(tsl::DecodeTag tag) : ZEVOGenerator(tag), world_(&tsl::LV2World::shared()) {}

ZEVOAUGenerator::~ZEVOAUGenerator() { destroyGraph(false); }

void ZEVOAUGenerator::initData()
{
    ZEVOGenerator::initData();
    createGraph();
}

void ZEVOAUGenerator::createGraph()
{
    // A second initData() lands here with a graph in place and drops its plug-in before starting
    // afresh.
    if (graphCreated_)
        destroyGraph(true);
    graphCreated_ = true;
    sampleTime_.store(0);
}

void ZEVOAUGenerator::startGraph()
{
    sampleTime_.store(0);
    if (target_) {
        // Activation comes first because the fill may run the instance as soon as live_ holds it.
        target_->activate();
        live_.store(target_.get());
    }
    graphRunning_.store(true);
}

void ZEVOAUGenerator::stopGraph()
{
    // The fill must be out before deactivation, or it could run an instance that is no longer
    // active.
    withdraw();
    if (target_)
        target_->deactivate();
    graphRunning_.store(false);
}

void ZEVOAUGenerator::destroyGraph(bool tellView)
{
    if (graphRunning_.load())
        stopGraph();
    if (tellView)
        dropTarget();
    else
        target_.reset();
    graphCreated_ = false;
}

void ZEVOAUGenerator::dropTarget()
{
    if (!target_)
        return;
    // The editor goes while the instance it shows still exists.
    if (auViewController_)
        auViewController_->removeAUView();
    willChange("currentAU");
    withdraw();
    target_.reset();
    targetComponent_ = {};
    didChange("currentAU");
}

void ZEVOAUGenerator::withdraw()
{
    // The order matters: once live_ is null, a new fill finds nothing to use, so the wait is only
    // for fills that loaded the pointer earlier. Calling this from within a fill would wait for
    // itself forever.
    live_.store(nullptr);
    while (fillsInside_.load() != 0)
        std::this_thread::yield();
}

// `next` must not be null while the graph runs, since it is activated at once. `component` may be
// targetComponent_ itself, as in a rate change, so that field must not be cleared before the
// assignment.
void ZEVOAUGenerator::replaceTarget(std::unique_ptr<tsl::LV2Instance> next, const ZEVOAUComponent& component)
{
    if (target_ && auViewController_)
        auViewController_->removeAUView();
    willChange("currentAU");
    withdraw();
    // This assignment frees the old instance, so it has to follow withdraw().
    target_ = std::move(next);
    targetComponent_ = component;
    if (graphRunning_.load()) {
        target_->activate();
        live_.store(target_.get());
    }
    didChange("currentAU");
}

void ZEVOAUGenerator::setRunningState(bool on)
{
    if (on && !runningState()) {
        if (graphCreated_)
            startGraph();
    } else if (!on && runningState()) {
        // Cleared before the graph stops, so that fills arriving meanwhile return early. In the
        // other direction the switch is set last, after startGraph() has published the instance.
        runningStateField() = false;
        if (graphRunning_.load())
            stopGraph();
    }
    runningStateField() = on;
}

bool ZEVOAUGenerator::isOn() const { return runningState() && graphRunning_.load(std::memory_order_relaxed); }

void ZEVOAUGenerator::fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames,
                                         unsigned bufferIndexOffset)
{
    double gains[2];
    getPanScale(gains);
    if (numberOfFrames != inDataLength_.load(std::memory_order_relaxed))
        inDataLength_.store(numberOfFrames, std::memory_order_relaxed);
    if (!runningState() || numberOfFrames <= 0)
        return;

    // The count must go up before live_ is read. Both are sequentially consistent, so either
    // withdraw() sees this fill and waits, or this fill sees the null pointer. The destructor
    // lowers the count on every return below.
    const FillPresence presence(fillsInside_);
    tsl::LV2Instance* unit = live_.load();
    if (!unit)
        return;
    // A request longer than the plug-in's largest block is cut up: with a slice of 512, 1200
    // frames run as 512, 512 and 176.
    const int slice = unit->maxBlockLength();
    const float* left = unit->audioOutput(0);
    // The output pointers are taken once and read after each run, so every slice is expected in
    // the same buffers.
    const float* right = unit->audioOutputCount() > 1 ? unit->audioOutput(1) : left;
    const std::size_t stride = bufferIndexOffset;
    for (int done = 0; done < numberOfFrames;) {
        const int frames = std::min(slice, numberOfFrames - done);
        // A failed run ends the fill; slices already added stay in the channels and in
        // sampleTime_.
        if (!unit->run(frames))
            return;
        sampleTime_.fetch_add(frames, std::memory_order_relaxed);
        // With a stride of 2 and 512 frames done, writing resumes at element 1024 of each channel
        // pointer.
        float* out1 = channel1 + std::size_t(done) * stride;
        float* out2 = channel2 + std::size_t(done) * stride;
        for (int i = 0; i < frames; ++i) {
            out1[std::size_t(i) * stride] += left[i] * gains[0];
            out2[std::size_t(i) * stride] += right[i] * gains[1];
        }
        done += frames;
    }
}

int ZEVOAUGenerator::getAUCompCount()
{
    // Indices obtained before a rebuild may name other plug-ins afterwards.
    mAUList_ = componentsOfType(kZEVOAUTypeGenerator, *world_);
    listBuilt_ = true;
    return int(mAUList_.size());
}

ZEVOAUComponentDescription ZEVOAUGenerator::getAUCompDescAtIndex(int index) const
{
    if (index < 0 || std::size_t(index) >= mAUList_.size())
        return {};
    return mAUList_[std::size_t(index)].description;
}

std::string ZEVOAUGenerator::getAUCompNameAtIndex(int index) const
{
    if (index < 0 || std::size_t(index) >= mAUList_.size())
        return {};
    return mAUList_[std::size_t(index)].displayName();
}

int ZEVOAUGenerator::indexWithName(const std::string& name) const
{
    // Of several plug-ins with the same display name, only the first can be reached by name. The
    // -1 for a miss matters to setAUWithCompName, which must not fall back to index 0 as
    // getCompIndexWithName does.
    const auto it = std::find_if(mAUList_.begin(), mAUList_.end(),
                                 [&](const ZEVOAUComponent& c) { return c.displayName() == name; });
    return it == mAUList_.end() ? -1 : int(it - mAUList_.begin());
}

int ZEVOAUGenerator::getCompIndexWithName(const std::string& name) const { return std::max(0, indexWithName(name)); }

ZEVOAUComponentDescription ZEVOAUGenerator::getDescWithCompName(const std::string& name) const
{
    return getAUCompDescAtIndex(getCompIndexWithName(name));
}

bool ZEVOAUGenerator::setAUWithCompName(const std::string& name)
{
    if (!listBuilt_)
        getAUCompCount();
    const int index = indexWithName(name);
    if (index < 0) {
        // Installed but not offered: say what this host lacks for it.
        for (const tsl::LV2PluginInfo& plugin : world_->plugins()) {
            if (plugin.name != name || !plugin.isGenerator() || plugin.canBeInstantiated())
                continue;
            try {
                // Called for its exception, whose text becomes the error message; an instance it
                // did return would be discarded at once.
                world_->instantiate(plugin.uri, kDefaultSampleRate, kMaximumFramesPerSlice);
            } catch (const tsl::LV2Error& e) {
                fail(e.what());
                return false;
            }
        }
        fail(mAUList_.empty() ? "No LV2 generator plug-in is installed, so \"" + name + "\" cannot be played."
                              : "No installed LV2 generator plug-in is named \"" + name + "\".");
        return false;
    }
    // A copy, because mAUList_ may be rebuilt by whoever reacts to the change reports in
    // replaceTarget().
    const ZEVOAUComponent component = mAUList_[std::size_t(index)];
    std::unique_ptr<tsl::LV2Instance> next;
    try {
        next = world_->instantiate(component.description.pluginURI, sampleRate_ > 0 ? sampleRate_ : kDefaultSampleRate,
                                   kMaximumFramesPerSlice);
    } catch (const tsl::LV2Error& e) {
        fail(e.what());
        return false;
    }
    replaceTarget(std::move(next), component);
    lastError_.clear();
    return true;
}

bool ZEVOAUGenerator::setSampleRate(double rate)
{
    // Written as a negation so that NaN is refused too; the second test refuses infinity.
    if (!(rate > 0) || !std::isfinite(rate)) {
        fail("The sample rate " + std::to_string(rate) + " Hz cannot be given to a generator plug-in.");
        return false;
    }
    // Kept even with nothing hosted, so that a plug-in chosen later starts at this rate.
    sampleRate_ = rate;
    setSamplePeriod(1.0 / rate);
    lastError_.clear();
    if (!target_ || target_->sampleRate() == rate)
        return true;

    // An LV2 instance keeps the rate it was made with: make a new one and
    // give it the old one's settings.
    try {
        // State is restored into the new instance before it is published, so the fill never plays
        // it with default settings. An exception in any of these steps reaches the handler with
        // the old instance still hosted.
        const std::string state = target_->saveState();
        auto next = world_->instantiate(targetComponent_.description.pluginURI, rate, kMaximumFramesPerSlice);
        next->restoreState(state);
        replaceTarget(std::move(next), targetComponent_);
    } catch (const tsl::LV2Error& e) {
        // Played at its old rate it would sound at the wrong pitch.
        fail(e.what());
        // Runs after fail(), so observers of "currentAU" already find the reason in
        // lastErrorMessage().
        dropTarget();
        return false;
    }
    return true;
}

int ZEVOAUGenerator::maxAUFrameSize() const { return target_ ? target_->maxBlockLength() : 0; }

std::string ZEVOAUGenerator::getInfoString() const
{
    return "Name: \t\t" + targetComponent_.displayName() + "\nManufacturer: \t" + targetComponent_.manufacturerName
        + "\n" + "Component: \t" + targetComponent_.componentName + "\n";
}

void ZEVOAUGenerator::fail(std::string message)
{
    std::fprintf(stderr, "ZEVOAUGenerator: %s\n", message.c_str());
    lastError_ = std::move(message);
}

std::string ZEVOAUGenerator::archiveClassName() const { return "ZEVOAUGenerator"; }

void ZEVOAUGenerator::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVOGenerator::decode(unarchiver);
    // Must precede the switch below, because setRunningState() starts a graph only when one
    // exists.
    createGraph();
    setRunningState(unarchiver.decodeBool(kRunningStateKey));
}
