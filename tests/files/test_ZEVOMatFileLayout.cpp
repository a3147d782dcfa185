// Byte layout of written MAT-files, against bytes spelled out by hand from the
// Level 5 format: tags, padding, the small form and the header.
#include "MatTestSupport.h"
#include "TempDir.h"

#include "ZEVOMatFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

using mattest::readFile;
using tsl::test::TempDir;
using Bytes = std::vector<std::uint8_t>;

namespace {

using E = ZEVOMatDataElement;

Bytes header(const std::string& text)
{
    Bytes h(128, 0);
    std::memcpy(h.data(), text.data(), text.size());
    h[124] = 0x00;
    h[125] = 0x01;
    h[126] = 'I';
    h[127] = 'M';
    return h;
}

Bytes written(const ZEVOMatFile& file)
{
    TempDir dir;
    std::string error;
    EXPECT_TRUE(file.writeMatFile(dir / "f.mat", ZEVOMatFile::AtomicWrite, &error)) << error;
    return readFile(dir / "f.mat");
}

Bytes afterHeader(const Bytes& file) { return file.size() < 128 ? Bytes {} : Bytes(file.begin() + 128, file.end()); }

std::span<const std::byte> doubles(const std::vector<double>& v) { return std::as_bytes(std::span(v)); }

} // namespace

// One structure "ab" whose only field "x" is the double 1.5: 296 bytes.
TEST(MatFileLayout, SmallestStructureIsByteExact)
{
    Bytes want = header("MATLAB 5.0 MAT-file");
    const Bytes element = {
        0x0e, 0,   0,    0,    0xa0, 0, 0,    0, // miMATRIX, 160 bytes
        0x06, 0,   0,    0,    0x08, 0, 0,    0, // array flags: miUINT32, 8 bytes
        0x02, 0,   0,    0x02, 0,    0, 0,    0, //   0x02000002 (structure), 0
        0x05, 0,   0,    0,    0x08, 0, 0,    0, // dimensions: miINT32, 8 bytes
        0x01, 0,   0,    0,    0x01, 0, 0,    0, //   1 x 1
        0x01, 0,   0,    0,    0x02, 0, 0,    0, // name: miINT8, 2 bytes
        'a',  'b', 0,    0,    0,    0, 0,    0, //   "ab" + 6 zero bytes
        0x05, 0,   0x04, 0,    0x20, 0, 0,    0, // field-name length, small form: 32
        0x01, 0,   0,    0,    0x20, 0, 0,    0, // field names: miINT8, 32 bytes
        'x',  0,   0,    0,    0,    0, 0,    0, //   "x" in a 32-byte slot
        0,    0,   0,    0,    0,    0, 0,    0,    0,    0, 0, 0, 0,    0, 0, 0,
        0,    0,   0,    0,    0,    0, 0,    0,    0x0e, 0, 0, 0, 0x38, 0, 0, 0, // field "x": miMATRIX, 56 bytes
        0x06, 0,   0,    0,    0x08, 0, 0,    0, //   array flags
        0x06, 0,   0,    0,    0,    0, 0,    0, //     class 6 (double), 0
        0x05, 0,   0,    0,    0x08, 0, 0,    0, //   dimensions
        0x01, 0,   0,    0,    0x01, 0, 0,    0, //     1 x 1
        0x01, 0,   0,    0,    0x00, 0, 0,    0, //   empty name
        0x09, 0,   0,    0,    0x08, 0, 0,    0, //   real part: miDOUBLE, 8 bytes
        0,    0,   0,    0,    0,    0, 0xf8, 0x3f, //     1.5
    };
    want.insert(want.end(), element.begin(), element.end());
    ASSERT_EQ(want.size(), 296u);

    ZEVOMatFile file;
    file.setDescriptiveText("MATLAB 5.0 MAT-file");
    file.getNewStructureWithName("ab")->addNumericArray("x", {1, 1}, doubles({1.5}), {}, E::miDOUBLE);
    EXPECT_EQ(written(file), want);
}

