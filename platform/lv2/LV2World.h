#pragma once
// The installed LV2 plug-ins. A world reads every bundle on the LV2 search
// path once, when it is made: the LV2_PATH environment variable, else the
// usual folders (~/.lv2, /usr/local/lib/lv2, /usr/lib/lv2), or the path it
// is given. It lists the plug-ins with their kinds, their presets, and makes
// instances of them.
//
// Main thread only (lilv is not thread-safe). A world must outlive its
// instances; the shared world never goes away.

#include "LV2PluginInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace tsl {

class LV2Instance;

class LV2World {
public:
    LV2World();
    // `searchPath`: folders separated by ':', in place of LV2_PATH.
    explicit LV2World(const std::string& searchPath);
    ~LV2World();
    LV2World(const LV2World&) = delete;
    LV2World& operator=(const LV2World&) = delete;

    // The process-wide world the model uses, made on first use.
    static LV2World& shared();

    // Every installed plug-in, in lilv's order (by URI).
    const std::vector<LV2PluginInfo>& plugins() const;
    std::vector<LV2PluginInfo> generators() const;
    std::vector<LV2PluginInfo> effects() const;
    // nullptr when no plug-in has that URI.
    const LV2PluginInfo* plugin(const std::string& uri) const;

    // The presets installed for a plug-in (shipped and saved), by label.
    std::vector<LV2Preset> presets(const std::string& pluginURI) const;

    // A new, inactive instance running at `sampleRate`, which will be asked
    // for at most `maxBlockLength` frames a run. Throws LV2Error: unknown
    // URI, a bad rate or length, a required feature or option we do not
    // give (the message names each), a port we cannot connect, or a
    // plug-in that fails to start.
    std::unique_ptr<LV2Instance> instantiate(const std::string& uri, double sampleRate, int maxBlockLength);

    // The host features and options this layer gives every instance.
    static const std::vector<std::string>& supportedFeatures();
    static const std::vector<std::string>& supportedOptions();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace tsl
