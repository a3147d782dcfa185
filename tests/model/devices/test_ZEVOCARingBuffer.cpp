/*
 * Exercises a ring buffer of audio frames addressed by time, in two storage forms: one block per
 * channel, or one interleaved block per buffer of a given list. Samples come from a formula of
 * time, buffer, channel and generation, so a fetch can be checked without a copy of what was
 * stored, and stale data differs from new. Blocks are mostly stored through storeBlock and fetches
 * compared by expectFetched or expectSilence, with guard values behind the destinations. The last
 * part plays a device loop: cycles store at a running count, and a pass fetches from 0 and resets
 * it.
 */
#include "GuardBuffer.h"
#include "ZEVOCARingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

// Length of the guard behind each buffer's samples; untouched() uses the same number to stop
// before it.
constexpr int kGuardFloats = 8;
constexpr float kGuard = -7777.0f;
// Prefill of the samples. It is neither zero nor a value sampleAt gives for the few channels used
// here, so a buffer that was zeroed can be told from one that was never written.
constexpr float kUntouched = 4242.0f;

// The sample a test source holds for one frame: distinct per time, buffer,
// channel and generation, never zero, exact in a float.
float sampleAt(int64_t time, uint32_t buffer, uint32_t channel, int generation = 1)
{
    // Time 3, buffer 1, channel 0 gives 3 + 1 + 0.125 + 20000 = 20004.125. Generation -1 negates
    // that and 2 doubles it, which is how the tests tell an older store from a newer one at the
    // same time.
    return static_cast<float>(generation)
        * (static_cast<float>(time) + 1.0f + 0.125f * (channel + 1) + 20000.0f * buffer);
}

// Owns the samples behind a buffer list, with guard values past the end of
// every buffer so that a write beyond the frames it was made for shows.
class TestList {
public:
    TestList(std::vector<uint32_t> channels, uint32_t frames)
        : mChannels(std::move(channels)),
          mFrames(frames),
          mBuffers(mChannels.size())
    {
        for (size_t i = 0; i < mChannels.size(); ++i)
            mSamples.emplace_back(static_cast<size_t>(mChannels[i]) * frames, kUntouched, kGuard, kGuardFloats);
        // The list refers to the elements of mBuffers, so mBuffers must keep its size from here
        // on, and a TestList is used in place rather than copied.
        resetLayout();
        mList.numberBuffers = static_cast<uint32_t>(mBuffers.size());
        mList.buffers = mBuffers.data();
    }

    ZEVOAudioBufferList& list() { return mList; }
    ZEVOAudioBuffer& buffer(size_t i) { return mBuffers[i]; }
    uint32_t bufferCount() const { return static_cast<uint32_t>(mBuffers.size()); }
    uint32_t channels(size_t i) const { return mChannels[i]; }

    // Puts back channel counts, byte sizes and data pointers after a test has altered them or a
    // fetch has rewritten the sizes; the samples stay as they are. A stereo buffer of 1024 frames
    // gets 1024 * 2 * 4 = 8192 bytes.
    void resetLayout()
    {
        for (size_t i = 0; i < mChannels.size(); ++i)
            mBuffers[i] = {mChannels[i], static_cast<uint32_t>(mChannels[i] * mFrames * sizeof(float)),
                           mSamples[i].data.data()};
    }

    // Frame k of every buffer holds the test sample of time startTime + k.
    void fill(int64_t startTime, uint32_t frames, int generation = 1)
    {
        // The time is added up in uint64_t because some refused stores start next to the largest
        // int64_t, where a signed sum would overflow.
        for (uint32_t b = 0; b < bufferCount(); ++b)
            for (uint32_t k = 0; k < frames; ++k)
                for (uint32_t c = 0; c < mChannels[b]; ++c)
                    at(b, k, c) =
                        sampleAt(static_cast<int64_t>(static_cast<uint64_t>(startTime) + k), b, c, generation);
    }

    float& at(uint32_t buffer, uint32_t frame, uint32_t channel)
    {
        // Channels are interleaved within a buffer: in a stereo one, frame 3 of channel 1 is float
        // 3 * 2 + 1 = 7.
        return mSamples[buffer].data[static_cast<size_t>(frame) * mChannels[buffer] + channel];
    }

    bool guardsIntact() const
    {
        return std::all_of(mSamples.begin(), mSamples.end(), [](const auto& s) { return s.guardIntact(); });
    }

    bool untouched() const
    {
        // The guard tail is left out, since it holds kGuard and would count as a change. The
        // samples are read directly and not through the list, so this works even after a test has
        // set a data pointer to null.
        for (const auto& s : mSamples)
            for (auto it = s.data.begin(); it != s.data.end() - kGuardFloats; ++it)
                if (*it != kUntouched)
                    return false;
        return true;
    }

private:
    // Must be declared before mBuffers, whose size is taken from this member during construction.
    std::vector<uint32_t> mChannels;
    uint32_t mFrames;
    std::vector<tsl::test::GuardBuffer<float>> mSamples;
    std::vector<ZEVOAudioBuffer> mBuffers;
    ZEVOAudioBufferList mList;
};

