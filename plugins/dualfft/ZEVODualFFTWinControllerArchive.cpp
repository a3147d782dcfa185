// The window's project archive after the base's keys: the measurement
// lists, then its settings table: the settings value's fields with the
// triggers, the excitation generators and the options window's state
// written by hand in their places.

#include "ZEVODualFFTWinController.h"

#include "FieldDefaults.h"
#include "FieldTable.h"
#include "FourCharCodeLiteral.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODualFFTCursorScripting.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTDefaultKeys.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVODualFFTExcitationTitles.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTScriptProperties.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOSpectrumFields.h"
#include "ZEVOSweptSine.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

using Window = ZEVODualFFTWinController;
using tsl::FieldScriptKind;
using tsl::FieldType;
using Settings = ZEVODualFFTSettings;

// Each value is converted to std::int32_t on the way, so the archived list holds plain integers
// whatever element type the settings array uses. An empty container gives an empty list.
tsl::Array numbers(const auto& values)
{
    tsl::Array list;
    for (std::int32_t v : values)
        list.emplace_back(v);
    return list;
}

// A stored default that names an item by its title, as its index.
std::function<std::optional<tsl::Value>(const tsl::Value&)> titleIn(ZEVOFFTOptionRules::Menu menu)
{
    return tsl::titleIndexIn(ZEVOFFTOptionRules::menuTitles(menu));
}

// The function slots' codes: slot 9 has none.
std::vector<std::uint32_t> functionCodes()
{
    // The result is indexed by slot, so a slot without a display still gets an entry, 0. Leaving
    // it out would shift the codes of the slots after it.
    std::vector<std::uint32_t> codes;
    for (std::uint32_t slot = 0; slot < ZEVODualFFTOptionRules::kNumberOfSlots; ++slot) {
        const auto display = ZEVODualFFTOptionRules::slotDisplay(slot);
        std::uint32_t code = 0;
        // The characters are packed with the first one highest: SIR1 becomes 0x53495231. The loop
        // stops at a terminator, so a shorter code gives a smaller number without padding, and the
        // cast to an unsigned byte keeps a negative char from setting the upper bits.
        for (int i = 0; display && i < 4 && display->code[i]; ++i)
            code = (code << 8) | static_cast<std::uint8_t>(display->code[i]);
        codes.push_back(code);
    }
    return codes;
}

// A script's change of a window not yet loaded loads it first; its
// controls then show the value the action applies.
std::function<void(Window&)> act(std::function<void(Window&)> action)
{
    // The action is captured by copy, because the returned function lives on in the static table
    // long after the lambda passed to act is gone.
    return [action](Window& w) {
        w.ensureWindowLoaded();
        action(w);
    };
}

} // namespace

