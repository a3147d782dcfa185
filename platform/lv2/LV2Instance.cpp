/*
 * Hosts one plug-in: it checks the request, lays out a buffer for each port it can connect, starts
 * the plug-in with the host's features and connects the ports once. From then on setters and state
 * restores write the shared parameter values, and run() copies the inputs among them to the port
 * buffers, runs the plug-in and copies its control outputs back. Audio goes straight through the
 * connected buffers, so none of them may be resized after construction. Presets and saved states
 * share capture() and restore(), and a lock keeps a restore apart from a run. activate() must come
 * before run().
 */
#include "LV2Instance.h"

#include "LV2Error.h"
#include "LV2WorldImpl.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace tsl {

namespace {

// Unconnected is an optional port of some other kind: it gets no slot and a null buffer.
enum class PortKind { Audio, Control, CV, Atom, Unconnected };

struct Port {
    PortKind kind = PortKind::Unconnected;
    bool input = false;
    int slot = -1; // index into the buffers of its kind, or into the parameters
};

// Room for the events of one block; a port may ask for more.
constexpr std::size_t kAtomBufferBytes = 8192;

// A C callback for the plug-in; the handle is the address of the world's URI map, set in the
// constructor.
LV2_URID mapURI(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<LV2URIMap*>(handle)->map(uri); }

const char* unmapURI(LV2_URID_Unmap_Handle handle, LV2_URID id) { return static_cast<LV2URIMap*>(handle)->unmap(id); }

// Falls back on the URI for a plug-in without a name, so that an error message still tells which
// one it was.
std::string displayName(const LV2PluginInfo& info) { return "\"" + (info.name.empty() ? info.uri : info.name) + "\""; }

// {"a", "b"} gives "a, b"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// A file name from a preset's label: letters, digits, '-' and '_' only.
std::string safeFileName(const std::string& label)
{
    std::string out;
    // The unsigned type matters: std::isalnum is undefined for negative values, which bytes above
    // 127 would be where char is signed. "Lead #1" becomes "Lead__1".
    for (const unsigned char c : label)
        out += (std::isalnum(c) || c == '-' || c == '_') ? char(c) : '_';
    // Each character yields one, so only an empty label ends up here.
    return out.empty() ? std::string("preset") : out;
}

} // namespace

// Must stay at one address once constructed: the plug-in is given pointers to these buffers, and
// the options and features point at other members.
struct LV2Instance::Impl {
    Impl(LV2World::Impl& w, const std::string& uri, double rate, int maxBlock);
    ~Impl();

    void scanPorts();
    LV2Parameter describeControl(const LilvPort* port, int portIndex, float minimum, float maximum, float def) const;
    void connectPorts();
    void restore(const LilvState* state);
    LilvState* capture(const char* saveDirectory) const;
    int inputParameter(const char* symbol) const;
    static const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    LV2World::Impl& world;
    const LilvPlugin* lilvPlugin = nullptr;
    LV2PluginInfo info;
    double rate = 0;
    int maxBlock = 0;
    // Owned. It stays null until the checks and the port scan have passed.
    LilvInstance* instance = nullptr;
    bool active = false;

    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};
    // The option table stores the addresses of these values, so they are members and not locals of
    // the constructor.
    float optionRate = 0;
    std::int32_t minBlockOption = 1, maxBlockOption = 0, sequenceSizeOption = std::int32_t(kAtomBufferBytes);
    LV2_Options_Option options[6] {};
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    // Null-terminated. The state calls in capture() and restore() pass the same list again after
    // the start.
    const LV2_Feature* features[5] {};

    std::vector<Port> ports;
    std::vector<float> controls; // the plug-in's control port buffers, by port index
    std::vector<LV2Parameter> parameters;
    // Per parameter: the value to give the plug-in (input) or the last one
    // it gave (output); the main thread and the run share these.
    std::unique_ptr<std::atomic<float>[]> values;
    // Each buffer holds maxBlock frames. CV inputs and outputs share one list, while audio is
    // split by direction.
    std::vector<std::vector<float>> audioIn, audioOut, cv;
    std::vector<std::vector<std::uint64_t>> atoms; // 8-byte aligned event buffers
    // Parallel to atoms; run() prepares the header of an input differently from that of an output.
    std::vector<bool> atomIsInput;
    LV2_URID atomSequence = 0, atomChunk = 0, atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0, atomBool = 0;

    // Held by a restore; a run that cannot take it outputs silence.
    std::mutex stateLock;
    mutable std::vector<float> savedValues; // what portValue() hands to lilv
};