void expectBounds(const ZEVOCARingBuffer& ring, int64_t start, int64_t end)
{
    // No caller expects -1, so a bound that was left unwritten fails the comparison. A failing
    // ASSERT leaves only this helper; the calling test goes on.
    int64_t s = -1, e = -1;
    ASSERT_EQ(ring.GetTimeBounds(s, e), ZEVOCARingBuffer::kDone);
    EXPECT_EQ(s, start);
    EXPECT_EQ(e, end);
}

// Stores frames frames of generation `generation` at startTime from a list of
// the given layout.
ZEVOCARingBuffer::Result storeBlock(ZEVOCARingBuffer& ring, const std::vector<uint32_t>& layout, uint32_t frames,
                                    int64_t startTime, int generation = 1)
{
    // An empty store still gets a list with room for one frame, so that its buffers have samples
    // behind them.
    TestList source(layout, std::max(frames, 1u));
    source.fill(startTime, frames, generation);
    // States exactly the frames being stored; for an empty store this lowers the sizes from one
    // frame to 0 bytes.
    for (uint32_t b = 0; b < source.bufferCount(); ++b)
        source.buffer(b).dataByteSize = frames * source.channels(b) * sizeof(float);
    return ring.Store(source.list(), frames, startTime);
}

// What a fetch of frames frames from startTime must have delivered: the
// frames of [validStart, validEnd) from the given generation, zeros elsewhere.
void expectFetched(TestList& out, int64_t startTime, uint32_t frames, int64_t validStart, int64_t validEnd,
                   int generation = 1)
{
    for (uint32_t b = 0; b < out.bufferCount(); ++b) {
        for (uint32_t k = 0; k < frames; ++k) {
            const int64_t t = startTime + k;
            for (uint32_t c = 0; c < out.channels(b); ++c) {
                const float want = (t >= validStart && t < validEnd) ? sampleAt(t, b, c, generation) : 0.0f;
                ASSERT_EQ(out.at(b, k, c), want) << "buffer " << b << " time " << t << " channel " << c;
            }
        }
        // Length of the overlap of request and valid range. 100 frames from 1000 against [512,
        // 1024) give min(1024, 1100) - max(512, 1000) = 24 frames, so a stereo buffer must report
        // 24 * 2 * 4 = 192 bytes. Without overlap the difference turns negative and is raised to
        // 0.
        const int64_t copied =
            std::max<int64_t>(0, std::min(validEnd, startTime + frames) - std::max(validStart, startTime));
        EXPECT_EQ(out.buffer(b).dataByteSize, copied * out.channels(b) * sizeof(float)) << "buffer " << b;
    }
    EXPECT_TRUE(out.guardsIntact());
}

// Leaves the byte sizes to the caller, because they depend on where the silence comes from: zeros
// inside the stored range count as delivered, zeros written outside it do not.
void expectSilence(TestList& out, uint32_t frames)
{
    for (uint32_t b = 0; b < out.bufferCount(); ++b)
        for (uint32_t k = 0; k < frames; ++k)
            for (uint32_t c = 0; c < out.channels(b); ++c)
                ASSERT_EQ(out.at(b, k, c), 0.0f) << "buffer " << b << " frame " << k << " channel " << c;
    EXPECT_TRUE(out.guardsIntact());
}

} // namespace

// ---------------------------------------------------------------------------
// Allocation

TEST(ZEVOCARingBufferAllocation, PerBufferCapacityIsTheFramesOfTheGivenBuffers)
{
    // One stereo buffer of 131072 bytes: 16384 interleaved frames.
    TestList layout({2}, 16384);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(layout.list());
    EXPECT_EQ(ring.capacity(), 16384u);
    EXPECT_EQ(ring.bufferCount(), 1u);
    // Each form reports its own count and 0 for the other: buffers here, channels after Allocate.
    EXPECT_EQ(ring.channelCount(), 0);
    expectBounds(ring, 0, 0);
}

