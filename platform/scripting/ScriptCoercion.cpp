/*
 * Turns a script parameter into a declared type in two layers: coerce deals with codes, object
 * references and parameter lists, and hands plain values to coerceValue. The helpers report
 * failure with an empty result, and coerce then writes a general message unless toObject has
 * already set a more exact one. The describing functions build the text for those messages by
 * appending to one string, recursing into nested items and adding no more once it is long enough.
 */
#include "ScriptCoercion.h"

#include "FourCharCode.h"
#include "ScriptSpecifierText.h"
#include "ScriptableObject.h"

#include <charconv>
#include <cmath>

namespace tsl {

namespace {

// Counted in bytes. The loops test it before each item, so the text may run past it until describe
// cuts it.
constexpr std::size_t kDescriptionLength = 200;

// The whole text must be the number: "12 ", " 12" and "+12" fail, and so does a value too large
// for 64 bits. Use out only when the result is true, since "12.5" stores 12 before failing.
bool parseInteger(const std::string& text, std::int64_t& out)
{
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, out);
    return ec == std::errc() && end == last && !text.empty();
}

bool parseReal(const std::string& text, double& out)
{
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, out);
    // from_chars also reads "inf" and "nan", so finiteness needs its own test.
    return ec == std::errc() && end == last && !text.empty() && std::isfinite(out);
}

// The upper bound is excluded because 2^63 is one more than the largest 64-bit integer, and
// casting a double out of range is undefined. 12.0 gives 12; 12.5 is refused.
bool integralReal(double d, std::int64_t& out)
{
    // Both bounds are exact doubles: -2^63 and 2^63.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    out = static_cast<std::int64_t>(d);
    return true;
}

void describeInto(const ScriptParameter& p, std::string& out);

void describeValue(const Value& v, std::string& out)
{
    switch (v.type()) {
    case Value::Type::None: out += "missing value"; break;
    case Value::Type::Bool: out += v.toBool() ? "true" : "false"; break;
    case Value::Type::Integer: out += std::to_string(v.toInt()); break;
    case Value::Type::Real: out += ScriptCoercion::realText(v.toDouble()); break;
    case Value::Type::String: out += ScriptSpecifierText::quoted(*v.string()); break;
    case Value::Type::Data: out += "data of " + std::to_string(v.data()->size()) + " bytes"; break;
    case Value::Type::Array: {
        out += '{';
        bool first = true;
        for (const Value& e : *v.array()) {
            // The test covers the whole text so far, so nested values share one budget. The brace
            // added after an early stop lies past the limit and goes when describe cuts the text.
            if (out.size() > kDescriptionLength)
                break;
            out += first ? "" : ", ";
            first = false;
            describeValue(e, out);
        }
        out += '}';
        break;
    }
    case Value::Type::Dictionary: {
        out += '{';
        bool first = true;
        for (const auto& [key, e] : *v.dictionary()) {
            if (out.size() > kDescriptionLength)
                break;
            out += first ? "" : ", ";
            first = false;
            out += key + ": ";
            describeValue(e, out);
        }
        out += '}';
        break;
    }
    }
}

void describeInto(const ScriptParameter& p, std::string& out)
{
    // A code with an unprintable byte has no text form, so it falls through to the last branch and
    // is shown as a number.
    const auto code = p.isCode() ? fourCharCodeText(static_cast<std::uint32_t>(p.value().toInt())) : std::nullopt;
    if (code) {
        out += "'" + *code + "'";
    } else if (const ObjectSpecifier* s = p.specifier()) {
        out += ScriptSpecifierText::format(*s);
    } else if (ScriptableObject* o = p.object()) {
        out += ScriptSpecifierText::format(o->objectSpecifier());
    } else if (const auto* list = p.list()) {
        out += '{';
        bool first = true;
        for (const ScriptParameter& e : *list) {
            if (out.size() > kDescriptionLength)
                break;
            out += first ? "" : ", ";
            first = false;
            describeInto(e, out);
        }
        out += '}';
    } else {
        describeValue(p.value(), out);
    }
}

