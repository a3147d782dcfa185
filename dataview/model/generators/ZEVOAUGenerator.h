#pragma once
// Plays an installed LV2 generator plug-in (audio out, no audio in) for the
// signal generator tool: lists the installed generators, hosts the chosen
// one at the output device's rate and, on the audio I/O thread, renders it
// in slices of at most kMaximumFramesPerSlice frames, adding its first two
// outputs (a mono plug-in's one output to both) with the base amplitude and
// pan law to the tool's two channels.
//
// The "graph" is the hosted instance and its running state: it exists from
// initData() (or decoding) on, runs between a switch on and a switch off,
// and the instance is active exactly while it runs. Everything but the fill
// runs on the main thread. The fill takes no lock: the instance it renders
// is published through an atomic pointer, and every change of the hosted
// instance withdraws it and waits for a fill in progress to leave first.
//
// A name that matches no listed plug-in, an empty list, or a plug-in that
// cannot be hosted (a feature we do not provide) hosts nothing new: the
// current plug-in stays, setAUWithCompName answers false and
// lastErrorMessage() says why.
//
// The archive holds only the base settings; the tool keeps the chosen
// plug-in's name and restores it with setAUWithCompName.

#include "LV2World.h"
#include "ZEVOGenerator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tsl {
class LV2Instance;
}

// The component types of the listing: generators and effects.
constexpr std::uint32_t kZEVOAUTypeGenerator = ZEVOFourCharCode("augn");
constexpr std::uint32_t kZEVOAUTypeEffect = ZEVOFourCharCode("aufx");

struct ZEVOAUComponentDescription {
    std::uint32_t componentType = 0;
    std::string pluginURI; // names the plug-in as subtype and manufacturer would
    bool operator==(const ZEVOAUComponentDescription&) const = default;
};

struct ZEVOAUComponent {
    ZEVOAUComponentDescription description;
    std::string manufacturerName; // the plug-in's author
    std::string unitName; // the plug-in's name, possibly empty
    std::string componentName; // the plug-in's URI
    // The unit's name, or the component's when it has none.
    const std::string& displayName() const { return unitName.empty() ? componentName : unitName; }
};

// Installed plug-ins of a type: kZEVOAUTypeGenerator or kZEVOAUTypeEffect
// (none of any other type), in the world's order.
int componentCountForAUType(std::uint32_t type, const tsl::LV2World& world = tsl::LV2World::shared());
// Writes the first `count` of them (at most as many as there are) to `list`.
void getComponentsForAUType(std::uint32_t type, ZEVOAUComponent* list, int count,
                            const tsl::LV2World& world = tsl::LV2World::shared());

// What the generator asks of the window that shows its plug-in's editor.
class ZEVOAUViewHost {
public:
    virtual ~ZEVOAUViewHost() = default;
    // Drops the editor of the plug-in that is about to go away.
    virtual void removeAUView() = 0;
};

class ZEVOAUGenerator : public ZEVOGenerator {
public:
    static constexpr int kMaximumFramesPerSlice = 512;
    // The rate a plug-in is hosted at until the device's rate is given.
    static constexpr double kDefaultSampleRate = 44100.0;

    // Over the shared world.
    ZEVOAUGenerator();
    // Over `world`, which must outlive the generator.
    explicit ZEVOAUGenerator(tsl::LV2World& world);
    explicit ZEVOAUGenerator(tsl::DecodeTag tag);
    ~ZEVOAUGenerator() override;

