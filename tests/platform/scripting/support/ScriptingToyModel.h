#pragma once
// A small object model served the way the application serves its own:
// the application root lists "devices" (each with "inputChannels") and
// "FFTAnalyzers" (which scripts can make and delete), analyzers have typed
// properties and their own start/stop/capture commands, and the
// application handles route, export, newProject and a few commands that
// misbehave on purpose. "lastCommand" of the application tells what the
// last application command received, so that a test in another process
// can check it.

#include "ScriptProperties.h"
#include "ScriptableObject.h"

#include <memory>
#include <string>
#include <vector>

namespace toy {

class Channel final : public tsl::ScriptableObject, public tsl::ScriptPropertyOwner {
public:
    Channel(tsl::ScriptableObject& device, std::string name, std::string id);
    std::string scriptingClassName() const override { return "input channel"; }
    tsl::ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override { return name_; }
    std::string scriptingUniqueID() const override { return id_; }
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }

    std::vector<tsl::ScriptableObject*> destinations;

private:
    tsl::ScriptableObject& device_;
    std::string name_, id_;
    std::uint32_t polarity_;
    tsl::ScriptProperties properties_;
};

class Device final : public tsl::ScriptableObject, public tsl::ScriptPropertyOwner {
public:
    Device(std::string name, std::string id);
    std::string scriptingClassName() const override { return "device"; }
    tsl::ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override { return name_; }
    std::string scriptingUniqueID() const override { return id_; }
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override
    {
        return properties_.elements(key);
    }
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }

    std::vector<std::unique_ptr<Channel>> channels;

private:
    std::string name_, id_;
    tsl::ScriptProperties properties_;
};

class Analyzer final : public tsl::ScriptableObject, public tsl::ScriptPropertyOwner {
public:
    explicit Analyzer(std::string id);
    std::string scriptingClassName() const override { return "FFT analyzer"; }
    tsl::ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override { return name; }
    std::string scriptingUniqueID() const override { return id_; }
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }

    std::string name;
    std::uint32_t averagingType;
    std::int64_t numberOfAverages = 4;
    double overlapPercentage = 50.0;
    bool guardbanding = false;
    bool running = false;
    int captures = 0;
    Channel* inputChannel = nullptr;

private:
    std::string id_;
    tsl::ScriptProperties properties_;
};

class Model {
public:
    // Installs itself on the application root; removes itself when destroyed.
    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<Analyzer>> analyzers;
    std::string projectName = "lab";
    std::string lastCommand;
    int made = 0;
};

} // namespace toy
