// Script properties made from a field table: enumerations as codes (an
// unknown selection, a refused code, the current code), numbers checked by
// the field's range, and the change action only after an accepted change.

#include "ScriptFieldProperties.h"

#include "FourCharCodeLiteral.h"
#include "ScriptableObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The starting values are what the tests count on: mode 1 reads as the second code, count 4 lies
// inside its range, and actions at 0 lets a test tell whether the change action ran.
struct Panel {
    std::int32_t mode = 1;
    std::int32_t count = 4;
    bool on = false;
    std::int32_t kept = 0;
    int actions = 0;
};

constexpr std::uint32_t kSlow = tsl::fourCharCode("Slow");
constexpr std::uint32_t kFast = tsl::fourCharCode("Fast");

// Built once on first use and shared by the tests. It holds pointers to members rather than to a
// panel, so one table serves any number of panels.
const tsl::FieldTable<Panel>& table()
{
    static const tsl::FieldTable<Panel> t = [] {
        tsl::FieldTable<Panel> t;
        const auto act = [](Panel& p) { ++p.actions; };
        // The member holds a position in the list of codes, not a code: 0 stands for kSlow and 1
        // for kFast. The order of the codes and the range must therefore stay in step. The first
        // message is for reading a position without a code, the second for setting a code that is
        // not listed.
        t.member("ModeKey", tsl::FieldType::Int32, &Panel::mode)
            .within(0, 1)
            .scripted(tsl::FieldScriptKind::Code, "speed")
            .codes({kSlow, kFast}, "Unknown selection for speed.", "Invalid value for speed.")
            .onChange(act);
        t.member("CountKey", tsl::FieldType::Int32, &Panel::count)
            .within(1, 100)
            .scripted(tsl::FieldScriptKind::Integer, "count")
            .onChange(act);
        // The member is a bool although the field type is Int32, so the range is given as 0 to 1
        // while scripts see a Boolean.
        t.member("OnKey", tsl::FieldType::Int32, &Panel::on)
            .within(0, 1)
            .scripted(tsl::FieldScriptKind::Boolean, "on")
            .onChange(act);
        // Has no scripted() call, so it must not show up among the property names.
        t.member("KeptKey", tsl::FieldType::Int32, &Panel::kept);
        return t;
    }();
    return t;
}

// The properties work on the panel held beside them, as tests that change the panel directly and
// then read a property rely on. Such an object should stay where it was built, because a copy's
// properties would still reach the first panel.
struct Scripted {
    Panel panel;
    tsl::ScriptProperties properties;
    tsl::ScriptCommand command {"set"};
    Scripted() { tsl::addFieldProperties(properties, table(), panel); }
    // Makes the command current for the length of the call, because a getter has no other way to
    // report an error. The same command serves get and set, so its error stays readable after the
    // return.
    tsl::ScriptParameter get(const std::string& name)
    {
        tsl::ScriptCommand::Execution running(command);
        return properties.property(name)->get();
    }
    void set(const std::string& name, const tsl::Value& value)
    {
        tsl::ScriptCommand::Execution running(command);
        const tsl::ScriptParameter parameter(value);
        properties.property(name)->set(parameter);
    }
};

} // namespace

TEST(ScriptFieldProperties, OnlyScriptedFieldsArePropertiesWithTheirTypes)
{
    Scripted s;
    // The names come back in alphabetical order, whereas the table adds speed first.
    EXPECT_EQ(s.properties.propertyNames(), (std::vector<std::string> {"count", "on", "speed"}));
    EXPECT_EQ(s.properties.property("speed")->type, tsl::ScriptType::Code);
    EXPECT_EQ(s.properties.property("count")->type, tsl::ScriptType::Integer);
    EXPECT_EQ(s.properties.property("on")->type, tsl::ScriptType::Boolean);
}

