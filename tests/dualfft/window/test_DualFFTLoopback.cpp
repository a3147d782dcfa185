// A measurement through the loopback device's simulated system (a band-pass
// FIR after a delay of 37 samples), excited by a pseudo-random period of
// 8192 samples on output 1: input 1 against output 1, 8192 points, uniform
// window, 16 linear averages. The MAT export, read by scipy, holds the
// FIR's response with the delay, full coherence and the FIR itself as the
// impulse response. Then the same system excited by the window itself.

#include "DualFFTFixture.h"

#include "ShellCommand.h"
#include "TempDir.h"
#include "TransferReference.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOTraceScene.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QSpinBox>

#include <array>
#include <atomic>
#include <map>
#include <sstream>

using namespace tsl::test;

namespace {

constexpr int kPeriod = 8192;
constexpr int kDelay = 37;

// Plays the noise generator's pseudo-random period on the I/O thread,
// through a scratch block sized once.
struct PeriodicNoiseSource : ZEVODataSource {
    PeriodicNoiseSource()
    {
        noise.setRunningState(false);
        noise.setRunningStateMLS(false);
        noise.setSequenceLengthPsRand(kPeriod);
        noise.setCurrentSequencePsRand();
        noise.setRunningStatePsRand(true);
    }
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int start = 0; start < length; start += static_cast<int>(scratch.size())) {
            const int n = std::min<int>(length - start, static_cast<int>(scratch.size()));
            noise.fillBuffer(scratch.data(), n, 0);
            for (int i = 0; i < n; ++i)
                data[std::ptrdiff_t(start + i) * stride] = scratch[static_cast<std::size_t>(i)];
        }
    }
    ZEVONoiseSignal noise;
    std::array<float, 4096> scratch {};
};

class DualFFTLoopback : public DualFFTFixture {
protected:
    void SetUp() override
    {
        DualFFTFixture::SetUp();
        tsl::Array fir = loopbackFIR();
        ASSERT_GT(fir.size(), 10u);
        tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
        defaults.setObject(tsl::Value(std::move(fir)), tsl::kLoopbackImpulseResponseKey);
        defaults.setInteger(kDelay, tsl::kLoopbackDelayKey);
    }
    void TearDown() override
    {
        if (loop)
            loop->getChannelAtIndex(0, false)->removeDataSource(&source);
        DualFFTFixture::TearDown();
        tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
        defaults.removeObjectForKey(tsl::kLoopbackImpulseResponseKey);
        defaults.removeObjectForKey(tsl::kLoopbackDelayKey);
    }

    // Blocks of one period, under the data window of `windowIndex`, with
    // `averages` linear averages.
    static void measureBlocksOfThePeriod(ZEVODualFFTWinController* w, int windowIndex, int averages)
    {
        ZEVOFFTToolControls* c = w->controls();
        c->setSpectralLinesText(std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(kPeriod, false)));
        w->spectralLinesComboBoxAction();
        ASSERT_EQ(w->FFTLength(), kPeriod);
        c->windowingPopup()->setCurrentIndex(windowIndex);
        c->windowingPopupAction();
        c->averagingPopup()->setCurrentIndex(1);
        w->averagingPopupAction();
        c->setNumberOfAverages(averages);
        w->averagesTextFieldAction(false);
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    PeriodicNoiseSource source;
    TempDir dir;
};

} // namespace

