/*
 * Runs script requests against a small toy model and checks both the replies and the state left in
 * the model. Object text is parsed into a specifier, the request resolves it, and the reply
 * carries a value, a specifier or a list, or else an error number with text. The two reply
 * checkers also require that no command is still current. The error tables run their requests
 * while the table is being built and compare the replies afterwards, so those requests share one
 * model and must leave it unchanged. Element lists are registered with a shared application
 * object, so a test that adds one takes it away again.
 */
#include "ScriptRequests.h"

#include "FourCharCode.h"
#include "ScriptObjectResolver.h"
#include "ScriptSpecifierText.h"
#include "ScriptingApplication.h"
#include "ScriptingToyModel.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

using tsl::Array;
using tsl::Dictionary;
using tsl::ObjectSpecifier;
using tsl::ScriptError;
using tsl::ScriptParameter;
using tsl::ScriptReply;
using tsl::ScriptRequests;
using tsl::ScriptType;
using tsl::Value;

namespace {

// A parse failure is recorded without stopping the test, and the request then goes on with a
// default specifier. A misspelt literal therefore shows up first as a parse error, and any later
// failure in the same test may only follow from it.
ObjectSpecifier spec(const std::string& text)
{
    ScriptError error;
    auto s = tsl::ScriptSpecifierText::parse(text, error);
    EXPECT_TRUE(s) << error.text;
    return s ? *s : ObjectSpecifier();
}

// Gives a fixed phrase for a parameter that holds no specifier, so a comparison fails with
// readable text instead of dereferencing null.
std::string text(const ScriptParameter& p)
{
    if (const ObjectSpecifier* s = p.specifier())
        return tsl::ScriptSpecifierText::format(*s);
    return "(not a specifier)";
}

// GoogleTest builds a new fixture for each test, so each test starts with a new model and changes
// made by one test are not carried over in it. The helpers pass on only specifiers, names and
// values; the model is used directly just to prepare state and to check results.
class ScriptRequestsTest : public testing::Test {
protected:
    ScriptReply get(const std::string& object, const std::string& property)
    {
        return ScriptRequests::get(spec(object), property);
    }
    ScriptReply set(const std::string& object, const std::string& property, ScriptParameter value)
    {
        return ScriptRequests::set(spec(object), property, value);
    }
    // Leaving out the direct parameter passes nullopt, which means none was given. That differs
    // from passing a parameter with an empty value, and the tests for missing direct parameters
    // rely on it.
    ScriptReply command(const std::string& name, std::optional<ScriptParameter> direct = std::nullopt,
                        ScriptRequests::Arguments arguments = {})
    {
        return ScriptRequests::command(name, direct, arguments);
    }
    // Uses EXPECT rather than ASSERT, so a failed reply does not end the calling test. Callers
    // that go on to dereference a result add their own ASSERT where a null would matter.
    void expectOk(const ScriptReply& reply)
    {
        EXPECT_TRUE(reply.ok()) << reply.errorNumber << " " << reply.errorText;
        EXPECT_EQ(tsl::ScriptCommand::current(), nullptr) << "no command stays current";
    }
    // Looks for part anywhere in the error text, so a case can pin a whole sentence or just the
    // fragment that matters. The label in what tells the table rows apart when one of them fails.
    void expectError(const ScriptReply& reply, int number, const std::string& part, const std::string& what)
    {
        EXPECT_EQ(reply.errorNumber, number) << what << ": " << reply.errorText;
        EXPECT_NE(reply.errorText.find(part), std::string::npos) << what << ": " << reply.errorText;
        // A result can be a plain value or an object, and an error must bring neither, so both are
        // ruled out.
        EXPECT_TRUE(reply.result.value().isNone() && !reply.result.isObject()) << what;
        EXPECT_EQ(tsl::ScriptCommand::current(), nullptr);
    }
    // Counts from 0 while script text counts from 1, so analyzer(1) is the object that scripts
    // call FFTAnalyzers[2]. A wrong index throws from at() instead of reading past the end.
    toy::Analyzer& analyzer(std::size_t i) { return *model.analyzers.at(i); }

    toy::Model model;
};

} // namespace