TEST(ZEVOCARingBufferAllocation, PerBufferCapacityIgnoresChannellessBuffersAndTakesTheSmallest)
{
    // A first buffer without channels must not be divided by; a shorter
    // buffer limits the capacity so that no store runs past its block.
    TestList layout({0, 2, 1}, 1024);
    layout.buffer(0).dataByteSize = 64;
    // Buffer 1 still offers 8192 / 8 = 1024 frames, this one only 2048 / 4 = 512, so 512 becomes
    // the capacity.
    layout.buffer(2).dataByteSize = 512 * sizeof(float);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(layout.list());
    EXPECT_EQ(ring.capacity(), 512u);
    EXPECT_EQ(ring.bufferCount(), 3u);

    EXPECT_EQ(storeBlock(ring, {0, 2, 1}, 512, 0), ZEVOCARingBuffer::kDone);
    EXPECT_EQ(storeBlock(ring, {0, 2, 1}, 513, 0), ZEVOCARingBuffer::kTooManyFrames);
    TestList out({0, 2, 1}, 512);
    ASSERT_EQ(ring.Fetch(out.list(), 512, 0), ZEVOCARingBuffer::kDone);
    expectFetched(out, 0, 512, 0, 512);
}

TEST(ZEVOCARingBufferAllocation, PerChannelCapacityIsRaisedToAPowerOfTwo)
{
    struct Case {
        uint32_t requested;
        uint32_t capacity;
    };
    // A request for 0 frames is raised as well, to 1, so this form has room for a frame even then.
    for (const Case& c : {Case {1000, 1024}, Case {1024, 1024}, Case {1025, 2048}, Case {1, 1}, Case {0, 1}}) {
        ZEVOCARingBuffer ring;
        ring.Allocate(3, sizeof(float), c.requested);
        EXPECT_EQ(ring.capacity(), c.capacity) << c.requested;
        EXPECT_EQ(ring.channelCount(), 3);
        EXPECT_EQ(ring.bufferCount(), 0u);
        // The whole capacity is usable, one frame more is not.
        EXPECT_EQ(storeBlock(ring, {1, 1, 1}, c.capacity, 0), ZEVOCARingBuffer::kDone) << c.requested;
        EXPECT_EQ(storeBlock(ring, {1, 1, 1}, c.capacity + 1, 0), ZEVOCARingBuffer::kTooManyFrames);
        // The refused store must not have touched the bounds set by the full one before it.
        expectBounds(ring, 0, c.capacity);
    }
}

TEST(ZEVOCARingBufferAllocation, PerChannelBlocksStartZeroed)
{
    ZEVOCARingBuffer ring;
    ring.Allocate(2, sizeof(float), 64);
    // Publishing a range without storing exposes the fresh blocks.
    ring.SetTimeBounds(0, 64);
    TestList out({1, 1}, 64);
    ASSERT_EQ(ring.Fetch(out.list(), 64, 0), ZEVOCARingBuffer::kDone);
    expectSilence(out, 64);
    // The zeros lie inside the published range, so they count as delivered and the size is the
    // full 256 bytes.
    EXPECT_EQ(out.buffer(0).dataByteSize, 64 * sizeof(float));
    EXPECT_EQ(out.buffer(1).dataByteSize, 64 * sizeof(float));
}

TEST(ZEVOCARingBufferAllocation, ImpossibleSizesRaiseOutOfMemoryAndLeaveTheBufferEmpty)
{
    ZEVOCARingBuffer ring;
    ring.Allocate(2, sizeof(float), 256);
    // The next power of two above 2^31 is 2^32, which a 32-bit capacity cannot hold. The 256
    // frames allocated before must be gone after the throw, not kept.
    EXPECT_THROW(ring.Allocate(1, sizeof(float), (1u << 31) + 1), std::bad_alloc);
    EXPECT_EQ(ring.capacity(), 0u);
    // The product is about 2^91 bytes, beyond what a 64-bit size can count, so the failure has to
    // be noticed without relying on a wrapped multiplication.
    EXPECT_THROW(ring.Allocate(std::numeric_limits<int32_t>::max(), 1u << 30, 1u << 30), std::bad_alloc);
    EXPECT_EQ(ring.capacity(), 0u);
    EXPECT_EQ(ring.channelCount(), 0);
    EXPECT_EQ(storeBlock(ring, {1, 1}, 1, 0), ZEVOCARingBuffer::kTooManyFrames);
}

TEST(ZEVOCARingBufferAllocation, ReallocationReplacesEitherFormAndEmptiesTheBounds)
{
    TestList layout({2, 1}, 1024);
    ZEVOCARingBuffer ring;
    ring.Allocate(4, sizeof(float), 4096);
    // Gives the ring non-empty bounds first, as otherwise the reset by the next allocation could
    // not be seen. The store into the list form below serves the same end.
    ASSERT_EQ(storeBlock(ring, {1, 1, 1, 1}, 300, 0), ZEVOCARingBuffer::kDone);

    ring.AllocateWithABL(layout.list());
    EXPECT_EQ(ring.channelCount(), 0);
    EXPECT_EQ(ring.bufferCount(), 2u);
    EXPECT_EQ(ring.capacity(), 1024u);
    expectBounds(ring, 0, 0);
    ASSERT_EQ(storeBlock(ring, {2, 1}, 100, 0), ZEVOCARingBuffer::kDone);

    ring.Allocate(2, sizeof(float), 100);
    EXPECT_EQ(ring.bufferCount(), 0u);
    EXPECT_EQ(ring.capacity(), 128u);
    expectBounds(ring, 0, 0);
}

