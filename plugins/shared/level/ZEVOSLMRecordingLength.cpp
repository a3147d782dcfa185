/*
 * Converts a length in seconds to samples and deals out each audio block's frames until that
 * length is used up.
 */
#include "ZEVOSLMRecordingLength.h"

#include <cmath>

std::uint64_t ZEVOSLMRecordingLength::samplesFor(double seconds, double rate)
{
    const double samples = seconds * rate;
    if (!std::isfinite(samples) || !(seconds > 0.0) || !(rate > 0.0) || samples >= 1.8e19)
        return 0;
    return std::uint64_t(std::llround(samples));
}

std::uint64_t ZEVOSLMRecordingLength::takeForAudio(std::uint64_t frames, bool& reached)
{
    const std::uint64_t target = samplesToRecord();
    const std::uint64_t done = audioRecorded();
    // With 110400 wanted and 110000 done, a block of 512 yields 400. The test keeps the unsigned
    // difference from wrapping.
    const std::uint64_t missing = target > done ? target - done : 0;
    const std::uint64_t take = frames < missing ? frames : missing;
    audioRecorded_.store(done + take, std::memory_order_release);
    reached = done + take >= target;
    return take;
}