TEST_F(DualFFTLoopback, TheExportedTransferFunctionIsTheFIRWithItsDelay)
{
    loop = plugLoop();
    ZEVODualFFTWinController* w = open(loop);
    // The test's source alone excites the system.
    w->excitationControls()->outputChannelPopup()->setCurrentIndex(0);
    w->excitationOutputChannelPopupAction();
    loop->getChannelAtIndex(0, false)->addDataSource(&source);
    ASSERT_NO_FATAL_FAILURE(measureBlocksOfThePeriod(w, 0, 16));
    ZEVODualFFTDataChannel* m = w->measurement(0);
    ASSERT_EQ(m->sourceChannel(), loop->inputChannels()[0]);
    ASSERT_EQ(m->referenceChannel(), loop->outputChannels()[0]);

    // What is played in one I/O cycle is heard from the next on, as on a
    // card: the reference delay takes that buffer off, and the system
    // measured is the FIR after its own delay.
    const ZEVODeviceChannel* input = m->sourceChannel();
    m->setReferenceTimeDelay(input->deviceIOBufferSize() / input->nominalSampleRate());
    ASSERT_EQ(m->referenceDelayInSamples(), input->deviceIOBufferSize());

    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    w->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(w->toolIsRunning());
    // The first blocks hold the system's start-up; the measurement starts
    // again once the period plays steadily.
    ASSERT_TRUE(waitFor([&] { return m->analysedPairCount() >= 2; }, std::chrono::seconds(60)));
    w->stopTool();
    w->startTool();
    // Stops itself once the 16 averages are complete.
    ASSERT_TRUE(waitFor([&] { return !w->toolIsRunning(); }, std::chrono::seconds(120)))
        << m->analysedPairCount() << " pairs analysed";
    m->waitForAnalyses();
    EXPECT_GE(m->analysedPairCount(), 16u);
    EXPECT_GT(w->drawnCycles(), 0u);

    const std::string path = dir.path() + "/measurement.mat";
    ASSERT_TRUE(m->writeDataToFile(path));
    const double gain = input->sensitivityRelative2FS() / m->referenceChannel()->sensitivityRelative2FS();
    const TransferCheck checked = checkTransfer(path, kDelay, std::to_string(gain));
    ASSERT_EQ(checked.exitCode, 0) << checked.output;
    const auto& v = checked.values;
    ASSERT_GT(v.at("bins"), 1000.0) << checked.output;
    EXPECT_LT(v.at("magnitude_dB"), 0.05) << checked.output;
    EXPECT_LT(v.at("phase_deg"), 0.5) << checked.output;
    EXPECT_GE(v.at("coherence"), 0.999) << checked.output;
    EXPECT_LT(v.at("impulse"), 1e-3) << checked.output;
}

TEST_F(DualFFTLoopback, AStartWhileTheWorkerLagsStillPairsTheSameFramesOfBothInputs)
{
    // The worker holds off while the tool starts, so its first pass after
    // the start also carries cycles stored before it. Input and reference
    // must both begin with that pass's frames: a reference that began with
    // the first cycle after the start would be paired with input from
    // cycles before, which no delay of the system explains.
    loop = plugLoop();
    ZEVODualFFTWinController* w = open(loop);
    w->excitationControls()->outputChannelPopup()->setCurrentIndex(0);
    w->excitationOutputChannelPopupAction();
    loop->getChannelAtIndex(0, false)->addDataSource(&source);
    ASSERT_NO_FATAL_FAILURE(measureBlocksOfThePeriod(w, 0, 4));
    ZEVODualFFTDataChannel* m = w->measurement(0);
    const ZEVODeviceChannel* input = m->sourceChannel();
    m->setReferenceTimeDelay(input->deviceIOBufferSize() / input->nominalSampleRate());
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    w->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(waitFor([&] { return m->analysedPairCount() >= 2; }, std::chrono::seconds(60)));
    w->stopTool();

    // Far less than the buffer holds (341 ms at 48 kHz), so nothing is lost.
    loop->ioEngine().stallNextPass(std::chrono::milliseconds(150));
    const std::uint64_t offered = loop->ioEngine().framesOffered();
    ASSERT_TRUE(waitFor([&] { return loop->ioEngine().framesOffered() > offered + 2 * input->deviceIOBufferSize(); },
                        std::chrono::seconds(10)));
    w->startTool();
    ASSERT_TRUE(waitFor([&] { return !w->toolIsRunning(); }, std::chrono::seconds(120)))
        << m->analysedPairCount() << " pairs analysed";
    m->waitForAnalyses();
    EXPECT_EQ(loop->ioEngine().losses().droppedFrames, 0u);

    const std::string path = dir.path() + "/lagging.mat";
    ASSERT_TRUE(m->writeDataToFile(path));
    const double gain = input->sensitivityRelative2FS() / m->referenceChannel()->sensitivityRelative2FS();
    expectWithin(checkTransfer(path, kDelay, std::to_string(gain)), {true, 0.05, 0.5, 0.999, kDelay + 31});
}