TEST(MatFileLayout, HeaderTextIsCutOrFilled)
{
    const std::string accented = "Mesure \xC3\xA0 " + std::string(105, 'x') + "\xC3\xA9\xC3\xA9"; // 119 bytes
    struct Case {
        const char* what;
        std::string text;
        bool setText;
        std::string expected; // the first 116 bytes, zero-filled
    } cases[] = {
        {"no text set", "", false, "    "},
        {"empty text", "", true, "    "},
        // Readers take a zero among the first four bytes for a Level 4 file.
        {"two bytes", "ab", true, "ab  "},
        {"four bytes", "abcd", true, "abcd"},
        {"accented, cut inside a letter", accented, true, accented.substr(0, 116)},
        {"exactly 116 bytes", std::string(116, 'y'), true, std::string(116, 'y')},
    };
    for (const Case& c : cases) {
        ZEVOMatFile file;
        if (c.setText)
            file.setDescriptiveText(c.text);
        EXPECT_EQ(file.descriptiveText(), c.text) << c.what;
        // A file without arrays is its header alone.
        EXPECT_EQ(written(file), header(c.expected)) << c.what;
    }
}

TEST(MatFileLayout, StructureWithoutFieldsHasEmptyFieldNames)
{
    ZEVOMatFile file;
    file.getNewStructureWithName("e");
    const Bytes want = {
        0x0e, 0, 0, 0, 0x40, 0, 0, 0, // miMATRIX, 64 bytes
        0x06, 0, 0, 0, 0x08, 0, 0, 0, 0x02, 0, 0, 0x02, 0, 0, 0, 0, 0x05, 0, 0, 0, 0x08, 0, 0, 0, 0x01, 0, 0, 0, 0x01,
        0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 'e', 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0x04, 0, 0x20, 0, 0, 0, // field-name
                                                                                                          // length 32
        0x01, 0, 0, 0, 0x00, 0, 0, 0, // field names: none
    };
    EXPECT_EQ(afterHeader(written(file)), want);
}

// Names of 1, 5, 8 and 9 bytes: zero fill to the next multiple of 8, none at 8.
TEST(MatFileLayout, NamesAreFilledToEightBytes)
{
    for (const std::string name : {"a", "abcde", "abcdefgh", "abcdefghi"}) {
        ZEVOMatFile file;
        file.addNumericArray(name, {1, 0}, {}, {}, E::miDOUBLE);
        const Bytes body = afterHeader(written(file));
        const std::size_t fill = (8 - name.size() % 8) % 8;
        Bytes want = {0x01, 0, 0, 0, static_cast<std::uint8_t>(name.size()), 0, 0, 0};
        want.insert(want.end(), name.begin(), name.end());
        want.insert(want.end(), fill, 0);
        // Then the empty real part: miDOUBLE, 0 bytes.
        want.insert(want.end(), {0x09, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_EQ(body.size(), 8 + 16 + 16 + want.size()) << name;
        EXPECT_EQ(Bytes(body.begin() + 40, body.end()), want) << name;
        EXPECT_EQ(body[4], body.size() - 8) << name; // the matrix tag counts all that follows it
    }
}

// Character data: miUTF8 bytes, and dimensions that count characters.
TEST(MatFileLayout, CharactersAreUtf8WithCharacterDimensions)
{
    ZEVOMatFile file;
    file.getNewStructureWithName("s")->addCharacterVector("u",
                                                          "\xC2\xB5"
                                                          "V"); // "µV": 2 characters, 3 bytes
    const Bytes body = afterHeader(written(file));
    // The field matrix begins after the structure's 48 + 8 + 40 bytes.
    const Bytes field(body.begin() + 8 + 48 + 8 + 40, body.end());
    const Bytes want = {
        0x0e, 0,    0,   0, 0x38, 0, 0, 0, 0x06, 0, 0, 0, 0x08, 0, 0, 0,
        0x04, 0,    0,   0, 0,    0, 0, 0, // class 4 (character)
        0x05, 0,    0,   0, 0x08, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0, // 1 x 2
        0x01, 0,    0,   0, 0x00, 0, 0, 0, 0x10, 0, 0, 0, 0x03, 0, 0, 0,
        0xC2, 0xB5, 'V', 0, 0,    0, 0, 0, // miUTF8, 3 bytes
    };
    EXPECT_EQ(field, want);
}