TEST(ZEVOCARingBufferAllocation, WithoutStorageStoresAreRefusedAndFetchesTouchNothing)
{
    // Three ways to end up without storage must behave alike: never allocated, allocated from an
    // empty list, and freed after use.
    ZEVOCARingBuffer fresh;
    ZEVOCARingBuffer emptyLayout;
    ZEVOAudioBufferList none;
    emptyLayout.AllocateWithABL(none);
    ZEVOCARingBuffer freed;
    freed.Allocate(2, sizeof(float), 512);
    ASSERT_EQ(storeBlock(freed, {1, 1}, 512, 0), ZEVOCARingBuffer::kDone);
    freed.Deallocate();

    for (ZEVOCARingBuffer* ring : {&fresh, &emptyLayout, &freed}) {
        EXPECT_EQ(ring->capacity(), 0u);
        EXPECT_EQ(ring->channelCount(), 0);
        EXPECT_EQ(ring->bufferCount(), 0u);
        expectBounds(*ring, 0, 0);
        EXPECT_EQ(storeBlock(*ring, {2}, 1, 0), ZEVOCARingBuffer::kTooManyFrames);
        TestList out({2}, 32);
        // kDone here does not mean that samples were delivered: without storage not even zeros are
        // written, unlike a fetch from an allocated ring that holds nothing.
        EXPECT_EQ(ring->Fetch(out.list(), 32, 0), ZEVOCARingBuffer::kDone);
        EXPECT_TRUE(out.untouched());
        EXPECT_TRUE(out.guardsIntact());
    }
}

// ---------------------------------------------------------------------------
// Store results: refused stores leave bounds and samples as they were.

TEST(ZEVOCARingBufferStore, ResultsAtTheCapacityLimits)
{
    struct Case {
        uint32_t frames;
        int64_t startTime;
        ZEVOCARingBuffer::Result result;
    };
    // A store has to end at or below the capacity: 1 frame at 16383 ends at 16384 and fits, 512 at
    // 16000 would end at 16512. Too many frames is reported ahead of a bad time, as 16385 at 5000
    // shows. For 4 frames at the maximum less 1 the end does not exist in int64_t, so it must not
    // be found by plain signed addition.
    const Case cases[] = {
        {16384, 0, ZEVOCARingBuffer::kDone},
        {1, 16383, ZEVOCARingBuffer::kDone},
        {1, 16384, ZEVOCARingBuffer::kOutOfStep},
        {512, 16000, ZEVOCARingBuffer::kOutOfStep},
        {16385, 0, ZEVOCARingBuffer::kTooManyFrames},
        {16385, 5000, ZEVOCARingBuffer::kTooManyFrames},
        {1, -1, ZEVOCARingBuffer::kOutOfStep},
        {4, std::numeric_limits<int64_t>::max() - 1, ZEVOCARingBuffer::kOutOfStep},
        {4, std::numeric_limits<int64_t>::min(), ZEVOCARingBuffer::kOutOfStep},
    };
    const std::vector<uint32_t> layoutChannels {2, 1};
    for (const Case& c : cases) {
        TestList layout(layoutChannels, 16384);
        ZEVOCARingBuffer ring;
        ring.AllocateWithABL(layout.list());
        // The first 100 frames are negated, so a refused store that wrote anything over them would
        // show in the fetch below.
        ASSERT_EQ(storeBlock(ring, layoutChannels, 100, 0, -1), ZEVOCARingBuffer::kDone);

        EXPECT_EQ(storeBlock(ring, layoutChannels, c.frames, c.startTime), c.result)
            << c.frames << " at " << c.startTime;
        if (c.result != ZEVOCARingBuffer::kDone) {
            expectBounds(ring, 0, 100);
            TestList out(layoutChannels, 100);
            ASSERT_EQ(ring.Fetch(out.list(), 100, 0), ZEVOCARingBuffer::kDone);
            expectFetched(out, 0, 100, 0, 100, -1);
        }
    }
}

