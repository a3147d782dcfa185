/*
 * Keeps the effects in slots_ on the main thread and gives the audio thread a separate route of
 * raw pointers to them. Every slot change follows the same path: build the new slot, move the old
 * one aside, publish a new route, and only then let the old one go. render() holds one route for
 * the whole call and passes each slice through its slots, each reading the output buffers of the
 * one before. Render failures travel back through two atomics that takeRenderErrors() collects.
 */
#include "ZEVOEffectChain.h"

#include "LV2Error.h"
#include "LV2Instance.h"

#include <algorithm>

namespace {
// The rate effects are hosted at until the device's rate is given.
constexpr double kDefaultSampleRate = 44100.0;
} // namespace

// One filled slot: a stereo instance, or one mono instance per channel.
struct ZEVOEffectChain::Slot {
    std::string title;
    std::string uri;
    std::vector<std::unique_ptr<tsl::LV2Instance>> units;

    // I/O thread: feeds the slot's inputs from two channels of `frames`
    // frames at `step`, runs it and points at its two outputs.
    bool run(const float* left, const float* right, int frames, int step, const float*& outLeft,
             const float*& outRight) const noexcept
    {
        // front() relies on makeSlot(), which puts one or two instances into every slot.
        tsl::LV2Instance& first = *units.front();
        const bool pair = units.size() > 1;
        float* in0 = first.audioInput(0);
        // A pair takes left into the first instance and right into the second. A single instance
        // takes both, or only left if it has no second input.
        float* in1 = pair ? units[1]->audioInput(0) : (first.audioInputCount() > 1 ? first.audioInput(1) : nullptr);
        for (int i = 0; i < frames; ++i) {
            in0[i] = left[static_cast<std::ptrdiff_t>(i) * step];
            if (in1)
                in1[i] = right[static_cast<std::ptrdiff_t>(i) * step];
        }
        for (const auto& unit : units) {
            // On failure the output pointers stay unset, so the caller must not read them.
            if (!unit->run(frames))
                return false;
        }
        outLeft = first.audioOutput(0);
        // A single instance with one output plays it on both sides.
        outRight = pair ? units[1]->audioOutput(0) : (first.audioOutputCount() > 1 ? first.audioOutput(1) : outLeft);
        return true;
    }
};

// The filled slots from the highest number to the lowest.
struct ZEVOEffectChain::Route {
    // Not owned: a slot must outlive every route that names it.
    std::array<const Slot*, kSlotCount> order {};
    int count = 0;
};

std::string ZEVOEffectChain::renderStatusDescription(RenderStatus status)
{
    switch (status) {
    case RenderStatus::Ok: return "No Error";
    case RenderStatus::UnitNotRunning: return "Failed Initialization";
    }
    return std::to_string(static_cast<int>(status));
}

ZEVOEffectChain::ZEVOEffectChain() : ZEVOEffectChain(tsl::LV2World::shared()) {}

ZEVOEffectChain::ZEVOEffectChain(tsl::LV2World& world) : world_(&world), route_(std::make_unique<Route>())
{
    refreshList();
}

// Replaces the last route with an empty one, so the I/O thread is off the slots before they are
// destroyed.
ZEVOEffectChain::~ZEVOEffectChain() { route_.publish(std::make_unique<Route>()); }

void ZEVOEffectChain::refreshList()
{
    // The two lists run in step, shifted by the "None" entry: titles_[i + 1] names effects_[i].
    // Filled slots keep their own title and URI, so a refresh does not disturb them.
    effects_.clear();
    titles_.assign(1, kNoneTitle);
    for (const tsl::LV2PluginInfo& plugin : world_->effects()) {
        if (!plugin.canBeInstantiated())
            continue;
        effects_.push_back(plugin);
        titles_.push_back(plugin.name.empty() ? plugin.uri : plugin.name);
    }
}

std::unique_ptr<ZEVOEffectChain::Slot> ZEVOEffectChain::makeSlot(const tsl::LV2PluginInfo& plugin,
                                                                 const std::string& title, double rate,
                                                                 const std::string& state)
{
    auto slot = std::make_unique<Slot>();
    slot->title = title;
    slot->uri = plugin.uri;
    // A mono effect gets two instances so that each channel has its own internal state.
    const int copies = plugin.audioInputs == 1 ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        // If this throws for the second copy, the unfinished slot frees the first one and nothing
        // has been published.
        std::unique_ptr<tsl::LV2Instance> unit = world_->instantiate(plugin.uri, rate, kMaxBlockLength);
        // Both copies of a mono effect receive the same state, and receive it before they are
        // activated.
        if (!state.empty())
            unit->restoreState(state);
        unit->activate();
        slot->units.push_back(std::move(unit));
    }
    return slot;
}

bool ZEVOEffectChain::setSlot(int slot, const std::string& title)
{
    lastError_.clear();
    if (slot < 0 || slot >= kSlotCount) {
        lastError_ = kInvalidProcessorMessage;
        return false;
    }
    std::unique_ptr<Slot> next;
    if (title != kNoneTitle) {
        // The search skips the "None" entry. A match at position 3 of titles_ is effects_[2]; of
        // equal titles the first wins.
        const auto found = std::find(titles_.begin() + 1, titles_.end(), title);
        if (found == titles_.end()) {
            lastError_ = kInvalidProcessorMessage;
            return false;
        }
        const tsl::LV2PluginInfo& plugin = effects_[static_cast<std::size_t>(found - titles_.begin() - 1)];
        try {
            next = makeSlot(plugin, title, sampleRate_ > 0 ? sampleRate_ : kDefaultSampleRate, {});
        } catch (const tsl::LV2Error& error) {
            // `next` stays null, so the steps below empty the slot and the error text makes the
            // answer false.
            lastError_ = error.what();
        }
    }
    // Only moved aside, because the route still in use points at it until publishRoute() returns.
    std::unique_ptr<Slot> old = std::move(slots_[static_cast<std::size_t>(slot)]);
    slots_[static_cast<std::size_t>(slot)] = std::move(next);
    publishRoute();
    // `old` is freed here, after the I/O thread left every route that held it.
    return lastError_.empty();
}

