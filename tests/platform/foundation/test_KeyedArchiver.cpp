/*
 * Writes values and object graphs into a keyed archive, reads them back and checks what must be
 * refused on either side. Most tests encode into a KeyedArchiver, take its finished bytes and open
 * them in a KeyedUnarchiver, while others go through a file or an outside plist reader. Objects
 * are created by class name through a shared registry, so a class has to be registered before it
 * is archived. The unarchiver keeps decoded objects until an owner claims them, and the
 * live-object counters check that each is freed once. Those counters are shared by the whole
 * program, so tests compare against a count taken beforehand.
 */
#include "ArchiveError.h"
#include "ArchiveTestClasses.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

using tsl::ArchiveError;
using tsl::KeyedArchiver;
using tsl::KeyedUnarchiver;
using tsl::Value;

namespace {

KeyedUnarchiver reread(const KeyedArchiver& a) { return KeyedUnarchiver(a.encodedData()); }

std::string readFile(const QString& path)
{
    // A file that cannot be opened reads as empty text, so a comparison with expected content
    // fails instead of the helper.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

int run(const std::string& command)
{
    // std::system returns a wait status, not the exit code. The code is taken out only after a
    // normal exit; a command ended by a signal gives -1, which no caller takes for success.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(KeyedArchiver, ScalarsRoundTripExactly)
{
    KeyedArchiver a;
    a.encodeBool("yes", true);
    a.encodeBool("no", false);
    a.encodeInt32("i32min", std::numeric_limits<std::int32_t>::min());
    a.encodeInt32("i32max", std::numeric_limits<std::int32_t>::max());
    a.encodeInt64("i64min", std::numeric_limits<std::int64_t>::min());
    a.encodeInt64("i64max", std::numeric_limits<std::int64_t>::max());
    a.encodeInt64("minusOne", -1);
    a.encodeFloat("tenth", 0.1f);
    // Negative zero equals zero in a comparison, so the reading side checks its sign bit instead.
    a.encodeFloat("negZero", -0.0f);
    a.encodeDouble("pi", 3.141592653589793);
    // The smallest positive double, lost if any step on the way flushes such tiny numbers to zero.
    a.encodeDouble("tiny", 4.9406564584124654e-324);
    a.encodeDouble("inf", -std::numeric_limits<double>::infinity());
    a.encodeDouble("nan", std::numeric_limits<double>::quiet_NaN());

    const KeyedUnarchiver u = reread(a);
    EXPECT_TRUE(u.decodeBool("yes"));
    // The default passed is the opposite of the stored value, so a false result can only come from
    // the archive.
    EXPECT_FALSE(u.decodeBool("no", true));
    EXPECT_EQ(u.decodeInt32("i32min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(u.decodeInt32("i32max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(u.decodeInt64("i64min"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(u.decodeInt64("i64max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(u.decodeInt64("minusOne"), -1);
    EXPECT_EQ(u.decodeFloat("tenth"), 0.1f);
    EXPECT_TRUE(std::signbit(u.decodeFloat("negZero")));
    EXPECT_EQ(u.decodeDouble("pi"), 3.141592653589793);
    EXPECT_EQ(u.decodeDouble("tiny"), 4.9406564584124654e-324);
    EXPECT_EQ(u.decodeDouble("inf"), -std::numeric_limits<double>::infinity());
    // NaN is unequal even to itself, which rules out EXPECT_EQ here.
    EXPECT_TRUE(std::isnan(u.decodeDouble("nan")));
}

TEST(KeyedArchiver, TextDataAndNestedValuesRoundTrip)
{
    const std::string unicode = "\xC2\xB5Pa \xE2\x80\x93 \xCE\xA9 \xF0\x9F\x8E\xA4"; // µPa – Ω and a non-BMP character
    // Longer than a 16-bit length can express, whose limit is 65535.
    const std::string longText(70000, 'x');
    // The zero bytes inside and at the end would be lost if the data were ever handled as a C
    // string.
    tsl::Data binary {0, 1, 2, 0, 255, 0};
    const Value nested(tsl::Dictionary {
        {"FS", 1.0},
        {"$odd", "dollar key"},
        {"list",
         tsl::Array {Value(1), Value(2.5), Value("three"), Value(tsl::Data {9}), Value(true), Value(tsl::Array {}),
                     Value(tsl::Dictionary {})}},
    });

    KeyedArchiver a;
    a.encodeString("empty", "");
    a.encodeString("unicode", unicode);
    a.encodeString("long", longText);
    // The archive uses this name inside its object records; a caller's entry of the same name must
    // neither be mistaken for one nor be altered.
    a.encodeString("$class", "a caller's key that looks like the archive's own");
    a.encodeData("binary", binary);
    a.encodeData("nothing", {});
    a.encodeValue("nested", nested);
    // A value of no kind writes no key, unlike the empty text and the empty data above, which are
    // present and read back as empty.
    a.encodeValue("none", Value());

    const KeyedUnarchiver u = reread(a);
    EXPECT_TRUE(u.containsKey("empty"));
    // A fallback is given to show that a stored empty text wins over it.
    EXPECT_EQ(u.decodeString("empty", "fallback"), "");
    EXPECT_EQ(u.decodeString("unicode"), unicode);
    EXPECT_EQ(u.decodeString("long"), longText);
    EXPECT_EQ(u.decodeString("$class"), "a caller's key that looks like the archive's own");
    EXPECT_EQ(u.decodeData("binary"), binary);
    EXPECT_TRUE(u.containsKey("nothing"));
    EXPECT_TRUE(u.decodeData("nothing", {7}).empty());
    EXPECT_EQ(u.decodeValue("nested"), nested);
    EXPECT_EQ(u.decodeDictionary("nested"), *nested.dictionary());
    EXPECT_FALSE(u.containsKey("none"));
    EXPECT_TRUE(u.decodeValue("none").isNone());
}

TEST(KeyedArchiver, InvalidUtf8IsRepairedSoTheArchiveStaysReadable)
{
    // The UTF-8 form of U+FFFD, the replacement character.
    const std::string fffd = "\xEF\xBF\xBD";
    // One replacement stands for each offending byte, not for each broken sequence. The three
    // bytes of a surrogate give three, the four bytes of a code point above U+10FFFF give four,
    // and a lead byte cut off at the end gives one. Valid text passes through unchanged.
    const struct {
        std::string in, out;
    } cases[] = {
        {"ok \xC2\xB5", "ok \xC2\xB5"},
        {"\xFF\xFE abc", fffd + fffd + " abc"},
        {"cut \xC3", "cut " + fffd},
        {"\xED\xA0\x80 surrogate", fffd + fffd + fffd + " surrogate"},
        {"\xF4\x90\x80\x80 beyond", fffd + fffd + fffd + fffd + " beyond"},
        {"\xC0\xAF overlong", fffd + fffd + " overlong"},
    };
    for (const auto& c : cases) {
        KeyedArchiver a;
        a.encodeString("text", c.in);
        // Puts the same text in a nested key and a nested array element, since the repair has to
        // reach every level.
        a.encodeValue("value", tsl::Dictionary {{c.in, tsl::Array {tsl::Value(c.in)}}});
        a.encodeString(c.in, "under an odd key");
        const KeyedUnarchiver u = reread(a);
        EXPECT_EQ(u.decodeString("text"), c.out);
        EXPECT_EQ(u.decodeValue("value"), tsl::Value(tsl::Dictionary {{c.out, tsl::Array {tsl::Value(c.out)}}}));
        // Asked for by the unrepaired text, the entry must still be found, so a key has to be
        // treated alike in writing and in looking up.
        EXPECT_EQ(u.decodeString(c.in), "under an odd key");
    }
}

TEST(KeyedArchiver, AbsentKeysGiveTheCallersDefaults)
{
    KeyedArchiver a;
    // An archive with nothing encoded is still complete and readable.
    const KeyedUnarchiver u = reread(a);
    EXPECT_FALSE(u.containsKey("x"));
    EXPECT_TRUE(u.decodeBool("x", true));
    EXPECT_EQ(u.decodeInt32("x", -7), -7);
    // The default needs more than 32 bits, so passing it through a narrower type would show.
    EXPECT_EQ(u.decodeInt64("x", 1LL << 40), 1LL << 40);
    EXPECT_EQ(u.decodeFloat("x", 2.5f), 2.5f);
    EXPECT_EQ(u.decodeDouble("x", -1.25), -1.25);
    EXPECT_EQ(u.decodeString("x", "FS"), "FS");
    EXPECT_EQ(u.decodeData("x", {1, 2}), (tsl::Data {1, 2}));
    EXPECT_EQ(u.decodeArray("x", {Value(1)}), (tsl::Array {Value(1)}));
    EXPECT_TRUE(u.decodeFloatBlock("x", false).empty());
    // Without a byte order key the data counts as being in the host's own order.
    EXPECT_FALSE(u.byteOrderSwapped());
}

TEST(KeyedArchiver, NumbersConvertAmongThemselvesButNotFromOtherKinds)
{
    KeyedArchiver a;
    a.encodeDouble("real", 3.75);
    a.encodeInt64("int", 5);
    a.encodeBool("bool", true);
    a.encodeInt64("big", 1LL << 40);
    a.encodeDouble("huge", 1e300);
    a.encodeString("text", "7");
    a.encodeValue("array", tsl::Array {Value(1)});
    const KeyedUnarchiver u = reread(a);

    // The fraction is cut off, not rounded: 3.75 gives 3.
    EXPECT_EQ(u.decodeInt32("real"), 3);
    EXPECT_EQ(u.decodeDouble("int"), 5.0);
    EXPECT_EQ(u.decodeInt32("bool"), 1);
    EXPECT_TRUE(u.decodeBool("int"));
    EXPECT_EQ(u.decodeInt64("big"), 1LL << 40);

    // A key that is present with an unfit value throws; the caller's default serves only absent
    // keys. 1LL << 40 is 1099511627776, far above the 32-bit maximum, and must not wrap round.
    const struct {
        const char* what;
        std::function<void()> read;
    } mismatches[] = {
        {"32-bit overflow", [&] { u.decodeInt32("big"); }},
        {"real beyond 64 bits", [&] { u.decodeInt64("huge"); }},
        {"text as number", [&] { u.decodeInt32("text"); }},
        {"text as bool", [&] { u.decodeBool("text"); }},
        {"number as text", [&] { u.decodeString("int"); }},
        {"number as data", [&] { u.decodeData("int"); }},
        {"array as dictionary", [&] { u.decodeDictionary("array"); }},
        {"text as array", [&] { u.decodeArray("text"); }},
    };
    for (const auto& m : mismatches) {
        SCOPED_TRACE(m.what);
        EXPECT_THROW(m.read(), ArchiveError);
    }
    // The cases above already require this call to throw; here the message is checked for the name
    // of the key at fault.
    try {
        u.decodeInt32("text");
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("'text'"), std::string::npos) << e.what();
    }
}

TEST(KeyedArchiver, SharedReferencesAndCyclesDecodeToTheSameObjects)
{
    TestNode root("device");
    TestNode* in = root.add("input");
    TestNode* out = root.add("output");
    // The two children refer to each other and the root to itself, so following references without
    // remembering visited objects would never end.
    in->peer = out;
    out->peer = in;
    root.peer = &root;

    KeyedArchiver a;
    a.encodeObject("root", &root);
    a.encodeObject("alsoOutput", out);
    // The null in the middle must keep its place, or the positions in the list would shift.
    a.encodeObjectArray("list", std::vector<TestNode*> {out, nullptr, in});
    const tsl::Data bytes = a.encodedData();

    // The original graph is still alive, and other tests may have decoded nodes, so only
    // differences from these counts mean anything.
    const int decodesBefore = TestNode::decodes;
    const int aliveBefore = TestNode::alive;
    {
        KeyedUnarchiver u(bytes);
        std::unique_ptr<TestNode> back = u.decodeOwnedObject<TestNode>("root");
        ASSERT_TRUE(back);
        ASSERT_EQ(back->children.size(), 2u);
        TestNode* in2 = back->children[0].get();
        TestNode* out2 = back->children[1].get();
        EXPECT_EQ(back->name, "device");
        EXPECT_EQ(in2->name, "input");
        EXPECT_EQ(in2->parent, back.get());
        EXPECT_EQ(out2->parent, back.get());
        EXPECT_EQ(in2->peer, out2);
        EXPECT_EQ(out2->peer, in2);
        EXPECT_EQ(back->peer, back.get());
        EXPECT_EQ(back->parent, nullptr);
        // A later request by another key returns the object already made, and the count of three
        // decodes below confirms that nothing was decoded twice.
        EXPECT_EQ(u.decodeObject<TestNode>("alsoOutput"), out2);
        EXPECT_EQ(u.decodeObjectArray<TestNode>("list"), (std::vector<TestNode*> {out2, nullptr, in2}));
        EXPECT_EQ(TestNode::decodes - decodesBefore, 3);
    }
    // The claimed root was declared after the unarchiver and so is destroyed first. An unarchiver
    // that still counted the nodes as its own would free them again at the end of the block.
    EXPECT_EQ(TestNode::alive, aliveBefore) << "every decoded object was freed exactly once";
}

TEST(KeyedArchiver, AnOwnerMayClaimTheObjectThatReferredToItFirst)
{
    // A channel reached before its device: decoding the channel decodes the
    // device, which claims the channel while the channel is still decoding.
    TestNode device("device");
    TestNode* channel = device.add("channel");
    KeyedArchiver a;
    // Encoding the channel first makes it the entry point; its device is reached only through the
    // parent reference.
    a.encodeObject("firstChannel", channel);
    a.encodeObject("root", &device);
    const tsl::Data bytes = a.encodedData();

    const int aliveBefore = TestNode::alive;
    {
        KeyedUnarchiver u(bytes);
        // A plain pointer, not an owner. By the time it is returned the device has already claimed
        // the channel, so the pointer stays valid only as long as the device or the unarchiver
        // that holds it.
        TestNode* channel2 = u.decodeObject<TestNode>("firstChannel");
        auto device2 = u.decodeOwnedObject<TestNode>("root");
        ASSERT_TRUE(channel2 && device2);
        EXPECT_EQ(channel2->parent, device2.get());
        ASSERT_EQ(device2->children.size(), 1u);
        EXPECT_EQ(device2->children[0].get(), channel2);
    }
    EXPECT_EQ(TestNode::alive, aliveBefore);
}

TEST(KeyedArchiver, UnclaimedObjectsAreFreedAndAnObjectHasOneOwner)
{
    TestNode root("root");
    TestNode* child = root.add("child");
    KeyedArchiver a;
    a.encodeObject("root", &root);
    a.encodeObjectArray("again", std::vector<TestNode*> {child});
    const tsl::Data bytes = a.encodedData();

    const int aliveBefore = TestNode::alive;
    {
        KeyedUnarchiver u(bytes);
        EXPECT_NE(u.decodeObject<TestNode>("root"), nullptr); // referenced, never claimed
        // The root and its child are both alive and belong to the unarchiver, since nobody claimed
        // the root.
        EXPECT_EQ(TestNode::alive, aliveBefore + 2);
    }
    EXPECT_EQ(TestNode::alive, aliveBefore);

    {
        KeyedUnarchiver u(bytes);
        auto owned = u.decodeOwnedObject<TestNode>("root"); // claims the child too
        // The child was claimed by its parent while the root was decoded, and the root by the line
        // above, so neither can be given to a second owner. The refusals leave the first owner's
        // graph whole.
        EXPECT_THROW(u.decodeOwnedObjectArray<TestNode>("again"), ArchiveError);
        EXPECT_THROW(u.decodeOwnedObject<TestNode>("root"), ArchiveError);
        EXPECT_EQ(owned->children.size(), 1u);
    }
    EXPECT_EQ(TestNode::alive, aliveBefore);
}

// Two owners of one object: the first may have freed it before the second
// asks, which is refused without the freed object being touched.
TEST(KeyedArchiver, AnObjectItsFirstOwnerFreedIsRefusedToASecond)
{
    TestNode shared("shared");
    KeyedArchiver a;
    a.encodeObject("first", &shared);
    a.encodeObject("second", &shared);
    a.encodeObjectArray("list", std::vector<TestNode*> {&shared});
    const tsl::Data bytes = a.encodedData();

    const int aliveBefore = TestNode::alive;
    KeyedUnarchiver u(bytes);
    // Claims the object and frees it at once, while the unarchiver lives on with its record of
    // that object. The later requests must be judged by that record, since the object's memory is
    // gone.
    u.decodeOwnedObject<TestNode>("first").reset();
    EXPECT_EQ(TestNode::alive, aliveBefore);
    EXPECT_THROW(u.decodeOwnedObject<TestNode>("second"), ArchiveError);
    EXPECT_THROW(u.decodeOwnedObjectArray<TestNode>("list"), ArchiveError);
}

TEST(KeyedArchiver, ObjectsOfTheWrongKindOrUnregisteredClassAreRefused)
{
    struct Stray : tsl::Archivable {
        std::string archiveClassName() const override { return "NeverRegistered"; }
        void encode(KeyedArchiver&) const override {}
        void decode(KeyedUnarchiver&) override {}
    } stray;
    KeyedArchiver a;
    // Refused at writing, as no reader could create the class by name. The archiver remains
    // usable, and the lines below go on encoding into it.
    EXPECT_THROW(a.encodeObject("stray", &stray), ArchiveError);

    TestOther other;
    a.encodeObject("other", &other);
    a.encodeInt32("plain", 3);
    KeyedUnarchiver u = reread(a);
    EXPECT_THROW(u.decodeObject<TestNode>("other"), ArchiveError);
    // The same object is given out under its proper type after the failed request, so a refusal
    // does not spoil it.
    EXPECT_NE(u.decodeObject<TestOther>("other"), nullptr);
    EXPECT_THROW(u.decodeObject<TestNode>("plain"), ArchiveError);
    EXPECT_THROW(u.decodeObjectArray<TestNode>("plain"), ArchiveError);
    // An object reference is not a plain value and is not passed off as one.
    EXPECT_THROW(u.decodeValue("other"), ArchiveError);
}

TEST(KeyedArchiver, AFailedObjectLeavesNoWritableArchive)
{
    struct Broken : TestNode {
        // Answers with a registered name, so the encoding gets past the class check and fails
        // inside the object.
        std::string archiveClassName() const override { return "TestNode"; }
        void encode(KeyedArchiver& a) const override
        {
            TestOther fine;
            // A complete object is written inside the unfinished one, so the failure leaves part
            // of the graph behind.
            a.encodeObject("fine", &fine);
            throw ArchiveError("cannot encode");
        }
    } broken;
    KeyedArchiver a;
    EXPECT_THROW(a.encodeObject("x", &broken), ArchiveError);
    // The failure is remembered: catching the first exception does not make the half-written
    // content available.
    EXPECT_THROW(a.encodedData(), ArchiveError);
}

TEST(KeyedArchiver, ValuesTooDeepToReadBackAreNotWritten)
{
    Value deep(1);
    // Each pass wraps the value in one more array, giving as many levels as the limit allows
    // before the archive adds its own containers around them.
    for (int i = 0; i < tsl::kMaxPlistDepth; ++i)
        deep = Value(tsl::Array {deep});
    KeyedArchiver a;
    EXPECT_THROW(a.encodeValue("deep", deep), ArchiveError);
    // A plist has no form for a missing value, so one inside an array cannot be written, whereas
    // at the top level its key is just left out.
    EXPECT_THROW(a.encodeValue("hole", tsl::Array {Value()}), ArchiveError);

    Value fits(1);
    // Four levels fewer than the limit. The archive's top dictionary, its object list and the
    // object's own dictionary take three, and the innermost number takes the last.
    for (int i = 0; i < tsl::kMaxPlistDepth - 4; ++i)
        fits = Value(tsl::Array {fits});
    TestValueHolder holder; // the deepest place a value can sit is inside an object
    holder.value = fits;
    KeyedArchiver b;
    b.encodeObject("holder", &holder);
    KeyedUnarchiver u = reread(b);
    EXPECT_EQ(u.decodeObject<TestValueHolder>("holder")->value, fits);
}

TEST(KeyedArchiver, FloatBlocksAreStoredInHostOrderAndSwappedWhenTheArchiveSaysSo)
{
    const float floats[] = {1.5f, -2.25f, 1e-3f, 3.4e38f};
    const double doubles[] = {2.5, -1e-300, 0.1};

    KeyedArchiver a;
    a.encodeHostByteOrder();
    a.encodeApplicationVersion();
    a.encodeFloatBlock("floats", floats, 4);
    a.encodeDoubleBlock("doubles", doubles, 3);
    const KeyedUnarchiver u = reread(a);
    // The host's own order is recorded as 1, so the test expects to run on a machine for which
    // that holds.
    EXPECT_EQ(u.decodeInt32(tsl::kHostByteOrderKey), 1);
    EXPECT_EQ(u.decodeString(tsl::kVersionKey), tsl::applicationVersion());
    EXPECT_EQ(u.decodeString(tsl::kRevisionKey), tsl::applicationBuild());
    EXPECT_FALSE(u.byteOrderSwapped());
    EXPECT_EQ(u.decodeFloatBlock("floats", u.byteOrderSwapped()), std::vector<float>(floats, floats + 4));
    EXPECT_EQ(u.decodeDoubleBlock("doubles", u.byteOrderSwapped()), std::vector<double>(doubles, doubles + 3));
    // Host order means the raw bytes are the values' own.
    const tsl::Data raw = u.decodeData("floats");
    ASSERT_EQ(raw.size(), sizeof floats);
    // Compares bytes rather than numbers, which would also reveal a swap on writing undone by one
    // on reading.
    EXPECT_EQ(std::memcmp(raw.data(), floats, sizeof floats), 0);

    // As a writer with the other byte order would have stored them.
    tsl::Data swappedFloats(raw.size()), swappedDoubles(sizeof doubles);
    // Reverses each group of four: byte 0 of a float comes from byte 3, byte 1 from byte 2, and so
    // on. The order of the floats themselves stays.
    for (std::size_t i = 0; i < raw.size(); i += 4)
        for (int b = 0; b < 4; ++b)
            swappedFloats[i + b] = raw[i + 3 - b];
    const auto* d = reinterpret_cast<const std::uint8_t*>(doubles);
    // The same for the doubles in groups of eight, read from their memory because no encoded copy
    // of them was taken.
    for (std::size_t i = 0; i < sizeof doubles; i += 8)
        for (int b = 0; b < 8; ++b)
            swappedDoubles[i + b] = d[i + 7 - b];
    KeyedArchiver other;
    // Any recorded order above 1 means swapped; the blocks themselves carry no mark, so the caller
    // has to pass the answer on.
    other.encodeInt32(tsl::kHostByteOrderKey, 2);
    other.encodeData("floats", swappedFloats);
    other.encodeData("doubles", swappedDoubles);
    // Seven bytes are a whole number of neither floats nor doubles, and both readers refuse them
    // rather than drop the rest.
    other.encodeData("ragged", tsl::Data(7));
    const KeyedUnarchiver v = reread(other);
    ASSERT_TRUE(v.byteOrderSwapped());
    EXPECT_EQ(v.decodeFloatBlock("floats", true), std::vector<float>(floats, floats + 4));
    EXPECT_EQ(v.decodeDoubleBlock("doubles", true), std::vector<double>(doubles, doubles + 3));
    EXPECT_THROW(v.decodeFloatBlock("ragged", true), ArchiveError);
    EXPECT_THROW(v.decodeDoubleBlock("ragged", true), ArchiveError);
}

TEST(KeyedArchiver, ByteOrderValueComparesUnsigned)
{
    // Values above 1 mean swapped. The stored -1 becomes the largest number when taken as unsigned
    // and so counts as swapped, where a signed comparison would put it below 1.
    const struct {
        std::int64_t stored;
        bool swapped;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {-1, true}};
    for (const auto& c : cases) {
        KeyedArchiver a;
        // Stored under a second key as well, because the caller may name the key to consult and
        // both must follow the same rule.
        a.encodeInt64("ZEVOModuleHostByteOrderKey", c.stored);
        a.encodeInt64(tsl::kHostByteOrderKey, c.stored);
        const KeyedUnarchiver u = reread(a);
        EXPECT_EQ(u.byteOrderSwapped(), c.swapped) << c.stored;
        EXPECT_EQ(u.byteOrderSwapped("ZEVOModuleHostByteOrderKey"), c.swapped) << c.stored;
    }
}

TEST(KeyedArchiver, WrittenFileIsABinaryPlistThatOtherReadersAccept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("graph.teslproj").toStdString();

    TestNode root("device \xC2\xB5");
    // The child refers back to the root, so the file holds a cycle that an outside reader has to
    // follow by references.
    root.add("input")->peer = &root;
    KeyedArchiver a;
    a.encodeObject("root", &root);
    a.encodeInt64("negative", -5);
    a.encodeNullObject("none");
    a.encodeHostByteOrder();
    a.writeToFile(path);

    EXPECT_EQ(readFile(QString::fromStdString(path)).substr(0, 8), "bplist00");
    const std::string xml = dir.filePath("graph.xml").toStdString();
    // Needs plistutil on the search path. The quotes keep a temporary path with spaces in one
    // argument.
    ASSERT_EQ(run("plistutil -i '" + path + "' -o '" + xml + "' -f xml"), 0);
    const std::string text = readFile(QString::fromStdString(xml));
    EXPECT_NE(text.find("<key>$archiver</key>"), std::string::npos);
    EXPECT_NE(text.find("TessalineKeyedArchiver"), std::string::npos);

    // Python's plistlib is a reader we did not write.
    const std::string script = dir.filePath("check.py").toStdString();
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // References appear as UIDs whose data is an index into the object list. The list has exactly
    // three entries, the null record, the device and its input, because repeated references share
    // an index instead of adding a copy. A failed assertion makes Python exit with a code other
    // than zero.
    std::fputs("import plistlib, sys\n"
               "p = plistlib.load(open(sys.argv[1], 'rb'))\n"
               "assert p['$archiver'] == 'TessalineKeyedArchiver' and p['$version'] == 1\n"
               "top, objs = p['$top'], p['$objects']\n"
               "assert top['negative'] == -5 and top['ZEVOHostByteOrderKey'] == 1\n"
               "r = objs[top['root'].data]\n"
               "assert r['$class'] == 'TestNode' and r['name'] == 'device \\u00b5', r\n"
               "c = objs[r['children'][0].data]\n"
               "assert c['name'] == 'input' and c['peer'] == top['root'] and c['parent'] == top['root']\n"
               "assert objs[top['none'].data] == '$null'\n"
               "assert len(objs) == 3\n",
               f);
    // Has to come before the run, since the script may still sit in the buffer until the file is
    // closed.
    std::fclose(f);
    EXPECT_EQ(run("/usr/bin/python3 '" + script + "' '" + path + "'"), 0);

    KeyedUnarchiver u = KeyedUnarchiver::fromFile(path);
    auto back = u.decodeOwnedObject<TestNode>("root");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->children.at(0)->peer, back.get());
    // The null record is a key that is there and names no object.
    EXPECT_TRUE(u.containsKey("none"));
    EXPECT_EQ(u.decodeObject<TestNode>("none"), nullptr);
}

TEST(KeyedArchiver, AFailedWriteLeavesThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("project.teslproj").toStdString();

    KeyedArchiver first;
    // Much longer than the archive that replaces it later, so leftover bytes at the end would be
    // noticed.
    first.encodeString("long", std::string(5000, 'a'));
    first.writeToFile(path);
    const std::string before = readFile(QString::fromStdString(path));

    // An archive that could not be completed is not written at all.
    struct Broken : TestNode {
        void encode(KeyedArchiver&) const override { throw ArchiveError("no"); }
    } broken;
    KeyedArchiver failed;
    EXPECT_THROW(failed.encodeObject("x", &broken), ArchiveError);
    EXPECT_THROW(failed.writeToFile(path), ArchiveError);
    // The whole content is compared, so truncating the target before the archive was known to be
    // complete would fail here.
    EXPECT_EQ(readFile(QString::fromStdString(path)), before);

    // Unwritable targets: a missing folder, a folder in place of the file.
    KeyedArchiver small;
    small.encodeString("short", "b");
    EXPECT_THROW(small.writeToFile(dir.filePath("missing/project.teslproj").toStdString()), ArchiveError);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // The folder must survive the attempt, which the next check confirms.
    EXPECT_THROW(small.writeToFile(dir.filePath("folder").toStdString()), ArchiveError);
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());

    // A shorter archive replaces a longer one completely.
    small.writeToFile(path);
    // Reading the short text and missing the long one shows that the new content took the place of
    // the old, not just its beginning.
    const KeyedUnarchiver u = KeyedUnarchiver::fromFile(path);
    EXPECT_EQ(u.decodeString("short"), "b");
    EXPECT_FALSE(u.containsKey("long"));
    // Counts plain files only, so the folder made above does not appear, while a temporary file
    // from any of the failed writes would.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"project.teslproj"}) << "no temporary file left";

    EXPECT_THROW(KeyedUnarchiver::fromFile(dir.filePath("absent.teslproj").toStdString()), ArchiveError);
}

TEST(ArchiveClassRegistry, RegistersFromManyThreadsAndTheFirstNameWins)
{
    std::vector<std::thread> threads;
    // Eight threads add fifty names each, 400 in all, to one registry. The thread number is
    // captured by value because the loop variable changes while the threads run.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                tsl::ArchiveClassRegistry::shared().registerClass("Threaded" + std::to_string(t) + "_"
                                                                      + std::to_string(i),
                                                                  [] { return std::make_unique<TestOther>(); });
        });
    // The names are looked up only after all threads have ended, so each registration must be
    // visible by then.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(tsl::ArchiveClassRegistry::shared().isRegistered("Threaded" + std::to_string(t) + "_"
                                                                         + std::to_string(i)));

    // A name already taken returns false and keeps its first factory, so TestNode still makes a
    // node and not a TestOther.
    EXPECT_FALSE(
        tsl::ArchiveClassRegistry::shared().registerClass("TestNode", [] { return std::make_unique<TestOther>(); }));
    EXPECT_EQ(tsl::ArchiveClassRegistry::shared().makeEmptyObject("TestNode")->archiveClassName(), "TestNode");
    // An unknown name gives null rather than an exception; the caller has to check for it.
    EXPECT_EQ(tsl::ArchiveClassRegistry::shared().makeEmptyObject("Nobody"), nullptr);
}

namespace {

// Numbers separated by dots, compared number by number ("1.10" after "1.9"),
// as readers of older archives compare them.
std::vector<long> versionNumbers(const std::string& text)
{
    std::vector<long> numbers;
    // For "1.10" the first dot is at 1, giving 1, and the rest up to the end gives 10; start is
    // then 5, past the size of 4, and the loop ends. Each part must begin with a number: an empty
    // text or a trailing dot hands std::stol an empty string, which throws.
    for (std::size_t start = 0; start <= text.size();) {
        const auto dot = std::min(text.find('.', start), text.size());
        numbers.push_back(std::stol(text.substr(start, dot - start)));
        start = dot + 1;
    }
    return numbers;
}

} // namespace

// Tools read archives up to version 1.1.0 and build 972 as older ones and
// migrate what those stored; an archive of this build must never look old.
TEST(KeyedArchiver, ItsVersionAndBuildLieAboveEveryMigrationThreshold)
{
    // Vectors compare element by element from the front, so 1.2 lies above 1.1.1 because 2 exceeds
    // 1. The version 1.1.1 itself would not pass.
    EXPECT_GT(versionNumbers(tsl::applicationVersion()), versionNumbers("1.1.1")) << tsl::applicationVersion();
    // The builds are compared as numbers, since as text "1000" would sort before "972". A build
    // equal to a threshold fails too.
    for (const char* threshold : {"722", "972"})
        EXPECT_GT(std::stol(tsl::applicationBuild()), std::stol(threshold)) << tsl::applicationBuild();
}
