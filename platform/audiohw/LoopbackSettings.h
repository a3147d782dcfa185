#pragma once
// The simulated system between the loopback device's outputs and its
// inputs, read from the user defaults each time the device starts I/O:
//
//   "TessalineLoopbackDelayKey"           integer, samples (default 0, at most kMaxDelay)
//   "TessalineLoopbackGainKey"            real, linear gain (default 1)
//   "TessalineLoopbackImpulseResponseKey" array of reals, at most kMaxTaps taps
//                                         (5.4 s at 48 kHz: a real room's
//                                         response; default none: a plain wire)
//   "TessalineLoopbackNoiseRMSKey"        real, RMS of added white noise, full scale (default 0)
//   "TessalineLoopbackFreeRunningKey"     bool: run cycles back to back instead of
//                                         in real time (default false; for tests
//                                         and benchmarks)
//
// Output k then comes back on input k as
//   in(t) = gain · Σ h[i] · out(t − delay − i) + noise(t),
// t counted from what the output played: a cycle's output block comes back
// in the next cycle's input, so a wire's round trip is the delay plus one
// I/O buffer (delay 37 at 512 frames: 549 samples). A dual FFT
// measurement's reference delay set to that lines the wire up.

#include "UserDefaults.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tsl {

inline const std::string kLoopbackDelayKey = "TessalineLoopbackDelayKey";
inline const std::string kLoopbackGainKey = "TessalineLoopbackGainKey";
inline const std::string kLoopbackImpulseResponseKey = "TessalineLoopbackImpulseResponseKey";
inline const std::string kLoopbackNoiseRMSKey = "TessalineLoopbackNoiseRMSKey";
inline const std::string kLoopbackFreeRunningKey = "TessalineLoopbackFreeRunningKey";

struct LoopbackSettings {
    static constexpr std::uint32_t kMaxDelay = 1u << 20;
    static constexpr std::uint32_t kMaxTaps = 1u << 18;

    std::uint32_t delay = 0;
    double gain = 1.0;
    std::vector<float> impulseResponse; // empty: a single tap of 1
    double noiseRMS = 0.0;
    bool freeRunning = false;

    // Values out of range are clamped and malformed ones replaced by their
    // default; each such repair is described in `problems`.
    static LoopbackSettings fromUserDefaults(const UserDefaults& defaults,
                                             std::vector<std::string>* problems = nullptr);
};

} // namespace tsl
