// The device data path driven by hand: the test calls the I/O callback with
// buffer lists it built and waits for the worker's delivery.

#include "DeviceTestSupport.h"
#include "HardwareBufferList.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceIOEngine.h"
#include "ZEVOSineGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

using devtest::RecordingDestination;
using devtest::SequenceSource;
using tsl::test::HardwareBuffers;

namespace {

// Drives the I/O engine by hand: cycle() plays the hardware and calls the callback on the test's
// own thread, the engine stores what came in, and its worker hands the blocks to the channels'
// destinations. A test calls makeChannels(), then start(), attaches sources and destinations, runs
// cycles and calls drain() before it looks at what arrived. holdDelivery() keeps the worker off
// while its result lives, which makes the size of a backlog exact. The engine works on the
// fixture's own channel lists, so a channel added to them after start() takes part, and the lists
// must outlive the engine.
class Engine : public ::testing::Test {
protected:
    // Hardware input channels 1 ... n and output channels 1 ... m.
    void makeChannels(std::uint32_t inputs, std::uint32_t outputs)
    {
        // Channel numbers count from 1 and list positions from 0, so in[0] is channel 1. The
        // object id 7 is the one cycle() passes to the callback.
        for (std::uint32_t n = 1; n <= inputs; ++n)
            in.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, 7, n, true));
        for (std::uint32_t n = 1; n <= outputs; ++n)
            out.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, 7, n, false));
    }
    // Call it after start(), since it needs the engine for the hold. The list owns the new
    // channel; the returned pointer is for attaching destinations and is valid as long as the
    // channel stays in the list.
    ZEVOCustomDeviceChannel* addCombined(std::uint64_t first, std::uint64_t second, const char* op, float g1, float g2)
    {
        auto c = std::make_unique<ZEVOCustomDeviceChannel>(nullptr, 7, static_cast<std::uint32_t>(in.size() + 1));
        // Gives the channel room for the largest block before the worker can see it.
        c->setDataBufferLength(ZEVOCustomDeviceChannel::kLargestBlock);
        c->setFirstChanIndex(first);
        c->setSecondChanIndex(second);
        c->setOperation(op);
        c->setFirstGain(g1);
        c->setSecondGain(g2);
        ZEVOCustomDeviceChannel* raw = c.get();
        // The worker walks this list during a pass, and push_back may move its storage. The hold
        // lasts to the end of the function and so covers the append.
        const auto hold = engine->holdDelivery();
        in.push_back(std::move(c));
        return raw;
    }
    // Each entry is the channel count of one input stream: {2, 1} means a stereo buffer followed
    // by a mono one. An empty list stands for a device without inputs.
    void start(const std::vector<std::uint32_t>& streams)
    {
        engine = std::make_unique<ZEVODeviceIOEngine>(in, out);
        engine->initializeBuffers(streams);
    }
    // Runs one callback synchronously. A null list leaves that direction out, and the engine
    // travels as the callback's client pointer.
    void cycle(tsl::AudioBufferList* input, tsl::AudioBufferList* output = nullptr)
    {
        ZEVODeviceIOEngine::deviceIOProc(7, nullptr, input, nullptr, output, nullptr, engine.get());
    }
    // Ends the engine while the channels it refers to still exist.
    void TearDown() override { engine.reset(); }

    ZEVODeviceIOEngine::ChannelList in;
    ZEVODeviceIOEngine::ChannelList out;
    // Declared after the lists, so it is also destroyed before them.
    std::unique_ptr<ZEVODeviceIOEngine> engine;
};

// Sample value that tells buffer, channel and frame apart.
float code(std::uint32_t buffer, std::uint32_t frame, std::uint32_t channel)
{
    // Frame 5 of channel 1 in buffer 1 gives 100000 + 20000 + 5 + 1 = 120006. The codes stay
    // distinct for fewer than 20000 frames and up to five channels a buffer, and whole numbers up
    // to 16777216 are exact in a float.
    return float(buffer * 100000 + channel * 20000 + frame + 1);
}

// Positions count samples across all buffers of a frame. With buffers of 2, 0 and 3 channels,
// positions 0 and 1 lie in buffer 0, the empty buffer is passed over, 2 to 4 lie in buffer 2, and
// 5 is the first one outside.
TEST_F(Engine, MapsChannelPositionsOntoBuffers)
{
    HardwareBuffers hw({2, 0, 3}, 4);
    struct Case {
        std::uint64_t position;
        bool found;
        std::uint32_t buffer, offset;
    };
    for (const Case& c : {Case {0, true, 0, 0}, Case {1, true, 0, 1}, Case {2, true, 2, 0}, Case {4, true, 2, 2},
                          Case {5, false, 0, 0}, Case {100, false, 0, 0}}) {
        const auto where = ZEVODeviceIOEngine::bufferIndexForChannel(hw.list(), c.position);
        // Stops here on a mismatch, because the checks below dereference the result.
        ASSERT_EQ(where.has_value(), c.found) << c.position;
        if (c.found) {
            EXPECT_EQ(where->buffer, c.buffer) << c.position;
            EXPECT_EQ(where->offset, c.offset) << c.position;
        }
    }
    HardwareBuffers none({}, 4);
    EXPECT_FALSE(ZEVODeviceIOEngine::bufferIndexForChannel(none.list(), 0));
}

