/*
 * Turns a snapshot of the open project into keyed-archive bytes, and such bytes back into checked
 * contents. decode() either returns the whole contents or throws, so its caller can keep the
 * current project until the file has proved readable. Window frames travel inside the project
 * dictionary as 16 raw bytes, which decodeFrame() puts in order with the byte-order mark read from
 * the same archive.
 */
#include "ZEVOProjectFile.h"

#include "ArchiveError.h"
#include "ArchiveFormat.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOPlugIn.h"
#include "ZEVOToolInstanceList.h"

#include <cstring>

tsl::Data ZEVOProjectFile::encode(const ZEVOProjectSnapshot& snapshot)
{
    // One list for each kind, empty ones included, because decode() pairs lists with names by
    // position.
    std::vector<std::unique_ptr<ZEVOToolInstanceList>> lists;
    for (const auto& modules : snapshot.instances)
        lists.push_back(std::make_unique<ZEVOToolInstanceList>(modules));

    tsl::KeyedArchiver archiver;
    archiver.encodeFloat(ZEVOWindowContentWidthKey, snapshot.contentWidth);
    archiver.encodeFloat(ZEVOWindowContentHeightKey, snapshot.contentHeight);
    archiver.encodeValue(ZEVOProjectDictionaryKey, tsl::Value(snapshot.dictionary));
    archiver.encodeValue(ZEVOBundleNamesKey,
                         tsl::Value(tsl::Array(snapshot.bundleNames.begin(), snapshot.bundleNames.end())));
    archiver.encodeObjectArray(ZEVOBundleInstanceArraysKey, lists);
    archiver.encodeObjectList(ZEVODeviceListKey, snapshot.devices);
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    return archiver.encodedData();
}

ZEVOProjectContents ZEVOProjectFile::decode(const tsl::Data& bytes, const KindCheck& isRegistered)
{
    ZEVOProjectContents contents;
    try {
        tsl::KeyedUnarchiver unarchiver(bytes);
        // Tells a project from other readable archives, which would otherwise open as a project
        // without tools.
        if (!unarchiver.containsKey(ZEVOBundleInstanceArraysKey))
            throw ZEVOProjectFileError("it holds no tool windows: it is not a project file");

        contents.dictionary = unarchiver.decodeDictionary(ZEVOProjectDictionaryKey);
        contents.devices = unarchiver.decodeOwnedObjectArray<ZEVODeviceChannelSetup>(ZEVODeviceListKey);
        std::vector<std::unique_ptr<ZEVOToolInstanceList>> lists =
            unarchiver.decodeOwnedObjectArray<ZEVOToolInstanceList>(ZEVOBundleInstanceArraysKey);
        if (unarchiver.containsKey(ZEVOBundleNamesKey)) {
            std::vector<std::string> names;
            for (const tsl::Value& v : unarchiver.decodeArray(ZEVOBundleNamesKey)) {
                if (!v.string())
                    throw ZEVOProjectFileError("its list of tool kinds holds something other than names");
                names.push_back(*v.string());
            }
            contents.bundleNames = std::move(names);
        }
        contents.byteOrder = unarchiver.decodeInt64(tsl::kHostByteOrderKey);
        contents.contentWidth = unarchiver.decodeFloat(ZEVOWindowContentWidthKey);
        contents.contentHeight = unarchiver.decodeFloat(ZEVOWindowContentHeightKey);

        for (std::size_t i = 0; i < lists.size(); ++i) {
            if (!lists[i])
                throw ZEVOProjectFileError("a list of tool windows is missing");
            // With names absent or fewer than the lists, name is null; the check then goes by
            // position and the message counts from 1, so i = 2 is reported as "3".
            const std::string* name =
                contents.bundleNames && i < contents.bundleNames->size() ? &(*contents.bundleNames)[i] : nullptr;
            // An unreadable list stops the load only when its kind is registered; for other kinds
            // the load goes on with whatever the list yields.
            if (!lists[i]->error().empty() && isRegistered(name, i))
                throw ZEVOProjectFileError("the windows of \"" + (name ? *name : std::to_string(i + 1))
                                           + "\" cannot be read: " + lists[i]->error());
            contents.instances.push_back(lists[i]->takeModules());
        }
        for (const auto& device : contents.devices)
            if (!device)
                throw ZEVOProjectFileError("an audio device is missing from the device list");
        // Read after the last decode call, so that refusals from all of them are included.
        contents.refusedValues = unarchiver.refusedValues();
    } catch (const tsl::ArchiveError& e) {
        // Gives callers one error type to catch; loadProjectFile() handles no other.
        throw ZEVOProjectFileError(e.what());
    }
    return contents;
}

tsl::Data ZEVOProjectFile::encodeFrame(const std::array<float, 4>& frame)
{
    tsl::Data data(sizeof(float) * 4);
    std::memcpy(data.data(), frame.data(), data.size());
    return data;
}

std::optional<std::array<float, 4>> ZEVOProjectFile::decodeFrame(const tsl::Value& value, std::int64_t byteOrder)
{
    const tsl::Data* data = value.data();
    // The exact size matters because the copy below fills an array of four floats.
    if (!data || data->size() != sizeof(float) * 4)
        return std::nullopt;
    tsl::Data bytes = *data;
    // Marks 0 and 1 leave the bytes alone; others, negative ones too through the unsigned cast,
    // reverse each float. Bytes 42 C8 00 00 become 00 00 C8 42, which a little-endian host reads
    // as 100.
    if (static_cast<std::uint64_t>(byteOrder) > 1)
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
    std::array<float, 4> frame {};
    std::memcpy(frame.data(), bytes.data(), bytes.size());
    return frame;
}
