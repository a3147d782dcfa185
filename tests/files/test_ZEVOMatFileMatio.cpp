// Every fixture read back with matio, a reader we did not write: variable
// and field order, classes, dimensions, values, nesting, complex parts,
// UTF-8 text and empty arrays.
#include "MatFixtures.h"
#include "MatTestSupport.h"
#include "TempDir.h"

#include "ZEVOMatFile.h"

#include <gtest/gtest.h>
#include <matio.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using tsl::test::TempDir;

namespace {

using Dims = std::vector<std::size_t>;

// Checks the writer from outside: fixture files go to disk once, are opened again through matio,
// and each test compares the variables it reads with literal expectations. MatioFixtures keeps the
// shared folder, while the free helpers turn a matvar_t into plain vectors and strings. The Var
// from read() owns the whole variable through VarFree, and the pointers from field() only borrow
// from it, so the Var must outlive them. The last test needs no fixture and writes its own file.
struct VarFree {
    void operator()(matvar_t* v) const { Mat_VarFree(v); }
};
using Var = std::unique_ptr<matvar_t, VarFree>;

// The tests share one set of files, so a test may only read them; a change would show up in the
// tests that run after it.
class MatioFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        for (const MatFixture& f : matFixtures()) {
            std::string error;
            // ASSERT_TRUE returns from this function at the first fixture that cannot be written,
            // so the fixtures after it are not on disk either.
            ASSERT_TRUE(f.make()->writeMatFile(*dir_ / f.fileName, ZEVOMatFile::AtomicWrite, &error)) << error;
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        // Cleared so that no dangling pointer is left if the suite is set up again, as with
        // repeated runs.
        dir_ = nullptr;
    }

    // Variable names in file order, and each variable read whole.
    static std::vector<std::string> names(const std::string& file)
    {
        std::vector<std::string> out;
        mat_t* mat = Mat_Open((*dir_ / file).c_str(), MAT_ACC_RDONLY);
        EXPECT_NE(mat, nullptr) << file;
        // EXPECT_NE only records the failure, and ASSERT_NE cannot be used in a function that
        // returns a value, so the null handle is turned away here.
        if (!mat)
            return out;
        EXPECT_EQ(Mat_GetVersion(mat), MAT_FT_MAT5);
        // Reads only the description of each variable, not its data. A null result ends the loop,
        // and v frees each variable before the next is read.
        while (Var v {Mat_VarReadNextInfo(mat)})
            out.push_back(v->name ? v->name : "");
        Mat_Close(mat);
        return out;
    }
    static Var read(const std::string& file, const std::string& name)
    {
        mat_t* mat = Mat_Open((*dir_ / file).c_str(), MAT_ACC_RDONLY);
        EXPECT_NE(mat, nullptr) << file;
        if (!mat)
            return nullptr;
        // Mat_VarRead loads the data into memory, so the file can be closed before the caller
        // looks at the variable.
        Var v {Mat_VarRead(mat, name.c_str())};
        Mat_Close(mat);
        EXPECT_NE(v, nullptr) << name;
        return v;
    }

    static TempDir* dir_;
};

TempDir* MatioFixtures::dir_ = nullptr;

// Copies the rank sizes, so that shapes compare as vectors: a row of 8 values gives {1, 8}, and a
// different rank is unequal too.
Dims dims(const matvar_t* v) { return Dims(v->dims, v->dims + v->rank); }

std::vector<std::string> fieldNames(const matvar_t* s)
{
    EXPECT_EQ(s->class_type, MAT_C_STRUCT);
    std::vector<std::string> out;
    // The cast is needed only because matio takes a non-const pointer to count fields. The names
    // belong to the structure and are copied below.
    const unsigned n = Mat_VarGetNumberOfFields(const_cast<matvar_t*>(s));
    char* const* names = Mat_VarGetStructFieldnames(s);
    for (unsigned i = 0; i < n; ++i)
        out.emplace_back(names[i]);
    return out;
}