TEST(ScriptFieldProperties, CodesReadTheSelectionAndSetOnlyAChange)
{
    Scripted s;
    EXPECT_EQ(s.get("speed").value().toInt(), kFast);
    // The panel starts at mode 1, which is already kFast. Setting that code again is accepted but
    // runs no action, so the count below must still be 0.
    s.set("speed", tsl::Value(static_cast<long long>(kFast)));
    EXPECT_EQ(s.panel.actions, 0) << "the current code changes nothing";
    s.set("speed", tsl::Value(static_cast<long long>(kSlow)));
    EXPECT_EQ(s.panel.mode, 0);
    EXPECT_EQ(s.panel.actions, 1);
    EXPECT_EQ(s.command.errorNumber(), 0);

    // A well-formed code that is not in the list. It sets the second message and leaves both the
    // mode and the action count as the previous change left them.
    s.set("speed", tsl::Value(static_cast<long long>(tsl::fourCharCode("Warp"))));
    EXPECT_EQ(s.command.errorNumber(), -1708);
    EXPECT_EQ(s.command.errorString(), "Invalid value for speed.");
    EXPECT_EQ(s.panel.mode, 0);
    EXPECT_EQ(s.panel.actions, 1);

    // The mode is written straight into the panel, past the range check. Position 5 has no code in
    // a list of two, so reading gives no value and reports the first message.
    Scripted unknown;
    unknown.panel.mode = 5;
    EXPECT_TRUE(unknown.get("speed").value().isNone());
    EXPECT_EQ(unknown.command.errorString(), "Unknown selection for speed.");
}

TEST(ScriptFieldProperties, NumbersOutOfTheFieldsRangeAreRefused)
{
    struct Case {
        const char* property;
        tsl::Value value;
        bool accepted;
    };
    // 100 is the upper bound and is accepted; 0 and 101 lie one step outside. The last row sets
    // "on" to false, which it already is, and still expects one action: unlike a code, a Boolean
    // runs its action for an unchanged value.
    const Case cases[] = {
        {"count", tsl::Value(100), true}, {"count", tsl::Value(0), false}, {"count", tsl::Value(101), false},
        {"on", tsl::Value(true), true},   {"on", tsl::Value(false), true},
    };
    for (const Case& c : cases) {
        // A new panel for each row, so the action count is that of a single set.
        Scripted s;
        const Panel before = s.panel;
        s.set(c.property, c.value);
        EXPECT_EQ(s.command.errorNumber(), c.accepted ? 0 : -1708) << c.property;
        EXPECT_EQ(s.panel.actions, c.accepted ? 1 : 0) << c.property << " runs its action once accepted";
        if (!c.accepted) {
            // The table gives these fields no message of their own, so this one is made from the
            // property's script name, for example "Invalid value for count."
            EXPECT_EQ(s.command.errorString(), std::string("Invalid value for ") + c.property + ".");
            EXPECT_EQ(s.panel.count, before.count);
        }
    }
    Scripted s;
    s.set("on", tsl::Value(true));
    EXPECT_TRUE(s.get("on").value().toBool());
    EXPECT_TRUE(s.panel.on);
}

// A field whose script change goes through the owner's own setter, which
// does more than store the value; decoding stores it plainly.
TEST(ScriptFieldProperties, AScriptSetterReplacesThePlainOneForScriptsOnly)
{
    // The counter tells the two ways in apart: the setter raises it, a plain store does not.
    struct Meter {
        std::int32_t weighting = 0;
        int rebuilds = 0;
        void setWeighting(std::int32_t w)
        {
            weighting = w;
            ++rebuilds;
        }
    };
    tsl::FieldTable<Meter> t;
    // The script setter receives the position, already translated from the code: kFast arrives as
    // 1, not as its four letters. Code lookup and the test for an unchanged value come before it,
    // so the setter need not repeat them.
    t.member("WeightingKey", tsl::FieldType::Int32, &Meter::weighting)
        .within(0, 1)
        .scripted(tsl::FieldScriptKind::Code, "weighting")
        .codes({kSlow, kFast}, "", "Invalid value for weighting.")
        .setByScriptWith([](Meter& m, const tsl::Value& v) { m.setWeighting(static_cast<std::int32_t>(v.toInt())); });
    const tsl::Field<Meter>& f = *t.scriptField("weighting");
    Meter m;
    // Starts from weighting 0, so kFast is a real change to position 1 and calls the setter once.
    tsl::setFieldCode(f, m, kFast);
    EXPECT_EQ(m.weighting, 1);
    EXPECT_EQ(m.rebuilds, 1);
    tsl::setFieldCode(f, m, kFast);
    EXPECT_EQ(m.rebuilds, 1) << "the current code changes nothing";
    EXPECT_EQ(tsl::fieldCode(f, m), kFast);

    // The archive holds 0 while the meter is at 1, so decoding visibly changes the value. The
    // counter staying at 1 shows that the setter was not used.
    tsl::KeyedArchiver archiver;
    archiver.encodeInt32("WeightingKey", 0);
    t.decode(tsl::KeyedUnarchiver(archiver.encodedData()), m);
    EXPECT_EQ(m.weighting, 0);
    EXPECT_EQ(m.rebuilds, 1);
    EXPECT_EQ(t.scriptField("WeightingKey"), nullptr) << "found by its script name only";
}