namespace {

// Counts what an output channel carried since the last reset: the frames
// that were not silent, the first of them, and the frame after the last.
// Frames arrive in whole I/O cycles, so a count reset while the output is
// silent stays on cycle boundaries.
struct OutputCounter : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        const long start = frames.load();
        for (int i = 0; i < length; ++i)
            if (data[std::ptrdiff_t(i) * stride] != 0.0f) {
                sounding.fetch_add(1);
                if (begin.load() < 0)
                    begin.store(start + i);
                end.store(start + i + 1);
            }
        frames.fetch_add(length);
    }
    void reset()
    {
        frames = 0;
        sounding = 0;
        begin = -1;
        end = 0;
    }
    std::atomic<long> frames {0}, sounding {0}, begin {-1}, end {0};
};

} // namespace

// The window's own excitation on output 1, two pre-sent blocks and 8
// linear averages: the tool stops itself once the output has carried the
// measured blocks (at most 8 + 1 + 2), and the measurement is the FIR with
// its delay.
TEST_F(DualFFTLoopback, EachExcitationMeasuresTheFIRAndEndsAfterItsBlocks)
{
    // A periodic excitation of the block's length, unwindowed, is exact at
    // every bin. The MLS is one sample shorter than the block: under a Hann
    // window the estimate errs by several dB at the few bins where the
    // windowed excitation nearly cancels (as scipy's own H1 of the same
    // signals does), so its bound is on the 90th percentile.
    struct Case {
        const char name[5];
        int type, sub, window;
        bool everyBin;
        double magnitude_dB, phase_deg, coherence;
    };
    loop = plugLoop();
    OutputCounter counter;
    ZEVODeviceChannel* output = loop->outputChannels()[0];
    output->addDataDestination(&counter);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    int number = 0;
    for (const Case& c : {Case {"LogS", 0, 1, 0, true, 0.1, 1.0, 0.999}, Case {"PnkP", 1, 1, 0, true, 0.1, 1.0, 0.999},
                          Case {"WhtN", 2, 0, 5, false, 1.0, 5.0, 0.99}}) {
        SCOPED_TRACE(c.name);
        ZEVODualFFTWinController* w = open(loop, "Excited " + std::to_string(++number));
        ZEVODualFFTExcitationControls* e = w->excitationControls();
        ASSERT_EQ(w->excitationSignalDestination(), output);
        e->typeRadioButtons()->button(c.type)->setChecked(true);
        (c.type == 0 ? e->sweepTypePopup() : e->freqWeightPopup())->setCurrentIndex(c.sub);
        if (c.type == 0)
            w->excitationSweepTypePopupAction(e);
        else
            w->excitationFreqWeightPopupAction(e);
        w->excitationTypeRadioButtonsAction(e);
        ASSERT_EQ(w->excitation(), tsl::fourCharCode(c.name));
        e->presendsField()->setValue(2);
        ASSERT_NO_FATAL_FAILURE(measureBlocksOfThePeriod(w, c.window, 8));
        ASSERT_EQ(w->excitationLengths().total, 11 * kPeriod);
        ZEVODualFFTDataChannel* m = w->measurement(0);
        ASSERT_EQ(m->referenceChannel(), output);
        const ZEVODeviceChannel* input = m->sourceChannel();
        m->setReferenceTimeDelay(input->deviceIOBufferSize() / input->nominalSampleRate());

        counter.reset();
        w->runAnalyzerToolbarItem()->trigger();
        ASSERT_TRUE(waitFor([&] { return !w->toolIsRunning(); }, std::chrono::seconds(120)))
            << m->analysedPairCount() << " pairs analysed";
        // Where the output was when the tool stopped it.
        const std::int64_t playedAtStop = w->excitationOutput().sampleCount();
        m->waitForAnalyses();
        EXPECT_EQ(m->analysedPairCount(), 8u);
        // Stopping silences the output, at the latest after its 11 blocks.
        // The excitation starts on a cycle, after however many silent cycles
        // the start took, so the span heard is taken from the first cycle
        // that sounds; the worker may hand on the output's last cycles only
        // after the stop is seen.
        const long heard = counter.frames.load();
        ASSERT_TRUE(waitFor([&] { return counter.frames.load() > heard + 2 * kPeriod; }, std::chrono::seconds(60)));
        const long cycle = output->deviceIOBufferSize();
        ASSERT_GT(cycle, 0);
        ASSERT_GE(counter.begin.load(), 0);
        const long start = counter.begin.load() / cycle * cycle;
        const long span = counter.end.load() - start;
        const std::int64_t written = w->excitationOutput().sampleCount();
        EXPECT_LE(written, 11 * kPeriod);
        EXPECT_GE(written, 10 * kPeriod);
        // All that was written was heard, but for a first cycle the noise
        // generator may still have left silent.
        EXPECT_LE(span, written);
        EXPECT_GE(span, written - cycle);
        // After the stop only the cycle being written then may still sound.
        EXPECT_LE(span, playedAtStop + cycle);

        const std::string path = dir.path() + "/" + c.name + ".mat";
        ASSERT_TRUE(m->writeDataToFile(path));
        const double gain = input->sensitivityRelative2FS() / output->sensitivityRelative2FS();
        expectWithin(checkTransfer(path, kDelay, std::to_string(gain)),
                     {c.everyBin, c.magnitude_dB, c.phase_deg, c.coherence, kDelay + 31});
        close(w);
    }
    output->removeDataDestination(&counter);
}