TEST(ZEVOCARingBufferStore, ListsNotOfTheStoredLayoutAreRefused)
{
    const std::vector<uint32_t> layoutChannels {2, 1};
    TestList layout(layoutChannels, 1024);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(layout.list());
    ASSERT_EQ(storeBlock(ring, layoutChannels, 64, 0), ZEVOCARingBuffer::kDone);

    // In turn: a buffer too few, a channel too many in the second buffer, a channel too few in the
    // first. Time 64 is the current end and in step, so only the layout can be the reason.
    EXPECT_EQ(storeBlock(ring, {2}, 64, 64), ZEVOCARingBuffer::kLayoutMismatch);
    EXPECT_EQ(storeBlock(ring, {2, 2}, 64, 64), ZEVOCARingBuffer::kLayoutMismatch);
    EXPECT_EQ(storeBlock(ring, {1, 1}, 64, 64), ZEVOCARingBuffer::kLayoutMismatch);
    {
        TestList shortSource(layoutChannels, 64);
        // One frame short: 63 * 4 = 252 bytes where 64 mono frames need 256.
        shortSource.buffer(1).dataByteSize = 63 * sizeof(float);
        EXPECT_EQ(ring.Store(shortSource.list(), 64, 64), ZEVOCARingBuffer::kLayoutMismatch);
        // Restores the full size, so that the null pointer set next is the only thing wrong with
        // the list.
        shortSource.resetLayout();
        shortSource.buffer(0).data = nullptr;
        EXPECT_EQ(ring.Store(shortSource.list(), 64, 64), ZEVOCARingBuffer::kLayoutMismatch);
    }
    expectBounds(ring, 0, 64);

    // A longer list is fine: its extra buffers are not stored.
    EXPECT_EQ(storeBlock(ring, {2, 1, 4}, 64, 64), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 0, 128);

    // Per-channel form: one buffer per channel, at least as many as channels.
    ZEVOCARingBuffer channels;
    channels.Allocate(3, sizeof(float), 256);
    EXPECT_EQ(storeBlock(channels, {1, 1}, 16, 0), ZEVOCARingBuffer::kLayoutMismatch);
    EXPECT_EQ(storeBlock(channels, {1, 1, 1}, 16, 0), ZEVOCARingBuffer::kDone);
}

// ---------------------------------------------------------------------------
// How the stored range moves, in both forms and over several buffers.

struct Form {
    // Becomes the last part of the test name, so it may hold only letters, digits and underscores
    // and must be unique.
    const char* name;
    bool perBuffer;
    std::vector<uint32_t> layout; // channels per buffer (all 1 for the per-channel form)
};

class ZEVOCARingBufferForms : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        const Form& f = GetParam();
        if (f.perBuffer) {
            TestList layout(f.layout, 2048);
            ring.AllocateWithABL(layout.list());
        } else {
            // 2000 is raised to 2048, the frames the other form gets from its list, so the tests
            // can use the same numbers for both.
            ring.Allocate(static_cast<int32_t>(f.layout.size()), sizeof(float), 2000);
        }
        ASSERT_EQ(ring.capacity(), 2048u);
    }

    ZEVOCARingBuffer::Result store(uint32_t frames, int64_t startTime, int generation = 1)
    {
        return storeBlock(ring, GetParam().layout, frames, startTime, generation);
    }

    void expectContents(int64_t startTime, uint32_t frames, int64_t validStart, int64_t validEnd, int generation = 1)
    {
        TestList out(GetParam().layout, frames);
        ASSERT_EQ(ring.Fetch(out.list(), frames, startTime), ZEVOCARingBuffer::kDone);
        expectFetched(out, startTime, frames, validStart, validEnd, generation);
    }

    ZEVOCARingBuffer ring;
};

TEST_P(ZEVOCARingBufferForms, StoresAtTheEndExtendAndAStoreAtZeroStartsOver)
{
    ASSERT_EQ(store(512, 0), ZEVOCARingBuffer::kDone);
    ASSERT_EQ(store(512, 512), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 0, 1024);
    expectContents(0, 1024, 0, 1024);

    // Time 0 lies inside [0, 1024), so the range starts over. Frames 512 to 1023 of the first
    // generation are now outside it and must read as zeros.
    ASSERT_EQ(store(512, 0, 2), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 0, 512);
    expectContents(0, 1024, 0, 512, 2);
}

TEST_P(ZEVOCARingBufferForms, AStoreBeyondTheEndReadsTheGapAsSilence)
{
    // Stale samples of an earlier, longer range lie in the gap; they must not
    // come back.
    ASSERT_EQ(store(2048, 0, -1), ZEVOCARingBuffer::kDone);
    // Cuts the range back to [0, 512), while negated samples were last written to frames 512 to
    // 2047.
    ASSERT_EQ(store(512, 0), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 0, 512);
    ASSERT_EQ(store(512, 1024), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 0, 1536);

    TestList out(GetParam().layout, 1536);
    ASSERT_EQ(ring.Fetch(out.list(), 1536, 0), ZEVOCARingBuffer::kDone);
    for (uint32_t b = 0; b < out.bufferCount(); ++b)
        for (uint32_t k = 0; k < 1536; ++k)
            for (uint32_t c = 0; c < out.channels(b); ++c) {
                const float want = (k < 512 || k >= 1024) ? sampleAt(k, b, c) : 0.0f;
                ASSERT_EQ(out.at(b, k, c), want) << "frame " << k;
            }
    // The gap has become part of the stored range, so its 512 silent frames count in the byte size
    // too.
    EXPECT_EQ(out.buffer(0).dataByteSize, 1536 * out.channels(0) * sizeof(float));
    EXPECT_TRUE(out.guardsIntact());
}

