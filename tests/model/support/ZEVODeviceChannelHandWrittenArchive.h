#pragma once
// Archives of device channels written key by key, as an older version of the
// program or a damaged file would have them, and read back as a channel.

#include "ZEVODeviceChannel.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZEVODeviceChannelHandWrittenArchive : public tsl::Archivable {
public:
    using Writer = std::function<void(tsl::KeyedArchiver&)>;

    ZEVODeviceChannelHandWrittenArchive(std::string className, Writer writer)
        : className_(std::move(className)),
          writer_(std::move(writer))
    {
    }

    std::string archiveClassName() const override { return className_; }
    void encode(tsl::KeyedArchiver& archiver) const override { writer_(archiver); }
    void decode(tsl::KeyedUnarchiver&) override {}

    tsl::Data data() const
    {
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("channel", this);
        return archiver.encodedData();
    }

    // Seven doubles as one raw block, each value's bytes reversed when asked.
    static std::vector<std::uint8_t> doubleBlock(const std::vector<double>& values, bool reversed)
    {
        std::vector<std::uint8_t> bytes(values.size() * sizeof(double));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        if (reversed)
            for (std::size_t i = 0; i < bytes.size(); i += sizeof(double))
                std::reverse(bytes.begin() + i, bytes.begin() + i + sizeof(double));
        return bytes;
    }

private:
    std::string className_;
    Writer writer_;
};

template <class Channel = ZEVODeviceChannel> std::unique_ptr<Channel> decodeChannel(const tsl::Data& data)
{
    tsl::KeyedUnarchiver unarchiver(data);
    return unarchiver.decodeOwnedObject<Channel>("channel");
}

template <class Channel = ZEVODeviceChannel> std::unique_ptr<Channel> roundTrip(const ZEVODeviceChannel& channel)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("channel", &channel);
    return decodeChannel<Channel>(archiver.encodedData());
}
