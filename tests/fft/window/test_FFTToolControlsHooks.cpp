// The shared FFT option controls' hooks, through a small host that records
// when each runs: the span, guard-banding and overlap actions as a tool
// that differs from the FFT analyzer has them (the span leaves the buffer
// length, the guard band stops and restarts), and the defaults the FFT
// analyzer keeps.

#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTToolControlsHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Live channels at 48 kHz; `variant` answers the hooks as a spectrogram-like
// tool does, else the defaults stand. Every call is written into `log`.
class RecordingHost : public ZEVOFFTToolControlsHost {
public:
    explicit RecordingHost(bool variant, int channels = 1) : variant_(variant)
    {
        // Each channel sits behind its own unique_ptr, so the raw pointers handed out stay valid
        // however the vector grows.
        for (int i = 0; i < channels; ++i) {
            auto channel = std::make_unique<ZEVOFFTDataChannel>();
            channel->setChannelSampleRate(48000.0);
            channel->setFftLength(1024);
            channels_.push_back(std::move(channel));
        }
    }

    std::vector<ZEVOFFTDataChannel*> liveFFTChannels() const override
    {
        // The list is built anew on each call and only lends the channels; the host keeps owning
        // them. The tests declare the host before the controls, so it also outlives them.
        std::vector<ZEVOFFTDataChannel*> live;
        for (const auto& channel : channels_)
            live.push_back(channel.get());
        return live;
    }
    std::vector<ZEVOFFTDataChannel*> shownCapturedFFTChannels() const override { return {}; }
    double deviceSampleRate() const override { return 48000.0; }
    // Kept apart from the channels' own rate, so a test can move the source's rate alone.
    std::optional<double> firstSourceSampleRate() const override { return sourceRate; }
    bool optionsToolIsRunning() const override { return running; }
    void optionsStopTool() override
    {
        // The flag changes along with the log, so controls that ask again after stopping the tool
        // get the true answer.
        running = false;
        log += "stop ";
    }
    void optionsStartTool() override
    {
        running = true;
        log += "start ";
    }
    // Leaves no entry in the log, so the expected logs say nothing about when or how often it is
    // called.
    void optionsUpdateDataChannels() override {}
    void optionsDisplayChanged() override { log += "display "; }
    void optionsMarkProjectChanged() override { log += "mark "; }
    QWidget* optionsSheetWindow() override { return &window; }

    void optionsSpanListChanged() override { log += "spans "; }
    bool optionsSpanSetsBufferLength() const override
    {
        return variant_ ? false : ZEVOFFTToolControlsHost::optionsSpanSetsBufferLength();
    }
    void optionsSpanChanged(ZEVOFFTToolControls& controls) override
    {
        // Logged before the default runs, so whatever the default triggers appears after "span "
        // in the log.
        log += "span ";
        if (!variant_)
            ZEVOFFTToolControlsHost::optionsSpanChanged(controls);
    }
    void optionsSpanFinished(ZEVOFFTToolControls&) override { log += "finished "; }
    bool optionsGuardbandingStopsTool() const override
    {
        return variant_ || ZEVOFFTToolControlsHost::optionsGuardbandingStopsTool();
    }
    void optionsGuardbandingApplied(ZEVOFFTDataChannel& channel, bool toolRan) override
    {
        // toolRan tells whether the tool was running before the action, not now: a stopping host
        // logs "stop applied(ran)". Unlike the two change hooks, this one runs the default for the
        // variant as well.
        log += std::string("applied(") + (toolRan ? "ran" : "stopped") + ") ";
        ZEVOFFTToolControlsHost::optionsGuardbandingApplied(channel, toolRan);
    }
    void optionsGuardbandingChanged(bool toolRan) override
    {
        log += std::string("guard(") + (toolRan ? "ran" : "stopped") + ") ";
        // The default is what redraws: its log has "display" after "guard(...)", and the variant's
        // has none.
        if (!variant_)
            ZEVOFFTToolControlsHost::optionsGuardbandingChanged(toolRan);
    }
    void optionsOverlapChanged() override { log += "overlap "; }