TEST_F(Engine, DeliversEachInputChannelAtItsOffsetWithTheStreamsStride)
{
    // Two streams: a stereo one and a mono one.
    makeChannels(3, 0);
    start({2, 1});
    RecordingDestination d1, d2, d3;
    in[0]->addDataDestination(&d1);
    in[1]->addDataDestination(&d2);
    in[2]->addDataDestination(&d3);

    HardwareBuffers hw({2, 1}, 512);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass is shifted by 0.5, so a block delivered again from the first pass would
        // not match.
        hw.fill([&](auto b, auto j, auto c) { return code(b, j, c) + float(pass) * 0.5f; });
        cycle(&hw.list());
        // Draining after each cycle keeps the two cycles from being merged into one delivery; the
        // count of two calls below depends on it.
        engine->drain();
    }
    for (auto* d : {&d1, &d2, &d3})
        ASSERT_EQ(d->calls.size(), 2u);
    EXPECT_EQ(d1.calls[0].stride, 2);
    EXPECT_EQ(d2.calls[0].stride, 2);
    EXPECT_EQ(d3.calls[0].stride, 1);
    // Both stereo channels are handed pointers into the same interleaved block, one sample apart,
    // rather than separate copies.
    EXPECT_EQ(d2.calls[0].data, d1.calls[0].data + 1);
    for (int pass = 0; pass < 2; ++pass) {
        const float shift = float(pass) * 0.5f;
        EXPECT_EQ(d1.calls[pass].length, 512);
        EXPECT_EQ(d1.calls[pass].channel, in[0].get());
        for (std::uint32_t j = 0; j < 512; ++j) {
            ASSERT_EQ(d1.calls[pass].samples[j], code(0, j, 0) + shift);
            ASSERT_EQ(d2.calls[pass].samples[j], code(0, j, 1) + shift);
            ASSERT_EQ(d3.calls[pass].samples[j], code(1, j, 0) + shift);
        }
    }
}

// With blocks of 4096 frames, three cycles leave 12288 frames and four leave 16384, which fills
// the buffer. A fifth is refused and the count stays at 16384.
TEST_F(Engine, ABehindWorkerGetsEverythingUpToTheCapacityAndLaterBlocksAreDropped)
{
    makeChannels(1, 0);
    start({1});
    RecordingDestination d;
    in[0]->addDataDestination(&d);
    HardwareBuffers hw({1}, 4096);
    float next = 1;
    struct Run {
        int cycles;
        std::int64_t delivered;
    };
    for (const Run& run : {Run {3, 12288}, Run {4, 16384}, Run {5, 16384}}) {
        d.calls.clear();
        // Taken before the cycles advance the counter. In the last run 20480 values are made and
        // the first 16384 must arrive, so it is the newest block that is lost, not the oldest.
        const float firstValue = next;
        {
            // Hold the worker off, as if it were busy, while the cycles come.
            const auto hold = engine->holdDelivery();
            for (int k = 0; k < run.cycles; ++k) {
                hw.fill([&](auto, auto, auto) { return next++; });
                cycle(&hw.list());
            }
            // Read while the hold is in force; once it ends the worker may empty the buffer at any
            // moment.
            EXPECT_EQ(engine->pendingFrames(), run.delivered) << run.cycles;
        }
        engine->drain();
        const std::vector<float> got = d.allSamples();
        ASSERT_EQ(std::int64_t(got.size()), run.delivered) << run.cycles;
        // The backlog of several cycles comes as a single call, not as one call per cycle.
        ASSERT_EQ(d.calls.size(), 1u) << "one block per pass";
        for (std::size_t k = 0; k < got.size(); ++k)
            ASSERT_EQ(got[k], firstValue + float(k)) << run.cycles << " cycles, sample " << k;
    }
    EXPECT_EQ(engine->pendingFrames(), 0);
}

TEST_F(Engine, SumsEveryOutputSourceAtAnyBufferLength)
{
    makeChannels(0, 2);
    start({});
    // The lengths lie below the capacity, exactly at it, one frame above and well above, so the
    // step from one request to several is crossed.
    for (const std::uint32_t frames : {512u, 16384u, 16385u, 20000u}) {
        // New sources for each length make the ramp begin at 0 again.
        SequenceSource ramp([](std::uint64_t k) { return float(k); });
        SequenceSource constant([](std::uint64_t) { return 0.25f; });
        out[1]->addDataSource(&ramp);
        out[1]->addDataSource(&constant);
        HardwareBuffers hw({2}, frames);
        hw.at(0, 0, 0) = 7.0f; // another channel's sample stays as it was
        cycle(nullptr, &hw.list());
        for (std::uint32_t j = 0; j < frames; ++j)
            ASSERT_EQ(hw.at(0, j, 1), float(j) + 0.25f) << frames << " frames, frame " << j;
        EXPECT_EQ(hw.at(0, 0, 0), 7.0f);
        // Longer blocks are asked for in pieces the scratch holds.
        int asked = 0;
        // At 20000 frames no single request may cover the block, so at least two are needed, and
        // together they must ask for exactly 20000.
        for (int n : ramp.lengths) {
            EXPECT_LE(n, int(ZEVODeviceIOEngine::kCapacityFrames));
            asked += n;
        }
        EXPECT_EQ(asked, int(frames));
        out[1]->removeDataSource(&ramp);
        out[1]->removeDataSource(&constant);
        // The sources are locals of this round; waiting after their removal makes sure no reader
        // still uses them when they are destroyed.
        out[1]->waitForReaders();
    }
}

