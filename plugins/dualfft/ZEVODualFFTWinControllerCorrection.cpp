// The dual-channel analyzer window's pre-emphasis side: the captured
// measurements that can equalise the excitation or correct the live
// measurements' source, the frequency conversions of the options window,
// the pre-emphasis itself and the options window's visibility.

#include "ZEVODualFFTWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVODualFFTExcitationRules.h"
#include "ZEVOExcitationOptionsWinController.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOSweptSine.h"
#include "ZEVOWindowAlertPresenter.h"

#include "UserDefaults.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rules = ZEVODualFFTExcitationRules;

namespace {

// The order matters: correctionMismatch() picks 0 for the span, 1 for the duration and 2 for the
// sample rate.
constexpr const char* kMismatch[3] = {
    "The current measurement frequency span does not match the frequency span of the selected auto-leveling "
    "measurement.",
    "The current measurement duration does not match the length of the selected auto-leveling measurement.",
    "The current measurement sample rate does not match the sample rate of the selected auto-leveling measurement.",
};

} // namespace

// ---- frequency conversions ------------------------------------------------------

double ZEVODualFFTWinController::getFreqRes() const
{
    // A resolution reported by the first measurement is preferred. Without a measurement, or when
    // it reports zero, the value is worked out from the device's rate and the block length.
    if (const ZEVODualFFTDataChannel* first = measurement(0); first && first->rawFrequencyResolution() > 0.0f)
        return first->rawFrequencyResolution();
    const std::int64_t length = FFTLength();
    // An empty popup reports -1, which the clamp turns into 0; a window without controls also
    // counts as span 0.
    const int span = controls_ ? std::clamp(controls_->frequencySpanPopup()->currentIndex(), 0, 3) : 0;
    // Each step of the span halves the rate: 48000 Hz at span 2 with 4096 samples gives 48000 / 4
    // / 4096, about 2.93 Hz. A length of zero returns 0.0 instead of dividing by it.
    return length > 0 ? deviceSampleRate() / std::ldexp(1.0, span) / static_cast<double>(length) : 0.0;
}

double ZEVODualFFTWinController::binFreqFromArbFreq(double f) const
{
    return rules::binFrequency(f, getFreqRes(), deviceSampleRate() / 2.0);
}

double ZEVODualFFTWinController::getAutoLevelLimitFreq(bool isMax) const
{
    // This is the way back from setAutoLevelLimitFreq(): bin times resolution, so bin 100 at 2.93
    // Hz is 293 Hz. The limit is read from the sweep alone, which is enough as long as the setter
    // writes both generators.
    return getFreqRes() * (isMax ? sweptSine_->autoLevelLimitIndexMax() : sweptSine_->autoLevelLimitIndexMin());
}

void ZEVODualFFTWinController::setAutoLevelLimitFreq(double f, bool isMax)
{
    // The frequency is turned into a bin once, and both generators and the live measurements get
    // that same bin. Setting one of them alone would let the excitation and its correction cover
    // different ranges.
    const std::int32_t bin = rules::limitIndex(f, getFreqRes(), sweptSine_->sweepDuration());
    const auto index = static_cast<std::uint32_t>(bin);
    if (isMax) {
        sweptSine_->setAutoLevelLimitIndexMax(bin);
        noiseSignal_->setAutoLevelLimitIndexMax(bin);
    } else {
        sweptSine_->setAutoLevelLimitIndexMin(bin);
        noiseSignal_->setAutoLevelLimitIndexMin(bin);
    }
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        if (isMax)
            m->setSourceCorrectionFreqIndexMax(index);
        else
            m->setSourceCorrectionFreqIndexMin(index);
    }
}

// ---- pre-emphasis ----------------------------------------------------------------

std::optional<std::string> ZEVODualFFTWinController::correctionMismatch(const ZEVODualFFTDataChannel& m) const
{
    // The checks run in a fixed order and the first failure is the one reported, so a measurement
    // that differs in span and rate is refused for its span.
    const int span = controls_ ? controls_->frequencySpanPopup()->currentIndex() : 0;
    if (static_cast<int>(m.frequencySpanSelection()) != span)
        return kMismatch[0];
    if (static_cast<std::int64_t>(m.dataBufferLength()) != sweptSine_->sweepDuration())
        return kMismatch[1];
    if (m.channelSampleRate() != sweptSine_->sampleRate())
        return kMismatch[2];
    return std::nullopt;
}