// Everything that can be refused is checked before the plug-in is started. The destructor does not
// run when a constructor throws, so no throw may come after a successful start without freeing the
// instance first.
LV2Instance::Impl::Impl(LV2World::Impl& w, const std::string& uri, double sampleRate, int maxBlockLength)
    : world(w),
      rate(sampleRate),
      maxBlock(maxBlockLength)
{
    lilvPlugin = world.find(uri);
    if (!lilvPlugin)
        throw LV2Error(LV2ErrorKind::UnknownPlugin, "No LV2 plug-in with the URI <" + uri + "> is installed.");
    info = world.describe(lilvPlugin);
    // The negated comparison also catches NaN, for which every comparison is false; infinity would
    // pass it and needs the second test.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate))
        throw LV2Error(LV2ErrorKind::InvalidArgument,
                       "The LV2 plug-in " + displayName(info) + " cannot run at a sample rate of "
                           + std::to_string(sampleRate) + " Hz.");
    if (maxBlockLength < 1)
        throw LV2Error(LV2ErrorKind::InvalidArgument,
                       "The LV2 plug-in " + displayName(info) + " cannot run blocks of "
                           + std::to_string(maxBlockLength) + " frames.");
    if (!info.missingFeatures.empty())
        throw LV2Error(LV2ErrorKind::MissingFeature,
                       "The LV2 plug-in " + displayName(info) + " requires " + joined(info.missingFeatures)
                           + ", which this host does not provide.");

    LV2URIMap& uris = world.uris;
    atomSequence = uris.map(LV2_ATOM__Sequence);
    atomChunk = uris.map(LV2_ATOM__Chunk);
    atomFloat = uris.map(LV2_ATOM__Float);
    atomDouble = uris.map(LV2_ATOM__Double);
    atomInt = uris.map(LV2_ATOM__Int);
    atomLong = uris.map(LV2_ATOM__Long);
    atomBool = uris.map(LV2_ATOM__Bool);
    // Needs rate and maxBlock, which scale the control ranges and size the buffers. It throws for
    // a port that cannot be connected, so it runs while there is no instance to release.
    scanPorts();

    map = {&uris, mapURI};
    unmap = {&uris, unmapURI};
    optionRate = float(sampleRate);
    maxBlockOption = maxBlockLength;
    const LV2_URID intType = atomInt;
    // Each entry carries the address of a value and not the value itself. With a maximum block
    // length of 512 the plug-in reads a minimum of 1, and 512 for both the maximum and the nominal
    // length, which share one member.
    options[0] = {LV2_OPTIONS_INSTANCE, 0, uris.map(LV2_PARAMETERS__sampleRate), sizeof(float), atomFloat, &optionRate};
    options[1] = {LV2_OPTIONS_INSTANCE, 0,       uris.map(LV2_BUF_SIZE__minBlockLength),
                  sizeof(std::int32_t), intType, &minBlockOption};
    options[2] = {LV2_OPTIONS_INSTANCE, 0,       uris.map(LV2_BUF_SIZE__maxBlockLength),
                  sizeof(std::int32_t), intType, &maxBlockOption};
    options[3] = {LV2_OPTIONS_INSTANCE, 0,       uris.map(LV2_BUF_SIZE__nominalBlockLength),
                  sizeof(std::int32_t), intType, &maxBlockOption};
    options[4] = {LV2_OPTIONS_INSTANCE, 0,       uris.map(LV2_BUF_SIZE__sequenceSize),
                  sizeof(std::int32_t), intType, &sequenceSizeOption};
    // An entry with a zero key and a null value ends the table.
    options[5] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    mapFeature = {LV2_URID__map, &map};
    unmapFeature = {LV2_URID__unmap, &unmap};
    optionsFeature = {LV2_OPTIONS__options, options};
    // A promise without data: run() keeps it by refusing blocks longer than maxBlock.
    boundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    features[0] = &mapFeature;
    features[1] = &unmapFeature;
    features[2] = &optionsFeature;
    features[3] = &boundedFeature;
    features[4] = nullptr;

    instance = lilv_plugin_instantiate(lilvPlugin, sampleRate, features);
    if (!instance)
        throw LV2Error(LV2ErrorKind::InstantiateFailed,
                       "The LV2 plug-in " + displayName(info) + " <" + info.uri + "> could not be started.");
    // Has to follow the start, since it needs the instance, and precede the first run, which uses
    // the connected buffers.
    connectPorts();
}