TEST_P(ZEVOCARingBufferForms, AStoreInsideTheRangeRestartsItThere)
{
    ASSERT_EQ(store(1024, 0, -1), ZEVOCARingBuffer::kDone);
    // 512 lies before the end at 1024, so this neither extends nor patches the range: it becomes
    // [512, 768), and the negated frames on both sides must no longer be readable.
    ASSERT_EQ(store(256, 512), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 512, 768);
    expectContents(0, 1024, 512, 768);
}

TEST_P(ZEVOCARingBufferForms, EmptyStoresMoveOnlyTheBounds)
{
    // The range was empty at 0; a store of no frames at 300 moves the end there, and the frames
    // passed over count as stored silence.
    ASSERT_EQ(store(0, 300), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 0, 300);
    TestList out(GetParam().layout, 300);
    ASSERT_EQ(ring.Fetch(out.list(), 300, 0), ZEVOCARingBuffer::kDone);
    expectSilence(out, 300);
    EXPECT_EQ(out.buffer(0).dataByteSize, 300 * out.channels(0) * sizeof(float));
    // The capacity itself is a valid time for a store of no frames, since nothing would end beyond
    // it.
    ASSERT_EQ(store(0, 2048), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 0, 2048);
    // 100 lies inside the range, so the range restarts there with no frames in it.
    ASSERT_EQ(store(0, 100), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 100, 100);
}

// Fetches clipped against the stored range [512, 1024): the frames inside
// come from the store, those outside are zeros, and the byte size counts
// only the stored ones.
TEST_P(ZEVOCARingBufferForms, FetchesClipToTheStoredRange)
{
    struct Case {
        int64_t startTime;
        uint32_t frames;
    };
    // 100 frames from 500 give 12 zeros and 88 stored frames; 800 from 400 give 112 zeros, all 512
    // stored frames and 176 more zeros.
    const Case cases[] = {
        {512, 512}, // exactly the range
        {1000, 100}, // runs past the end
        {500, 100}, // starts before the range
        {400, 800}, // covers it with room on both sides
        {0, 100}, // wholly before the range
        {1024, 64}, // starts at its end
        {5000, 10}, // far behind
        {-50, 600}, // negative start
        {700, 0}, // nothing asked
    };
    // Stale frames before the range must not show through.
    ASSERT_EQ(store(1024, 0, -1), ZEVOCARingBuffer::kDone);
    // Being inside [0, 1024), time 512 becomes the new start, and the end lands on 1024 again.
    ASSERT_EQ(store(512, 512), ZEVOCARingBuffer::kDone);
    expectBounds(ring, 512, 1024);
    for (const Case& c : cases) {
        // The comparisons fail inside a helper, whose messages do not say which request was made.
        SCOPED_TRACE(::testing::Message() << c.frames << " frames from " << c.startTime);
        expectContents(c.startTime, c.frames, 512, 1024);
    }
}

// Storage exists but nothing has been stored: all 700 frames must be written as zeros, with a byte
// size of 0.
TEST_P(ZEVOCARingBufferForms, FetchingAnEmptyBufferGivesSilence) { expectContents(0, 700, 0, 0); }

TEST_P(ZEVOCARingBufferForms, FetchIntoAListOfAnotherLayoutTouchesNothing)
{
    ASSERT_EQ(store(64, 0), ZEVOCARingBuffer::kDone);
    std::vector<uint32_t> fewer = GetParam().layout;
    fewer.pop_back();
    TestList out(fewer, 64);
    EXPECT_EQ(ring.Fetch(out.list(), 64, 0), ZEVOCARingBuffer::kLayoutMismatch);
    EXPECT_TRUE(out.untouched());

    TestList missing(GetParam().layout, 64);
    // Buffers 1 and 2 are still usable, so the whole list has to be checked before the first
    // sample is written, or they would show changes.
    missing.buffer(0).data = nullptr;
    EXPECT_EQ(ring.Fetch(missing.list(), 64, 0), ZEVOCARingBuffer::kLayoutMismatch);
    EXPECT_TRUE(missing.untouched());
}