namespace {

// An owner whose generator a project may replace, as a window's is.
struct Generator {
    double amplitude = 0.5;
    std::int32_t selection = 3;
};

// The generator is held by pointer so that a test can put another in its place while the player,
// and the properties bound to it, stay the same.
struct Player {
    std::unique_ptr<Generator> generator = std::make_unique<Generator>();
    double rate = 48000.0;
    double frequency = 1000.0;
    int shown = 0;
};

// Shows three ways past a plain member: fields on an object reached through the owner, values seen
// through a scale, and a limit that depends on the owner. The table is shared by the tests and
// keeps no player.
const tsl::FieldTable<Player>& playerTable()
{
    static const tsl::FieldTable<Player> t = [] {
        tsl::FieldTable<Player> t;
        // Returns a reference found through the player it is given, so nothing about a particular
        // generator is stored in the table. The pointer must not be null when a field is read or
        // set, since it is dereferenced as it is.
        auto generator = t.reaching<Generator>([](const Player& p) -> Generator& { return *p.generator; });
        // The range is stated in held units and the scale gives the script's: 0 to 1 times 100 is
        // 0 to 100. The getter and setter deal in held units alone, so a script's 25 reaches the
        // setter as 0.25.
        generator
            .add(
                "level", tsl::FieldType::Double, [](const Generator& g) { return tsl::Value(g.amplitude); },
                [](Generator& g, const tsl::Value& v) { g.amplitude = v.toDouble(); })
            .within(0, 1)
            .scaled(100)
            .scripted(tsl::FieldScriptKind::Real, "level")
            .invalidMessage("Invalid value for level.");
        // A selection 0 … 15 that scripts know as 5 … 20.
        generator
            .add(
                "order", tsl::FieldType::Int32, [](const Generator& g) { return tsl::Value(g.selection); },
                [](Generator& g, const tsl::Value& v) { g.selection = static_cast<std::int32_t>(v.toInt()); })
            .within(0, 15)
            .scaled(1, 5)
            .scripted(tsl::FieldScriptKind::Integer, "order");
        // Below half the owner's rate at the time of the change.
        t.derived(
             "frequency", tsl::FieldType::Double, [](const Player& p) { return tsl::Value(p.frequency); },
             [](Player& p, const tsl::Value& v) { p.frequency = v.toDouble(); })
            .acceptingFromScripts(
                [](const Player& p, const tsl::Value& v) { return v.toDouble() >= 0 && v.toDouble() <= p.rate / 2; })
            .scripted(tsl::FieldScriptKind::Real, "frequency")
            .onChange([](Player& p) { ++p.shown; });
        return t;
    }();
    return t;
}

// Binds the properties to the player beside them, so the two belong together and the object should
// not be copied.
struct ScriptedPlayer {
    Player player;
    tsl::ScriptProperties properties;
    tsl::ScriptCommand command {"set"};
    ScriptedPlayer() { tsl::addFieldProperties(properties, playerTable(), player); }
    double get(const std::string& name)
    {
        tsl::ScriptCommand::Execution running(command);
        return properties.property(name)->get().value().toDouble();
    }
    // Uses a command of its own for each call, so the number returned belongs to this set alone
    // and cannot be left over from an earlier refusal.
    int set(const std::string& name, const tsl::Value& value)
    {
        tsl::ScriptCommand cmd("set");
        tsl::ScriptCommand::Execution running(cmd);
        properties.property(name)->set(tsl::ScriptParameter(value));
        return cmd.errorNumber();
    }
};

} // namespace

