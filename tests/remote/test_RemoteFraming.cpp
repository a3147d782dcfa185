// The wire format apart from sockets: byte-exact writers with the 4096-byte
// cut, and one read parsed as one message, malformed reads included.

#include "ZVORemoteFraming.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <locale>
#include <string>

using namespace std::string_literals;
using Kind = ZVOReceivedMessage::Kind;

namespace {

// Without a value argument the value is absent, which does not compare equal to an empty text. The
// table of reads depends on that difference.
ZVOReceivedMessage msg(Kind kind, std::string tool, std::string code, std::optional<std::string> value = {})
{
    ZVOReceivedMessage m;
    m.kind = kind;
    m.tool = std::move(tool);
    m.code = std::move(code);
    m.value = std::move(value);
    return m;
}

// A list delivery keeps its content in numbers and leaves value absent. strings() does the same
// for text lists.
ZVOReceivedMessage numbers(std::string tool, std::string code, std::vector<double> values)
{
    ZVOReceivedMessage m = msg(Kind::DoublesForTool, std::move(tool), std::move(code));
    m.numbers = std::move(values);
    return m;
}

ZVOReceivedMessage strings(std::string tool, std::string code, std::vector<std::string> values)
{
    ZVOReceivedMessage m = msg(Kind::StringsForTool, std::move(tool), std::move(code));
    m.strings = std::move(values);
    return m;
}

// Passes the length explicitly, because the bytes contain NULs and a C string would end at the
// first one.
std::vector<ZVOReceivedMessage> parse(const std::string& bytes) { return ZVOParseMessage(bytes.data(), bytes.size()); }

} // namespace

TEST(RemoteFraming, WritersAreByteExact)
{
    const std::string slvl = ZVOFrameToolMessage('S', "SigGen", "slvl", ZVOFormatNumber(0.5, 3));
    EXPECT_EQ(slvl, "SSigGen\0slvl\0000.500\0"s);
    // One type byte and three fields, each with its NUL: 1 + 7 + 5 + 6 = 19.
    EXPECT_EQ(slvl.size(), 19u);

    EXPECT_EQ(ZVOFrameMessage('g', "name", std::nullopt), "gname\0"s);
    EXPECT_EQ(ZVOFrameMessage('r', "name", ""), "rname\0\0"s) << "an empty text is a field, an absent one is not";

    ZVOMessageWriter numbersList('R');
    numbersList.addField("Octave");
    // The return value counts the bytes added: the name 5, the count 2, then 6, 7 and 9 for the
    // numbers with three decimals, 29 in all. 1234.56789 is rounded to 1234.568.
    EXPECT_EQ(numbersList.addDoubleList("OcLv", {1.0, -2.5, 1234.56789}), 5u + 2u + 6u + 7u + 9u);
    // The literal is split wherever a digit follows a NUL, since "\03" in one piece would be a
    // single octal escape.
    EXPECT_EQ(numbersList.bytes(),
              "ROctave\0OcLv\0"
              "3\0"
              "1.000\0-2.500\0"
              "1234.568\0"s);

    ZVOMessageWriter labels('R');
    labels.addField("Room");
    labels.addStringList("FrBd", {"Full Bandwidth", "125 ", "1 k"});
    // An empty list still writes its name and a count of 0, so a reader finds a count after every
    // list name.
    labels.addStringList("RmPs", {});
    EXPECT_EQ(labels.bytes(),
              "RRoom\0FrBd\0"
              "3\0Full Bandwidth\0"
              "125 \0"
              "1 k\0RmPs\0"
              "0\0"s);

    ZVOMessageWriter pairs('r');
    pairs.addField("aprp");
    pairs.addParameter("name", "Halvix");
    pairs.addParameter("rnng", "NO");
    EXPECT_EQ(pairs.bytes(), "raprp\0name\0Halvix\0rnng\0NO\0"s);
}

TEST(RemoteFraming, WritersCutAtTheMessageEnd)
{
    // A field that would run past the end ends with the message's last byte.
    ZVOMessageWriter w('r');
    w.addField("aprp");
    // The type byte and "aprp" take 6 bytes, leaving 4090. "name" with its NUL takes 5 of them and
    // the closing NUL 1, so 4084 of the 5000 characters fit. That is the capacity less 12, the
    // length the parsed value has at the end of this test.
    const std::size_t written = w.addParameter("name", std::string(5000, 'x'));
    ASSERT_EQ(w.bytes().size(), ZVOMessageCapacity);
    EXPECT_EQ(w.bytes().back(), '\0');
    EXPECT_EQ(written, ZVOMessageCapacity - 6);
    EXPECT_TRUE(w.full());
    EXPECT_EQ(w.addField("more"), 0u) << "nothing after a full message";
    EXPECT_EQ(w.addStringList("FrBd", {"a"}), 0u);
    EXPECT_EQ(w.bytes().size(), ZVOMessageCapacity);

    // Two bytes of room: one character and the NUL.
    ZVOMessageWriter edge('c');
    // One type byte, 4092 characters and a NUL make 4094 bytes. "ab" would need three more and
    // only two are left, so its b is dropped and the NUL kept.
    edge.addField(std::string(ZVOMessageCapacity - 4, 'y'));
    ASSERT_EQ(edge.bytes().size(), ZVOMessageCapacity - 2);
    EXPECT_EQ(edge.addField("ab"), 2u);
    EXPECT_EQ(edge.bytes().substr(ZVOMessageCapacity - 2), "a\0"s);

    // What was cut still parses within the read.
    const auto parsed = parse(w.bytes());
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].value->size(), ZVOMessageCapacity - 12);
}