INSTANTIATE_TEST_SUITE_P(, ZEVOCARingBufferForms,
                         ::testing::Values(Form {"PerChannel", false, {1, 1, 1}}, Form {"PerBuffer", true, {2, 1, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZEVOCARingBufferFetch, PerBufferDestinationsMustHaveTheStoredChannelCounts)
{
    TestList layout({2, 1}, 256);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(layout.list());
    ASSERT_EQ(storeBlock(ring, {2, 1}, 64, 0), ZEVOCARingBuffer::kDone);
    // A mono destination for the stereo block would receive twice its room.
    TestList out({1, 1}, 64);
    EXPECT_EQ(ring.Fetch(out.list(), 64, 0), ZEVOCARingBuffer::kLayoutMismatch);
    EXPECT_TRUE(out.untouched());
    EXPECT_TRUE(out.guardsIntact());
}

TEST(ZEVOCARingBufferFetch, RequestsAtTheEndsOfTheTimeLineAreSilence)
{
    TestList layout({2}, 64);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(layout.list());
    ASSERT_EQ(storeBlock(ring, {2}, 64, 0), ZEVOCARingBuffer::kDone);
    // 16 frames from the maximum less 5 run past the largest int64_t, and neither start may wrap
    // round into [0, 64). expectFetched is avoided because its own startTime + k would overflow.
    for (int64_t start : {std::numeric_limits<int64_t>::max() - 5, std::numeric_limits<int64_t>::min()}) {
        TestList out({2}, 16);
        ASSERT_EQ(ring.Fetch(out.list(), 16, start), ZEVOCARingBuffer::kDone);
        expectSilence(out, 16);
        EXPECT_EQ(out.buffer(0).dataByteSize, 0u);
    }
}

TEST(ZEVOCARingBufferFetch, PerChannelFramesMayBeWiderThanAFloat)
{
    // bytesPerFrame counts bytes of one channel's frame, whatever it holds.
    ZEVOCARingBuffer ring;
    // Each of the two channels holds frames of 8 bytes, here a stereo pair, and is matched by one
    // two-channel buffer of the list.
    ring.Allocate(2, 2 * sizeof(float), 64);
    TestList source({2, 2}, 64);
    source.fill(0, 64);
    ASSERT_EQ(ring.Store(source.list(), 64, 0), ZEVOCARingBuffer::kDone);
    TestList out({2, 2}, 80);
    // Starts 16 frames early: 16 frames of zeros, then the 64 stored ones. The silent lead must
    // also be measured in 8-byte frames, or the samples would land in the wrong place.
    ASSERT_EQ(ring.Fetch(out.list(), 80, -16), ZEVOCARingBuffer::kDone);
    expectFetched(out, -16, 80, 0, 64);
}

// ---------------------------------------------------------------------------
// Bounds queue

TEST(ZEVOCARingBufferTimeBounds, ClipTable)
{
    struct Case {
        int64_t start, end; // request
        int64_t clipStart, clipEnd;
    };
    // The range is [100, 1000). A request at or behind its end collapses to its own start: 1500 to
    // 1600 becomes 1500 to 1500, not 1000 to 1000.
    const Case cases[] = {
        {0, 2000, 100, 1000},     {200, 300, 200, 300},
        {900, 1100, 900, 1000},   {0, 50, 50, 50}, // before the range: empty at the request's end
        {1000, 1200, 1000, 1000}, {1500, 1600, 1500, 1500},
        {300, 200, 300, 300}, // inverted request: empty at its start
    };
    ZEVOCARingBuffer ring;
    ring.Allocate(1, sizeof(float), 1024);
    ring.SetTimeBounds(100, 1000);
    for (const Case& c : cases) {
        // The call overwrites its arguments, so it works on copies and the request stays available
        // for the messages.
        int64_t s = c.start, e = c.end;
        ASSERT_EQ(ring.ClipTimeBounds(s, e), ZEVOCARingBuffer::kDone);
        EXPECT_EQ(s, c.clipStart) << c.start << ".." << c.end;
        EXPECT_EQ(e, c.clipEnd) << c.start << ".." << c.end;
    }
}

TEST(ZEVOCARingBufferTimeBounds, SetBoundsStayInsideTheCapacityAndTheQueueWraps)
{
    ZEVOCARingBuffer ring;
    ring.Allocate(1, sizeof(float), 1024);
    ring.SetTimeBounds(-5, 5000);
    expectBounds(ring, 0, 1024);
    // An end below the start is raised to it, which leaves an empty range at 600.
    ring.SetTimeBounds(600, 500);
    expectBounds(ring, 600, 600);

    // Far more updates than queue entries: the latest always reads back.
    for (int64_t k = 0; k < 5 * ZEVOCARingBuffer::kTimeBoundsQueueSize + 3; ++k) {
        // The largest end set here is 5 * kTimeBoundsQueueSize + 9. It has to stay within the
        // capacity of 1024, or clamping would change the bounds expected below.
        ring.SetTimeBounds(k, k + 7);
        expectBounds(ring, k, k + 7);
    }
}

// ---------------------------------------------------------------------------
// As the device input buffer: the I/O callback stores each cycle at the
// running frame count, the worker fetches the count from time 0 and resets it.

class DeviceInput {
public:
    explicit DeviceInput(std::vector<uint32_t> layout) : mLayout(layout), mInputList(layout, 16384)
    {
        // The same list gives the ring its layout and later receives the fetches. Its 16384 frames
        // equal the capacity, and no store is kept beyond that, so a pass always fits.
        ring.AllocateWithABL(mInputList.list());
    }

    // One hardware cycle; answers whether the block was kept.
    bool cycle(uint32_t frames)
    {
        // Samples are numbered by mNextTime, but stored at mCounter. A refused block moves
        // neither, so the next one takes over its numbers and the kept sequence has no hole.
        TestList hardware(mLayout, frames);
        hardware.fill(mNextTime, frames);
        if (ring.Store(hardware.list(), frames, mCounter) != ZEVOCARingBuffer::kDone)
            return false;
        mCounter += frames;
        mNextTime += frames;
        return true;
    }

    // One worker pass; checks that it delivers the frames stored since the
    // last pass, in order.
    void pass()
    {
        // The byte sizes left by the previous pass stay as they are: only the
        // samples' room counts.
        const auto n = static_cast<uint32_t>(mCounter);
        ASSERT_EQ(ring.Fetch(mInputList.list(), n, 0), ZEVOCARingBuffer::kDone);
        EXPECT_TRUE(mInputList.guardsIntact());
        for (uint32_t b = 0; b < mInputList.bufferCount(); ++b) {
            EXPECT_EQ(mInputList.buffer(b).dataByteSize, n * mInputList.channels(b) * sizeof(float));
            for (uint32_t k = 0; k < n; ++k)
                for (uint32_t c = 0; c < mInputList.channels(b); ++c)
                    ASSERT_EQ(mInputList.at(b, k, c), sampleAt(mDelivered + k, b, c)) << mDelivered + k;
        }
        mDelivered += n;
        // The ring is not told about the pass. The next store arrives at time 0, and that alone
        // makes its range start over.
        mCounter = 0;
    }

    int64_t counter() const { return mCounter; }
    int64_t delivered() const { return mDelivered; }

    ZEVOCARingBuffer ring;

private:
    std::vector<uint32_t> mLayout;
    TestList mInputList;
    // Frames kept since the last pass, and also the ring time of the next store.
    int64_t mCounter = 0;
    // Number of the next hardware frame; it runs on across passes and equals mDelivered after each
    // of them.
    int64_t mNextTime = 0;
    int64_t mDelivered = 0;
};

TEST(ZEVOCARingBufferDeviceInput, AWorkerOnTimeGetsEachCycle)
{
    DeviceInput device({2});
    EXPECT_EQ(device.ring.capacity(), 16384u);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(device.cycle(512));
        device.pass();
    }
    EXPECT_EQ(device.delivered(), 40 * 512);
}

TEST(ZEVOCARingBufferDeviceInput, ALateWorkerGetsEverythingUpToTheCapacity)
{
    DeviceInput device({2, 1});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(device.cycle(4096));
    EXPECT_EQ(device.counter(), 12288);
    device.pass();

    // 4 * 4096 = 16384 fills the ring exactly.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(device.cycle(4096));
    EXPECT_EQ(device.counter(), 16384);
    // The fifth block would end beyond the capacity: dropped, count unchanged.
    EXPECT_FALSE(device.cycle(4096));
    EXPECT_EQ(device.counter(), 16384);
    device.pass();

    // The pass brought the count back to 0, so blocks are accepted again after the dropped one.
    ASSERT_TRUE(device.cycle(100));
    device.pass();
}

TEST(ZEVOCARingBufferDeviceInput, IrregularCyclesAndPassesLoseNothing)
{
    DeviceInput device({2, 1});
    // Between passes these add up to 4608, 3000, 0, 16384, 16384 and 1 frames: a pass with nothing
    // new, the capacity reached in one block, and then in three (7 + 8000 + 8377).
    const uint32_t cycles[] = {1, 511, 4096, 3000, 0, 0, 16384, 7, 8000, 8377, 1};
    // Needs one entry per cycle, and the last must be true, or the final frame would stay
    // undelivered and the totals would differ.
    const bool passAfter[] = {false, false, true, false, true, true, true, false, false, true, true};
    int64_t stored = 0;
    for (size_t i = 0; i < std::size(cycles); ++i) {
        ASSERT_TRUE(device.cycle(cycles[i])) << i;
        stored += cycles[i];
        if (passAfter[i])
            device.pass();
    }
    EXPECT_EQ(device.delivered(), stored);
}
