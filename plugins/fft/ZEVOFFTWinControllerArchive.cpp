// The window's project archive, after the base's keys: the channel lists
// and triggers, then the settings of its table, declared over the settings
// value the window holds.

#include "ZEVOFFTWinController.h"

#include "FieldTable.h"
#include "FourCharCodeLiteral.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTDefaultKeys.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinControllerKeys.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOSpectrumFields.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <functional>
#include <optional>

using namespace fftkeys;

namespace {

using Window = ZEVOFFTWinController;
using Channel = ZEVOFFTDataChannel;
using Settings = ZEVOFFTSettings;
using Menu = ZEVOFFTOptionRules::Menu;
using tsl::FieldScriptKind;
using tsl::FieldType;

// Script codes shared by two entries of the table below: the vertical scale lists all three for
// its range 0 to 2, the horizontal scale only the first two for 0 to 1. A code list and the range
// beside it have to change together.
constexpr std::uint32_t kScaleLinear = tsl::fourCharCode("ScLn");
constexpr std::uint32_t kScaleLogarithmic = tsl::fourCharCode("ScLg");
constexpr std::uint32_t kScaleDB = tsl::fourCharCode("ScdB");

// A stored default that names an item by its title, as its index.
std::function<std::optional<tsl::Value>(const tsl::Value&)> titleIn(Menu menu)
{
    // The menu is captured by value, so the returned function stays valid after this call; the
    // titles are looked up afresh on each conversion.
    return [menu](const tsl::Value& stored) -> std::optional<tsl::Value> {
        const std::vector<std::string>& titles = ZEVOFFTOptionRules::menuTitles(menu);
        const auto at = std::find(titles.begin(), titles.end(), stored.toString());
        // Only an exact match of the whole title counts. A title the menu doesn't have answers no
        // value rather than index 0, which would silently pick the first item.
        if (at == titles.end())
            return std::nullopt;
        // The distance from the start is the index: a title found third in the menu becomes 2.
        return tsl::Value(static_cast<long long>(at - titles.begin()));
    };
}

// A change runs the control's action once the window has its controls;
// before, the value alone changes and the controls show it when made.
std::function<void(Window&)> act(std::function<void(Window&)> action)
{
    // The wrapper keeps its own copy of the action. Its test is also what lets the actions in the
    // table use controls_ and the widget pointers without checking them: an action added without
    // act() would have to check for itself.
    return [action](Window& w) {
        if (w.controls())
            action(w);
    };
}

} // namespace

