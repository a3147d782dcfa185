// The archive writer's binary property lists: libplist's own bytes for any
// tree without data, the kept golden archives byte for byte, and the same
// bytes each time for an archive that holds equal data.

#include "ArchiveClassRegistry.h"
#include "BinaryPlistWriter.h"
#include "KeyedArchiver.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using tsl::Data;
using tsl::detail::binaryPlist;

struct Tree {
    std::unique_ptr<void, void (*)(plist_t)> root;
    explicit Tree(plist_t node) : root(node, plist_free) {}
};

Data libplistBytes(plist_t root)
{
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    Data out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

plist_t arrayOf(std::initializer_list<plist_t> items)
{
    plist_t a = plist_new_array();
    for (plist_t item : items)
        plist_array_append_item(a, item);
    return a;
}

// Without data nodes, libplist's writer shares by value alone: its output is
// the reference for every encoding and both reference widths.
TEST(BinaryPlistWriter, WritesLibplistsBytesForTreesWithoutData)
{
    const std::vector<std::pair<const char*, std::function<plist_t()>>> cases = {
        {"integers of every width",
         [] {
             return arrayOf({plist_new_uint(0), plist_new_uint(255), plist_new_uint(256), plist_new_uint(65536),
                             plist_new_uint(1ull << 24), plist_new_uint(1ull << 32),
                             plist_new_uint(static_cast<std::uint64_t>(-1)), plist_new_uint(255)});
         }},
        {"reals in four and eight bytes",
         [] {
             return arrayOf({plist_new_real(0.5), plist_new_real(0.1), plist_new_real(-0.0), plist_new_real(0.0),
                             plist_new_real(std::numeric_limits<double>::infinity()), plist_new_real(std::nan("")),
                             plist_new_real(1e300), plist_new_real(0.5)});
         }},
        {"booleans and UIDs",
         [] {
             return arrayOf({plist_new_bool(1), plist_new_bool(0), plist_new_bool(1), plist_new_uid(0),
                             plist_new_uid(300), plist_new_uid(70000), plist_new_uid(1ull << 24), plist_new_uid(300)});
         }},
        {"texts: plain, long, accented, beyond the basic plane, shared with keys",
         [] {
             plist_t d = plist_new_dict();
             plist_dict_set_item(d, "plain", plist_new_string("plain"));
             plist_dict_set_item(d, "long", plist_new_string("a text of more than fifteen characters"));
             plist_dict_set_item(d, "accented", plist_new_string("Schalldämpfer µPa"));
             plist_dict_set_item(d, "astral", plist_new_string("note \xF0\x9D\x84\x9E"));
             plist_dict_set_item(d, "empty", plist_new_string(""));
             plist_dict_set_item(d, "again", plist_new_string("plain"));
             return d;
         }},
        {"containers of fifteen entries and more, nested and empty",
         [] {
             plist_t d = plist_new_dict();
             for (int i = 0; i < 20; ++i)
                 plist_dict_set_item(d, ("k" + std::to_string(i)).c_str(), plist_new_uint(i % 3));
             plist_t a = plist_new_array();
             for (int i = 0; i < 15; ++i)
                 plist_array_append_item(a, plist_new_string(std::to_string(i).c_str()));
             plist_dict_set_item(d, "list", a);
             plist_dict_set_item(d, "empty list", plist_new_array());
             plist_dict_set_item(d, "empty dict", plist_new_dict());
             return d;
         }},
        {"more objects than one-byte references reach, over 64 KiB",
         [] {
             plist_t a = plist_new_array();
             for (int i = 0; i < 3000; ++i)
                 plist_array_append_item(
                     a, plist_new_string(("entry number " + std::to_string(i) + " of a long list").c_str()));
             return a;
         }},
    };
    for (const auto& [name, make] : cases) {
        const Tree tree(make());
        EXPECT_EQ(binaryPlist(tree.root.get()), libplistBytes(tree.root.get())) << name;
    }
}

// Every archive kept beside the tests was written by libplist before this
// writer: read and written again, each is the same file.
TEST(BinaryPlistWriter, WritesTheKeptGoldenArchivesAgainByteForByte)
{
    int checked = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(TESSALINE_SOURCE_DIR) + "/tests")) {
        if (entry.path().extension() != ".archive" || entry.path().parent_path().filename() != "golden")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Data kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        plist_t root = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(kept.data()), static_cast<std::uint32_t>(kept.size()), &root);
        ASSERT_NE(root, nullptr) << entry.path();
        const Tree tree(root);
        EXPECT_TRUE(binaryPlist(root) == kept) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no golden archive found under tests/";
}

class EqualBlocks : public tsl::Archivable {
public:
    std::string archiveClassName() const override { return "EqualBlocks"; }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        const std::vector<std::uint8_t> block(16, 0);
        for (int i = 0; i < 64; ++i)
            archiver.encodeBytes("block " + std::to_string(i), block.data(), block.size());
    }
    void decode(tsl::KeyedUnarchiver&) override {}
};
const tsl::ArchiveClassRegistration<EqualBlocks> equalBlocksRegistration("EqualBlocks");

// libplist shares two equal data objects only when their nodes' addresses
// hash alike, which with 64 equal blocks happens in a good part of the
// writes: a project saved twice must not change with the heap.
TEST(BinaryPlistWriter, AnArchiveOfEqualDataIsTheSameBytesWhateverTheHeap)
{
    const EqualBlocks blocks;
    std::vector<std::unique_ptr<char[]>> shifts;
    Data first;
    for (int run = 0; run < 40; ++run) {
        shifts.push_back(std::make_unique<char[]>(static_cast<std::size_t>(24 + 40 * run)));
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("root", &blocks);
        const Data bytes = archiver.encodedData();
        if (run == 0)
            first = bytes;
        else
            ASSERT_TRUE(bytes == first) << "run " << run << ": " << bytes.size() << " bytes, first " << first.size();
    }
    // Every block written out in full, as the golden archives have them:
    // nothing is shared by chance.
    Data block = {0x4f, 0x10, 0x10};
    block.resize(block.size() + 16, 0);
    int written = 0;
    for (auto at = first.begin(); (at = std::search(at, first.end(), block.begin(), block.end())) != first.end(); ++at)
        ++written;
    EXPECT_EQ(written, 64);
}

} // namespace