std::string ZEVOEffectChain::slotTitle(int slot) const
{
    if (slot < 0 || slot >= kSlotCount || !slots_[static_cast<std::size_t>(slot)])
        return kNoneTitle;
    return slots_[static_cast<std::size_t>(slot)]->title;
}

std::vector<tsl::LV2Instance*> ZEVOEffectChain::slotInstances(int slot) const
{
    std::vector<tsl::LV2Instance*> instances;
    if (slot >= 0 && slot < kSlotCount && slots_[static_cast<std::size_t>(slot)]) {
        for (const auto& unit : slots_[static_cast<std::size_t>(slot)]->units)
            instances.push_back(unit.get());
    }
    return instances;
}

bool ZEVOEffectChain::hasActiveAUs() const
{
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& s) { return s != nullptr; });
}

bool ZEVOEffectChain::hasRoute() const noexcept
{
    // Reads the published route and not slots_, which belongs to the main thread.
    const auto route = route_.read();
    return route && route->count > 0;
}

void ZEVOEffectChain::publishRoute()
{
    auto route = std::make_unique<Route>();
    // With slots 0 and 2 filled, the order becomes slot 2, slot 0 and the count 2; empty slots
    // leave no gap.
    for (int i = kSlotCount - 1; i >= 0; --i) {
        if (slots_[static_cast<std::size_t>(i)])
            route->order[static_cast<std::size_t>(route->count++)] = slots_[static_cast<std::size_t>(i)].get();
    }
    route_.publish(std::move(route));
}

void ZEVOEffectChain::setSampleRate(double rate)
{
    // Also turns away NaN. A repeated rate returns early, so the effects are not rebuilt for
    // nothing.
    if (!(rate > 0) || rate == sampleRate_)
        return;
    sampleRate_ = rate;
    // Holds all replaced slots until the one publishRoute() at the end, so the old chain plays
    // whole while the new one is built.
    std::array<std::unique_ptr<Slot>, kSlotCount> old;
    for (int i = 0; i < kSlotCount; ++i) {
        auto& slot = slots_[static_cast<std::size_t>(i)];
        if (!slot)
            continue;
        const tsl::LV2PluginInfo* plugin = world_->plugin(slot->uri);
        // For a mono pair the first instance's settings stand for both.
        const std::string state = slot->units.front()->saveState();
        std::unique_ptr<Slot> next;
        try {
            if (plugin)
                next = makeSlot(*plugin, slot->title, rate, state);
        } catch (const tsl::LV2Error& error) {
            lastError_ = error.what();
        }
        // Happens even when no new slot could be made, because the effect's plug-in is gone or
        // refused the rate; the slot is then empty.
        old[static_cast<std::size_t>(i)] = std::move(slot);
        slot = std::move(next);
    }
    publishRoute();
}

bool ZEVOEffectChain::render(const float* mix, float* out, int n) noexcept
{
    // Read once for the whole call, so a slot change takes effect from the next call and never
    // between two slices.
    const auto route = route_.read();
    if (!route || route->count == 0)
        return false;
    // For n = 1200 the slices are 512, 512 and 176 frames; the offsets double because mix and out
    // are interleaved.
    for (int start = 0; start < n; start += kMaxBlockLength) {
        const int m = std::min(kMaxBlockLength, n - start);
        const float* left = mix + 2 * static_cast<std::ptrdiff_t>(start);
        const float* right = left + 1;
        int step = 2;
        for (int s = 0; s < route->count; ++s) {
            const float* outLeft = nullptr;
            const float* outRight = nullptr;
            if (!route->order[static_cast<std::size_t>(s)]->run(left, right, m, step, outLeft, outRight)) {
                renderErrors_.fetch_add(1, std::memory_order_relaxed);
                lastStatus_.store(static_cast<int>(RenderStatus::UnitNotRunning), std::memory_order_relaxed);
                // Still true, because a chain is in place. This slice and those after it add
                // nothing to `out`.
                return true;
            }
            left = outLeft;
            right = outRight;
            // The mix is interleaved, hence step 2 for the first slot; plug-in outputs hold one
            // channel each, so later slots read with step 1.
            step = 1;
        }
        float* block = out + 2 * static_cast<std::ptrdiff_t>(start);
        for (int i = 0; i < m; ++i) {
            block[2 * i] += left[i];
            block[2 * i + 1] += right[i];
        }
    }
    return true;
}

std::int64_t ZEVOEffectChain::takeRenderErrors(RenderStatus* latest)
{
    if (latest)
        *latest = static_cast<RenderStatus>(lastStatus_.load(std::memory_order_relaxed));
    // Reading and clearing in one exchange loses no error counted at the same moment. The status
    // is not cleared, so it means something only when the count is above zero.
    return renderErrors_.exchange(0, std::memory_order_relaxed);
}