TEST_F(ScriptRequestsTest, GetsTypedPropertiesThroughEverySpecifierForm)
{
    // The IDs are read from the model while it is alive, since the table needs the exact text that
    // these objects report for themselves.
    const std::string secondID = analyzer(1).scriptingUniqueID();
    const std::string channelID = model.devices[1]->channels[0]->scriptingUniqueID();
    // The rows reach objects by positive and negative index, by name, by unique ID and through a
    // container. The expected type is held apart from the value because a code and an integer
    // could not be told apart by the number alone.
    const struct {
        std::string object, property;
        Value expected;
        ScriptType type;
    } cases[] = {
        {"FFTAnalyzers[1]", "averagingType", Value(tsl::fourCharCode("AvgN")), ScriptType::Code},
        {"FFTAnalyzers[1]", "numberOfAverages", Value(4), ScriptType::Integer},
        {"FFTAnalyzers[1]", "overlapPercentage", Value(50.0), ScriptType::Real},
        {"FFTAnalyzers[1]", "guardbanding", Value(false), ScriptType::Boolean},
        {"FFTAnalyzers[1]", "cursorValues", Value(Array {1.5, -3.0}), ScriptType::List},
        {"FFTAnalyzers[-1]", "name", Value("FFT Analyzer 2"), ScriptType::Text},
        {"FFTAnalyzers[\"FFT Analyzer 2\"]", "id", Value(secondID), ScriptType::Text},
        {"FFTAnalyzers{id=\"" + secondID + "\"}", "name", Value("FFT Analyzer 2"), ScriptType::Text},
        {"FFTAnalyzers[2]", "class", Value("FFT analyzer"), ScriptType::Text},
        {"devices[2].inputChannels[1]", "id", Value(channelID), ScriptType::Text},
        {"devices[\"USB Interface\"].inputChannels[\"Input 2\"]", "polarity", Value(tsl::fourCharCode("PoNo")),
         ScriptType::Code},
        {"application", "name", Value(tsl::applicationName()), ScriptType::Text},
        {"application", "projectName", Value("lab"), ScriptType::Text},
    };
    for (const auto& c : cases) {
        const ScriptReply reply = get(c.object, c.property);
        expectOk(reply);
        EXPECT_EQ(reply.result.value(), c.expected) << c.object << " " << c.property;
        EXPECT_EQ(reply.resultType, c.type) << c.object << " " << c.property;
    }
}

TEST_F(ScriptRequestsTest, SetsPropertiesConvertingTheValue)
{
    // Each value is given in a form other than the one stored, apart from the conversion being
    // asked for: the text AvgL becomes a four-character code, the text 12 an integer, the integer
    // 75 a real and the text yes a Boolean.
    expectOk(set("FFTAnalyzers[2]", "averagingType", Value("AvgL")));
    expectOk(set("FFTAnalyzers[2]", "numberOfAverages", Value("12")));
    expectOk(set("FFTAnalyzers[2]", "overlapPercentage", Value(75)));
    expectOk(set("FFTAnalyzers[2]", "guardbanding", Value("yes")));
    // The integer 12 is stored as the text 12. The next request finds the analyzer by that new
    // name, so these two must stay in this order.
    expectOk(set("FFTAnalyzers[2]", "name", Value(12)));
    // A text value for an object property is read as a specifier and resolved. Counting from 1,
    // device 2 and channel 2 are devices[1] and channels[1] in the model.
    expectOk(set("FFTAnalyzers[\"12\"]", "inputChannel", Value("devices[2].inputChannels[2]")));
    EXPECT_EQ(analyzer(1).averagingType, tsl::fourCharCode("AvgL"));
    EXPECT_EQ(analyzer(1).numberOfAverages, 12);
    EXPECT_EQ(analyzer(1).overlapPercentage, 75.0);
    EXPECT_TRUE(analyzer(1).guardbanding);
    EXPECT_EQ(analyzer(1).name, "12");
    EXPECT_EQ(analyzer(1).inputChannel, model.devices[1]->channels[1].get());
    EXPECT_EQ(analyzer(0).numberOfAverages, 4) << "the other analyzer is untouched";

    const ScriptReply channel = get("FFTAnalyzers[2]", "inputChannel");
    expectOk(channel);
    // The channel was set through indexes but comes back through unique IDs, at both the device
    // and the channel step.
    EXPECT_EQ(text(channel.result),
              "devices{id=\"" + model.devices[1]->scriptingUniqueID() + "\"}.inputChannels{id=\""
                  + model.devices[1]->channels[1]->scriptingUniqueID() + "\"}")
        << "objects come back as their own specifiers";
    // Succeeds only because an input channel was set above. The same property gives an error for
    // an analyzer without one, as the table of bad requests shows.
    expectOk(get("FFTAnalyzers[2]", "timeResolution"));
}

