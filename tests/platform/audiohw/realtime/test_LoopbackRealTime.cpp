// The loopback device paced by its clock: every cycle's time stamps follow
// the previous one's, with no frame skipped or repeated and host times that
// never run backwards. How close the pace comes to the nominal rate is a
// figure of bench_ZEVODeviceEngine, not a test: it depends on the machine.

#include "ConditionWait.h"
#include "LoopbackFixture.h"

using namespace tsl;
using namespace tsl::test;

namespace {

struct Stamps {
    std::atomic<std::uint64_t> frames {0};
    std::atomic<int> faults {0};
    std::uint64_t nextSampleTime = 0;
    std::uint64_t lastHost = 0;
    bool started = false;

    static int proc(AudioObjectID, const AudioTimeStamp* now, const AudioBufferList* in, const AudioTimeStamp*,
                    AudioBufferList*, const AudioTimeStamp* outTime, void* c)
    {
        auto* p = static_cast<Stamps*>(c);
        const std::uint32_t n = in->buffer(0).mDataByteSize / (4 * in->buffer(0).mNumberChannels);
        const auto t = std::uint64_t(now->mSampleTime);
        if (p->started && (t != p->nextSampleTime || now->mHostTime < p->lastHost))
            p->faults.fetch_add(1);
        if (std::uint64_t(outTime->mSampleTime) != t + n || outTime->mHostTime < now->mHostTime)
            p->faults.fetch_add(1);
        p->started = true;
        p->nextSampleTime = t + n;
        p->lastHost = now->mHostTime;
        p->frames.fetch_add(n);
        return 0;
    }
};

struct RateCase {
    double rate;
    std::uint32_t bufferSize;
};

class LoopbackRealTime : public ::testing::TestWithParam<RateCase> {};

TEST_P(LoopbackRealTime, CyclesFollowEachOtherWithoutAGapInTheirTimeStamps)
{
    useLoopbackOnlyProcess();
    Simulation().paced().apply();
    CAHALAudioDevice d(AudioHardware::instance().builtInLoopbackDevice());
    d.SetNominalSampleRate(GetParam().rate);
    d.SetIOBufferSize(GetParam().bufferSize);
    Stamps stamps;
    const auto proc = d.CreateIOProcID(&Stamps::proc, &stamps);
    d.StartIOProc(proc);
    // Half a second of frames, however long a busy machine takes for them.
    const auto enough = std::uint64_t(GetParam().rate / 2);
    EXPECT_TRUE(testsupport::waitFor([&] { return stamps.frames.load() >= enough; }));
    EXPECT_GT(d.GetActualSampleRate(), 0.0) << "measured while running";
    d.StopIOProc(proc);
    d.DestroyIOProcID(proc);
    EXPECT_EQ(stamps.faults.load(), 0);
    EXPECT_EQ(stamps.frames.load() % GetParam().bufferSize, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, LoopbackRealTime, ::testing::Values(RateCase {48000, 256}, RateCase {192000, 1024}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             return std::to_string(int(info.param.rate)) + "Hz";
                         });

} // namespace
