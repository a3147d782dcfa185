// The dual FFT window's settings value and its table: every key written is
// read back and every key read is written, a stored value out of range is
// refused with the previous value kept, shown or not; each setting's
// control, archive key and script property show one value, whichever of
// them changes it; and the script properties are the table's.

#include "DualFFTFixture.h"

#include "FieldTableChecks.h"
#include "FourCharCodeLiteral.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptFieldProperties.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVOFFTToolControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tsl::test;

namespace {

using Window = ZEVODualFFTWinController;

// Checks that the window's settings value, its controls, its archive and its script properties
// agree, whichever side makes the change. The settings table joins them: each field has an archive
// key and, where scripted, a property, and the same table checks values on their way in. The
// helpers reach each side separately, by encoding the window and decoding one key, by running a
// script command, or by sending a control's signal. A refused value shows as a script error and
// leaves the settings as they were.
class DualFFTSettings : public DualFFTFixture {
protected:
    void SetUp() override
    {
        DualFFTFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        w = open(loop);
        // A second measurement gives the peak tracking popups two entries to tell apart.
        ASSERT_NE(w->addMeasurementAction(), nullptr);
    }

    // The value a key holds in the window's archive.
    tsl::Value archived(const char* key) const
    {
        // Encodes the whole table and decodes one key from the result, so a check sees what would
        // be saved and not just the window's member.
        tsl::KeyedArchiver archiver;
        Window::settingsTable().encode(archiver, *w);
        return tsl::KeyedUnarchiver(archiver.encodedData()).decodeValue(key);
    }
    tsl::ScriptParameter get(const std::string& name)
    {
        tsl::ScriptCommand command("get");
        // The property is not handed the command; errors land in the one being executed, so this
        // object has to live until the property has answered.
        tsl::ScriptCommand::Execution running(command);
        const tsl::ScriptParameter answer = w->scriptProperties().property(name)->get();
        EXPECT_EQ(command.errorNumber(), 0) << name << ": " << command.errorString();
        return answer;
    }
    // Answers the command's error number: 0 when the value was taken, and -1708 for the refused
    // values tried in this file.
    int set(const std::string& name, const tsl::Value& value)
    {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        w->scriptProperties().property(name)->set(tsl::ScriptParameter(value));
        return command.errorNumber();
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    Window* w = nullptr;
};

// As a user picks an item, ticks a box or ends an entry.
void choose(QComboBox* popup, int index)
{
    // The index is set first because the signal's receivers read the popup, and setting it from
    // code sends no activated signal by itself.
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}
void type(QLineEdit* field, const QString& text)
{
    field->setText(text);
    emit field->editingFinished();
}

// The array of five is four characters and the closing zero, so a code of another length does not
// compile.
long long code(const char (&text)[5]) { return static_cast<long long>(tsl::fourCharCode(text)); }

} // namespace

TEST_F(DualFFTSettings, TheTablePassesTheFieldChecksShownOrNot)
{
    const auto& table = Window::settingsTable();
    // Away from the defaults wherever a control or script reaches it.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, tsl::Value>> {{"functionType", tsl::Value(code("SIR1"))},
                                                          {"IRWindow", tsl::Value(code("HnWn"))},
                                                          {"decimation", tsl::Value(code("Dwn2"))},
                                                          {"dataWindow", tsl::Value(code("BkWn"))},
                                                          {"averagingType", tsl::Value(code("AvgE"))},
                                                          {"numberOfAverages", tsl::Value(9)},
                                                          {"overlapPercentage", tsl::Value(37.5)},
                                                          {"guardbanding", tsl::Value(true)},
                                                          {"antialiasing", tsl::Value(false)},
                                                          {"excitationPresends", tsl::Value(4)}})
        ASSERT_EQ(set(name, value), 0) << name;
    // A click on the box for cursor 2 and a choice for cursor 1's harmonics bring in values
    // through the controls, next to those set by script.
    w->enableCursorCheckbox(1)->click();
    choose(w->harmonicCursorPopup(0), 3);

    // Each entry lies outside its field's range, mostly by one step; the function selection
    // appears twice to test both ends. An overlap of 100 is already too much, as the upper end is
    // not included.
    const fieldchecks::OutOfRange outOfRange = {
        {"ZEVOFunctionSelectionKey", -1},
        {"ZEVOFunctionSelectionKey", 15},
        {"ZEVOIRWindowingSelectionKey", 7},
        {"ZEVOCursor1EnableKey", 2},
        {"ZEVOCursor2EnableKey", -1},
        {"ZEVOCursor1PeakTrackSelectionKey", -1},
        {"ZEVOCursor2PeakTrackSelectionKey", -1},
        {"ZEVOHarmonicCursorSelectionKey", -1},
        {"ZEVOHarmonicCursor2SelectionKey", -1},
        {"ZEVOTriggerAllChannelsKey", 2},
        {"ZEVOFrequencySpanSelectionKey", 4},
        {"ZEVOSpectralLinesSelectionKey", -1},
        {"ZEVOWindowingSelectionKey", 7},
        {"ZEVOAveragingSelectionKey", -1},
        {"ZEVONumberOfAveragesKey", 0},
        {"ZEVOFFTOverlapKey", 100.0},
        {"ZEVOFFTOverlapKey", -0.5},
        {"ZEVOGuardbandingKey", 2},
        {"ZEVODigitalAntialiasingKey", -1},
        {"ZEVOGenMasterOutputKey", -1},
        {"ZEVOGenTypeSelectionKey", 3},
        {"ZEVOGenPresendsKey", -1},
    };
    // This window is never shown, so it takes the values without any controls loaded.
    Window fresh("Dual 2");
    fieldchecks::expectEveryKeyReadBack(table, *w, fresh);
    // Compared before the refusals are tried, so it tests the copying of the settings alone.
    EXPECT_TRUE(fresh.settings() == w->settings());
    fieldchecks::expectEveryKeyReadIsWritten(table, {"ZEVOSpectralLinesSelectionKey"});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *w, outOfRange);
    // The second pass, on the window never shown, makes sure that the ranges are kept by the
    // fields and do not depend on a popup or entry limiting the value.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, fresh, outOfRange);
}

