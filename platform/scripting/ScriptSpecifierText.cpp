/*
 * Converts object specifiers to text and back, as in application.rows[2].cells["Total"]. Parsing
 * goes left to right, and each step takes the specifier built so far as its container; formatting
 * follows the containers from the innermost outwards and writes them in reverse. Text counts
 * indexes from 1 and specifiers from 0, while negative indexes, which count from the end, are the
 * same in both. The string escapes written by quoted are those the parser accepts.
 */
#include "ScriptSpecifierText.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tsl {

namespace {

// Plain ASCII ranges, so the locale has no influence. A digit may follow but not start a key.
bool keyStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool keyChar(char c) { return keyStart(c) || (c >= '0' && c <= '9'); }

// Reads the text in one pass, with pos_ at the next unread character. A method that fails returns
// false after fail or step has set the error. Since pos_ is not rewound, each object serves one
// call of run or literal; the text is only viewed and must outlive it.
class Parser {
public:
    Parser(std::string_view text, ScriptError& error) : text_(text), error_(error) {}

    std::optional<ObjectSpecifier> run()
    {
        if (text_ == "application")
            return ObjectSpecifier::application();
        // The prefix is optional: "rows[1]" and "application.rows[1]" give the same result.
        constexpr std::string_view prefix = "application.";
        if (text_.substr(0, prefix.size()) == prefix)
            pos_ = prefix.size();
        ObjectSpecifier current;
        std::size_t steps = 0;
        for (;;) {
            // Counted before the step is read, so exactly kMaxSteps steps pass and one more fails.
            if (++steps > ScriptSpecifierText::kMaxSteps) {
                fail("more than " + std::to_string(ScriptSpecifierText::kMaxSteps) + " steps");
                return std::nullopt;
            }
            if (!step(current))
                return std::nullopt;
            if (pos_ == text_.size())
                return current;
            if (text_[pos_] != '.') {
                fail("expected \".\" or the end");
                return std::nullopt;
            }
            // A further step must follow the dot, so "rows[1]." fails with "expected an element
            // key".
            ++pos_;
        }
    }