TEST_F(Engine, AToneOnSeveralRoutesIsRenderedOncePerCycle)
{
    // A 1 kHz tone of amplitude 0.25 at 48 kHz: each route of it plays the
    // same continuous sine, a channel routed twice plays it twice over.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> routes; // output positions, in order
    };
    const Case cases[] = {
        {"outputs 1 and 2", {0, 1}},
        {"twice to output 1", {0, 0}},
        {"output 1, output 2, output 1", {0, 1, 0}},
    };
    makeChannels(0, 2);
    start({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is the sample period. At 48 kHz a 1 kHz tone repeats every 48 frames.
        ZEVOSineGenerator tone(1000.0, 0.25, 1.0 / 48000.0);
        for (std::uint32_t r : c.routes)
            out[r]->addDataSource(&tone);
        // Counts on across all blocks of a case, so the sine must keep its phase over changing
        // block lengths. A tone rendered anew for each route would run ahead here.
        std::uint64_t n = 0;
        for (const std::uint32_t frames : {512u, 333u, 512u, 16384u, 64u}) {
            HardwareBuffers hw({2}, frames);
            cycle(nullptr, &hw.list());
            for (std::uint32_t j = 0; j < frames; ++j, ++n) {
                const double sine = 0.25 * std::sin(2.0 * M_PI * 1000.0 * double(n) / 48000.0);
                for (std::uint32_t channel = 0; channel < 2; ++channel) {
                    // For the routes {0, 1, 0} output 0 counts two and peaks at 0.5, while output
                    // 1 counts one and peaks at 0.25.
                    const auto routes = std::count(c.routes.begin(), c.routes.end(), channel);
                    ASSERT_NEAR(hw.at(0, j, channel), routes * sine, 1e-6) << "frame " << n << ", output " << channel;
                }
            }
        }
        // The same tone may be attached twice to one output, so one instance is taken off for each
        // one added.
        for (std::uint32_t r : c.routes)
            out[r]->removeDataSourceFirstInstance(&tone);
        out[0]->waitForReaders();
        out[1]->waitForReaders();
    }
}

TEST_F(Engine, InvertsTheSummedOutputAndHandsTheFinishedBlockToItsDestinations)
{
    makeChannels(0, 2);
    start({});
    // The two sources sum to 0.0 in frame 0 and to 1.5 after it, which gives -0.0 and then -1.5
    // once inverted.
    SequenceSource a([](std::uint64_t k) { return k == 0 ? 0.0f : 1.0f; });
    SequenceSource b([](std::uint64_t k) { return k == 0 ? 0.0f : 0.5f; });
    out[0]->addDataSource(&a);
    out[0]->addDataSource(&b);
    out[0]->setInvertPolarity(true);
    RecordingDestination played, silent;
    out[0]->addDataDestination(&played);
    out[1]->addDataDestination(&silent); // no sources: nothing delivered

    HardwareBuffers hw({2}, 64);
    cycle(nullptr, &hw.list());
    // Zero and negative zero compare equal, so only the sign bit tells that the value was negated.
    // Subtracting the sample from zero would leave +0.0.
    EXPECT_TRUE(std::signbit(hw.at(0, 0, 0))) << "+0.0 becomes -0.0";
    EXPECT_EQ(hw.at(0, 0, 0), 0.0f);
    for (std::uint32_t j = 1; j < 64; ++j)
        ASSERT_EQ(hw.at(0, j, 0), -1.5f);
    engine->drain();
    ASSERT_EQ(played.calls.size(), 1u);
    EXPECT_EQ(played.calls[0].length, 64);
    // The device buffer is interleaved with a stride of 2; the destination gets the finished
    // channel packed.
    EXPECT_EQ(played.calls[0].stride, 1) << "a copy of the channel";
    EXPECT_TRUE(std::signbit(played.calls[0].samples[0]));
    EXPECT_EQ(played.calls[0].samples[5], -1.5f);
    EXPECT_TRUE(silent.calls.empty());

    // An empty block: the sources are asked for nothing, the destinations get nothing.
    HardwareBuffers empty({2}, 0);
    // The source is still called, with a length of 0, whereas the destination's count of calls
    // stays at one.
    cycle(nullptr, &empty.list());
    engine->drain();
    EXPECT_EQ(a.lengths.back(), 0);
    EXPECT_EQ(played.calls.size(), 1u);
}

