/*
 * Turns channel names into distinct file names for one folder and drives the writing of a set of
 * channels. Used names are remembered per object, and writeChannels() makes a new one for each
 * call; files already on disk are not looked at.
 */
#include "ZEVOExportFileNames.h"

#include "OVRAElement.h"
#include "ZVODataChannelCore.h"

std::string ZEVOExportFileNames::pathComponent(const std::string& name)
{
    // Blanks at either end make names that shells and file managers hide.
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    std::string component = first == std::string::npos ? "-" : name.substr(first, last - first + 1);
    for (char& c : component)
        if (c == ':' || c == '/' || c == '\0')
            c = '-';
    // Only the leading run changes: "..a.b" becomes "--a.b".
    for (char& c : component) {
        if (c != '.')
            break;
        c = '-';
    }
    return component;
}

std::string ZEVOExportFileNames::channelBaseName(const ZVODataChannelCore& channel)
{
    if (const auto* element = dynamic_cast<const OVRAElement*>(&channel))
        return element->name();
    return channel.label();
}

std::string ZEVOExportFileNames::uniqueFileName(const std::string& name, const std::string& extension)
{
    const std::string base = pathComponent(name);
    const std::string suffix = extension.empty() ? std::string() : "." + extension;
    std::string file = base + suffix;
    // Names are compared after cleaning, so "a:b" and "a/b" with "mat" give "a-b.mat" and "a-b
    // 2.mat".
    for (int n = 2; used_.count(file); ++n)
        file = base + " " + std::to_string(n) + suffix;
    used_.insert(file);
    return file;
}

bool ZEVOExportFileNames::writeChannels(const std::string& folder, const std::string& extension, unsigned count,
                                        const std::function<ZVODataChannelCore*(unsigned)>& channelAt)
{
    ZEVOExportFileNames names;
    bool written = true;
    for (unsigned i = 0; i < count; ++i) {
        ZVODataChannelCore* channel = channelAt(i);
        // A missing or failed channel only clears the result; the remaining channels are still
        // written.
        if (!channel)
            written = false;
        else if (!channel->writeDataToFile(folder + "/" + names.uniqueFileName(channelBaseName(*channel), extension)))
            written = false;
    }
    return written;
}