// Both encode and decode go through this one table, so a key written here is read back by the same
// entry. The table is built on the first call and shared by all windows: an entry must reach its
// window through the argument it is given and never capture one.
const tsl::FieldTable<ZEVODualFFTWinController>& ZEVODualFFTWinController::settingsTable()
{
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        // The helper adds its fields to the same table t, so the spectrum fields and those written
        // out here end up in one sequence, in the order of the calls.
        ZEVOSpectrumFields<Window, Settings> spectrum(t, &Window::settings_);
        using Menu = ZEVOFFTOptionRules::Menu;

        t.member("ZEVOFunctionSelectionKey", FieldType::Int32, &Window::settings_, &Settings::functionSelection)
            .within(0, ZEVODualFFTOptionRules::kNumberOfSlots - 1)
            .codes(functionCodes(), "", "Invalid value for function type.")
            .alias(tsl::fourCharCode("ETC1"), tsl::fourCharCode("SIR1"))
            .alias(tsl::fourCharCode("ETC2"), tsl::fourCharCode("SIR2"))
            .scripted(FieldScriptKind::Code, "functionType")
            .onChange(act([](Window& w) { w.functionPopupAction(); }));
        // The range is a literal 0 to 6, seven choices, and is not derived from kWindowCodes. A
        // change to that list of codes has to be carried over here by hand.
        t.member("ZEVOIRWindowingSelectionKey", FieldType::Int32, &Window::settings_, &Settings::IRWindowingSelection)
            .within(0, 6)
            .codes(ZEVOSpectrumFields<Window, Settings>::codes(ZEVOFFTDataChannel::kWindowCodes), "",
                   "Invalid value for ir window type.")
            .scripted(FieldScriptKind::Code, "IRWindow")
            .onChange(act([](Window& w) { w.IRWindowingPopupAction(); }));
        t.byHand(
            "ZEVOInputTriggersKey",
            [](tsl::KeyedArchiver& archiver, const Window& w) {
                // With no triggers the key is left out altogether, rather than written as an empty
                // list.
                if (w.triggers_->empty())
                    return;
                // The pointers are borrowed: the trigger list keeps ownership, and this vector is
                // needed just until encodeObjectList returns.
                std::vector<const tsl::Archivable*> triggers;
                for (const auto& trigger : w.triggers_->triggers())
                    triggers.push_back(trigger.get());
                archiver.encodeObjectList("ZEVOInputTriggersKey", triggers);
            },
            [](const tsl::KeyedUnarchiver& unarchiver, Window& w) {
                // The table hands its readers a const unarchiver, while decoding an owned object
                // changes it. The cast is valid because decode() below starts from a non-const
                // one. The decoded triggers pass into the ownership of the window's list.
                w.triggers_->adoptTriggers(const_cast<tsl::KeyedUnarchiver&>(unarchiver)
                                               .decodeOwnedObjectArray<ZEVOInputTrigger>("ZEVOInputTriggersKey"));
            });
        // The checkbox passed in tells the action which cursor is meant. The member is read when
        // the action runs, after act has loaded the window, not while the table is built.
        spectrum.cursor1Enable().onChange(act([](Window& w) { w.EnableCursorCheckboxAction(w.enableCursor1_); }));
        spectrum.cursor2Enable().onChange(act([](Window& w) { w.EnableCursorCheckboxAction(w.enableCursor2_); }));
        // Both cursors share one description. The pointer to member picks peakTrack1 or peakTrack2
        // and is captured by value, since the lambdas outlive the loop.
        for (int cursor = 0; cursor < 2; ++cursor) {
            std::int32_t Settings::*member = cursor == 0 ? &Settings::peakTrack1 : &Settings::peakTrack2;
            auto objects = ZEVOFFTScriptProperties::peakTrackObjects<Window>(
                cursor, [](const Window& w) -> const ZEVOFFTScriptingHost& { return *w.cursorScripting_; },
                [member](const Window& w) { return w.settings_.*member; });
            (cursor == 0 ? spectrum.peakTrack1(std::move(objects)) : spectrum.peakTrack2(std::move(objects)))
                .onChange(act([cursor, member](Window& w) { w.showPeakTrack(cursor, w.settings_.*member); }));
        }
        // The settings number the cursors from 1, the actions from 0: harmonicCursor1 goes with
        // index 0 and harmonicCursor2 with index 1.
        spectrum.harmonicCursor1().onChange(act([](Window& w) { w.harmonicCursorPopupAction(0); }));
        spectrum.harmonicCursor2().onChange(act([](Window& w) { w.harmonicCursorPopupAction(1); }));
        spectrum.triggerAllChannels();
        spectrum.frequencySpan().userDefault(dualfftdefaults::kFrequencySpan).onChange(act([](Window& w) {
            w.frequencySpanPopupAction();
        }));
        spectrum.spectralLines();
        spectrum.legacySpectralLinesSelection();
        // This default is stored as a menu title, so titleIn turns it into the index the setting
        // holds; averaging below does the same. Number defaults such as the averages are taken
        // without that step. The action goes through controls_, which can be null in a window not
        // yet loaded, so act has to come first.
        spectrum.windowing()
            .userDefault(dualfftdefaults::kWindowType, titleIn(Menu::Window))
            .onChange(act([](Window& w) { w.controls_->windowingPopupAction(); }));
        spectrum.averaging()
            .userDefault(dualfftdefaults::kAverageType, titleIn(Menu::Averaging))
            .onChange(act([](Window& w) { w.averagingPopupAction(); }));
        spectrum.numberOfAverages()
            .invalidMessage("Invalid value for number of averages.")
            .userDefault(dualfftdefaults::kAverages)
            .onChange(act([](Window& w) { w.averagesTextFieldAction(true); }));
        spectrum.overlap()
            .invalidMessage("Invalid value for overlap percentage.")
            .userDefault(dualfftdefaults::kOverlap)
            .onChange(act([](Window& w) { w.controls_->overlapTextFieldAction(); }));
        spectrum.guardbanding().userDefault(dualfftdefaults::kGuardbanding).onChange(act([](Window& w) {
            w.controls_->guardbandingButtonAction();
        }));
        spectrum.antialiasing().userDefault(dualfftdefaults::kAntialiasing).onChange(act([](Window& w) {
            w.controls_->antialiasingButtonAction();
        }));
        // Lists shorter than their slots read with the defaults for the rest.
        t.add(
             "ZEVOVerticalScaleSelectionsKey", FieldType::List,
             [](const Window& w) { return tsl::Value(numbers(w.settings_.verticalScaleTypes)); },
             [](Window& w, const tsl::Value& v) {
                 // The setter replaces the whole array instead of patching entries, so nothing of
                 // the window's earlier choice survives a short list. The default passes through
                 // numbers() as well, which gives it the same form as the value the getter writes.
                 w.settings_.verticalScaleTypes = ZEVODualFFTOptionRules::verticalScaleTypesFrom(v);
             })
            .byDefault(tsl::Value(numbers(ZEVODualFFTOptionRules::defaultVerticalScaleTypes())));
        t.add(
             "ZEVOHorizontalScaleSelectionsKey", FieldType::List,
             [](const Window& w) { return tsl::Value(numbers(w.settings_.horizontalScaleTypes)); },
             [](Window& w, const tsl::Value& v) {
                 w.settings_.horizontalScaleTypes = ZEVODualFFTOptionRules::horizontalScaleTypesFrom(v);
             })
            .byDefault(tsl::Value(numbers(ZEVODualFFTOptionRules::defaultHorizontalScaleTypes())));
        // An archive without generators keeps the window's new ones.
        t.byHand(
            "ZEVOGenNoiseSignalKey",
            [](tsl::KeyedArchiver& archiver, const Window& w) {
                archiver.encodeObject("ZEVOGenNoiseSignalKey", w.noiseSignal_.get());
            },
            [](const tsl::KeyedUnarchiver& unarchiver, Window& w) {
                // A null result leaves the present generator in place. Otherwise the assignment
                // releases the old one, so a raw pointer to it taken before decoding must not be
                // used afterwards.
                if (auto noise = const_cast<tsl::KeyedUnarchiver&>(unarchiver)
                                     .decodeOwnedObject<ZEVONoiseSignal>("ZEVOGenNoiseSignalKey"))
                    w.noiseSignal_ = std::move(noise);
            });
        t.byHand(
            "ZEVOGenSweptSineKey",
            [](tsl::KeyedArchiver& archiver, const Window& w) {
                archiver.encodeObject("ZEVOGenSweptSineKey", w.sweptSine_.get());
            },
            [](const tsl::KeyedUnarchiver& unarchiver, Window& w) {
                if (auto sweep = const_cast<tsl::KeyedUnarchiver&>(unarchiver)
                                     .decodeOwnedObject<ZEVOSweptSine>("ZEVOGenSweptSineKey"))
                    w.sweptSine_ = std::move(sweep);
                // This runs for a decoded sweep and for a kept one alike: after reading, the sweep
                // is in the frequency domain whatever the archive held.
                w.sweptSine_->setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
            });
        // Scripts name the output channel, or its place in the popup.
        t.member("ZEVOGenMasterOutputKey", FieldType::Int32, &Window::settings_, &Settings::excitationOutputChannel)
            .within(0, INT32_MAX)
            .refersTo("excitationChannel", excitationChannelObjects())
            .onChange(act([](Window& w) {
                // The popup is moved to the new channel before its action is called, so that the
                // action finds popup and setting in agreement. Calling it first would run it with
                // the previous choice still showing.
                w.excitationControls_->outputChannelPopup()->setCurrentIndex(w.settings_.excitationOutputChannel);
                w.excitationOutputChannelPopupAction();
            }));
        // The upper bound follows the number of titles, so a type added to the list widens the
        // range by itself. Unlike its neighbours this field has no script name and no change
        // action.
        t.member("ZEVOGenTypeSelectionKey", FieldType::Int32, &Window::settings_, &Settings::excitationType)
            .within(0, static_cast<double>(ZEVODualFFTExcitationTitles::typeTitles().size() - 1))
            .userDefault(dualfftdefaults::kExcitationType);
        t.member("ZEVOGenPresendsKey", FieldType::Int32, &Window::settings_, &Settings::excitationPresends)
            .within(0, INT32_MAX)
            .userDefault(dualfftdefaults::kExcitationPresends)
            .scripted(FieldScriptKind::Integer, "excitationPresends")
            .onChange(act([](Window& w) { w.excitationPresendsChanged(); }));
        t.byHand(
            "ZEVOExcitationOptionsControllerKey",
            [](tsl::KeyedArchiver& archiver, const Window& w) {
                // A null state means there is nothing to keep, and the key is then left out of the
                // archive.
                if (const ZEVOExcitationOptionsState* options = w.excitationOptionsToArchive())
                    archiver.encodeObject("ZEVOExcitationOptionsControllerKey", options);
            },
            [](const tsl::KeyedUnarchiver& unarchiver, Window& w) {
                // The state is copied into the window and the decoded object is freed at the end
                // of the if. The copy waits there until setUpExcitationOptions() applies it, since
                // the options window need not exist yet.
                if (auto options =
                        const_cast<tsl::KeyedUnarchiver&>(unarchiver)
                            .decodeOwnedObject<ZEVOExcitationOptionsState>("ZEVOExcitationOptionsControllerKey"))
                    w.restoredExcitationOptions_ = *options;
            });
        addViewFields(t);
        return t;
    }();
    return table;
}

