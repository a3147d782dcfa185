#pragma once
// Archives kept as files beside the tests that read them, written once by
// an earlier build: an object made the same way must encode to the same
// bytes, and the file must decode to that object. With TESSALINE_WRITE_GOLDEN
// set in the environment the tests write the files instead of comparing.

#include "Archivable.h"
#include "ArchiveFormat.h"
#include "BinaryPlistWriter.h"
#include "KeyedArchiver.h"
#include "Value.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace golden {

inline bool writing() { return std::getenv("TESSALINE_WRITE_GOLDEN") != nullptr; }

// A file under the source tree's tests/ folder.
inline std::string path(const std::string& underTests)
{
    return std::string(TESSALINE_SOURCE_DIR) + "/tests/" + underTests;
}

inline tsl::Data read(const std::string& underTests)
{
    std::ifstream in(path(underTests), std::ios::binary);
    return tsl::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeTo(const std::string& file, const tsl::Data& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write(const std::string& underTests, const tsl::Data& bytes) { writeTo(path(underTests), bytes); }

// One object under the key "root".
inline tsl::Data encoded(const tsl::Archivable& object)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("root", &object);
    return archiver.encodedData();
}

// The archive with the application's version and build blanked in every
// object, and any other keys named: a release's new stamp is no change of
// the format.
inline tsl::Data withoutVersionStamp(const tsl::Data& bytes, const std::vector<std::string>& alsoBlank = {})
{
    std::vector<std::string> blank = {tsl::kVersionKey, tsl::kRevisionKey};
    blank.insert(blank.end(), alsoBlank.begin(), alsoBlank.end());
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return bytes;
    plist_t objects = plist_dict_get_item(root, "$objects");
    for (uint32_t i = 0; objects && i < plist_array_get_size(objects); ++i) {
        plist_t object = plist_array_get_item(objects, i);
        if (plist_get_node_type(object) != PLIST_DICT)
            continue;
        for (const std::string& key : blank)
            if (plist_dict_get_item(object, key.c_str()))
                plist_dict_set_item(object, key.c_str(), plist_new_string(""));
    }
    tsl::Data stamped = tsl::detail::binaryPlist(root);
    plist_free(root);
    return stamped;
}

// Writes the file when asked to, else expects the bytes to be the file's
// but for the version stamp and the keys named.
inline void expectSameAsFile(const std::string& underTests, const tsl::Data& bytes,
                             const std::vector<std::string>& alsoBlank = {})
{
    if (writing()) {
        write(underTests, bytes);
        return;
    }
    const tsl::Data kept = read(underTests);
    ASSERT_FALSE(kept.empty()) << "no golden archive at " << path(underTests);
    if (withoutVersionStamp(bytes, alsoBlank) == withoutVersionStamp(kept, alsoBlank))
        return;
    // Kept for a diff against the file (plistutil -i FILE -f xml).
    const char* tmp = std::getenv("TMPDIR");
    const std::string dump = std::string(tmp && *tmp ? tmp : "/tmp") + "/encoded-" + std::to_string(::getpid()) + "-"
        + underTests.substr(underTests.rfind('/') + 1);
    writeTo(dump, bytes);
    ADD_FAILURE() << underTests << ": " << bytes.size() << " bytes encoded, " << kept.size()
                  << " kept; encoded bytes in " << dump;
}

// Beside each archive, what the earlier build wrote after decoding it: a
// decode normalises some state (counts, peaks), so this is the decoded
// object's every archived value.
inline std::string decodedFile(const std::string& file)
{
    return file.substr(0, file.rfind('.')) + ".decoded" + file.substr(file.rfind('.'));
}

// A test name from a file name: its base name without the extension.
inline std::string testName(const std::string& file)
{
    const std::string base = file.substr(file.rfind('/') + 1);
    return base.substr(0, base.find('.'));
}

} // namespace golden
