// The loopback device paced by its clock: frames arrive at about the
// nominal rate (a loose bound; this runs beside other tests).

#include "LoopbackFixture.h"

using namespace tsl;
using namespace tsl::test;

namespace {

struct Pacing {
    std::atomic<std::uint64_t> frames {0};
    std::atomic<std::uint64_t> firstHost {0}, lastHost {0};
    std::atomic<std::uint64_t> firstFrames {0}, lastFrames {0};

    static int proc(AudioObjectID, const AudioTimeStamp* now, const AudioBufferList* in, const AudioTimeStamp*,
                    AudioBufferList*, const AudioTimeStamp*, void* c)
    {
        auto* p = static_cast<Pacing*>(c);
        const std::uint32_t n = in->buffer(0).mDataByteSize / (4 * in->buffer(0).mNumberChannels);
        if (p->firstHost.load() == 0) {
            p->firstHost = now->mHostTime;
            p->firstFrames = std::uint64_t(now->mSampleTime);
        }
        p->lastHost = now->mHostTime;
        p->lastFrames = std::uint64_t(now->mSampleTime);
        p->frames.fetch_add(n);
        return 0;
    }
};

struct RateCase {
    double rate;
    std::uint32_t bufferSize;
};

class LoopbackRealTime : public ::testing::TestWithParam<RateCase> {};

TEST_P(LoopbackRealTime, FramesArriveAtAboutTheNominalRate)
{
    useLoopbackOnlyProcess();
    Simulation().paced().apply();
    CAHALAudioDevice d(AudioHardware::instance().builtInLoopbackDevice());
    d.SetNominalSampleRate(GetParam().rate);
    d.SetIOBufferSize(GetParam().bufferSize);
    Pacing pacing;
    const auto proc = d.CreateIOProcID(&Pacing::proc, &pacing);
    const auto start = std::chrono::steady_clock::now();
    d.StartIOProc(proc);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const double measured = d.GetActualSampleRate();
    d.StopIOProc(proc);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    d.DestroyIOProcID(proc);

    const double rate = GetParam().rate;
    // Wall clock: no more frames than time allows, and not far fewer.
    EXPECT_LE(double(pacing.frames.load()), rate * elapsed + 2.0 * GetParam().bufferSize);
    EXPECT_GE(double(pacing.frames.load()), 0.7 * rate * 0.6);
    // The time stamps the callbacks got run at the nominal rate.
    const double span = double(pacing.lastHost.load() - pacing.firstHost.load()) * 1e-9;
    ASSERT_GT(span, 0.3);
    EXPECT_NEAR(double(pacing.lastFrames.load() - pacing.firstFrames.load()) / span, rate, rate * 0.01);
    EXPECT_NEAR(measured, rate, rate * 0.05);
}

INSTANTIATE_TEST_SUITE_P(Rates, LoopbackRealTime, ::testing::Values(RateCase {48000, 256}, RateCase {192000, 1024}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             return std::to_string(int(info.param.rate)) + "Hz";
                         });

} // namespace
