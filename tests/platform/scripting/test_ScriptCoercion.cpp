/*
 * Runs two tables of inputs through ScriptCoercion::coerce, one that must succeed and one that
 * must be refused, then checks objects, object lists and the readable text from describe. A call
 * takes a parameter, a declared type and a ScriptError; its result tests false on refusal, and the
 * reason is then in the error. Accepted results are read as a plain value, a specifier or a list,
 * depending on the type asked for. Failure messages of the tests use describe too, so the same
 * text names the input in errors and in test output.
 */
#include "ScriptCoercion.h"
#include "ScriptSpecifierText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tsl::Array;
using tsl::ObjectSpecifier;
using tsl::ScriptCoercion;
using tsl::ScriptError;
using tsl::ScriptParameter;
using tsl::ScriptType;
using tsl::Value;

namespace {

// The text must be a well-formed specifier, because the parse result is dereferenced without a
// check and the error is dropped. Malformed text belongs in a table as a plain Value instead, as
// "devices[" is below.
ObjectSpecifier spec(const char* text)
{
    ScriptError error;
    return *tsl::ScriptSpecifierText::parse(text, error);
}

} // namespace

TEST(ScriptCoercion, MakesWhatScriptsSendIntoTheDeclaredType)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Several rows sit on a limit whose other side is in the refusal table. 9223372036854775807 is
    // the largest 64-bit integer and passes, while one more is refused. 0xffffffff fills the 32
    // bits of a code, while 0x100000000 needs a 33rd. "ATxF" packs its first letter into the
    // highest byte: 0x41, 0x54, 0x78, 0x46 give 0x41547846.
    const struct {
        ScriptParameter in;
        ScriptType type;
        Value expected;
    } cases[] = {
        {Value(12), ScriptType::Integer, Value(12)},
        {Value(12.0), ScriptType::Integer, Value(12)},
        {Value("-3"), ScriptType::Integer, Value(-3)},
        {Value("12.0"), ScriptType::Integer, Value(12)},
        {Value("9223372036854775807"), ScriptType::Integer, Value(9223372036854775807LL)},
        {Value(1), ScriptType::Real, Value(1.0)},
        {Value("1.5"), ScriptType::Real, Value(1.5)},
        {Value("-2e3"), ScriptType::Real, Value(-2000.0)},
        {Value(true), ScriptType::Boolean, Value(true)},
        {Value(0), ScriptType::Boolean, Value(false)},
        {Value("yes"), ScriptType::Boolean, Value(true)},
        {Value("false"), ScriptType::Boolean, Value(false)},
        {Value("x"), ScriptType::Text, Value("x")},
        {Value(12), ScriptType::Text, Value("12")},
        {Value(0.1), ScriptType::Text, Value("0.1")},
        {Value(false), ScriptType::Text, Value("false")},
        {spec("devices[1].inputChannels[2]"), ScriptType::Text, Value("devices[1].inputChannels[2]")},
        {Value("ATxF"), ScriptType::Code, Value(0x41547846)},
        {Value(0x41547846), ScriptType::Code, Value(0x41547846)},
        {Value(0xffffffffLL), ScriptType::Code, Value(0xffffffffLL)},
        {Value(3), ScriptType::List, Value(Array {3})},
        {Value(Array {1, "a"}), ScriptType::List, Value(Array {1, "a"})},
        {Value(nan), ScriptType::Any, Value(nan)},
        // A code as a script sends it stays a code, and is text only as its letters.
        {ScriptParameter::code(0x41424344), ScriptType::Code, Value(0x41424344)},
        {ScriptParameter::code(0x41424344), ScriptType::Text, Value("ABCD")},
    };
    for (const auto& c : cases) {
        ScriptError error;
        const auto out = ScriptCoercion::coerce(c.in, c.type, error);
        // An assertion rather than an expectation, since the lines below dereference the result
        // and must not run when there is none.
        ASSERT_TRUE(out) << ScriptCoercion::describe(c.in) << " as " << tsl::scriptTypeName(c.type) << ": "
                         << error.text;
        EXPECT_FALSE(out->isObject());
        if (c.expected.type() == Value::Type::Real && std::isnan(c.expected.toDouble()))
            EXPECT_TRUE(std::isnan(out->value().toDouble()));
        else
            EXPECT_EQ(out->value(), c.expected)
                << ScriptCoercion::describe(c.in) << " as " << tsl::scriptTypeName(c.type);
    }
}