TEST_F(ScriptRequestsTest, BadRequestsGiveTheirErrorAndChangeNothing)
{
    // NaN is already a floating-point number, so this case shows that converting to real also
    // checks for a finite value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Holds a finished reply, not a request to be run later. The labels and fragments are string
    // literals, so the plain pointers stay valid.
    struct Case {
        const char* what;
        ScriptReply reply;
        int number;
        const char* part;
    };
    // The requests run here, from top to bottom, before the first check. With two analyzers, -1
    // and -2 are valid and -3 falls before the start. The text Avg has three characters and cannot
    // become a code, which is a coercion error, whereas Nope has four, converts, and is then
    // refused by the setter as an invalid value.
    const Case cases[] = {
        {"index past the end", get("FFTAnalyzers[3]", "name"), tsl::kScriptErrorInvalidIndex,
         "FFTAnalyzers[3]: invalid index; there are 2"},
        {"index before the start", get("FFTAnalyzers[-3]", "name"), tsl::kScriptErrorInvalidIndex, "invalid index"},
        {"empty list", get("meterBridges[1]", "name"), tsl::kScriptErrorInvalidIndex, "there are 0 elements"},
        {"nested index", get("devices[1].inputChannels[3]", "name"), tsl::kScriptErrorInvalidIndex,
         "devices[1].inputChannels[3]"},
        {"unknown name", get("FFTAnalyzers[\"Nope\"]", "name"), tsl::kScriptErrorNoSuchObject, "no such object"},
        {"unknown id", get("FFTAnalyzers{id=\"ASDV-0-0\"}", "name"), tsl::kScriptErrorNoSuchObject, "no such object"},
        {"unknown element list", get("oscilloscopes[1]", "name"), tsl::kScriptErrorNoSuchObject,
         "application has no element list \"oscilloscopes\""},
        {"unknown nested list", get("devices[1].outputChannels[1]", "name"), tsl::kScriptErrorNoSuchObject,
         "devices[1] has no element list"},
        {"unknown property", get("FFTAnalyzers[1]", "averagingTyp"), tsl::kScriptErrorNoSuchObject,
         "Can't get averagingTyp of FFTAnalyzers[1]: no such property."},
        {"getter error", get("FFTAnalyzers[1]", "timeResolution"), tsl::kScriptErrorInvalidValue,
         "no selected input channel"},
        {"read-only", set("FFTAnalyzers[1]", "fftLength", Value(2048)), tsl::kScriptErrorAccessDenied,
         "Can't set fftLength of FFTAnalyzers[1]: access not allowed."},
        {"read-only built-in", set("FFTAnalyzers[1]", "id", Value("x")), tsl::kScriptErrorAccessDenied,
         "access not allowed"},
        {"unknown property set", set("FFTAnalyzers[1]", "colour", Value(1)), tsl::kScriptErrorNoSuchObject,
         "no such property"},
        {"wrong type", set("FFTAnalyzers[1]", "numberOfAverages", Value("abc")), tsl::kScriptErrorCoercion,
         "Can't set numberOfAverages of FFTAnalyzers[1]: can't make \"abc\" into type integer."},
        {"not a code", set("FFTAnalyzers[1]", "averagingType", Value("Avg")), tsl::kScriptErrorCoercion,
         "into type code"},
        {"unknown code", set("FFTAnalyzers[1]", "averagingType", Value("Nope")), tsl::kScriptErrorInvalidValue,
         "Invalid value for averaging type."},
        {"refused by the setter", set("FFTAnalyzers[1]", "numberOfAverages", Value(0)), tsl::kScriptErrorInvalidValue,
         "Invalid value for number of averages."},
        {"not finite", set("FFTAnalyzers[1]", "overlapPercentage", Value(nan)), tsl::kScriptErrorCoercion,
         "into type real"},
        {"object that names nothing", set("FFTAnalyzers[1]", "inputChannel", Value("devices[1].inputChannels[9]")),
         tsl::kScriptErrorInvalidIndex, "inputChannels[9]"},
        {"object of the wrong kind", set("FFTAnalyzers[1]", "inputChannel", Value("devices[1]")),
         tsl::kScriptErrorInvalidValue, "Invalid type for input channel."},
        {"malformed object", set("FFTAnalyzers[1]", "inputChannel", Value("devices[1")), tsl::kScriptErrorCoercion,
         "expected \"]\""},
    };
    // The test inside expectError for a current command runs after the whole table, so it speaks
    // for the state left by all of these requests and not for one row.
    for (const Case& c : cases)
        expectError(c.reply, c.number, c.part, c.what);
    // FFTAnalyzers[1] was the target of the refused set requests, so its starting values must
    // still stand, including the channel that was never set.
    EXPECT_EQ(analyzer(0).numberOfAverages, 4);
    EXPECT_EQ(analyzer(0).averagingType, tsl::fourCharCode("AvgN"));
    EXPECT_EQ(analyzer(0).overlapPercentage, 50.0);
    EXPECT_EQ(analyzer(0).inputChannel, nullptr);
}