matvar_t* field(matvar_t* s, const char* name)
{
    // Index 0 is the first element of a structure array, and the only one in a 1 x 1 structure.
    // The result belongs to s and must not be freed.
    matvar_t* f = Mat_VarGetStructFieldByName(s, name, 0);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

template <typename T> std::vector<T> values(const matvar_t* v)
{
    // The count comes from the stored bytes, so T must match the variable's class: 4 bytes read as
    // int16 give 2 values. Complex variables do not fit here, because their data points to a pair
    // of parts.
    std::vector<T> out(v->nbytes / sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), v->data, out.size() * sizeof(T));
    return out;
}

// matio hands character data over as the stored UTF-8 bytes.
std::string text(const matvar_t* v)
{
    EXPECT_EQ(v->class_type, MAT_C_CHAR);
    EXPECT_EQ(v->data_type, MAT_T_UTF8);
    // The length is taken from nbytes, not from the dimensions, since one character may fill
    // several bytes. Empty text never touches the data pointer, which may be null.
    return v->nbytes ? std::string(static_cast<const char*>(v->data), v->nbytes) : std::string();
}

} // namespace

TEST_F(MatioFixtures, ChannelStructureKeepsFieldOrderAndNesting)
{
    EXPECT_EQ(names("channel.mat"), std::vector<std::string> {"Channel_1"});
    Var top = read("channel.mat", "Channel_1");
    ASSERT_TRUE(top);
    EXPECT_EQ(dims(top.get()), (Dims {1, 1}));
    // Vectors compare element by element, so this fails on a changed order as well as on a missing
    // or extra field.
    EXPECT_EQ(fieldNames(top.get()), (std::vector<std::string> {"Parameters", "Data"}));
    EXPECT_EQ(
        fieldNames(field(top.get(), "Parameters")),
        (std::vector<std::string> {"DeviceName", "ChannelLabel", "Units", "Sensitivity", "SampleRate", "BlockLength"}));
    matvar_t* data = field(top.get(), "Data");
    EXPECT_EQ(fieldNames(data),
              (std::vector<std::string> {"Samples", "Spectrum", "Matrix", "Empty", "Nothing", "NoText", "Rows",
                                         "Nested", "NoFields"}));

    matvar_t* nested = field(data, "Nested");
    EXPECT_EQ(fieldNames(nested), (std::vector<std::string> {"Inner", "Label"}));
    matvar_t* inner = field(nested, "Inner");
    EXPECT_EQ(fieldNames(inner), std::vector<std::string> {"Value"});
    matvar_t* value = field(inner, "Value");
    EXPECT_EQ(value->class_type, MAT_C_INT16);
    EXPECT_EQ(dims(value), (Dims {1, 2}));
    EXPECT_EQ(values<std::int16_t>(value), (std::vector<std::int16_t> {-3, 300}));
    EXPECT_EQ(text(field(nested, "Label")), "x");

    matvar_t* noFields = field(data, "NoFields");
    EXPECT_EQ(noFields->class_type, MAT_C_STRUCT);
    EXPECT_EQ(Mat_VarGetNumberOfFields(noFields), 0u);
}