// A captured measurement time-windowed to its first 1024 samples, which
// hold the whole FIR, has a transfer function of 513 coarser lines. It
// pre-emphasises the white pseudo-random excitation on the block's 4097
// lines: between the limits the system's response comes back flat, and
// the measured transfer function stays where it was.
TEST_F(DualFFTLoopback, AGatedCapturePreEmphasisesOnTheBlocksLines)
{
    constexpr double kMinimum = 500.0, kMaximum = 11500.0;
    loop = plugLoop();
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    ZEVODualFFTWinController* w = open(loop);
    ZEVODualFFTExcitationControls* e = w->excitationControls();
    e->typeRadioButtons()->button(1)->setChecked(true);
    e->freqWeightPopup()->setCurrentIndex(0);
    w->excitationFreqWeightPopupAction(e);
    w->excitationTypeRadioButtonsAction(e);
    ASSERT_EQ(w->excitation(), tsl::fourCharCode("WhtP"));
    e->presendsField()->setValue(2);
    ASSERT_NO_FATAL_FAILURE(measureBlocksOfThePeriod(w, 0, 8));
    ZEVODualFFTDataChannel* m = w->measurement(0);
    const ZEVODeviceChannel* input = m->sourceChannel();
    m->setReferenceTimeDelay(input->deviceIOBufferSize() / input->nominalSampleRate());
    const auto measure = [&](const std::string& name) {
        w->runAnalyzerToolbarItem()->trigger();
        EXPECT_TRUE(waitFor([&] { return !w->toolIsRunning(); }, std::chrono::seconds(120)));
        m->waitForAnalyses();
        const std::string path = dir.path() + "/" + name + ".mat";
        EXPECT_TRUE(m->writeDataToFile(path));
        return path;
    };
    const std::string before = measure("before");

    w->captureCurrentData(w);
    const auto capture = static_cast<std::int32_t>(w->dataChannelCount() - 1);
    ASSERT_EQ(capture, 1);
    w->updateDataSourceSelectionWithItem(dynamic_cast<OVRAElement*>(w->dataChannels()[1].get()));
    // The window's edges as typed, for every shown measurement.
    w->setIRWindowLeftEdgeTime(0.0);
    w->setIRWindowRightEdgeTime(1023 / input->nominalSampleRate());
    const auto* captured = dynamic_cast<const ZEVODualFFTDataChannel*>(w->dataChannels()[1].get());
    ASSERT_NE(captured, nullptr);
    ASSERT_FALSE(captured->useFullIR());
    ASSERT_EQ(captured->IRFFTLength(), 1024);
    w->setAutoLevelLimitFreq(kMinimum, false);
    w->setAutoLevelLimitFreq(kMaximum, true);
    w->autoLevelWithMeasurementAtIndex(capture);
    const std::string after = measure("after");

    ASSERT_NO_FATAL_FAILURE(expectFlattened(before, after, kMinimum, kMaximum));
}