TEST_F(Engine, OutputBlocksReachTheirDestinationsOnTheWorkerInStepWithTheInput)
{
    // Each block as it arrives: its thread, its pass and its samples.
    struct Arrivals : ZEVODataDestination {
        struct Block {
            ZEVODeviceChannel* channel;
            std::thread::id thread;
            std::uint64_t pass;
            std::vector<float> samples;
        };
        void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override
        {
            // Thread and pass are noted inside the call, since the pass number is 0 outside a
            // delivery.
            Block b {channel, std::this_thread::get_id(), ZEVODeviceIOEngine::currentPass(), {}};
            for (int i = 0; i < length; ++i)
                b.samples.push_back(data[std::ptrdiff_t(i) * stride]);
            std::lock_guard<std::mutex> lock(mutex);
            blocks.push_back(std::move(b));
        }
        std::mutex mutex;
        std::vector<Block> blocks;
    };
    makeChannels(1, 2);
    start({1});
    SequenceSource ramp([](std::uint64_t k) { return float(k + 1); });
    out[1]->addDataSource(&ramp);
    Arrivals arrivals;
    in[0]->addDataDestination(&arrivals);
    out[1]->addDataDestination(&arrivals);
    constexpr std::uint32_t kFrames = 256;
    // Cycles stored one or three at a time before the worker takes them.
    std::uint32_t cycles = 0;
    // Four passes take 1 + 3 + 1 + 3 = 8 cycles. Each pass brings one block for the output and one
    // for the input, 256 or 768 frames long, which makes eight blocks.
    for (const int together : {1, 3, 1, 3}) {
        {
            // Holding the worker over the whole batch makes its cycles arrive together in one
            // pass.
            const auto hold = engine->holdDelivery();
            for (int k = 0; k < together; ++k, ++cycles) {
                HardwareBuffers input({1}, kFrames);
                // Frame f of the device is -(f + 1) on the input, the exact negative of what the
                // ramp plays in the same cycle.
                input.fill([&](auto, auto j, auto) { return -float(cycles * kFrames + j + 1); });
                HardwareBuffers output({2}, kFrames);
                cycle(&input.list(), &output.list());
            }
        }
        engine->drain();
    }
    // Detaching and draining first leaves the worker nothing more to add while the blocks are read
    // below without the lock.
    out[1]->removeDataDestination(&arrivals);
    in[0]->removeDataDestination(&arrivals);
    engine->drain();

    ASSERT_EQ(arrivals.blocks.size(), 8u) << "one block of each channel per pass";
    std::vector<float> played, heard;
    // Blocks come in pairs, one pair per pass, with the output at the even index.
    for (std::size_t i = 0; i < arrivals.blocks.size(); i += 2) {
        const auto& first = arrivals.blocks[i];
        const auto& second = arrivals.blocks[i + 1];
        EXPECT_NE(first.thread, std::this_thread::get_id()) << "never on the thread that ran the callback";
        EXPECT_EQ(first.thread, second.thread);
        EXPECT_NE(first.pass, 0u);
        EXPECT_EQ(first.pass, second.pass) << "both in one pass";
        EXPECT_EQ(first.channel, out[1].get()) << "the output first";
        EXPECT_EQ(second.channel, in[0].get());
        ASSERT_EQ(first.samples.size(), second.samples.size()) << "the same frames of the device";
        // Frame f of the device was played as f + 1 and came in as -(f + 1).
        for (std::size_t j = 0; j < first.samples.size(); ++j)
            ASSERT_EQ(first.samples[j], -second.samples[j]) << "pass " << i / 2 << ", frame " << j;
        played.insert(played.end(), first.samples.begin(), first.samples.end());
        heard.insert(heard.end(), second.samples.begin(), second.samples.end());
    }
    ASSERT_EQ(played.size(), std::size_t(cycles) * kFrames);
    for (std::size_t f = 0; f < played.size(); ++f)
        ASSERT_EQ(played[f], float(f + 1)) << "frame " << f;
    EXPECT_EQ(ZEVODeviceIOEngine::currentPass(), 0u) << "outside a pass";
}

// Output the callback could not stage for the input's frames (a block of
// another length) reaches the destinations as silence of the input's
// length, never as the samples of an earlier cycle, and nothing is told
// as lost: the silence keeps the place.
TEST_F(Engine, OutputOfAnotherLengthThanTheInputArrivesAsSilenceInItsPlace)
{
    struct Kept : ZEVODataDestination {
        void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
        {
            for (int i = 0; i < length; ++i)
                samples.push_back(data[std::ptrdiff_t(i) * stride]);
        }
        void dataDropped(ZEVODeviceChannel*, std::uint64_t frames) override { dropped += frames; }
        std::vector<float> samples;
        std::uint64_t dropped = 0;
    };
    makeChannels(1, 1);
    start({1});
    // The ramp starts at 1, so a delivered 0 can only be silence and not a played sample.
    SequenceSource ramp([](std::uint64_t k) { return float(k + 1); });
    out[0]->addDataSource(&ramp);
    Kept kept;
    out[0]->addDataDestination(&kept);
    constexpr std::uint32_t kFrames = 256;
    // The middle cycle plays 128 frames beside 256 input frames. Its whole place of 256 frames
    // becomes silence, not just the missing half.
    for (const std::uint32_t outputFrames : {kFrames, kFrames / 2, kFrames}) {
        {
            const auto hold = engine->holdDelivery();
            HardwareBuffers input({1}, kFrames);
            HardwareBuffers output({1}, outputFrames);
            cycle(&input.list(), &output.list());
        }
        engine->drain();
    }
    out[0]->removeDataDestination(&kept);
    out[0]->removeDataSource(&ramp);
    out[0]->waitForReaders();
    // Three cycles of 256 frames keep their full length of 768, the odd one included.
    ASSERT_EQ(kept.samples.size(), 3u * kFrames);
    for (std::uint32_t j = 0; j < kFrames; ++j) {
        EXPECT_EQ(kept.samples[j], float(j + 1)) << j;
        EXPECT_EQ(kept.samples[kFrames + j], 0.0f) << j;
    }
    EXPECT_GT(kept.samples[2 * kFrames], 0.0f) << "the ramp plays on after the odd cycle";
    EXPECT_EQ(kept.dropped, 0u);
}