    // Base defaults and a new, empty graph: a plug-in hosted before is
    // dropped (its editor told first).
    void initData() override;
    // Off to on starts the graph (when it exists), on to off stops it. No
    // change report.
    void setRunningState(bool on) override;
    // Switched on and the graph running.
    bool isOn() const override;
    // Adds N frames of the plug-in into both channels (frame i at i · stride).
    void fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames, unsigned bufferIndexOffset) override;

    // Rebuilds the list of installed generators and answers its length.
    int getAUCompCount();
    // Empty description / name for an index outside the list.
    ZEVOAUComponentDescription getAUCompDescAtIndex(int index) const;
    std::string getAUCompNameAtIndex(int index) const;
    // The first listed plug-in of that name; 0 when none has it.
    int getCompIndexWithName(const std::string& name) const;
    // That plug-in's description, the first one's when none has the name,
    // an empty one when the list is empty.
    ZEVOAUComponentDescription getDescWithCompName(const std::string& name) const;
    // Hosts the listed generator of that name (the list is built first when
    // it never was), at sampleRate() or kDefaultSampleRate while none is
    // set. The editor of the plug-in it replaces is told first; a running
    // graph plays the new one at once. False, with the current plug-in kept,
    // when the name is not listed or the plug-in cannot be hosted.
    bool setAUWithCompName(const std::string& name);
    // The hosted instance, nullptr when none. Its parameters may be set from
    // the main thread while it plays; it is replaced (with a "currentAU"
    // change report) by hosting and by a new sample rate.
    tsl::LV2Instance* currentAU() const { return target_.get(); }
    // Not owned; nullptr for none.
    void setAUViewController(ZEVOAUViewHost* controller) { auViewController_ = controller; }

    // 0 until set. Setting a rate (Hz, positive) sets the sample period and
    // hosts the plug-in again at that rate with its state and parameter
    // values. False, with nothing changed, for a rate that is not positive;
    // false, with the rate taken but nothing hosted, when the plug-in cannot
    // run at it.
    double sampleRate() const { return sampleRate_; }
    bool setSampleRate(double rate);

    // "Name: \t\t<name>\nManufacturer: \t<author>\nComponent: \t<URI>\n" of
    // the hosted plug-in, with empty fields when none is hosted.
    std::string getInfoString() const;
    // Why the last hosting or rate change failed; empty after a success.
    const std::string& lastErrorMessage() const { return lastError_; }

    // Frames rendered since the graph last started.
    std::int64_t sampleTime() const { return sampleTime_.load(std::memory_order_relaxed); }
    // The frame count of the last fill request, played or not.
    int inDataLength() const { return inDataLength_.load(std::memory_order_relaxed); }
    // The hosted plug-in's largest slice, 0 when none is hosted.
    int maxAUFrameSize() const;
    bool isGraphRunning() const { return graphRunning_.load(); }

    std::string archiveClassName() const override;
    // The base settings, then a new graph; the archived switch is applied
    // again, which starts nothing (it is already set), so a generator
    // decoded as on plays only after a later switch from off to on.
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

private:
    void createGraph();
    void startGraph();
    void stopGraph();
    // Stops the graph and drops the hosted plug-in; `tellView` is false in
    // the destructor, when the editor window may be gone already.
    void destroyGraph(bool tellView);
    // Hosts nothing from now on; the editor and the observers are told.
    void dropTarget();
    // Makes `next` the hosted plug-in, the old one withdrawn and freed.
    void replaceTarget(std::unique_ptr<tsl::LV2Instance> next, const ZEVOAUComponent& component);
    // Takes the instance away from the fill and waits until no fill uses it.
    void withdraw();
    void fail(std::string message);
    int indexWithName(const std::string& name) const;

    tsl::LV2World* world_;
    ZEVOAUViewHost* auViewController_ = nullptr;
    double sampleRate_ = 0;
    std::vector<ZEVOAUComponent> mAUList_;
    bool listBuilt_ = false;
    std::unique_ptr<tsl::LV2Instance> target_;
    ZEVOAUComponent targetComponent_;
    bool graphCreated_ = false;
    std::atomic<bool> graphRunning_ {false};
    std::string lastError_;

    // Shared with the fill.
    std::atomic<tsl::LV2Instance*> live_ {nullptr};
    std::atomic<int> fillsInside_ {0};
    std::atomic<std::int64_t> sampleTime_ {0};
    std::atomic<int> inDataLength_ {0};
};