TEST(RemoteFraming, NumbersIgnoreTheLocale)
{
    // Copied into a string at once, because a later setlocale() call may overwrite the text the
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale() changes nothing, so the skip has nothing to restore. The German locale
    // writes a decimal comma: code that followed it would print "0,500" and stop reading "0.500"
    // at the point.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    EXPECT_EQ(ZVOFormatNumber(0.5, 3), "0.500");
    EXPECT_EQ(ZVOFormatNumber(-1234.5678, 2), "-1234.57");
    EXPECT_EQ(ZVOFormatNumber(0.26, 1), "0.3");
    EXPECT_DOUBLE_EQ(ZVOLeadingDouble("0.500"), 0.5);
    // The locale belongs to the whole process and would otherwise reach the tests that run after
    // this one.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(RemoteFraming, TextReadsAsNumbersByItsLeadingDigits)
{
    struct Case {
        const char* text;
        int i32;
        long long i64;
        double number;
    };
    // Reading skips leading blanks, takes a sign and stops at the first character that does not
    // fit; with no digits the result is 0. "1e3" is 1 as an integer, which stops at the e, but
    // 1000 as a double. Integers out of range stick at the nearest limit of their own width:
    // 99999999999 is INT_MAX in 32 bits and itself in 64, while twenty nines reach LLONG_MAX as
    // well.
    const Case cases[] = {
        {"-4", -4, -4, -4.0},
        {"abc", 0, 0, 0.0},
        {"", 0, 0, 0.0},
        {"  12xyz", 12, 12, 12.0},
        {"+7", 7, 7, 7.0},
        {"3.75", 3, 3, 3.75},
        {"1e3", 1, 1, 1000.0},
        {"-", 0, 0, 0.0},
        {"99999999999", INT_MAX, 99999999999LL, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999LL, -99999999999.0},
        {"99999999999999999999", INT_MAX, LLONG_MAX, 1e20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZVOLeadingInteger32(c.text), c.i32) << c.text;
        EXPECT_EQ(ZVOLeadingInteger64(c.text), c.i64) << c.text;
        EXPECT_DOUBLE_EQ(ZVOLeadingDouble(c.text), c.number) << c.text;
    }
}

TEST(RemoteFraming, OneReadIsOneMessage)
{
    // The expected list may be empty, for a read that is dropped, or hold several entries, because
    // one aprp or tprp message delivers each of its pairs or lists separately.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<ZVOReceivedMessage> expected;
    };
    // With the type byte in front this fills all 4096 bytes and leaves no room for a closing NUL,
    // so the field has to end with the read.
    const std::string longCode(ZVOMessageCapacity - 1, 'x');
    // The parser keeps nothing between reads: the first half of a split message delivers the
    // shortened code "sl", and the second half is judged by its own first byte. After "raprp",
    // fields are taken in pairs; a rest of four bytes such as "abc" with its NUL is ignored, but
    // the six of "gname" are read as a code without a value. A list gives what the read really
    // holds, so a count of 5 with two numbers delivers two and a huge count delivers one. Text
    // that is not valid UTF-8 leaves a value absent, but a bad code or tool drops the message.
    const Case cases[] = {
        {"command with a value", "crfrs\0ALL\0"s, {msg(Kind::Command, "", "rfrs", "ALL")}},
        {"set", "stool\0Octave\0"s, {msg(Kind::Set, "", "tool", "Octave")}},
        {"two messages in one read: the first only", "gname\0gtool\0"s, {msg(Kind::Get, "", "name")}},
        {"get delivers only its code", "gname\0extra\0"s, {msg(Kind::Get, "", "name")}},
        {"response without a value", "rname\0"s, {msg(Kind::Response, "", "name")}},
        {"response with an empty value", "rname\0\0"s, {msg(Kind::Response, "", "name", "")}},
        {"a split message, first read", "SSigGen\0sl"s, {msg(Kind::SetForTool, "SigGen", "sl")}},
        {"a split message, second read: 'v' is no type",
         "vl\0"
         "0.500\0"s,
         {}},
        {"tool message with only a tool name", "SSigGen\0"s, {}},
        {"tool response with only a tool name", "RSigGen\0"s, {}},
        {"tool set without a value", "SSigGen\0slvl\0"s, {msg(Kind::SetForTool, "SigGen", "slvl")}},
        {"tool response",
         "RDFFT\0Xinc\0"
         "2\0"s,
         {msg(Kind::RspForTool, "DFFT", "Xinc", "2")}},
        {"aprp pairs, the last without its value",
         "raprp\0name\0Halvix\0tool\0"s,
         {msg(Kind::Response, "", "name", "Halvix"), msg(Kind::Response, "", "tool")}},
        {"aprp: four trailing bytes are ignored", "raprp\0name\0A\0abc\0"s, {msg(Kind::Response, "", "name", "A")}},
        {"aprp: a following message reads as further pairs",
         "raprp\0name\0A\0gname\0"s,
         {msg(Kind::Response, "", "name", "A"), msg(Kind::Response, "", "gname")}},
        {"number list",
         "ROctave\0OcLv\0"
         "2\0"
         "1.5\0"
         "-2\0"s,
         {numbers("Octave", "OcLv", {1.5, -2.0})}},
        {"short number list",
         "ROctave\0OcLv\0"
         "5\0"
         "1.5\0"
         "2\0"s,
         {numbers("Octave", "OcLv", {1.5, 2.0})}},
        {"a count far beyond the read",
         "ROctave\0OcLv\0"
         "99999999999999\0"
         "1\0"s,
         {numbers("Octave", "OcLv", {1.0})}},
        {"a negative count",
         "ROctave\0OcLv\0"
         "-3\0"
         "1\0"s,
         {numbers("Octave", "OcLv", {})}},
        {"list without a count", "ROctave\0OcLv\0"s, {}},
        {"string list",
         "RRoom\0FrBd\0"
         "2\0"
         "31.5 \0"
         "1 k\0"s,
         {strings("Room", "FrBd", {"31.5 ", "1 k"})}},
        {"tprp with a list in place of a pair",
         "ROctave\0tprp\0OvLv\0"
         "80.0\0OcLv\0"
         "2\0"
         "1.000\0"
         "2.000\0AStp\0NO\0"s,
         {msg(Kind::RspForTool, "Octave", "OvLv", "80.0"), numbers("Octave", "OcLv", {1.0, 2.0}),
          msg(Kind::RspForTool, "Octave", "AStp", "NO")}},
        {"tprp: a list whose count is missing",
         "ROctave\0tprp\0AStp\0NO\0OcLv\0"s,
         {msg(Kind::RspForTool, "Octave", "AStp", "NO")}},
        {"tprp: the last pair without its value",
         "RSigGen\0tprp\0enbl\0YES\0slvl\0"s,
         {msg(Kind::RspForTool, "SigGen", "enbl", "YES"), msg(Kind::RspForTool, "SigGen", "slvl")}},
        {"'G' is not received", "GSigGen\0slvl\0"s, {}},
        {"unknown type", "xname\0"s, {}},
        {"only a type byte", "c"s, {}},
        {"a field without its NUL ends with the read", "cname"s, {msg(Kind::Command, "", "name")}},
        {"4096 bytes without a final NUL", "c" + longCode, {msg(Kind::Command, "", longCode)}},
        {"invalid UTF-8 value is absent", "clnch\0\xff\xfe\0"s, {msg(Kind::Command, "", "lnch")}},
        {"overlong UTF-8 value is absent", "rname\0\xc0\x80\0"s, {msg(Kind::Response, "", "name")}},
        {"invalid UTF-8 code delivers nothing", "c\xff\0x\0"s, {}},
        {"invalid UTF-8 tool delivers nothing",
         "S\xed\xa0\x80\0slvl\0"
         "1\0"s,
         {}},
        {"invalid list element is skipped",
         "RRoom\0RmPs\0"
         "2\0\xff\0T30\0"s,
         {strings("Room", "RmPs", {"T30"})}},
        {"UTF-8 text passes",
         "rname\0Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x82\xac\0"s,
         {msg(Kind::Response, "", "name",
              "Gr\xc3\xb6\xc3\x9f"
              "e \xe2\x82\xac")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.bytes), c.expected) << c.what;
    // No bytes at all is valid input and delivers nothing.
    EXPECT_TRUE(ZVOParseMessage(nullptr, 0).empty());
}

TEST(RemoteFraming, WrittenMessagesParseBack)
{
    // Pairs and lists mixed in one tprp message. The parser has to know from the code that PVls
    // and FrBd are followed by a count and not by a value; taking the count for a value would
    // shift every later pair. The numbers come back exactly because 0.5 and 1.25 need no more than
    // the three decimals written.
    ZVOMessageWriter w('R');
    w.addField("Room");
    w.addField("tprp");
    w.addParameter("RmPm", "T30");
    w.addDoubleList("PVls", {0.5, 1.25});
    w.addStringList("FrBd", {"Full Bandwidth", "1 k"});
    w.addParameter("AuLm", "YES");
    const auto parsed = parse(w.bytes());
    // Stops the test on a wrong size, since the lines below index into the result. Deliveries come
    // in the order written, and the pair after the two lists shows that both ended at the right
    // byte.
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[0], msg(Kind::RspForTool, "Room", "RmPm", "T30"));
    EXPECT_EQ(parsed[1], numbers("Room", "PVls", {0.5, 1.25}));
    EXPECT_EQ(parsed[2], strings("Room", "FrBd", {"Full Bandwidth", "1 k"}));
    EXPECT_EQ(parsed[3], msg(Kind::RspForTool, "Room", "AuLm", "YES"));
}