TEST_F(Engine, OutputFramesTheWorkerCouldNotTakeAreCountedAndTold)
{
    struct Told : ZEVODataDestination {
        void setData(const float*, ZEVODeviceChannel*, int length, int) override { delivered += std::uint64_t(length); }
        void dataDropped(ZEVODeviceChannel*, std::uint64_t frames) override { dropped += frames; }
        std::uint64_t delivered = 0;
        std::uint64_t dropped = 0;
    };
    struct Case {
        const char* what;
        std::uint32_t inputs;
    };
    for (const Case c : {Case {"beside an input", 1}, Case {"on a device without inputs", 0}}) {
        SCOPED_TRACE(c.what);
        // The engine of the previous round was reset at the end of the loop body, so the lists it
        // referred to can be emptied here.
        in.clear();
        out.clear();
        makeChannels(c.inputs, 1);
        start(c.inputs ? std::vector<std::uint32_t> {1} : std::vector<std::uint32_t> {});
        SequenceSource ramp([](std::uint64_t k) { return float(k); });
        out[0]->addDataSource(&ramp);
        Told told;
        out[0]->addDataDestination(&told);
        {
            // Six cycles of 4096 frames while the worker is held: four fit.
            const auto hold = engine->holdDelivery();
            for (int k = 0; k < 6; ++k) {
                // Built in both cases, but passed on only when the device has an input.
                HardwareBuffers input({1}, 4096);
                HardwareBuffers output({1}, 4096);
                cycle(c.inputs ? &input.list() : nullptr, &output.list());
            }
        }
        engine->drain();
        // Six cycles offer 24576 frames; 16384 fit and 8192 are told as dropped, with or without
        // an input beside the output.
        EXPECT_EQ(told.delivered, 4u * 4096);
        EXPECT_EQ(told.dropped, 2u * 4096);
        EXPECT_EQ(engine->losses().droppedOutputFrames, 2u * 4096);
        // This counter covers input frames only, so it stays 0 on the device without inputs while
        // the output counter still rises.
        EXPECT_EQ(engine->losses().droppedFrames, c.inputs ? 2u * 4096 : 0u);
        out[0]->removeDataDestination(&told);
        out[0]->removeDataSource(&ramp);
        out[0]->waitForReaders();
        engine.reset();
    }
}

TEST_F(Engine, InvertsInputInPlaceForItsDestinations)
{
    makeChannels(2, 0);
    start({2});
    RecordingDestination d;
    in[1]->addDataDestination(&d);
    in[1]->setInvertPolarity(true);
    HardwareBuffers hw({2}, 8);
    // The other channel carries 99, which would show up if the inversion or the delivery took the
    // wrong offset.
    hw.fill([](auto, auto j, auto c) { return c == 1 ? float(j) : 99.0f; });
    cycle(&hw.list());
    engine->drain();
    ASSERT_EQ(d.calls.size(), 1u);
    // Frame 0 is 0.0 and must come out as -0.0, which an equality check could not tell.
    EXPECT_TRUE(std::signbit(d.calls[0].samples[0]));
    for (int j = 1; j < 8; ++j)
        EXPECT_EQ(d.calls[0].samples[j], -float(j));
}

TEST_F(Engine, ComputesCombinedChannelsFromTheOperandsAsTheDeviceGaveThem)
{
    makeChannels(2, 0);
    start({2});
    ZEVOCustomDeviceChannel* sum = addCombined(0, 1, ZEVOCustomDeviceChannel::kSum, 1.0f, 1.0f);
    ZEVOCustomDeviceChannel* product = addCombined(0, 1, ZEVOCustomDeviceChannel::kProduct, 2.0f, 3.0f);
    // An operation the channel does not know still leads to a delivery, of a block of zeros.
    ZEVOCustomDeviceChannel* unknown = addCombined(0, 1, "?", 1.0f, 1.0f);
    // Operand positions refer to samples in the device's buffers. These hold positions 0 and 1
    // only, so 5 cannot be found and the destination is not called at all.
    ZEVOCustomDeviceChannel* outside = addCombined(0, 5, ZEVOCustomDeviceChannel::kSum, 1.0f, 1.0f);
    RecordingDestination hardware, dSum, dProduct, dUnknown, dOutside;
    // Input 1 is inverted and delivered: the combined channels still see it as it came.
    in[0]->setInvertPolarity(true);
    in[0]->addDataDestination(&hardware);
    sum->addDataDestination(&dSum);
    product->addDataDestination(&dProduct);
    unknown->addDataDestination(&dUnknown);
    outside->addDataDestination(&dOutside);

    HardwareBuffers hw({2}, 16);
    const auto a = [](std::uint32_t j) { return float(j) + 1.0f; };
    // Whole numbers and halves keep the float results exact. For frame 2 the operands are 3 and
    // -1, so the sum is 2 and the product with both gains is 3 * 2 * 3 * -1 = -18.
    const auto b = [](std::uint32_t j) { return 0.5f * float(j) - 2.0f; };
    hw.fill([&](auto, auto j, auto c) { return c == 0 ? a(j) : b(j); });
    cycle(&hw.list());
    engine->drain();

    ASSERT_EQ(dSum.calls.size(), 1u);
    ASSERT_EQ(dProduct.calls.size(), 1u);
    EXPECT_EQ(dSum.calls[0].stride, 1);
    EXPECT_EQ(dSum.calls[0].length, 16);
    for (std::uint32_t j = 0; j < 16; ++j) {
        // The input's own destination sees the inverted sample while the sum below still uses a(j)
        // unchanged, so the combined channels must be computed before input 1 is inverted.
        EXPECT_EQ(hardware.calls[0].samples[j], -a(j));
        EXPECT_EQ(dSum.calls[0].samples[j], a(j) + b(j));
        // Both gains go onto the first operand before the second is multiplied in; the comparison
        // is exact and follows that order.
        EXPECT_EQ(dProduct.calls[0].samples[j], ((a(j) * 2.0f) * 3.0f) * b(j));
        EXPECT_EQ(dUnknown.calls[0].samples[j], 0.0f) << "an unknown operation computes nothing";
    }
    EXPECT_TRUE(dOutside.calls.empty()) << "an operand the buffers do not hold skips the channel";

    // The hardware channels come first, then the combined ones in their order.
    RecordingDestination order;
    // One destination on both channels records the order between them, which separate recorders
    // could not show.
    in[1]->addDataDestination(&order);
    sum->addDataDestination(&order);
    cycle(&hw.list());
    engine->drain();
    ASSERT_EQ(order.calls.size(), 2u);
    EXPECT_EQ(order.calls[0].channel, in[1].get());
    EXPECT_EQ(order.calls[1].channel, sum);
}