TEST_F(MatioFixtures, ChannelParametersAndData)
{
    Var top = read("channel.mat", "Channel_1");
    ASSERT_TRUE(top);
    matvar_t* p = field(top.get(), "Parameters");
    // Text is UTF-8; dimensions count characters, the 4-byte one once.
    const struct {
        const char* name;
        std::string text;
        std::size_t characters;
    } texts[] = {
        {"DeviceName", "Tessaline Loopback", 18}, {"ChannelLabel", kFixtureLabel, 15}, {"Units", kFixtureUnits, 4}};
    for (const auto& t : texts) {
        matvar_t* v = field(p, t.name);
        EXPECT_EQ(text(v), t.text) << t.name;
        // Checked apart from the text because the two count different things: the text compares
        // bytes, the dimensions compare characters.
        EXPECT_EQ(dims(v), (Dims {1, t.characters})) << t.name;
    }
    const struct {
        const char* name;
        matio_classes cls;
        double value;
    } scalars[] = {{"Sensitivity", MAT_C_DOUBLE, 0.0125},
                   {"SampleRate", MAT_C_DOUBLE, 48000},
                   {"BlockLength", MAT_C_UINT32, 4096}};
    for (const auto& s : scalars) {
        matvar_t* v = field(p, s.name);
        EXPECT_EQ(v->class_type, s.cls) << s.name;
        EXPECT_EQ(dims(v), (Dims {1, 1})) << s.name;
        // The values must be read by their stored class. A uint32 taken as double would give 4 / 8
        // = 0 values, and at(0) would throw.
        const double got = s.cls == MAT_C_UINT32 ? values<std::uint32_t>(v).at(0) : values<double>(v).at(0);
        EXPECT_EQ(got, s.value) << s.name;
    }

    matvar_t* data = field(top.get(), "Data");
    matvar_t* samples = field(data, "Samples");
    EXPECT_EQ(samples->class_type, MAT_C_SINGLE);
    EXPECT_EQ(dims(samples), (Dims {1, 8}));
    const std::vector<float> got = values<float>(samples);
    EXPECT_EQ(got, (std::vector<float> {0.0f, 0.5f, -1.0f, 1.25f, 3.5e-8f, -0.0f, 1e30f, 7.0f}));
    // The comparison above does not stop the test, so the size is asserted before got[5] is used.
    ASSERT_EQ(got.size(), 8u);
    // -0.0f equals 0.0f, so the vector comparison cannot see a lost sign; signbit can.
    EXPECT_TRUE(std::signbit(got[5]));

    matvar_t* spectrum = field(data, "Spectrum");
    EXPECT_EQ(spectrum->class_type, MAT_C_DOUBLE);
    ASSERT_TRUE(spectrum->isComplex);
    // For a complex variable, data points to two separate arrays, Re and Im. The cast is valid
    // only after the isComplex assertion above.
    const auto* split = static_cast<const mat_complex_split_t*>(spectrum->data);
    const auto* re = static_cast<const double*>(split->Re);
    const auto* im = static_cast<const double*>(split->Im);
    EXPECT_EQ(std::vector<double>(re, re + 3), (std::vector<double> {1, 2, 3}));
    EXPECT_EQ(std::vector<double>(im, im + 3), (std::vector<double> {-1, 0.5, 0}));

    matvar_t* matrix = field(data, "Matrix");
    EXPECT_EQ(dims(matrix), (Dims {2, 3}));
    // Values are stored column by column, so in this 2 x 3 matrix the first row is 1 3 5 and the
    // second 2 4 6.
    EXPECT_EQ(values<double>(matrix), (std::vector<double> {1, 2, 3, 4, 5, 6}));

    matvar_t* empty = field(data, "Empty");
    EXPECT_EQ(empty->class_type, MAT_C_SINGLE);
    // An empty array keeps its class and its shape: 1 x 0 here must stay distinct from the 0 x 0
    // arrays below.
    EXPECT_EQ(dims(empty), (Dims {1, 0}));
    matvar_t* nothing = field(data, "Nothing");
    EXPECT_EQ(nothing->class_type, MAT_C_DOUBLE);
    EXPECT_EQ(dims(nothing), (Dims {0, 0}));
    matvar_t* noText = field(data, "NoText");
    EXPECT_EQ(noText->class_type, MAT_C_CHAR);
    EXPECT_EQ(dims(noText), (Dims {0, 0}));

    matvar_t* rows = field(data, "Rows");
    EXPECT_EQ(dims(rows), (Dims {2, 3}));
    // Characters are stored by column too: the 2 x 3 array has the rows "abc" and "ABC".
    EXPECT_EQ(text(rows), "aAbBcC");
}

