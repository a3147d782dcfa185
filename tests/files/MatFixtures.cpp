/*
 * Builds small MAT-files in memory, one maker function per file, and offers them as a list of file
 * names with function pointers. Listing them builds nothing: a caller picks an entry, calls make()
 * and owns the ZEVOMatFile it gets back. A maker sets the header text, if the fixture has one,
 * then adds arrays and structures from short-lived vectors. Makers share no mutable state, so they
 * can run in any order and repeatedly.
 */
#include "MatFixtures.h"

#include "ZEVOMatFile.h"

#include <cstdint>
#include <limits>
#include <span>

// The extern declarations in MatFixtures.h give these const pointers external linkage; the
// definitions alone would keep them local to this file. The label mixes UTF-8 sequences of one to
// four bytes: 15 characters in 22 bytes.
const char* const kFixtureLabel = "Kanal \xC3\x84 \xE2\x80\x93 \xC2\xB5Pa \xF0\x9F\x8E\xA4"; // "Kanal Ä – µPa 🎤"
const char* const kFixtureUnits = "m/s\xC2\xB2"; // "m/s²"
const char* const kFixtureNote = "h\xC3\xA9llo"; // "héllo"
// 119 bytes: 101 ASCII, then nine 2-byte letters; the cut after byte 116 splits the eighth.
const char* const kFixtureLongHeader =
    "Created by Tessaline, version 1.0.0 (rev. 1), on Monday, January 05, 2026 at 09:41:07 AM. Extra tail "
    "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";