// The options window's state when it exists, else the one decoded. The
// archiver knows an object by its address, so each window writes its own
// copy, never a temporary that the next window's might share.
const ZEVOExcitationOptionsState* ZEVODualFFTWinController::excitationOptionsToArchive() const
{
    if (excitationOptions_) {
        // The member is refreshed by each call, so the pointer returned earlier then shows the
        // newer state. It has to be a member because the archiver still uses the address after
        // this method returns.
        archivedOptions_ = excitationOptions_->state();
        return &archivedOptions_;
    }
    // The decoded state is given back untouched, so a project saved before the options window was
    // made loses none of its choices. Once setUpExcitationOptions() clears it, the branch above
    // has taken over.
    return restoredExcitationOptions_ ? &*restoredExcitationOptions_ : nullptr;
}

// The measurement lists come first, outside the table: each measurement
// refers back to its window, which only a whole project resolves.
void ZEVODualFFTWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    std::vector<const tsl::Archivable*> all;
    std::vector<const tsl::Archivable*> live;
    // Live measurements fill the first numSelectedLiveSources() places and the captured ones
    // follow. The same pointer goes into both lists, which lets the reader recognise a live
    // measurement by identity.
    for (unsigned i = 0; i < dataChannelCount(); ++i) {
        all.push_back(dataChannel(i));
        if (i < numSelectedLiveSources())
            live.push_back(dataChannel(i));
    }
    // Not yet loaded: the archived live measurements are still held.
    if (live.empty())
        for (const auto& channel : archivedLiveChannels_) {
            // Inserting at live.size() puts the held measurements ahead of the captured ones in
            // their own order: with C captured and A, B held, all goes from C to A, C and then A,
            // B, C. In a loaded window without live sources this adds nothing, as
            // replaceRestoredMeasurements() has emptied the held list.
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(live.size()), channel.get());
            live.push_back(channel.get());
        }
    archiver.encodeObjectList("ZEVOAnalyzerChannelsKey", all);
    archiver.encodeObjectList("ZEVOLiveAnalyzerChannelsKey", live);
    settingsTable().encode(archiver, *this);
}