namespace {

// The loopback as it comes, a plain wire that returns what it plays one
// I/O buffer later, as a card does.
class DualFFTPlainLoopback : public DualFFTFixture {};

// The trace points of a scene that lie inside the plot as shown (the world
// spans 0 to 2 up and across; a coherence of 1 lies on the top edge), and
// all of them.
std::pair<std::size_t, std::size_t> tracePointsShown(ZEVOOpenGLDataView& view)
{
    ZEVOTraceScene scene;
    view.buildScene(scene);
    std::size_t inside = 0, all = 0;
    for (std::size_t i = 0; i < scene.size(); ++i) {
        const ZEVOScenePrimitive& p = scene[i];
        if (p.kind != ZEVOScenePrimitive::Kind::LineStrip)
            continue;
        for (std::size_t k = 1; k < p.points.size(); k += 2, ++all)
            inside += p.points[k] >= -1e-3f && p.points[k] <= 2.0f + 1e-3f ? 1 : 0;
    }
    return {inside, all};
}

} // namespace

// The first measurement a newcomer makes: the factory settings, the swept
// sine played on output 1, and the reference delayed by the one buffer the
// loopback returns it after. The wire reads flat and fully coherent, and
// the transfer function and the coherence each draw their trace inside the
// plot as it opens (the coherence once drew on 0 to 10 micro, its trace of
// 1 far above the plot).
TEST_F(DualFFTPlainLoopback, AtItsFactorySettingsTheWireReadsFlatAndCoherentInBothViews)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    ZEVODualFFTWinController* w = open(loop);
    w->excitationControls()->outputChannelPopup()->setCurrentIndex(1);
    w->excitationOutputChannelPopupAction();
    // Linear averages, so that the run ends by itself.
    ZEVOFFTToolControls* c = w->controls();
    c->averagingPopup()->setCurrentIndex(1);
    w->averagingPopupAction();
    c->setNumberOfAverages(4);
    w->averagesTextFieldAction(false);
    ZEVODualFFTDataChannel* m = w->measurement(0);
    const ZEVODeviceChannel* input = m->sourceChannel();
    ASSERT_EQ(input, loop->inputChannels()[0]);
    m->setReferenceTimeDelay(input->deviceIOBufferSize() / input->nominalSampleRate());
    ASSERT_EQ(m->referenceDelayInSamples(), input->deviceIOBufferSize());

    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    w->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(w->toolIsRunning());
    ASSERT_TRUE(waitFor([&] { return !w->toolIsRunning(); }, std::chrono::seconds(120)))
        << m->analysedPairCount() << " pairs analysed";
    m->waitForAnalyses();
    QApplication::processEvents();

    TempDir dir;
    const std::string path = dir.path() + "/wire.mat";
    ASSERT_TRUE(m->writeDataToFile(path));
    const TransferCheck flat = runTransferReference("flat " + shellQuote(path) + " 50 20000");
    ASSERT_EQ(flat.exitCode, 0) << flat.output;
    EXPECT_GT(flat.values.at("bins"), 1000.0) << flat.output;
    EXPECT_LT(flat.values.at("deviation_dB"), 0.1) << flat.output;
    EXPECT_GT(flat.values.at("coherence"), 0.99) << flat.output;

    // Transfer function H1 as it opens, then the coherence.
    for (const int function : {0, 4}) {
        w->functionPopup()->setCurrentIndex(function);
        w->functionPopupAction();
        QApplication::processEvents();
        SCOPED_TRACE(w->functionPopup()->currentText().toStdString());
        // Lines past the sweep's top end hold no excitation and may lie
        // anywhere; the swept band, most of the trace, lies in the plot.
        const auto [inside, all] = tracePointsShown(*w->traceView());
        EXPECT_GT(all, 100u);
        EXPECT_GT(inside, all * 3 / 4);
    }
}