namespace {

using E = ZEVOMatDataElement;

// Returns a view, not a copy. A temporary vector passed here lives until the end of the calling
// statement, so the view dangles after that. The element type is lost as well, so the mi constant
// passed beside it must match the vector.
template <typename T> std::span<const std::byte> bytes(const std::vector<T>& v) { return std::as_bytes(std::span(v)); }

// A channel export: "Parameters" and "Data" below one structure, with every
// kind of field the exports use and the edge cases of each.
std::unique_ptr<ZEVOMatFile> channel()
{
    auto f = std::make_unique<ZEVOMatFile>();
    f->setDescriptiveText(
        "Created by Tessaline, version 1.0.0 (rev. 1), on Monday, January 05, 2026 at 09:41:07 AM.\n");
    ZEVOMatStructDataElement* top = f->getNewStructureWithName("Channel_1");

    auto params = std::make_unique<ZEVOMatStructDataElement>("Parameters");
    params->addCharacterVector("DeviceName", "Tessaline Loopback");
    params->addCharacterVector("ChannelLabel", kFixtureLabel);
    params->addCharacterVector("Units", kFixtureUnits);
    params->addNumericArray("Sensitivity", {1, 1}, bytes(std::vector<double> {0.0125}), {}, E::miDOUBLE);
    params->addNumericArray("SampleRate", {1, 1}, bytes(std::vector<double> {48000.0}), {}, E::miDOUBLE);
    params->addNumericArray("BlockLength", {1, 1}, bytes(std::vector<std::uint32_t> {4096}), {}, E::miUINT32);
    // params is null after this move, so its fields have to be added above.
    top->addStructure(std::move(params));

    // Here the empty structure is handed over first and filled through the returned, non-owning
    // pointer.
    ZEVOMatStructDataElement* data = top->addStructure(std::make_unique<ZEVOMatStructDataElement>("Data"));
    // One buffer refilled for two arrays: each add copies.
    std::vector<float> samples {0.0f, 0.5f, -1.0f, 1.25f, 3.5e-8f, -0.0f, 1e30f, 7.0f};
    data->addNumericArray("Samples", {1, 8}, bytes(samples), {}, E::miSINGLE);
    // Overwriting the buffer after the add exposes an array that merely kept the view: Samples
    // would read back as eight times 99.
    samples.assign(8, 99.0f);
    // Real and imaginary parts come in separate buffers of equal length: 1-1i, 2+0.5i, 3+0i.
    data->addNumericArray("Spectrum", {1, 3}, bytes(std::vector<double> {1, 2, 3}),
                          bytes(std::vector<double> {-1, 0.5, 0}), E::miDOUBLE);
    // MAT-files store arrays column by column, so in that order the rows are 1 3 5 and 2 4 6.
    data->addNumericArray("Matrix", {2, 3}, bytes(std::vector<double> {1, 2, 3, 4, 5, 6}), {}, E::miDOUBLE);
    data->addNumericArray("Empty", {1, 0}, {}, {}, E::miSINGLE);
    data->addNumericArray("Nothing", {0, 0}, {}, {}, E::miDOUBLE);
    data->addCharacterArray("NoText", {0, 0}, "");
    // Column by column, aA, bB and cC give the rows abc and ABC.
    data->addCharacterArray("Rows", {2, 3}, "aAbBcC");
    auto nested = std::make_unique<ZEVOMatStructDataElement>("Nested");
    auto inner = std::make_unique<ZEVOMatStructDataElement>("Inner");
    inner->addNumericArray("Value", {1, 2}, bytes(std::vector<std::int16_t> {-3, 300}), {}, E::miINT16);
    nested->addStructure(std::move(inner));
    nested->addCharacterVector("Label", "x");
    data->addStructure(std::move(nested));
    data->addStructure(std::make_unique<ZEVOMatStructDataElement>("NoFields"));
    return f;
}

// Top-level arrays of every numeric type, at the ends of their ranges, and a
// top-level character array.
std::unique_ptr<ZEVOMatFile> types()
{
    auto f = std::make_unique<ZEVOMatFile>();
    f->setDescriptiveText("Numeric types");
    f->addNumericArray("a_int8", {1, 2}, bytes(std::vector<std::int8_t> {-128, 127}), {}, E::miINT8);
    f->addNumericArray("b_uint8", {1, 2}, bytes(std::vector<std::uint8_t> {0, 255}), {}, E::miUINT8);
    f->addNumericArray("c_int16", {1, 2}, bytes(std::vector<std::int16_t> {-32768, 32767}), {}, E::miINT16);
    f->addNumericArray("d_uint16", {1, 2}, bytes(std::vector<std::uint16_t> {0, 65535}), {}, E::miUINT16);
    f->addNumericArray("e_int32", {1, 2},
                       bytes(std::vector<std::int32_t> {std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()}),
                       {}, E::miINT32);
    f->addNumericArray("f_uint32", {1, 2}, bytes(std::vector<std::uint32_t> {0, 4294967295u}), {}, E::miUINT32);
    f->addNumericArray("g_single", {1, 2}, bytes(std::vector<float> {1.5f, -2.25f}), {}, E::miSINGLE);
    f->addNumericArray("h_double", {2, 1}, bytes(std::vector<double> {3.141592653589793, -1e300}), {}, E::miDOUBLE);
    f->addNumericArray("i_complex_single", {1, 1}, bytes(std::vector<float> {2.0f}), bytes(std::vector<float> {-4.0f}),
                       E::miSINGLE);
    // The dimensions count characters, not bytes: the note has 5 letters but takes 6 bytes in
    // UTF-8.
    f->addCharacterArray("j_note", {1, 5}, kFixtureNote);
    return f;
}

// The smallest structure: "ab" with one double field "x" = 1.5.
std::unique_ptr<ZEVOMatFile> golden()
{
    auto f = std::make_unique<ZEVOMatFile>();
    f->setDescriptiveText("MATLAB 5.0 MAT-file");
    f->getNewStructureWithName("ab")->addNumericArray("x", {1, 1}, bytes(std::vector<double> {1.5}), {}, E::miDOUBLE);
    return f;
}

// A header text longer than its 116 bytes, cut inside a letter.
std::unique_ptr<ZEVOMatFile> longHeader()
{
    auto f = std::make_unique<ZEVOMatFile>();
    // 101 ASCII bytes and seven whole letters make 115, so byte 116 is the first half of the
    // eighth letter.
    f->setDescriptiveText(kFixtureLongHeader);
    f->addNumericArray("v", {1, 1}, bytes(std::vector<double> {2.0}), {}, E::miDOUBLE);
    return f;
}

// No descriptive text at all.
std::unique_ptr<ZEVOMatFile> noHeaderText()
{
    auto f = std::make_unique<ZEVOMatFile>();
    f->getNewStructureWithName("s")->addCharacterVector("t", "ok");
    return f;
}

} // namespace

const std::vector<MatFixture>& matFixtures()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. File names must differ, since fixtures written into one folder would overwrite each
    // other.
    static const std::vector<MatFixture> list {
        {"channel.mat", channel},
        {"types.mat", types},
        {"golden.mat", golden},
        {"long_header.mat", longHeader},
        {"no_header_text.mat", noHeaderText},
    };
    return list;
}
