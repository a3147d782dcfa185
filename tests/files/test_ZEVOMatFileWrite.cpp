// Writing: atomic replacement, repeatable output, and bad input that fails
// with a clear error while the previous file stays as it was.
#include "MatTestSupport.h"
#include "TempDir.h"

#include "ZEVOMatFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <csignal>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using mattest::listDir;
using mattest::readFile;
using mattest::writeFile;
using tsl::test::TempDir;

namespace {

using E = ZEVOMatDataElement;

// Builds small files, writes them and compares what is then on disk: equal bytes on repeated
// writes, a fully replaced target, and an untouched folder after each failure. Bad input runs
// through one table, whose cases prepare a target, fill a file and name the error they expect.
// Cases that need other rights or limits are written in a forked child, which sends its error text
// back through a pipe. bytes() only views its vector, which must live at least until the call that
// takes the view has returned.
template <typename T> std::span<const std::byte> bytes(const std::vector<T>& v) { return std::as_bytes(std::span(v)); }

// The number of samples sets the size of the file, at 4 bytes each: 10 samples stay well below
// 1000 bytes, 10000 give 40000 bytes of data.
void fillChannel(ZEVOMatFile& file, int samples)
{
    file.setDescriptiveText("Created by tests");
    ZEVOMatStructDataElement* top = file.getNewStructureWithName("Channel");
    auto params = std::make_unique<ZEVOMatStructDataElement>("Parameters");
    params->addCharacterVector("Units", "Pa");
    top->addStructure(std::move(params));
    std::vector<float> data(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        data[static_cast<std::size_t>(i)] = 0.25f * static_cast<float>(i);
    // addStructure takes over the new structure and returns a pointer to it, so the array can be
    // added in the same statement.
    top->addStructure(std::make_unique<ZEVOMatStructDataElement>("Data"))
        ->addNumericArray("Samples", {1, samples}, bytes(data), {}, E::miSINGLE);
}

// Writes in a child process prepared by setup (limits, rights), so that the
// conditions stay out of the test process.
bool writeInChild(const ZEVOMatFile& file, const std::string& path, std::string* error,
                  const std::function<bool()>& setup)
{
    // The child has its own copy of memory, so an error string set there never reaches the parent;
    // the pipe carries it over.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // Stays in place when setup fails, because the write is then skipped. The test output thus
        // tells a failed set-up from a failed write.
        std::string message = "child set-up failed";
        const bool ok = setup() && file.writeMatFile(path, ZEVOMatFile::AtomicWrite, &message);
        if (::write(pipeFds[1], message.data(), message.size()) < 0)
            _exit(3);
        // _exit skips the destructors, exit handlers and stdio buffers that the child inherited
        // but that belong to the parent.
        _exit(ok ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // The parent has just closed its own write end. With that end still open, the loop below would
    // never see the end of the data and would hang.
    std::string message;
    char buf[256];
    // The pipe is emptied before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (error)
        *error = message;
    // A child ended by a signal counts as a failure, just like one with a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Without root's right to write anywhere, an unwritable folder is unwritable.
bool dropRoot() { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); }

// Any write past 1000 bytes fails (EFBIG), half-way through the file.
bool limitFileSize()
{
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process,
    // so the writer gets the chance to report it. The limit does not apply to the pipe that
    // carries the message.
    const rlimit limit {1000, 1000};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Address space for a part just over 4 GiB that nothing may touch: a writer
// that copied it would crash on the first byte.
class Untouchable {
public:
    explicit Untouchable(std::size_t size) : size_(size)
    {
        // PROT_NONE and MAP_NORESERVE take address space only, so more than 4 GiB can be mapped
        // without using that much memory.
        p_ = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    ~Untouchable()
    {
        if (p_ != MAP_FAILED)
            ::munmap(p_, size_);
    }
    bool ok() const { return p_ != MAP_FAILED; }
    // Building the span reads nothing; its size can be checked without touching the pages.
    std::span<const std::byte> bytes() const { return {static_cast<const std::byte*>(p_), size_}; }

private:
    void* p_;
    std::size_t size_;
};

} // namespace

TEST(MatFileWrite, WritingTwiceGivesTheSameFile)
{
    TempDir dir;
    ZEVOMatFile file;
    fillChannel(file, 1000);
    file.addNumericArray("spectrum", {1, 2}, bytes(std::vector<double> {1, 2}), bytes(std::vector<double> {3, 4}),
                         E::miDOUBLE);
    std::string error;
    ASSERT_TRUE(file.writeMatFile(dir / "one.mat", ZEVOMatFile::AtomicWrite, &error)) << error;
    // The same object is written again, so this also shows that writing does not change it.
    ASSERT_TRUE(file.writeMatFile(dir / "two.mat", ZEVOMatFile::AtomicWrite, &error)) << error;
    ASSERT_TRUE(file.writeMatFile(dir / "three.mat", 0, &error)) << error; // in place
    const auto one = readFile(dir / "one.mat");
    // The 1000 samples alone take 4000 bytes. Without this check, three equally empty files would
    // pass.
    EXPECT_GT(one.size(), 4000u);
    EXPECT_EQ(one, readFile(dir / "two.mat"));
    EXPECT_EQ(one, readFile(dir / "three.mat"));
}

TEST(MatFileWrite, AtomicWriteReplacesTheOldFileAndLeavesNothingElse)
{
    TempDir dir;
    writeFile(dir / "x.mat", std::string(100000, 'o')); // longer than the new file
    ZEVOMatFile file;
    fillChannel(file, 10);
    std::string error;
    // A fixed umask makes the expected mode independent of the environment: 0666 without 022 is
    // 0644. It is restored before the first assertion, which could leave the test early.
    const mode_t old = ::umask(022);
    const bool ok = file.writeMatFile(dir / "x.mat", ZEVOMatFile::AtomicWrite, &error);
    ::umask(old);
    ASSERT_TRUE(ok) << error;
    // The listing would also show a temporary file left beside the target.
    EXPECT_EQ(listDir(dir.path()), std::set<std::string> {"x.mat"});
    const auto got = readFile(dir / "x.mat");
    ASSERT_GE(got.size(), 128u);
    EXPECT_LT(got.size(), 1000u);
    // The old file had 'o' at this position, so the header must come from the new one.
    EXPECT_EQ(got[126], 'I');
    struct stat st {};
    ASSERT_EQ(::stat((dir / "x.mat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u); // as any new file under the umask
}

// Each case leaves a good file at the target (or a folder, where the target is
// one), fails with the error it documents and changes nothing on disk.
TEST(MatFileWrite, BadInputFailsAndKeepsThePreviousFile)
{
    const std::string name40(40, 'f');
    struct Case {
        const char* what;
        std::function<void(ZEVOMatFile&)> fill;
        // Prepares the disk inside the case's own folder and returns the path to write to.
        std::function<std::string(const TempDir&)> target; // made before writing
        std::string error; // part of the message
        std::function<bool()> childSetup = nullptr; // when set, written in a child so prepared
    };
    // Returns a function for the table. It keeps only the pointer, so name must be a string that
    // outlives the table, such as a literal.
    const auto goodFileAt = [](const char* name) {
        return [name](const TempDir& dir) {
            writeFile(dir / name, "previous good file");
            return dir / name;
        };
    };
    // For the cases where the fault lies on the disk and the contents are good.
    const auto channel = [](ZEVOMatFile& f) { fillChannel(f, 4); };
    // The size is 4294967300 bytes, 5 more than a 32-bit length can hold. The case captures this
    // object by reference, so it must outlive the loop.
    Untouchable huge(std::size_t {1073741825} * 4); // 1 x 1073741825 singles: 4 GiB + 4 bytes
    ASSERT_TRUE(huge.ok());

    const Case cases[] = {
        {"unwritable folder", channel,
         [](const TempDir& dir) {
             ::mkdir((dir / "ro").c_str(), 0755);
             // Must come before the chmod, after which the folder takes no new files.
             writeFile(dir / "ro/x.mat", "previous good file");
             ::chmod((dir / "ro").c_str(), 0555);
             return dir / "ro/x.mat";
         },
         "cannot create a file in \"", dropRoot},
        {"write failing half-way", [](ZEVOMatFile& f) { fillChannel(f, 10000); }, goodFileAt("x.mat"),
         "\": File too large", limitFileSize},
        {"missing folder", channel, [](const TempDir& dir) { return dir / "none/x.mat"; },
         "cannot create a file in \""},
        {"target is a folder", channel,
         [](const TempDir& dir) {
             ::mkdir((dir / "x.mat").c_str(), 0755);
             // A file inside makes the folder non-empty, and its loss would show in the comparison
             // after the write.
             writeFile(dir / "x.mat/inside", "previous good file");
             return dir / "x.mat";
         },
         "\": Is a directory"},
        {"40-byte field name",
         [&](ZEVOMatFile& f) {
             fillChannel(f, 4);
             f.getNewStructureWithName("s")->addCharacterVector(name40, "v");
         },
         goodFileAt("x.mat"),
         "array \"s." + name40 + "\": the field name has 40 bytes; a MAT-file field name holds at most 31"},
        {"40-byte name of a nested structure",
         [&](ZEVOMatFile& f) {
             f.getNewStructureWithName("s")->addStructure(std::make_unique<ZEVOMatStructDataElement>(name40));
         },
         goodFileAt("x.mat"), "array \"s." + name40 + "\": the field name has 40 bytes"},
        {"dimensions whose product overflows",
         [](ZEVOMatFile& f) {
             // The product is close to 2 to the power of 93, beyond 64 bits, so a plain
             // multiplication would wrap. The expected error is the size limit, not a mismatch
             // with the 8 bytes given.
             const std::int32_t big = std::numeric_limits<std::int32_t>::max();
             f.getNewStructureWithName("s")->addNumericArray("d", {big, big, big}, bytes(std::vector<double> {1}), {},
                                                             E::miDOUBLE);
         },
         goodFileAt("x.mat"), "array \"s.d\": more than 4 GiB of data"},
        {"real part over 4 GiB",
         [&](ZEVOMatFile& f) {
             f.getNewStructureWithName("s")->addNumericArray("d", {1, 1073741825}, huge.bytes(), {}, E::miSINGLE);
         },
         goodFileAt("x.mat"), "array \"s.d\": more than 4 GiB of data"},
        {"fewer values than dimensions",
         [](ZEVOMatFile& f) {
             // 2 x 3 doubles need 6 x 8 = 48 bytes; the five given have 40.
             f.addNumericArray("d", {2, 3}, bytes(std::vector<double>(5)), {}, E::miDOUBLE);
         },
         goodFileAt("x.mat"), "array \"d\": the dimensions give 48 bytes of data, the real part has 40"},
        {"imaginary part of another length",
         [](ZEVOMatFile& f) {
             f.addNumericArray("d", {1, 2}, bytes(std::vector<float>(2)), bytes(std::vector<float>(1)), E::miSINGLE);
         },
         goodFileAt("x.mat"), "array \"d\": the imaginary part has 4 bytes, the real part 8"},
        {"data type without a class",
         [](ZEVOMatFile& f) {
             f.addNumericArray("d", {1, 1}, bytes(std::vector<double>(1)), {}, 8);
         },
         goodFileAt("x.mat"), "array \"d\": data type 8 is not a numeric MAT-file type"},
        {"negative dimension",
         [](ZEVOMatFile& f) {
             f.addNumericArray("d", {1, -1}, {}, {}, E::miDOUBLE);
         },
         goodFileAt("x.mat"), "array \"d\": dimension -1 is negative"},
        {"one dimension only",
         [](ZEVOMatFile& f) { f.addNumericArray("d", {1}, bytes(std::vector<double>(1)), {}, E::miDOUBLE); },
         goodFileAt("x.mat"), "array \"d\": needs at least two dimensions, has 1"},
        {"text that is not UTF-8",
         [](ZEVOMatFile& f) { f.getNewStructureWithName("s")->addCharacterVector("t", "caf\xE9"); },
         goodFileAt("x.mat"), "array \"s.t\": the text is not valid UTF-8"},
        {"text shorter than its dimensions",
         [](ZEVOMatFile& f) {
             // "äbc" has 3 characters but 4 bytes, so counting bytes would wrongly match 2 x 2.
             // The literal is split because b and c are hex digits and would otherwise be read as
             // part of the escape.
             f.addCharacterArray("t", {2, 2},
                                 "\xC3\xA4"
                                 "bc");
         },
         goodFileAt("x.mat"), "array \"t\": the dimensions give 4 characters, the text has 3"},
    };

    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = c.target(dir);
        // Everything on disk before the write, with contents.
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> before;
        // Folders are recorded with empty contents, so a folder that appears or vanishes is
        // noticed as well.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            before.emplace_back(e.path().string(),
                                e.is_regular_file() ? readFile(e.path().string()) : std::vector<std::uint8_t> {});

        ZEVOMatFile file;
        c.fill(file);
        std::string error;
        EXPECT_FALSE(c.childSetup ? writeInChild(file, path, &error, c.childSetup)
                                  : file.writeMatFile(path, ZEVOMatFile::AtomicWrite, &error))
            << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // rfind at position 0 tests for a prefix. Errors about an array must also name the target
        // path at the start of the whole message.
        if (c.error.rfind("array", 0) == 0) {
            EXPECT_EQ(error.rfind("cannot write \"" + path + "\": ", 0), 0u) << c.what << ": " << error;
        }

        ::chmod((dir / "ro").c_str(), 0755);
        // Only paths and contents are recorded, so giving the rights back just above does not
        // count as a change.
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> after;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            after.emplace_back(e.path().string(),
                               e.is_regular_file() ? readFile(e.path().string()) : std::vector<std::uint8_t> {});
        // The order of directory iteration is unspecified, so both lists are sorted before they
        // are compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << c.what;
    }
}

// The first fault in file order is the one reported; a good array before it
// does not hide it and nothing is written.
TEST(MatFileWrite, FirstFaultInOrderIsReported)
{
    TempDir dir;
    ZEVOMatFile file;
    fillChannel(file, 4);
    ZEVOMatStructDataElement* s = file.getNewStructureWithName("s");
    auto deep = std::make_unique<ZEVOMatStructDataElement>("deep");
    // 1 x 2 doubles need 16 bytes and none are given: this is the first fault, two levels down.
    deep->addNumericArray("bad", {1, 2}, {}, {}, E::miDOUBLE);
    s->addStructure(std::move(deep));
    // A second fault, a 32-byte field name, that must not be the one reported.
    s->addCharacterVector(std::string(32, 'z'), "later");
    std::string error;
    EXPECT_FALSE(file.writeMatFile(dir / "x.mat", ZEVOMatFile::AtomicWrite, &error));
    EXPECT_NE(error.find("array \"s.deep.bad\": the dimensions give 16 bytes"), std::string::npos) << error;
    // Neither the target nor a temporary file may be there, although the first structure was good.
    EXPECT_TRUE(listDir(dir.path()).empty());
}
