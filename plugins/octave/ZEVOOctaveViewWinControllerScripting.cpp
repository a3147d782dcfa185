// The analyzer's script properties beside those its field table makes: the
// weightings, the scales, the bandwidth and the two band cursors' places
// and values.

#include "ZEVOOctaveViewWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
#include "ZEVOLevelChannelScripting.h"
#include "ZEVOLevelScaleScripting.h"
#include "ZEVOOctaveDataChannel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

// Registers the window's script properties, starting with those from the settings table and ending
// with the two cursors. The bandwidth and cursor handlers load the window before they touch a
// control, since a script may reach it earlier than the user does. Setters go through the
// controls' own actions or the window's setters, so scripted values get the same limits and
// redraws. The handlers capture this window, so they must not be called after it is gone.
void ZEVOOctaveViewWinController::buildScripting()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    tsl::addFieldProperties(p, settingsTable(), *this, fields_.pusher());
    addLevelScaleScriptProperties(p);

    // A weighting already shown is set again when the live channel fell
    // back from it (flat at a rate without weighting filters).
    addLevelWeightingProperties(p, *this,
                                {[this] { return frequencyWeightingPopup_; },
                                 [this] { frequencyWeightingPopupAction(this); },
                                 [this](int index) {
                                     const ZEVOSLMDataChannel* live = liveLevelChannel();
                                     // True if the live channel really uses the weighting shown.
                                     // Without a live channel nothing has to be set again.
                                     return !live || live->frequencyWeightingSelection() == std::uint32_t(index);
                                 },
                                 [this] { return timeWeightingPopup_; }, [this] { timeWeightingPopupAction(); }});
    p.addCode(
        "octaveBandwidth",
        [this]() -> std::optional<std::uint32_t> {
            ensureWindowLoaded();
            return bandwidthRadioButtons_->checkedId() == 1 ? ZEVOOctaveDataChannel::kOctaveBandwidthThird
                                                            : ZEVOOctaveDataChannel::kOctaveBandwidthOctave;
        },
        [this](std::uint32_t code) {
            ensureWindowLoaded();
            // Unknown codes are refused before any control changes.
            if (code != ZEVOOctaveDataChannel::kOctaveBandwidthThird
                && code != ZEVOOctaveDataChannel::kOctaveBandwidthOctave) {
                tsl::reportInvalidValue("Invalid value for octave bandwidth.");
                return;
            }
            // The button has to be set first, because the action takes the bandwidth from it. The
            // action does not mark the project, so that follows here.
            setBandwidthButton(code == ZEVOOctaveDataChannel::kOctaveBandwidthThird ? 1 : 0);
            bandwidthRadioButtonsAction();
            markProjectChanged();
        });

    // The handlers run long after this loop, so they copy c. Names count from 1 and the view from
    // 0: "cursor1Index" is cursor 0.
    for (int c = 0; c < 2; ++c) {
        const std::string n = "cursor" + std::to_string(c + 1);
        p.addInteger(
            n + "Index",
            [this, c] {
                ensureWindowLoaded();
                return std::int64_t(cursorIndex(c));
            },
            [this, c](std::int64_t index) {
                ensureWindowLoaded();
                setCursorIndex(c, index);
            });
        p.addReal(
            n + "Frequency",
            [this, c] {
                ensureWindowLoaded();
                return cursorFrequency(c);
            },
            [this, c](double frequency) {
                ensureWindowLoaded();
                setCursorFrequency(c, frequency);
            });
        // Has no setter, as a level is measured and cannot be set.
        p.addReal(n + "Value", [this, c] {
            ensureWindowLoaded();
            const std::optional<double> value = cursorValue(c);
            if (!value)
                tsl::reportInvalidValue("The octave analyzer tool has not selected an input channel.");
            // After the error has been reported the script still receives a number, 0.0.
            return value.value_or(0.0);
        });
    }
}

void ZEVOOctaveViewWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVODataViewWinController::setContainer(container, "octaveAnalyzers");
}