bool ZEVODualFFTWinController::preEmphasise(const ZEVODualFFTDataChannel& m, std::int32_t typeRow)
{
    const std::uint32_t length = m.dataBufferLength();
    std::vector<float> magnitude(length);
    const_cast<ZEVODualFFTDataChannel&>(m).fillBuffer(magnitude.data(), 0);
    // A time-windowed response fills only its window's coarser lines: it
    // is spread onto the block's lines, which the generators equalise.
    if (!m.useFullIR()) {
        // The line count is half the transform length plus one: 1024 gives 513. A negative length
        // counts as 0.
        const std::size_t windowed = static_cast<std::size_t>(std::max(m.IRFFTLength(), 0)) / 2 + 1;
        // The smaller of the two counts keeps the read inside the buffer. For a block of 4096
        // samples the result has 2049 lines.
        const std::vector<float> lines =
            rules::magnitudesOnLines(magnitude.data(), std::min<std::size_t>(windowed, length), length / 2 + 1);
        if (lines.empty())
            return false;
        // Just the first length / 2 + 1 values are replaced; the rest of the buffer stays as
        // fillBuffer left it, and the generators are still handed the full size.
        std::copy(lines.begin(), lines.end(), magnitude.begin());
    }
    if (typeRow == rules::SineSweep)
        return sweptSine_->autoLevelWithMagnitude(magnitude.data(), magnitude.size());
    if (typeRow == rules::PseudoRandom)
        return noiseSignal_->autoLevelWithMagnitude(magnitude.data(), magnitude.size());
    return false;
}

void ZEVODualFFTWinController::autoLevelWithMeasurementAtIndex(std::int32_t index)
{
    // A title that matches no row gives -1, which fits neither generator, so nothing is equalised
    // for it.
    const auto typeRow = rules::typeRowForTitle(excitationControls_->selectedTypeTitle().toStdString()).value_or(-1);
    // A negative index stands for no measurement: the generator in use is called without a
    // magnitude, and the method returns without reporting a settings change.
    if (index < 0) {
        if (typeRow == rules::SineSweep)
            sweptSine_->autoLevelWithMagnitude();
        else if (typeRow == rules::PseudoRandom)
            noiseSignal_->autoLevelWithMagnitude();
        return;
    }
    const auto& channels = dataChannels();
    const auto live = static_cast<std::int32_t>(numSelectedLiveSources());
    // The index counts through all channels and is clamped to the captured ones: with two live and
    // five in all, 0 becomes 2 and 9 becomes 4. Without a captured channel, or with one of another
    // type, m is null.
    const auto* m = channels.empty() || static_cast<std::int32_t>(channels.size()) <= live
        ? nullptr
        : dynamic_cast<const ZEVODualFFTDataChannel*>(
            channels[static_cast<std::size_t>(std::clamp(index, live, static_cast<std::int32_t>(channels.size()) - 1))]
                .get());
    // No captured measurement to take: the equalisation goes.
    if (!m) {
        excitationOptions_->resetSelectedMeasurement();
        return;
    }
    if (const std::optional<std::string> mismatch = correctionMismatch(*m)) {
        // A script is answered at once, never with an alert.
        if (tsl::ScriptCommand* command = tsl::ScriptCommand::current()) {
            command->setScriptError(tsl::kScriptErrorInvalidValue,
                                    "Invalid value for correction measurement: " + *mismatch);
            excitationOptions_->resetSelectedMeasurement();
            return;
        }
        ZEVOWindowAlert alert;
        alert.title = "DFFT Excitation Signal Auto-leveling Error";
        alert.message = *mismatch + "\n\nAuto-leveling will be reset.";
        alert.buttons = {"OK"};
        alert.window = this;
        ZEVOWindowAlertPresenter::shared().runAlert(alert);
        excitationOptions_->resetSelectedMeasurement();
        return;
    }
    // The change is reported just when the generator took the magnitudes, so a refused one does
    // not count as a new setting.
    if (preEmphasise(*m, typeRow))
        settingsChanged();
}

// ---- source-correction list --------------------------------------------------------

bool ZEVODualFFTWinController::measurementCanBeUsedForCorrection(const ZEVODualFFTDataChannel& c) const
{
    // Without controls nothing qualifies. This test compares visible lines and the device's rate,
    // whereas correctionMismatch() compares the block with the sweep, so passing one does not
    // imply passing the other.
    return controls_ && static_cast<std::int64_t>(c.numberOfVisibleSpectralLines()) == controls_->spectralLines()
        && static_cast<int>(c.frequencySpanSelection()) == controls_->frequencySpanPopup()->currentIndex()
        && c.channelSampleRate() == deviceSampleRate();
}

