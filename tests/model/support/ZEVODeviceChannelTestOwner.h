/*
 * Answers a channel's questions from plain public fields, which a test sets directly before or
 * between calls. Volume control queries and writes all go through the private find, which logs the
 * device asked for and throws while hardwareFails is set. Value reads and writes add existing on
 * top, which turns a missing control into an exception. Successful writes change the table and are
 * then appended to a log, so a test can check both the state and the sequence of calls.
 */
#pragma once
// A device object as its channels see it, with volume controls held in a
// table and a switch that makes every hardware call fail as the hardware
// layer does (by throwing).

#include "ZEVODeviceChannelOwner.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class ZEVODeviceChannelTestOwner : public ZEVODeviceChannelOwner {
public:
    ZEVODeviceLosses losses() const override { return reportedLosses; }
    // settable is only reported, not enforced: the setters change a control whose flag is false
    // just the same.
    struct Control {
        bool settable = true;
        float scalar = 0.0f;
        float dB = 0.0f;
    };
    struct Write {
        std::uint32_t deviceID;
        std::uint32_t scope;
        std::uint32_t channel;
        float value;
    };

    std::uint32_t id = 77;
    std::string uid = "TestDeviceUID";
    std::string name = "Test Device";
    double rate = 48000.0;
    std::uint32_t bufferSize = 512;
    std::string unitLabel = "V";
    double inputSensitivity = 2.5;
    double outputSensitivity = 0.75;
    // The pointers are borrowed and not deleted here; the channel counts follow from the sizes of
    // the two lists.
    std::vector<ZEVODeviceChannel*> inputs;
    // What the device reports as lost; tests move it on.
    ZEVODeviceLosses reportedLosses;
    std::vector<ZEVODeviceChannel*> outputs;
    // Keyed by (scope, channel number).
    std::map<std::pair<std::uint32_t, std::uint32_t>, Control> controls;
    // Affects the volume control calls only; names, rate, buffer size and sensitivities still
    // answer.
    bool hardwareFails = false;
    std::vector<Write> scalarWrites;
    std::vector<Write> dBWrites;
    // The device identifier each hardware call was made for.
    mutable std::vector<std::uint32_t> addressedDevices;

    std::uint32_t deviceID() const override { return id; }
    std::string deviceUID() const override { return uid; }
    std::string deviceName() const override { return name; }
    double nominalSampleRate() override { return rate; }
    std::uint32_t deviceIOBufferSize() override { return bufferSize; }
    std::string deviceUnitLabel() const override { return unitLabel; }
    void setDeviceUnitLabel(const std::string& label) override { unitLabel = label; }
    double sensitivityForInput(bool input) const override { return input ? inputSensitivity : outputSensitivity; }
    std::uint32_t numInputChannels() const override { return static_cast<std::uint32_t>(inputs.size()); }
    std::uint32_t numOutputChannels() const override { return static_cast<std::uint32_t>(outputs.size()); }
    ZEVODeviceChannel* getChannelAtIndex(std::uint32_t index, bool input) const override
    {
        const auto& list = input ? inputs : outputs;
        // An index past the end gives null: with two inputs, index 2 returns nullptr.
        return index < list.size() ? list[index] : nullptr;
    }

    bool hasVolumeControl(std::uint32_t device, std::uint32_t scope, std::uint32_t channel) const override
    {
        // A missing control is a plain false here, but a hardware failure still throws.
        return find(device, scope, channel) != nullptr;
    }
    bool volumeControlIsSettable(std::uint32_t device, std::uint32_t scope, std::uint32_t channel) const override
    {
        const Control* control = find(device, scope, channel);
        return control && control->settable;
    }
    float volumeControlScalarValue(std::uint32_t device, std::uint32_t scope, std::uint32_t channel) const override
    {
        return existing(device, scope, channel).scalar;
    }
    float volumeControlDecibelValue(std::uint32_t device, std::uint32_t scope, std::uint32_t channel) const override
    {
        return existing(device, scope, channel).dB;
    }
    void setVolumeControlScalarValue(std::uint32_t device, std::uint32_t scope, std::uint32_t channel,
                                     float value) override
    {
        // The lookup comes first, so a write that throws leaves no entry in the log. Scalar and dB
        // are independent values: setting one does not convert or update the other.
        existing(device, scope, channel).scalar = value;
        scalarWrites.push_back({device, scope, channel, value});
    }
    void setVolumeControlDecibelValue(std::uint32_t device, std::uint32_t scope, std::uint32_t channel,
                                      float dB) override
    {
        existing(device, scope, channel).dB = dB;
        dBWrites.push_back({device, scope, channel, dB});
    }

private:
    // The device is recorded before the failure check, so failed calls are logged too. It is not
    // part of the key, so any device identifier reaches the same controls.
    const Control* find(std::uint32_t device, std::uint32_t scope, std::uint32_t channel) const
    {
        addressedDevices.push_back(device);
        if (hardwareFails)
            throw std::runtime_error("hardware layer failure");
        const auto it = controls.find({scope, channel});
        return it == controls.end() ? nullptr : &it->second;
    }
    Control& existing(std::uint32_t device, std::uint32_t scope, std::uint32_t channel) const
    {
        const Control* control = find(device, scope, channel);
        if (!control)
            throw std::runtime_error("no such control");
        // Being const, this can serve the const getters as well, but find then yields a const
        // pointer. Only the non-const setters write through the result.
        return const_cast<Control&>(*control);
    }
};
