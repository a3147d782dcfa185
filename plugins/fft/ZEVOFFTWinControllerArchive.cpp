// The window's project archive, after the base's keys: the channel lists
// and triggers, then the settings of its table.

#include "ZEVOFFTWinController.h"

#include "FieldTable.h"
#include "FourCharCodeLiteral.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinControllerKeys.h"
#include "ZEVOInputTrigger.h"

#include "ZEVOInputTriggerList.h"
#include <QCheckBox>
#include <QComboBox>

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <climits>

using namespace fftkeys;

namespace {

using Window = ZEVOFFTWinController;
using Channel = ZEVOFFTDataChannel;
using tsl::FieldScriptKind;
using tsl::FieldType;
using Read = std::function<tsl::Value(const Window&)>;
using Write = std::function<void(Window&, const tsl::Value&)>;
using Popup = QComboBox* (ZEVOFFTToolControls::*)() const;
using Action = void (ZEVOFFTToolControls::*)();

constexpr std::uint32_t kScaleLinear = tsl::fourCharCode("ScLn");
constexpr std::uint32_t kScaleLogarithmic = tsl::fourCharCode("ScLg");
constexpr std::uint32_t kScaleDB = tsl::fourCharCode("ScdB");

tsl::Value indexOf(const QComboBox* popup) { return tsl::Value(popup ? popup->currentIndex() : 0); }
template <std::size_t n> std::vector<std::uint32_t> codes(const std::array<std::uint32_t, n>& list)
{
    return {list.begin(), list.end()};
}

bool isOn(const tsl::Value& v) { return v.toInt() == 1; }

} // namespace

std::string ZEVOFFTWinController::spectralLinesText(const tsl::Value& lines)
{
    if (const std::string* text = lines.string())
        return *text;
    return lines.isNumber() ? std::to_string(lines.toInt()) : std::string();
}