// Each setting by its script property, then by its control: the control,
// the archive and the property follow either way.
TEST_F(DualFFTSettings, ControlArchiveAndScriptPropertyShowOneValue)
{
    ZEVOFFTToolControls* c = w->controls();
    // One setting seen from every side: the value a script sets with the number it should become
    // in the archive and control, then a change by hand with its own number. The two numbers
    // differ in each case, so neither step can pass by leaving the value alone.
    struct Case {
        const char* property;
        tsl::Value scripted;
        const char* key;
        long long stored;
        std::function<int()> shown;
        std::function<void()> byHand;
        long long storedByHand;
    };
    // The returned reader holds its own copy of the pointer, so it can be called long after this
    // helper has returned.
    const auto index = [](QComboBox* popup) { return [popup] { return popup->currentIndex(); }; };
    const auto checked = [](QAbstractButton* box) { return [box] { return box->isChecked() ? 1 : 0; }; };
    // For example, the code CSpm selects slot 7, so the popup stands at 7 and the archive holds 7;
    // picking item 2 by hand must then bring both to 2.
    const Case cases[] = {
        {"functionType", tsl::Value(code("CSpm")), "ZEVOFunctionSelectionKey", 7, index(w->functionPopup()),
         [&] { choose(w->functionPopup(), 2); }, 2},
        {"IRWindow", tsl::Value(code("BtWn")), "ZEVOIRWindowingSelectionKey", 1, index(w->IRWindowingPopup()),
         [&] { choose(w->IRWindowingPopup(), 4); }, 4},
        {"decimation", tsl::Value(code("Dwn4")), "ZEVOFrequencySpanSelectionKey", 2, index(c->frequencySpanPopup()),
         [&] { choose(c->frequencySpanPopup(), 1); }, 1},
        {"dataWindow", tsl::Value(code("FtWn")), "ZEVOWindowingSelectionKey", 3, index(c->windowingPopup()),
         [&] { choose(c->windowingPopup(), 6); }, 6},
        {"averagingType", tsl::Value(code("AvgP")), "ZEVOAveragingSelectionKey", 3, index(c->averagingPopup()),
         [&] { choose(c->averagingPopup(), 1); }, 1},
        {"numberOfAverages", tsl::Value(24), "ZEVONumberOfAveragesKey", 24,
         [c] { return c->averagesTextField()->text().toInt(); }, [&] { type(c->averagesTextField(), "5"); }, 5},
        {"overlapPercentage", tsl::Value(75.0), "ZEVOFFTOverlapKey", 75,
         [c] { return static_cast<int>(c->overlapTextField()->text().toDouble()); },
         [&] { type(c->overlapTextField(), "50"); }, 50},
        {"guardbanding", tsl::Value(true), "ZEVOGuardbandingKey", 1, checked(c->guardbandingCheckbox()),
         [&] { c->guardbandingCheckbox()->click(); }, 0},
        {"antialiasing", tsl::Value(false), "ZEVODigitalAntialiasingKey", 0, checked(c->antialiasingCheckbox()),
         [&] { c->antialiasingCheckbox()->click(); }, 1},
        {"excitationPresends", tsl::Value(3), "ZEVOGenPresendsKey", 3,
         [this] { return w->excitationControls()->presendsField()->value(); },
         [&] { w->excitationControls()->presendsField()->setValue(6); }, 6},
        {"enableCursor1", tsl::Value(true), "ZEVOCursor1EnableKey", 1, checked(w->enableCursorCheckbox(0)),
         [&] { w->enableCursorCheckbox(0)->click(); }, 0},
        {"cursor2Harmonics", tsl::Value(4), "ZEVOHarmonicCursor2SelectionKey", 4, index(w->harmonicCursorPopup(1)),
         [&] { choose(w->harmonicCursorPopup(1), 7); }, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.property);
        // The script goes first because the checkbox cases rely on it: a click only toggles, so
        // guardbanding has to be on before the click for the result to be 0.
        ASSERT_EQ(set(k.property, k.scripted), 0);
        EXPECT_EQ(k.shown(), k.stored) << "the control shows a script's change";
        EXPECT_EQ(archived(k.key).toInt(), k.stored);
        // Compared as doubles so that codes, counts, percentages and switches can share one check;
        // true counts as 1.
        EXPECT_EQ(get(k.property).value().toDouble(), k.scripted.toDouble());

        k.byHand();
        EXPECT_EQ(k.shown(), k.storedByHand);
        EXPECT_EQ(archived(k.key).toInt(), k.storedByHand) << "the archive follows the control";
        const tsl::Field<Window>* f = Window::settingsTable().field(k.key);
        ASSERT_NE(f, nullptr);
        // For coded settings the archive holds a position and the script answers the code at that
        // position: item 2 of the functions reads as the third code. The others read as the stored
        // number itself. The checked access throws if the field has fewer codes than the popup has
        // items.
        if (f->script.kind == tsl::FieldScriptKind::Code) {
            EXPECT_EQ(get(k.property).value().toInt(), f->script.codes.at(static_cast<std::size_t>(k.storedByHand)));
        } else {
            EXPECT_EQ(get(k.property).value().toInt(), k.storedByHand);
        }
    }

    // Refused values change neither the control nor the archive.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, tsl::Value>> {{"functionType", tsl::Value(code("Nope"))},
                                                          {"numberOfAverages", tsl::Value(0)},
                                                          {"overlapPercentage", tsl::Value(100.0)},
                                                          {"cursor1Harmonics", tsl::Value(11)},
                                                          {"excitationPresends", tsl::Value(-1)}}) {
        // A copy of the whole settings value, so a refused entry that altered some other setting
        // would be noticed too.
        const ZEVODualFFTSettings before = w->settings();
        EXPECT_EQ(set(name, value), -1708) << name;
        EXPECT_TRUE(w->settings() == before) << name;
    }
    // The 5 was typed by hand in the cases above; the refused 0 must not have replaced it in the
    // field.
    EXPECT_EQ(c->averagesTextField()->text().toStdString(), "5");
}