TEST(ScriptCoercion, RefusesWhatDoesNotFitWithTheCoercionError)
{
    const double inf = std::numeric_limits<double>::infinity();
    // No expected value is needed here, as each row must give no result. Near misses show how
    // strict the parsing is: 12.5 has a fraction, " 12" a leading space, "1,5" a comma, "TRUE" the
    // wrong case. "ATx" and "ATxFF" are one letter short of and one beyond a code, and "AT\x01x"
    // has the right length but contains a control character.
    const struct {
        ScriptParameter in;
        ScriptType type;
    } cases[] = {
        {Value("abc"), ScriptType::Integer},
        {Value(12.5), ScriptType::Integer},
        {Value("12.5"), ScriptType::Integer},
        {Value(true), ScriptType::Integer},
        {Value("9223372036854775808"), ScriptType::Integer},
        {Value(1e300), ScriptType::Integer},
        {Value(""), ScriptType::Integer},
        {Value(" 12"), ScriptType::Integer},
        {Value("nan"), ScriptType::Real},
        {Value("inf"), ScriptType::Real},
        {Value(inf), ScriptType::Real},
        {Value(std::nan("")), ScriptType::Real},
        {Value("1,5"), ScriptType::Real},
        {Value(2), ScriptType::Boolean},
        {Value("TRUE"), ScriptType::Boolean},
        {Value(Array {1}), ScriptType::Text},
        {Value(inf), ScriptType::Text},
        {Value("ATx"), ScriptType::Code},
        {Value("ATxFF"), ScriptType::Code},
        {Value("AT\x01x"), ScriptType::Code},
        {Value(-1), ScriptType::Code},
        {Value(0x100000000LL), ScriptType::Code},
        {Value(12), ScriptType::Object},
        {Value("devices["), ScriptType::Object},
        {Value(Array {"devices[1]", 3}), ScriptType::ObjectList},
        {Value(3), ScriptType::Record},
        {Value("x"), ScriptType::Data},
        {spec("devices[1]"), ScriptType::Integer},
        {ScriptParameter(), ScriptType::List},
        // A code is no number: 'ABCD' is not 1094861636 samples.
        {ScriptParameter::code(0x41424344), ScriptType::Real},
        {ScriptParameter::code(0x41424344), ScriptType::Integer},
        {ScriptParameter::code(0x41424344), ScriptType::Boolean},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so a number left by an earlier refusal cannot satisfy the check
        // below.
        ScriptError error;
        EXPECT_FALSE(ScriptCoercion::coerce(c.in, c.type, error))
            << ScriptCoercion::describe(c.in) << " as " << tsl::scriptTypeName(c.type);
        EXPECT_EQ(error.number, tsl::kScriptErrorCoercion) << ScriptCoercion::describe(c.in);
    }
    // One error serves the three calls below. The exact comparisons hold because a later refusal
    // replaces the earlier text rather than adding to it.
    ScriptError error;
    ScriptCoercion::coerce(Value("abc"), ScriptType::Integer, error);
    EXPECT_EQ(error.text, "Can't make \"abc\" into type integer.");
    ScriptCoercion::coerce(ScriptParameter::code(0x41424344), ScriptType::Real, error);
    EXPECT_EQ(error.text, "Can't make 'ABCD' into type real.");
    // The closing bracket is absent, and the message must carry the parser's own complaint. A
    // search for that part leaves the rest of the wording free.
    ScriptCoercion::coerce(Value("devices[1"), ScriptType::Object, error);
    EXPECT_NE(error.text.find("expected \"]\""), std::string::npos)
        << "says what is wrong with the specifier: " << error.text;
}

TEST(ScriptCoercion, ObjectsComeFromSpecifiersOrTheirText)
{
    ScriptError error;
    const auto one = ScriptCoercion::coerce(Value("devices[2]"), ScriptType::Object, error);
    ASSERT_TRUE(one && one->specifier());
    EXPECT_EQ(*one->specifier(), spec("devices[2]"));

    // A lone specifier given where a list is wanted becomes a list of one, so callers of
    // ObjectList can loop without a special case.
    const auto single = ScriptCoercion::coerce(spec("FFTAnalyzers[1]"), ScriptType::ObjectList, error);
    ASSERT_TRUE(single && single->list());
    ASSERT_EQ(single->list()->size(), 1u);
    EXPECT_EQ(*single->list()->front().specifier(), spec("FFTAnalyzers[1]"));

    // Texts inside an array are parsed one by one, and the second has a quoted name instead of an
    // index. Compare Array {"devices[1]", 3} above, where a single item that is no specifier
    // refuses the whole list.
    const auto texts =
        ScriptCoercion::coerce(Value(Array {"FFTAnalyzers[1]", "FFTAnalyzers[\"b\"]"}), ScriptType::ObjectList, error);
    ASSERT_TRUE(texts && texts->list());
    ASSERT_EQ(texts->list()->size(), 2u);
    EXPECT_EQ(*texts->list()->at(1).specifier(), spec("FFTAnalyzers[\"b\"]"));
}

TEST(ScriptCoercion, DescriptionsAreReadableAndBounded)
{
    EXPECT_EQ(ScriptCoercion::describe(Value(Array {1, 2.5, "x", true})), "{1, 2.5, \"x\", true}");
    EXPECT_EQ(ScriptCoercion::describe(ScriptParameter()), "missing value");
    EXPECT_EQ(ScriptCoercion::describe(ScriptParameter(std::vector<ScriptParameter> {spec("devices[1]"), Value(2)})),
              "{devices[1], 2}");
    const std::string huge = ScriptCoercion::describe(Value(std::string(100000, 'x')));
    EXPECT_LT(huge.size(), 300u);
    // 0xC3 opens a two-byte UTF-8 character, but here no continuation byte follows, so the second
    // half is not valid UTF-8. Shortening must keep to the limit on such bytes too; size() counts
    // bytes, not characters.
    const std::string accents = ScriptCoercion::describe(Value(std::string(300, 'x') + std::string(300, '\xc3')));
    EXPECT_LT(accents.size(), 300u);
}
