// The I/O callback and the worker's delivery pass allocate nothing: global
// operator new is replaced in this executable and counts every allocation
// made while the test drives cycles through an engine with sources,
// destinations, polarity and a combined channel at work.

#include "AllocationCounting.h"
#include "HardwareBufferList.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

using tsl::test::allocationCount;
using tsl::test::countAllocations;

namespace {

// Each sample is overwritten with the constant, not added to what the buffer held.
struct Adding : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        // The index is widened before the multiplication, so a long strided buffer cannot overflow
        // int.
        for (int i = 0; i < length; ++i)
            data[std::ptrdiff_t(i) * stride] = 0.125f;
    }
};

struct Reading : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i)
            sum += data[std::ptrdiff_t(i) * stride];
    }
    double sum = 0;
};

TEST(DeviceEngineAllocations, CallbackAndDeliveryAllocateNothing)
{
    ZEVODeviceIOEngine::ChannelList in, out;
    for (std::uint32_t n = 1; n <= 2; ++n) {
        in.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, 1, n, true));
        out.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, 1, n, false));
    }
    auto combined = std::make_unique<ZEVOCustomDeviceChannel>(nullptr, 1, 3);
    combined->setDataBufferLength(ZEVOCustomDeviceChannel::kLargestBlock);
    combined->setSecondChanIndex(1);
    // Taken before the move below, which leaves combined null.
    ZEVOCustomDeviceChannel* c = combined.get();
    in.push_back(std::move(combined));

    Adding source;
    Reading r1, r2, r3, played;
    in[0]->addDataDestination(&r1);
    in[1]->addDataDestination(&r2);
    in[1]->setInvertPolarity(true);
    c->addDataDestination(&r3);
    out[0]->addDataSource(&source);
    // The same source is attached twice to output 0 and once more to output 1.
    out[0]->addDataSource(&source);
    out[0]->addDataDestination(&played);
    out[1]->setInvertPolarity(true);
    out[1]->addDataSource(&source);

    ZEVODeviceIOEngine engine(in, out);
    engine.initializeBuffers({2});
    tsl::test::HardwareBuffers input({2}, 512);
    // Channel 0 carries a rising ramp and channel 1 its negative: sample 3 is 3 and -3.
    input.fill([](auto, auto j, auto ch) { return float(j) * (ch ? -1.0f : 1.0f); });
    tsl::test::HardwareBuffers output({2}, 20000);
    tsl::test::HardwareBuffers shortOutput({2}, 512);

    // Counting starts only now, since building the channels, lists and buffers allocates.
    countAllocations = true;
    for (int k = 0; k < 200; ++k) {
        // Even cycles use the 512-frame output and odd ones the 20000-frame output, while the
        // input stays at 512 frames.
        ZEVODeviceIOEngine::deviceIOProc(1, nullptr, &input.list(), nullptr,
                                         k % 2 ? &output.list() : &shortOutput.list(), nullptr, &engine);
        // Draining on every tenth cycle lets the work of several callbacks gather between passes.
        if (k % 10 == 0)
            engine.drain();
    }
    // The last pass inside the loop is at k = 190, so this one takes up what cycles 191 to 199
    // left.
    engine.drain();
    // Switched off before the expectations, so that nothing the test framework allocates is
    // counted.
    countAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
    // An allocation count of 0 would also result if no data had moved; the sums show that samples
    // reached the combined channel's reader and the playback reader.
    EXPECT_NE(r3.sum, 0.0);
    EXPECT_NE(played.sum, 0.0);
    // Runs while the source and readers still exist: they are declared after the channel lists and
    // so are destroyed before them.
    for (auto& ch : in)
        ch->waitForReaders();
    for (auto& ch : out)
        ch->waitForReaders();
}

} // namespace
