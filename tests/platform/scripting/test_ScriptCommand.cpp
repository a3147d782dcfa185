/*
 * Exercises ScriptCommand as the carrier of one script request: parameters go in, an error and a
 * result come out. Parameters are stored as given and turned into objects when asked for, by way
 * of the element lists registered with the shared ScriptingApplication. The innermost live
 * Execution decides which command is current, and so which one code without a reference to it
 * reports to. The shared application outlives a test, so a list registered there has to be
 * withdrawn before the objects it returns are gone.
 */
#include "ScriptCommand.h"
#include "ScriptableObject.h"
#include "ScriptingApplication.h"

#include <gtest/gtest.h>

using tsl::ObjectSpecifier;
using tsl::ScriptableObject;
using tsl::ScriptCommand;
using tsl::ScriptParameter;
using tsl::Value;

namespace {

// Its specifier must agree with the list registered below: index 0 of "things" in the application
// leads back to this object because it is the first item there.
struct Thing : ScriptableObject {
    std::string scriptingClassName() const override { return "thing"; }
    ObjectSpecifier objectSpecifier() const override
    {
        return ObjectSpecifier::byIndex("application", {}, "things", 0);
    }
};

} // namespace

TEST(ScriptCommand, ParametersEvaluateToTheObjectsTheyDesignate)
{
    Thing thing;
    // The lambda refers to a local object and runs at each lookup, so it must not stay registered
    // after this test returns. The call near the end, with an empty function, takes it away.
    tsl::ScriptingApplication::shared().setElementList("things",
                                                       [&] { return std::vector<ScriptableObject*> {&thing}; });

    ScriptCommand command("route");
    EXPECT_EQ(command.directParameter(), nullptr);
    EXPECT_EQ(command.evaluatedDirectParameter(), nullptr);

    command.setDirectParameter(thing.objectSpecifier());
    EXPECT_EQ(command.evaluatedDirectParameter(), &thing);
    // An object pointer and a specifier are both accepted as arguments. The pointer comes back as
    // itself, while the specifier is resolved; index 5 finds nothing in a list of one, yet the
    // argument still counts as an object.
    command.setArgument("ToChannel", &thing);
    command.setArgument("FromChannel", ObjectSpecifier::byIndex("application", {}, "things", 5));
    command.setArgument("Format", Value("ATxF"));
    command.setArgument("ToDirectory", Value("/tmp/out"));

    EXPECT_EQ(command.evaluatedObjectArgument("ToChannel"), &thing);
    EXPECT_EQ(command.evaluatedObjectArgument("FromChannel"), nullptr) << "names nothing";
    EXPECT_TRUE(command.argument("FromChannel")->isObject());
    EXPECT_EQ(command.evaluatedObjectArgument("Format"), nullptr) << "a plain value designates no object";
    EXPECT_EQ(command.valueArgument("Format"), Value("ATxF"));
    EXPECT_TRUE(command.valueArgument("ToChannel").isNone());
    EXPECT_TRUE(command.valueArgument("Missing").isNone());
    EXPECT_EQ(command.argument("Missing"), nullptr);

    // Replaces the specifier set earlier. A number remains readable as the direct parameter but
    // evaluates to no object.
    command.setDirectParameter(Value(3));
    ASSERT_NE(command.directParameter(), nullptr);
    EXPECT_EQ(command.directParameter()->value(), Value(3));
    EXPECT_EQ(command.evaluatedDirectParameter(), nullptr);

    tsl::ScriptingApplication::shared().setElementList("things", {});
    command.setDirectParameter(thing.objectSpecifier());
    EXPECT_EQ(command.evaluatedDirectParameter(), nullptr) << "evaluated when asked, not when set";
}

TEST(ScriptCommand, ErrorsAndResultsAreKeptOnTheCommand)
{
    ScriptCommand command("export");
    EXPECT_EQ(command.name(), "export");
    EXPECT_EQ(command.errorNumber(), 0);
    EXPECT_TRUE(command.result().value().isNone());
    command.setResult(Value(true));
    // The error comes after a result on purpose: setting it must leave the result in place, as the
    // last check on result() shows.
    command.setScriptError(tsl::kScriptErrorMissingArgument, "No folder given.");
    EXPECT_EQ(command.errorNumber(), -1715);
    EXPECT_EQ(command.errorString(), "No folder given.");
    EXPECT_EQ(command.result().value(), Value(true));
    EXPECT_EQ(tsl::kScriptErrorInvalidValue, -1708);
    EXPECT_EQ(tsl::kScriptErrorWrongKind, -1731);
}

TEST(ScriptCommand, TheCurrentCommandIsTheInnermostExecution)
{
    EXPECT_EQ(ScriptCommand::current(), nullptr);
    ScriptCommand outer("open"), inner("set");
    {
        // The braces matter, since the end of each scope makes the previous command current again.
        // The error set inside the inner scope therefore lands on "set" and leaves "open" at 0.
        ScriptCommand::Execution running(outer);
        EXPECT_EQ(ScriptCommand::current(), &outer);
        {
            ScriptCommand::Execution nested(inner);
            ScriptCommand::current()->setScriptError(tsl::kScriptErrorInvalidValue, "Invalid value for polarity.");
        }
        EXPECT_EQ(ScriptCommand::current(), &outer);
    }
    EXPECT_EQ(ScriptCommand::current(), nullptr);
    EXPECT_EQ(inner.errorNumber(), -1708);
    EXPECT_EQ(outer.errorNumber(), 0);
}
