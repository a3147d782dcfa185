/*
 * Turns protocol messages into bytes and back, and reads numbers from their text. On the way out,
 * ZVOMessageWriter appends NUL-terminated fields until the capacity is reached. On the way in,
 * ZVOParseMessage picks a path by the type byte, and fieldAt does the reading of fields, handing
 * each caller the position where the next one starts. Such a position may lie past the end of the
 * read; fieldAt then answers an absent field, so callers can chain reads without checking first.
 * Nothing here keeps state between messages.
 */
#include "ZVORemoteFraming.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>

namespace {

// These tables decide how a tool response is laid out: a code listed here is followed by a count
// and elements, any other code but "tprp" by a single value. The two tables must stay disjoint, as
// the number table is asked first and would win.
constexpr std::array<std::string_view, 4> kNumberListCodes {"OcLv", "PVls", "aOVs", "aPVs"};
constexpr std::array<std::string_view, 2> kStringListCodes {"FrBd", "RmPs"};

// Decodes each sequence and checks its code point, not just its byte pattern. For E2 82 AC the
// lead byte leaves 2, the next makes 0x82 and the last 0x20AC, which is above the three-byte
// minimum of 0x800 and accepted.
bool validUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t extra = 0;
        std::uint32_t lowest = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            lowest = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            lowest = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            lowest = 0x10000;
        } else {
            return false;
        }
        // A sequence needs extra + 1 bytes; one cut off by the end of the text is refused here,
        // before the loop below could read past it.
        if (n - i <= extra)
            return false;
        // The shift fits the mask to the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        std::uint32_t point = c & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms, points above the Unicode range and surrogates. E0 80 80, for
        // example, decodes to 0, below 0x800.
        if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// One field of a read: the text from `at` to its NUL, or to the end of the
// read when the NUL is missing.
struct Field {
    std::optional<std::string> text; // absent when not valid UTF-8 or not in the read
    std::size_t next = 0; // where the field after it starts
};

Field fieldAt(const char* bytes, std::size_t length, std::size_t at)
{
    if (at >= length)
        return {std::nullopt, at + 1};
    const char* begin = bytes + at;
    const char* end = std::find(begin, bytes + length, '\0');
    const std::string_view text(begin, static_cast<std::size_t>(end - begin));
    Field field;
    // Counts the NUL even when it is missing, so an unterminated last field gives length + 1 and
    // the read after it is absent. It also moves on past invalid text, which keeps the following
    // fields aligned.
    field.next = at + text.size() + 1;
    if (validUtf8(text))
        field.text = std::string(text);
    return field;
}

// A list's count field at `at` and the elements behind it. Answers false
// when there is no count; `next` moves behind what was read.
bool readList(const char* bytes, std::size_t length, std::size_t at, bool numbers, ZVOReceivedMessage& out,
              std::size_t& next)
{
    const Field count = fieldAt(bytes, length, at);
    next = count.next;
    if (at >= length || !count.text)
        return false;
    // A count that is not a number reads as 0 and delivers an empty list; only a missing or
    // invalid count field makes the list fail.
    long long k = ZVOLeadingInteger64(*count.text);
    // Every element takes at least its NUL: more than the bytes left cannot be there.
    const long long left = next < length ? static_cast<long long>(length - next) : 0;
    // Negative counts become 0. A count of 1000 with 12 bytes left becomes 12, and the loop still
    // stops earlier if the elements use up the bytes.
    k = std::clamp(k, 0LL, left);
    for (long long i = 0; i < k && next < length; ++i) {
        const Field element = fieldAt(bytes, length, next);
        next = element.next;
        // An invalid element is left out but still uses up one of the k turns, so the list can be
        // shorter than its count.
        if (!element.text)
            continue;
        if (numbers)
            out.numbers.push_back(ZVOLeadingDouble(*element.text));
        else
            out.strings.push_back(*element.text);
    }
    return true;
}

ZVOReceivedMessage make(ZVOReceivedMessage::Kind kind, std::string tool, std::string code,
                        std::optional<std::string> value)
{
    ZVOReceivedMessage m;
    m.kind = kind;
    m.tool = std::move(tool);
    m.code = std::move(code);
    m.value = std::move(value);
    return m;
}