// LV2 wants an active instance deactivated before it is cleaned up.
LV2Instance::Impl::~Impl()
{
    if (instance) {
        if (active)
            lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

// Sorts each port into the first kind that matches and makes its buffer or parameter. A slot
// counts within its own list: for the ports audio in, control, audio in, audio out the slots are
// 0, 0, 1, 0.
void LV2Instance::Impl::scanPorts()
{
    const std::uint32_t count = lilv_plugin_get_num_ports(lilvPlugin);
    std::vector<float> minimum(count), maximum(count), defaults(count);
    lilv_plugin_get_port_ranges_float(lilvPlugin, minimum.data(), maximum.data(), defaults.data());
    ports.resize(count);
    // One float per port, not per control port, so that a port index finds its buffer directly.
    // The floats of other ports stay unused.
    controls.assign(count, 0.0f);
    for (std::uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(lilvPlugin, i);
        Port& p = ports[i];
        const bool input = lilv_port_is_a(lilvPlugin, port, world.inputPort.get());
        const bool output = lilv_port_is_a(lilvPlugin, port, world.outputPort.get());
        p.input = input;
        if (input || output) {
            if (lilv_port_is_a(lilvPlugin, port, world.audioPort.get())) {
                p.kind = PortKind::Audio;
                auto& list = input ? audioIn : audioOut;
                p.slot = int(list.size());
                list.emplace_back(std::size_t(maxBlock), 0.0f);
                continue;
            }
            if (lilv_port_is_a(lilvPlugin, port, world.controlPort.get())) {
                p.kind = PortKind::Control;
                p.slot = int(parameters.size());
                parameters.push_back(describeControl(port, int(i), minimum[i], maximum[i], defaults[i]));
                parameters.back().isOutput = !input;
                continue;
            }
            if (lilv_port_is_a(lilvPlugin, port, world.cvPort.get())) {
                p.kind = PortKind::CV;
                p.slot = int(cv.size());
                cv.emplace_back(std::size_t(maxBlock), 0.0f);
                continue;
            }
            if (lilv_port_is_a(lilvPlugin, port, world.atomPort.get())) {
                p.kind = PortKind::Atom;
                p.slot = int(atoms.size());
                // The larger of the default and the port's own wish, rounded up to whole 8-byte
                // words: a port asking for 4096 bytes still gets 8192, and one asking for 10001
                // gets 1251 words, or 10008 bytes. A negative size counts as zero.
                std::size_t bytes = kAtomBufferBytes;
                if (const LV2Node size {lilv_port_get(lilvPlugin, port, world.minimumSize.get())};
                    size && lilv_node_is_int(size.get()))
                    bytes = std::max(bytes, std::size_t(std::max(0, lilv_node_as_int(size.get()))));
                atoms.emplace_back((bytes + 7) / 8, 0);
                atomIsInput.push_back(input);
                continue;
            }
        }
        // Only ports without a direction or of another kind get here, so canConnect() can accept
        // them just for being optional. Those keep the kind Unconnected.
        if (!world.canConnect(lilvPlugin, port))
            throw LV2Error(LV2ErrorKind::UnsupportedPort,
                           "The LV2 plug-in " + displayName(info) + " has a port \""
                               + lilv_node_as_string(lilv_port_get_symbol(lilvPlugin, port))
                               + "\" of a kind this host cannot connect.");
    }
    // Atomics cannot be moved, so the array is made once the number of parameters is known.
    // Defaults also go to the port buffers, which then hold valid values before the first run.
    values = std::make_unique<std::atomic<float>[]>(parameters.size());
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        values[k].store(parameters[k].defaultValue);
        controls[std::size_t(parameters[k].portIndex)] = parameters[k].defaultValue;
    }
}

// Builds a parameter whose range is usable even when the plug-in's data is incomplete: minimum,
// maximum and def arrive as NaN where the plug-in gives none.
LV2Parameter LV2Instance::Impl::describeControl(const LilvPort* port, int portIndex, float minimum, float maximum,
                                                float def) const
{
    LV2Parameter p;
    p.portIndex = portIndex;
    p.symbol = lilv_node_as_string(lilv_port_get_symbol(lilvPlugin, port));
    p.name = LV2Node(lilv_port_get_name(lilvPlugin, port)).text();
    if (p.name.empty())
        p.name = p.symbol;
    p.isToggled = lilv_port_has_property(lilvPlugin, port, world.toggled.get());
    p.isInteger = lilv_port_has_property(lilvPlugin, port, world.integer.get());
    p.isEnumeration = lilv_port_has_property(lilvPlugin, port, world.enumeration.get());
    p.isLogarithmic = lilv_port_has_property(lilvPlugin, port, world.logarithmic.get());

    // Bounds of a port marked lv2:sampleRate are fractions of the rate.
    const float scale = lilv_port_has_property(lilvPlugin, port, world.sampleRate.get()) ? float(rate) : 1.0f;
    // At 48000 Hz, bounds of 0 and 0.5 on such a port become 0 and 24000. A missing maximum
    // becomes 1, or the minimum if that is higher, so a lone minimum of 20 gives the range 20 to
    // 20.
    p.minimum = std::isnan(minimum) ? 0.0f : minimum * scale;
    p.maximum = std::isnan(maximum) ? std::max(1.0f, p.minimum) : maximum * scale;
    // std::clamp is undefined for a reversed range, both here and in later setters. Bounds of 10
    // and 5 collapse to 10 and 10.
    if (p.maximum < p.minimum)
        p.maximum = p.minimum;
    // A missing default becomes the minimum, and one outside the range moves to the nearer bound.
    p.defaultValue = std::clamp(std::isnan(def) ? p.minimum : def, p.minimum, p.maximum);

    // The port names its unit by a node, and the symbol is looked up from that node. Only the
    // first unit counts.
    if (LilvNodes* units = lilv_port_get_value(lilvPlugin, port, world.unitsUnit.get())) {
        if (const LilvNode* unit = lilv_nodes_get_first(units))
            p.unit = LV2Node(lilv_world_get(world.world, unit, world.unitsSymbol.get(), nullptr)).text();
        lilv_nodes_free(units);
    }
    if (LilvScalePoints* points = lilv_port_get_scale_points(lilvPlugin, port)) {
        LILV_FOREACH(scale_points, i, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            // A point without a numeric value is skipped. Label and value are copied out, so the
            // list can be freed before the sort.
            const LilvNode* value = lilv_scale_point_get_value(point);
            if (!lilv_node_is_float(value) && !lilv_node_is_int(value))
                continue;
            p.scalePoints.push_back(
                {lilv_node_as_string(lilv_scale_point_get_label(point)), lilv_node_as_float(value)});
        }
        lilv_scale_points_free(points);
        // The stable sort leaves points of equal value in the order lilv gave them.
        std::stable_sort(p.scalePoints.begin(), p.scalePoints.end(),
                         [](const LV2ScalePoint& a, const LV2ScalePoint& b) { return a.value < b.value; });
    }
    return p;
}

// Called once, as the plug-in keeps the addresses from run to run. Control ports are found by port
// index, the other kinds by their slot. Null goes only to Unconnected ports, which scanPorts()
// admits just when they are optional.
void LV2Instance::Impl::connectPorts()
{
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const Port& p = ports[i];
        void* buffer = nullptr;
        switch (p.kind) {
        case PortKind::Audio: buffer = (p.input ? audioIn : audioOut)[std::size_t(p.slot)].data(); break;
        case PortKind::Control: buffer = &controls[i]; break;
        case PortKind::CV: buffer = cv[std::size_t(p.slot)].data(); break;
        case PortKind::Atom: buffer = atoms[std::size_t(p.slot)].data(); break;
        case PortKind::Unconnected: break;
        }
        lilv_instance_connect_port(instance, std::uint32_t(i), buffer);
    }
}

