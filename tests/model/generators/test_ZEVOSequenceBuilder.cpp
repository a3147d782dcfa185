// The period builder: a request returns while its build runs on another
// thread, only the latest request lands, and an owner that goes away while
// a build runs is never written to. Each build here waits for the test's
// go-ahead, so the order of events is the test's, not the scheduler's.

#include "ConditionWait.h"
#include "ZEVOGeneratorSequence.h"
#include "ZEVOSequenceBuilder.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace {

// Where a build waits until the test opens it; `reached` once it waits there.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::shared_ptr<std::atomic<bool>> reached = std::make_shared<std::atomic<bool>>(false);
    bool waitUntilReached() const
    {
        return testsupport::waitFor([r = reached] { return r->load(); });
    }
};

// A build of `length` samples of `value` that waits at the gate; `sawSuperseded`
// tells whether it was told, after the gate, that it no longer counts.
ZEVOSequenceBuilder::Build gatedBuild(const Gate& gate, int length, double value,
                                      std::shared_ptr<std::atomic<int>> sawSuperseded = nullptr)
{
    return [opened = gate.opened, reached = gate.reached, length, value,
            sawSuperseded](const ZEVOSequenceBuilder::Superseded& superseded) -> std::optional<std::vector<double>> {
        *reached = true;
        opened.wait();
        if (sawSuperseded)
            *sawSuperseded = superseded() ? 1 : 0;
        return std::vector<double>(length, value);
    };
}

TEST(SequenceBuilder, RequestReturnsWhileItsBuildRunsAndOnlyTheLatestLands)
{
    ZEVOGeneratorSequence sequence;
    sequence.publish(std::vector<double>(8, 1.0));
    ZEVOSequenceBuilder builder(sequence);

    Gate first, second;
    auto firstSaw = std::make_shared<std::atomic<int>>(-1);
    builder.request(gatedBuild(first, 16, 2.0, firstSaw));
    // The build runs elsewhere and is held at its gate while this thread goes on.
    ASSERT_TRUE(first.waitUntilReached());
    EXPECT_TRUE(builder.busy());
    EXPECT_EQ(sequence.length(), 8) << "the current period plays until the new one is in";

    builder.request(gatedBuild(second, 32, 3.0));
    first.open.set_value();
    ASSERT_TRUE(testsupport::waitFor([&] { return firstSaw->load() != -1; }));
    EXPECT_EQ(firstSaw->load(), 1) << "a build overtaken by a request is told so";
    second.open.set_value();
    builder.wait();
    EXPECT_FALSE(builder.busy());
    EXPECT_EQ(sequence.samples(), std::vector<double>(32, 3.0)) << "the overtaken period never landed";
}

TEST(SequenceBuilder, AFailedBuildKeepsThePeriodAndTheBuilderServesTheNext)
{
    ZEVOGeneratorSequence sequence;
    sequence.publish(std::vector<double>(8, 1.0));
    ZEVOSequenceBuilder builder(sequence);
    builder.request(
        [](const ZEVOSequenceBuilder::Superseded&) -> std::optional<std::vector<double>> { throw std::bad_alloc(); });
    builder.wait();
    EXPECT_EQ(sequence.samples(), std::vector<double>(8, 1.0));
    builder.request([](const ZEVOSequenceBuilder::Superseded&) { return std::optional(std::vector<double>(4, 5.0)); });
    builder.wait();
    EXPECT_EQ(sequence.samples(), std::vector<double>(4, 5.0));
}

TEST(SequenceBuilder, AnOwnerGoneDuringABuildIsNeitherWaitedForNorWrittenTo)
{
    Gate gate;
    auto built = std::make_shared<std::atomic<int>>(-1);
    {
        auto sequence = std::make_unique<ZEVOGeneratorSequence>();
        auto builder = std::make_unique<ZEVOSequenceBuilder>(*sequence);
        builder->request(gatedBuild(gate, 1 << 16, 1.0, built));
        ASSERT_TRUE(gate.waitUntilReached());
        // Neither waits for the build held at its gate.
        builder.reset();
        sequence.reset();
    }
    gate.open.set_value();
    ASSERT_TRUE(testsupport::waitFor([&] { return built->load() != -1; }));
    EXPECT_EQ(built->load(), 1) << "the orphaned build is told it no longer counts";
    // What it built is dropped on its own thread (an address sanitizer run
    // reports a write into the freed sequence).
    ASSERT_TRUE(testsupport::waitFor([&] { return built.use_count() == 1; }));
}

} // namespace