    ZEVOFFTDataChannel& channel(std::size_t i = 0) { return *channels_.at(i); }

    bool running = false;
    std::optional<double> sourceRate = 48000.0;
    std::string log;
    QWidget window;

private:
    bool variant_;
    std::vector<std::unique_ptr<ZEVOFFTDataChannel>> channels_;
};

// Controls on 512 typed lines: FFT length 1024 at 48 kHz.
void useLines512(ZEVOFFTToolControls& controls, RecordingHost& host)
{
    // Fills both lists before a line count is typed. The action then turns 512 lines into an FFT
    // of twice that, 1024 samples.
    controls.updateSpectralLinesComboBox();
    controls.updateFrequencySpanPopup();
    controls.setSpectralLinesText("512");
    controls.spectralLinesComboBoxAction();
    ASSERT_EQ(controls.FFTLength(), 1024u);
    // Drops what the preparation itself logged, so each expected log starts with the action under
    // test.
    host.log.clear();
}

} // namespace

// Both kinds of host go through the same steps. The default passes the controls' length and scale
// on to the channel, while the variant takes over the span alone.
TEST(FFTToolControlsHooks, ASpanLeavesTheBufferLengthAndRestartsBeforeTheToolsLastStep)
{
    for (const bool variant : {false, true}) {
        SCOPED_TRACE(variant ? "variant" : "defaults");
        RecordingHost host(variant);
        ZEVOFFTToolControls controls(&host);
        useLines512(controls, host);
        // The channel analyses another length than the controls name, and
        // its scale is not the pop-up's.
        host.channel().setFftLength(2048);
        // Moving the pop-up does not reach the channel until an action runs, as the next check
        // confirms. The two now disagree, so a scale passed on by the span action can be seen.
        controls.verticalScaleTypePopup()->setCurrentIndex(ZEVOFFTDataChannel::ScaleLinear);
        ASSERT_EQ(host.channel().verticalScaleType(), std::uint32_t(ZEVOFFTDataChannel::ScaleDecibel));
        // Set directly rather than through optionsStartTool, so no "start " gets into the log.
        host.running = true;

        controls.frequencySpanPopup()->setCurrentIndex(2);
        controls.frequencySpanPopupAction();

        EXPECT_EQ(host.channel().frequencySpanSelection(), 2u);
        if (variant) {
            EXPECT_EQ(host.channel().dataBufferLength(), 2048u) << "keeps its buffer length";
            EXPECT_EQ(host.channel().verticalScaleType(), std::uint32_t(ZEVOFFTDataChannel::ScaleDecibel))
                << "no scale actions of the controls";
            // The tool is running again before "finished", so a host's last step finds it started.
            EXPECT_EQ(host.log, "stop span start finished mark ");
        } else {
            EXPECT_EQ(host.channel().dataBufferLength(), 1024u);
            EXPECT_EQ(host.channel().verticalScaleType(), std::uint32_t(ZEVOFFTDataChannel::ScaleLinear));
            // The three scale actions each redraw and mark.
            EXPECT_EQ(host.log, "stop span display mark display mark display mark start finished mark ");
        }
        EXPECT_TRUE(host.running);
    }
}