const tsl::FieldTable<ZEVOFFTWinController>& ZEVOFFTWinController::settingsTable()
{
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        // Held as read: a key of older archives that no control shows.
        const auto kept = [&t](const char* key) -> tsl::Field<Window>& {
            return t
                .add(
                    key, FieldType::Int32, [key](const Window& w) { return w.heldSetting(key); },
                    [key](Window& w, const tsl::Value& v) { w.heldSettings_[key] = v; })
                .within(0, INT32_MAX);
        };
        // Shown by a control once the window has its controls; held until then.
        const auto shown = [&t](const char* key, FieldType type, Read read, Write write) -> tsl::Field<Window>& {
            return t.add(
                key, type, [key, read](const Window& w) { return w.controls_ ? read(w) : w.heldSetting(key); },
                [key, write](Window& w, const tsl::Value& v) {
                    if (w.controls_)
                        write(w, v);
                    else
                        w.heldSettings_[key] = v;
                });
        };
        const auto popup = [&shown](const char* key, Popup which, int last) -> tsl::Field<Window>& {
            return shown(
                       key, FieldType::Int32, [which](const Window& w) { return indexOf((w.controls_->*which)()); },
                       [which](Window& w, const tsl::Value& v) {
                           ZEVOFFTToolControls::selectIndex((w.controls_->*which)(), static_cast<int>(v.toInt()));
                       })
                .within(0, last);
        };
        const auto checkbox = [&shown](const char* key, bool (ZEVOFFTToolControls::*on)() const,
                                       void (ZEVOFFTToolControls::*turn)(bool)) -> tsl::Field<Window>& {
            return shown(
                       key, FieldType::Int32,
                       [on](const Window& w) { return tsl::Value((w.controls_->*on)() ? 1 : 0); },
                       [turn](Window& w, const tsl::Value& v) { (w.controls_->*turn)(isOn(v)); })
                .within(0, 1);
        };
        const auto peakTrack = [&shown](const char* key, int cursor) -> tsl::Field<Window>& {
            return shown(
                       key, FieldType::Int32, [cursor](const Window& w) { return indexOf(w.peakTrackPopup(cursor)); },
                       [cursor](Window& w, const tsl::Value& v) {
                           ZEVOFFTToolControls::selectIndex(w.peakTrackPopup(cursor), static_cast<int>(v.toInt()));
                       })
                .within(0, INT32_MAX);
        };
        const auto action = [](Action a) {
            return [a](Window& w) {
                if (w.controls_)
                    (w.controls_->*a)();
            };
        };

        const auto cursorBox = [&shown](const char* key, int cursor) -> tsl::Field<Window>& {
            return shown(
                       key, FieldType::Int32,
                       [cursor](const Window& w) {
                           return tsl::Value(w.enableCursorCheckbox(cursor)->isChecked() ? 1 : 0);
                       },
                       [cursor](Window& w, const tsl::Value& v) {
                           w.enableCursorCheckbox(cursor)->setChecked(isOn(v));
                       })
                .within(0, 1);
        };
        const auto harmonics = [&shown](const char* key, int cursor) -> tsl::Field<Window>& {
            return shown(
                       key, FieldType::Int32,
                       [cursor](const Window& w) { return indexOf(w.harmonicCursorPopup(cursor)); },
                       [cursor](Window& w, const tsl::Value& v) {
                           ZEVOFFTToolControls::selectIndex(w.harmonicCursorPopup(cursor), static_cast<int>(v.toInt()));
                       })
                .within(0, INT32_MAX);
        };
        cursorBox(kCursor1Enable, 0);
        cursorBox(kCursor2Enable, 1);
        peakTrack(kCursor1PeakTrack, 0);
        peakTrack(kCursor2PeakTrack, 1);
        harmonics(kHarmonicCursor, 0);
        harmonics(kHarmonicCursor2, 1);
        shown(
            kLiveChannelSourcePositions, FieldType::List,
            [](const Window& w) {
                tsl::Array positions;
                for (std::int64_t position : w.sourceSelection().livePositionsIn(w.selectedDeviceChannels()))
                    positions.emplace_back(static_cast<long long>(position));
                return tsl::Value(std::move(positions));
            },
            [](Window& w, const tsl::Value& v) { w.heldSettings_[kLiveChannelSourcePositions] = v; })
            .byDefault(tsl::Value(tsl::Array {}));
        shown(
            kTriggerAllChannels, FieldType::Int32,
            [](const Window& w) { return tsl::Value(w.enableTriggeringCheckbox_->isChecked() ? 1 : 0); },
            [](Window& w, const tsl::Value& v) { w.enableTriggeringCheckbox_->setChecked(isOn(v)); })
            .within(0, 1)
            .scripted(FieldScriptKind::Boolean, "triggerAllChannels")
            .onChange([](Window& w) {
                if (w.controls_)
                    w.EnableTriggeringCheckboxAction(w.enableTriggeringCheckbox_);
            });
        popup(kFrequencySpan, &ZEVOFFTToolControls::frequencySpanPopup, 3)
            .scripted(FieldScriptKind::Code, "decimation")
            .codes(codes(Channel::kDecimationCodes), "", "Invalid value for decimation factor.")
            .onChange(action(&ZEVOFFTToolControls::frequencySpanPopupAction));
        // A number when the entry reads as one, else the text as typed.
        shown(
            kSpectralLinesObject, FieldType::Number,
            [](const Window& w) {
                const std::string lines = w.controls_->spectralLinesText();
                const std::int64_t count = ZEVOFFTOptionRules::integerValue(lines);
                return std::to_string(count) == lines ? tsl::Value(static_cast<long long>(count)) : tsl::Value(lines);
            },
            [](Window& w, const tsl::Value& v) { w.controls_->setSpectralLinesText(spectralLinesText(v)); })
            .writtenWhenPresent();
        kept(kSpectralLinesSelection).readOnlyFromOlderArchives();
        popup(kWindowing, &ZEVOFFTToolControls::windowingPopup, 6)
            .scripted(FieldScriptKind::Code, "dataWindow")
            .codes(codes(Channel::kWindowCodes), "Unknown selection for data window type.",
                   "Invalid value for data window type.")
            .onChange(action(&ZEVOFFTToolControls::windowingPopupAction));
        popup(kAveraging, &ZEVOFFTToolControls::averagingPopup, 3)
            .scripted(FieldScriptKind::Code, "averagingType")
            .codes(codes(Channel::kAveragingCodes), "Unknown selection for averaging type.",
                   "Invalid value for averaging type.")
            .onChange(action(&ZEVOFFTToolControls::averagingPopupAction));
        popup(kFrequencyWeighting, &ZEVOFFTToolControls::frequencyWeightingPopup, 2)
            .scripted(FieldScriptKind::Code, "frequencyWeighting")
            .codes(codes(Channel::kWeightingCodes), "Unknown selection for frequency weighting.",
                   "Invalid value for frequency weighting.")
            .onChange([](Window& w) {
                if (w.controls_)
                    w.controls_->frequencyWeightingPopupAction(true);
            });
        shown(
            kNumberOfAverages, FieldType::Int32,
            [](const Window& w) { return tsl::Value(w.controls_->numberOfAverages()); },
            [](Window& w, const tsl::Value& v) { w.controls_->setNumberOfAverages(v.toInt()); })
            .within(1, INT32_MAX)
            .byDefault(tsl::Value(1))
            .scripted(FieldScriptKind::Integer, "numberOfAverages")
            .onChange(action(&ZEVOFFTToolControls::averagesTextFieldAction));
        shown(
            kOverlap, FieldType::Double, [](const Window& w) { return tsl::Value(w.controls_->overlap()); },
            [](Window& w, const tsl::Value& v) { w.controls_->setOverlap(v.toDouble()); })
            .within(0, 100)
            .accepting([](const tsl::Value& v) { return ZEVOFFTOptionRules::isValidOverlap(v.toDouble()); })
            .byDefault(tsl::Value(0.0))
            .scripted(FieldScriptKind::Real, "overlapPercentage")
            .onChange(action(&ZEVOFFTToolControls::overlapTextFieldAction));
        checkbox(kGuardbanding, &ZEVOFFTToolControls::guardbanding, &ZEVOFFTToolControls::setGuardbanding)
            .scripted(FieldScriptKind::Boolean, "guardbanding")
            .onChange(action(&ZEVOFFTToolControls::guardbandingButtonAction));
        checkbox(kAntialiasing, &ZEVOFFTToolControls::antialiasing, &ZEVOFFTToolControls::setAntialiasing)
            .scripted(FieldScriptKind::Boolean, "antialiasing")
            .onChange(action(&ZEVOFFTToolControls::antialiasingButtonAction));
        popup(kVerticalScale, &ZEVOFFTToolControls::verticalScaleTypePopup, 2)
            .scripted(FieldScriptKind::Code, "verticalScaleType")
            .codes({kScaleLinear, kScaleLogarithmic, kScaleDB}, "Unknown selection for vertical scale type.",
                   "Invalid value for vertical scale type.")
            .onChange(action(&ZEVOFFTToolControls::verticalScaleTypePopupAction));
        popup(kLevelType, &ZEVOFFTToolControls::levelTypePopup, 2)
            .scripted(FieldScriptKind::Code, "levelType")
            .codes(codes(Channel::kLevelCodes), "Unknown selection for level type.", "Invalid value for level type.")
            .onChange(action(&ZEVOFFTToolControls::levelTypePopupAction));
        popup(kHorizontalScale, &ZEVOFFTToolControls::horizontalScaleTypePopup, 1)
            .scripted(FieldScriptKind::Code, "horizontalScaleType")
            .codes({kScaleLinear, kScaleLogarithmic}, "Unknown selection for horizontal scale type.",
                   "Invalid value for horizontal scale type.")
            .onChange(action(&ZEVOFFTToolControls::horizontalScaleTypePopupAction));
        return t;
    }();
    return table;
}