// A cursor's peak tracking is its table's field: a script names a shown
// measurement or its place in the popup, the popup shows it and the archive
// holds it; a measurement the popup does not list, or another kind of
// value, is refused and changes nothing.
TEST_F(DualFFTSettings, PeakTrackingTakesAShownMeasurementOrItsPlace)
{
    // Popup 1 belongs to cursor 2, as cursors count from 0 here and from 1 in the keys and
    // property names.
    QComboBox* popup = w->peakTrackPopup(1);
    ASSERT_GE(popup->count(), 3) << "no tracking and two measurements at least";
    // Answers the error text and not the number, so that a measurement that is not listed can be
    // told from an object of the wrong kind.
    const auto setObject = [this](tsl::ScriptableObject* object) {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        w->scriptProperties().property("cursor2PeakTrack")->set(tsl::ScriptParameter(object));
        return command.errorString();
    };
    ZEVODualFFTDataChannel* second = w->measurement(1);
    ASSERT_EQ(setObject(second), "");
    // Item 0 stands for no tracking, so a measurement's item is one past its index: measurement 1
    // is item 2.
    EXPECT_EQ(popup->currentIndex(), 2);
    EXPECT_EQ(archived("ZEVOCursor2PeakTrackSelectionKey").toInt(), 2);
    // Reading gives back the measurement itself and not its place, although the archive holds the
    // place.
    EXPECT_EQ(get("cursor2PeakTrack").object(), second);

    // A place past the last item is not an error: it falls back to item 1, unlike the values
    // refused further down.
    EXPECT_EQ(set("cursor2PeakTrack", tsl::Value(99)), 0) << "past the items: the first measurement";
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_EQ(archived("ZEVOCursor2PeakTrackSelectionKey").toInt(), 1);
    EXPECT_EQ(set("cursor2PeakTrack", tsl::Value(0)), 0);
    // Without a tracked measurement there is no object to answer, so the property gives the plain
    // number 0.
    EXPECT_EQ(get("cursor2PeakTrack").value(), tsl::Value(0));

    // Sets a known place other than 0 or 1, so that the refusals below have something to keep and
    // a reset or a fallback would show.
    ASSERT_EQ(set("cursor2PeakTrack", tsl::Value(2)), 0);
    // The popup was filled with the old name, so the renamed measurement no longer matches an item
    // and is refused, although it is still one of the window's measurements.
    second->setName("Not in the popup");
    EXPECT_EQ(setObject(second), "Invalid value for peak track data source.");
    // A device is a scriptable object as well, but not a measurement, so it must fail on its type
    // before any search of the popup.
    EXPECT_EQ(setObject(static_cast<tsl::ScriptableObject*>(loop)), "Invalid type for peak track data source.");
    EXPECT_EQ(set("cursor2PeakTrack", tsl::Value("first")), -1708);
    EXPECT_EQ(popup->currentIndex(), 2);
    EXPECT_EQ(w->settings().peakTrack2, 2);
}