TEST_F(ScriptRequestsTest, CountsAndListsElementsAsResolvableSpecifiers)
{
    // An element list that exists but is empty counts as 0 without an error. Only a key that the
    // container does not have is refused, which the next check covers.
    const struct {
        const char* container;
        const char* key;
        long long count;
    } counts[] = {{"application", "FFTAnalyzers", 2},
                  {"application", "devices", 2},
                  {"devices[2]", "inputChannels", 2},
                  {"application", "meterBridges", 0}};
    for (const auto& c : counts) {
        const ScriptReply reply = ScriptRequests::count(spec(c.container), c.key);
        expectOk(reply);
        EXPECT_EQ(reply.result.value(), Value(c.count)) << c.container << " " << c.key;
    }
    expectError(ScriptRequests::count(spec("application"), "oscilloscopes"), tsl::kScriptErrorNoSuchObject,
                "Can't count oscilloscopes of application: no such element list.", "unknown list");
    // There are two devices, so the container itself cannot be resolved. The error then names the
    // container's step and not the list that was to be counted.
    expectError(ScriptRequests::count(spec("devices[3]"), "inputChannels"), tsl::kScriptErrorInvalidIndex, "devices[3]",
                "missing container");

    const ScriptReply channels = ScriptRequests::list(spec("devices[2]"), "inputChannels");
    expectOk(channels);
    // These two checks must stop the test on failure, because the loop below dereferences the list
    // and reads two entries from it.
    ASSERT_TRUE(channels.result.list());
    ASSERT_EQ(channels.result.list()->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const ObjectSpecifier* s = channels.result.list()->at(i).specifier();
        ASSERT_NE(s, nullptr);
        // The container was named by index, yet the entries name themselves by unique ID.
        // Resolving each one must lead back to the very same channel object, in the model's order.
        EXPECT_EQ(s->form(), ObjectSpecifier::Form::UniqueID);
        EXPECT_EQ(s->resolve(), model.devices[1]->channels[i].get());
    }
}

TEST_F(ScriptRequestsTest, ListsObjectsWithoutTheirOwnSpecifierByIndex)
{
    // Returns an empty specifier, so the list request has to build one from the key and the
    // element's position.
    struct Plain : tsl::ScriptableObject {
        std::string scriptingClassName() const override { return "plain"; }
        tsl::ObjectSpecifier objectSpecifier() const override { return {}; }
    } first, second;
    // The function captures the local objects by reference, so it must not stay registered once
    // this test has returned. The null in the middle stands for an empty slot.
    tsl::ScriptingApplication::shared().setElementList("plains", [&] {
        return std::vector<tsl::ScriptableObject*> {&first, nullptr, &second};
    });
    const ScriptReply reply = ScriptRequests::list(spec("application"), "plains");
    // Comes before the checks, since a failing ASSERT returns at once and would otherwise leave a
    // function with dangling references in the shared application.
    tsl::ScriptingApplication::shared().setElementList("plains", {});
    expectOk(reply);
    ASSERT_TRUE(reply.result.list());
    ASSERT_EQ(reply.result.list()->size(), 2u) << "an empty slot is left out";
    EXPECT_EQ(text(reply.result.list()->at(0)), "plains[1]");
    // The empty slot still uses up a position: the entries sit at positions 0, 1 and 2, so the
    // second object is number 3 in script text and not number 2.
    EXPECT_EQ(text(reply.result.list()->at(1)), "plains[3]");
}