void ZEVODualFFTWinController::updateSourceCorrectionDataChannels()
{
    // The list holds plain pointers to channels owned by dataChannels(), so it has to be rebuilt
    // whenever a captured measurement goes.
    sourceCorrectionDataChannels_.clear();
    const auto& channels = dataChannels();
    for (std::size_t i = numSelectedLiveSources(); i < channels.size(); ++i)
        if (auto* c = dynamic_cast<ZEVODualFFTDataChannel*>(channels[i].get());
            c && measurementCanBeUsedForCorrection(*c))
            sourceCorrectionDataChannels_.push_back(c);
    // The menu and the live selections are both derived from the list, so they are refreshed after
    // it is complete.
    if (excitationOptions_)
        excitationOptions_->updateMeasurementMenu();
    refreshSourceCorrectionSelections();
}

void ZEVODualFFTWinController::refreshSourceCorrectionSelections()
{
    const auto& list = sourceCorrectionDataChannels_;
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        const auto at = std::find(list.begin(), list.end(), m->sourceCorrectionChannel());
        // The selection is the place in the list plus one, as 0 means none. In a list of A and B,
        // B is 2; when A leaves, B becomes 1 and stays selected. A channel no longer listed is
        // reset to none.
        if (m->sourceCorrectionSelection() >= 1 && at != list.end())
            m->setSourceCorrectionChannel(*at, static_cast<std::uint32_t>(at - list.begin()) + 1);
        else
            m->setSourceCorrectionChannel(nullptr, 0);
    }
}

std::vector<ZEVODualFFTSourceCorrectionMenu::Item> ZEVODualFFTWinController::sourceCorrectionMenu() const
{
    // An entry's number is the channel's index in dataChannels(), not its place in the correction
    // list: with two live channels the first captured one is 2.
    std::vector<Item> items {{"None", 0}};
    const auto& channels = dataChannels();
    for (const ZEVODualFFTDataChannel* c : sourceCorrectionDataChannels_)
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i].get() == c)
                items.emplace_back(c->name(), static_cast<std::uint32_t>(i));
    return items;
}

// A new span or line count: no captured measurement fits the excitation
// any more, and the options window's selection returns to "None".
void ZEVODualFFTWinController::excitationBlockChanged()
{
    if (!excitationOptions_)
        return;
    updateSourceCorrectionDataChannels();
    excitationOptions_->resetSelectedMeasurement();
}

// ---- options window ------------------------------------------------------------------

void ZEVODualFFTWinController::openExcitationOptions()
{
    excitationOptions_->setWindowTitle(windowTitle() + QStringLiteral(" Info"));
    excitationOptions_->setParentController(this);
    excitationOptions_->show();
    // The menu and limits are filled again at each opening.
    excitationOptions_->updateMeasurementMenu();
    excitationOptions_->updateFrequencyLimits();
    excitationOptions_->setExcitationLevelLin(sweptSine_->signalAmplitude());
    // The blocker lasts to the end of the method, so checking the button cannot signal back into
    // showExcitationOptions().
    const QSignalBlocker quiet(excitationControls_->optionsButton());
    excitationControls_->optionsButton()->setChecked(true);
}

void ZEVODualFFTWinController::showExcitationOptions(QObject* sender)
{
    QPushButton* button = excitationControls_->optionsButton();
    if (sender != button)
        return;
    // The window opens when the button is checked and the stored preference is exactly 1; any
    // other combination closes it.
    if (button->isChecked() && defaults().integerForKey("ShowAdvancedExcitationOptions") == 1)
        openExcitationOptions();
    else
        excitationOptions_->close();
}

void ZEVODualFFTWinController::excitationOptionsWindowClosed()
{
    // The button follows the window here, and the blocker keeps unchecking it from asking for
    // another close.
    const QSignalBlocker quiet(excitationControls_->optionsButton());
    excitationControls_->optionsButton()->setChecked(false);
}

// A restored window takes its archived choices; any other the full range.
void ZEVODualFFTWinController::setUpExcitationOptions()
{
    excitationOptions_->setParentController(this);
    // The captured measurements are listed before restore() runs, so that an archived choice meets
    // a filled menu.
    updateSourceCorrectionDataChannels();
    if (restoredExcitationOptions_)
        excitationOptions_->restore(*restoredExcitationOptions_, sweptSine_->signalAmplitude());
    else
        excitationOptions_->resetFrequencyLimits();
    // The archived state is applied once. From here on excitationOptionsToArchive() takes the
    // state from the options window itself.
    restoredExcitationOptions_.reset();
}
