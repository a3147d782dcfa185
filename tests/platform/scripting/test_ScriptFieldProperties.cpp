// Script properties made from a field table: enumerations as codes (an
// unknown selection, a refused code, the current code), numbers checked by
// the field's range, and the change action only after an accepted change.

#include "ScriptFieldProperties.h"

#include "FourCharCodeLiteral.h"

#include <gtest/gtest.h>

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
