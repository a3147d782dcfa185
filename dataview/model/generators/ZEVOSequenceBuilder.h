#pragma once
// Builds a generator's period (a frequency-domain sweep) on a thread of its
// own and publishes it into the generator's sequence, so the main thread
// never waits for a long build and the audio thread keeps playing the
// current period until the new one is in (ZEVOGeneratorSequence's swap: no
// lock, no allocation on the audio thread).
//
// Only the latest request counts: a request made while a build runs tells
// that build it is superseded (it stops at its next check) and its result is
// dropped. The thread starts with a request and ends when nothing is left to
// build. Destroying the builder drops what is pending or running without
// waiting for it: a running build finishes on its own thread and touches
// nothing of the owner afterwards.

#include "ZEVOGeneratorSequence.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ZEVOSequenceBuilder {
public:
    // True once the build in hand no longer counts.
    using Superseded = std::function<bool()>;
    // The period, or nothing when it cannot be built (memory) or was superseded.
    using Build = std::function<std::optional<std::vector<double>>(const Superseded&)>;

    explicit ZEVOSequenceBuilder(ZEVOGeneratorSequence& target);
    ~ZEVOSequenceBuilder();
    ZEVOSequenceBuilder(const ZEVOSequenceBuilder&) = delete;
    ZEVOSequenceBuilder& operator=(const ZEVOSequenceBuilder&) = delete;

    // Returns at once; the build runs on the builder's thread.
    void request(Build build);
    // Returns once the latest request is published or dropped: for a start
    // that needs the new period, exports and tests.
    void wait() const;
    // Whether a request is still pending or being built.
    bool busy() const;

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};