// The live measurements are in both lists, as the same objects: they wait
// for the window's load, the others are the captured measurements.
void ZEVODualFFTWinController::decodeMeasurements(tsl::KeyedUnarchiver& unarchiver)
{
    auto all = unarchiver.decodeOwnedObjectArray<ZEVODataChannel>("ZEVOAnalyzerChannelsKey");
    // The first list owns the objects and this one merely points at them, so nothing in all may be
    // released before the comparison below is done.
    const std::vector<ZEVODataChannel*> live =
        unarchiver.decodeObjectArray<ZEVODataChannel>("ZEVOLiveAnalyzerChannelsKey");
    for (auto& channel : all) {
        // A channel of another type is skipped and goes away with the list when the method
        // returns.
        if (!dynamic_cast<ZEVODualFFTDataChannel*>(channel.get()))
            continue;
        auto* m = static_cast<ZEVODualFFTDataChannel*>(channel.get());
        // The search compares addresses and must come before either std::move, which would leave
        // channel null.
        if (std::find(live.begin(), live.end(), channel.get()) != live.end()) {
            m->updateDisplayXBuffer();
            m->updateFunctionResultBuffer();
            // Archive order is kept here, because replaceRestoredMeasurements() pairs the held
            // measurements with the live ones by index.
            archivedLiveChannels_.push_back(std::move(channel));
        } else {
            adoptCapturedChannel(std::move(channel));
        }
    }
}

// A value out of its range keeps the window's own; the window still opens.
void ZEVODualFFTWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    // The three steps follow the order of encode(): the base's keys, the measurement lists, then
    // the table. The live measurements are just set aside here; they are put in place later by
    // replaceRestoredMeasurements().
    ZEVODataViewWinController::decode(unarchiver);
    decodeMeasurements(unarchiver);
    settingsTable().decode(unarchiver, *this);
}