tsl::Value ZEVOFFTWinController::heldSetting(const char* key) const
{
    if (const auto held = heldSettings_.find(key); held != heldSettings_.end())
        return held->second;
    const tsl::Field<Window>* field = settingsTable().field(key);
    return field ? field->fallback : tsl::Value();
}

void ZEVOFFTWinController::applyHeldSetting(const char* key)
{
    if (const tsl::Field<Window>* field = settingsTable().field(key))
        field->set(*this, heldSetting(key));
}

void ZEVOFFTWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);

    std::vector<const tsl::Archivable*> all;
    std::vector<const tsl::Archivable*> live;
    // A window decoded but never loaded still holds its live channels as read.
    for (const auto& channel : archivedLiveChannels_) {
        all.push_back(channel.get());
        live.push_back(channel.get());
    }
    for (unsigned i = 0; i < dataChannelCount(); ++i) {
        all.push_back(dataChannel(i));
        if (i < numSelectedLiveSources())
            live.push_back(dataChannel(i));
    }
    archiver.encodeObjectList(kAnalyzerChannels, all);
    archiver.encodeObjectList(kLiveAnalyzerChannels, live);
    if (!triggers_->empty()) {
        std::vector<const tsl::Archivable*> triggers;
        for (const auto& trigger : triggers_->triggers())
            triggers.push_back(trigger.get());
        archiver.encodeObjectList(kInputTriggers, triggers);
    }
    settingsTable().encode(archiver, *this);
}

void ZEVOFFTWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);

    // The live channels are archived in both lists, as the same objects:
    // those of the full list that are live wait for the window's load, the
    // others are the captured channels.
    auto all = unarchiver.decodeOwnedObjectArray<ZEVODataChannel>(kAnalyzerChannels);
    const std::vector<ZEVODataChannel*> live = unarchiver.decodeObjectArray<ZEVODataChannel>(kLiveAnalyzerChannels);
    for (auto& channel : all) {
        if (!channel)
            continue;
        if (std::find(live.begin(), live.end(), channel.get()) != live.end()) {
            channel->updateDisplayXBuffer();
            channel->updateDisplayYBuffer();
            archivedLiveChannels_.push_back(std::move(channel));
        } else {
            adoptCapturedChannel(std::move(channel));
        }
    }
    triggers_->adoptTriggers(unarchiver.decodeOwnedObjectArray<ZEVOInputTrigger>(kInputTriggers));

    // A value out of its range keeps the default; the window still opens.
    heldSettings_.clear();
    settingsTable().decode(unarchiver, *this);
}
