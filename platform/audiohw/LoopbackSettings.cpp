/*
 * Reads the simulated loop's parameters key by key into a default-built LoopbackSettings. An
 * absent key silently keeps its default; a malformed delay, gain, response or noise level keeps it
 * too, but adds a message for the caller. An overlong delay or response is cut to its limit, which
 * bounds what LoopbackPath::configure() allocates from them.
 */
#include "LoopbackSettings.h"

#include <cmath>

namespace tsl {

LoopbackSettings LoopbackSettings::fromUserDefaults(const UserDefaults& defaults, std::vector<std::string>* problems)
{
    auto report = [&](const std::string& text) {
        if (problems)
            problems->push_back(text);
    };
    LoopbackSettings s;

    const Value delay = defaults.objectForKey(kLoopbackDelayKey);
    if (!delay.isNone()) {
        const double d = delay.toDouble(-1.0);
        if (!delay.isNumber() || !std::isfinite(d) || d < 0) {
            report(kLoopbackDelayKey + " is not a number of samples; no delay is used");
        } else if (d > kMaxDelay) {
            report(kLoopbackDelayKey + " is longer than " + std::to_string(kMaxDelay) + " samples; it is shortened");
            s.delay = kMaxDelay;
        } else {
            // The checks above leave d between 0 and 1048576, so the cast is well defined; it
            // drops a fraction, 37.9 becoming 37.
            s.delay = std::uint32_t(d);
        }
    }

    const Value gain = defaults.objectForKey(kLoopbackGainKey);
    if (!gain.isNone()) {
        // Negative gains pass and invert the loop's polarity.
        if (!gain.isNumber() || !std::isfinite(gain.toDouble()))
            report(kLoopbackGainKey + " is not a number; a gain of 1 is used");
        else
            s.gain = gain.toDouble();
    }

    const Value ir = defaults.objectForKey(kLoopbackImpulseResponseKey);
    if (!ir.isNone()) {
        const Array* taps = ir.array();
        bool good = taps != nullptr;
        std::vector<float> h;
        if (good) {
            for (const auto& v : *taps) {
                // One bad element rejects the whole array: leaving it out would move every later
                // tap one sample earlier.
                if (!v.isNumber() || !std::isfinite(v.toDouble())) {
                    good = false;
                    break;
                }
                h.push_back(float(v.toDouble()));
            }
        }
        if (!good) {
            report(kLoopbackImpulseResponseKey + " is not an array of numbers; it is ignored");
        } else {
            if (h.size() > kMaxTaps) {
                report(kLoopbackImpulseResponseKey + " has more than " + std::to_string(kMaxTaps) + " taps; it is cut");
                // Keeps the first 262144 taps and drops the tail.
                h.resize(kMaxTaps);
            }
            s.impulseResponse = std::move(h);
        }
    }

    const Value noise = defaults.objectForKey(kLoopbackNoiseRMSKey);
    if (!noise.isNone()) {
        const double n = noise.toDouble(-1.0);
        if (!noise.isNumber() || !std::isfinite(n) || n < 0)
            report(kLoopbackNoiseRMSKey + " is not a non-negative number; no noise is added");
        else
            s.noiseRMS = n;
    }

    // Unlike the other keys, a malformed value here adds no message.
    s.freeRunning = defaults.boolForKey(kLoopbackFreeRunningKey);
    return s;
}

} // namespace tsl