// "ETC1" stands for "SIR1"; the slot without a function answers no value.
TEST_F(DualFFTSettings, FunctionCodesTakeTheirAliasesAndTheEmptySlotAnswersNothing)
{
    ASSERT_EQ(set("functionType", tsl::Value(code("ETC1"))), 0);
    EXPECT_EQ(w->functionPopup()->currentIndex(), 11);
    // An alias is accepted only on the way in; reading answers the slot's main code, so a script
    // may get back another code than it set.
    EXPECT_EQ(get("functionType").value().toInt(), code("SIR1"));
    // Zero must not be taken for the slot without a function: no code selects that slot, so the
    // test goes there through the popup next.
    EXPECT_EQ(set("functionType", tsl::Value(0LL)), -1708) << "no slot's code";
    w->functionPopup()->setCurrentIndex(9);
    w->functionPopupAction();
    tsl::ScriptCommand command("get");
    tsl::ScriptCommand::Execution running(command);
    EXPECT_TRUE(w->scriptProperties().property("functionType")->get().value().isNone());
}

// One property per scripted setting, none registered beside the table's.
TEST_F(DualFFTSettings, EveryScriptedSettingIsOneProperty)
{
    const std::vector<std::string> names = w->scriptProperties().propertyNames();
    // A set drops repeated names, so equal sizes mean that no property is registered twice.
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const tsl::Field<Window>& f : Window::settingsTable().fields()) {
        // Fields without a script name are only archived, so no property is expected for them.
        if (f.script.kind == tsl::FieldScriptKind::None)
            continue;
        EXPECT_EQ(std::count(names.begin(), names.end(), f.script.name), 1) << f.script.name;
    }
}

