/*
 * Loads the installed plug-ins through lilv and answers queries from descriptions made once at
 * construction. The order there is fixed: load the world, make the URI nodes, then describe each
 * plug-in with them. generators() and effects() are filtered copies of that list, while presets
 * are read afresh on each call. LV2Instance refuses plug-ins by the same describe() and
 * canConnect(), so what the lists offer and what it accepts agree on features and ports.
 */
#include "LV2World.h"

#include "LV2Error.h"
#include "LV2Instance.h"
#include "LV2WorldImpl.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <algorithm>

namespace tsl {

namespace {

// Collects the texts of a node list and frees it.
std::vector<std::string> texts(LilvNodes* nodes)
{
    std::vector<std::string> out;
    // The first argument is not the variable: the macro pastes it into lilv's function names, as
    // in lilv_nodes_begin.
    LILV_FOREACH(nodes, i, nodes)
    out.emplace_back(lilv_node_as_string(lilv_nodes_get(nodes, i)));
    lilv_nodes_free(nodes);
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

LV2World::Impl::Impl(const std::string* searchPath) : world(lilv_world_new())
{
    // The path must be set before loading, which is when lilv searches it. Without one, lilv uses
    // its default.
    if (searchPath) {
        LilvNode* path = lilv_new_string(world, searchPath->c_str());
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free(path);
    }
    lilv_world_load_all(world);

    // These nodes must exist before the loop below, as describe() and canConnect() compare ports
    // against them.
    audioPort = uri(LV2_CORE__AudioPort);
    controlPort = uri(LV2_CORE__ControlPort);
    cvPort = uri(LV2_CORE__CVPort);
    atomPort = uri(LV2_ATOM__AtomPort);
    inputPort = uri(LV2_CORE__InputPort);
    outputPort = uri(LV2_CORE__OutputPort);
    connectionOptional = uri(LV2_CORE__connectionOptional);
    toggled = uri(LV2_CORE__toggled);
    integer = uri(LV2_CORE__integer);
    enumeration = uri(LV2_CORE__enumeration);
    logarithmic = uri(LV2_PORT_PROPS__logarithmic);
    sampleRate = uri(LV2_CORE__sampleRate);
    unitsUnit = uri(LV2_UNITS__unit);
    unitsSymbol = uri(LV2_UNITS__symbol);
    minimumSize = uri(LV2_RESIZE_PORT__minimumSize);
    presetClass = uri(LV2_PRESETS__Preset);
    rdfsLabel = uri(LILV_NS_RDFS "label");
    requiredOption = uri(LV2_OPTIONS__requiredOption);

    // Inside the loop "plugins" in the macro names lilv's collection type, whereas push_back goes
    // to the member.
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, i, all)
    plugins.push_back(describe(lilv_plugins_get(all, i)));
}

LV2World::Impl::~Impl()
{
    // Nodes refer to the world; free them first.
    for (LV2Node* node : {&audioPort, &controlPort, &cvPort, &atomPort, &inputPort, &outputPort, &connectionOptional,
                          &toggled, &integer, &enumeration, &logarithmic, &sampleRate, &unitsUnit, &unitsSymbol,
                          &minimumSize, &presetClass, &rdfsLabel, &requiredOption})
        *node = LV2Node();
    lilv_world_free(world);
}

// Null for text that makes no URI node as well as for a plug-in that is not installed. The result
// belongs to the world and must not be freed.
const LilvPlugin* LV2World::Impl::find(const std::string& text) const
{
    const LV2Node node = uri(text.c_str());
    if (!node)
        return nullptr;
    return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node.get());
}

LV2PluginInfo LV2World::Impl::describe(const LilvPlugin* plugin) const
{
    LV2PluginInfo info;
    info.uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    info.name = LV2Node(lilv_plugin_get_name(plugin)).text();
    info.author = LV2Node(lilv_plugin_get_author_name(plugin)).text();
    if (const LilvPluginClass* pluginClass = lilv_plugin_get_class(plugin))
        info.className = lilv_node_as_string(lilv_plugin_class_get_label(pluginClass));
    // A port must belong to all the classes listed, with null ending the list, so this counts
    // ports that are both audio and input.
    info.audioInputs = int(lilv_plugin_get_num_ports_of_class(plugin, audioPort.get(), inputPort.get(), nullptr));
    info.audioOutputs = int(lilv_plugin_get_num_ports_of_class(plugin, audioPort.get(), outputPort.get(), nullptr));
    info.hasEventInput = lilv_plugin_get_num_ports_of_class(plugin, atomPort.get(), inputPort.get(), nullptr) > 0;

    info.requiredFeatures = texts(lilv_plugin_get_required_features(plugin));
    // Features and options the host lacks end up in one list, so a single test for emptiness
    // decides whether the plug-in can start.
    for (const std::string& feature : info.requiredFeatures)
        if (!contains(supportedFeatures(), feature))
            info.missingFeatures.push_back(feature);
    for (const std::string& option :
         texts(lilv_world_find_nodes(world, lilv_plugin_get_uri(plugin), requiredOption.get(), nullptr)))
        if (!contains(supportedOptions(), option))
            info.missingFeatures.push_back(option);
    // Symbols are collected instead of stopping at the first, so the description names every port
    // in the way.
    for (std::uint32_t i = 0, n = lilv_plugin_get_num_ports(plugin); i < n; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (!canConnect(plugin, port))
            info.unconnectablePorts.push_back(lilv_node_as_string(lilv_port_get_symbol(plugin, port)));
    }
    return info;
}

// A port with a direction and one of the four kinds gets a buffer. Any other is accepted only if
// it may stay unconnected: an output of an unknown kind passes when marked optional and fails
// otherwise.
bool LV2World::Impl::canConnect(const LilvPlugin* plugin, const LilvPort* port) const
{
    const bool directed =
        lilv_port_is_a(plugin, port, inputPort.get()) || lilv_port_is_a(plugin, port, outputPort.get());
    if (directed)
        for (const LV2Node* kind : {&audioPort, &controlPort, &cvPort, &atomPort})
            if (lilv_port_is_a(plugin, port, kind->get()))
                return true;
    return lilv_port_has_property(plugin, port, connectionOptional.get());
}

LV2World::LV2World() : impl_(std::make_unique<Impl>(nullptr)) {}

LV2World::LV2World(const std::string& searchPath) : impl_(std::make_unique<Impl>(&searchPath)) {}

LV2World::~LV2World() = default;

LV2World& LV2World::shared()
{
    // Never freed: instances owned by objects that outlive main() still need it.
    static LV2World* world = new LV2World();
    return *world;
}

const std::vector<LV2PluginInfo>& LV2World::plugins() const { return impl_->plugins; }

std::vector<LV2PluginInfo> LV2World::generators() const
{
    std::vector<LV2PluginInfo> out;
    // A plug-in that cannot be started is left out here but still appears in plugins().
    std::copy_if(impl_->plugins.begin(), impl_->plugins.end(), std::back_inserter(out),
                 [](const LV2PluginInfo& p) { return p.isGenerator() && p.canBeInstantiated(); });
    return out;
}

std::vector<LV2PluginInfo> LV2World::effects() const
{
    std::vector<LV2PluginInfo> out;
    std::copy_if(impl_->plugins.begin(), impl_->plugins.end(), std::back_inserter(out),
                 [](const LV2PluginInfo& p) { return p.isEffect() && p.canBeInstantiated(); });
    return out;
}

// Points into the world's own list, so it must not be used after the world is gone.
const LV2PluginInfo* LV2World::plugin(const std::string& uri) const
{
    const auto it = std::find_if(impl_->plugins.begin(), impl_->plugins.end(),
                                 [&](const LV2PluginInfo& p) { return p.uri == uri; });
    return it == impl_->plugins.end() ? nullptr : &*it;
}

std::vector<LV2Preset> LV2World::Impl::presets(const LilvPlugin* plugin) const
{
    std::vector<LV2Preset> out;
    LilvNodes* related = lilv_plugin_get_related(plugin, presetClass.get());
    LILV_FOREACH(nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // Usually only a link to the preset's file is known so far, so the label can be read only
        // after this load.
        lilv_world_load_resource(world, preset);
        LV2Preset entry {lilv_node_as_uri(preset), {}};
        entry.label = LV2Node(lilv_world_get(world, preset, rdfsLabel.get(), nullptr)).text();
        // A preset without a label shows its URI, so no entry has an empty name.
        if (entry.label.empty())
            entry.label = entry.uri;
        out.push_back(std::move(entry));
    }
    lilv_nodes_free(related);
    // Presets with equal labels keep the order lilv gave them.
    std::stable_sort(out.begin(), out.end(), [](const LV2Preset& a, const LV2Preset& b) { return a.label < b.label; });
    return out;
}

// An unknown plug-in gives an empty list, whereas instantiate() throws for one.
std::vector<LV2Preset> LV2World::presets(const std::string& pluginURI) const
{
    const LilvPlugin* plugin = impl_->find(pluginURI);
    return plugin ? impl_->presets(plugin) : std::vector<LV2Preset>();
}

// The constructor is private and open to this class as a friend; std::make_unique could not call
// it. The instance keeps a reference to this world's data, so the world must outlive it.
std::unique_ptr<LV2Instance> LV2World::instantiate(const std::string& uri, double sampleRate, int maxBlockLength)
{
    return std::unique_ptr<LV2Instance>(new LV2Instance(*impl_, uri, sampleRate, maxBlockLength));
}

// describe() tests required features against this list. A service added here must also be put in
// the feature list that LV2Instance passes, or a plug-in would be accepted and then start without
// it.
const std::vector<std::string>& LV2World::supportedFeatures()
{
    static const std::vector<std::string> features = {
        LV2_URID__map,
        LV2_URID__unmap,
        LV2_OPTIONS__options,
        LV2_BUF_SIZE__boundedBlockLength,
        // Promises of the plug-in rather than services of ours: we never
        // connect an input and an output to the same buffer, and a plug-in
        // that is hard real-time capable asks nothing of us.
        LV2_CORE__inPlaceBroken,
        LV2_CORE__hardRTCapable,
    };
    return features;
}

// Must match the option table filled in LV2Instance's constructor, for the same reason.
const std::vector<std::string>& LV2World::supportedOptions()
{
    static const std::vector<std::string> options = {
        LV2_PARAMETERS__sampleRate,       LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength,
        LV2_BUF_SIZE__nominalBlockLength, LV2_BUF_SIZE__sequenceSize,
    };
    return options;
}

} // namespace tsl
