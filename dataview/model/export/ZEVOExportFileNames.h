#pragma once
// The names under which data exports write their files and folders. A
// channel, tool or kind name becomes one path component: ':', '/' and zero
// bytes become '-', and so do leading dots, so that no name climbs out of
// its folder, cuts the path short or hides its file; blanks at either end
// go, and a name of blanks only (or none) is "-".
// Within one folder a name used already gets " 2", " 3", ... so that no
// file overwrites another of the same export.

#include <functional>
#include <set>
#include <string>

class ZVODataChannelCore;

class ZEVOExportFileNames {
public:
    static std::string pathComponent(const std::string& name);
    // The name a channel's file takes: an element's name (a dual-channel
    // FFT channel's own name, every other channel's label), else its label.
    static std::string channelBaseName(const ZVODataChannelCore& channel);

    // Writes channels 0 to count - 1 into the folder, each under its own
    // unique name with the extension. True only when every one was written
    // (a channel that fails has told the user itself).
    static bool writeChannels(const std::string& folder, const std::string& extension, unsigned count,
                              const std::function<ZVODataChannelCore*(unsigned)>& channelAt);

    // The next unused name in this folder: the component, " n" when taken,
    // then "." and the extension when there is one.
    std::string uniqueFileName(const std::string& name, const std::string& extension = {});

private:
    std::set<std::string> used_;
};