// Outputs are passed over, so a state neither saves a meter's value nor writes one.
int LV2Instance::Impl::inputParameter(const char* symbol) const
{
    for (std::size_t k = 0; k < parameters.size(); ++k)
        if (!parameters[k].isOutput && parameters[k].symbol == symbol)
            return int(k);
    return -1;
}

// Called by lilv for each control value while capture() takes a state. lilv reads the value after
// this returns, so the pointer leads into savedValues and not to a local. An output or unknown
// symbol answers null with size and type 0.
const void* LV2Instance::Impl::portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    const auto* impl = static_cast<const Impl*>(self);
    const int k = impl->inputParameter(symbol);
    if (k < 0) {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    *size = sizeof(float);
    *type = impl->atomFloat;
    return &impl->savedValues[std::size_t(k)];
}

// Called by lilv for each control value during restore(). It only stores the value; the plug-in's
// port buffer changes at the next run.
void LV2Instance::Impl::setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto* impl = static_cast<Impl*>(self);
    const int k = impl->inputParameter(symbol);
    if (k < 0 || !value)
        return;
    // Type and size must agree before the value is read, or the read could go past its end.
    // Anything else leaves the parameter as it was. An Int of 5 for a range of 0 to 1 is stored as
    // 1.
    double v;
    if (type == impl->atomFloat && size == sizeof(float))
        v = *static_cast<const float*>(value);
    else if (type == impl->atomDouble && size == sizeof(double))
        v = *static_cast<const double*>(value);
    else if ((type == impl->atomInt || type == impl->atomBool) && size == sizeof(std::int32_t))
        v = *static_cast<const std::int32_t*>(value);
    else if (type == impl->atomLong && size == sizeof(std::int64_t))
        v = double(*static_cast<const std::int64_t*>(value));
    else
        return;
    const LV2Parameter& p = impl->parameters[std::size_t(k)];
    if (std::isfinite(v))
        impl->values[std::size_t(k)].store(std::clamp(float(v), p.minimum, p.maximum));
}