TEST_F(ScriptRequestsTest, MakesAndDeletesElements)
{
    // Properties given to make go through the same conversion as in a set request, so the text 8
    // ends up as the integer 8.
    const ScriptReply made = ScriptRequests::make(spec("application"), "FFTAnalyzers",
                                                  {{"name", Value("Mine")}, {"numberOfAverages", Value("8")}});
    expectOk(made);
    // Stops the test on failure, because the third analyzer is read directly below.
    ASSERT_EQ(model.analyzers.size(), 3u);
    EXPECT_EQ(made.resultType, ScriptType::Object);
    ASSERT_NE(made.result.specifier(), nullptr);
    EXPECT_EQ(made.result.specifier()->resolve(), model.analyzers[2].get());
    EXPECT_EQ(analyzer(2).name, "Mine");
    EXPECT_EQ(analyzer(2).numberOfAverages, 8);

    // The element is created before its properties are set, so a refused property means the new
    // element has to be taken out again. The refusal keeps the setter's own error.
    expectError(ScriptRequests::make(spec("application"), "FFTAnalyzers", {{"numberOfAverages", Value(0)}}),
                tsl::kScriptErrorInvalidValue, "Invalid value for number of averages.", "property refused");
    expectError(ScriptRequests::make(spec("application"), "FFTAnalyzers", {{"colour", Value(1)}}),
                tsl::kScriptErrorNoSuchObject, "no such property", "unknown property");
    EXPECT_EQ(model.analyzers.size(), 3u) << "an element whose properties fail is deleted again";
    // Counts creations, not survivors. One successful and two failed requests make 3, while the
    // list holds the two starting analyzers plus the one that was kept, which is also 3.
    EXPECT_EQ(model.made, 3);
    expectError(ScriptRequests::make(spec("application"), "devices", {}), tsl::kScriptErrorNotUnderstood,
                "scripts can't make these elements", "not makeable");
    expectError(ScriptRequests::make(spec("application"), "oscilloscopes", {}), tsl::kScriptErrorNoSuchObject,
                "no such element list", "unknown list");

    // Taken before the removal, because the indexes shift afterwards and only the ID can show
    // which analyzer moved to the front.
    const std::string secondID = analyzer(1).scriptingUniqueID();
    expectOk(ScriptRequests::remove(spec("FFTAnalyzers[1]")));
    ASSERT_EQ(model.analyzers.size(), 2u);
    EXPECT_EQ(analyzer(0).scriptingUniqueID(), secondID);
    // Names the element made above, which by now has moved from index 2 to index 1. One analyzer
    // is left, so index 5 in the next request lies past the end.
    expectOk(ScriptRequests::remove(spec("FFTAnalyzers[\"Mine\"]")));
    ASSERT_EQ(model.analyzers.size(), 1u);
    expectError(ScriptRequests::remove(spec("FFTAnalyzers[5]")), tsl::kScriptErrorInvalidIndex, "invalid index",
                "past the end");
    // Resolving works here, as the device exists. The refusal comes from its list not supporting
    // deletion, so the number differs from that of a missing object.
    expectError(ScriptRequests::remove(spec("devices[1]")), tsl::kScriptErrorNotUnderstood,
                "scripts can't delete devices", "not deletable");
    expectError(ScriptRequests::remove(spec("application")), tsl::kScriptErrorNotUnderstood,
                "Can't delete the application.", "root");
    EXPECT_EQ(model.devices.size(), 2u);
}

