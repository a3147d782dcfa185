// Script properties made from a field table: enumerations as codes (an
// unknown selection, a refused code, the current code), numbers checked by
// the field's range, and the change action only after an accepted change.

#include "ScriptFieldProperties.h"

#include "FourCharCodeLiteral.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

struct Panel {
    std::int32_t mode = 1;
    std::int32_t count = 4;
    bool on = false;
    std::int32_t kept = 0;
    int actions = 0;
};

constexpr std::uint32_t kSlow = tsl::fourCharCode("Slow");
constexpr std::uint32_t kFast = tsl::fourCharCode("Fast");

const tsl::FieldTable<Panel>& table()
{
    static const tsl::FieldTable<Panel> t = [] {
        tsl::FieldTable<Panel> t;
        const auto act = [](Panel& p) { ++p.actions; };
        t.member("ModeKey", tsl::FieldType::Int32, &Panel::mode)
            .within(0, 1)
            .scripted(tsl::FieldScriptKind::Code, "speed")
            .codes({kSlow, kFast}, "Unknown selection for speed.", "Invalid value for speed.")
            .onChange(act);
        t.member("CountKey", tsl::FieldType::Int32, &Panel::count)
            .within(1, 100)
            .scripted(tsl::FieldScriptKind::Integer, "count")
            .onChange(act);
        t.member("OnKey", tsl::FieldType::Int32, &Panel::on)
            .within(0, 1)
            .scripted(tsl::FieldScriptKind::Boolean, "on")
            .onChange(act);
        t.member("KeptKey", tsl::FieldType::Int32, &Panel::kept);
        return t;
    }();
    return t;
}

struct Scripted {
    Panel panel;
    tsl::ScriptProperties properties;
    tsl::ScriptCommand command {"set"};
    Scripted() { tsl::addFieldProperties(properties, table(), panel); }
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
    EXPECT_EQ(s.properties.propertyNames(), (std::vector<std::string> {"count", "on", "speed"}));
    EXPECT_EQ(s.properties.property("speed")->type, tsl::ScriptType::Code);
    EXPECT_EQ(s.properties.property("count")->type, tsl::ScriptType::Integer);
    EXPECT_EQ(s.properties.property("on")->type, tsl::ScriptType::Boolean);
}