TEST_F(MatioFixtures, NumericTypesKeepTheirClassesAndRanges)
{
    EXPECT_EQ(names("types.mat"),
              (std::vector<std::string> {"a_int8", "b_uint8", "c_int16", "d_uint16", "e_int32", "f_uint32", "g_single",
                                         "h_double", "i_complex_single", "j_note"}));
    // The complex and the text variable are left out here, as they need the separate checks
    // further down.
    const std::map<std::string, matio_classes> classes {
        {"a_int8", MAT_C_INT8},   {"b_uint8", MAT_C_UINT8},   {"c_int16", MAT_C_INT16},   {"d_uint16", MAT_C_UINT16},
        {"e_int32", MAT_C_INT32}, {"f_uint32", MAT_C_UINT32}, {"g_single", MAT_C_SINGLE}, {"h_double", MAT_C_DOUBLE}};
    for (const auto& [name, cls] : classes) {
        Var v = read("types.mat", name);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->class_type, cls) << name;
        EXPECT_FALSE(v->isComplex) << name;
    }
    // Both ends of the integer range show a wrong sign or width: 255 taken as int8 would be -1.
    // The loop above has already asserted that these names can be read, and values() copies before
    // the temporary Var is freed.
    EXPECT_EQ(values<std::int8_t>(read("types.mat", "a_int8").get()), (std::vector<std::int8_t> {-128, 127}));
    EXPECT_EQ(values<std::uint8_t>(read("types.mat", "b_uint8").get()), (std::vector<std::uint8_t> {0, 255}));
    EXPECT_EQ(values<std::int16_t>(read("types.mat", "c_int16").get()), (std::vector<std::int16_t> {-32768, 32767}));
    EXPECT_EQ(values<std::uint16_t>(read("types.mat", "d_uint16").get()), (std::vector<std::uint16_t> {0, 65535}));
    EXPECT_EQ(values<std::int32_t>(read("types.mat", "e_int32").get()),
              (std::vector<std::int32_t> {std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()}));
    EXPECT_EQ(values<std::uint32_t>(read("types.mat", "f_uint32").get()),
              (std::vector<std::uint32_t> {0, 4294967295u}));
    EXPECT_EQ(values<float>(read("types.mat", "g_single").get()), (std::vector<float> {1.5f, -2.25f}));
    Var d = read("types.mat", "h_double");
    ASSERT_TRUE(d);
    EXPECT_EQ(dims(d.get()), (Dims {2, 1}));
    EXPECT_EQ(values<double>(d.get()), (std::vector<double> {3.141592653589793, -1e300}));

    Var c = read("types.mat", "i_complex_single");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->class_type, MAT_C_SINGLE);
    ASSERT_TRUE(c->isComplex);
    const auto* split = static_cast<const mat_complex_split_t*>(c->data);
    EXPECT_EQ(*static_cast<const float*>(split->Re), 2.0f);
    EXPECT_EQ(*static_cast<const float*>(split->Im), -4.0f);

    Var note = read("types.mat", "j_note");
    ASSERT_TRUE(note);
    EXPECT_EQ(text(note.get()), kFixtureNote);
    EXPECT_EQ(dims(note.get()), (Dims {1, 5}));
}

TEST_F(MatioFixtures, HeadersOfEveryKindOpenAsLevel5)
{
    // read() gives null unless matio opens the file and finds the variable, so a value from each
    // file shows that its header was accepted.
    Var ab = read("golden.mat", "ab");
    ASSERT_TRUE(ab);
    EXPECT_EQ(fieldNames(ab.get()), std::vector<std::string> {"x"});
    EXPECT_EQ(values<double>(field(ab.get(), "x")), std::vector<double> {1.5});

    Var v = read("long_header.mat", "v");
    ASSERT_TRUE(v);
    EXPECT_EQ(values<double>(v.get()), std::vector<double> {2.0});

    Var s = read("no_header_text.mat", "s");
    ASSERT_TRUE(s);
    EXPECT_EQ(text(field(s.get(), "t")), "ok");
}

// 31 bytes is the longest field name a 32-byte slot holds with its end mark.
TEST(MatioFieldNames, ThirtyOneByteNameFillsItsSlot)
{
    const std::string name31(31, 'n');
    ZEVOMatFile file;
    ZEVOMatStructDataElement* s = file.getNewStructureWithName("s");
    s->addCharacterVector(name31, "a");
    // The second field shows that the full slot before it does not disturb the name or the value
    // that follow.
    s->addCharacterVector("next", "b");
    TempDir dir;
    std::string error;
    ASSERT_TRUE(file.writeMatFile(dir / "f.mat", ZEVOMatFile::AtomicWrite, &error)) << error;

    mat_t* mat = Mat_Open((dir / "f.mat").c_str(), MAT_ACC_RDONLY);
    ASSERT_NE(mat, nullptr);
    Var v {Mat_VarRead(mat, "s")};
    // Closed before the next assertion, so that a failure there does not leave the file open.
    Mat_Close(mat);
    ASSERT_TRUE(v);
    EXPECT_EQ(fieldNames(v.get()), (std::vector<std::string> {name31, "next"}));
    EXPECT_EQ(text(field(v.get(), "next")), "b");
}
