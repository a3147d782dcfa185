#pragma once
// The signal generator's chain of up to three LV2 effects. Each slot holds
// one installed effect or nothing: a plug-in with two or more audio inputs
// runs as one stereo instance, a plug-in with one input as one instance per
// channel. The generator's mix enters the filled slot with the highest
// number and each filled slot feeds the next lower one; the lowest one's
// output is the chain's.
//
// Threads: slots change on the main thread, render() runs on the audio I/O
// thread. The I/O thread reads an immutable route (the filled slots in
// processing order) that a change publishes with one atomic swap; a unit the
// change replaces is freed on the main thread once the I/O thread has left
// the old route. A change never silences the chain: the old route plays
// until the new one is in place. Effects are found by their titles in the
// LV2 world's list of effects only, never by a path.

#include "LV2World.h"
#include "ZEVOPublishedPointer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tsl {
class LV2Instance;
}

class ZEVOEffectChain {
public:
    static constexpr int kSlotCount = 3;
    // Frames per run of a unit; longer blocks are rendered in slices.
    static constexpr int kMaxBlockLength = 512;
    static constexpr const char* kNoneTitle = "None";
    static constexpr const char* kInvalidProcessorMessage = "Invalid value for AU processor.";
    static constexpr int kInvalidValueError = -1708;

    // Our own render statuses; render errors are counted and reported on the
    // main thread with renderStatusDescription().
    enum class RenderStatus { Ok, UnitNotRunning };
    static std::string renderStatusDescription(RenderStatus status);

    // Over the shared world, or over `world`, which must outlive the chain.
    ZEVOEffectChain();
    explicit ZEVOEffectChain(tsl::LV2World& world);
    ~ZEVOEffectChain();
    ZEVOEffectChain(const ZEVOEffectChain&) = delete;
    ZEVOEffectChain& operator=(const ZEVOEffectChain&) = delete;

    // "None" and the titles of the installed effects this host can run, in
    // the world's order; a title is the plug-in's name, or its URI without one.
    const std::vector<std::string>& titles() const { return titles_; }
    void refreshList();

    // Puts the effect of that title into slot 0 … 2, or empties the slot for
    // "None". False, with the slot unchanged, for a slot out of range or a
    // title that is not listed; false, with the slot emptied, when the
    // effect cannot run here. lastErrorMessage() says why.
    bool setSlot(int slot, const std::string& title);
    // "None" for an empty slot or one out of range.
    std::string slotTitle(int slot) const;
    // The instances of a slot (two for a mono effect), empty when it holds none.
    std::vector<tsl::LV2Instance*> slotInstances(int slot) const;
    bool hasActiveAUs() const;
    // I/O thread: whether render() would process anything now.
    bool hasRoute() const noexcept;
    const std::string& lastErrorMessage() const { return lastError_; }

    // Hosts every filled slot again at the new rate (Hz, positive), with its
    // settings. A unit that cannot run at it empties its slot.
    void setSampleRate(double rate);
    double sampleRate() const { return sampleRate_; }

    // I/O thread. Processes n frames of the interleaved stereo `mix` and ADDS
    // the chain's output into the interleaved `out`. False when no slot is
    // filled (nothing written). A unit that fails stops the block there: the
    // frames rendered so far stay, the error is counted.
    bool render(const float* mix, float* out, int n) noexcept;

    // Render errors since the last call and the status of the latest; main thread.
    std::int64_t takeRenderErrors(RenderStatus* latest = nullptr);

private:
    struct Slot;
    struct Route;

    // Main thread: publishes the route of the filled slots and returns once
    // the I/O thread has left every older route.
    void publishRoute();
    std::unique_ptr<Slot> makeSlot(const tsl::LV2PluginInfo& plugin, const std::string& title, double rate,
                                   const std::string& state);

    tsl::LV2World* world_;
    std::vector<tsl::LV2PluginInfo> effects_;
    std::vector<std::string> titles_;
    std::array<std::unique_ptr<Slot>, kSlotCount> slots_;
    double sampleRate_ = 0;
    std::string lastError_;

    ZEVOPublishedPointer<Route> route_;
    std::atomic<std::int64_t> renderErrors_ {0};
    std::atomic<int> lastStatus_ {0};
};