// Checks the blocks of one channel carry 1, 2, 3, ... with nothing lost or
// repeated, and tells the test once it has seen `expected` samples.
struct OrderedDestination : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i) {
            const float v = data[std::ptrdiff_t(i) * stride];
            if (v != float(next + 1))
                ++faults;
            // Follows the value received rather than counting up, so one gap is one fault: after
            // 5, a 9 counts once and the 10 behind it is in order.
            next = std::uint64_t(v);
        }
    }
    std::uint64_t next = 0;
    int faults = 0;
};

TEST_F(Engine, NoBlockIsLostOrDoubledWhileTheWorkerRunsBesideTheCallback)
{
    makeChannels(1, 0);
    start({1});
    OrderedDestination d;
    in[0]->addDataDestination(&d);
    constexpr int kCycles = 20000;
    constexpr std::uint32_t kFrames = 64;
    HardwareBuffers hw({1}, kFrames);
    // Plays the device's I/O thread, so that storing and delivering really overlap; the other
    // tests mostly arrange them one after the other.
    std::thread io([&] {
        float v = 1;
        for (int k = 0; k < kCycles; ++k) {
            // The values run up to 20000 * 64 = 1280000, well inside the range where a float
            // counts in exact steps of one.
            hw.fill([&](auto, auto, auto) { return v++; });
            // Never more behind than the buffer holds, so nothing is dropped
            // for lack of room.
            while (engine->pendingFrames() > 8192)
                std::this_thread::yield();
            cycle(&hw.list());
        }
    });
    // The producer must have finished before the drain, or blocks stored afterwards would be
    // missing from the final check.
    io.join();
    engine->drain();
    EXPECT_EQ(d.faults, 0);
    EXPECT_EQ(d.next, std::uint64_t(kCycles) * kFrames);
}

TEST_F(Engine, RebuildingTheBuffersWaitsForAPassInProgress)
{
    makeChannels(1, 0);
    start({1});
    struct Blocking : ZEVODataDestination {
        void setData(const float*, ZEVODeviceChannel*, int, int) override
        {
            // A promise can be fulfilled only once, so this destination allows for a single
            // delivery and the test runs just one cycle.
            entered.set_value();
            release.get_future().wait();
        }
        std::promise<void> entered;
        std::promise<void> release;
    } blocking;
    in[0]->addDataDestination(&blocking);
    HardwareBuffers hw({1}, 32);
    cycle(&hw.list());
    // Returns once the worker is inside the delivery, so the rebuild below is certain to begin
    // during a pass.
    blocking.entered.get_future().wait();

    std::atomic<bool> rebuilt {false};
    std::thread rebuild([&] {
        engine->initializeBuffers({2});
        rebuilt = true;
    });
    // Gives the rebuild time to finish too early. If its thread is slow to start, the flag is
    // still false, so a busy machine cannot fail this check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(rebuilt.load());
    blocking.release.set_value();
    rebuild.join();
    EXPECT_TRUE(rebuilt.load());
    // The new layout is one stream of two channels, hence one buffer.
    EXPECT_EQ(engine->inputBufferCount(), 1u);
    in[0]->removeDataDestination(&blocking);
}

// The callback is given an input list although the engine was set up with no input streams;
// nothing may be stored from it.
TEST_F(Engine, ADeviceWithoutInputStreamsNeverStores)
{
    makeChannels(0, 1);
    start({});
    HardwareBuffers hw({2}, 64);
    cycle(&hw.list());
    EXPECT_EQ(engine->pendingFrames(), 0);
    engine->drain();
}