// One table serves every window: it is built on the first call and holds no window itself, since
// each getter, setter and action is handed the window it works on. A lambda here must therefore
// not capture anything of a particular window.
const tsl::FieldTable<ZEVOFFTWinController>& ZEVOFFTWinController::settingsTable()
{
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        // Entries made through this helper and those added to t directly end up in the same table;
        // both reach the value through the window's settings_ member.
        ZEVOSpectrumFields<Window, Settings> spectrum(t, &Window::settings_);
        const auto codes = [](const auto& list) { return ZEVOSpectrumFields<Window, Settings>::codes(list); };

        // The checkbox is passed as the sender, because one action serves both cursors. Its
        // pointer is read when the action runs, not when the table is built, so the table can
        // exist before any widget does.
        spectrum.cursor1Enable().onChange(
            act([](Window& w) { w.EnableCursorCheckboxAction(w.enableCursor1Checkbox_); }));
        spectrum.cursor2Enable().onChange(
            act([](Window& w) { w.EnableCursorCheckboxAction(w.enableCursor2Checkbox_); }));
        spectrum.peakTrack1().onChange(act([](Window& w) { w.peakTrackPopupAction(w.peakTrackPopup1_); }));
        spectrum.peakTrack2().onChange(act([](Window& w) { w.peakTrackPopupAction(w.peakTrackPopup2_); }));
        spectrum.harmonicCursor1().onChange(
            act([](Window& w) { w.harmonicCursorPopupAction(w.harmonicCursorPopup_); }));
        spectrum.harmonicCursor2().onChange(
            act([](Window& w) { w.harmonicCursorPopupAction(w.harmonicCursor2Popup_); }));
        // Where the live channels sit, as read from the channels once loaded.
        t.add(
             kLiveChannelSourcePositions, FieldType::List,
             [](const Window& w) {
                 // Until the controls exist the list is answered as it was read, so a window that
                 // is decoded and archived again without being loaded keeps its positions.
                 // Afterwards the positions come from the current selection and the device's
                 // channels, and the stored list is no longer consulted here.
                 if (!w.controls_)
                     return w.archivedSourcePositions_;
                 tsl::Array positions;
                 for (std::int64_t position : w.sourceSelection().livePositionsIn(w.selectedDeviceChannels()))
                     positions.emplace_back(static_cast<long long>(position));
                 return tsl::Value(std::move(positions));
             },
             [](Window& w, const tsl::Value& v) { w.archivedSourcePositions_ = v; })
            .byDefault(tsl::Value(tsl::Array {}));
        spectrum.triggerAllChannels()
            .scripted(FieldScriptKind::Boolean, "triggerAllChannels")
            .onChange(act([](Window& w) { w.EnableTriggeringCheckboxAction(w.enableTriggeringCheckbox_); }));
        spectrum.frequencySpan().userDefault(fftdefaults::kFrequencySpan).onChange(act([](Window& w) {
            w.controls_->frequencySpanPopupAction();
        }));
        // No action is attached here to these two entries, unlike the options around them.
        spectrum.spectralLines();
        spectrum.legacySpectralLinesSelection();
        // The user default is stored as a title and goes through titleIn, whereas the frequency
        // span above and the number of averages below are given no conversion.
        spectrum.windowing().userDefault(fftdefaults::kWindowType, titleIn(Menu::Window)).onChange(act([](Window& w) {
            w.controls_->windowingPopupAction();
        }));
        spectrum.averaging()
            .userDefault(fftdefaults::kAverageType, titleIn(Menu::Averaging))
            .onChange(act([](Window& w) { w.controls_->averagingPopupAction(); }));
        // The range also guards the archive: a stored weighting of 3 lies outside 0 to 2, so the
        // window keeps the one it has.
        t.member(kFrequencyWeighting, FieldType::Int32, &Window::settings_, &Settings::frequencyWeighting)
            .within(0, 2)
            .userDefault(fftdefaults::kFrequencyWeighting, titleIn(Menu::Weighting))
            .scripted(FieldScriptKind::Code, "frequencyWeighting")
            .codes(codes(Channel::kWeightingCodes), "Unknown selection for frequency weighting.",
                   "Invalid value for frequency weighting.")
            .onChange(act([](Window& w) { w.controls_->frequencyWeightingPopupAction(true); }));
        spectrum.numberOfAverages().userDefault(fftdefaults::kAverages).onChange(act([](Window& w) {
            w.controls_->averagesTextFieldAction();
        }));
        spectrum.overlap().userDefault(fftdefaults::kOverlap).onChange(act([](Window& w) {
            w.controls_->overlapTextFieldAction();
        }));
        spectrum.guardbanding().userDefault(fftdefaults::kGuardbanding).onChange(act([](Window& w) {
            w.controls_->guardbandingButtonAction();
        }));
        spectrum.antialiasing().userDefault(fftdefaults::kAntialiasing).onChange(act([](Window& w) {
            w.controls_->antialiasingButtonAction();
        }));
        // The setting is the item's index in the menu, as titleIn computes it, so the menu's
        // titles and the script codes must stay in the same order.
        t.member(kVerticalScale, FieldType::Int32, &Window::settings_, &Settings::verticalScaleType)
            .within(0, 2)
            .userDefault(fftdefaults::kVerticalScaleType, titleIn(Menu::VerticalScaleType))
            .scripted(FieldScriptKind::Code, "verticalScaleType")
            .codes({kScaleLinear, kScaleLogarithmic, kScaleDB}, "Unknown selection for vertical scale type.",
                   "Invalid value for vertical scale type.")
            .onChange(act([](Window& w) { w.controls_->verticalScaleTypePopupAction(); }));
        t.member(kLevelType, FieldType::Int32, &Window::settings_, &Settings::levelType)
            .within(0, 2)
            .userDefault(fftdefaults::kVerticalLevelType, titleIn(Menu::LevelType))
            .scripted(FieldScriptKind::Code, "levelType")
            .codes(codes(Channel::kLevelCodes), "Unknown selection for level type.", "Invalid value for level type.")
            .onChange(act([](Window& w) { w.controls_->levelTypePopupAction(); }));
        // Two choices only, so the range ends at 1 and the decibel code is left out.
        t.member(kHorizontalScale, FieldType::Int32, &Window::settings_, &Settings::horizontalScaleType)
            .within(0, 1)
            .userDefault(fftdefaults::kHorizontalScaleType, titleIn(Menu::HorizontalScaleType))
            .scripted(FieldScriptKind::Code, "horizontalScaleType")
            .codes({kScaleLinear, kScaleLogarithmic}, "Unknown selection for horizontal scale type.",
                   "Invalid value for horizontal scale type.")
            .onChange(act([](Window& w) { w.controls_->horizontalScaleTypePopupAction(); }));
        return t;
    }();
    return table;
}

void ZEVOFFTWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);

    // Both lists borrow their pointers; the channels stay owned by the window. A live channel goes
    // into both as the same pointer, which is what decode relies on to tell live from captured.
    std::vector<const tsl::Archivable*> all;
    std::vector<const tsl::Archivable*> live;
    // A window decoded but never loaded still holds its live channels as read.
    for (const auto& channel : archivedLiveChannels_) {
        all.push_back(channel.get());
        live.push_back(channel.get());
    }
    // Live channels come first among the data channels, so the index alone separates them: with 2
    // live ones out of 5, indexes 0 and 1 go into both lists and 2 to 4 into the full list only.
    for (unsigned i = 0; i < dataChannelCount(); ++i) {
        all.push_back(dataChannel(i));
        if (i < numSelectedLiveSources())
            live.push_back(dataChannel(i));
    }
    archiver.encodeObjectList(kAnalyzerChannels, all);
    archiver.encodeObjectList(kLiveAnalyzerChannels, live);
    // Without triggers the key isn't written at all, though decode asks for it in every case.
    if (!triggerList().empty()) {
        std::vector<const tsl::Archivable*> triggers;
        for (const auto& trigger : triggerList().triggers())
            triggers.push_back(trigger.get());
        archiver.encodeObjectList(kInputTriggers, triggers);
    }
    settingsTable().encode(archiver, *this);
}

// Reads in the order encode writes: base, channels, triggers, settings. Live channels are appended
// to the waiting list without clearing it, so the list should be empty beforehand.
void ZEVOFFTWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);

    // The live channels are archived in both lists, as the same objects:
    // those of the full list that are live wait for the window's load, the
    // others are the captured channels.
    auto all = unarchiver.decodeOwnedObjectArray<ZEVODataChannel>(kAnalyzerChannels);
    // These are plain pointers to objects owned by the first list. They stay comparable while that
    // list is emptied below, since moving a unique_ptr doesn't move the object it owns.
    const std::vector<ZEVODataChannel*> live = unarchiver.decodeObjectArray<ZEVODataChannel>(kLiveAnalyzerChannels);
    for (auto& channel : all) {
        // A null entry is dropped here, so neither branch below has to check for one.
        if (!channel)
            continue;
        // Channels are matched by address, not by name or content. With A, B and C in the full
        // list and A and B in the live one, A and B wait for the load and C is adopted as
        // captured.
        if (std::find(live.begin(), live.end(), channel.get()) != live.end()) {
            // Both buffers are updated before the move, which leaves channel null.
            channel->updateDisplayXBuffer();
            channel->updateDisplayYBuffer();
            archivedLiveChannels_.push_back(std::move(channel));
        } else {
            adoptCapturedChannel(std::move(channel));
        }
    }
    // The trigger list takes over ownership of the decoded triggers.
    triggerList().adoptTriggers(unarchiver.decodeOwnedObjectArray<ZEVOInputTrigger>(kInputTriggers));

    // A value out of its range keeps the window's own; the window still opens.
    settingsTable().decode(unarchiver, *this);
}