// The base made one fresh measurement per archived selection; the archived
// ones take their places with their own channels where the device has them.
void ZEVODualFFTWinController::replaceRestoredMeasurements()
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    // The smaller count wins: three archived measurements and two live sources give two
    // replacements, while one archived and two live leave the second fresh measurement as it is.
    const std::size_t count = std::min<std::size_t>(archivedLiveChannels_.size(), numSelectedLiveSources());
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<ZEVODataChannel> channel = std::move(archivedLiveChannels_[i]);
        auto* restored = static_cast<ZEVODualFFTDataChannel*>(channel.get());
        ZEVODualFFTDataChannel* fresh = measurement(i);
        // The stored selection is an index into the channels selected now. With two of them, 0 and
        // 1 are looked up and 2 falls back to the channel of the fresh measurement; the source
        // below is treated the same way.
        ZEVODeviceChannel* reference = restored->referenceSelection() < all.size() ? all[restored->referenceSelection()]
                                                                                   : fresh->referenceChannel();
        ZEVODeviceChannel* source =
            restored->sourceSelection() < all.size() ? all[restored->sourceSelection()] : fresh->sourceChannel();
        restored->setReferenceChannel(reference);
        // Channel and selection are set together and fall back on the same condition, so the
        // stored index keeps naming the channel in use.
        restored->setSourceChannel(
            source, restored->sourceSelection() < all.size() ? restored->sourceSelection() : fresh->sourceSelection());
        restored->synchronizeWithSourceChannel();
        restored->setTrigger(nullptr);
        // The replaced measurement is held in old until the end of this pass, because fresh is
        // still asked for its source channel after destroy(). Ending its life sooner would leave
        // fresh dangling.
        const std::unique_ptr<ZVODataChannelCore> old = replaceLiveChannel(i, std::move(channel));
        if (old)
            old->destroy();
        // The move is needed just where the archived source differs from the one the base chose.
        if (source != fresh->sourceChannel())
            moveAnalyzerChannelToSource(static_cast<std::uint32_t>(i), source);
        ZEVODualFFTDataChannel* placed = measurement(i);
        configuredMeasurements_.insert(placed->uniqueID());
        // The counter can rise but not fall: at i = 1 a counter of 1 becomes 2, and one of 5 stays
        // 5.
        measurementCounter_ = std::max<std::uint32_t>(measurementCounter_, static_cast<std::uint32_t>(i + 1));
        if (const ZEVODeviceChannel* input = placed->sourceChannel())
            placed->setRawDataBufferLength(input->deviceIOBufferSize());
        // A negative length is raised to 0 before the cast, since -1 would turn into 4294967295 as
        // an unsigned number. The trace has the same index as its measurement.
        traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, placed->displayBufferLength())),
                                         static_cast<std::uint32_t>(i));
        traceView_->setDrawTrace(placed->drawChannel(), static_cast<std::uint32_t>(i));
        redrawChannel(placed);
    }
    // Archived measurements beyond those the base re-created are dropped.
    archivedLiveChannels_.clear();
    measurementCounter_ = std::max<std::uint32_t>(measurementCounter_, numSelectedLiveSources());
    // The cursors once their measurements exist: a peak tracked beyond the
    // measurements shown is not applied.
    const std::int32_t peakTracks[2] = {settings_.peakTrack1, settings_.peakTrack2};
    // Both pairs are copied before the checkbox actions and popup updates run, so that anything
    // these write to settings_ cannot change what is restored below.
    const std::int32_t harmonics[2] = {settings_.harmonicCursor1, settings_.harmonicCursor2};
    for (int cursor = 0; cursor < 2; ++cursor) {
        enableCursorCheckbox(cursor)->setChecked(cursorStates_[cursor] == 1);
        // Setting a checkbox from code raises no clicked signal in Qt, so the action is called
        // directly to be sure that it runs.
        EnableCursorCheckboxAction(enableCursorCheckbox(cursor));
    }
    // The popups are refilled before their entries are counted and selected: with three entries a
    // saved 2 is applied, a saved 3 is not.
    updatePeakTrackPopups();
    for (int cursor = 0; cursor < 2; ++cursor) {
        if (peakTracks[cursor] < peakTrackPopup(cursor)->count())
            peakTrackPopup(cursor)->setCurrentIndex(peakTracks[cursor]);
        ZEVOFFTToolControls::selectIndex(harmonicCursorPopup(cursor), harmonics[cursor]);
        harmonicCursorPopupAction(cursor);
    }
    syncReferenceDestinations();
    updateDataChannels();
}