// The caller owns the result, which may be null. The directory is where files belonging to the
// state go, and null means that none is given. The flags ask the plug-in for plain values that do
// not depend on the machine.
LilvState* LV2Instance::Impl::capture(const char* saveDirectory) const
{
    // All values are copied before lilv asks for the first, so the pointers it gets lead to floats
    // that no setter or run changes meanwhile.
    savedValues.resize(parameters.size());
    for (std::size_t k = 0; k < parameters.size(); ++k)
        savedValues[k] = values[k].load();
    return lilv_state_new_from_instance(lilvPlugin, instance, const_cast<LV2_URID_Map*>(&map), nullptr, saveDirectory,
                                        saveDirectory, saveDirectory, portValue, const_cast<Impl*>(this),
                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
}

// Waiting for the lock is acceptable here because run() only tries it. A run therefore sees either
// none or all of a restore, covering both the parameter values and the plug-in's own state.
void LV2Instance::Impl::restore(const LilvState* state)
{
    std::lock_guard lock(stateLock);
    lilv_state_restore(state, instance, setPortValue, this, 0, features);
}

LV2Instance::LV2Instance(LV2World::Impl& world, const std::string& uri, double sampleRate, int maxBlockLength)
    : impl_(std::make_unique<Impl>(world, uri, sampleRate, maxBlockLength))
{
}

LV2Instance::~LV2Instance() = default;

const LV2PluginInfo& LV2Instance::plugin() const { return impl_->info; }

double LV2Instance::sampleRate() const { return impl_->rate; }

int LV2Instance::maxBlockLength() const { return impl_->maxBlock; }

int LV2Instance::audioInputCount() const { return int(impl_->audioIn.size()); }

int LV2Instance::audioOutputCount() const { return int(impl_->audioOut.size()); }

// Null for an index out of range, so a caller looping over channels has to stay below
// audioInputCount().
float* LV2Instance::audioInput(int index)
{
    return index >= 0 && index < audioInputCount() ? impl_->audioIn[std::size_t(index)].data() : nullptr;
}

const float* LV2Instance::audioOutput(int index) const
{
    return index >= 0 && index < audioOutputCount() ? impl_->audioOut[std::size_t(index)].data() : nullptr;
}

const std::vector<LV2Parameter>& LV2Instance::parameters() const { return impl_->parameters; }

// Finds outputs too, unlike inputParameter(). The result indexes parameters() and is not a port
// index.
int LV2Instance::parameterIndex(std::string_view symbol) const
{
    const auto& list = impl_->parameters;
    const auto it = std::find_if(list.begin(), list.end(), [&](const LV2Parameter& p) { return p.symbol == symbol; });
    return it == list.end() ? -1 : int(it - list.begin());
}

float LV2Instance::parameterValue(int index) const
{
    if (index < 0 || std::size_t(index) >= impl_->parameters.size())
        return 0.0f;
    // Relaxed order is enough, as each value stands alone and no other data is read on the
    // strength of it.
    return impl_->values[std::size_t(index)].load(std::memory_order_relaxed);
}

bool LV2Instance::setParameterValue(int index, float value)
{
    // NaN has to be refused here because std::clamp would let it through. Infinity is accepted and
    // ends at a bound: on a range of 0 to 1, plus infinity stores 1.
    if (index < 0 || std::size_t(index) >= impl_->parameters.size() || std::isnan(value))
        return false;
    const LV2Parameter& p = impl_->parameters[std::size_t(index)];
    if (p.isOutput)
        return false;
    impl_->values[std::size_t(index)].store(std::clamp(value, p.minimum, p.maximum), std::memory_order_relaxed);
    return true;
}

// A second call does nothing, since LV2 does not allow activating an instance twice without a
// deactivation between.
void LV2Instance::activate()
{
    if (!impl_->active) {
        lilv_instance_activate(impl_->instance);
        impl_->active = true;
    }
}

void LV2Instance::deactivate()
{
    if (impl_->active) {
        lilv_instance_deactivate(impl_->instance);
        impl_->active = false;
    }
}

bool LV2Instance::isActive() const { return impl_->active; }

// The order is fixed: parameter values in, event headers reset, plug-in run, control outputs out.
bool LV2Instance::run(int frames) noexcept
{
    Impl& m = *impl_;
    if (!m.active || frames < 1 || frames > m.maxBlock)
        return false;
    // The audio thread must not wait, so it only tries the lock. Once taken, the lock is held to
    // the end and a restore waits for the block to finish.
    std::unique_lock lock(m.stateLock, std::try_to_lock);
    // Counts as a rendered block, hence true. Only this block's frames are cleared, and the
    // parameter values stay put, so a change made meanwhile reaches the plug-in at the next run
    // that gets the lock.
    if (!lock.owns_lock()) {
        for (auto& out : m.audioOut)
            std::fill_n(out.data(), frames, 0.0f);
        return true;
    }
    for (std::size_t k = 0; k < m.parameters.size(); ++k)
        if (!m.parameters[k].isOutput)
            m.controls[std::size_t(m.parameters[k].portIndex)] = m.values[k].load(std::memory_order_relaxed);
    // The headers are set before every run because the plug-in replaces an output's header with
    // that of what it wrote. An atom's size excludes its own 8-byte header, so a default buffer of
    // 8192 bytes offers 8184.
    for (std::size_t a = 0; a < m.atoms.size(); ++a) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(m.atoms[a].data());
        if (m.atomIsInput[a]) {
            // An empty event sequence.
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            sequence->atom.type = m.atomSequence;
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        } else {
            // The room the plug-in may fill.
            sequence->atom.size = std::uint32_t(m.atoms[a].size() * 8 - sizeof(LV2_Atom));
            sequence->atom.type = m.atomChunk;
        }
    }
    lilv_instance_run(m.instance, std::uint32_t(frames));
    // Publishes the control outputs for parameterValue(); the plug-in itself writes only to the
    // plain buffers.
    for (std::size_t k = 0; k < m.parameters.size(); ++k)
        if (m.parameters[k].isOutput)
            m.values[k].store(m.controls[std::size_t(m.parameters[k].portIndex)], std::memory_order_relaxed);
    return true;
}