TEST(ScriptFieldProperties, CodesReadTheSelectionAndSetOnlyAChange)
{
    Scripted s;
    EXPECT_EQ(s.get("speed").value().toInt(), kFast);
    s.set("speed", tsl::Value(static_cast<long long>(kFast)));
    EXPECT_EQ(s.panel.actions, 0) << "the current code changes nothing";
    s.set("speed", tsl::Value(static_cast<long long>(kSlow)));
    EXPECT_EQ(s.panel.mode, 0);
    EXPECT_EQ(s.panel.actions, 1);
    EXPECT_EQ(s.command.errorNumber(), 0);

    s.set("speed", tsl::Value(static_cast<long long>(tsl::fourCharCode("Warp"))));
    EXPECT_EQ(s.command.errorNumber(), -1708);
    EXPECT_EQ(s.command.errorString(), "Invalid value for speed.");
    EXPECT_EQ(s.panel.mode, 0);
    EXPECT_EQ(s.panel.actions, 1);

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
    const Case cases[] = {
        {"count", tsl::Value(100), true}, {"count", tsl::Value(0), false}, {"count", tsl::Value(101), false},
        {"on", tsl::Value(true), true},   {"on", tsl::Value(false), true},
    };
    for (const Case& c : cases) {
        Scripted s;
        const Panel before = s.panel;
        s.set(c.property, c.value);
        EXPECT_EQ(s.command.errorNumber(), c.accepted ? 0 : -1708) << c.property;
        EXPECT_EQ(s.panel.actions, c.accepted ? 1 : 0) << c.property << " runs its action once accepted";
        if (!c.accepted) {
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
    t.member("WeightingKey", tsl::FieldType::Int32, &Meter::weighting)
        .within(0, 1)
        .scripted(tsl::FieldScriptKind::Code, "weighting")
        .codes({kSlow, kFast}, "", "Invalid value for weighting.")
        .setByScriptWith([](Meter& m, const tsl::Value& v) { m.setWeighting(static_cast<std::int32_t>(v.toInt())); });
    const tsl::Field<Meter>& f = *t.scriptField("weighting");
    Meter m;
    tsl::setFieldCode(f, m, kFast);
    EXPECT_EQ(m.weighting, 1);
    EXPECT_EQ(m.rebuilds, 1);
    tsl::setFieldCode(f, m, kFast);
    EXPECT_EQ(m.rebuilds, 1) << "the current code changes nothing";
    EXPECT_EQ(tsl::fieldCode(f, m), kFast);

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

struct Player {
    std::unique_ptr<Generator> generator = std::make_unique<Generator>();
    double rate = 48000.0;
    double frequency = 1000.0;
    int shown = 0;
};

const tsl::FieldTable<Player>& playerTable()
{
    static const tsl::FieldTable<Player> t = [] {
        tsl::FieldTable<Player> t;
        auto generator = t.reaching<Generator>([](const Player& p) -> Generator& { return *p.generator; });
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
        const double held =
            std::string(c.property) == "level" ? s.player.generator->amplitude : s.player.generator->selection;
        EXPECT_DOUBLE_EQ(held, c.held) << c.property << " " << c.value.toDouble();
    }
    ScriptedPlayer s;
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
    auto replaced = std::move(s.player.generator);
    s.player.generator = std::make_unique<Generator>();
    s.player.generator->amplitude = 0.75;
    EXPECT_DOUBLE_EQ(s.get("level"), 75.0);
    EXPECT_EQ(s.set("level", tsl::Value(10.0)), 0);
    EXPECT_DOUBLE_EQ(s.player.generator->amplitude, 0.1);
    EXPECT_DOUBLE_EQ(replaced->amplitude, 0.4);
}

// A rule of the owner's state is checked against the state at the change.
TEST(ScriptFieldProperties, AnOwnersRuleTakesItsStateAtTheChange)
{
    ScriptedPlayer s;
    EXPECT_EQ(s.set("frequency", tsl::Value(24000.0)), 0);
    EXPECT_EQ(s.player.shown, 1);
    EXPECT_EQ(s.set("frequency", tsl::Value(24000.5)), -1708);
    s.player.rate = 96000.0;
    EXPECT_EQ(s.set("frequency", tsl::Value(48000.0)), 0);
    s.player.rate = 44100.0;
    EXPECT_EQ(s.set("frequency", tsl::Value(30000.0)), -1708);
    EXPECT_DOUBLE_EQ(s.player.frequency, 48000.0);
    EXPECT_EQ(s.player.shown, 2) << "a refused value runs no action";
}

// Derived fields have no archive key: the table writes, reads and copies
// none of them.
TEST(ScriptFieldProperties, DerivedFieldsStayOutOfTheArchiveAndTheCopy)
{
    Player saved;
    saved.generator->amplitude = 0.25;
    saved.frequency = 440.0;
    tsl::KeyedArchiver archiver;
    playerTable().encode(archiver, saved);
    archiver.encodeDouble("frequency", 880.0);
    const tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    EXPECT_FALSE(unarchiver.containsKey("level"));
    Player read;
    EXPECT_TRUE(playerTable().decode(unarchiver, read).empty());
    EXPECT_DOUBLE_EQ(read.frequency, 1000.0) << "a key of a derived field's name is not read";
    playerTable().copy(saved, read);
    EXPECT_DOUBLE_EQ(read.generator->amplitude, 0.5);
    EXPECT_DOUBLE_EQ(read.frequency, 1000.0);
}

// An Object field: scripts see what its form makes of the value and give
// what the form takes; the form's refusal changes nothing and runs no
// action, a taken value goes through the field's range.
TEST(ScriptFieldProperties, AnObjectFieldIsSeenAndSetThroughItsForm)
{
    struct Router {
        std::int32_t output = 0;
        int actions = 0;
    };
    tsl::FieldTable<Router> t;
    t.member("OutputKey", tsl::FieldType::Int32, &Router::output)
        .within(0, 4)
        .scripted(tsl::FieldScriptKind::Object, "output")
        .onChange([](Router& r) { ++r.actions; });
    tsl::FieldObjectForm<Router> form;
    form.get = [](const Router& r) {
        return tsl::ScriptParameter(r.output ? tsl::Value("output " + std::to_string(r.output)) : tsl::Value(0));
    };
    form.take = [](Router&, const tsl::ScriptParameter& p) -> std::optional<tsl::Value> {
        if (p.value().string()) {
            tsl::reportInvalidValue("Invalid value for output.");
            return std::nullopt;
        }
        return p.value();
    };
    Router router;
    tsl::ScriptProperties properties;
    tsl::addFieldProperties(properties, t, router, {}, {{"output", form}});
    const auto set = [&](const tsl::Value& v) {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        properties.property("output")->set(tsl::ScriptParameter(v));
        return command.errorNumber();
    };
    const auto get = [&] {
        tsl::ScriptCommand command("get");
        tsl::ScriptCommand::Execution running(command);
        return properties.property("output")->get().value();
    };
    EXPECT_EQ(properties.property("output")->type, tsl::ScriptType::Any);
    EXPECT_EQ(get(), tsl::Value(0));
    EXPECT_EQ(set(tsl::Value(3)), 0);
    EXPECT_EQ(get(), tsl::Value("output 3"));
    EXPECT_EQ(router.actions, 1);
    EXPECT_EQ(set(tsl::Value("left")), -1708) << "refused by the form";
    EXPECT_EQ(set(tsl::Value(5)), -1708) << "refused by the range";
    EXPECT_EQ(router.output, 3);
    EXPECT_EQ(router.actions, 1);
}