// The pairs of "aprp" from `at` on.
void parseApplicationPairs(const char* bytes, std::size_t length, std::size_t at, std::vector<ZVOReceivedMessage>& out)
{
    std::size_t p = at;
    // Needs five bytes, a four-letter code and its NUL, so shorter remains are ignored. In
    // "raprp", "name", "Foo", each with its NUL, the length is 15: p starts at 6, the key ends at
    // 11, the value at 15, and the loop stops.
    while (p + 4 < length) {
        const Field key = fieldAt(bytes, length, p);
        const Field value = fieldAt(bytes, length, key.next);
        p = key.next < length ? value.next : key.next;
        // A pair with an invalid key is dropped whole, since p has already passed its value. A
        // valid key without a value is still delivered, with the value absent.
        if (key.text)
            out.push_back(make(ZVOReceivedMessage::Kind::Response, {}, *key.text, value.text));
    }
}

// The parameters of "tprp" from `at` on; a list takes the place of a pair.
void parseToolPairs(const char* bytes, std::size_t length, const std::string& tool, std::size_t at,
                    std::vector<ZVOReceivedMessage>& out)
{
    std::size_t p = at;
    while (p + 4 < length) {
        const Field key = fieldAt(bytes, length, p);
        const bool numbers = key.text && ZVOIsNumberListCode(*key.text);
        if (numbers || (key.text && ZVOIsStringListCode(*key.text))) {
            ZVOReceivedMessage list =
                make(numbers ? ZVOReceivedMessage::Kind::DoublesForTool : ZVOReceivedMessage::Kind::StringsForTool,
                     tool, *key.text, std::nullopt);
            // readList moves p even when it fails, so the loop always advances.
            if (readList(bytes, length, key.next, numbers, list, p))
                out.push_back(std::move(list));
            continue;
        }
        const Field value = fieldAt(bytes, length, key.next);
        p = key.next < length ? value.next : key.next;
        if (key.text)
            out.push_back(make(ZVOReceivedMessage::Kind::RspForTool, tool, *key.text, value.text));
    }
}

void parseToolMessage(char type, const char* bytes, std::size_t length, const std::string& tool, std::size_t at,
                      std::vector<ZVOReceivedMessage>& out)
{
    if (length <= at)
        return;
    const Field parameter = fieldAt(bytes, length, at);
    if (!parameter.text)
        return;
    const std::string& code = *parameter.text;
    const std::size_t q = parameter.next;
    // Tested before the list codes: a set carries one value, even for a code that would be a list
    // in a response.
    if (type == ZVOMsgSetForTool) {
        out.push_back(make(ZVOReceivedMessage::Kind::SetForTool, tool, code, fieldAt(bytes, length, q).text));
        return;
    }
    const bool numbers = ZVOIsNumberListCode(code);
    if (numbers || ZVOIsStringListCode(code)) {
        ZVOReceivedMessage list =
            make(numbers ? ZVOReceivedMessage::Kind::DoublesForTool : ZVOReceivedMessage::Kind::StringsForTool, tool,
                 code, std::nullopt);
        std::size_t next = 0;
        if (readList(bytes, length, q, numbers, list, next))
            out.push_back(std::move(list));
    } else if (code == ZVOToolPropertiesCode) {
        parseToolPairs(bytes, length, tool, q, out);
    } else {
        out.push_back(make(ZVOReceivedMessage::Kind::RspForTool, tool, code, fieldAt(bytes, length, q).text));
    }
}

// Builds negative values downwards, since the lowest value has no positive counterpart. For int,
// "-2147483648" reaches -214748364 and then meets 8: the bound is also -214748364, so the digit is
// taken and the minimum results exactly. "2147483648" meets 8 at 214748364, above the bound
// 214748363, and saturates. Reading stops at the first non-digit, so "12ab" gives 12.
template <typename Int> Int leadingInteger(std::string_view text)
{
    std::size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    Int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            if (value < (std::numeric_limits<Int>::min() + digit) / 10)
                return std::numeric_limits<Int>::min();
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<Int>::max() - digit) / 10)
                return std::numeric_limits<Int>::max();
            value = value * 10 + digit;
        }
    }
    return value;
}

} // namespace

bool ZVOIsNumberListCode(std::string_view code)
{
    return std::find(kNumberListCodes.begin(), kNumberListCodes.end(), code) != kNumberListCodes.end();
}

bool ZVOIsStringListCode(std::string_view code)
{
    return std::find(kStringListCodes.begin(), kStringListCodes.end(), code) != kStringListCodes.end();
}