std::vector<LV2Preset> LV2Instance::presets() const { return impl_->world.presets(impl_->lilvPlugin); }

// The preset's data has to be loaded into the world before a state can be made from it. The owner
// is checked before restore(), so a refused preset leaves the instance untouched.
void LV2Instance::applyPreset(const std::string& presetURI)
{
    Impl& m = *impl_;
    const LV2Node node = m.world.uri(presetURI.c_str());
    LilvState* state = nullptr;
    if (node) {
        lilv_world_load_resource(m.world.world, node.get());
        state = lilv_state_new_from_world(m.world.world, &m.map, node.get());
    }
    const LilvNode* pluginURI = state ? lilv_state_get_plugin_uri(state) : nullptr;
    // Also taken when no state could be made; lilv_state_free accepts null.
    if (!pluginURI || m.info.uri != lilv_node_as_uri(pluginURI)) {
        lilv_state_free(state);
        throw LV2Error(LV2ErrorKind::UnknownPreset,
                       "The LV2 plug-in " + displayName(m.info) + " has no preset <" + presetURI + ">.");
    }
    m.restore(state);
    lilv_state_free(state);
}

// Takes the state, writes it to the bundle and makes lilv read the bundle again. The label is
// stored in the preset as given; only the file name is altered.
LV2Preset LV2Instance::savePreset(const std::string& label, const std::string& bundleDirectory)
{
    Impl& m = *impl_;
    const std::string failed = "The preset \"" + label + "\" of " + displayName(m.info) + " could not be saved";
    if (bundleDirectory.empty() || bundleDirectory.front() != '/')
        throw LV2Error(LV2ErrorKind::SaveFailed, failed + ": \"" + bundleDirectory + "\" is not an absolute folder.");
    // The slash joins folder and file name, and lilv expects the URI of a bundle to end in one.
    // "/a/b.lv2" becomes "/a/b.lv2/".
    const std::string bundle = bundleDirectory.back() == '/' ? bundleDirectory : bundleDirectory + "/";
    const std::string file = safeFileName(label) + ".ttl";

    // The plug-in is given the bundle for files of its own, so that they lie beside the preset.
    LilvState* state = m.capture(bundle.c_str());
    if (!state)
        throw LV2Error(LV2ErrorKind::SaveFailed, failed + ".");
    lilv_state_set_label(state, label.c_str());
    const LV2Node fileURI(lilv_new_file_uri(m.world.world, nullptr, (bundle + file).c_str()));
    const int status =
        lilv_state_save(m.world.world, &m.map, &m.unmap, state, fileURI.text().c_str(), bundle.c_str(), file.c_str());
    lilv_state_free(state);
    if (status != 0)
        throw LV2Error(LV2ErrorKind::SaveFailed, failed + " in " + bundle + ".");

    // Read the bundle (again) so that the new preset is listed.
    const LV2Node bundleURI(lilv_new_file_uri(m.world.world, nullptr, bundle.c_str()));
    // Unloading first drops what the world knew of the bundle, so entries from before the save do
    // not linger.
    lilv_world_unload_bundle(m.world.world, bundleURI.get());
    lilv_world_load_bundle(m.world.world, bundleURI.get());
    return {fileURI.text(), label};
}