// Whatever already counts as an object passes unchanged, and text is parsed as a specifier, with
// the parser's reason put in the error. Other kinds return none and leave the error alone, so that
// coerce writes the general message.
std::optional<ScriptParameter> toObject(const ScriptParameter& p, ScriptError& error)
{
    if (p.isObject())
        return p;
    if (const std::string* text = p.value().string()) {
        ScriptError parseError;
        if (auto specifier = ScriptSpecifierText::parse(*text, parseError))
            return ScriptParameter(std::move(*specifier));
        error = {kScriptErrorCoercion,
                 "Can't make " + ScriptCoercion::describe(p) + " into type object: " + parseError.text};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ScriptParameter> coerceValue(const Value& v, ScriptType type)
{
    switch (type) {
    case ScriptType::Boolean:
        if (v.type() == Value::Type::Bool)
            return ScriptParameter(v);
        // Only 0 and 1 stand for truth values; 2 is refused, and so is the real 1.0.
        if (v.type() == Value::Type::Integer && (v.toInt() == 0 || v.toInt() == 1))
            return ScriptParameter(Value(v.toInt() == 1));
        if (const std::string* s = v.string()) {
            // The match is exact, so "True" is refused.
            if (*s == "true" || *s == "yes")
                return ScriptParameter(Value(true));
            if (*s == "false" || *s == "no")
                return ScriptParameter(Value(false));
        }
        return std::nullopt;
    case ScriptType::Integer: {
        std::int64_t i = 0;
        double d = 0;
        if (v.type() == Value::Type::Integer)
            return ScriptParameter(v);
        if (v.type() == Value::Type::Real && integralReal(v.toDouble(), i))
            return ScriptParameter(Value(static_cast<long long>(i)));
        if (const std::string* s = v.string()) {
            // The integer parse comes first to keep every digit: 9007199254740993 would become
            // 9007199254740992 as a double. "12.0" and "1e3" fail it and get through as reals,
            // giving 12 and 1000.
            if (parseInteger(*s, i) || (parseReal(*s, d) && integralReal(d, i)))
                return ScriptParameter(Value(static_cast<long long>(i)));
        }
        return std::nullopt;
    }
    case ScriptType::Real: {
        double d = 0;
        if (v.type() == Value::Type::Real && std::isfinite(v.toDouble()))
            return ScriptParameter(v);
        // Integers beyond 2^53 may be rounded here.
        if (v.type() == Value::Type::Integer)
            return ScriptParameter(Value(static_cast<double>(v.toInt())));
        if (const std::string* s = v.string(); s && parseReal(*s, d))
            return ScriptParameter(Value(d));
        return std::nullopt;
    }
    case ScriptType::Text:
        switch (v.type()) {
        case Value::Type::String: return ScriptParameter(v);
        case Value::Type::Bool: return ScriptParameter(Value(v.toBool() ? "true" : "false"));
        case Value::Type::Integer: return ScriptParameter(Value(std::to_string(v.toInt())));
        case Value::Type::Real:
            if (std::isfinite(v.toDouble()))
                return ScriptParameter(Value(ScriptCoercion::realText(v.toDouble())));
            return std::nullopt;
        default: return std::nullopt;
        }
    case ScriptType::Code:
        // The range is what 32 bits can hold, so a negative or larger integer is refused instead
        // of being cut down. The text "abcd" gives 1633837924, which is 0x61626364.
        if (v.type() == Value::Type::Integer && v.toInt() >= 0 && v.toInt() <= 0xffffffffLL)
            return ScriptParameter(v);
        if (const std::string* s = v.string()) {
            if (auto code = fourCharCodeFromText(*s))
                return ScriptParameter(Value(static_cast<long long>(*code)));
        }
        return std::nullopt;
    case ScriptType::Data: return v.type() == Value::Type::Data ? std::optional<ScriptParameter>(v) : std::nullopt;
    case ScriptType::Record:
        return v.type() == Value::Type::Dictionary ? std::optional<ScriptParameter>(v) : std::nullopt;
    case ScriptType::List:
        if (v.type() == Value::Type::Array)
            return ScriptParameter(v);
        // A missing value is refused, not wrapped, while 5 becomes {5}.
        if (v.isNone())
            return std::nullopt;
        return ScriptParameter(Value(Array {v}));
    // coerce settles these types itself and does not pass them here.
    case ScriptType::Any:
    case ScriptType::Object:
    case ScriptType::ObjectList: break;
    }
    return std::nullopt;
}

} // namespace

std::optional<ScriptParameter> ScriptCoercion::coerce(const ScriptParameter& p, ScriptType type, ScriptError& error)
{
    // Clears what an earlier call left, since the test before the final message must see only
    // errors set during this call.
    error = {};
    std::optional<ScriptParameter> result;
    // A code is no number, no truth value and no text but its own.
    if (p.isCode() && type != ScriptType::Code && type != ScriptType::Any && type != ScriptType::List) {
        // The code 'abcd' becomes the text "abcd". A code with an unprintable byte has no text and
        // is refused like the other types.
        const auto text = fourCharCodeText(static_cast<std::uint32_t>(p.value().toInt()));
        if (type == ScriptType::Text && text)
            return ScriptParameter(Value(*text));
        error = {kScriptErrorCoercion, "Can't make " + describe(p) + " into type " + scriptTypeName(type) + "."};
        return std::nullopt;
    }
    switch (type) {
    case ScriptType::Any: return p;
    case ScriptType::Object: result = toObject(p, error); break;
    case ScriptType::ObjectList: {
        std::vector<ScriptParameter> objects;
        if (const auto* list = p.list()) {
            // The first item that fails ends the loop and leaves objects shorter than the list, so
            // the size test below keeps result empty. An empty list passes and gives an empty
            // object list.
            for (const ScriptParameter& e : *list) {
                auto object = toObject(e, error);
                if (!object)
                    break;
                objects.push_back(std::move(*object));
            }
            if (objects.size() == list->size())
                result = ScriptParameter(std::move(objects));
        } else if (const Array* array = p.value().array()) {
            for (const Value& e : *array) {
                auto object = toObject(ScriptParameter(e), error);
                if (!object)
                    break;
                objects.push_back(std::move(*object));
            }
            if (objects.size() == array->size())
                result = ScriptParameter(std::move(objects));
        } else if (auto object = toObject(p, error)) {
            objects.push_back(std::move(*object));
            result = ScriptParameter(std::move(objects));
        }
        break;
    }
    case ScriptType::List:
        if (p.isList())
            return p;
        // The object is wrapped as a parameter, because value() is none for it and coerceValue
        // would refuse that.
        if (p.isObject())
            return ScriptParameter(std::vector<ScriptParameter> {p});
        result = coerceValue(p.value(), type);
        break;
    case ScriptType::Text:
        // A specifier has a text form, but a live object or a parameter list is refused as text.
        if (const ObjectSpecifier* s = p.specifier())
            return ScriptParameter(Value(ScriptSpecifierText::format(*s)));
        result = p.isObject() || p.isList() ? std::nullopt : coerceValue(p.value(), type);
        break;
    default: result = p.isObject() || p.isList() ? std::nullopt : coerceValue(p.value(), type); break;
    }
    if (!result && !error)
        error = {kScriptErrorCoercion, "Can't make " + describe(p) + " into type " + scriptTypeName(type) + "."};
    return result;
}

std::string ScriptCoercion::describe(const ScriptParameter& parameter)
{
    std::string out;
    describeInto(parameter, out);
    if (out.size() > kDescriptionLength) {
        std::size_t cut = kDescriptionLength;
        // UTF-8 continuation bytes start with the bits 10, so stepping back over them avoids
        // splitting a character. If a two-byte character sits at bytes 199 and 200, the cut moves
        // to 199 and drops it whole.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80)
            --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

std::string ScriptCoercion::realText(double value)
{
    // The shortest form of a double needs at most 24 characters, so the buffer has room to spare.
    // 12.0 is written as "12".
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

} // namespace tsl
