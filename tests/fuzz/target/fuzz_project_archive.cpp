// One input: a project file as the application opens it. The keyed
// unarchiver (with its check of the property list before libplist parses
// it) reads the root keys the project reader asks for, with the types it
// asks for; what was read must be writable again, and the stored window
// frame and content size must come out as numbers a window can take.
// A clear error (ArchiveError) is a correct answer; a crash, a sanitizer
// report or an abort is a finding.
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOArchivedGeometry.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void expectUsable(float size, float position)
{
    if (!std::isfinite(size) || size < 0.0f || size > ZEVOArchivedGeometry::kLargestCoordinate
        || !std::isfinite(position) || std::fabs(position) > ZEVOArchivedGeometry::kLargestCoordinate)
        std::abort();
}

void readProject(const tsl::Data& bytes)
{
    tsl::KeyedUnarchiver unarchiver(bytes);
    const tsl::Dictionary dictionary = unarchiver.decodeDictionary("ZEVOProjectDictionaryKey");
    const tsl::Array names = unarchiver.decodeArray("ZEVOBundleNamesKey");
    unarchiver.decodeInt64("ZEVOHostByteOrderKey");
    const float width = unarchiver.decodeFloat("ZEVOWindowContentWidthKey");
    const float height = unarchiver.decodeFloat("ZEVOWindowContentHeightKey");
    unarchiver.decodeString("ZEVOTeSlVersionKey");
    unarchiver.decodeString("ZEVOTeSlRevisionKey");

    expectUsable(ZEVOArchivedGeometry::size(width), 0.0f);
    expectUsable(ZEVOArchivedGeometry::size(height), 0.0f);
    if (const auto it = dictionary.find("ZEVOMainWindowSizeKey"); it != dictionary.end())
        if (const tsl::Data* frame = it->second.data(); frame && frame->size() == 16) {
            std::array<float, 4> stored {};
            std::memcpy(stored.data(), frame->data(), 16);
            const std::array<float, 4> safe = ZEVOArchivedGeometry::frame(stored);
            expectUsable(safe[2], safe[0]);
            expectUsable(safe[3], safe[1]);
        }

    // A project that opens must save again: the dictionary is written back.
    tsl::KeyedArchiver again;
    try {
        again.encodeValue("ZEVOProjectDictionaryKey", tsl::Value(dictionary));
        again.encodeValue("ZEVOBundleNamesKey", tsl::Value(names));
        tsl::KeyedUnarchiver(again.encodedData()).decodeDictionary("ZEVOProjectDictionaryKey");
    } catch (const tsl::ArchiveError&) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        readProject(tsl::Data(data, data + size));
    } catch (const tsl::ArchiveError&) {
    }
    return 0;
}