std::string LV2Instance::saveState() const
{
    const Impl& m = *impl_;
    LilvState* state = m.capture(nullptr);
    if (!state)
        throw LV2Error(LV2ErrorKind::BadState, "The state of " + displayName(m.info) + " could not be taken.");
    // lilv allocates the text, so it is copied and then released with lilv_free. The state is no
    // longer needed once the text exists.
    char* text = lilv_state_to_string(m.world.world, const_cast<LV2_URID_Map*>(&m.map),
                                      const_cast<LV2_URID_Unmap*>(&m.unmap), state, "urn:tessaline:lv2-state", nullptr);
    lilv_state_free(state);
    if (!text)
        throw LV2Error(LV2ErrorKind::BadState, "The state of " + displayName(m.info) + " could not be written.");
    std::string out(text);
    lilv_free(text);
    return out;
}

// Both checks come before restore(), the only step that touches the instance.
void LV2Instance::restoreState(const std::string& text)
{
    Impl& m = *impl_;
    LilvState* state = lilv_state_new_from_string(m.world.world, &m.map, text.c_str());
    if (!state)
        throw LV2Error(LV2ErrorKind::BadState, "The saved state of " + displayName(m.info) + " cannot be read.");
    const LilvNode* pluginURI = lilv_state_get_plugin_uri(state);
    if (!pluginURI || m.info.uri != lilv_node_as_uri(pluginURI)) {
        // Copied before the state is freed, because the URI node belongs to the state and the
        // message still needs its text.
        const std::string other = pluginURI ? lilv_node_as_uri(pluginURI) : "no plug-in";
        lilv_state_free(state);
        throw LV2Error(LV2ErrorKind::BadState,
                       "The saved state belongs to <" + other + ">, not to " + displayName(m.info) + ".");
    }
    m.restore(state);
    lilv_state_free(state);
}

// Answered from the plug-in's description, without calling the running instance.
bool LV2Instance::hasStateInterface() const
{
    const LV2Node interface = impl_->world.uri(LV2_STATE__interface);
    return lilv_plugin_has_extension_data(impl_->lilvPlugin, interface.get());
}

} // namespace tsl