// A new window takes its settings from the user's defaults, as the
// preferences page stores them; a default the field refuses keeps the
// window's own.
TEST_F(DualFFTSettings, ANewWindowTakesTheUsersDefaults)
{
    tsl::UserDefaults& d = tsl::UserDefaults::standard();
    d.setString("Blackman", "DualFFTDefaultWindowTypeKey");
    d.setString("Exponential", "DualFFTDefaultAverageTypeKey");
    d.setInteger(12, "DualFFTDefaultAveragesKey");
    // Only spans 0 to 3 exist, so 9 has to be refused when the window opens and its own 0 kept,
    // while the other defaults are still taken.
    d.setInteger(9, "DualFFTDefaultFrequencySpanKey");
    d.setInteger(3, "DualFFTDefaultExcitationPresendsKey");
    Window* n = open(loop, "Dual 2");
    // Removed as soon as the window is open, so that they do not reach other tests. The checks
    // below also show that the window keeps what it took and does not go back to the defaults.
    d.removeObjectForKey("DualFFTDefaultWindowTypeKey");
    d.removeObjectForKey("DualFFTDefaultAverageTypeKey");
    d.removeObjectForKey("DualFFTDefaultAveragesKey");
    d.removeObjectForKey("DualFFTDefaultFrequencySpanKey");
    d.removeObjectForKey("DualFFTDefaultExcitationPresendsKey");
    // The default is stored as a title, Blackman, and the settings hold its place in the windowing
    // list, 2.
    EXPECT_EQ(n->settings().windowing, 2);
    EXPECT_EQ(n->controls()->windowingPopup()->currentIndex(), 2);
    EXPECT_EQ(n->settings().averaging, 2);
    EXPECT_EQ(n->controls()->numberOfAverages(), 12);
    EXPECT_EQ(n->settings().frequencySpan, 0) << "no span 9";
    EXPECT_EQ(n->excitationPresends(), 3);
    EXPECT_EQ(n->excitationControls()->presendsField()->value(), 3);
}

// The scale types scripts read follow the shown function: a project's
// window never shown answers from its value, without loading, what its
// popups show once it is shown (a forced-linear function reads linear, a
// time function its own horizontal type).
TEST_F(DualFFTSettings, TheShownScaleTypesReadTheSameBeforeAndAfterLoading)
{
    // Builds the list with one entry per slot, all alike, so the stored vertical type is the same
    // whichever function a case picks.
    const auto list = [](std::int32_t v, std::size_t n) {
        tsl::Array a(n, tsl::Value(v));
        return tsl::Value(a);
    };
    struct Case {
        std::int32_t function;
        std::int32_t verticalTypes;
        long long vertical;
        long long horizontal;
    };
    // The phase case stores logarithmic but must read linear, which shows that the answer follows
    // the function's rule and not just the stored list.
    const Case cases[] = {
        {0, 1, code("ScLg"), code("ScLn")}, // magnitude: the stored types
        {1, 1, code("ScLn"), code("ScLn")}, // phase: linear forced
        {11, 2, code("ScdB"), code("ScLg")}, // squared impulse response: the time slots' type
    };
    const auto& table = Window::settingsTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        Window saved("Saved");
        table.field("ZEVOFunctionSelectionKey")->set(saved, tsl::Value(c.function));
        table.field("ZEVOVerticalScaleSelectionsKey")
            ->set(saved, list(c.verticalTypes, ZEVODualFFTOptionRules::kNumberOfSlots));
        // Entry 0, linear, is for frequency functions and entry 1, logarithmic, for time
        // functions. As they differ, a case that reads the wrong entry fails: function 11 must
        // answer logarithmic, 0 and 1 linear.
        tsl::Array horizontal {tsl::Value(0), tsl::Value(1)};
        table.field("ZEVOHorizontalScaleSelectionsKey")->set(saved, tsl::Value(horizontal));
        tsl::KeyedArchiver project;
        // Going through an archive gives a window in the state that an opened project leaves it
        // in: values present, nothing loaded.
        project.encodeObject("Dual", &saved);
        tsl::KeyedUnarchiver unarchiver(project.encodedData());
        std::unique_ptr<Window> never = unarchiver.decodeOwnedObject<Window>("Dual");
        ASSERT_NE(never, nullptr);
        const auto read = [&](Window& on, const char* name) {
            tsl::ScriptCommand command("get");
            tsl::ScriptCommand::Execution running(command);
            return static_cast<long long>(on.scriptProperties().property(name)->get().value().toInt());
        };
        EXPECT_EQ(read(*never, "verticalScaleType"), c.vertical);
        EXPECT_EQ(read(*never, "horizontalScaleType"), c.horizontal);
        // Checked after the reads, because a read that loaded the window would give the right
        // answer and still break the rule.
        EXPECT_FALSE(never->isWindowLoaded()) << "reading them loads nothing";
        // Ownership moves into the call and leaves the pointer never empty, so the rest of the
        // round uses the returned window.
        Window* shown = show(std::move(never), loop);
        EXPECT_EQ(read(*shown, "verticalScaleType"), c.vertical);
        EXPECT_EQ(read(*shown, "horizontalScaleType"), c.horizontal);
        // The comparison yields 1 or 0, which matches the popup's order: linear at 0, logarithmic
        // at 1.
        EXPECT_EQ(shown->controls()->horizontalScaleTypePopup()->currentIndex(), c.horizontal == code("ScLg"));
        close(shown);
    }
}
