#pragma once
// Inside the LV2 layer only: the lilv world and the nodes the layer asks
// about, shared by LV2World and LV2Instance. Not for callers of the layer.

#include "LV2PluginInfo.h"
#include "LV2URIMap.h"
#include "LV2World.h"

#include <lilv/lilv.h>

#include <string>
#include <vector>

namespace tsl {

// A lilv node owned here.
class LV2Node {
public:
    LV2Node() = default;
    explicit LV2Node(LilvNode* node) : node_(node) {}
    ~LV2Node() { lilv_node_free(node_); }
    LV2Node(LV2Node&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    LV2Node& operator=(LV2Node&& other) noexcept
    {
        std::swap(node_, other.node_);
        return *this;
    }

    const LilvNode* get() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }
    // The node's text (a URI or a literal), empty for none.
    std::string text() const { return node_ ? lilv_node_as_string(node_) : std::string(); }

private:
    LilvNode* node_ = nullptr;
};

struct LV2World::Impl {
    explicit Impl(const std::string* searchPath);
    ~Impl();

    const LilvPlugin* find(const std::string& uri) const;
    LV2PluginInfo describe(const LilvPlugin* plugin) const;
    // Whether an instance can connect the port: audio, control, CV and atom
    // ports, and any port whose connection is optional.
    bool canConnect(const LilvPlugin* plugin, const LilvPort* port) const;
    // Loads each preset's description to read its label; sorted by label.
    std::vector<LV2Preset> presets(const LilvPlugin* plugin) const;
    LV2Node uri(const char* text) const { return LV2Node(lilv_new_uri(world, text)); }

    LilvWorld* world = nullptr;
    LV2URIMap uris;
    std::vector<LV2PluginInfo> plugins;

    // Classes and properties of ports.
    LV2Node audioPort, controlPort, cvPort, atomPort, inputPort, outputPort;
    LV2Node connectionOptional, toggled, integer, enumeration, logarithmic, sampleRate;
    LV2Node unitsUnit, unitsSymbol, minimumSize;
    // Plug-ins and presets.
    LV2Node presetClass, rdfsLabel, requiredOption;
};

} // namespace tsl
