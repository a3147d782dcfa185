/*
 * Builds a toy tree of devices, channels and analyzers and puts it on the shared application's
 * property table. Each object fills its own table with lambdas that read and write its fields, so
 * a script sees the current values and no copy has to be kept in step. Setters check the new value
 * first and report a bad one on the command being run, leaving the field as it was. The model
 * registers its lists, properties and commands when constructed and takes them off when destroyed;
 * the lambdas hold its address in between.
 */
#include "ScriptingToyModel.h"

#include "FourCharCode.h"
#include "MainThread.h"
#include "ScriptingApplication.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace toy {

namespace {

using tsl::ScriptCommand;
using tsl::ScriptParameter;
using tsl::ScriptType;
using tsl::Value;

// Shared by all prefixes, so no two objects of the process get the same number.
int counter = 0;

// Joins prefix, process ID and the next number: in process 4711 the first ID asked for with "ASE"
// is "ASE-4711-1". The process ID keeps two servers running at once from handing out equal IDs.
std::string newID(const char* prefix)
{
    return std::string(prefix) + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Reports through the command in progress; when there is none, as when C++ code calls a setter
// directly, the message is dropped. It neither throws nor returns a status, so the caller must
// skip the assignment itself.
void invalid(const std::string& text, int number = tsl::kScriptErrorInvalidValue)
{
    if (ScriptCommand* command = ScriptCommand::current())
        command->setScriptError(number, text);
}

// The codes that the averagingType setter accepts; a code missing here is refused.
constexpr std::uint32_t kAveraging[] = {tsl::fourCharCode("AvgN"), tsl::fourCharCode("AvgL"), tsl::fourCharCode("AvgE"),
                                        tsl::fourCharCode("AvgP")};

} // namespace

// Keeps a reference to the device, which must outlive the channel; Device does so by owning its
// channels. The lambdas hold this, so the channel must also stay at one address, which the
// unique_ptr in Device::channels ensures when that vector grows.
Channel::Channel(tsl::ScriptableObject& device, std::string name, std::string id)
    : device_(device),
      name_(std::move(name)),
      id_(std::move(id)),
      polarity_(tsl::fourCharCode("PoNo"))
{
    properties_.addCode(
        "polarity", [this] { return std::optional<std::uint32_t>(polarity_); },
        [this](std::uint32_t code) {
            if (code == tsl::fourCharCode("PoNo") || code == tsl::fourCharCode("PoIn"))
                polarity_ = code;
            else
                invalid("Invalid value for polarity.");
        });
    // Counts entries, not distinct objects: route appends without looking for duplicates, so
    // routing the same object twice adds two.
    properties_.addInteger("destinationCount", [this] { return static_cast<std::int64_t>(destinations.size()); });
}

// Nests the channel's ID in the device's own specifier, giving a chain up to the application. The
// ID is needed because both devices have an "Input 1". The key must equal the one Device registers
// its list under.
tsl::ObjectSpecifier Channel::objectSpecifier() const
{
    return tsl::ObjectSpecifier::byUniqueID(device_.scriptingClassName(), device_.objectSpecifier(), "inputChannels",
                                            id_);
}

Device::Device(std::string name, std::string id) : name_(std::move(name)), id_(std::move(id))
{
    // The list is built on each request, since Model adds the channels only after this constructor
    // has run. The two empty slots are where "FFTAnalyzers" has its make and delete functions;
    // channels offer neither.
    properties_.addElements("inputChannels",
                            {[this] {
                                 std::vector<tsl::ScriptableObject*> list;
                                 for (const auto& c : channels)
                                     list.push_back(c.get());
                                 return list;
                             },
                             {},
                             {}});
}

tsl::ObjectSpecifier Device::objectSpecifier() const
{
    return tsl::ObjectSpecifier::byUniqueID("application", {}, "devices", id_);
}

Analyzer::Analyzer(std::string id) : averagingType(tsl::fourCharCode("AvgN")), id_(std::move(id))
{
    properties_.addText(
        "name", [this] { return name; },
        [this](const std::string& text) {
            if (text.empty())
                invalid("Invalid value for name.");
            else
                name = text;
        });
    properties_.addCode(
        "averagingType", [this] { return std::optional<std::uint32_t>(averagingType); },
        [this](std::uint32_t code) {
            // Returns from within the loop on a match, so the error below is reached only when no
            // code fits.
            for (std::uint32_t c : kAveraging)
                if (c == code) {
                    averagingType = code;
                    return;
                }
            invalid("Invalid value for averaging type.");
        });
    properties_.addInteger(
        "numberOfAverages", [this] { return numberOfAverages; },
        [this](std::int64_t n) {
            if (n < 1)
                invalid("Invalid value for number of averages.");
            else
                numberOfAverages = n;
        });
    properties_.addReal(
        "overlapPercentage", [this] { return overlapPercentage; },
        [this](double p) {
            // The range includes 0 but not 100: 99.9 is stored, 100 is refused.
            if (p < 0 || p >= 100)
                invalid("Invalid value for overlap percentage.");
            else
                overlapPercentage = p;
        });
    properties_.addBoolean(
        "guardbanding", [this] { return guardbanding; }, [this](bool on) { guardbanding = on; });
    // Has no setter; scripts change it through the start and stop commands below.
    properties_.addBoolean("running", [this] { return running; });
    properties_.addInteger("fftLength", [] { return std::int64_t {1024}; });
    properties_.addInteger("captures", [this] { return static_cast<std::int64_t>(captures); });
    properties_.addObject(
        "inputChannel", [this] { return static_cast<tsl::ScriptableObject*>(inputChannel); },
        [this](tsl::ScriptableObject* object) {
            // The cast yields null for a null object as well as for one of another kind, so a
            // script can replace the channel but not clear it.
            if (auto* channel = dynamic_cast<Channel*>(object))
                inputChannel = channel;
            else
                invalid("Invalid type for input channel.");
        });
    // Reading can fail here: without a channel the error is set on the command, and 0.0 is
    // returned because invalid() does not leave the getter.
    properties_.addReal("timeResolution", [this] {
        if (!inputChannel)
            invalid("The FFT analyzer tool has no selected input channel.");
        return inputChannel ? 0.25 : 0.0;
    });
    properties_.addProperty("cursorValues",
                            {ScriptType::List,
                             [] {
                                 return ScriptParameter(Value(tsl::Array {1.5, -3.0}));
                             },
                             {}});

    // Makes a definition with nothing but a handler, for commands that act on the analyzer they
    // are sent to.
    const auto receiverOnly = [](std::function<void(ScriptCommand&)> handler) {
        tsl::ScriptCommandDefinition d;
        d.handler = std::move(handler);
        return d;
    };
    properties_.addCommand("start", receiverOnly([this](ScriptCommand&) { running = true; }));
    properties_.addCommand("stop", receiverOnly([this](ScriptCommand&) { running = false; }));
    // Counts before answering, so the first capture returns 1, the same number the "captures"
    // property then gives. It does not depend on running.
    properties_.addCommand("capture", receiverOnly([this](ScriptCommand& c) {
                               ++captures;
                               c.setResult(Value(static_cast<long long>(captures)));
                           }));
}

tsl::ObjectSpecifier Analyzer::objectSpecifier() const
{
    return tsl::ObjectSpecifier::byUniqueID("application", {}, "FFTAnalyzers", id_);
}

// Every name registered here must also be removed in the destructor. IDs follow creation order: in
// a fresh process the first device gets number 1 and its channels 2 and 3, the second device 4 to
// 6 likewise, and the analyzers 7 and 8.
Model::Model()
{
    for (int d = 1; d <= 2; ++d) {
        auto device = std::make_unique<Device>(d == 1 ? "Built-in" : "USB Interface", newID("ASE"));
        for (int c = 1; c <= 2; ++c)
            device->channels.push_back(std::make_unique<Channel>(*device, "Input " + std::to_string(c), newID("ASE")));
        // Moves only the pointer; the Device stays where it is, so the references its channels
        // took above remain valid.
        devices.push_back(std::move(device));
    }
    for (int a = 1; a <= 2; ++a) {
        analyzers.push_back(std::make_unique<Analyzer>(newID("ASDV")));
        analyzers.back()->name = "FFT Analyzer " + std::to_string(a);
    }

    tsl::ScriptingApplication& app = tsl::ScriptingApplication::shared();
    tsl::ScriptProperties& root = app.scriptProperties();
    root.addElements("devices",
                     {[this] {
                          std::vector<tsl::ScriptableObject*> list;
                          for (const auto& d : devices)
                              list.push_back(d.get());
                          return list;
                      },
                      {},
                      {}});
    // The one list with all three functions: list, make and delete.
    root.addElements("FFTAnalyzers",
                     {[this] {
                          std::vector<tsl::ScriptableObject*> list;
                          for (const auto& a : analyzers)
                              list.push_back(a.get());
                          return list;
                      },
                      [this]() -> tsl::ScriptableObject* {
                          analyzers.push_back(std::make_unique<Analyzer>(newID("ASDV")));
                          // The size already includes the new analyzer, so the first one made
                          // beside the initial two is "FFT Analyzer 3".
                          analyzers.back()->name = "FFT Analyzer " + std::to_string(analyzers.size());
                          // Counts analyzers made by scripts; the initial two are not included,
                          // and deleting does not lower it.
                          ++made;
                          return analyzers.back().get();
                      },
                      [this](std::size_t index) {
                          // An index past the end is ignored. Erasing destroys the analyzer and
                          // moves the later ones down by one.
                          if (index < analyzers.size())
                              analyzers.erase(analyzers.begin() + static_cast<std::ptrdiff_t>(index));
                      }});
    // A key that is known but has no elements.
    root.addElements("meterBridges", {[] { return std::vector<tsl::ScriptableObject*> {}; }, {}, {}});

    root.addText(
        "projectName", [this] { return projectName; }, [this](const std::string& n) { projectName = n; });
    root.addText("lastCommand", [this] { return lastCommand; });
    root.addInteger("made", [this] { return static_cast<std::int64_t>(made); });

    tsl::ScriptCommandDefinition route;
    route.directParameter = tsl::ScriptArgumentDefinition {ScriptType::ObjectList, true};
    route.arguments = {{"ToChannel", {ScriptType::Object}}, {"FromChannel", {ScriptType::Object}}};
    route.resultType = ScriptType::Boolean;
    route.handler = [this](ScriptCommand& c) {
        // Null when the argument is absent or is not a channel; then nothing is connected, but the
        // command still completes.
        auto* from = dynamic_cast<Channel*>(c.evaluatedObjectArgument("FromChannel"));
        const std::vector<tsl::ScriptableObject*> objects = c.directParameter()->evaluatedObjects();
        if (from)
            for (tsl::ScriptableObject* o : objects)
                from->destinations.push_back(o);
        // Two objects sent from "Input 1" give "route 2 from Input 1"; without a source channel it
        // reads "route 2".
        lastCommand = "route " + std::to_string(objects.size()) + (from ? " from " + from->scriptingName() : "");
        // Tells whether either argument was given, not whether a connection was made. "ToChannel"
        // is used for nothing else.
        c.setResult(Value(c.argument("ToChannel") || c.argument("FromChannel")));
    };
    root.addCommand("route", route);

    tsl::ScriptCommandDefinition exportCommand;
    exportCommand.directParameter = tsl::ScriptArgumentDefinition {ScriptType::ObjectList, false};
    exportCommand.arguments = {{"ToDirectory", {ScriptType::Text}}, {"Format", {ScriptType::Code}}};
    exportCommand.resultType = ScriptType::Boolean;
    // Writes no file; it checks the arguments and records them. Each check returns before
    // lastCommand is set, so a refused export leaves the previous text in place.
    exportCommand.handler = [this](ScriptCommand& c) {
        const std::string directory = c.valueArgument("ToDirectory").toString();
        if (!c.argument("ToDirectory"))
            return c.setScriptError(tsl::kScriptErrorMissingArgument, "The 'to' parameter was invalid.");
        if (directory.empty() || directory[0] != '/')
            return c.setScriptError(tsl::kScriptErrorInvalidValue, "The 'to' parameter was not an absolute path.");
        // The direct parameter may be absent here, which counts as zero objects and is no error.
        const std::vector<tsl::ScriptableObject*> objects =
            c.directParameter() ? c.directParameter()->evaluatedObjects() : std::vector<tsl::ScriptableObject*> {};
        // A single object that is not an analyzer refuses the whole export.
        for (tsl::ScriptableObject* o : objects)
            if (!dynamic_cast<Analyzer*>(o))
                return c.setScriptError(tsl::kScriptErrorWrongKind,
                                        "An unknown object was passed in the direct parameter.");
        const auto format = tsl::fourCharCodeText(static_cast<std::uint32_t>(c.valueArgument("Format").toInt()));
        // Falls back to "mat" when no format was given or its code has no text form: one analyzer
        // sent to /tmp gives "export 1 to /tmp as mat".
        lastCommand = "export " + std::to_string(objects.size()) + " to " + directory + " as "
            + (c.argument("Format") && format ? *format : "mat");
        c.setResult(Value(true));
    };
    root.addCommand("export", exportCommand);

    tsl::ScriptCommandDefinition newProject;
    newProject.directParameter.reset();
    newProject.handler = [this](ScriptCommand&) {
        // Differs from the initial "lab", so a test can tell that the command ran.
        projectName = "untitled";
        lastCommand = "newProject";
    };
    root.addCommand("newProject", newProject);

    tsl::ScriptCommandDefinition explode;
    // Lets an exception escape the handler, to exercise the caller's handling of it.
    explode.handler = [](ScriptCommand&) { throw std::runtime_error("toy failure"); };
    root.addCommand("explode", explode);

    tsl::ScriptCommandDefinition onMainThread;
    onMainThread.handler = [](ScriptCommand& c) { c.setResult(Value(tsl::isMainThread())); };
    root.addCommand("onMainThread", onMainThread);

    tsl::ScriptCommandDefinition sleep;
    sleep.directParameter = tsl::ScriptArgumentDefinition {ScriptType::Integer, true};
    sleep.handler = [](ScriptCommand& c) {
        // Blocks the thread that runs the handler for the given number of milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.directParameter()->value().toInt()));
    };
    root.addCommand("sleep", sleep);

    // Answers what it was given, to check how values travel.
    tsl::ScriptCommandDefinition echo;
    echo.handler = [](ScriptCommand& c) {
        // Without a parameter no result is set.
        if (c.directParameter())
            c.setResult(*c.directParameter());
    };
    root.addCommand("echo", echo);
    // Like echo, but with the code type declared for both the parameter and the result.
    tsl::ScriptCommandDefinition echoCode;
    echoCode.directParameter = tsl::ScriptArgumentDefinition {ScriptType::Code, true};
    echoCode.resultType = ScriptType::Code;
    echoCode.handler = [](ScriptCommand& c) { c.setResult(*c.directParameter()); };
    root.addCommand("echoCode", echoCode);
}

// The shared application outlives the model, and an entry left behind would call into a destroyed
// object. This body runs before the members are destroyed, so the lists still exist while their
// entries are removed.
Model::~Model()
{
    tsl::ScriptProperties& root = tsl::ScriptingApplication::shared().scriptProperties();
    for (const char* key : {"devices", "FFTAnalyzers", "meterBridges"})
        root.removeElements(key);
    for (const char* name : {"projectName", "lastCommand", "made"})
        root.removeProperty(name);
    for (const char* name : {"route", "export", "newProject", "explode", "onMainThread", "sleep", "echo", "echoCode"})
        root.removeCommand(name);
}

} // namespace toy
