#pragma once
// Shared by the device tests: data sources and destinations with known
// behaviour, and the loopback devices' settings.

#include "AudioHardware.h"
#include "AudioHardwareTypes.h"
#include "ConditionWait.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVODataProtocols.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace devtest {

inline void setFreeRunning(bool freeRunning)
{
    tsl::UserDefaults::standard().setBool(freeRunning, tsl::kLoopbackFreeRunningKey);
}

// Every call and the samples it carried, copied out.
struct RecordingDestination : ZEVODataDestination {
    struct Call {
        const float* data;
        ZEVODeviceChannel* channel;
        int length;
        int stride;
        std::vector<float> samples;
    };
    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        Call call {data, channel, length, stride, {}};
        for (int i = 0; i < length; ++i)
            call.samples.push_back(data[std::ptrdiff_t(i) * stride]);
        calls.push_back(std::move(call));
    }
    std::vector<float> allSamples()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<float> out;
        for (const Call& c : calls)
            out.insert(out.end(), c.samples.begin(), c.samples.end());
        return out;
    }
    std::mutex mutex;
    std::vector<Call> calls;
};

// Writes value(k) for its k-th sample overall, and records each call.
struct SequenceSource : ZEVODataSource {
    explicit SequenceSource(std::function<float(std::uint64_t)> f) : value(std::move(f)) {}
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        lengths.push_back(length);
        for (int i = 0; i < length; ++i)
            data[std::ptrdiff_t(i) * stride] = value(next++);
    }
    std::function<float(std::uint64_t)> value;
    std::uint64_t next = 0;
    std::vector<int> lengths;
};

// Counts 1, 2, 3, ... on the I/O thread, without allocating.
struct CountingSource : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i)
            data[std::ptrdiff_t(i) * stride] = static_cast<float>(++count);
    }
    std::uint64_t count = 0;
};

// Checks on the worker that the counted samples arrive in order: leading
// zeros (the loop's latency), then first, first + 1, ... with nothing lost
// or repeated.
struct SequenceChecker : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i) {
            const double v = data[std::ptrdiff_t(i) * stride];
            const std::uint64_t seen = received.load(std::memory_order_relaxed);
            if (seen == 0) {
                if (v == 0.0)
                    continue;
                first = v;
            } else if (v != last + 1.0) {
                faults.fetch_add(1);
            }
            last = v;
            received.store(seen + 1, std::memory_order_relaxed);
        }
    }
    std::atomic<std::uint64_t> received {0};
    std::atomic<int> faults {0};
    double first = 0.0;
    double last = 0.0;
};

using testsupport::waitFor;

} // namespace devtest