// Each way the data path loses data, provoked by hand and counted exactly;
// a clean run counts nothing.
TEST_F(Engine, CountsEveryProvokedLossExactly)
{
    // Fails inside the callback itself, since sources are asked for their samples there.
    struct Throwing : ZEVODataSource {
        void getData(float*, ZEVODeviceChannel*, int, int) override { throw std::runtime_error("source failed"); }
    };
    struct Case {
        const char* what;
        // Runs the cycles against the engine, its input channel and output channel.
        std::function<void(HardwareBuffers&)> provoke;
        // The cases list dropped frames, dropped blocks and callback failures, in that order;
        // dropped output frames are not compared here.
        ZEVODeviceIOEngine::Losses expected;
        // Input frames handed to the callback, whether or not they were stored; the balance at the
        // end of the loop is drawn against it.
        std::uint64_t offered;
    };
    const std::vector<Case> cases {
        {"a worker on time",
         [this](HardwareBuffers& hw) {
             for (int k = 0; k < 6; ++k) {
                 cycle(&hw.list());
                 // Emptying the buffer after each cycle leaves room for the next, so six cycles
                 // pass where six in a row would not fit.
                 engine->drain();
             }
         },
         {0, 0, 0},
         6 * 4096},
        {"a worker four cycles behind: nothing lost yet",
         [this](HardwareBuffers& hw) {
             const auto hold = engine->holdDelivery();
             // Four blocks of 4096 fill the buffer exactly, the largest backlog without a loss.
             for (int k = 0; k < 4; ++k)
                 cycle(&hw.list());
         },
         {0, 0, 0},
         4 * 4096},
        {"a worker six cycles behind: two blocks refused",
         [this](HardwareBuffers& hw) {
             const auto hold = engine->holdDelivery();
             for (int k = 0; k < 6; ++k)
                 cycle(&hw.list());
         },
         {2 * 4096, 2, 0},
         6 * 4096},
        {"input of another layout than the buffers",
         [this](HardwareBuffers&) {
             // Two mono buffers against the single one set up: the whole block of 100 frames is
             // refused, yet it still counts as offered.
             HardwareBuffers other({1, 1}, 100);
             cycle(&other.list());
         },
         {100, 1, 0},
         100},
        {"a source that throws, three cycles",
         [this](HardwareBuffers& hw) {
             static Throwing throwing;
             HardwareBuffers output({1}, 64);
             out[0]->addDataSource(&throwing);
             // The input side must not suffer from the failing output: all three input blocks are
             // expected to arrive, with three failures counted beside them.
             for (int k = 0; k < 3; ++k)
                 cycle(&hw.list(), &output.list());
             out[0]->removeDataSource(&throwing);
         },
         {0, 0, 3},
         3 * 4096},
    };
    for (const Case& c : cases) {
        in.clear();
        out.clear();
        makeChannels(1, 1);
        start({1});
        RecordingDestination d;
        in[0]->addDataDestination(&d);
        HardwareBuffers hw({1}, 4096);
        ::testing::internal::CaptureStderr();
        c.provoke(hw);
        // The console text is read after two drains, so a message repeated by then would be
        // counted as well.
        engine->drain();
        engine->drain();
        const std::string console = ::testing::internal::GetCapturedStderr();
        // A failing callback is told once, off the real-time thread.
        std::size_t told = 0;
        for (std::size_t at = console.find("I/O callback"); at != std::string::npos;
             at = console.find("I/O callback", at + 1))
            ++told;
        // Three failing callbacks are to give one message, and the cases without a failure none.
        EXPECT_EQ(told, c.expected.callbackFailures > 0 ? 1u : 0u) << c.what << ": " << console;
        const ZEVODeviceIOEngine::Losses got = engine->losses();
        EXPECT_EQ(got.droppedFrames, c.expected.droppedFrames) << c.what;
        EXPECT_EQ(got.droppedBlocks, c.expected.droppedBlocks) << c.what;
        EXPECT_EQ(got.callbackFailures, c.expected.callbackFailures) << c.what;
        EXPECT_EQ(engine->framesOffered(), c.offered) << c.what;
        // What was offered and not counted lost reached the destination.
        EXPECT_EQ(d.allSamples().size() + got.droppedFrames, c.offered) << c.what;
        in[0]->removeDataDestination(&d);
        engine.reset();
    }
}

// The cycles offer 401 * 64 = 25664 frames. The buffer takes 16384 of them, or 256 blocks, and the
// other 9280 frames, or 145 blocks, must be counted as dropped.
TEST_F(Engine, AWorkerStalledPastTheBufferCountsTheFramesItLost)
{
    makeChannels(1, 0);
    start({1});
    RecordingDestination d;
    in[0]->addDataDestination(&d);
    constexpr std::uint32_t kFrames = 64;
    constexpr std::uint32_t kCycles = 401;
    HardwareBuffers hw({1}, kFrames);
    // The stall outlasts the few microseconds the cycles below take.
    engine->stallNextPass(std::chrono::milliseconds(500));
    for (std::uint32_t k = 0; k < kCycles; ++k)
        cycle(&hw.list());
    engine->drain();
    const ZEVODeviceIOEngine::Losses got = engine->losses();
    const std::uint64_t delivered = d.allSamples().size();
    EXPECT_EQ(engine->framesOffered(), kCycles * kFrames);
    EXPECT_EQ(delivered + got.droppedFrames, kCycles * kFrames);
    // Blocks are refused whole, so the lost frames are an exact multiple of the block length.
    EXPECT_EQ(got.droppedBlocks * kFrames, got.droppedFrames);
    // The buffer's worth came through the stall, the rest was refused.
    EXPECT_EQ(got.droppedFrames, kCycles * kFrames - ZEVODeviceIOEngine::kCapacityFrames);
    in[0]->removeDataDestination(&d);
}

TEST_F(Engine, AWorkerThatCannotStartIsReportedAndTheCallbackLeavesItAlone)
{
    makeChannels(1, 0);
    // The switch is shared by all engines, so it is turned off again straight after this start.
    ZEVODeviceIOEngine::failWorkerStartForTesting(true);
    start({1});
    ZEVODeviceIOEngine::failWorkerStartForTesting(false);
    EXPECT_FALSE(engine->workerIsRunning());
    EXPECT_NE(engine->startFailure().find("worker thread could not be started"), std::string::npos);
    HardwareBuffers hw({1}, 64);
    cycle(&hw.list());
    // The callback still stores its 64 frames, and they stay pending because no worker runs to
    // take them.
    EXPECT_EQ(engine->pendingFrames(), 64);
}

} // namespace