TEST(FFTToolControlsHooks, GuardBandingKeepsTheFFTLengthAndStopsOnlyAToolThatAsksForIt)
{
    struct Case {
        bool variant;
        bool running;
        const char* log;
    };
    // Two channels give two "applied" entries, with the span list renewed after both. Only the
    // variant that was running is stopped and restarted; one already stopped stays so.
    const Case cases[] = {
        {false, true, "applied(ran) applied(ran) spans guard(ran) display mark "},
        {false, false, "applied(stopped) applied(stopped) spans guard(stopped) display mark "},
        {true, true, "stop applied(ran) applied(ran) spans guard(ran) start mark "},
        {true, false, "applied(stopped) applied(stopped) spans guard(stopped) mark "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant ? "variant" : "defaults") + (c.running ? ", running" : ", stopped"));
        RecordingHost host(c.variant, 2);
        ZEVOFFTToolControls controls(&host);
        useLines512(controls, host);
        ASSERT_EQ(controls.frequencySpanPopup()->itemText(0), QStringLiteral("24000.0 Hz"));
        host.running = c.running;

        controls.guardbandingCheckbox()->setChecked(true);
        controls.guardbandingButtonAction();

        // The length stays 1024 while the lines shown drop from 512 to 400. The full span follows:
        // 400 lines of 46.875 Hz are 18750 Hz, where 512 made 24000 Hz.
        EXPECT_EQ(controls.spectralLinesText(), "400");
        EXPECT_EQ(controls.FFTLength(), 1024u);
        EXPECT_EQ(controls.frequencySpanPopup()->itemText(0), QStringLiteral("18750.0 Hz"));
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_TRUE(host.channel(i).guardbanding());
        EXPECT_EQ(host.log, c.log);
        // Each stop is paired with a start, so the action leaves the tool as it found it.
        EXPECT_EQ(host.running, c.running);

        // A channel already guard-banded is left alone.
        host.log.clear();
        // The box is still checked, so this asks for the state the channels already have.
        controls.guardbandingButtonAction();
        EXPECT_EQ(host.log.find("applied"), std::string::npos) << host.log;
    }
}

TEST(FFTToolControlsHooks, TheOverlapShowsWhatWholeSamplesGiveThenTheToolFollows)
{
    RecordingHost host(true);
    ZEVOFFTToolControls controls(&host);
    useLines512(controls, host);

    controls.overlapTextField()->setText(QStringLiteral("33"));
    controls.overlapTextFieldAction();
    // 337 of 1024 samples.
    EXPECT_DOUBLE_EQ(controls.overlap(), 32.91015625);
    EXPECT_EQ(controls.overlapTextField()->text(), QStringLiteral("32.91"));
    // The channel keeps the percentage as typed; only the controls show the one that whole samples
    // give.
    EXPECT_FLOAT_EQ(host.channel().overlapPercentage(), 33.0f);
    EXPECT_EQ(host.log, "overlap mark ");

    // What is no percentage changes nothing and tells nobody.
    for (const char* bad : {"nan", "inf", "-inf", "100", "-1", "a lot"}) {
        // The list mixes words that number parsers accept, such as nan and inf, with values
        // outside the range and plain text. At 100 % one block would not advance past the last, so
        // the upper end is excluded.
        SCOPED_TRACE(bad);
        host.log.clear();
        controls.overlapTextField()->setText(QString::fromLatin1(bad));
        controls.overlapTextFieldAction();
        EXPECT_DOUBLE_EQ(controls.overlap(), 32.91015625);
        EXPECT_FLOAT_EQ(host.channel().overlapPercentage(), 33.0f);
        // Not even "mark" is logged, so a refused entry does not count as a change to the project.
        EXPECT_EQ(host.log, "");
    }
}

TEST(FFTToolControlsHooks, WeightingTakesARateWithinATenthOfAPercent)
{
    RecordingHost host(true);
    ZEVOFFTToolControls controls(&host);
    // 0.3 Hz off 44100 is about 0.0007 %, far inside the tenth of a percent, which would be 44.1
    // Hz. A comparison for equality would refuse this rate.
    host.sourceRate = 44100.3;
    controls.frequencyWeightingPopup()->setCurrentIndex(1);
    controls.frequencyWeightingPopupAction(true);
    EXPECT_EQ(host.channel().frequencyWeightingSelection(), 1u);
    // The choice stands and the pop-up stays usable, so the rate was accepted and the selection
    // did not fall back.
    EXPECT_EQ(controls.frequencyWeightingPopup()->currentIndex(), 1);
    EXPECT_TRUE(controls.frequencyWeightingPopup()->isEnabled());
}