// Scripts see scaled values and give them back scaled; the bounds are the
// range's in the script's units, the ends included, and a value beyond
// them or not a number keeps the held one.
TEST(ScriptFieldProperties, ScaledFieldsAreSeenAndSetInTheScriptsUnits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* property;
        tsl::Value value;
        bool accepted;
        double seen; // as the script reads it afterwards
        double held; // as the generator holds it
    };
    // Accepted rows turn script units into held ones: 25 divided by 100 is 0.25, and 20 less the
    // offset 5 is 15. The row with 1.0 shows that a script's 1 means one hundredth, not the full
    // amplitude. Refused rows expect the starting values, 0.5 seen as 50 and 3 seen as 8.
    const Case cases[] = {
        {"level", tsl::Value(100.0), true, 100, 1.0}, {"level", tsl::Value(0.0), true, 0, 0.0},
        {"level", tsl::Value(25.0), true, 25, 0.25},  {"level", tsl::Value(100.000001), false, 50, 0.5},
        {"level", tsl::Value(-0.5), false, 50, 0.5},  {"level", tsl::Value(1.0), true, 1, 0.01},
        {"level", tsl::Value(nan), false, 50, 0.5},   {"order", tsl::Value(20), true, 20, 15},
        {"order", tsl::Value(5), true, 5, 0},         {"order", tsl::Value(4), false, 8, 3},
        {"order", tsl::Value(21), false, 8, 3},
    };
    for (const Case& c : cases) {
        ScriptedPlayer s;
        EXPECT_EQ(s.set(c.property, c.value), c.accepted ? 0 : -1708) << c.property << " " << c.value.toDouble();
        EXPECT_DOUBLE_EQ(s.get(c.property), c.seen) << c.property << " " << c.value.toDouble();
        // Reads the generator directly, so a mistake in the scale cannot cancel itself out between
        // setting and getting. The selection is converted to double by the conditional.
        const double held =
            std::string(c.property) == "level" ? s.player.generator->amplitude : s.player.generator->selection;
        EXPECT_DOUBLE_EQ(held, c.held) << c.property << " " << c.value.toDouble();
    }
    ScriptedPlayer s;
    // The set helper returns the number alone, so a separate command is needed to read the
    // message.
    tsl::ScriptCommand command("set");
    {
        tsl::ScriptCommand::Execution running(command);
        s.properties.property("level")->set(tsl::ScriptParameter(tsl::Value(150.0)));
    }
    EXPECT_EQ(command.errorString(), "Invalid value for level.");
}

// The generator is looked up at each call: one put in its place between
// two calls is the one read and set, and the one it replaced is left alone.
TEST(ScriptFieldProperties, AReachedObjectIsFoundAnewAtEachCall)
{
    ScriptedPlayer s;
    EXPECT_EQ(s.set("level", tsl::Value(40.0)), 0);
    // Keeps the old generator alive for the last check. The player has none until the next
    // statement, so no property may be used between the two.
    auto replaced = std::move(s.player.generator);
    s.player.generator = std::make_unique<Generator>();
    s.player.generator->amplitude = 0.75;
    EXPECT_DOUBLE_EQ(s.get("level"), 75.0);
    // 10 is stored as 0.1 in the new generator, while the old one keeps the 0.4 made from 40.
    EXPECT_EQ(s.set("level", tsl::Value(10.0)), 0);
    EXPECT_DOUBLE_EQ(s.player.generator->amplitude, 0.1);
    EXPECT_DOUBLE_EQ(replaced->amplitude, 0.4);
}

// A rule of the owner's state is checked against the state at the change.
TEST(ScriptFieldProperties, AnOwnersRuleTakesItsStateAtTheChange)
{
    ScriptedPlayer s;
    // Half of the starting rate 48000 is 24000, and the limit itself is allowed; 24000.5 just
    // below is not.
    EXPECT_EQ(s.set("frequency", tsl::Value(24000.0)), 0);
    EXPECT_EQ(s.player.shown, 1);
    EXPECT_EQ(s.set("frequency", tsl::Value(24000.5)), -1708);
    s.player.rate = 96000.0;
    EXPECT_EQ(s.set("frequency", tsl::Value(48000.0)), 0);
    // Lowering the rate does not touch the frequency already held. 48000 stays although the limit
    // is now 22050, and a new value of 30000 is refused against that limit.
    s.player.rate = 44100.0;
    EXPECT_EQ(s.set("frequency", tsl::Value(30000.0)), -1708);
    EXPECT_DOUBLE_EQ(s.player.frequency, 48000.0);
    EXPECT_EQ(s.player.shown, 2) << "a refused value runs no action";
}