TEST_F(ScriptRequestsTest, ApplicationCommandsGetConvertedCheckedArguments)
{
    // Both the direct parameter and FromChannel are given as text and must reach the handler as
    // objects, which the destination pointer below proves.
    const ScriptReply routed =
        command("route", Value("FFTAnalyzers[1]"), {{"FromChannel", Value("devices[1].inputChannels[2]")}});
    expectOk(routed);
    EXPECT_EQ(routed.result.value(), Value(true));
    EXPECT_EQ(routed.resultType, ScriptType::Boolean);
    ASSERT_EQ(model.devices[0]->channels[1]->destinations.size(), 1u);
    EXPECT_EQ(model.devices[0]->channels[1]->destinations[0], model.analyzers[0].get());

    // Mixes forms on purpose: a list of texts as the direct parameter and a ready specifier as the
    // argument. Both analyzers become destinations of channel 1, which a later check counts.
    expectOk(command("route", Value(Array {"FFTAnalyzers[1]", "FFTAnalyzers[2]"}),
                     {{"FromChannel", spec("devices[1].inputChannels[1]")}}));
    EXPECT_EQ(model.lastCommand, "route 2 from Input 1");
    EXPECT_EQ(command("route", spec("FFTAnalyzers[2]")).result.value(), Value(false)) << "no channel given";

    expectOk(
        command("export", spec("FFTAnalyzers[1]"), {{"ToDirectory", Value("/tmp/run")}, {"Format", Value("ATxF")}}));
    EXPECT_EQ(model.lastCommand, "export 1 to /tmp/run as ATxF");
    // The bytes 41, 54, 78 and 46 are the characters A, T, x and F, so this integer means the same
    // code as the text above. Without a direct parameter the handler runs with 0 objects instead
    // of being refused.
    expectOk(command("export", std::nullopt, {{"ToDirectory", Value("/tmp/all")}, {"Format", Value(0x41547846)}}));
    EXPECT_EQ(model.lastCommand, "export 0 to /tmp/all as ATxF");
    expectOk(command("newProject"));
    EXPECT_EQ(model.projectName, "untitled");
    // Must be cleared before the table is built, because the commands run during its
    // initialisation and the check after the loop expects the text to be still empty.
    model.lastCommand.clear();

    struct Case {
        const char* what;
        ScriptReply reply;
        int number;
        const char* part;
    };
    // Some rows fail before the handler, on a missing direct parameter, a failed conversion, an
    // unresolved object or an undeclared argument. Others carry an error that the handler itself
    // reports. An exception thrown by a handler must also come back as an error reply and not
    // leave the request.
    const Case cases[] = {
        {"required direct parameter",
         command("route", std::nullopt, {{"FromChannel", Value("devices[1].inputChannels[1]")}}),
         tsl::kScriptErrorMissingArgument, "The \"route\" command needs a direct parameter."},
        {"argument that names nothing",
         command("route", Value("FFTAnalyzers[1]"), {{"FromChannel", Value("devices[1].inputChannels[7]")}}),
         tsl::kScriptErrorInvalidIndex, "inputChannels[7]"},
        {"direct element that names nothing",
         command("route", Value(Array {"FFTAnalyzers[1]", "FFTAnalyzers[\"x\"]"}),
                 {{"FromChannel", Value("devices[1].inputChannels[1]")}}),
         tsl::kScriptErrorNoSuchObject, "FFTAnalyzers[\"x\"]"},
        {"argument of the wrong type", command("route", Value("FFTAnalyzers[1]"), {{"FromChannel", Value(12)}}),
         tsl::kScriptErrorCoercion, "Invalid FromChannel parameter of \"route\": can't make 12 into type object."},
        {"handler's missing argument", command("export", Value("FFTAnalyzers[1]")), tsl::kScriptErrorMissingArgument,
         "The 'to' parameter was invalid."},
        {"handler's invalid value", command("export", Value("FFTAnalyzers[1]"), {{"ToDirectory", Value("run")}}),
         tsl::kScriptErrorInvalidValue, "The 'to' parameter was not an absolute path."},
        {"handler's wrong kind", command("export", Value("devices[1]"), {{"ToDirectory", Value("/tmp/x")}}),
         tsl::kScriptErrorWrongKind, "An unknown object was passed in the direct parameter."},
        {"undeclared argument",
         command("export", Value("FFTAnalyzers[1]"), {{"ToDirectory", Value("/tmp/x")}, {"Formt", Value("ATxF")}}),
         tsl::kScriptErrorInvalidValue, "The \"export\" command has no Formt parameter."},
        {"code of the wrong length",
         command("export", Value("FFTAnalyzers[1]"), {{"ToDirectory", Value("/tmp/x")}, {"Format", Value("ATxFF")}}),
         tsl::kScriptErrorCoercion, "into type code"},
        {"direct parameter where none is taken", command("newProject", Value(1)), tsl::kScriptErrorInvalidValue,
         "takes no direct parameter"},
        {"unknown command", command("frobnicate"), tsl::kScriptErrorNotUnderstood,
         "doesn't understand the \"frobnicate\" message."},
        {"handler that throws", command("explode"), tsl::kScriptErrorFailed, "toy failure"},
    };
    for (const Case& c : cases)
        expectError(c.reply, c.number, c.part, c.what);
    EXPECT_EQ(model.lastCommand, "") << "no failed command reached its work";
    // The two destinations come from the earlier route of both analyzers. One failing row named a
    // valid analyzer next to an unknown one on this same channel, and that must not have added a
    // third.
    EXPECT_EQ(model.devices[0]->channels[0]->destinations.size(), 2u);
    // An ordinary request still works after all these failures, including the handler that threw.
    expectOk(get("FFTAnalyzers[1]", "name"));
}