ZVOMessageWriter::ZVOMessageWriter(char type)
{
    bytes_.reserve(64);
    // The type byte counts towards the capacity, leaving 4095 bytes for fields.
    bytes_.push_back(type);
}

std::size_t ZVOMessageWriter::addField(std::string_view text)
{
    // Also guards the subtraction below: with no room left, room - 1 would wrap round.
    if (full())
        return 0;
    const std::size_t room = ZVOMessageCapacity - bytes_.size();
    // One byte is held back for the NUL. With 4090 bytes written, room is 6, so a text of 10 bytes
    // is cut to 5 and the message ends at exactly 4096.
    const std::size_t taken = std::min(text.size(), room - 1);
    bytes_.append(text.substr(0, taken));
    bytes_.push_back('\0');
    return taken + 1;
}

std::size_t ZVOMessageWriter::addParameter(std::string_view code, const std::optional<std::string>& value)
{
    std::size_t written = addField(code);
    if (value)
        written += addField(*value);
    return written;
}

std::size_t ZVOMessageWriter::addStringList(std::string_view code, const std::vector<std::string>& values)
{
    // The count is the full size of the list even if the elements no longer fit; readList copes by
    // stopping at the end of the read.
    std::size_t written = addParameter(code, std::to_string(static_cast<long>(values.size())));
    for (const std::string& v : values)
        written += addField(v);
    return written;
}

std::size_t ZVOMessageWriter::addDoubleList(std::string_view code, const std::vector<double>& values)
{
    std::size_t written = addParameter(code, std::to_string(static_cast<long>(values.size())));
    for (double v : values)
        written += addField(ZVOFormatNumber(v, 3));
    return written;
}

std::string ZVOFrameMessage(char type, std::string_view code, const std::optional<std::string>& value)
{
    ZVOMessageWriter writer(type);
    writer.addParameter(code, value);
    return writer.bytes();
}

std::string ZVOFrameToolMessage(char type, std::string_view tool, std::string_view code,
                                const std::optional<std::string>& value)
{
    ZVOMessageWriter writer(type);
    // The tool name must come first: ZVOParseMessage reads the first field before it looks at the
    // type, and passes it on as the tool for 'S' and 'R'.
    writer.addField(tool);
    writer.addParameter(code, value);
    return writer.bytes();
}

std::string ZVOFormatNumber(double value, int decimals)
{
    // to_chars is the C locale's "%1.Nf" whatever the process's locale says.
    std::array<char, 400> text {};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    return std::string(text.data(), result.ptr);
}

std::vector<ZVOReceivedMessage> ZVOParseMessage(const char* bytes, std::size_t length)
{
    std::vector<ZVOReceivedMessage> out;
    // Must come before the type byte is read, as an empty read has none.
    if (length == 0)
        return out;
    const char type = bytes[0];
    const Field code = fieldAt(bytes, length, 1);
    if (!code.text)
        return out;
    const std::size_t at = code.next;
    using Kind = ZVOReceivedMessage::Kind;
    switch (type) {
    case ZVOMsgCmd: out.push_back(make(Kind::Command, {}, *code.text, fieldAt(bytes, length, at).text)); break;
    case ZVOMsgSet: out.push_back(make(Kind::Set, {}, *code.text, fieldAt(bytes, length, at).text)); break;
    case ZVOMsgGet: out.push_back(make(Kind::Get, {}, *code.text, std::nullopt)); break;
    case ZVOMsgRsp:
        if (*code.text == ZVOApplicationPropertiesCode)
            parseApplicationPairs(bytes, length, at, out);
        else
            out.push_back(make(Kind::Response, {}, *code.text, fieldAt(bytes, length, at).text));
        break;
    case ZVOMsgSetForTool:
    case ZVOMsgRspForTool:
        // Here the first field is the tool's name.
        parseToolMessage(type, bytes, length, *code.text, at, out);
        break;
    default:
        // 'G' has a writer but no receiver; other types are not ours.
        break;
    }
    return out;
}

double ZVOLeadingDouble(std::string_view text)
{
    std::size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string_view::npos)
        return 0.0;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    if (text[i] == '+')
        ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Trailing text is ignored, so "12.5dB" gives 12.5. A number out of range, such as "1e999",
    // gives 0 and does not saturate as the integers do.
    return result.ec == std::errc() ? value : 0.0;
}

long long ZVOLeadingInteger64(std::string_view text) { return leadingInteger<long long>(text); }

int ZVOLeadingInteger32(std::string_view text) { return leadingInteger<int>(text); }
