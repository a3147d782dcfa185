#pragma once
// A tool window's settings, one case a row: a value away from the
// setting's default, what the window's control shows, and the user's
// change of the control. Each case is checked four ways: a project holding
// the value opens with the control showing it; the user's change of the
// control is what the archive and the script property then hold; a
// script's change shows in the control; and a window read from a project
// and saved again before it is shown saves the same settings.

#include "FieldTable.h"
#include "FieldTableChecks.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptFieldProperties.h"
#include "UserDefaults.h"
#include "Value.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tsl::test {

template <class Window> struct SettingCase {
    const char* key;
    // The value, as the field holds it.
    tsl::Value changed;
    // What the control shows, in the field's form.
    std::function<tsl::Value(const Window&)> shown;
    // The user's change of the control to `changed`.
    std::function<void(Window&)> change;
};

template <class Window> class SettingCases {
public:
    using Case = SettingCase<Window>;
    // `show` shows a decoded window (the fixture's, closed with it); `open`
    // makes and shows a new one.
    SettingCases(std::function<Window*(std::unique_ptr<Window>)> show, std::function<Window*()> open)
        : show_(std::move(show)),
          open_(std::move(open))
    {
    }

    static const tsl::Field<Window>& field(const char* key)
    {
        const tsl::Field<Window>* f = Window::settingsTable().field(key);
        EXPECT_NE(f, nullptr) << key;
        return *f;
    }

    static tsl::Data archived(const Window& w)
    {
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("tool", &w);
        return archiver.encodedData();
    }

    static std::unique_ptr<Window> decoded(const tsl::Data& bytes)
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        return unarchiver.decodeOwnedObject<Window>("tool");
    }

    // The value as the window's script property answers it, in the field's
    // form (a code as its index).
    static tsl::Value scripted(const Window& w, const tsl::Field<Window>& f)
    {
        const tsl::ScriptPropertyDefinition* p = w.scriptProperties().property(f.script.name);
        EXPECT_NE(p, nullptr) << f.script.name;
        if (!p)
            return {};
        tsl::ScriptCommand command("get");
        tsl::ScriptCommand::Execution running(command);
        const tsl::Value answer = p->get().value();
        EXPECT_EQ(command.errorNumber(), 0) << f.script.name;
        if (f.script.kind == tsl::FieldScriptKind::Code) {
            const auto& codes = f.script.codes;
            for (std::size_t i = 0; i < codes.size(); ++i)
                if (codes[i] == static_cast<std::uint32_t>(answer.toInt()))
                    return tsl::Value(static_cast<long long>(i));
            return {};
        }
        return answer;
    }

    static void setByScript(Window& w, const tsl::Field<Window>& f, const tsl::Value& value)
    {
        const tsl::ScriptPropertyDefinition* p = w.scriptProperties().property(f.script.name);
        ASSERT_NE(p, nullptr) << f.script.name;
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        if (f.script.kind == tsl::FieldScriptKind::Code)
            p->set(tsl::ScriptParameter::code(f.script.codes.at(static_cast<std::size_t>(value.toInt()))));
        else
            p->set(tsl::ScriptParameter(value));
        EXPECT_EQ(command.errorNumber(), 0) << f.script.name << ": " << command.errorString();
    }

    // Numbers compare as numbers: a check box's state may be a bool or 1.
    static void expectSame(const tsl::Value& actual, const tsl::Value& expected, const std::string& what)
    {
        if (expected.isNumber())
            EXPECT_DOUBLE_EQ(actual.toDouble(), expected.toDouble()) << what;
        else
            EXPECT_EQ(actual, expected) << what;
    }

    void run(const std::vector<Case>& cases) const
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            const tsl::Field<Window>& f = field(c.key);
            ASSERT_NE(f.get(*open_()).toDouble(), c.changed.toDouble()) << "the case's value is the default";

            // A project holding the value, from a window never shown.
            Window source("Source");
            source.setContainer(nullptr);
            f.set(source, c.changed);
            Window* reopened = show_(decoded(archived(source)));
            expectSame(c.shown(*reopened), c.changed, "shown when reopened");

            // The user's change: in the archive and the script property.
            Window* w = open_();
            c.change(*w);
            expectSame(f.get(*decoded(archived(*w))), c.changed, "archived after the user's change");
            if (f.script.kind != tsl::FieldScriptKind::None)
                expectSame(scripted(*w, f), c.changed, "the script property after the user's change");

            // A script's change shows in the control.
            if (f.script.kind != tsl::FieldScriptKind::None) {
                Window* byScript = open_();
                setByScript(*byScript, f, c.changed);
                expectSame(c.shown(*byScript), c.changed, "shown after a script's change");
            }
        }
    }

    // Every case's value at once but the one named (a setting that moves
    // others once the window shows, as autoscale moves the top), saved by a
    // window read from a project and never shown, is the same settings
    // value, and the window shows each once it is opened.
    void expectNeverShownWindowKeepsAll(const std::vector<Case>& cases, const std::string& except) const
    {
        Window source("Source");
        source.setContainer(nullptr);
        for (const Case& c : cases)
            if (c.key != except)
                field(c.key).set(source, c.changed);
        const std::unique_ptr<Window> neverShown = decoded(archived(source));
        EXPECT_EQ(neverShown->settings(), source.settings());
        Window* reopened = show_(decoded(archived(*neverShown)));
        for (const Case& c : cases)
            if (c.key != except)
                expectSame(c.shown(*reopened), c.changed, std::string(c.key) + " shown");
    }

    // The table's checks with every case's value, and the further fields
    // named, in a window never shown: each key written reads back, each key
    // read is written, each value out of range is refused.
    static void expectTableChecks(const std::vector<Case>& cases,
                                  const std::vector<std::pair<const char*, tsl::Value>>& alsoFilled,
                                  const fieldchecks::OutOfRange& outOfRange)
    {
        const tsl::FieldTable<Window>& table = Window::settingsTable();
        Window filled("Filled");
        filled.setContainer(nullptr);
        for (const Case& c : cases)
            field(c.key).set(filled, c.changed);
        for (const auto& [key, value] : alsoFilled)
            field(key).set(filled, value);
        Window fresh("Fresh");
        fresh.setContainer(nullptr);
        fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
        EXPECT_EQ(fresh.settings(), filled.settings());
        fieldchecks::expectEveryKeyReadIsWritten(table, {});
        Window owner("Owner");
        owner.setContainer(nullptr);
        fieldchecks::expectRefusedValuesKeepThePrevious(table, owner, outOfRange);
    }

    // Every script property of the window is listed once, the table's
    // scripted fields and these among them.
    static void expectEachScriptNameOnce(const Window& w, const std::vector<std::string>& among)
    {
        const std::vector<std::string> names = w.scriptProperties().propertyNames();
        const std::multiset<std::string> counted(names.begin(), names.end());
        for (const std::string& name : names)
            EXPECT_EQ(counted.count(name), 1u) << name;
        for (const tsl::Field<Window>& f : Window::settingsTable().fields())
            if (f.script.kind != tsl::FieldScriptKind::None) {
                EXPECT_EQ(counted.count(f.script.name), 1u) << f.script.name;
            }
        for (const std::string& name : among)
            EXPECT_EQ(counted.count(name), 1u) << name;
    }

    // The user-defaults keys the table names, each once and each stored
    // (registered by the preferences page the test made).
    static std::set<std::string> namedDefaults()
    {
        std::set<std::string> named;
        for (const tsl::Field<Window>& f : Window::settingsTable().fields())
            if (!f.defaultsKey.empty()) {
                EXPECT_TRUE(named.insert(f.defaultsKey).second) << f.defaultsKey << " named twice";
                EXPECT_FALSE(tsl::UserDefaults::standard().objectForKey(f.defaultsKey).isNone()) << f.defaultsKey;
            }
        return named;
    }

private:
    std::function<Window*(std::unique_ptr<Window>)> show_;
    std::function<Window*()> open_;
};

} // namespace tsl::test