TEST_F(ScriptRequestsTest, ReceiversHandleTheirOwnCommands)
{
    // Here the command is carried out by the object named as the direct parameter, so only the
    // second analyzer may start.
    expectOk(command("start", spec("FFTAnalyzers[2]")));
    EXPECT_FALSE(analyzer(0).running);
    EXPECT_TRUE(analyzer(1).running);
    EXPECT_EQ(command("capture", Value("FFTAnalyzers[2]")).result.value(), Value(1));

    // One receiver answers with a bare value, as above, while a list of receivers answers with a
    // list holding one result for each, in the order given.
    const ScriptReply both = command("capture", Value(Array {"FFTAnalyzers[1]", "FFTAnalyzers[2]"}));
    expectOk(both);
    ASSERT_TRUE(both.result.list());
    ASSERT_EQ(both.result.list()->size(), 2u);
    EXPECT_EQ(both.result.list()->at(0).value(), Value(1));
    EXPECT_EQ(both.result.list()->at(1).value(), Value(2));

    expectError(command("start", spec("devices[1]")), tsl::kScriptErrorNotUnderstood,
                "doesn't understand the \"start\" message", "device");
    // The first entry could carry out the command and the second cannot. Since the analyzer comes
    // first, running entries one at a time would already have started it before the device was
    // refused.
    expectError(command("start", Value(Array {"FFTAnalyzers[1]", "devices[1]"})), tsl::kScriptErrorNotUnderstood,
                "doesn't understand", "mixed list");
    expectError(command("start", spec("FFTAnalyzers[4]")), tsl::kScriptErrorInvalidIndex, "FFTAnalyzers[4]",
                "missing receiver");
    EXPECT_FALSE(analyzer(0).running) << "a list is checked whole before any of it runs";
}

TEST_F(ScriptRequestsTest, DescribesAnObject)
{
    analyzer(0).inputChannel = model.devices[0]->channels[0].get();
    const ScriptReply reply = ScriptRequests::describe(spec("FFTAnalyzers[1]"));
    expectOk(reply);
    const Dictionary& d = *reply.result.value().dictionary();
    EXPECT_EQ(d.at("class"), Value("FFT analyzer"));
    EXPECT_EQ(d.at("name"), Value("FFT Analyzer 1"));
    // Inside the description the specifier is plain text and not an object parameter, so it is
    // compared as a string.
    EXPECT_EQ(d.at("specifier"), Value("FFTAnalyzers{id=\"" + analyzer(0).scriptingUniqueID() + "\"}"));
    // Maps each property name to its type and whether it can be set. Should a name occur twice,
    // the later entry wins here.
    std::map<std::string, std::pair<std::string, bool>> properties;
    for (const Value& p : *d.at("properties").array())
        properties[p.dictionary()->at("name").toString()] = {p.dictionary()->at("type").toString(),
                                                             p.dictionary()->at("writable").toBool()};
    EXPECT_EQ(properties.at("averagingType"), std::make_pair(std::string("code"), true));
    EXPECT_EQ(properties.at("inputChannel"), std::make_pair(std::string("object"), true));
    EXPECT_EQ(properties.at("fftLength"), std::make_pair(std::string("integer"), false));
    EXPECT_EQ(properties.at("name"), std::make_pair(std::string("text"), true))
        << "declared name replaces the built-in";
    EXPECT_EQ(properties.at("id"), std::make_pair(std::string("text"), false));
    // Arrays compare in order, so the commands must also come in this sequence.
    EXPECT_EQ(d.at("commands"), Value(Array {"capture", "start", "stop"}));

    const ScriptReply root = ScriptRequests::describe(spec("application"));
    expectOk(root);
    std::map<std::string, long long> counts;
    for (const Value& e : *root.result.value().dictionary()->at("elements").array())
        counts[e.dictionary()->at("key").toString()] = e.dictionary()->at("count").toInt();
    // Compares the whole map, so an unexpected extra element list fails the test just as a missing
    // one does. Empty lists are described too, with a count of 0.
    EXPECT_EQ(counts, (std::map<std::string, long long> {{"FFTAnalyzers", 2}, {"devices", 2}, {"meterBridges", 0}}));
}