TEST_F(Engine, DestinationsLearnOfDroppedFramesInTheirPlaceInTheStream)
{
    // The worker is held off for six cycles of 4096 frames: four fill the
    // buffer, two are refused. Every input channel's destinations hear of
    // the 8192 frames after the four blocks and before the next pass's.
    struct Timeline : ZEVODataDestination {
        void setData(const float* data, ZEVODeviceChannel* channel, int length, int) override
        {
            // Keeps only the first sample of each block; with the counting fill that is enough to
            // place the block in the stream.
            events.push_back({channel, length, data ? data[0] : 0.0f});
        }
        void dataDropped(ZEVODeviceChannel* channel, std::uint64_t frames) override
        {
            // Stored as a negative count, so losses and blocks share one list and their order can
            // be checked.
            events.push_back({channel, -static_cast<std::int64_t>(frames), 0.0f});
        }
        struct Event {
            ZEVODeviceChannel* channel;
            std::int64_t frames; // negative: dropped
            float first;
        };
        std::vector<Event> events;
    };
    makeChannels(2, 0);
    start({2});
    Timeline d;
    for (auto& channel : in)
        channel->addDataDestination(&d);
    HardwareBuffers hw({2}, 4096);
    float next = 1;
    {
        const auto hold = engine->holdDelivery();
        for (int k = 0; k < 6; ++k) {
            hw.fill([&](auto, auto frame, auto) { return next + float(frame); });
            // Moves on for refused blocks too, so the first block after the loss starts at a value
            // that shows the gap.
            next += 4096;
            cycle(&hw.list());
        }
    }
    engine->drain();
    hw.fill([&](auto, auto frame, auto) { return next + float(frame); });
    cycle(&hw.list());
    engine->drain();
    // Two channels with three events each: the joined backlog, the loss, and the block of the
    // later cycle.
    ASSERT_EQ(d.events.size(), 6u);
    for (std::size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(d.events[c].channel, in[c].get());
        EXPECT_EQ(d.events[c].frames, 16384);
        EXPECT_EQ(d.events[c].first, 1.0f);
        // Both channels get their backlog before either hears of the loss, so the notices sit at
        // indexes 2 and 3.
        EXPECT_EQ(d.events[2 + c].channel, in[c].get());
        EXPECT_EQ(d.events[2 + c].frames, -8192) << "dropped";
        EXPECT_EQ(d.events[4 + c].frames, 4096);
        // Six cycles of 4096 values were used up before it, so the block begins at 24577.
        EXPECT_EQ(d.events[4 + c].first, 1.0f + 6 * 4096) << "the block after the loss";
    }
    // The loss is counted in frames of the device, once, although both channels are told of it.
    EXPECT_EQ(engine->losses().droppedFrames, 8192u);
    for (auto& channel : in)
        channel->removeDataDestination(&d);
}

namespace {

// Makes a stereo frame's two samples together, as the signal generator
// does: the first channel's request renders the next frames of both sides,
// the other channel's request is served from them.
struct StereoPairSource : ZEVODataSource {
    explicit StereoPairSource(ZEVODeviceChannel* left) : left_(left) {}
    void getData(float* data, ZEVODeviceChannel* channel, int length, int stride) override
    {
        // Only the left channel's request moves the source on. The right one must come after it
        // for the same piece and with the same length, or it would be served from the wrong
        // frames.
        if (channel == left_) {
            for (int i = 0; i < length; ++i) {
                block_[std::size_t(i)] = {float(next_ + std::uint64_t(i)), -float(next_ + std::uint64_t(i))};
            }
            next_ += std::uint64_t(length);
        }
        for (int i = 0; i < length; ++i)
            data[std::ptrdiff_t(i) * stride] = channel == left_ ? block_[std::size_t(i)][0] : block_[std::size_t(i)][1];
    }
    ZEVODeviceChannel* left_;
    std::uint64_t next_ = 0;
    // Holds one piece of at most kCapacityFrames frames. A longer request would run past its end,
    // so the source relies on the engine splitting long blocks.
    std::array<std::array<float, 2>, ZEVODeviceIOEngine::kCapacityFrames> block_ {};
};

} // namespace

// A block longer than the scratch is asked for piece by piece, each piece
// from every channel before the next: a stereo source plays both of its
// channels whole and in step at any buffer length.
TEST_F(Engine, LongBlocksReachAStereoSourcesChannelsInStep)
{
    makeChannels(0, 2);
    start({});
    // 40000 frames need at least three pieces. Were the left channel asked for all of them first,
    // the right one would find only the last piece in the source.
    for (const std::uint32_t frames : {512u, 16385u, 40000u}) {
        // The source carries a full piece of stereo samples, so it is put on the heap, and a new
        // one for each length starts counting at 0.
        auto pair = std::make_unique<StereoPairSource>(out[0].get());
        out[0]->addDataSource(pair.get());
        out[1]->addDataSource(pair.get());
        HardwareBuffers hw({2}, frames);
        cycle(nullptr, &hw.list());
        for (std::uint32_t j = 0; j < frames; ++j) {
            ASSERT_EQ(hw.at(0, j, 0), float(j)) << frames << " frames, left " << j;
            // In frame 0 the right sample is -0.0, which compares equal to the expected value in
            // any case.
            ASSERT_EQ(hw.at(0, j, 1), -float(j)) << frames << " frames, right " << j;
        }
        out[0]->removeDataSource(pair.get());
        out[1]->removeDataSource(pair.get());
        // Both channels read from the same source, so both are waited for before it is destroyed
        // at the end of the round.
        out[0]->waitForReaders();
        out[1]->waitForReaders();
    }
}