    // A whole quoted literal.
    std::optional<std::string> literal()
    {
        std::string out;
        // Anything after the closing quote makes the literal invalid.
        if (!string(out) || pos_ != text_.size())
            return std::nullopt;
        return out;
    }

private:
    bool step(ObjectSpecifier& current)
    {
        const std::size_t start = pos_;
        if (pos_ >= text_.size() || !keyStart(text_[pos_]))
            return fail("expected an element key");
        while (pos_ < text_.size() && keyChar(text_[pos_]))
            ++pos_;
        const std::string key(text_.substr(start, pos_ - start));
        if (pos_ >= text_.size())
            return fail("expected \"[\" or \"{\" after " + key);
        if (text_[pos_] == '[') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                std::string name;
                if (!string(name) || !expect(']'))
                    return false;
                // The specifier so far becomes the container of the new one, which then takes its
                // place.
                current = ObjectSpecifier::byName({}, current, key, name);
                return true;
            }
            std::int64_t index = 0;
            if (!integer(index) || !expect(']'))
                return false;
            if (index == 0) {
                error_ = {kScriptErrorInvalidIndex,
                          "Invalid index 0 in \"" + key + "[0]\": indexes count from 1, and -1 is the last."};
                return false;
            }
            // Text 1 becomes 0 and 3 becomes 2, while -1 stays -1. Zero was refused above, as it
            // would fit neither direction.
            current = ObjectSpecifier::byIndex({}, current, key, index > 0 ? index - 1 : index);
            return true;
        }
        if (text_[pos_] == '{') {
            ++pos_;
            std::string id;
            if (text_.substr(pos_, 3) != "id=")
                return fail("expected id=\"...\"");
            pos_ += 3;
            if (!string(id) || !expect('}'))
                return false;
            current = ObjectSpecifier::byUniqueID({}, current, key, id);
            return true;
        }
        return fail("expected \"[\" or \"{\" after " + key);
    }

    bool integer(std::int64_t& value)
    {
        const char* first = text_.data() + pos_;
        const char* last = text_.data() + text_.size();
        // Accepts a leading minus but no plus sign or space, and stops at the first other
        // character, which the caller then expects to be "]".
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range)
            return fail("index out of range");
        if (ec != std::errc() || end == first)
            return fail("expected an index or a quoted name");
        pos_ += static_cast<std::size_t>(end - first);
        return true;
    }

    bool string(std::string& out)
    {
        if (!expect('"'))
            return false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            // Control characters must be written as escapes. The cast keeps bytes from 0x80 up
            // from counting as negative where char is signed.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character ends up as an unterminated string.
            if (pos_ >= text_.size())
                break;
            switch (text_[pos_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                unsigned value = 0;
                const char* first = text_.data() + pos_;
                const char* last = first + std::min<std::size_t>(2, text_.size() - pos_);
                const auto [end, ec] = std::from_chars(first, last, value, 16);
                // Needs exactly two digits and a control character: \x1b and \x7f pass, while \x1
                // and \x41 fail, the latter because "A" is written as itself.
                if (ec != std::errc() || end != first + 2 || (value >= 0x20 && value != 0x7f))
                    return fail("\\x takes two hex digits of a control character");
                pos_ += 2;
                out += static_cast<char>(value);
                break;
            }
            default: return fail("unknown escape in a string");
            }
        }
        return fail("unterminated string");
    }

    bool expect(char c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return fail(std::string("expected \"") + c + "\"");
    }

    // Always returns false, so callers can fail in one statement. The position is counted from 1,
    // and long text is cut to keep the message short.
    bool fail(const std::string& what)
    {
        constexpr std::size_t shown = 200;
        const std::string text =
            text_.size() > shown ? std::string(text_.substr(0, shown)) + "..." : std::string(text_);
        error_ = {kScriptErrorInvalidValue,
                  "Invalid value for object specifier \"" + text + "\": " + what + " at character "
                      + std::to_string(pos_ + 1) + "."};
        return false;
    }

    std::string_view text_;
    ScriptError& error_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<ObjectSpecifier> ScriptSpecifierText::parse(std::string_view text, ScriptError& error)
{
    // Clears what an earlier call may have left, so after success the error is empty.
    error = {};
    if (text.size() > kMaxLength) {
        error = {kScriptErrorInvalidValue,
                 "Invalid value for object specifier: longer than " + std::to_string(kMaxLength) + " characters."};
        return std::nullopt;
    }
    return Parser(text, error).run();
}

std::optional<std::string> ScriptSpecifierText::unquoted(std::string_view text)
{
    // Only success or failure matters here; the reason is dropped.
    ScriptError ignored;
    return Parser(text, ignored).literal();
}

std::string ScriptSpecifierText::format(const ObjectSpecifier& specifier)
{
    std::vector<const ObjectSpecifier*> steps;
    // Collects from the innermost specifier outwards and stops at the application, which is why
    // the text has no "application." prefix.
    for (const ObjectSpecifier* s = &specifier; s && !s->isApplication(); s = s->container())
        steps.push_back(s);
    if (steps.empty())
        return "application";
    std::string text;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const ObjectSpecifier& s = **it;
        if (!text.empty())
            text += '.';
        text += s.key();
        switch (s.form()) {
        case ObjectSpecifier::Form::Index:
            // The reverse of the parser's shift: 0 is written as [1], 2 as [3] and -1 as [-1].
            text += '[' + std::to_string(s.index() >= 0 ? s.index() + 1 : s.index()) + ']';
            break;
        case ObjectSpecifier::Form::Name: text += '[' + quoted(s.name()) + ']'; break;
        case ObjectSpecifier::Form::UniqueID: text += "{id=" + quoted(s.uniqueID()) + '}'; break;
        case ObjectSpecifier::Form::Application: break;
        }
    }
    return text;
}

std::string ScriptSpecifierText::quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Other control characters become two hex digits, so 0x1b is written as \x1b. Bytes
            // from 0x80 up are copied unchanged, which keeps UTF-8 text intact.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                static const char digits[] = "0123456789abcdef";
                out += "\\x";
                out += digits[(c >> 4) & 0xf];
                out += digits[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

// Applies the same character rules as the parser's step, so a key accepted here can be read back
// from text.
bool ScriptSpecifierText::isKey(std::string_view text)
{
    if (text.empty() || !keyStart(text.front()))
        return false;
    for (char c : text)
        if (!keyChar(c))
            return false;
    return true;
}

} // namespace tsl