// Derived fields have no archive key: the table writes, reads and copies
// none of them.
TEST(ScriptFieldProperties, DerivedFieldsStayOutOfTheArchiveAndTheCopy)
{
    // Both values differ from a new player's, so one that was written or copied by mistake would
    // show in the checks below.
    Player saved;
    saved.generator->amplitude = 0.25;
    saved.frequency = 440.0;
    tsl::KeyedArchiver archiver;
    playerTable().encode(archiver, saved);
    // Puts a key with the field's script name into the archive by hand. Without it, the unchanged
    // frequency would merely show that nothing had been written.
    archiver.encodeDouble("frequency", 880.0);
    const tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    EXPECT_FALSE(unarchiver.containsKey("level"));
    Player read;
    EXPECT_TRUE(playerTable().decode(unarchiver, read).empty());
    EXPECT_DOUBLE_EQ(read.frequency, 1000.0) << "a key of a derived field's name is not read";
    // The copy leaves the target's own generator at 0.5, so neither the value behind the pointer
    // nor the pointer itself is carried over.
    playerTable().copy(saved, read);
    EXPECT_DOUBLE_EQ(read.generator->amplitude, 0.5);
    EXPECT_DOUBLE_EQ(read.frequency, 1000.0);
}

// An Object field: scripts see the object its value stands for and name
// one, or a place in the owner's list; the owner's list is read at each
// call. A refusal changes nothing and runs no action, and each refusal
// names its own reason; a value taken goes through the field's range.
TEST(ScriptFieldProperties, AnObjectFieldIsSeenAndSetThroughItsOwnersList)
{
    // The specifier can be empty because the test passes object pointers, which need no lookup by
    // name or index.
    struct Output : tsl::ScriptableObject {
        std::string scriptingClassName() const override { return "output"; }
        tsl::ObjectSpecifier objectSpecifier() const override { return {}; }
    };
    // Derives from Output but gives another class name, so only a check of that name can tell it
    // from an output.
    struct Other : Output {
        std::string scriptingClassName() const override { return "other"; }
    };
    // The held number counts from 1 and 0 stands for no output, so output 2 means the second item
    // in the list.
    struct Router {
        std::vector<Output*> outputs;
        std::int32_t output = 0;
        int actions = 0;
    };
    tsl::FieldObjects<Router> form;
    // The lower bound is tested first, so a negative number is never converted to an unsigned
    // size. A number past the end gives null, which covers a list that has shrunk since the value
    // was set.
    form.object = [](const Router& r) -> tsl::ScriptableObject* {
        return r.output >= 1 && static_cast<std::size_t>(r.output) <= r.outputs.size() ? r.outputs[r.output - 1]
                                                                                       : nullptr;
    };
    // Kind is decided before membership, so an object of another class gets the message about its
    // type and an output missing from the list gets the one about its value. A match yields the
    // position plus 1, in keeping with 0 for none.
    form.match = [](const Router& r, tsl::ScriptableObject& object) {
        if (object.scriptingClassName() != "output")
            return tsl::FieldObjectMatch::otherKind();
        const auto at = std::find(r.outputs.begin(), r.outputs.end(), &object);
        return at == r.outputs.end() ? tsl::FieldObjectMatch::unlisted()
                                     : tsl::FieldObjectMatch::named(tsl::Value(at - r.outputs.begin() + 1));
    };
    // Counts place 0 along with the outputs: two outputs give three places, 0, 1 and 2, so a
    // script's 3 is the first one refused.
    form.places = [](const Router& r) { return std::optional<std::int64_t>(r.outputs.size() + 1); };
    form.otherKindMessage = "Invalid type for output.";
    form.unlistedMessage = "Invalid value for output.";
    form.outsideMessage = "Invalid value for output (index exceeds the outputs).";
    tsl::FieldTable<Router> t;
    // The upper bound of 3 does not depend on the list. It lets a later step offer a fourth output
    // that matches but cannot be stored.
    t.member("OutputKey", tsl::FieldType::Int32, &Router::output)
        .within(0, 3)
        .refersTo("output", form)
        .onChange([](Router& r) { ++r.actions; });

    Output a, b, c, d, stray;
    Other other;
    Router router;
    router.outputs = {&a, &b};
    tsl::ScriptProperties properties;
    tsl::addFieldProperties(properties, t, router);
    // Each call has its own command and returns number and text together, so a comparison covers
    // both and no earlier error can leak in.
    const auto set = [&](const tsl::ScriptParameter& p) {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        properties.property("output")->set(p);
        return std::make_pair(command.errorNumber(), command.errorString());
    };
    const auto get = [&] {
        tsl::ScriptCommand command("get");
        tsl::ScriptCommand::Execution running(command);
        return properties.property("output")->get();
    };
    const auto object = [](tsl::ScriptableObject& o) { return tsl::ScriptParameter(&o); };
    EXPECT_EQ(properties.property("output")->type, tsl::ScriptType::Any);
    // With no output chosen the property reads as the number 0, a place a script can also set.
    EXPECT_EQ(get().value(), tsl::Value(0));
    EXPECT_EQ(set(object(b)).first, 0);
    EXPECT_EQ(get().object(), &b);
    EXPECT_EQ(set(tsl::ScriptParameter(tsl::Value(1))).first, 0);
    EXPECT_EQ(get().object(), &a);
    EXPECT_EQ(router.actions, 2);

    struct Refused {
        tsl::ScriptParameter parameter;
        std::string message;
    };
    // The rows separate the reasons. "left" is no number and 1e300 fits no integer, so both are
    // refused by type; 3 and -1 are whole numbers outside the places 0 to 2 and get the message
    // about the index.
    const Refused refused[] = {
        {object(stray), "Invalid value for output."},
        {object(other), "Invalid type for output."},
        {tsl::ScriptParameter(tsl::Value("left")), "Invalid type for output."},
        {tsl::ScriptParameter(tsl::Value(1e300)), "Invalid type for output."},
        {tsl::ScriptParameter(tsl::Value(3)), "Invalid value for output (index exceeds the outputs)."},
        {tsl::ScriptParameter(tsl::Value(-1)), "Invalid value for output (index exceeds the outputs)."},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(set(r.parameter), std::make_pair(-1708, r.message)) << r.message;
    // Still the place set before the refusals, with the two actions of the accepted changes.
    EXPECT_EQ(router.output, 1);
    EXPECT_EQ(router.actions, 2);

    // The list as it is at the call: a new output is named, and a place
    // the list offers but the field's range refuses is refused by it.
    router.outputs = {&a, &b, &c, &d};
    // The fourth output matches as place 4, which exceeds the field's 3. The third fits and is
    // stored.
    EXPECT_EQ(set(object(d)), std::make_pair(-1708, std::string("Invalid value for output.")));
    EXPECT_EQ(set(object(c)).first, 0);
    EXPECT_EQ(get().object(), &c);
    // The router still holds 3, but the list now has one item. The property reads as 0 rather than
    // as the outdated number.
    router.outputs = {&a};
    EXPECT_EQ(get().object(), nullptr) << "an output gone is none";
    EXPECT_EQ(get().value(), tsl::Value(0));
}

// Places past the list take the first item and places below it none;
// without a list a place is refused. A form without places makes an object
// property, whose refusals set the form's error number; an object it
// ignores changes nothing and is no error.
TEST(ScriptFieldProperties, ObjectFormsClampPlacesOrTakeObjectsOnly)
{
    struct Source : tsl::ScriptableObject {
        std::string scriptingClassName() const override { return "source"; }
        tsl::ObjectSpecifier objectSpecifier() const override { return {}; }
    };
    // With listed turned off the form below reports no places at all, which is a different case
    // from an empty list.
    struct Tracker {
        std::vector<Source*> sources;
        bool listed = true;
        std::int32_t tracked = 0;
        std::int32_t chosen = 0;
    };
    Source first, second, ignored;
    Tracker tracker;
    tracker.sources = {&first, &second};
    // Shared by both forms, which differ in the number they pass. It holds no state and gives null
    // for 0 and for places past the end.
    const auto sourceAt = [](const Tracker& t, std::int32_t place) -> tsl::ScriptableObject* {
        return place >= 1 && static_cast<std::size_t>(place) <= t.sources.size()
            ? t.sources[static_cast<std::size_t>(place - 1)]
            : nullptr;
    };
    tsl::FieldObjects<Tracker> clamped;
    clamped.object = [sourceAt](const Tracker& t) { return sourceAt(t, t.tracked); };
    // Turns away any object, so this field can be set by number alone.
    clamped.match = [](const Tracker&, tsl::ScriptableObject&) { return tsl::FieldObjectMatch::unlisted(); };
    clamped.places = [](const Tracker& t) {
        return t.listed ? std::optional<std::int64_t>(t.sources.size() + 1) : std::nullopt;
    };
    // Changes what an outside number does: with two sources 99 becomes 1 and -5 becomes 0, where
    // the router's field refuses such numbers.
    clamped.clampsPlaces = true;
    clamped.unlistedMessage = "No such source.";
    tsl::FieldObjects<Tracker> objectsOnly;
    objectsOnly.object = [sourceAt](const Tracker& t) { return sourceAt(t, t.chosen); };
    // The ignored object is recognised by its address before the list is searched. It is a source
    // and is not listed, so without this first test it would be refused as another kind.
    objectsOnly.match = [&ignored](const Tracker& t, tsl::ScriptableObject& o) {
        if (&o == &ignored)
            return tsl::FieldObjectMatch::ignored();
        const auto at = std::find(t.sources.begin(), t.sources.end(), &o);
        return at == t.sources.end() ? tsl::FieldObjectMatch::otherKind()
                                     : tsl::FieldObjectMatch::named(tsl::Value(at - t.sources.begin() + 1));
    };
    objectsOnly.otherKindMessage = "The object is not a source.";
    // Replaces the usual -1708 for this refusal, so a test can see the number coming from the
    // form.
    objectsOnly.otherKindError = tsl::kScriptErrorWrongKind;
    tsl::FieldTable<Tracker> t;
    // The wide range leaves the decision to the forms: no place used here comes near INT32_MAX.
    t.member("TrackedKey", tsl::FieldType::Int32, &Tracker::tracked).within(0, INT32_MAX).refersTo("tracked", clamped);
    t.member("ChosenKey", tsl::FieldType::Int32, &Tracker::chosen).within(0, INT32_MAX).refersTo("chosen", objectsOnly);
    tsl::ScriptProperties properties;
    tsl::addFieldProperties(properties, t, tracker);
    const auto set = [&](const char* name, const tsl::ScriptParameter& p) {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        properties.property(name)->set(p);
        return std::make_pair(command.errorNumber(), command.errorString());
    };
    const auto number = [](long long n) { return tsl::ScriptParameter(tsl::Value(n)); };

    struct Case {
        long long given;
        std::int32_t place;
    };
    // The rows run in order on one tracker. The last leaves it at 1, so that the 0 expected from
    // the emptied list below is a visible change.
    for (const Case c : {Case {2, 2}, Case {99, 1}, Case {-5, 0}, Case {1, 1}}) {
        EXPECT_EQ(set("tracked", number(c.given)).first, 0) << c.given;
        EXPECT_EQ(tracker.tracked, c.place) << c.given;
    }
    tracker.sources = {};
    // An empty list still has place 0, so 99 is clamped instead of refused; with no first item to
    // take, it ends at 0.
    EXPECT_EQ(set("tracked", number(99)).first, 0);
    EXPECT_EQ(tracker.tracked, 0) << "no item to take";
    tracker.listed = false;
    // Even 0, which means none elsewhere, is refused when there is no list, and the message is the
    // one for unlisted objects.
    EXPECT_EQ(set("tracked", number(0)), std::make_pair(-1708, std::string("No such source.")));

    tracker.sources = {&first, &second};
    EXPECT_EQ(properties.property("chosen")->type, tsl::ScriptType::Object);
    EXPECT_EQ(set("chosen", tsl::ScriptParameter(&second)).first, 0);
    EXPECT_EQ(tracker.chosen, 2);
    // 1 would be a fitting place for the other field. This form has no places, so a number counts
    // as the wrong kind of thing.
    EXPECT_EQ(set("chosen", number(1)),
              std::make_pair(tsl::kScriptErrorWrongKind, std::string("The object is not a source.")));
    // Reports success although nothing is stored; the second source stays chosen.
    EXPECT_EQ(set("chosen", tsl::ScriptParameter(&ignored)).first, 0);
    EXPECT_EQ(tracker.chosen, 2);
    tsl::ScriptCommand command("get");
    tsl::ScriptCommand::Execution running(command);
    EXPECT_EQ(properties.property("chosen")->get().object(), &second);
    // Where a form has no places, none chosen reads as a missing value. A field with places reads
    // as 0 instead, as the router's does.
    tracker.chosen = 0;
    const tsl::ScriptParameter none = properties.property("chosen")->get();
    EXPECT_TRUE(!none.isObject() && none.value().isNone()) << "none is no value";
}
