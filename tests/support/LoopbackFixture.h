#pragma once
// The loopback device's simulated system, and an I/O callback that plays a
// known signal on one output channel and records one input channel by
// sample time.

#include "AudioHardware.h"
#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "LoopbackOnlyProcess.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace tsl::test {

// Sets the simulated system for the next start of a loopback device; the
// keys not given read as their defaults.
struct Simulation {
    std::int64_t delay = 0;
    double gain = 1.0;
    tsl::Array impulseResponse;
    double noiseRMS = 0.0;
    bool freeRunning = true;

    Simulation& withDelay(std::int64_t v)
    {
        delay = v;
        return *this;
    }
    Simulation& withGain(double v)
    {
        gain = v;
        return *this;
    }
    Simulation& withImpulseResponse(tsl::Array v)
    {
        impulseResponse = std::move(v);
        return *this;
    }
    Simulation& withNoise(double rms)
    {
        noiseRMS = rms;
        return *this;
    }
    Simulation& paced()
    {
        freeRunning = false;
        return *this;
    }

    void apply() const
    {
        auto& d = UserDefaults::standard();
        d.setInteger(delay, kLoopbackDelayKey);
        d.setDouble(gain, kLoopbackGainKey);
        if (impulseResponse.empty())
            d.removeObjectForKey(kLoopbackImpulseResponseKey);
        else
            d.setObject(impulseResponse, kLoopbackImpulseResponseKey);
        d.setDouble(noiseRMS, kLoopbackNoiseRMSKey);
        d.setBool(freeRunning, kLoopbackFreeRunningKey);
    }
};

// Plays `signal[t]` on output channel `outputChannel` (0-based) at output
// sample time t and records input channel `inputChannel` at input sample
// time t into `recorded`, until it is full. Allocates nothing while running.
class LoopRecorder {
public:
    LoopRecorder(std::vector<float> signal, std::size_t frames, std::uint32_t outputChannel = 0,
                 std::uint32_t inputChannel = 0)
        : signal_(std::move(signal)),
          recorded_(frames, -999.0f),
          outputChannel_(outputChannel),
          inputChannel_(inputChannel)
    {
    }

    static int proc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList* in, const AudioTimeStamp* inTime,
                    AudioBufferList* out, const AudioTimeStamp* outTime, void* client)
    {
        auto* self = static_cast<LoopRecorder*>(client);
        self->cycles_.fetch_add(1);
        if (out && out->mNumberBuffers > 0) {
            const AudioBuffer& b = out->buffer(0);
            const std::uint32_t frames = b.mDataByteSize / (4 * b.mNumberChannels);
            const auto t0 = std::uint64_t(outTime->mSampleTime);
            for (std::uint32_t j = 0; j < frames && self->outputChannel_ < b.mNumberChannels; ++j)
                if (t0 + j < self->signal_.size())
                    b.mData[j * b.mNumberChannels + self->outputChannel_] += self->signal_[t0 + j];
        }
        if (in && in->mNumberBuffers > 0) {
            const AudioBuffer& b = in->buffer(0);
            const std::uint32_t frames = b.mDataByteSize / (4 * b.mNumberChannels);
            const auto t0 = std::uint64_t(inTime->mSampleTime);
            for (std::uint32_t j = 0; j < frames && self->inputChannel_ < b.mNumberChannels; ++j)
                if (t0 + j < self->recorded_.size())
                    self->recorded_[t0 + j] = b.mData[j * b.mNumberChannels + self->inputChannel_];
            if (t0 + frames >= self->recorded_.size())
                self->done_.store(true);
        }
        return 0;
    }

    // Waits (at most `limit`) until the recording is full.
    bool waitUntilDone(std::chrono::milliseconds limit = std::chrono::seconds(20)) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done_.load()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    const std::vector<float>& recorded() const { return recorded_; }
    std::uint64_t cycles() const { return cycles_.load(); }

private:
    std::vector<float> signal_;
    std::vector<float> recorded_;
    std::uint32_t outputChannel_;
    std::uint32_t inputChannel_;
    std::atomic<bool> done_ {false};
    std::atomic<std::uint64_t> cycles_ {0};
};

// Runs one recorder on a device until it is done, then stops and
// unregisters it.
inline void runRecorder(const CAHALAudioDevice& device, LoopRecorder& recorder)
{
    const AudioDeviceIOProcID id = device.CreateIOProcID(&LoopRecorder::proc, &recorder);
    device.StartIOProc(id);
    const bool done = recorder.waitUntilDone();
    device.StopIOProc(id);
    device.DestroyIOProcID(id);
    ASSERT_TRUE(done) << "the loopback device delivered too few frames";
}

// A fixed pseudo-random sequence in ±0.5: any shift or mix-up of samples shows.
inline std::vector<float> testSignal(std::size_t n, std::uint32_t seed = 12345)
{
    std::vector<float> s(n);
    std::uint32_t x = seed;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = float(x >> 8) / float(1u << 24) - 0.5f;
    }
    return s;
}

} // namespace tsl::test
